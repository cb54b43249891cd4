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
