// Ring manager: the task "GM RING MAIN" and the ring model.
#pragma once

#include <cstdint>

#include "game/include/gm_fx32.h"

struct GM_RING_WORK;

void gmRingManagerCreate();
void gmRingKill();
// Sets up the ring model from resource slots 2 and 3; 1 once it is ready.
void gmRingBuildModel();
int gmRingModelIsReady();
// Queues the release of the ring model's draw data; the step frees the record
// once released (1 when done).
void gmRingReleaseModelData();
int gmRingModelReleaseStep();
// Sets the ring manager's stop bit: the rings stand still and are not taken.
void gmRingManagerStop();

// How far (pixels) around the view the map's ring records become rings.
extern int16_t gmRingSpawnMargin;
// A placed ring from the ring record whose x byte is given, at (x, y): the
// byte reads 0xFF while the ring lives. Null when no slot is free.
GM_RING_WORK* gmRingSpawnPlaced(uint8_t* recordX, FX32 x, FX32 y);

// The ring emitter: sends n rings from the running slot machine
// (gmGmkSlotRunning); busy while rings remain to send or still fly.
void gmRingEmitterStart(int32_t n);
int gmRingEmitterBusy();
