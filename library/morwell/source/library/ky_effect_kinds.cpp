// The handler tables of the particle system with their built-in rows.
#include "library/morwell/source/library/ky_emitter.h"
#include "library/morwell/source/library/ky_particle_draw.h"
#include "library/morwell/source/library/ky_particle_kind.h"

// Rows follow the kind number in a node's type word, so reordering them would change what stored
// effects do. Rows without an initializer are null.
KY_EMITTER_KIND kyEmitterKinds[KY_EFFECT_KIND_ROWS] = {
    {kyEmitterPointInit, kyEmitterPointUpdate, nullptr},
    {kyEmitterConeInit, kyEmitterConeUpdate, nullptr},
    {kyEmitterRectInit, kyEmitterRectUpdate, nullptr},
    {kyEmitterRingInit, kyEmitterRingUpdate, nullptr},
};

// Kinds 0 to 4 here match the particle node layouts: billboard, rotating billboard, streak, quad,
// model.
KY_PARTICLE_KIND kyParticleKinds[KY_EFFECT_KIND_ROWS] = {
    {kyParticleBillboardInit, kyParticleBillboardUpdate, kyParticleBillboardDraw},
    {kyParticleRotatingInit, kyParticleRotatingUpdate, kyParticleRotatingDraw},
    {kyParticleStreakInit, kyParticleStreakUpdate, kyParticleStreakDraw},
    {kyParticleQuadInit, kyParticleQuadUpdate, kyParticleQuadDraw},
    {kyParticleModelInit, kyParticleModelUpdate, kyParticleModelDraw},
};

// Six entries are filled, so KY_EFFECT_KIND_ROWS, shared by all three tables, cannot drop below 6.
KY_EFFECT_FORCE_PROC kyForceKinds[KY_EFFECT_KIND_ROWS] = {
    kyForceAccelerate, kyForceDrift, kyForcePush, kyForceSwirl, kyForceRepel, kyForceJitter,
};
