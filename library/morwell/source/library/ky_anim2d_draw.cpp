// 2D sprites: sorting and flushing the draw list, the sprite geometry and
// layout adjust, the layer-key recording, the 2D camera and the callback that
// draws a flushed list.
#include <algorithm>
#include <cstdio>

#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/zu/zu_math.h"
#include "library/zu/zu_prim.h"

namespace {

// Lies midway between the near plane at 1 and the far plane at 3 set by kyAnim2DSetCamera().
// fogOf() builds its range around the same distance, so the two must change together.
constexpr float kSpriteZ = -2.0f;
// The single-precision value nearest 4/3.
constexpr float kStretch = 1.3333334f;

// These are the OpenGL enum values for the blend factors and the add equation.
constexpr uint32_t kSrcAlpha = 0x302;
constexpr uint32_t kOneMinusSrcAlpha = 0x303;
constexpr uint32_t kSrcColor = 0x300;
constexpr uint32_t kDstColor = 0x306;
constexpr uint32_t kAdd = 0x8006;

// Layout types of kyAnim2DLayoutAdjust.
constexpr int kLayoutStretch = 0;
constexpr int kLayoutCentre = 1;
constexpr int kLayoutLeft = 2;
constexpr int kLayoutRight = 3;
constexpr int kLayoutLeftInset = 4;
constexpr int kLayoutRightInset = 5;

// The low two bits pick the anchor and bit 4 the inset, which counts for left and right alone. So
// 0x12 gives kLayoutLeftInset, while 0x11 is still kLayoutCentre. Higher bits are ignored.
int layoutType(uint32_t layout) {
    const bool inset = (layout & 0x10) != 0;
    switch (layout & 3) {
        case 0: return kLayoutStretch;
        case 1: return kLayoutCentre;
        case 2: return inset ? kLayoutLeftInset : kLayoutLeft;
        default: return inset ? kLayoutRightInset : kLayoutRight;
    }
}

// Maps an x from a 960-unit-wide layout onto the 1280-unit canvas. On a narrow window the type is
// ignored and 0..960 becomes 160..1120. On a wide one, x = 960 ends at 1280 when stretched or
// right-aligned, at 1120 when centred and at 960 when left-aligned; the insets hold 24 units back
// from either side.
float adjustX(float x, int type) {
    if (!kyCanvas.wide) {
        return x + 160.0f;
    }
    switch (type) {
        case kLayoutStretch: return x * kStretch;
        case kLayoutCentre: return x + 160.0f;
        case kLayoutRight: return x + 320.0f;
        case kLayoutLeftInset: return x + 24.0f;
        case kLayoutRightInset: return x + 296.0f;
        default: return x;
    }
}

// Index 0 is a valid texture; a negative index or a null list makes the part a plain coloured one.
bool isTextured(const KY_ANIM2D_PART& p) { return p.texList != nullptr && p.texIndex >= 0; }

// The four corners of a sprite: top-left, bottom-left, top-right, bottom-right.
void spriteCorners(const KY_ANIM2D_PART& p, KY_ANIM2D_VERTEX corners[4]) {
    corners[0] = {p.left, p.top, kSpriteZ, p.colorMultiply, p.u0, p.v0};
    corners[1] = {p.left, p.bottom, kSpriteZ, p.colorMultiply, p.u0, p.v1};
    corners[2] = {p.right, p.top, kSpriteZ, p.colorMultiply, p.u1, p.v0};
    corners[3] = {p.right, p.bottom, kSpriteZ, p.colorMultiply, p.u1, p.v1};
    // Rotation comes before the move to p.x, p.y, so the part's edges are offsets from its pivot.
    // At 90 degrees the corner (10, 0) becomes (0, 10), which is clockwise on screen because y
    // grows downward.
    if (p.rotation != 0.0f) {
        float s, c;
        zuSinCos(zuDegreeToAngle(p.rotation), &s, &c);
        for (int i = 0; i < 4; ++i) {
            const float x = corners[i].x;
            const float y = corners[i].y;
            corners[i].x = x * c - y * s;
            corners[i].y = x * s + y * c;
        }
    }
    for (int i = 0; i < 4; ++i) {
        corners[i].x += p.x;
        corners[i].y += p.y;
    }
    // Layout works on canvas positions, so it has to follow the move: a stretched part needs its
    // pivot scaled along with its width.
    kyAnim2DLayoutAdjustVerts(corners, p.layout);
}

// Two triangles of a list.
constexpr int kTriangleOrder[6] = {0, 1, 2, 2, 1, 3};

// Writes exactly six vertices, so out needs room for six; corners 1 and 2 appear twice because
// both triangles share that diagonal.
void texturedSprite(const KY_ANIM2D_PART& p, KY_ANIM2D_VERTEX* out) {
    KY_ANIM2D_VERTEX corners[4];
    spriteCorners(p, corners);
    for (int i = 0; i < 6; ++i) {
        out[i] = corners[kTriangleOrder[i]];
    }
}

void colouredSprite(const KY_ANIM2D_PART& p, KY_ANIM2D_VERTEX_COLOR* out) {
    KY_ANIM2D_VERTEX corners[4];
    spriteCorners(p, corners);
    for (int i = 0; i < 6; ++i) {
        const KY_ANIM2D_VERTEX& c = corners[kTriangleOrder[i]];
        out[i] = {c.x, c.y, c.z, c.color};
    }
}

// The low byte of the add colour is its strength and the upper three are red, green and blue. A
// strength of 0 means no tint, whatever the colour bytes hold.
uint32_t addStrength(uint32_t add) { return add & 0xFFu; }

// The fog that tints a sprite toward its add colour by alpha / 255: linear
// fog over this range reaches that fraction at the sprites' depth of 2.
struct Fog {
    float r, g, b;
    float start, end;
};

// With a the strength as a fraction, depth 2 lies a units into a range one unit long. For
// 0xFF000080 the colour is pure red and a is 128 / 255, about 0.502; the range is 1.498 to 2.498,
// and (2 - 1.498) / 1 gives 0.502 again.
Fog fogOf(uint32_t add) {
    const float a = static_cast<float>(addStrength(add)) / 255.0f;
    return {static_cast<float>(add >> 24) / 255.0f, static_cast<float>((add >> 16) & 0xFF) / 255.0f,
            static_cast<float>((add >> 8) & 0xFF) / 255.0f, 2.0f - a, 3.0f - a};
}

// Neighbours drawn in one call. Recorded on a layer, every field must match;
// drawn by the callback, untextured parts ignore their texture fields.
bool sameLayerRun(const KY_ANIM2D_PART& a, const KY_ANIM2D_PART& b) {
    return a.blend == b.blend && a.colorAdd == b.colorAdd && a.texList == b.texList &&
           a.texIndex == b.texIndex && a.wrap == b.wrap;
}

// Blend and add colour are compared for both sorts of part because drawRun() sets them once, from
// the first part. Two untextured parts with indices -1 and -2 still share a run.
bool sameCallbackRun(const KY_ANIM2D_PART& a, const KY_ANIM2D_PART& b) {
    if (a.blend != b.blend || a.colorAdd != b.colorAdd || isTextured(a) != isTextured(b)) {
        return false;
    }
    return !isTextured(a) ||
           (a.texList == b.texList && a.texIndex == b.texIndex && a.wrap == b.wrap);
}

// Bit 1 of wrap is for U and bit 0 for V, so wrap = 2 gives U 1 and V 0.
int wrapU(int32_t wrap) { return (wrap >> 1) & 1; }
int wrapV(int32_t wrap) { return wrap & 1; }

// Sprite vertices of one callback run, built on the draw thread only.
constexpr int kBatchParts = KY_ANIM2D_POOL_SIZE;
// Six vertices a part, matching what texturedSprite() and colouredSprite() write; each batch in
// drawRun() fills them again from the start.
KY_ANIM2D_VERTEX gTextured[kBatchParts * 6];
KY_ANIM2D_VERTEX_COLOR gColoured[kBatchParts * 6];

// Takes its whole state from parts[0], so count must be at least 1 and the caller must have
// grouped the parts with sameCallbackRun().
void drawRun(const KY_ANIM2D_PART* parts, int count) {
    const KY_ANIM2D_PART& p = parts[0];
    // Kind 2 adds the squares of both colours: source 0.5 over destination 0.5 gives 0.25 + 0.25 =
    // 0.5. Any other kind uses ordinary alpha blending.
    if (p.blend == 2) {
        zuSetPrim3DBlendFunc(kSrcColor, kDstColor, kAdd);
    } else {
        zuSetPrim3DBlendFunc(kSrcAlpha, kOneMinusSrcAlpha, kAdd);
    }
    const bool fog = addStrength(p.colorAdd) != 0;
    if (fog) {
        const Fog f = fogOf(p.colorAdd);
        kyRenderStateSetFogColor(f.r, f.g, f.b);
        kyRenderStateSetFogRange(f.start, f.end);
        kyRenderStateSetFogEnable(1);
    } else {
        kyRenderStateSetFogEnable(0);
    }
    const bool textured = isTextured(p);
    if (textured) {
        zuSetPrimTexture(p.texList, p.texIndex);
        zuSetPrimTextureMode(0, 0, wrapU(p.wrap), wrapV(p.wrap));
        zuBeginPrim3D(4, p.blend != 0, 0, 0);
    } else {
        zuSetPrimTexture(nullptr, -1);
        zuBeginPrim3D(2, p.blend != 0, 0, 0);
    }
    // One draw call for the whole run.
    for (int first = 0; first < count; first += kBatchParts) {
        // A run longer than the vertex arrays is cut into batches: kBatchParts + 10 parts make one
        // full batch and one of 10, inside the same begin/end pair.
        const int n = std::min(count - first, kBatchParts);
        for (int i = 0; i < n; ++i) {
            if (textured) {
                texturedSprite(parts[first + i], &gTextured[6 * i]);
            } else {
                colouredSprite(parts[first + i], &gColoured[6 * i]);
            }
        }
        // Primitive type 0 takes the separate triangles laid out by kTriangleOrder; the frame
        // boxes pass 1 for their strips. The cast gives the two array types a common pointer type.
        zuDrawPrim3D(0, textured ? static_cast<const void*>(gTextured) : gColoured, 6 * n);
    }
    zuEndPrim();
    if (fog) {
        kyRenderStateSetFogEnable(0);
    }
}

}  // namespace

// ---- the list ----

// Insertion sort: stable, in place, and well defined whatever the depths hold.
void kyAnim2DSortDrawList() {
    // Larger depths move to the front and are drawn first, so smaller ones cover them. The strict
    // comparison leaves equal depths in queueing order: depths 1, 3, 3 become 3, 3, 1 with the two
    // 3s unswapped. A NaN depth compares false and just stops the shift.
    KY_ANIM2D_DRAW_LIST* list = kyAnim2DGetDrawList();
    for (int i = 1; i < list->count; ++i) {
        // Copied by value, because the first shift overwrites slot i.
        const KY_ANIM2D_DRAW_ITEM item = list->base[i];
        int k = i;
        while (k > 0 && list->base[k - 1].depth < item.depth) {
            list->base[k] = list->base[k - 1];
            --k;
        }
        list->base[k] = item;
    }
}

// Resets the count alone; storage, capacity and high-water mark stay for the next filling.
void kyAnim2DClearDrawList() { kyAnim2DGetDrawList()->count = 0; }

// Draws the list in its present order, so any sorting must be done beforehand, and leaves the
// entries in place for the caller to clear. Layer mode 0 defers the work to a callback with copied
// parts; any other mode turns the parts into vertices at once and records them under the layer
// key.
void kyAnim2DFlush() {
    const KY_ANIM2D_DRAW_LIST* list = kyAnim2DGetDrawList();
    const int count = list->count;
    if (count <= 0) {
        return;
    }
    if (kyAnim2DLayerMode == 0) {
        // The copies keep this frame's values while the game thread goes on.
        void* payload = kyDrawAlloc(count * sizeof(KY_ANIM2D_PART) + sizeof(KY_ANIM2D_FLUSH));
        if (payload == nullptr) {
            return;
        }
        auto* copies = static_cast<KY_ANIM2D_PART*>(payload);
        for (int i = 0; i < count; ++i) {
            copies[i] = *list->base[i].part;
        }
        // The header sits behind the last copy in the same block. Since a part contains a pointer,
        // its size keeps the header aligned for the pointer it holds too.
        auto* flush = reinterpret_cast<KY_ANIM2D_FLUSH*>(copies + count);
        flush->count = static_cast<uint32_t>(count);
        flush->parts = copies;
        kyDrawPushCallbackData(kyAnim2DDrawSprites, kyAnim2DDrawPriority,
                               reinterpret_cast<uintptr_t>(flush));
        return;
    }
    // Only a scratch array: kyAnim2DPushSprites() has read every part by the time it returns, so
    // the pointers can be freed right after.
    auto** parts = static_cast<KY_ANIM2D_PART**>(
        kyHeapAlloc(count * sizeof(KY_ANIM2D_PART*), KY_HEAP_MODE_LOW));
    if (parts == nullptr) {
        std::fprintf(stderr, "kyAnim2DFlush: no memory for %d sprites; not drawn\n", count);
        return;
    }
    for (int i = 0; i < count; ++i) {
        parts[i] = list->base[i].part;
    }
    kyAnim2DPushSprites(parts, count);
    kyHeapFree(parts);
}

// Draws one tree ahead of the queued entries without disturbing them, by lending the list's unused
// tail to the queue and flush steps. With 30 of 100 slots used, the tree gets slots 30 to 99; if
// it queues 5 parts, those 5 are flushed, the count returns to 30 and the result is 35. The tree's
// parts go out unsorted. A full list draws nothing.
int kyAnim2DDrawTree(KY_ANIM2D_NODE* node) {
    KY_ANIM2D_DRAW_LIST* list = kyAnim2DGetDrawList();
    if (list->count >= list->capacity) {
        return list->count;
    }
    const KY_ANIM2D_DRAW_LIST saved = *list;
    list->base += saved.count;
    list->capacity -= saved.count;
    list->count = 0;
    kyAnim2DQueueTree(node);
    const int queued = list->count;
    kyAnim2DFlush();
    list->base = saved.base;
    list->capacity = saved.capacity;
    list->count = saved.count;
    // While the tail was lent, counts started from 0, so the mark is worked out again from the
    // saved values and the true total.
    list->highWater = std::max(saved.highWater, saved.count + queued);
    return saved.count + queued;
}

// Records the parts under the current layer key, one primitive for each run of matching
// neighbours. Only neighbours are joined, which keeps the drawing order.
void kyAnim2DPushSprites(KY_ANIM2D_PART* const* parts, int count) {
    const uint32_t key = kyAnim2DLayerKey;
    for (int first = 0; first < count;) {
        const KY_ANIM2D_PART& p = *parts[first];
        int end = first + 1;
        while (end < count && sameLayerRun(p, *parts[end])) {
            ++end;
        }
        const int n = end - first;
        const bool fog = addStrength(p.colorAdd) != 0;
        if (fog) {
            const Fog f = fogOf(p.colorAdd);
            kyDrawPushFogColor(key, f.r, f.g, f.b);
            kyDrawPushFogRange(key, f.start, f.end);
        }
        // Pushed for every run, so a tint from the run before does not carry over to an untinted
        // one.
        kyDrawPushFogEnable(key, fog ? 1 : 0);

        const bool textured = isTextured(p);
        KY_DRAW_PRIM prim = {};
        if (textured) {
            auto* v = static_cast<KY_ANIM2D_VERTEX*>(kyDrawAlloc(6 * n * sizeof(KY_ANIM2D_VERTEX)));
            // If the allocation fails, the loop is skipped and so is the primitive below; the
            // remaining runs are still recorded.
            for (int i = 0; v != nullptr && i < n; ++i) {
                texturedSprite(*parts[first + i], &v[6 * i]);
            }
            prim.vertices = v;
            prim.vertexType = 4;
            prim.texList = p.texList;
            prim.texIndex = p.texIndex;
            prim.wrapU = wrapU(p.wrap);
            prim.wrapV = wrapV(p.wrap);
        } else {
            auto* v = static_cast<KY_ANIM2D_VERTEX_COLOR*>(
                kyDrawAlloc(6 * n * sizeof(KY_ANIM2D_VERTEX_COLOR)));
            for (int i = 0; v != nullptr && i < n; ++i) {
                colouredSprite(*parts[first + i], &v[6 * i]);
            }
            prim.vertices = v;
            prim.vertexType = 2;
            prim.texIndex = -1;
        }
        if (prim.vertices != nullptr) {
            prim.kind = 0;
            prim.vertexCount = 6 * n;
            prim.blend = p.blend != 0;
            prim.depth = 0.0f;
            // Recorded on a layer every kind blends by alpha, kind 2 too.
            kyDrawSetBlendPreset(0, &prim);
            // The same state that kyAnim2DDrawSprites() sets directly; note the reversed sense of
            // depthWriteOff, which is 1 where zuSetPrim3DDepthWrite() gets 0. With no depth test,
            // order alone decides what covers what.
            prim.alphaTest = 0;
            prim.depthWriteOff = 1;
            prim.depthTest = 0;
            prim.drawNow = 1;
            kyDrawPushPrim(key, &prim);
        }
        first = end;
    }
    // Leaves fog off for whatever is recorded on this layer next.
    kyDrawPushFogEnable(key, 0);
}

// ---- layout ----

void kyAnim2DLayoutAdjust(int count, int type, KY_ANIM2D_VERTEX* vertices) {
    // Works in place on x alone, so a second call on the same vertices would move them again.
    for (int i = 0; i < count; ++i) {
        vertices[i].x = adjustX(vertices[i].x, type);
    }
}

void kyAnim2DLayoutAdjustVerts(KY_ANIM2D_VERTEX* vertices, uint32_t layout) {
    kyAnim2DLayoutAdjust(4, layoutType(layout), vertices);
}

void kyAnim2DLayoutAdjustQuad(KY_ANIM2D_VERTEX_COLOR* vertices, uint32_t layout) {
    // Takes the part's raw layout bits, unlike kyAnim2DLayoutAdjust(), which expects the decoded
    // type: bits 0x12 are type 4 there.
    const int type = layoutType(layout);
    for (int i = 0; i < 4; ++i) {
        vertices[i].x = adjustX(vertices[i].x, type);
    }
}

// ---- draw thread ----

void kyAnim2DSetCamera() {
    // Makes one unit one canvas pixel, with (0, 0) at the top left and y growing downward. The
    // view and primitive matrices are unit, so vertices reach the projection unchanged.
    ZUS_MATRIX projection;
    zuMakeOrthoMatrix(&projection, 0.0f, 1280.0f, 720.0f, 0.0f, 1.0f, 3.0f);
    kySetProjection(&projection, 1);
    zuMakeUnitMatrix(&kyViewMatrix);
    ZUS_MATRIX identity;
    zuMakeUnitMatrix(&identity);
    zuSetPrim3DMatrix(&identity);
}

void kyAnim2DDrawSprites(KY_TCB* task) {
    const auto* flush =
        reinterpret_cast<const KY_ANIM2D_FLUSH*>(static_cast<uintptr_t*>(kyTaskGetWork(task))[0]);
    // Leaves before the state push, so pushes and pops stay paired.
    if (flush == nullptr || flush->parts == nullptr) {
        return;
    }
    kyRenderStatePush();
    kyRenderStateReset();
    kyAnim2DSetCamera();
    zuSetPrim3DAlphaTest(0);
    zuSetPrim3DDepthWrite(0);
    zuSetPrim3DDepthTest(0);
    const int count = static_cast<int>(flush->count);
    // Blends 1, 1, 2, 1 give three runs: the last part is not merged back into the first run, as
    // that would draw it under the third.
    for (int first = 0; first < count;) {
        int end = first + 1;
        while (end < count && sameCallbackRun(flush->parts[first], flush->parts[end])) {
            ++end;
        }
        drawRun(flush->parts + first, end - first);
        first = end;
    }
    kyRenderStatePop();
}
