// Model, primitive and effect draw commands and the depth-sorted pass.
#pragma once

#include <cstdint>

#include "library/morwell/source/library/ky_draw.h"
#include "library/zu/zu_matrix.h"

struct ZUS_TEXLIST;

// The framework's current view matrix, read on the draw thread.
extern ZUS_MATRIX kyViewMatrix;

// A primitive record: a batch of vertices with its render state.
struct KY_DRAW_PRIM {
    const ZUS_MATRIX* matrix;  // the push points it at its own copy of the top matrix
    const void* vertices;
    // 3D: 0 position, 1 +normal, 2 +colour, 3 +normal+uv, 4 +colour+uv;
    // 2D: 1 coloured 12-byte, 2 textured 20-byte.
    int32_t vertexType;
    int32_t kind;  // 0 triangle list, 1 triangle strip
    int32_t count;
    ZUS_TEXLIST* texList;
    int32_t texIndex;                             // -1 none
    int32_t blend;                                // blend on
    float depth;                                  // the 2D depth and the sort key's source
    int32_t srcFactor, dstFactor, blendEquation;  // GL-style codes
    uint16_t alphaTest;
    uint16_t depthWriteOff;
    uint16_t depthTest;
    uint16_t drawNow;
    int32_t wrapU, wrapV;  // 1 clamp, other values wrap
};

// Records a copy of the primitive record and of the calling thread's top
// matrix on the layer (handler -14).
void kyDrawPushPrim(uint32_t key, const KY_DRAW_PRIM* prim);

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

// Built-in handlers 6 to 15.
void kyDrawCmdObject(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdObjectTinted(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdObjectMotion(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdMotionModel(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdPrim2D(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdPrim(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdEffect(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);

// Empties the depth-sorted list (start of every drawn frame).
void kyDrawSortedReset();
