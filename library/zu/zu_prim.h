// Immediate primitives: their render state, vertex declarations and built-in
// 2D pixel shaders, and the dynamic vertex ring they are drawn from.
#pragma once

#include <cstdint>

#include "library/zu/zu_matrix.h"

struct IDirect3DVertexBuffer9;

// Creates the primitive vertex declarations and the 2D pixel shaders:
// 0, -1 (declaration failed), -2 (compile failed), -3 (shader creation failed).
int zuCreatePrimShaders();
// Releases everything zuCreatePrimShaders made.
void zuReleasePrimShaders();

// Sets primitive declaration index (0-10) through the declaration cache.
void zuSetPrimVertexDeclaration(int index);

// Ends a primitive batch: restores the device states its begin saved.
void zuEndPrim();

// The dynamic vertex ring (one device buffer used round-robin).
void zuSetDynamicVertexBuffer(IDirect3DVertexBuffer9* buffer, uint32_t size);
void zuResetDynamicVertexBuffer();
// Locks `size` bytes of the ring; returns the lock flags used.
uint32_t zuLockDynamicVertexBuffer(void** data, uint32_t size);
void zuUnlockDynamicVertexBuffer();
uint32_t zuGetDynamicVertexOffset();

// The recorded render state of 2D and 3D primitives (applied at each batch).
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

// Single-colour 3D lines (debug shapes).
// Colour as four floats R, G, B, A (null: all 0).
void zuBeginPrim3DColor(const float* color, int blend);
// kind 0 line list, 1 line strip; positions of three floats.
void zuDrawPrim3DLines(int kind, const float* positions, int count);
void zuEndPrim3DColor();
