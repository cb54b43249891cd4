// Model, primitive and effect draw commands and the depth-sorted pass.
#pragma once

#include <cstdint>

#include "library/morwell/source/library/ky_draw.h"
#include "library/zu/zu_matrix.h"

// The framework's current view matrix, read on the draw thread.
extern ZUS_MATRIX kyViewMatrix;

// Built-in handlers 6 to 15.
void kyDrawCmdObject(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdObjectTinted(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdObjectMotion(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdMotionModel(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdPrim2D(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdPrim(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdEffect(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);

struct ZUS_TEXLIST;

// A primitive record: what a 2D or 3D primitive command draws.
struct KY_DRAW_PRIM {
    const ZUS_MATRIX* matrix;  // the push records a copy of it
    const void* vertices;
    int32_t vertexType;  // 2D: 1 coloured 12-byte, 2 textured 20-byte
    int32_t kind;        // 0 triangle list, 1 triangle strip
    int32_t count;
    ZUS_TEXLIST* texList;
    int32_t texIndex;   // -1 none
    int32_t blend;      // blending on
    float depth;        // 2D depth, and the sort key
    int32_t srcFactor;  // GL-style codes
    int32_t dstFactor;
    int32_t blendOp;
    uint16_t alphaTest;
    uint16_t depthWriteOff;
    uint16_t depthTest;
    uint16_t drawNow;
    int32_t wrapU;  // 1 clamp, other values wrap
    int32_t wrapV;
};

// Game thread: records a 2D primitive under a layer key.
void kyDrawPushPrim2D(uint32_t key, const KY_DRAW_PRIM* prim);
// Fills the record's blend fields: 0 alpha blend, 1 additive, 2 subtractive;
// other presets leave the record as it is.
void kyDrawSetBlendPreset(int preset, KY_DRAW_PRIM* prim);
// Draw thread: draws the depth-sorted items far to near and empties the list.
void kyDrawFlushSorted();

// Empties the depth-sorted list (start of every drawn frame).
void kyDrawSortedReset();
