// The standard shader: profiles and their 128-bit keys, the option defines
// a profile is compiled with, and the program cache that holds the compiled
// variants sorted by key.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9_shader.h"

// ---- profile and key ----

// Option indices of a profile, in key order.
enum : int {
    ZU_OPT_VTX_COLOR = 0,
    ZU_OPT_VTX_COLOR_SPECULAR = 1,
    ZU_OPT_VTX_NORMAL = 2,
    ZU_OPT_VTX_OBJECT_SPACE_NORMAL = 3,
    ZU_OPT_VTX_REVERSE_TANGENT = 4,
    ZU_OPT_VTX_TFM_MODE = 5,  // 0 one model-view, 1 skinned by weights, 2 with blend indices
    ZU_OPT_LIGHTING = 6,
    ZU_OPT_SPECULAR = 7,
    ZU_OPT_TWOSIDED_LIGHTING = 8,
    ZU_OPT_NUM_FRAG_PARALLEL_LIGHT = 9,
    ZU_OPT_NUM_FRAG_POINT_LIGHT = 10,
    ZU_OPT_MAP_NORMAL = 11,  // 0 none, 1 normal map, 2 normal map of the second axis layout
    ZU_OPT_MAP_BASE = 12,
    ZU_OPT_MAP_DECAL = 13,  // 0-3 decals
    ZU_OPT_MAP_SPECULAR = 14,
    ZU_OPT_MAP_SHININESS = 15,
    ZU_OPT_MAP_DUALPARABOLOID = 16,
    ZU_OPT_MAP_ENVMASK = 17,
    ZU_OPT_MAP_MODULATE = 18,
    ZU_OPT_MAP_ADD = 19,
    ZU_OPT_MAP_OPACITY = 20,
    ZU_OPT_MAP_USER1 = 21,    // .. user 8 at 28
    ZU_OPT_SHADOW_MAPS = 29,  // 0, 1 or 2
    ZU_OPT_SAMPLER2D1 = 30,   // then 2D 2, 3D 1, 3D 2, cube 1, cube 2
    ZU_OPT_SAMPLERCUBE1 = 34,
    ZU_OPT_TEXCOORD0 = 36,  // the eight coordinate entries, -3 .. 4
    ZU_OPT_USER_PROFILE = 44,
    ZU_OPT_USER_PROFILE_DRAWOBJ = 45,
    ZU_SHADER_OPTION_COUNT = 46,
};

struct ZUS_SHADER_PROFILE {
    int32_t option[ZU_SHADER_OPTION_COUNT];
};
static_assert(sizeof(ZUS_SHADER_PROFILE) == 46 * 4, "46 signed 32-bit options");

// Four words; word 0 holds option 0 at bit 0. Keys order as 16 bytes in memory order.
struct ZUS_SHADER_KEY {
    uint32_t word[4];
};
static_assert(sizeof(ZUS_SHADER_KEY) == 16, "a 128-bit key");

void zuInitShaderProfile(ZUS_SHADER_PROFILE* profile);
// Packs the profile. A value outside its option's range is masked to the
// option's field (reported once per option), so it never reaches another option.
ZUS_SHADER_KEY* zuMakeShaderKey(ZUS_SHADER_KEY* key, const ZUS_SHADER_PROFILE* profile);
void zuUnpackShaderKey(ZUS_SHADER_PROFILE* profile, const ZUS_SHADER_KEY* key);
// 0 equal, else -1 or 1 by the first differing byte.
int zuCompareShaderKey(const ZUS_SHADER_KEY* a, const ZUS_SHADER_KEY* b);

// The map kinds the two draw-flag words leave enabled (bits 0-19).
uint32_t zuGetEnabledMapKinds(uint32_t drawFlags, uint32_t drawFlags2);
void zuMakePrimShaderKey(ZUS_SHADER_KEY* key, int lighting, int normals, int colours, int textured,
                         int textureMode);

struct ZUS_MATERIAL_ENTRY;
// The profile of one model mesh: 0, or -1 (and the default profile) when the
// material is not a standard one.
int zuMakeMeshShaderProfile(ZUS_SHADER_PROFILE* profile, const ZUS_MATERIAL_ENTRY* material,
                            uint32_t drawFlags, uint32_t drawFlags2, uint32_t subobjectFlags,
                            uint32_t vertexFormat);
// The profile of the debug colouring modes and debug displays (material may be none).
void zuMakeDebugShaderProfile(uint32_t vertexFormat, ZUS_SHADER_PROFILE* profile,
                              const ZUS_MATERIAL_ENTRY* material, uint32_t subobjectFlags,
                              int colourFlag);

int zuRequestShaderProfile(const ZUS_SHADER_PROFILE* profile);
int zuRequestPrimShader(int lighting, int normals, int colours, int textured, int textureMode);

// The texture stage count profiles are made for: the Direct3D layer's own.
int zuGetTextureStageCount();

// ---- option defines ----

// Global options, emitted as the ZUD_PROF_ defines.
struct ZUS_SHADER_SETTINGS {
    int32_t NORMALIZE_VTX_NORMAL;
    int32_t RESCALE_NORMAL;
    int32_t MAX_PARALLEL_LIGHT;
    int32_t MAX_POINT_LIGHT;
    int32_t MAX_SPOT_LIGHT;
    int32_t LIGHT_AMBIENT;
    int32_t POINTLIGHT_DISTATTEN;
    int32_t SPOTLIGHT_DISTATTEN;
    int32_t FOG_MODEL;
    int32_t DISTANCE_FOG;
    int32_t FRAG_FOG;
    int32_t MAX_USER_UNIFORM;
    int32_t NO_SCALE_ENVELOPE;
    int32_t VTX_SPECULAR;
    int32_t CALC_VTX_BINORMAL;
};
static_assert(sizeof(ZUS_SHADER_SETTINGS) == 15 * 4, "15 signed 32-bit options");

constexpr int ZU_SHADER_DEFINE_COUNT = 96;
// Room for the 96 defines' names and values.
constexpr size_t ZU_SHADER_DEFINE_TEXT_SIZE = 4096;

void zuClearShaderSettings(ZUS_SHADER_SETTINGS* settings);
// Writes the 96 defines of the profile under the cache's settings into
// pairs (97 entries: the last is two nulls) with their strings in text.
// Returns 96, or -1 when the text does not fit.
int zuMakeShaderDefines(D3DXMACRO* pairs, char* text, size_t textSize,
                        const ZUS_SHADER_PROFILE* profile);
// The same under the given settings.
int zuMakeShaderDefinesFor(D3DXMACRO* pairs, char* text, size_t textSize,
                           const ZUS_SHADER_SETTINGS* settings, const ZUS_SHADER_PROFILE* profile);

// Compiles and stores every pending request from source: 0, -1 vertex
// compile failed, -2 vertex creation failed, -3 / -4 the same for the pixel stage.
int zuCompilePendingShader(const char* vertexSource, UINT vertexLength, const char* pixelSource,
                           UINT pixelLength);
int zuRequestAndCompileShader(const ZUS_SHADER_KEY* key, const char* vertexSource,
                              UINT vertexLength, const char* pixelSource, UINT pixelLength);

// The standard shader's GLSL (stage 0 vertex, 1 pixel) and its length.
const char* zuGetStdShaderSource(int stage, UINT* length);

// ---- program cache ----

// Handles of one light element and its members.
struct ZUS_SHADER_LIGHT_HANDLES {
    D3DXHANDLE element;
    D3DXHANDLE ambient, diffuse, specular, position, halfVector, spotDirection;
    D3DXHANDLE spotExponent, spotCutoff, spotCosCutoff;
    D3DXHANDLE constantAttenuation, linearAttenuation, quadraticAttenuation;
};
struct ZUS_SHADER_MATERIAL_HANDLES {
    D3DXHANDLE material;
    D3DXHANDLE ambient, diffuse, specular, emission, shininess;
};
struct ZUS_SHADER_FOG_HANDLES {
    D3DXHANDLE fog;
    D3DXHANDLE color, density, start, end, scale;
};

// The uniforms a program may need, looked up when it is stored (none when
// the variant does not use one).
struct ZUS_SHADER_VERTEX_HANDLES {
    D3DXHANDLE modelViewMatrix, normalMatrix, modelViewProjectionMatrix;
    D3DXHANDLE modelViewBoneMatrix, modelViewBoneNormalMatrix, projectionMatrix;
    D3DXHANDLE textureMatrix;
    ZUS_SHADER_MATERIAL_HANDLES frontMaterial;
    D3DXHANDLE frontLightModelProduct;
    ZUS_SHADER_FOG_HANDLES fog;
    D3DXHANDLE lightSource;
    ZUS_SHADER_LIGHT_HANDLES lights[8];
    D3DXHANDLE numParallelLight, numPointLight, numSpotLight;
    D3DXHANDLE pointLightFallOffEnd, pointLightFallOffScale;
    D3DXHANDLE spotLightFallOffEnd, spotLightFallOffScale, spotLightAngleScale;
    D3DXHANDLE texUserParam[8];
    D3DXHANDLE userUniform;
};
struct ZUS_SHADER_PIXEL_HANDLES {
    D3DXHANDLE textureMatrix;
    ZUS_SHADER_MATERIAL_HANDLES frontMaterial;
    D3DXHANDLE frontLightModelProduct;
    ZUS_SHADER_FOG_HANDLES fog;
    D3DXHANDLE lightSource;
    ZUS_SHADER_LIGHT_HANDLES lights[8];
    D3DXHANDLE pointLightFallOffEnd, pointLightFallOffScale;
    D3DXHANDLE texBaseAlpha, texDecalAlpha, texDecal2Alpha, texDecal3Alpha;
    D3DXHANDLE texShininessLevel, texDualParaboloidLevel, texAddLevel;
    D3DXHANDLE texShadowColor, texShadow2Color;
    D3DXHANDLE texUserParam[8];
    D3DXHANDLE dualParaboloidMatrix;
    D3DXHANDLE userUniform;
};

// One cache record. State 1: compiled, the record owns the four objects.
struct ZUS_SHADER_PROGRAM {
    ZUS_SHADER_KEY key;
    int32_t state;
    IDirect3DVertexShader9* vertexShader;
    IDirect3DPixelShader9* pixelShader;
    ID3DXConstantTable* vertexTable;
    ID3DXConstantTable* pixelTable;
    ZUS_SHADER_VERTEX_HANDLES vs;
    ZUS_SHADER_PIXEL_HANDLES ps;
};

// What a loader hands to zuSetShaderProgram.
struct ZUS_SHADER_OBJECTS {
    int32_t state;
    IDirect3DVertexShader9* vertexShader;
    IDirect3DPixelShader9* pixelShader;
    ID3DXConstantTable* vertexTable;
    ID3DXConstantTable* pixelTable;
};

constexpr int ZU_BUILTIN_SHADER_COUNT = 30;

// Bytes of cache storage for `capacity` programs.
size_t zuCalcShaderCacheSize(int capacity);
// Copies the settings, lays out the storage and requests the built-in set.
int zuInitShaderCache(const ZUS_SHADER_SETTINGS* settings, void* storage, int capacity);
const ZUS_SHADER_SETTINGS* zuGetShaderSettings();
int zuRequestBuiltinShaders();
// Index of the key's record, or -1 when the key is new and the cache is full.
int zuRequestShaderKey(const ZUS_SHADER_KEY* key);

struct ZUS_OBJECT;
// Requests the programs every mesh of the object needs: the requested count, or -1.
int zuRequestObjectShaders(ZUS_OBJECT* object, uint32_t flagsA, uint32_t flagsB);

// Number of pending requests; above 0 the first one's profile is unpacked.
int zuGetPendingShaderProfile(ZUS_SHADER_PROFILE* profile);
// Stores a created program (state 1) or marks the key as having none (state 0).
void zuSetShaderProgram(const ZUS_SHADER_OBJECTS* program, const ZUS_SHADER_PROFILE* profile);
// Releases what a loader made that no record keeps (any of the four may be none).
void zuReleaseShaderObjects(const ZUS_SHADER_OBJECTS* objects);
// The compiled record of the key, or none (also for a key stored with state 0).
ZUS_SHADER_PROGRAM* zuFindShaderProgram(const ZUS_SHADER_KEY* key);
void zuBindShaderProgram();
void zuBindProgramShaders(const ZUS_SHADER_PROGRAM* program);
void zuReleaseShaderProgram(ZUS_SHADER_PROGRAM* program);
void zuReleaseShaderPrograms();
int zuResetShaderRequests();

// Counts and the current key and program (the binders and tests read them).
int zuGetShaderRequestedCount();
int zuGetShaderCompiledCount();
ZUS_SHADER_PROGRAM* zuGetShaderProgramRecord(int index);
ZUS_SHADER_KEY* zuGetCurrentShaderKey();
ZUS_SHADER_PROGRAM* zuGetCurrentShaderProgram();
void zuSetCurrentShaderProgram(ZUS_SHADER_PROGRAM* program);

// Fills the record's uniform handles from its constant tables.
void zuLookupShaderUniforms(ZUS_SHADER_PROGRAM* program, const ZUS_SHADER_PROFILE* profile);
