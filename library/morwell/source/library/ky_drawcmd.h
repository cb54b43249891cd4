// Model, primitive and effect draw commands and the depth-sorted pass.
#pragma once

#include <cstdint>

#include "library/morwell/source/library/ky_draw.h"
#include "library/zu/zu_matrix.h"

struct ZUS_OBJECT;
struct ZUS_TEXLIST;
struct KY_DRAW_EFFECT;

// The framework's current view matrix, read on the draw thread.
extern ZUS_MATRIX kyViewMatrix;

// A 2D or 3D primitive record.
struct KY_DRAW_PRIM {
    const ZUS_MATRIX* matrix;  // the push points it at its own copy of the top matrix
    const void* vertices;
    int32_t vertexType;  // 3D: 0 position, 1 +normal, 2 +colour, 3 +normal+uv, 4 +colour+uv
    int32_t kind;        // 0 triangle list, 1 triangle strip
    int32_t vertexCount;
    const ZUS_TEXLIST* texList;
    int32_t texIndex;  // -1 none
    int32_t blend;     // blend on
    float depth;       // the 2D depth and the sort key's source
    int32_t sourceFactor;
    int32_t destFactor;
    int32_t blendEquation;
    uint16_t alphaTest;
    uint16_t depthWriteOff;
    uint16_t depthTest;
    uint16_t drawNow;
    int32_t wrapU;  // 1 clamp, other values wrap
    int32_t wrapV;
};

// Replaces a model's material set-up while its command draws.
typedef void (*KY_DRAW_MATERIAL_PROC)(void* context);

// The payload of the model commands.
struct KY_DRAW_OBJECT_PARAM {
    const ZUS_OBJECT* object;
    const ZUS_MATRIX* matrix;  // the copy that follows, or null for the draw thread's top
    const ZUS_TEXLIST* texList;
    int32_t subobjectMode;
    uint32_t flagsA;
    uint32_t flagsB;
    KY_DRAW_MATERIAL_PROC materialProc;
    float depthScale;
};

// The tinted model payload.
struct KY_DRAW_TINTED_PARAM {
    KY_DRAW_OBJECT_PARAM object;  // depth scale: the negated third scale component
    float color[3];               // multiplies
    float alpha;
    float offsetU;
    float offsetV;
    uint32_t unread;  // passed by the caller, not read
    alignas(16) ZUS_MATRIX matrixCopy;
};

// Recording, with a copy of the calling thread's top matrix.
void kyDrawPushObjectTinted(uint32_t key, const ZUS_OBJECT* object, const ZUS_TEXLIST* texList,
                            const ZUS_VECTOR4* scale, float r, float g, float b, float alpha,
                            float u, float v, uint32_t unread, uint32_t flagsA, uint32_t flagsB,
                            KY_DRAW_MATERIAL_PROC materialProc);
void kyDrawPushPrim(uint32_t key, const KY_DRAW_PRIM* prim);
// The same for a 2D primitive (12-byte coloured or 20-byte textured vertices).
void kyDrawPushPrim2D(uint32_t key, const KY_DRAW_PRIM* prim);
void kyDrawPushEffect(uint32_t key, const KY_DRAW_EFFECT* effect);
// Blend presets: 0 alpha, 1 additive, 2 subtractive; other presets leave the record.
void kyDrawSetBlendPreset(int preset, KY_DRAW_PRIM* prim);

// The 2D canvas (draw thread): positions go through x * scale + offset (scale
// 1 and offset 0: the 1280 x 720 canvas is the 2D primitive space), copied
// into the draw scratch, and are drawn in the batch zuBeginPrim2D opened.
// 8-byte points, 12-byte coloured and 20-byte textured vertices.
void kyDrawScale2DXY(float* out, const float* in, int count);
void kyDrawScale2DXYC(void* out, const void* in, int count);
void kyDrawScale2DXYUVC(void* out, const void* in, int count);
// vertexType 1 coloured, 2 textured; kind 0 triangle list, 1 strip.
void kyDrawPrim2DNow(int vertexType, int kind, const void* vertices, int count, float depth);
// kind 0 line list, 1 line strip; 8-byte points.
void kyDrawLines2DNow(int kind, const float* points, int count, float depth);
// format 0: 8-byte points; 1: 12-byte coloured points (drawn at their positions).
void kyDrawPoints2DNow(int format, const void* points, int count, float depth);

// Handler numbers of the commands above.
constexpr int32_t KY_DRAW_HANDLER_OBJECT_TINTED = -8;
constexpr int32_t KY_DRAW_HANDLER_PRIM = -14;
constexpr int32_t KY_DRAW_HANDLER_EFFECT = -15;

// Built-in handlers 6 to 15.
void kyDrawCmdObject(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdObjectTinted(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdObjectMotion(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdMotionModel(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdPrim2D(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdPrim(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdEffect(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);

// Draw thread: draws the depth-sorted items far to near and empties the list.
void kyDrawFlushSorted();
// Empties the depth-sorted list (start of every drawn frame).
void kyDrawSortedReset();
// Draw thread: adds a deferred item (its command and depth key) to the
// depth-sorted list.
void kyDrawAddSorted(KY_DRAW_CMD* cmd, int32_t depthKey);
