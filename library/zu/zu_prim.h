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

// The primitive texture (an entry of a list; null, a negative index or an
// empty list clears it) and its mode: 2D pixel mode (0 texture x colour, 1
// texture only), 3D texture mode, wrap u and v (1 clamp, others wrap).
struct ZUS_TEXLIST;
void zuSetPrimTexture(const ZUS_TEXLIST* list, int index);
void zuSetPrimTextureMode(int pixelMode, int textureMode3D, int wrapU, int wrapV);
// Alpha test and blend of 2D and 3D primitives (GL-style compare functions,
// blend factors and equations).
void zuSetPrim2DAlphaTest(int on);
void zuSetPrim2DAlphaFunc(uint32_t function, uint32_t reference);
void zuSetPrim2DBlendFunc(uint32_t source, uint32_t destination, uint32_t equation);
void zuSetPrim3DAlphaFunc(uint32_t function, uint32_t reference);
void zuSetPrim3DBlendFunc(uint32_t source, uint32_t destination, uint32_t equation);

// 2D primitives: kind 1 coloured (x, y, colour), 2 textured (x, y, colour, u, v).
void zuBeginPrim2D(int kind, int blend);
// kind 0 triangle list, 1 triangle strip.
void zuDrawPrim2D(int kind, const void* vertices, int count, float depth);
// kind 0 line list, 1 line strip; points of two floats.
void zuDrawPrim2DLines(int kind, const float* points, int count, float depth);
void zuDrawPrim2DPoints(const float* points, int count, float depth);
// 3D primitives: type 0 position, 1 +normal, 2 +colour, 3 +normal+uv, 4 +colour+uv.
void zuBeginPrim3D(int type, int blend, int lighting, int cull);
void zuDrawPrim3D(int kind, const void* vertices, int count);
void zuDrawPrim3DPoints(const float* positions, int count);

// Single-colour 3D lines (debug shapes).
// Colour as four floats R, G, B, A (null: all 0).
void zuBeginPrim3DColor(const float* color, int blend);
// kind 0 line list, 1 line strip; positions of three floats.
void zuDrawPrim3DLines(int kind, const float* positions, int count);
void zuEndPrim3DColor();
