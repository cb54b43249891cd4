// The bosses' data builds and flushes, the final stage's light and the boss
// creators of the spawn table.
#include "game/enemy/gm_boss.h"

// The bosses come with their own issues; until then their records make no
// object.
GM_OBJ_WORK* gmBossFinalCoverCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalFloorCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalHandCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalPilotCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalTurretCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
