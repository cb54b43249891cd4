#include "game/stage/gm_map_far.h"

// The far backgrounds come with the stage world; until then there is none.

void gmMapFarCreate() {}
void gmMapFarRelease() {}
void gmMapFarClearObjects() {}

GM_MAP_FAR_WORK* gmMapFarWork = nullptr;
