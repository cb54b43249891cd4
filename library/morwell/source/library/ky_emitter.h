// The built-in emitter kinds: a point with random directions (0), a cone
// (1), a rectangle (2) and a ring (3). Each is an init and an update
// procedure of the emitter table; every update emits for each child
// container at the node's rate.
#pragma once

#include "library/morwell/source/library/ky_particle.h"

// Birth slots handled per child and update at most; beyond them the pools
// could not take a birth anyway, and a huge rate must not stall the frame.
constexpr int KY_EMITTER_MAX_SLOTS = KY_EFFECT_MAX_PARTICLES;

void kyEmitterPointInit(KY_EFFECT_BIRTH* birth);
int kyEmitterPointUpdate(KY_EFFECT_ELEMENT* element);
void kyEmitterConeInit(KY_EFFECT_BIRTH* birth);
int kyEmitterConeUpdate(KY_EFFECT_ELEMENT* element);
void kyEmitterRectInit(KY_EFFECT_BIRTH* birth);
int kyEmitterRectUpdate(KY_EFFECT_ELEMENT* element);
void kyEmitterRingInit(KY_EFFECT_BIRTH* birth);
int kyEmitterRingUpdate(KY_EFFECT_ELEMENT* element);
