// Motion instances and the per-thread matrix stacks.
#pragma once

#include "library/zu/zu_matrix.h"

// The calling thread's top matrix.
ZUS_MATRIX* kyMatrixGetTop();
