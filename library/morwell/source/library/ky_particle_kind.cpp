/*
 * Gives particles their start values, advances them each update and applies forces to them. The
 * init procedures fill a new record from its node, with an age below zero while a delay runs. The
 * update procedures go through updateKind, which ages and moves the active particles, hands
 * expired ones to kyEffectParticleDies and recomputes size and colour from the node's start and
 * end values. kyParticleNodeView gives this code and the drawing one common view of the differing
 * node layouts. Forces touch only position and velocity. Ages and frame timers count frames, while
 * motion uses the step in seconds.
 */
#include "library/morwell/source/library/ky_particle_kind.h"

#include <cfloat>
#include <cmath>
#include <utility>

#include "library/morwell/source/library/ky_effect_math.h"

namespace {

// The values must equal what kyEffectNodeKind returns, because kyParticleNodeView switches on that
// result with these names.
enum Kind { kBillboard = 0, kRotating = 1, kStreak = 2, kQuad = 3, kModel = 4 };

constexpr float kPi = 3.1415927f;

template <class N>
KY_PARTICLE_NODE_VIEW textured(const N* n) {
    // The three textured node types have their own layouts but the same member names, so one
    // template serves them. The values are given by position and must follow the field order of
    // the view; the null is the head colour, which the streak case fills in afterwards.
    return {n->depthBias, n->speedFactor, n->life,       n->delay,
            n->color,     nullptr,        n->blend,      n->texture,
            n->rect,      n->scroll,      n->frameCount, kyEffectFrames(&n->frameCount)};
}

// These casts check nothing: the caller must already know the node's kind. Kinds 0 and 1 share the
// billboard node layout.
const KY_EFFECT_BILLBOARD_NODE* billboardNode(const KY_EFFECT_NODE* n) {
    return reinterpret_cast<const KY_EFFECT_BILLBOARD_NODE*>(n);
}
const KY_EFFECT_STREAK_NODE* streakNode(const KY_EFFECT_NODE* n) {
    return reinterpret_cast<const KY_EFFECT_STREAK_NODE*>(n);
}
const KY_EFFECT_QUAD_NODE* quadNode(const KY_EFFECT_NODE* n) {
    return reinterpret_cast<const KY_EFFECT_QUAD_NODE*>(n);
}
const KY_EFFECT_MODEL_NODE* modelNode(const KY_EFFECT_NODE* n) {
    return reinterpret_cast<const KY_EFFECT_MODEL_NODE*>(n);
}

// For a streak this is the colour at the position; initFlat sets the head colour separately.
uint8_t* particleColor(KY_EFFECT_PARTICLE* p, Kind kind) {
    switch (kind) {
        case kBillboard: return p->billboard.color;
        case kRotating: return p->rotating.color;
        case kStreak: return p->streak.color;
        case kQuad: return p->quad.color;
        case kModel: return p->model.color;
    }
    return nullptr;
}

// The frame timer and index of kinds 0-3.
std::pair<float*, int32_t*> frameState(KY_EFFECT_PARTICLE* p, Kind kind) {
    // The pointers lead into the record itself, so writing through them advances the particle's
    // own animation.
    switch (kind) {
        case kBillboard: return {&p->billboard.frameTimer, &p->billboard.frameIndex};
        case kRotating: return {&p->rotating.frameTimer, &p->rotating.frameIndex};
        case kStreak: return {&p->streak.frameTimer, &p->streak.frameIndex};
        case kQuad: return {&p->quad.frameTimer, &p->quad.frameIndex};
        default: return {nullptr, nullptr};
    }
}

// The start colour with its alpha scaled by the instance alpha.
void startColor(uint8_t* out, const uint8_t* in, int32_t alpha) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    // The factor is in 256ths: an alpha of 200 under an instance alpha of 128 gives 25600 >> 8 =
    // 100. Instance alphas from 0 to 256 keep the result within a byte.
    out[3] = static_cast<uint8_t>((int32_t{in[3]} * alpha) >> 8);
}

// The colour at i / 256 of the life, then the alpha scaled by the instance alpha.
void lifeColor(uint8_t* out, const uint8_t* start, const uint8_t* end, int32_t i, int32_t alpha) {
    for (int b = 0; b < 4; ++b) {
        // The start is widened by 256 so that the mix stays in integers: from 200 to 100 at i = 64
        // it is (51200 - 6400) >> 8 = 175. With i between 0 and 256 the result lies between the
        // two ends.
        out[b] = static_cast<uint8_t>((start[b] * 256 + (end[b] - start[b]) * i) >> 8);
    }
    out[3] = static_cast<uint8_t>((int32_t{out[3]} * alpha) >> 8);
}

void copyRect(float* out, const float* in) {
    for (int i = 0; i < 4; ++i) {
        out[i] = in[i];
    }
}

void frameRect(float* out, const KY_EFFECT_FRAME& frame) {
    out[0] = frame.uA;
    out[1] = frame.vA;
    out[2] = frame.uB;
    out[3] = frame.vB;
}

// Start orientation and spin of kinds 3 and 4.
void initSpin(const KY_EFFECT_NODE* node, const ZUS_VECTOR& nodeAxis, float nodeSpeed,
              ZUS_QUATERNION* orientation, ZUS_VECTOR* axis, float* speed) {
    // For kinds 3 and 4 this flag means a random start orientation, built from a random axis and a
    // random part of a full turn; for kind 1 the same flag picks the direction of rotation
    // instead.
    if (node->flags & KY_EFFECT_RANDOM_SPIN) {
        ZUS_VECTOR4 a;
        kyRandomUnitVector(&a);
        const ZUS_VECTOR around = {a.x, a.y, a.z};
        kyQuatFromAxisAngle(orientation, &around, kyRandomFraction() * 2.0f * kPi);
    } else {
        *orientation = node->orientation;
    }
    // The spin axis is a second random vector, independent of the one used for the start
    // orientation.
    if (node->flags & KY_EFFECT_RANDOM_AXIS) {
        ZUS_VECTOR4 a;
        kyRandomUnitVector(&a);
        *axis = {a.x, a.y, a.z};
    } else {
        *axis = nodeAxis;
    }
    *speed = nodeSpeed;
}

void initTexture(KY_EFFECT_PARTICLE* p, Kind kind, const KY_EFFECT_NODE* node,
                 const KY_PARTICLE_NODE_VIEW& v) {
    float* rect = kyEffectParticleRect(p, kind);
    const uint32_t flags = node->flags;
    // Frames take precedence over a fixed rectangle, and without either the whole texture is used.
    // The rectangle is filled in each case before the mirroring below swaps its edges.
    if (flags & KY_EFFECT_FRAMES) {
        auto [timer, index] = frameState(p, kind);
        *timer = 0.0f;
        *index = 0;
        // The fraction becomes a whole number that is then reduced to a valid index: 0.37 with 8
        // frames gives 37 % 8 = 5.
        if (flags & KY_EFFECT_RANDOM_FRAME) {
            *index = zuFloatToInt(kyRandomFraction() * 100.0f) % v.frameCount;
        }
        frameRect(rect, v.frames[*index]);
    } else if (flags & KY_EFFECT_FIXED_RECT) {
        copyRect(rect, v.rect);
    } else {
        const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        copyRect(rect, whole);
    }
    // With the fixed flag set, no random fraction is drawn. The choice is also kept in the
    // particle's flags, because updateTexture reloads the rectangle from the frame table and must
    // swap it again, and because scrolling depends on it.
    if ((flags & KY_EFFECT_MIRROR_U) ||
        ((flags & KY_EFFECT_RANDOM_MIRROR_U) && kyRandomFraction() > 0.5f)) {
        std::swap(rect[0], rect[2]);
        p->flags |= KY_PARTICLE_MIRRORED_U;
    }
    // V is decided on its own, with its own random draw, so a particle can be mirrored both ways.
    if ((flags & KY_EFFECT_MIRROR_V) ||
        ((flags & KY_EFFECT_RANDOM_MIRROR_V) && kyRandomFraction() > 0.5f)) {
        std::swap(rect[1], rect[3]);
        p->flags |= KY_PARTICLE_MIRRORED_V;
    }
}

// The birth size of kinds 0, 1 and 3: the start sizes times a random scale.
template <class P, class N>
void initScaledSize(P& out, const N* n) {
    // With a minimum of 0.5, a range of 1 and a fraction of 0.25 the scale is 0.75, and a half
    // width of 4 becomes 3. The scale is stored because updates compute the size afresh from the
    // node and must apply the same factor. The instance scale is not in here; updateScaledSize
    // brings it in.
    const float s = n->scaleMin + kyRandomFraction() * n->scaleRange;
    out.halfWidth = n->halfWidth[0] * s;
    out.halfHeight = n->halfHeight[0] * s;
    out.randomScale = s;
    out.spare = 0.0f;
}

// Kinds 0-3, random fractions drawn in the order of the steps.
void initFlat(KY_EFFECT_BIRTH* b, Kind kind) {
    // Init only adds bits to the record's flags, so the record has to arrive with them cleared.
    KY_EFFECT_PARTICLE* p = b->record;
    const KY_EFFECT_NODE* node = b->node;
    const KY_PARTICLE_NODE_VIEW v = kyParticleNodeView(node);
    const int32_t alpha = b->instance->alpha;
    // A delay of 10 starts the age at -10, which is what marks the particle as waiting; its life
    // is counted from age 0.
    p->age = -v.delay;
    startColor(particleColor(p, kind), v.color[0], alpha);
    if (kind == kStreak) {
        startColor(p->streak.headColor, v.headColor[0], alpha);
    }
    kyEffectPlaceBirth(b, v.speedFactor);
    switch (kind) {
        case kBillboard:
        case kRotating: {
            const KY_EFFECT_BILLBOARD_NODE* n = billboardNode(node);
            // Kinds 0 and 1 share the size fields' places.
            initScaledSize(p->billboard, n);
            if (kind == kRotating) {
                p->rotating.angle = n->angleMin + kyRandomFraction() * n->angleRange;
                // The flag is tested first, so nodes without it draw no random fraction here. The
                // chosen direction goes into the sign of the speed, and the update just adds it.
                if ((node->flags & KY_EFFECT_RANDOM_SPIN) && kyRandomFraction() > 0.5f) {
                    p->flags |= KY_PARTICLE_REVERSED;
                }
                p->rotating.angularSpeed =
                    (p->flags & KY_PARTICLE_REVERSED) ? -n->angularSpeed : n->angularSpeed;
            }
            break;
        }
        case kStreak: {
            const KY_EFFECT_STREAK_NODE* n = streakNode(node);
            // Streaks have no random scale; they start at exactly the node's first values.
            p->streak.length = n->length[0];
            p->streak.halfWidth = n->halfWidth[0];
            p->streak.headHalfWidth = n->headHalfWidth[0];
            break;
        }
        case kQuad: {
            const KY_EFFECT_QUAD_NODE* n = quadNode(node);
            initScaledSize(p->quad, n);
            initSpin(node, n->spinAxis, n->spinSpeed, &p->quad.orientation, &p->quad.spinAxis,
                     &p->quad.spinSpeed);
            break;
        }
        // Models have no rectangle or frames and are set up by kyParticleModelInit.
        case kModel: break;
    }
    // Runs last, so its random draws come after those for size and spin; moving it would give the
    // same random sequence a different effect.
    initTexture(p, kind, node, v);
}

// The value at t of the life between start and end, times the instance scale.
float lifeValue(float t, float u, float scale, float start, float end) {
    // At t = 0.25 with scale 2, from 4 to 8, this is 0.25 x 2 x 8 + 0.75 x 2 x 4 = 10. The caller
    // passes u as 1 - t.
    return t * scale * end + u * scale * start;
}

// The sizes of kinds 0, 1 and 3 at t of the life, and their colour.
template <class P, class N>
void updateScaledSize(P& out, const N* n, float t, float u, float scale, int32_t i, int32_t alpha) {
    // Computed from the node each time, not from the previous size, so no rounding builds up and a
    // changed instance scale shows at the next update.
    out.halfWidth = out.randomScale * lifeValue(t, u, scale, n->halfWidth[0], n->halfWidth[1]);
    out.halfHeight = out.randomScale * lifeValue(t, u, scale, n->halfHeight[0], n->halfHeight[1]);
    lifeColor(out.color, n->color[0], n->color[1], i, alpha);
}

void updateTexture(KY_EFFECT_PARTICLE* p, Kind kind, const KY_EFFECT_NODE* node,
                   const KY_PARTICLE_NODE_VIEW& v, float factor, float step) {
    float* rect = kyEffectParticleRect(p, kind);
    const uint32_t flags = node->flags;
    if (flags & KY_EFFECT_FRAMES) {
        auto [timer, index] = frameState(p, kind);
        // Once a sequence that does not loop has ended, the timer stands still and the last frame
        // stays.
        if (!(p->flags & KY_PARTICLE_FRAMES_ENDED)) {
            *timer += factor;
            // At most one frame is passed per update and the timer restarts from zero. With a
            // duration of 4 and a factor of 1.5 it reads 1.5, 3, 4.5, so the third update moves
            // on.
            if (*timer >= v.frames[*index].duration) {
                *timer = 0.0f;
                *index += 1;
                if (*index >= v.frameCount) {
                    if (flags & KY_EFFECT_FRAMES_LOOP) {
                        *index = 0;
                    } else {
                        *index = v.frameCount - 1;
                        p->flags |= KY_PARTICLE_FRAMES_ENDED;
                    }
                }
            }
        }
        // The table holds unmirrored rectangles, so this overwrites the earlier swap and the
        // mirroring has to be redone each update.
        frameRect(rect, v.frames[*index]);
        if (p->flags & KY_PARTICLE_MIRRORED_U) {
            std::swap(rect[0], rect[2]);
        }
        if (p->flags & KY_PARTICLE_MIRRORED_V) {
            std::swap(rect[1], rect[3]);
        }
    } else if (flags & KY_EFFECT_SCROLL) {
        // Scroll speeds are per second. Both edges move by the same amount, so the rectangle keeps
        // its size while its position adds up over the updates.
        float du = step * v.scroll[0];
        float dv = step * v.scroll[1];
        // On a mirrored particle the texture runs backwards across the quad; reversing the shift
        // keeps the image moving the same way as on an unmirrored one.
        if (p->flags & KY_PARTICLE_MIRRORED_U) {
            du = -du;
        }
        if (p->flags & KY_PARTICLE_MIRRORED_V) {
            dv = -dv;
        }
        rect[0] += du;
        rect[2] += du;
        rect[1] += dv;
        rect[3] += dv;
    }
}

void updateKind(KY_EFFECT_ELEMENT* e, Kind kind) {
    if (e->active.next == &e->active) {
        return;
    }
    const KY_EFFECT_NODE* node = e->node;
    const KY_PARTICLE_NODE_VIEW v = kyParticleNodeView(node);
    const float factor = kyEffectGetTimeScale();
    const float step = kyEffectGetStep();
    const float scale = e->instance->scale;
    const int32_t alpha = e->instance->alpha;
    float life = v.life;
    float k = 0.0f;
    // A negative life means no end: k stays 0, so t is 0 for good and the particle keeps its start
    // size and colour, while FLT_MAX keeps the age test below from firing.
    if (life >= 0.0f) {
        k = 1.0f / life;
    } else {
        life = FLT_MAX;
    }
    for (KY_EFFECT_LIST_NODE* link = e->active.next; link != &e->active;) {
        // The next link is read first because kyEffectParticleDies frees the particle, after which
        // its own link can't be followed.
        KY_EFFECT_LIST_NODE* next = link->next;
        KY_EFFECT_PARTICLE* p = kyEffectParticleOf(link);
        link = next;
        // Age advances in frames and position in seconds times velocity. Both come before the
        // death test, so an expiring particle's record holds its final position when its death
        // spawn runs.
        p->age += factor;
        p->position.x += p->velocity.x * step;
        p->position.y += p->velocity.y * step;
        p->position.z += p->velocity.z * step;
        if (p->age >= life) {
            kyEffectParticleDies(e, p);
            continue;
        }
        // Age 10 of a life of 40 gives t = 0.25, u = 0.75 and i = 64. Expired particles have left
        // by now, which keeps t below 1 for the mixes that follow.
        const float t = p->age * k;
        const float u = 1.0f - t;
        const int32_t i = zuFloatToInt(t * 256.0f);
        switch (kind) {
            case kBillboard:
            case kRotating: {
                updateScaledSize(p->billboard, billboardNode(node), t, u, scale, i, alpha);
                if (kind == kRotating) {
                    p->rotating.angle += step * p->rotating.angularSpeed;
                }
                break;
            }
            case kStreak: {
                const KY_EFFECT_STREAK_NODE* n = streakNode(node);
                KY_PARTICLE_STREAK& s = p->streak;
                s.length = lifeValue(t, u, scale, n->length[0], n->length[1]);
                s.halfWidth = lifeValue(t, u, scale, n->halfWidth[0], n->halfWidth[1]);
                s.headHalfWidth = lifeValue(t, u, scale, n->headHalfWidth[0], n->headHalfWidth[1]);
                lifeColor(s.color, n->color[0], n->color[1], i, alpha);
                lifeColor(s.headColor, n->headColor[0], n->headColor[1], i, alpha);
                break;
            }
            case kQuad: {
                KY_PARTICLE_QUAD& q = p->quad;
                updateScaledSize(q, quadNode(node), t, u, scale, i, alpha);
                ZUS_QUATERNION turn;
                kyQuatFromAxisAngle(&turn, &q.spinAxis, step * q.spinSpeed);
                // The operand order matters: the turn is the left factor here and the right one
                // for models, so the two kinds spin about their axis in different frames.
                zuMultiplyQuaternion(&q.orientation, &turn, &q.orientation);
                break;
            }
            case kModel: {
                const KY_EFFECT_MODEL_NODE* n = modelNode(node);
                KY_PARTICLE_MODEL& m = p->model;
                for (int j = 0; j < 3; ++j) {
                    m.scale[j] = lifeValue(t, u, scale, n->scale[j], n->scaleEnd[j]);
                }
                // The fourth word has no end value and stays as the node gives it.
                m.scale[3] = n->scale[3];
                lifeColor(m.color, n->color[0], n->color[1], i, alpha);
                ZUS_QUATERNION turn;
                kyQuatFromAxisAngle(&turn, &m.spinAxis, step * m.spinSpeed);
                zuMultiplyQuaternion(&m.orientation, &m.orientation, &turn);
                // These only add up; kyParticleModelDraw wraps them when it draws.
                m.uOffset += step * n->offsetSpeed[0];
                m.vOffset += step * n->offsetSpeed[1];
                break;
            }
        }
        // Models have no rectangle, and updateTexture writes through the one it asks for.
        if (kind != kModel) {
            updateTexture(p, kind, node, v, factor, step);
        }
    }
}

// ---- forces ----

float strength(const KY_EFFECT_NODE* force) { return force->orientation.x; }

// A relative force moves along with the instance, but only by its position; the instance's
// rotation does not turn this offset.
ZUS_VECTOR4 centre(const KY_EFFECT* instance, const KY_EFFECT_NODE* force) {
    ZUS_VECTOR4 c = force->offset;
    if (force->flags & KY_FORCE_RELATIVE) {
        c.x += instance->position.x;
        c.y += instance->position.y;
        c.z += instance->position.z;
    }
    return c;
}

ZUS_VECTOR4 turned(const KY_EFFECT* instance, const KY_EFFECT_NODE* force, const ZUS_VECTOR4& v) {
    ZUS_VECTOR4 out = v;
    if (force->flags & KY_FORCE_TURNED) {
        kyQuatRotateVector(&out, &v, &instance->rotation, nullptr);
    }
    return out;
}

// The vector points from the centre to the particle, so a positive strength along it leads
// outwards.
ZUS_VECTOR4 fromCentre(const KY_EFFECT* instance, const KY_EFFECT_NODE* force,
                       const KY_EFFECT_PARTICLE* record) {
    const ZUS_VECTOR4 c = centre(instance, force);
    return {record->position.x - c.x, record->position.y - c.y, record->position.z - c.z, 1.0f};
}

// position += d x (0.5 a h^2), velocity += d x (a h).
void accelerate(KY_EFFECT_PARTICLE* record, const ZUS_VECTOR4& d, float a) {
    const float h = kyEffectGetStep();
    // With a = 60 and a step of 1/60, a unit direction moves the particle by about 0.0083 and adds
    // 1 to its speed. The direction is not normalised here, so its length multiplies the strength.
    const float moved = 0.5f * a * h * h;
    const float sped = a * h;
    record->position.x += d.x * moved;
    record->position.y += d.y * moved;
    record->position.z += d.z * moved;
    record->velocity.x += d.x * sped;
    record->velocity.y += d.y * sped;
    record->velocity.z += d.z * sped;
}

ZUS_VECTOR cross(const ZUS_VECTOR& a, const ZUS_VECTOR& b) {
    ZUS_VECTOR out;
    zuCrossVector(&out, &a, &b);
    return out;
}

}  // namespace

// The view holds pointers into the node, so it is valid only as long as the node data is.
KY_PARTICLE_NODE_VIEW kyParticleNodeView(const KY_EFFECT_NODE* node) {
    switch (kyEffectNodeKind(node)) {
        case kBillboard:
        case kRotating: return textured(billboardNode(node));
        case kStreak: {
            KY_PARTICLE_NODE_VIEW v = textured(streakNode(node));
            v.headColor = streakNode(node)->headColor;
            return v;
        }
        case kQuad: return textured(quadNode(node));
        case kModel: {
            const KY_EFFECT_MODEL_NODE* n = modelNode(node);
            // A model's texture offset speeds take the scroll place, the texture index is -1, and
            // there is neither a fixed rectangle nor a frame table.
            return {n->depthBias, n->speedFactor, n->life,  n->delay,
                    n->color,     nullptr,        n->blend, -1,
                    nullptr,      n->offsetSpeed, 0,        nullptr};
        }
        default: return {};
    }
}

// Thin entries with the signatures of the handler table; each fixes the kind, which must match the
// row and the node layout it is used with.
void kyParticleBillboardInit(KY_EFFECT_BIRTH* birth) { initFlat(birth, kBillboard); }
void kyParticleBillboardUpdate(KY_EFFECT_ELEMENT* element) { updateKind(element, kBillboard); }
void kyParticleRotatingInit(KY_EFFECT_BIRTH* birth) { initFlat(birth, kRotating); }
void kyParticleRotatingUpdate(KY_EFFECT_ELEMENT* element) { updateKind(element, kRotating); }
void kyParticleStreakInit(KY_EFFECT_BIRTH* birth) { initFlat(birth, kStreak); }
void kyParticleStreakUpdate(KY_EFFECT_ELEMENT* element) { updateKind(element, kStreak); }
void kyParticleQuadInit(KY_EFFECT_BIRTH* birth) { initFlat(birth, kQuad); }
void kyParticleQuadUpdate(KY_EFFECT_ELEMENT* element) { updateKind(element, kQuad); }

void kyParticleModelInit(KY_EFFECT_BIRTH* birth) {
    KY_EFFECT_PARTICLE* p = birth->record;
    const KY_EFFECT_MODEL_NODE* n = modelNode(birth->node);
    KY_PARTICLE_MODEL& m = p->model;
    p->age = -n->delay;
    kyEffectPlaceBirth(birth, n->speedFactor);
    initSpin(birth->node, n->spinAxis, n->spinSpeed, &m.orientation, &m.spinAxis, &m.spinSpeed);
    // Scale and colour are copied unscaled; updateKind brings in the instance's scale and alpha
    // from the first update on.
    for (int j = 0; j < 4; ++j) {
        m.scale[j] = n->scale[j];
    }
    for (int b = 0; b < 4; ++b) {
        m.color[b] = n->color[0][b];
    }
    m.uOffset = 0.0f;
    m.vOffset = 0.0f;
}

void kyParticleModelUpdate(KY_EFFECT_ELEMENT* element) { updateKind(element, kModel); }

void kyForceAccelerate(KY_EFFECT* instance, const KY_EFFECT_NODE* force,
                       KY_EFFECT_PARTICLE* record) {
    // Here the node's offset serves as a direction, not a place, and the strength sits in the x of
    // its orientation.
    accelerate(record, turned(instance, force, force->offset), strength(force));
}

// Only the position changes, so the motion ends as soon as the force no longer applies. Strength
// 30 at a step of 1/60 moves the particle by half the offset per call.
void kyForceDrift(KY_EFFECT* instance, const KY_EFFECT_NODE* force, KY_EFFECT_PARTICLE* record) {
    const ZUS_VECTOR4 d = turned(instance, force, force->offset);
    const float s = strength(force) * kyEffectGetStep();
    record->position.x += d.x * s;
    record->position.y += d.y * s;
    record->position.z += d.z * s;
}

void kyForcePush(KY_EFFECT* instance, const KY_EFFECT_NODE* force, KY_EFFECT_PARTICLE* record) {
    ZUS_VECTOR4 e = fromCentre(instance, force, record);
    const float distance = zuSqrtSigned(e.x * e.x + e.y * e.y + e.z * e.z);
    // The y of the orientation is the falloff exponent. With exponent 2, distance 2, strength 60
    // and a step of 1/60 the shift is 1/4 x 1 = 0.25; exponent 0 makes it the same at each
    // distance. The velocity is left alone.
    const double power =
        std::pow(static_cast<double>(distance), static_cast<double>(force->orientation.y));
    const float length = static_cast<float>(1.0 / power) * strength(force) * kyEffectGetStep();
    kyVecSetLength(&e, &e, length);
    record->position.x += e.x;
    record->position.y += e.y;
    record->position.z += e.z;
}

void kyForceSwirl(KY_EFFECT* instance, const KY_EFFECT_NODE* force, KY_EFFECT_PARTICLE* record) {
    // The whole orientation is read as a rotation vector here: its direction is the axis and its
    // length the rate, so no separate strength is used.
    const ZUS_VECTOR4 a4 = turned(
        instance, force,
        {force->orientation.x, force->orientation.y, force->orientation.z, force->orientation.w});
    const ZUS_VECTOR4 e4 = fromCentre(instance, force, record);
    const ZUS_VECTOR w = {a4.x, a4.y, a4.z};
    const ZUS_VECTOR t = cross(w, {e4.x, e4.y, e4.z});
    const float h = kyEffectGetStep();
    record->velocity.x += t.x * h;
    record->velocity.y += t.y * h;
    record->velocity.z += t.z * h;
    // The first product pushes along the circle, the second towards the axis. For w = (0, 0, 1)
    // and a particle at (2, 0, 0) from the centre, t is (0, 2, 0) and wt is (-2, 0, 0), which
    // bends the path into a swirl.
    const ZUS_VECTOR wt = cross(w, t);
    record->velocity.x += wt.x * h;
    record->velocity.y += wt.y * h;
    record->velocity.z += wt.z * h;
}

void kyForceRepel(KY_EFFECT* instance, const KY_EFFECT_NODE* force, KY_EFFECT_PARTICLE* record) {
    ZUS_VECTOR4 e = fromCentre(instance, force, record);
    // Normalising makes the acceleration independent of the distance, unlike in kyForcePush. A
    // negative strength pulls towards the centre.
    kyVecNormalize(&e);
    accelerate(record, e, strength(force));
}

void kyForceJitter(KY_EFFECT*, const KY_EFFECT_NODE* force, KY_EFFECT_PARTICLE* record) {
    const float s = strength(force);
    const float h = kyEffectGetStep();
    const ZUS_VECTOR4& amplitude = force->offset;
    // Taking 0.5 off centres the shift on zero, and each axis has its own draw. Strength 60, step
    // 1/60, amplitude 2 and a fraction of 0.75 give 0.25 x 2 = 0.5. The offset is used as it
    // stands, so the relative and turned flags have no effect.
    record->position.x += (kyRandomFraction() - 0.5f) * s * h * amplitude.x;
    record->position.y += (kyRandomFraction() - 0.5f) * s * h * amplitude.y;
    record->position.z += (kyRandomFraction() - 0.5f) * s * h * amplitude.z;
}
