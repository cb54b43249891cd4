// The dynamic vertex ring and the primitive draws. A batch larger than the
// ring is drawn in pieces that fit it.
#include "library/zu/zu_prim.h"

#include <cstring>

#include "library/zu/zu_device.h"

namespace {

IDirect3DVertexBuffer9* ringBuffer = nullptr;
uint32_t ringCapacity = 0;
uint32_t ringWrite = 0;
uint32_t ringLastLock = 0;

int kind2D = 0;
int type3D = 0;
float savedDiffuse[4];

// The 2D line and point colour: nothing sets it.
constexpr uint32_t kLineColour2D = 0;

// 0xRRGGBBAA to the device's 0xAARRGGBB.
uint32_t deviceColour(uint32_t rgba) { return (rgba >> 8) | (rgba << 24); }

// One piece: lock, write, unlock, draw from where the lock began.
void drawPiece(D3DPRIMITIVETYPE type, uint32_t stride, int first, int count, ZU_RING_WRITE write,
               const void* user) {
    IDirect3DDevice9* device = zuGetDevice();
    void* data = nullptr;
    zuLockDynamicVertexBuffer(&data, static_cast<uint32_t>(count) * stride);
    if (data == nullptr) {
        return;
    }
    write(user, static_cast<uint8_t*>(data), first, count);
    zuUnlockDynamicVertexBuffer();
    UINT primitives = 0;
    switch (type) {
        case D3DPT_TRIANGLELIST: primitives = count / 3; break;
        case D3DPT_TRIANGLESTRIP: primitives = count - 2; break;
        case D3DPT_LINELIST: primitives = count / 2; break;
        case D3DPT_LINESTRIP: primitives = count - 1; break;
        default: primitives = count; break;
    }
    device->SetStreamSource(0, ringBuffer, ringLastLock, stride);
    device->DrawPrimitive(type, 0, primitives);
    device->SetStreamSource(0, nullptr, 0, 0);
}

// Pieces of at most `piece` vertices; each after the first starts `overlap`
// vertices before the end of the previous one.
void drawPieces(D3DPRIMITIVETYPE type, uint32_t stride, int count, int piece, int overlap,
                ZU_RING_WRITE write, const void* user) {
    for (int first = 0;;) {
        const int n = count - first < piece ? count - first : piece;
        drawPiece(type, stride, first, n, write, user);
        if (first + n >= count) {
            return;
        }
        first += n - overlap;
    }
}

// Input vertices copied as they are, with the colour word at colourAt (when
// not negative) turned for the device.
struct CopySource {
    const uint8_t* vertices;
    uint32_t stride;
    int colourAt;
};

void writeCopies(const void* user, uint8_t* out, int first, int count) {
    const CopySource& s = *static_cast<const CopySource*>(user);
    std::memcpy(out, s.vertices + size_t(first) * s.stride, size_t(count) * s.stride);
    if (s.colourAt < 0) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        uint8_t* word = out + size_t(i) * s.stride + s.colourAt;
        uint32_t c;
        std::memcpy(&c, word, 4);
        c = deviceColour(c);
        std::memcpy(word, &c, 4);
    }
}

// Pre-transformed 2D vertices {x, y, z, rhw 1, colour} and, textured, u, v,
// from points {x, y} (colour 0), coloured {x, y, colour} or textured
// {x, y, colour, u, v} input.
struct ScreenSource {
    const uint8_t* vertices;
    uint32_t stride;  // 8, 12 or 20
    float z;
};

void writeScreen(const void* user, uint8_t* out, int first, int count) {
    const ScreenSource& s = *static_cast<const ScreenSource*>(user);
    const bool textured = s.stride == 20;
    // Textured vertices sit half a pixel up and left, on the texel grid.
    const float shift = textured ? 0.5f : 0.0f;
    for (int i = 0; i < count; ++i) {
        const uint8_t* in = s.vertices + size_t(first + i) * s.stride;
        float xy[2];
        std::memcpy(xy, in, 8);
        uint32_t colour = kLineColour2D;
        if (s.stride >= 12) {
            std::memcpy(&colour, in + 8, 4);
            colour = deviceColour(colour);
        }
        const float head[4] = {xy[0] - shift, xy[1] - shift, s.z, 1.0f};
        std::memcpy(out, head, 16);
        std::memcpy(out + 16, &colour, 4);
        if (textured) {
            std::memcpy(out + 20, in + 12, 8);
        }
        out += textured ? 28 : 20;
    }
}

void drawCopies(D3DPRIMITIVETYPE type, const void* vertices, uint32_t stride, int colourAt,
                int count) {
    const CopySource source = {static_cast<const uint8_t*>(vertices), stride, colourAt};
    zuDrawRingVertices(type, stride, count, writeCopies, &source);
}

void drawScreen(D3DPRIMITIVETYPE type, const void* vertices, uint32_t stride, float depth,
                int count) {
    const ScreenSource source = {static_cast<const uint8_t*>(vertices), stride,
                                 zuProjectDepth(depth)};
    zuDrawRingVertices(type, stride == 20 ? 28 : 20, count, writeScreen, &source);
}

D3DPRIMITIVETYPE triangles(int kind) {
    return kind == 1 ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST;
}
D3DPRIMITIVETYPE lines(int kind) { return kind == 1 ? D3DPT_LINESTRIP : D3DPT_LINELIST; }

}  // namespace

// Only whole primitives of the input are drawn, in pieces the ring holds at
// once (n vertices).
void zuDrawRingVertices(D3DPRIMITIVETYPE type, uint32_t stride, int count, ZU_RING_WRITE write,
                        const void* user) {
    if (ringBuffer == nullptr || zuGetDevice() == nullptr || count <= 0 || stride == 0) {
        return;
    }
    const int n = static_cast<int>(ringCapacity / stride);
    switch (type) {
        case D3DPT_TRIANGLELIST:
            count -= count % 3;
            if (n >= 3 && count > 0) {
                drawPieces(type, stride, count, n - n % 3, 0, write, user);
            }
            break;
        case D3DPT_TRIANGLESTRIP:
            // Pieces of an even length start at even strip positions, so
            // every triangle is drawn once with its winding.
            if (count < 3 || n <= 2) {
                return;
            }
            if (n >= count) {
                drawPiece(type, stride, 0, count, write, user);
            } else if ((n & ~1) >= 4) {
                drawPieces(type, stride, count, n & ~1, 2, write, user);
            }
            break;
        case D3DPT_LINELIST:
            count &= ~1;
            if (n >= 2 && count > 0) {
                drawPieces(type, stride, count, n & ~1, 0, write, user);
            }
            break;
        case D3DPT_LINESTRIP:
            if (n > 1 && count >= 2) {
                drawPieces(type, stride, count, n, 1, write, user);
            }
            break;
        default:
            if (n >= 1) {
                drawPieces(type, stride, count, n, 0, write, user);
            }
            break;
    }
}

void zuSetDynamicVertexBuffer(IDirect3DVertexBuffer9* buffer, uint32_t size) {
    ringBuffer = buffer;
    ringCapacity = buffer != nullptr ? size : 0;
    ringWrite = 0;
    ringLastLock = 0;
}

void zuResetDynamicVertexBuffer() { zuSetDynamicVertexBuffer(nullptr, 0); }

uint32_t zuLockDynamicVertexBuffer(void** data, uint32_t size) {
    *data = nullptr;
    uint32_t flags = D3DLOCK_NOOVERWRITE;
    uint32_t start = ringWrite;
    if (ringWrite + size > ringCapacity) {
        flags = D3DLOCK_DISCARD;
        start = 0;
    }
    if (ringBuffer == nullptr || size > ringCapacity) {
        return flags;
    }
    if (FAILED(ringBuffer->Lock(start, size, data, flags))) {
        *data = nullptr;
        return flags;
    }
    ringLastLock = start;
    ringWrite = start + size;
    return flags;
}

void zuUnlockDynamicVertexBuffer() {
    if (ringBuffer != nullptr) {
        ringBuffer->Unlock();
    }
}

uint32_t zuGetDynamicVertexOffset() { return ringLastLock; }
IDirect3DVertexBuffer9* zuGetDynamicVertexBuffer() { return ringBuffer; }
uint32_t zuGetDynamicVertexCapacity() { return ringCapacity; }

void zuBeginPrim2D(int kind, int blend) {
    zuSaveDeviceStates();
    zuSetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    zuApplyPrim2DState(blend, kind != 1);
    kind2D = kind;
}

void zuDrawPrim2D(int kind, const void* vertices, int count, float depth) {
    if (kind2D != 1 && kind2D != 2) {
        return;
    }
    drawScreen(triangles(kind), vertices, kind2D == 2 ? 20 : 12, depth, count);
}

void zuBeginPrim3D(int type, int blend, int lighting, int cull) {
    zuSaveDeviceStates();
    // A type beyond 4 is kept too, so that its draws draw nothing.
    type3D = type;
    if (type < 0 || type > 4) {
        return;
    }
    const bool hasTexture = zuPrimState.texture != nullptr;
    int textured = 0;
    if (type == 1) {
        textured = hasTexture && zuPrimState.textureMode3D == 1;
    } else if (type == 3 || type == 4) {
        textured = hasTexture;
    }
    zuSetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    zuApplyPrim3DState(type, blend, cull, textured, lighting);
}

void zuDrawPrim3D(int kind, const void* vertices, int count) {
    constexpr uint32_t kStride[5] = {12, 24, 16, 32, 24};
    if (type3D < 1 || type3D > 4) {
        return;
    }
    const int colourAt = (type3D == 2 || type3D == 4) ? 12 : -1;
    drawCopies(triangles(kind), vertices, kStride[type3D], colourAt, count);
}

void zuBeginPrim3DColor(const float* color, int blend) {
    zuSaveDeviceStates();
    std::memcpy(savedDiffuse, zuPrimState.diffuse, sizeof savedDiffuse);
    if (color != nullptr) {
        std::memcpy(zuPrimState.diffuse, color, sizeof savedDiffuse);
    } else {
        std::memset(zuPrimState.diffuse, 0, sizeof savedDiffuse);
    }
    zuApplyPrim3DState(0, blend, 0, 0, 0);
}

void zuDrawPrim3DLines(int kind, const float* positions, int count) {
    drawCopies(lines(kind), positions, 12, -1, count);
}

void zuEndPrim3DColor() {
    zuRestoreDeviceStates();
    std::memcpy(zuPrimState.diffuse, savedDiffuse, sizeof savedDiffuse);
}

void zuDrawPrim2DLines(int kind, const float* points, int count, float depth) {
    drawScreen(lines(kind), points, 8, depth, count);
}

void zuDrawPrim2DPoints(const float* points, int count, float depth) {
    drawScreen(D3DPT_POINTLIST, points, 8, depth, count);
}

void zuDrawPrim3DPoints(const float* positions, int count) {
    drawCopies(D3DPT_POINTLIST, positions, 12, -1, count);
}
