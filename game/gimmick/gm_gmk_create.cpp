#include "game/gimmick/gm_gmk_create.h"

// The families come with their own issues; until then no record makes an
// object (each is offered again) and no animal is freed.

GM_OBJ_WORK* gmGmkSsArrowCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmGmkSsCircleCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmGmkSsEmeraldCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmGmkSsEnduranceCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmGmkSsGoalCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmGmkSsOblongCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmGmkSsRingGateCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmGmkSsSquareCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmGmkSsTimeCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
