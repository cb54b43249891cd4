#include "game/stage/gm_map.h"

// The map task and its set-up come with the stage world; until then a stage
// has no map: no task, and the collision record stays as the play left it.

void gmMapMainCreate() {}
void gmMapKill() {}
void gmMapSetupBlockData() {}
void gmMapSetupLight() {}
