// The 2D canvas: 2D primitives drawn at once on the draw thread, their
// positions taken through the canvas transform into the draw scratch.
#include <cstring>

#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/zu/zu_prim.h"

namespace {

// The 2D canvas transform: the 1280 x 720 canvas is the 2D primitive space.
constexpr float kCanvasScaleX = 1.0f;
constexpr float kCanvasScaleY = 1.0f;
constexpr float kCanvasOffsetX = 0.0f;
constexpr float kCanvasOffsetY = 0.0f;

constexpr size_t k2DStride[] = {0, 12, 20};

// Copies count vertices of `stride` bytes, moving the two floats at their start.
void scaleVertices(void* out, const void* in, int count, size_t stride) {
    auto* o = static_cast<unsigned char*>(out);
    const auto* i = static_cast<const unsigned char*>(in);
    for (int n = 0; n < count; ++n, o += stride, i += stride) {
        float xy[2];
        std::memcpy(xy, i, sizeof xy);
        xy[0] = xy[0] * kCanvasScaleX + kCanvasOffsetX;
        xy[1] = xy[1] * kCanvasScaleY + kCanvasOffsetY;
        std::memmove(o, i, stride);
        std::memcpy(o, xy, sizeof xy);
    }
}

// A scaled copy of `count` vertices in the draw scratch, or null. It is
// drawn at once and not kept, so the scratch's overflow room serves too.
void* scaledCopy(const void* vertices, int count, size_t stride) {
    if (vertices == nullptr || count <= 0 || stride == 0) {
        return nullptr;
    }
    void* copy = kyDrawScratchAlloc(static_cast<uint32_t>(stride * count));
    if (copy != nullptr) {
        scaleVertices(copy, vertices, count, stride);
    }
    return copy;
}

}  // namespace

void kyDrawScale2DXY(float* out, const float* in, int count) { scaleVertices(out, in, count, 8); }

void kyDrawScale2DXYC(void* out, const void* in, int count) { scaleVertices(out, in, count, 12); }

void kyDrawScale2DXYUVC(void* out, const void* in, int count) { scaleVertices(out, in, count, 20); }

void kyDrawPrim2DNow(int vertexType, int kind, const void* vertices, int count, float depth) {
    const size_t stride = vertexType == 1 || vertexType == 2 ? k2DStride[vertexType] : 0;
    if (const void* copy = scaledCopy(vertices, count, stride)) {
        zuDrawPrim2D(kind, copy, count, depth);
    }
}

void kyDrawLines2DNow(int kind, const float* points, int count, float depth) {
    if (const void* copy = scaledCopy(points, count, 8)) {
        zuDrawPrim2DLines(kind, static_cast<const float*>(copy), count, depth);
    }
}

void kyDrawPoints2DNow(int format, const void* points, int count, float depth) {
    if (points == nullptr || count <= 0) {
        return;
    }
    if (format != 1) {
        if (const void* copy = scaledCopy(points, count, 8)) {
            zuDrawPrim2DPoints(static_cast<const float*>(copy), count, depth);
        }
        return;
    }
    // Coloured points: their positions, drawn as two-float points.
    auto* copy = static_cast<float*>(kyDrawScratchAlloc(static_cast<uint32_t>(8 * count)));
    if (copy == nullptr) {
        return;
    }
    const auto* in = static_cast<const unsigned char*>(points);
    for (int n = 0; n < count; ++n) {
        std::memcpy(copy + 2 * n, in + 12 * n, 8);
    }
    kyDrawScale2DXY(copy, copy, count);
    zuDrawPrim2DPoints(copy, count, depth);
}
