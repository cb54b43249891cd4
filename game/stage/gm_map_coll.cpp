#include "game/stage/gm_map_coll.h"

// The object blocks join the probes with the terrain collision of the stage
// world; until then no block is registered and the lists stay empty.

GM_MAP_COLL_INFO* gmMapCollInfo = nullptr;

void gmMapRegisterObjectCollision(GM_OBJ_COLL_BLOCK*) {}

void gmMapCommitCollisionList() {}

void gmMapForgetCollInfo() { gmMapCollInfo = nullptr; }
