#include "library/zu/zu_prim.h"

#include "library/zu/zu_device.h"

namespace {
// The ring: its buffer, capacity in bytes and last lock offset.
IDirect3DVertexBuffer9* g_ringBuffer = nullptr;
uint32_t g_ringCapacity = 0;
uint32_t g_ringLastLock = 0;
}  // namespace

// Stands for the primitive declarations and pixel shaders for now: creates nothing.
int zuCreatePrimShaders() { return 0; }

// Stands for releasing the primitive declarations and pixel shaders for now.
void zuReleasePrimShaders() {}

// Stands for the primitive declarations for now: sets none.
void zuSetPrimVertexDeclaration(int) {}

void zuEndPrim() { zuRestoreDeviceStates(); }

// Stands for the ring set-up for now: records the buffer without taking a reference.
void zuSetDynamicVertexBuffer(IDirect3DVertexBuffer9* buffer, uint32_t size) {
    g_ringBuffer = buffer;
    g_ringCapacity = size;
    g_ringLastLock = 0;
}

void zuResetDynamicVertexBuffer() { zuSetDynamicVertexBuffer(nullptr, 0); }

// Stands for the ring lock for now: locks nothing and hands out no memory.
uint32_t zuLockDynamicVertexBuffer(void** data, uint32_t size) {
    (void)size;
    if (data)
        *data = nullptr;
    return 0;
}

// Stands for the ring unlock for now.
void zuUnlockDynamicVertexBuffer() {}

uint32_t zuGetDynamicVertexOffset() { return g_ringLastLock; }

// Stands for the start of a single-colour 3D line batch for now: nothing is drawn.
void zuBeginPrim3DColor(const float*, int) {}
// Stands for drawing 3D lines for now: nothing is drawn.
void zuDrawPrim3DLines(int, const float*, int) {}
// Stands for the end of a single-colour 3D line batch for now.
void zuEndPrim3DColor() {}
