/*
 * Keeps the current matrix of a hierarchy in caller-supplied storage, with level 0 as a base that
 * is never popped. Init comes first, since it alone records the storage and capacity that the
 * other calls rely on.
 */
#include "library/zu/zu_mstack.h"

#include <cassert>

ZUS_MATRIX* zuInitMatrixStack(ZUS_MATRIX_STACK* stack, ZUS_MATRIX* storage, uint32_t capacity) {
    assert(storage != nullptr && capacity >= 1);
    stack->capacity = capacity;
    stack->storage = storage;
    return zuResetMatrixStack(stack);
}

ZUS_MATRIX* zuResetMatrixStack(ZUS_MATRIX_STACK* stack) {
    stack->depth = 0;
    stack->top = stack->storage;
    return zuMakeUnitMatrix(stack->top);
}

ZUS_MATRIX* zuGetMatrixStackTop(ZUS_MATRIX_STACK* stack) { return stack->top; }

void zuSetMatrixStackTop(ZUS_MATRIX_STACK* stack, const ZUS_MATRIX* m) {
    zuCopyMatrix(stack->top, m);
}

void zuPushMatrix(ZUS_MATRIX_STACK* stack, const ZUS_MATRIX* m) {
    // Level 0 takes one matrix, so a capacity of 4 allows three pushes: at depth 3, 3 + 1 >= 4
    // refuses.
    if (stack->depth + 1 >= stack->capacity) {
        return;
    }
    ZUS_MATRIX* next = stack->storage + stack->depth + 1;
    zuCopyMatrix(next, m != nullptr ? m : stack->top);
    stack->top = next;
    stack->depth++;
}

ZUS_MATRIX_STACK* zuPopMatrix(ZUS_MATRIX_STACK* stack) {
    if (stack->depth > 0) {
        stack->depth--;
        stack->top = stack->storage + stack->depth;
    }
    return stack;
}
