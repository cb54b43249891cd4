#include "library/morwell/source/library/ky_drawcmd.h"

ZUS_MATRIX kyViewMatrix = {};

// Stands for drawing a model object for now: nothing is drawn.
void kyDrawCmdObject(KY_DRAW_CMD*, uint32_t, uint32_t) {}
// Stands for drawing a tinted model object for now: nothing is drawn.
void kyDrawCmdObjectTinted(KY_DRAW_CMD*, uint32_t, uint32_t) {}
// Stands for drawing a model object posed by a motion for now: nothing is drawn.
void kyDrawCmdObjectMotion(KY_DRAW_CMD*, uint32_t, uint32_t) {}
// Stands for drawing a motion instance's model for now: nothing is drawn.
void kyDrawCmdMotionModel(KY_DRAW_CMD*, uint32_t, uint32_t) {}
// Stands for drawing a 2D primitive record for now: nothing is drawn.
void kyDrawCmdPrim2D(KY_DRAW_CMD*, uint32_t, uint32_t) {}
// Stands for drawing a 3D primitive record for now: nothing is drawn.
void kyDrawCmdPrim(KY_DRAW_CMD*, uint32_t, uint32_t) {}
// Stands for drawing an effect record for now: nothing is drawn.
void kyDrawCmdEffect(KY_DRAW_CMD*, uint32_t, uint32_t) {}

// Stands for emptying the depth-sorted list for now: nothing is sorted yet.
void kyDrawSortedReset() {}

// Stands for recording a 2D primitive for now: nothing is recorded.
void kyDrawPushPrim2D(uint32_t, const KY_DRAW_PRIM*) {}

void kyDrawSetBlendPreset(int preset, KY_DRAW_PRIM* prim) {
    constexpr int32_t kSourceAlpha = 0x302, kOneMinusSourceAlpha = 0x303, kOne = 1;
    constexpr int32_t kAdd = 0x8006, kReverseSubtract = 0x800B;
    switch (preset) {
        case 0:
            prim->srcFactor = kSourceAlpha;
            prim->dstFactor = kOneMinusSourceAlpha;
            prim->blendOp = kAdd;
            break;
        case 1:
            prim->srcFactor = kSourceAlpha;
            prim->dstFactor = kOne;
            prim->blendOp = kAdd;
            break;
        case 2:
            prim->srcFactor = kSourceAlpha;
            prim->dstFactor = kOne;
            prim->blendOp = kReverseSubtract;
            break;
        default: break;
    }
}

// Stands for the depth-sorted pass for now: nothing is sorted yet.
void kyDrawFlushSorted() {}
