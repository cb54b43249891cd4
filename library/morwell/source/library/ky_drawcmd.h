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

// Empties the depth-sorted list (start of every drawn frame).
void kyDrawSortedReset();
