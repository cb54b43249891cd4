// The graphics library's math in one include: angles and table trigonometry,
// matrices, vectors and quaternions, and the matrix stack.
#pragma once

#include "library/zu/zu_math.h"
#include "library/zu/zu_matrix.h"
#include "library/zu/zu_mstack.h"
