#include "game/stage/gm_ring.h"

// The rings come with the stage world; until then a stage has none.

void gmRingManagerCreate() {}
void gmRingKill() {}
void gmRingBuildModel() {}
int gmRingModelIsReady() { return 1; }
void gmRingReleaseModelData() {}
int gmRingModelReleaseStep() { return 1; }
void gmRingManagerStop() {}
