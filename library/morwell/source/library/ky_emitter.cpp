/*
 * Runs four kinds of particle emitter through one shared init and one shared update, with the kind
 * choosing the branch. Init gives the emitter's record its start age, orientation and working
 * values k. Each update ages and moves the emitter, refreshes k, and then turns the emission rate
 * into whole births for each child container. A birth picks a random offset and direction from the
 * kind's shape and passes them on with the emitter's own position and velocity.
 */
#include "library/morwell/source/library/ky_emitter.h"

#include <algorithm>
#include <cmath>

#include "library/morwell/source/library/ky_effect_math.h"
#include "library/morwell/source/library/ky_motion.h"

namespace {

enum Kind { kPoint = 0, kCone = 1, kRect = 2, kRing = 3 };

constexpr float kDegreesToRadians = 0.017453292f;

// The cast relies on the node being an emitter node; kyEmitter functions must not be given
// elements of another sort.
const KY_EFFECT_EMITTER_NODE* emitterNode(const KY_EFFECT_NODE* node) {
    return reinterpret_cast<const KY_EFFECT_EMITTER_NODE*>(node);
}

// The spawn-distance values most kinds keep scaled.
void setDistances(float* k, const KY_EFFECT_EMITTER_NODE* n, float scale) {
    k[0] = scale * n->distanceMin;
    k[1] = scale * n->distanceRange;
}

// The meaning of k depends on the kind. Point: distance minimum and range. Cone: half-angle. Rect:
// x size, z size, then the distances. Ring: tilt in degrees, radius, then the distances. shape and
// update read the same layout, so all three must change together.
void init(KY_EFFECT_BIRTH* birth, Kind kind) {
    const KY_EFFECT_EMITTER_NODE* n = emitterNode(birth->node);
    KY_EFFECT_PARTICLE* s = birth->record;
    const float scale = birth->instance->scale;
    // Age starts below 0 and update does nothing until it is above 0: with delay 5 and factor 1,
    // the sixth update is the first to emit.
    s->age = -n->delay;
    kyEffectPlaceBirth(birth, n->speedFactor);
    s->emitter.orientation = n->head.orientation;
    float* k = s->emitter.k;
    switch (kind) {
        case kPoint: setDistances(k, n, scale); break;
        case kCone: k[0] = n->param[0]; break;
        case kRect:
            k[0] = scale * n->param[0];
            k[1] = scale * n->param[2];
            setDistances(k + 2, n, scale);
            break;
        case kRing:
            k[0] = n->param[0];
            k[1] = scale * n->param[2];
            setDistances(k + 2, n, scale);
            break;
    }
}

ZUS_VECTOR4 scaled(const ZUS_VECTOR4& v, float s) { return {v.x * s, v.y * s, v.z * s, 1.0f}; }

// The offset and push direction of one birth, drawing the kind's random
// fractions in their order.
void shape(const KY_EFFECT_ELEMENT* e, const KY_EFFECT_ELEMENT* container, Kind kind,
           ZUS_VECTOR4* o, ZUS_VECTOR4* d) {
    const KY_EFFECT_EMITTER_NODE* n = emitterNode(e->node);
    const float* k = e->emitter->emitter.k;
    switch (kind) {
        case kPoint: {
            // Centres the random cube on 0, so the normalised direction can point any way. No
            // matrix is applied, which is why update sets none for this kind.
            const float x = kyRandomFraction() - 0.5f;
            const float y = kyRandomFraction() - 0.5f;
            const float z = kyRandomFraction() - 0.5f;
            *d = {x, y, z, 1.0f};
            kyVecNormalize(d);
            *o = scaled(*d, k[0] + kyRandomFraction() * k[1]);
            break;
        }
        case kCone: {
            kyRandomConeVector(d, k[0]);
            // Turns the cone from +Y to the emitter's orientation, using the matrix update has
            // pushed.
            kyMatrixTransformPoint4(d, d);
            *o = scaled(*d, n->distanceMin + kyRandomFraction() * n->distanceRange);
            break;
        }
        case kRect: {
            const float r1 = kyRandomFraction();
            const float r2 = kyRandomFraction();
            // The mean of two fractions gathers points toward the middle. With k[0] = 10 and
            // fractions 0.2 and 0.6, x = 10 x 0.4 - 5 = -1.
            float x = k[0] * (r1 / 2.0f + r2 / 2.0f) - k[0] * 0.5f;
            const float r3 = kyRandomFraction();
            const float r4 = kyRandomFraction();
            float z = k[1] * (r3 / 2.0f + r4 / 2.0f) - k[1] * 0.5f;
            // Moves the point onto one of the four sides by replacing one coordinate; the other
            // keeps its random value.
            if (n->head.flags & KY_EMITTER_EDGE) {
                const float side = kyRandomFraction();
                const float sign = kyRandomFraction() > 0.5f ? -1.0f : 1.0f;
                if (side > 0.5f) {
                    x = sign * k[0] * 0.5f;
                } else {
                    z = sign * k[1] * 0.5f;
                }
            }
            ZUS_VECTOR4 point = {x, 0.0f, z, 1.0f};
            kyMatrixTransformPoint4(&point, &point);
            const ZUS_VECTOR4 up = {0.0f, 1.0f, 0.0f, 1.0f};
            kyMatrixTransformPoint4(d, &up);
            const ZUS_VECTOR4 push = scaled(*d, k[2] + kyRandomFraction() * k[3]);
            *o = {point.x + push.x, point.y + push.y, point.z + push.z, 1.0f};
            break;
        }
        case kRing: {
            ANGLE16 angle = zuFloatToInt(kyRandomFraction() * 10000000.0f);
            float radius = k[1];
            const uint32_t flags = n->head.flags;
            if (!(flags & KY_EMITTER_EDGE)) {
                // Scaling by a plain fraction fills the disc, more densely toward the centre.
                radius *= kyRandomFraction();
            } else if (flags & KY_EMITTER_SPACED) {
                // Evenly spaced by the count; a maximum below 1 spaces by 1.
                const int32_t m = std::max(1, zuFloatToInt(n->maximum));
                // With a maximum of 8 the step is 65535 / 8 = 8191, so emitCount 3 gives 24573 and
                // emitCount 8 returns to 0.
                angle = (0xFFFF / m) *
                        static_cast<int32_t>(container->emitCount % static_cast<uint32_t>(m));
            }
            float sine = 0.0f;
            float cosine = 0.0f;
            zuSinCos(angle, &sine, &cosine);
            ZUS_VECTOR4 point = {sine * radius, 0.0f, cosine * radius, 1.0f};
            // A level axis at right angles to the radius, so the tilt moves +Y in the plane
            // through the radius: 0 degrees leaves it upright, 90 lays it along the radius. It is
            // normalised because kyQuatFromAxisAngle does not do so.
            ZUS_VECTOR tilt = {point.z, 0.0f, -point.x};
            kyVecNormalizeCopy(&tilt, &tilt);
            ZUS_QUATERNION q;
            kyQuatFromAxisAngle(&q, &tilt, k[0] * kDegreesToRadians);
            const ZUS_VECTOR4 up = {0.0f, 1.0f, 0.0f, 1.0f};
            kyQuatRotateVector(d, &up, &q, nullptr);
            kyMatrixTransformVector(&point, &point);
            kyMatrixTransformVector(d, d);
            const ZUS_VECTOR4 push = scaled(*d, k[2] + kyRandomFraction() * k[3]);
            *o = {point.x + push.x, point.y + push.y, point.z + push.z, 1.0f};
            break;
        }
    }
}

void birth(KY_EFFECT_ELEMENT* e, KY_EFFECT_ELEMENT* container, Kind kind) {
    const KY_EFFECT_EMITTER_NODE* n = emitterNode(e->node);
    ZUS_VECTOR4 o;
    ZUS_VECTOR4 d;
    shape(e, container, kind, &o, &d);
    // The added speed runs along the push direction, so particles keep travelling the way they
    // were offset.
    const ZUS_VECTOR4 extra = scaled(d, n->speedMin + kyRandomFraction() * n->speedRange);
    kyEffectBirth(container, &o, &extra, &e->emitter->position, &e->emitter->velocity);
}

int update(KY_EFFECT_ELEMENT* e, Kind kind) {
    const KY_EFFECT_EMITTER_NODE* n = emitterNode(e->node);
    KY_EFFECT_PARTICLE* s = e->emitter;
    const float factor = kyEffectGetTimeScale();
    const float step = kyEffectGetStep();
    const float scale = e->instance->scale;
    s->age += factor;
    if (s->age <= 0.0f) {
        return 0;
    }
    // Returning 1 reports the end of life; nothing is emitted in that update.
    if (n->life != KY_EFFECT_ENDLESS && s->age >= n->life) {
        return 1;
    }
    s->position.x += s->velocity.x * step;
    s->position.y += s->velocity.y * step;
    s->position.z += s->velocity.z * step;
    float* k = s->emitter.k;
    const float* p = n->param;
    switch (kind) {
        case kPoint: setDistances(k, n, scale); break;
        case kCone: k[0] += step * p[1]; break;
        case kRect:
            // If either size has a rate, both are built up from their last values. Otherwise they
            // are taken afresh, so they follow a changing instance scale.
            if (p[1] != 0.0f || p[3] != 0.0f) {
                k[0] += step * p[1];
                k[1] += step * p[3];
            } else {
                k[0] = scale * p[0];
                k[1] = scale * p[2];
            }
            setDistances(k + 2, n, scale);
            break;
        case kRing:
            k[0] += step * p[1];
            // Without a rate the radius follows the instance scale; with one it grows from its
            // last value.
            k[1] = p[3] == 0.0f ? scale * p[2] : k[1] + step * p[3];
            setDistances(k + 2, n, scale);
            break;
    }
    const bool turned = kind != kPoint;
    // Starting from identity leaves a pure rotation on top, so shape can send directions through
    // the point transform without picking up a translation. The returns above come before the
    // push, which keeps push and pop paired.
    if (turned) {
        ZUS_MATRIX identity;
        kyMatrixPush(zuMakeUnitMatrix(&identity));
        kyQuatMatrix(nullptr, &s->emitter.orientation, nullptr);
    }
    for (KY_EFFECT_LIST_NODE* c = e->children.next; c != &e->children; c = c->next) {
        KY_EFFECT_ELEMENT* container = kyEffectElementOf(c);
        // The fraction carries over: at 2.5 per update, the first gives 2 births and the second 3.
        container->accumulator += factor * n->rate;
        int slots = 0;
        while (container->accumulator >= 1.0f) {
            // At the limit the remaining whole births are dropped and only the fraction is kept,
            // so no backlog builds up.
            if (slots == KY_EMITTER_MAX_SLOTS) {
                container->accumulator -= std::floor(container->accumulator);
                break;
            }
            ++slots;
            ++container->emitCount;
            container->accumulator -= 1.0f;
            // Counted again for each birth, as births can change it. A full container still uses
            // up its share and raises emitCount, so spaced angles move on.
            const float held = static_cast<float>(container->waitingCount + container->activeCount);
            if (n->maximum != KY_EFFECT_ENDLESS && n->maximum > held) {
                birth(e, container, kind);
            }
        }
    }
    if (turned) {
        kyMatrixPop();
    }
    return 0;
}

}  // namespace

// An element must keep to one kind's init and update, since each kind lays out k differently.
void kyEmitterPointInit(KY_EFFECT_BIRTH* birth) { init(birth, kPoint); }
int kyEmitterPointUpdate(KY_EFFECT_ELEMENT* element) { return update(element, kPoint); }
void kyEmitterConeInit(KY_EFFECT_BIRTH* birth) { init(birth, kCone); }
int kyEmitterConeUpdate(KY_EFFECT_ELEMENT* element) { return update(element, kCone); }
void kyEmitterRectInit(KY_EFFECT_BIRTH* birth) { init(birth, kRect); }
int kyEmitterRectUpdate(KY_EFFECT_ELEMENT* element) { return update(element, kRect); }
void kyEmitterRingInit(KY_EFFECT_BIRTH* birth) { init(birth, kRing); }
int kyEmitterRingUpdate(KY_EFFECT_ELEMENT* element) { return update(element, kRing); }
