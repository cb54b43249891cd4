#include "game/stage/gm_ring.h"

// The rings come with the stage world; until then a stage has none.

void gmRingManagerCreate() {}
void gmRingKill() {}
void gmRingBuildModel() {}
int gmRingModelIsReady() { return 1; }
void gmRingReleaseModelData() {}
int gmRingModelReleaseStep() { return 1; }
void gmRingManagerStop() {}

int16_t gmRingSpawnMargin = 20;

GM_RING_WORK* gmRingSpawnPlaced(uint8_t*, FX32, FX32) { return nullptr; }
