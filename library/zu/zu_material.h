// Material set-up: a mesh's material turned into render states, the colour
// record the shader uniforms read and its texture stages; the draw overrides
// set beforehand; the fog; the debug colouring modes.
#pragma once

#include <cstdint>

#include "library/zu/zu_matrix.h"

struct ZUS_DRAW_CONTEXT;
struct ZUS_MATERIAL_COLOR;
struct ZUS_MATERIAL_LOGIC;
struct ZUS_MATERIAL_ENTRY;
struct ZUS_PRIM_LIST_ENTRY;
struct ZUS_TEXMAP;
struct ZUS_VERTEX_LIST_ENTRY;

// Material flag bits.
constexpr uint32_t ZU_MATFLAG_NO_CULL = 0x1;
constexpr uint32_t ZU_MATFLAG_UNLIT = 0x2;
constexpr uint32_t ZU_MATFLAG_NO_FOG = 0x4;
constexpr uint32_t ZU_MATFLAG_TWO_SIDED = 0x8;
constexpr uint32_t ZU_MATFLAG_NO_DEPTH_WRITE = 0x100;

// What the shaders get of a material's colours.
struct ZUS_MATERIAL_UNIFORM {
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emission[4];
    float shininess;
};

// The draw overrides (set through the setters below, read by the set-up).
struct ZUS_COLOR_OVERRIDE {
    int32_t mode;
    float rgb[3];
};
struct ZUS_TEXOFFSET_OVERRIDE {
    int32_t mode;
    float u, v;
};
constexpr int ZU_TEXOFFSET_STAGES = 16;
struct ZUS_DRAW_OVERRIDES {
    ZUS_COLOR_OVERRIDE diffuse, ambient, specular;
    int32_t diffuseAlphaMode;
    float diffuseAlpha;
    int32_t textureMatrixMode;
    ZUS_MATRIX textureMatrix;
    int32_t blendPreset;
    ZUS_TEXOFFSET_OVERRIDE texOffset[ZU_TEXOFFSET_STAGES];
};
extern ZUS_DRAW_OVERRIDES zuDrawOverrides;

// The fog settings and the per-draw values the uniforms get.
struct ZUS_FOG_STATE {
    int32_t enable;
    float color[4];
    float density, start, end, scale;
    float drawDensity, drawStart, drawEnd, drawScale;
};
extern ZUS_FOG_STATE zuFogState;

// The set-up of one mesh; returns non-zero to draw it.
typedef int (*ZU_MATERIAL_CALLBACK)(ZUS_DRAW_CONTEXT* context);

void zuSetMaterialCallback(ZU_MATERIAL_CALLBACK callback);
ZU_MATERIAL_CALLBACK zuGetMaterialCallback();
// The replacement set-up when one is set, else the library's.
int zuCallMaterialCallback(ZUS_DRAW_CONTEXT* context);
// The library's set-up; replacements call it for the ordinary work. Returns 1.
int zuDefaultMaterialCallback(ZUS_DRAW_CONTEXT* context);
// Forgets the last material (so the next one is applied in full) and the
// shader cache's current key.
void zuResetMaterialCache();

void zuApplyMaterialFlags(ZUS_DRAW_CONTEXT* context, uint32_t flags);
// side 0 front, 1 back, 2 both.
void zuApplyMaterialColor(int side, ZUS_DRAW_CONTEXT* context, const ZUS_MATERIAL_COLOR* color);
void zuApplyMaterialLogic(ZUS_DRAW_CONTEXT* context, const ZUS_MATERIAL_LOGIC* logic);
// Binds the maps the draw flags enable, then shadow and user textures, from
// stage 0; returns the stages used.
int zuApplyTexMaps(ZUS_DRAW_CONTEXT* context, const ZUS_TEXMAP* maps, int count);
void zuApplyTexMap(int stage, ZUS_DRAW_CONTEXT* context, const ZUS_TEXMAP* map);
void zuUnbindTextures();
// Stages `first` on lose their textures.
void zuUnbindTexturesFrom(int first);
void zuApplySpecialPassStates();

// The colour record for the shaders (front, or back when the last set-up
// chose the back side), and the texture stages the material bound.
const ZUS_MATERIAL_UNIFORM* zuGetMaterialUniform();
int zuGetMaterialStageCount();
// Ambient, diffuse, specular and emission (0, 0, 0, 1), shininess 1.
void zuInitMaterialUniform(ZUS_MATERIAL_UNIFORM* record);

// Overrides. Modes: 1 replace, 2 add, 3 multiply, anything else no change.
void zuSetDiffuseOverride(int mode, float r, float g, float b);
void zuSetAmbientOverride(int mode, float r, float g, float b);
void zuSetSpecularOverride(int mode, float r, float g, float b);
void zuSetDiffuseAlphaOverride(int mode, float value);
// The mode is kept but not read.
void zuSetTextureMatrixOverride(int mode, const ZUS_MATRIX* matrix);
// 0 normal alpha, 1 additive, 2 subtractive.
void zuSetBlendOverride(int preset);
// Stage below 16.
void zuSetTexOffsetOverride(int stage, int mode, float u, float v);

// Fog: the global switch, colour and range, and the per-draw values.
void zuSetFogEnable(int on);
int zuGetFogEnable();
void zuSetFogColor(float r, float g, float b);
void zuSetFogRange(float start, float end);
// On: the fog's range; off: a range beyond the far distance.
void zuSetDrawFog(int on);
float zuGetDrawFogStart();
float zuGetDrawFogEnd();
float zuGetDrawFogDensity();
float zuGetDrawFogScale();
// Red, green, blue and 1.
const float* zuGetFogColor();

// Debug colouring: the debug program of the context's mesh with a flat colour.
void zuBindDebugShader(ZUS_DRAW_CONTEXT* context, const float* color, int unskinned, int colorFlag);
void zuDrawDebugMesh(const ZUS_VERTEX_LIST_ENTRY* vertexList, const ZUS_PRIM_LIST_ENTRY* primList,
                     ZUS_DRAW_CONTEXT* context, const float* color, int unskinned);
// The colouring modes 1, 2, 4, 5, 6 and 7 of the draw flags' bits 12-14.
void zuDrawDebugMeshWhite(const ZUS_VERTEX_LIST_ENTRY* vertexList,
                          const ZUS_PRIM_LIST_ENTRY* primList, ZUS_DRAW_CONTEXT* context,
                          int unskinned);
void zuDrawDebugMeshMapCount(const ZUS_VERTEX_LIST_ENTRY* vertexList,
                             const ZUS_PRIM_LIST_ENTRY* primList, ZUS_DRAW_CONTEXT* context,
                             int unskinned);
void zuDrawDebugMeshPerMesh(const ZUS_VERTEX_LIST_ENTRY* vertexList,
                            const ZUS_PRIM_LIST_ENTRY* primList, ZUS_DRAW_CONTEXT* context,
                            int unskinned);
void zuDrawDebugMeshPerMaterial(const ZUS_VERTEX_LIST_ENTRY* vertexList,
                                const ZUS_PRIM_LIST_ENTRY* primList, ZUS_DRAW_CONTEXT* context,
                                int unskinned);
void zuDrawDebugMeshSkinned(const ZUS_VERTEX_LIST_ENTRY* vertexList,
                            const ZUS_PRIM_LIST_ENTRY* primList, ZUS_DRAW_CONTEXT* context,
                            int unskinned);
void zuDrawDebugMeshKey(const ZUS_VERTEX_LIST_ENTRY* vertexList,
                        const ZUS_PRIM_LIST_ENTRY* primList, ZUS_DRAW_CONTEXT* context,
                        int unskinned);
