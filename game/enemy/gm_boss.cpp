// The bosses' data builds and flushes, the final stage's light and the boss
// creators of the spawn table.
#include "game/enemy/gm_boss.h"

// The bosses come with their own subsystem; until then there is no boss data.

void gmBoss3Build() {}
void gmBoss4Build() {}
void gmBossFinalBuild() {}
void gmBoss3Flush() {}
void gmBoss4Flush() {}
void gmBossFinalFlush() {}

void gmBossFinalSetLight() {}

// The bosses come with their own issues; until then their records make no
// object.
GM_OBJ_WORK* gmBoss3BodyCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss3PartCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss3SpawnerCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss4BallCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss4BodyCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss4BombCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss4DropCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss4PartCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBoss4SpawnerCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalBodyCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalCoverCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalFloorCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalHandCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalMarkerCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalPilotCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalSpawnerCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmBossFinalTurretCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
