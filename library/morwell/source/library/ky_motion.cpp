#include "library/morwell/source/library/ky_motion.h"

// Stands for the per-thread matrix stacks for now: each thread's top matrix
// is the identity.
ZUS_MATRIX* kyMatrixGetTop() {
    thread_local ZUS_MATRIX top;
    zuMakeUnitMatrix(&top);
    return &top;
}
