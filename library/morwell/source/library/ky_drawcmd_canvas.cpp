// The 2D canvas: 2D primitives drawn at once on the draw thread, their
// positions taken through the canvas transform into the draw scratch.
#include <cstring>

#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/zu/zu_prim.h"

namespace {

// The 2D canvas transform.
constexpr float kCanvasScaleX = 1.0f;
constexpr float kCanvasScaleY = 1.0f;
constexpr float kCanvasOffsetX = 0.0f;
constexpr float kCanvasOffsetY = 0.0f;

// Copies count vertices of stride bytes, moving the two floats at their start.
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

// Scratch room for count 8-byte points; null when there is nothing to draw.
float* scratchPoints(const void* points, int count) {
    if (points == nullptr || count <= 0) {
        return nullptr;
    }
    return static_cast<float*>(kyDrawScratchAlloc(static_cast<uint32_t>(8 * count)));
}

}  // namespace

void kyDrawScale2DXY(float* out, const float* in, int count) { scaleVertices(out, in, count, 8); }

void kyDrawScale2DXYC(void* out, const void* in, int count) { scaleVertices(out, in, count, 12); }

void kyDrawScale2DXYUVC(void* out, const void* in, int count) { scaleVertices(out, in, count, 20); }

void kyDrawPrim2DNow(int vertexType, int kind, const void* vertices, int count, float depth) {
    const size_t stride = vertexType == 1 ? 12 : vertexType == 2 ? 20 : 0;
    if (stride == 0 || vertices == nullptr || count <= 0) {
        return;
    }
    void* copy = kyDrawScratchAlloc(static_cast<uint32_t>(stride * count));
    if (copy == nullptr) {
        return;
    }
    if (vertexType == 1) {
        kyDrawScale2DXYC(copy, vertices, count);
    } else {
        kyDrawScale2DXYUVC(copy, vertices, count);
    }
    zuDrawPrim2D(kind, copy, count, depth);
}

void kyDrawLines2DNow(int kind, const float* points, int count, float depth) {
    if (float* copy = scratchPoints(points, count)) {
        kyDrawScale2DXY(copy, points, count);
        zuDrawPrim2DLines(kind, copy, count, depth);
    }
}

void kyDrawPoints2DNow(int format, const void* points, int count, float depth) {
    float* copy = scratchPoints(points, count);
    if (copy == nullptr) {
        return;
    }
    if (format == 1) {
        // The points are drawn with the library's point colour: keep the positions.
        const auto* in = static_cast<const unsigned char*>(points);
        for (int n = 0; n < count; ++n) {
            std::memcpy(copy + 2 * n, in + 12 * n, 8);
        }
        kyDrawScale2DXY(copy, copy, count);
    } else {
        kyDrawScale2DXY(copy, static_cast<const float*>(points), count);
    }
    zuDrawPrim2DPoints(copy, count, depth);
}
