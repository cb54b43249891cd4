// Primitive records: a self-contained primitive batch with its render state
// and, in 3D, its own projection, drawn on the draw thread (directly, or from
// a draw callback that was handed a copy).
#pragma once

#include <cstdint>

#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/zu/zu_matrix.h"

struct GS_PRIM_RECORD {
    KY_DRAW_PRIM prim;      // its draw-now flag and wrap modes are not read here
    uint8_t is2D;           // non-zero: the 2D primitive state and the 2D canvas
    int32_t mode;           // 0 triangles, 1 lines, 2 points
    ZUS_MATRIX projection;  // 3D only
};

// Draw thread.
void gsDrawPrimitiveApplyState(const GS_PRIM_RECORD* record);
void gsDrawPrimitiveRecord(const GS_PRIM_RECORD* record);
