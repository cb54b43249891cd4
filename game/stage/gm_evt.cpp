#include "game/stage/gm_evt.h"

// The map objects come with the stage world; until then a map spawns nothing.

void gmEvtMgrCreate() {}
void gmEvtMgrKill() {}
void gmEvtSpawnStart() {}
void gmEvtSpawnInView(int32_t) {}
GM_OBJ_WORK* gmEvtSpawnByType(uint16_t, FX32, FX32, uint16_t, uint8_t, uint8_t, uint8_t, uint8_t,
                              FX32) {
    return nullptr;
}
void gmEvtLoadMapLists() {}
void gmEvtReleaseMapLists() {}
int32_t gmEvtCountMapRings() { return 0; }
