// Immediate primitives: their render state, vertex declarations and built-in
// 2D pixel shaders, and the dynamic vertex ring they are drawn from.
#pragma once

#include <cstdint>

struct IDirect3DVertexBuffer9;

// Creates the primitive vertex declarations and the 2D pixel shaders:
// 0, -1 (declaration failed), -2 (compile failed), -3 (shader creation failed).
int zuCreatePrimShaders();
// Releases everything zuCreatePrimShaders made.
void zuReleasePrimShaders();

// Ends a primitive batch: restores the device states its begin saved.
void zuEndPrim();

// The dynamic vertex ring (one device buffer used round-robin).
void zuSetDynamicVertexBuffer(IDirect3DVertexBuffer9* buffer, uint32_t size);
void zuResetDynamicVertexBuffer();
// Locks `size` bytes of the ring; returns the lock flags used.
uint32_t zuLockDynamicVertexBuffer(void** data, uint32_t size);
void zuUnlockDynamicVertexBuffer();
uint32_t zuGetDynamicVertexOffset();
