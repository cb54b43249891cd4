// The draw procedures of the built-in particle kinds: the active particles
// of an element become one primitive record of quads (kinds 0-3), or one
// tinted model draw each (kind 4), recorded in the frame's command list.
#pragma once

#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_particle.h"

// Vertices written into the list's payload.
struct KY_PARTICLE_VERTEX_UV {  // textured nodes: primitive vertex type 4
    float x, y, z;
    uint32_t color;  // R x 2^24 + G x 2^16 + B x 2^8 + A
    float u, v;
};
struct KY_PARTICLE_VERTEX {  // untextured nodes: primitive vertex type 2
    float x, y, z;
    uint32_t color;
};
static_assert(sizeof(KY_PARTICLE_VERTEX_UV) == 24);
static_assert(sizeof(KY_PARTICLE_VERTEX) == 16);

// Fills the blend part of a primitive record from the element's node; 1
// when the node is blended (flag 0x1), else 0.
int kyEffectSetPrimBlend(const KY_EFFECT_ELEMENT* element, KY_DRAW_PRIM* prim, uint32_t blend);

void kyParticleBillboardDraw(KY_EFFECT_ELEMENT* element);
void kyParticleRotatingDraw(KY_EFFECT_ELEMENT* element);
void kyParticleStreakDraw(KY_EFFECT_ELEMENT* element);
void kyParticleQuadDraw(KY_EFFECT_ELEMENT* element);
void kyParticleModelDraw(KY_EFFECT_ELEMENT* element);
