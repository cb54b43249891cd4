// The graphics library: one include for every module header.
#pragma once

#include "library/zu/zu_math.h"
#include "library/zu/zu_matrix.h"
#include "library/zu/zu_mstack.h"
