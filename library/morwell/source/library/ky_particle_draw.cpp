/*
 * Turns the active particles of one element into draw commands. The flat kinds share drawFlat,
 * which allocates vertex space for the whole element, lets quadOf build four corners per particle
 * and writeQuad expand them to six vertices, then records a single primitive under the instance's
 * draw key. Models take another path: one tinted object draw per particle, placed through the
 * matrix stack. Both read the current view matrix for the depth bias, so it must be set before
 * drawing. Particle state is only read here.
 */
#include "library/morwell/source/library/ky_particle_draw.h"

#include <cmath>

#include "library/morwell/source/library/ky_effect_math.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_particle_kind.h"

namespace {

enum Kind { kBillboard = 0, kRotating = 1, kStreak = 2, kQuad = 3 };

// R, G, B, A bytes packed first byte highest.
uint32_t colorWord(const uint8_t* c) {
    // Each byte is widened before its shift, since 255 << 24 does not fit a signed int. The bytes
    // 255, 128, 0, 64 give 0xFF800040.
    return uint32_t{c[0]} << 24 | uint32_t{c[1]} << 16 | uint32_t{c[2]} << 8 | c[3];
}

// The camera's axes in world space: the view matrix's first three columns.
struct Axes {
    KY_VEC3 right;
    KY_VEC3 up;
    KY_VEC3 depth;
};

// The axes are used as they stand, without normalising, so a scale in the view matrix would also
// scale billboards and the depth bias.
Axes viewAxes() {
    const ZUS_MATRIX& m = *kyEffectGetViewMatrix();
    return {{m.m[0][0], m.m[1][0], m.m[2][0]},
            {m.m[0][1], m.m[1][1], m.m[2][1]},
            {m.m[0][2], m.m[1][2], m.m[2][2]}};
}

// One particle's quad: corners 1-4 with their colours, as triangles (1, 2, 3)
// and (2, 3, 4).
struct Quad {
    KY_VEC3 corner[4];
    uint32_t color[4];
};

// There is no index buffer, so corners 1 and 2 are written twice. Corner 0 takes (uA, vA) and
// corner 3 (uB, vB); a mirrored particle needs no case here because its rect is already swapped.
// The space at `at` must hold six vertices of the type that `textured` selects.
void writeQuad(void* at, bool textured, const Quad& q, const float* rect) {
    static constexpr int kOrder[6] = {0, 1, 2, 1, 2, 3};
    const float u[4] = {rect[0], rect[2], rect[0], rect[2]};
    const float v[4] = {rect[1], rect[1], rect[3], rect[3]};
    for (int i = 0; i < 6; ++i) {
        const int c = kOrder[i];
        const KY_VEC3& p = q.corner[c];
        if (textured) {
            static_cast<KY_PARTICLE_VERTEX_UV*>(at)[i] = {p.x, p.y, p.z, q.color[c], u[c], v[c]};
        } else {
            static_cast<KY_PARTICLE_VERTEX*>(at)[i] = {p.x, p.y, p.z, q.color[c]};
        }
    }
}

// The quad of a flat particle around its centre C; the point its depth is
// measured at goes to *measured.
Quad quadOf(KY_EFFECT_PARTICLE* p, Kind kind, KY_VEC3 c, const Axes& axes, KY_VEC3* measured) {
    Quad q;
    *measured = c;
    switch (kind) {
        case kBillboard:
        case kRotating: {
            KY_VEC3 r = axes.right * p->billboard.halfWidth;
            KY_VEC3 u = axes.up * p->billboard.halfHeight;
            if (kind == kRotating) {
                float s = 0.0f;
                float cs = 0.0f;
                // The size axes turn within the screen plane. At a quarter turn s is 1 and cs is
                // 0, so the width runs along minus up and the height along right.
                zuSinCos(zuRadianToAngle(p->rotating.angle), &s, &cs);
                r = (axes.right * cs - axes.up * s) * p->rotating.halfWidth;
                u = (axes.right * s + axes.up * cs) * p->rotating.halfHeight;
            }
            q.corner[0] = c - r + u;
            q.corner[1] = c + r + u;
            q.corner[2] = c - r - u;
            q.corner[3] = c + r - u;
            // Kind 1 is read through the billboard member too; this holds only while both structs
            // begin with the same fields in the same order, up to the colour.
            const uint32_t color = colorWord(p->billboard.color);
            for (uint32_t& w : q.color) {
                w = color;
            }
            break;
        }
        case kStreak: {
            const KY_PARTICLE_STREAK& s = p->streak;
            ZUS_VECTOR d = {p->velocity.x, p->velocity.y, p->velocity.z};
            kyVecNormalizeCopy(&d, &d);
            const KY_VEC3 dir = {d.x, d.y, d.z};
            const KY_VEC3 head = c + dir * s.length;
            ZUS_VECTOR side;
            const ZUS_VECTOR depth = {axes.depth.x, axes.depth.y, axes.depth.z};
            // The side is perpendicular to both the motion and the view depth, which turns the
            // flat of the streak towards the camera while its length follows the velocity.
            zuCrossVector(&side, &d, &depth);
            kyVecNormalizeCopy(&side, &side);
            const KY_VEC3 w = {side.x, side.y, side.z};
            q.corner[0] = head - w * s.headHalfWidth;
            q.corner[1] = head + w * s.headHalfWidth;
            q.corner[2] = c - w * s.halfWidth;
            q.corner[3] = c + w * s.halfWidth;
            q.color[0] = q.color[1] = colorWord(s.headColor);
            q.color[2] = q.color[3] = colorWord(s.color);
            *measured = head;
            break;
        }
        case kQuad: {
            const KY_PARTICLE_QUAD& k = p->quad;
            // This kind keeps its own orientation and ignores the camera axes; they reach it only
            // through the bias already in c. The push must be matched by the pop below, or the
            // stack grows with each particle.
            kyMatrixPush(nullptr);
            const ZUS_VECTOR4 at = {c.x, c.y, c.z, p->position.w};
            kyMatrixMulQuat(&k.orientation, &at);
            const float hw = k.halfWidth;
            const float hh = k.halfHeight;
            const ZUS_VECTOR local[4] = {{-hw, hh, 0}, {hw, hh, 0}, {-hw, -hh, 0}, {hw, -hh, 0}};
            for (int i = 0; i < 4; ++i) {
                ZUS_VECTOR out;
                zuTransformPoint(&out, kyMatrixGetTop(), &local[i]);
                q.corner[i] = {out.x, out.y, out.z};
                q.color[i] = colorWord(k.color);
            }
            kyMatrixPop();
            break;
        }
    }
    return q;
}

void drawFlat(KY_EFFECT_ELEMENT* e, Kind kind) {
    const KY_EFFECT_NODE* node = e->node;
    const KY_PARTICLE_NODE_VIEW view = kyParticleNodeView(node);
    const bool textured = (node->flags & KY_EFFECT_TEXTURED) != 0;
    KY_DRAW_PRIM prim = {};
    const int blend = kyEffectSetPrimBlend(e, &prim, view.blend);
    const Axes axes = viewAxes();
    const KY_VEC3 bias = axes.depth * view.depthBias;
    const uint32_t stride =
        textured ? 6 * sizeof(KY_PARTICLE_VERTEX_UV) : 6 * sizeof(KY_PARTICLE_VERTEX);
    // The space is sized from the count, not from the list: three textured particles take 3 x 144
    // = 432 bytes. If the allocation fails, the element is not drawn this time.
    const int count = e->activeCount;
    auto* vertices =
        static_cast<unsigned char*>(kyDrawAlloc(stride * static_cast<uint32_t>(count)));
    if (vertices == nullptr) {
        return;
    }
    const ZUS_VECTOR* eye = kyEffectGetEyePosition();
    const KY_VEC3 eyeAt = {eye->x, eye->y, eye->z};
    float depth = 0.0f;
    int written = 0;
    // The second bound stops the writes at the end of the allocation even if the list holds more
    // links than the count says.
    for (KY_EFFECT_LIST_NODE* n = e->active.next; n != &e->active && written < count; n = n->next) {
        KY_EFFECT_PARTICLE* p = kyEffectParticleOf(n);
        const KY_VEC3 c = KY_VEC3{p->position.x, p->position.y, p->position.z} + bias;
        KY_VEC3 measured;
        const Quad q = quadOf(p, kind, c, axes, &measured);
        writeQuad(vertices + stride * written, textured, q, kyEffectParticleRect(p, kind));
        // The record has room for one depth, so the last particle written decides it. Textured
        // elements use the world z difference alone, untextured ones the full distance.
        depth = textured ? std::fabs(measured.z - eyeAt.z) : kyVec3Distance(measured, eyeAt);
        ++written;
    }
    prim.vertices = vertices;
    prim.vertexType = textured ? 4 : 2;
    prim.kind = 0;
    // Counted from what was written, so a list shorter than the count leaves no unset vertices in
    // the draw.
    prim.vertexCount = 6 * written;
    prim.texList = e->texList;
    prim.texIndex = textured ? view.texture : -1;
    prim.blend = blend;
    prim.depth = depth;
    kyDrawPushPrim(e->instance->drawKey, &prim);
}

// [0, 1): a value of 1 or more loses its integer part, a negative one is
// raised by whole turns (all at once, so that no value loops for long).
float wrapOffset(float value) {
    // 2.75 becomes 0.75 here, and -3.25 becomes -3.25 + 4 = 0.75 below.
    if (value >= 1.0f) {
        return value - std::trunc(value);
    }
    if (value < 0.0f) {
        return value - std::floor(value);
    }
    return value;
}

}  // namespace

// The alpha test and depth switches are set whether or not the node is blended. A blend mode
// outside the three presets still returns 1 but leaves the factor fields as the caller filled
// them, so the record should come in zeroed, as drawFlat does it.
int kyEffectSetPrimBlend(const KY_EFFECT_ELEMENT* element, KY_DRAW_PRIM* prim, uint32_t blend) {
    const uint32_t flags = element->node->flags;
    prim->blend = 0;
    prim->alphaTest = (flags & KY_EFFECT_ALPHA_TEST) ? 1 : 0;
    prim->depthWriteOff = (flags & KY_EFFECT_DEPTH_WRITE_OFF) ? 1 : 0;
    prim->depthTest = (flags & KY_EFFECT_DEPTH_TEST) ? 1 : 0;
    if (!(flags & KY_EFFECT_BLENDED)) {
        return 0;
    }
    prim->blend = 1;
    switch (blend) {
        case KY_EFFECT_BLEND_ALPHA: kyDrawSetBlendPreset(0, prim); break;
        case KY_EFFECT_BLEND_ADD: kyDrawSetBlendPreset(1, prim); break;
        case KY_EFFECT_BLEND_SUBTRACT: kyDrawSetBlendPreset(2, prim); break;
        default: break;
    }
    return 1;
}

void kyParticleBillboardDraw(KY_EFFECT_ELEMENT* element) { drawFlat(element, kBillboard); }
void kyParticleRotatingDraw(KY_EFFECT_ELEMENT* element) { drawFlat(element, kRotating); }
void kyParticleStreakDraw(KY_EFFECT_ELEMENT* element) { drawFlat(element, kStreak); }
void kyParticleQuadDraw(KY_EFFECT_ELEMENT* element) { drawFlat(element, kQuad); }

void kyParticleModelDraw(KY_EFFECT_ELEMENT* element) {
    const KY_EFFECT* effect = element->instance;
    const auto* object = reinterpret_cast<const ZUS_OBJECT*>(effect->userWord1);
    // The model comes from the application through the first user word; until that is set, the
    // element draws nothing.
    if (object == nullptr) {
        return;
    }
    const auto* n = reinterpret_cast<const KY_EFFECT_MODEL_NODE*>(element->node);
    // The preset stays -1 for unblended nodes and for unlisted blend modes, and is passed on as
    // 0xFFFFFFFF.
    int preset = -1;
    uint32_t flags = 0;
    if (n->head.flags & KY_EFFECT_BLENDED) {
        flags = 0x800400;
        preset = n->blend == KY_EFFECT_BLEND_ALPHA      ? 0
                 : n->blend == KY_EFFECT_BLEND_ADD      ? 1
                 : n->blend == KY_EFFECT_BLEND_SUBTRACT ? 2
                                                        : -1;
    }
    const KY_VEC3 bias = viewAxes().depth * n->depthBias;
    for (KY_EFFECT_LIST_NODE* link = element->active.next; link != &element->active;
         link = link->next) {
        const KY_EFFECT_PARTICLE* p = kyEffectParticleOf(link);
        const KY_PARTICLE_MODEL& m = p->model;
        kyMatrixPush(nullptr);
        const ZUS_VECTOR4 at = {p->position.x + bias.x, p->position.y + bias.y,
                                p->position.z + bias.z, p->position.w};
        kyMatrixMulQuat(&m.orientation, &at);
        ZUS_MATRIX* top = kyMatrixGetTop();
        zuScaleMatrix(top, top, m.scale[0], m.scale[1], m.scale[2]);
        const ZUS_VECTOR4 scale = {m.scale[0], m.scale[1], m.scale[2], m.scale[3]};
        // The colour bytes become factors, 255 giving 1.0. The update lets the texture offsets
        // grow without limit, so they are wrapped only here, on their way out.
        kyDrawPushObjectTinted(static_cast<uint32_t>(effect->userWord2), object, element->texList,
                               &scale, m.color[0] / 255.0f, m.color[1] / 255.0f,
                               m.color[2] / 255.0f, m.color[3] / 255.0f, wrapOffset(m.uOffset),
                               wrapOffset(m.vOffset), static_cast<uint32_t>(preset),
                               flags | 0x10300000u, 0, nullptr);
        kyMatrixPop();
    }
}
