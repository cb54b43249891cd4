// The built-in particle kinds (0 billboard, 1 rotating billboard, 2 streak,
// 3 oriented quad, 4 model copies) and the six forces. A kind is an init,
// an update and a draw procedure of the particle table; a force is one
// procedure of the force table.
#pragma once

#include "library/morwell/source/library/ky_particle.h"

// The fields of a particle node that every kind has, wherever its layout
// keeps them (null or 0 where a kind has none).
struct KY_PARTICLE_NODE_VIEW {
    float depthBias;
    float speedFactor;
    float life;
    float delay;
    const uint8_t (*color)[4];      // start, end
    const uint8_t (*headColor)[4];  // kind 2
    uint32_t blend;
    int16_t texture;
    const float* rect;
    const float* scroll;
    int32_t frameCount;
    const KY_EFFECT_FRAME* frames;
};
KY_PARTICLE_NODE_VIEW kyParticleNodeView(const KY_EFFECT_NODE* node);

void kyParticleBillboardInit(KY_EFFECT_BIRTH* birth);
void kyParticleBillboardUpdate(KY_EFFECT_ELEMENT* element);
void kyParticleRotatingInit(KY_EFFECT_BIRTH* birth);
void kyParticleRotatingUpdate(KY_EFFECT_ELEMENT* element);
void kyParticleStreakInit(KY_EFFECT_BIRTH* birth);
void kyParticleStreakUpdate(KY_EFFECT_ELEMENT* element);
void kyParticleQuadInit(KY_EFFECT_BIRTH* birth);
void kyParticleQuadUpdate(KY_EFFECT_ELEMENT* element);
void kyParticleModelInit(KY_EFFECT_BIRTH* birth);
void kyParticleModelUpdate(KY_EFFECT_ELEMENT* element);

// Forces: 0 constant acceleration, 1 drift, 2 push from a point, 3 swirl
// about an axis, 4 acceleration away from a point, 5 random jitter.
void kyForceAccelerate(KY_EFFECT* instance, const KY_EFFECT_NODE* force,
                       KY_EFFECT_PARTICLE* record);
void kyForceDrift(KY_EFFECT* instance, const KY_EFFECT_NODE* force, KY_EFFECT_PARTICLE* record);
void kyForcePush(KY_EFFECT* instance, const KY_EFFECT_NODE* force, KY_EFFECT_PARTICLE* record);
void kyForceSwirl(KY_EFFECT* instance, const KY_EFFECT_NODE* force, KY_EFFECT_PARTICLE* record);
void kyForceRepel(KY_EFFECT* instance, const KY_EFFECT_NODE* force, KY_EFFECT_PARTICLE* record);
void kyForceJitter(KY_EFFECT* instance, const KY_EFFECT_NODE* force, KY_EFFECT_PARTICLE* record);
