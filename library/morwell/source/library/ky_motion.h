// The framework's two matrix stacks, one for the game thread and one for the
// draw thread: every call works on the calling thread's stack. (Motion
// instances will join them in this module.)
#pragma once

#include "library/zu/zu_mstack.h"

constexpr int KY_MATRIX_STACK_DEPTH = 32;

// The calling thread's stack (the game thread's until the draw thread exists).
ZUS_MATRIX_STACK* kyMatrixGetStack();
// A copy of m (or of the top when null) one level up; nothing when full.
void kyMatrixPush(const ZUS_MATRIX* m);
// One level down; nothing at depth 0.
void kyMatrixPop();
ZUS_MATRIX* kyMatrixGetTop();
// Empties the stack; its top is the identity.
void kyMatrixReset();
// x, y, z through the top matrix with its translation; w copied from p.
void kyMatrixTransformPoint4(ZUS_VECTOR4* out, const ZUS_VECTOR4* p);
// (x, y, z) through the top matrix; w = 1.
void kyMatrixTransformXYZ(ZUS_VECTOR4* out, float x, float y, float z);
// The direction through the top matrix's upper 3 x 3; w copied.
void kyMatrixTransformVector(ZUS_VECTOR4* out, const ZUS_VECTOR4* direction);
