// Matrix stack: a fixed-capacity stack of matrices over caller-owned storage.
// A full or empty stack is not reported: the push or pop is skipped, so a
// caller that keeps pushing keeps writing into the top level.
#pragma once

#include <cstdint>

#include "library/zu/zu_matrix.h"

struct ZUS_MATRIX_STACK {
    uint32_t capacity;    // matrices the storage holds
    uint32_t depth;       // pushes above the base level; 0 when empty
    ZUS_MATRIX* storage;  // caller-owned, never freed here
    ZUS_MATRIX* top;      // always storage + depth
};

// Records storage and capacity (at least 1); depth 0, the top (storage[0])
// set to identity. Returns the top.
ZUS_MATRIX* zuInitMatrixStack(ZUS_MATRIX_STACK* stack, ZUS_MATRIX* storage, uint32_t capacity);
// Depth 0, the top (storage[0]) set to identity. Returns the top.
ZUS_MATRIX* zuResetMatrixStack(ZUS_MATRIX_STACK* stack);
// The top matrix; the caller may change it in place.
ZUS_MATRIX* zuGetMatrixStackTop(ZUS_MATRIX_STACK* stack);
void zuSetMatrixStackTop(ZUS_MATRIX_STACK* stack, const ZUS_MATRIX* m);
// Copies m (or, when null, the current top) one level up and makes it the
// top; nothing when the stack is full.
void zuPushMatrix(ZUS_MATRIX_STACK* stack, const ZUS_MATRIX* m);
// One level down; nothing at depth 0. Returns the stack.
ZUS_MATRIX_STACK* zuPopMatrix(ZUS_MATRIX_STACK* stack);
