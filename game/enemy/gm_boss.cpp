// The bosses' data builds and flushes, the final stage's light and the boss
// creators of the spawn table.
#include "game/enemy/gm_boss.h"

// The bosses come with their own subsystem; until then there is no boss data.

void gmBoss3Build() {}
void gmBoss4Build() {}
void gmBoss3Flush() {}
void gmBoss4Flush() {}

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
