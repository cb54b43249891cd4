// The recorded render state of 2D and 3D primitives (applied at each batch).
#pragma once

#include <cstdint>

#include "library/zu/zu_matrix.h"

// Compare functions are GL-style codes (0x200-0x207).
void zuSetPrim2DDepthTest(int on);
void zuSetPrim2DDepthFunc(uint32_t function);
void zuSetPrim2DDepthWrite(int on);
void zuSetPrim3DAlphaTest(int on);
void zuSetPrim3DDepthTest(int on);
void zuSetPrim3DDepthFunc(uint32_t function);
void zuSetPrim3DDepthWrite(int on);
// The world matrix of 3D primitives.
void zuSetPrim3DMatrix(const ZUS_MATRIX* matrix);
