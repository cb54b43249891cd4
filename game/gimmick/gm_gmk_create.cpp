#include "game/gimmick/gm_gmk_create.h"

// The families come with their own issues; until then no record makes an
// object (each is offered again) and no animal is freed.

GM_OBJ_WORK* gmGmkBeltConvCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmGmkGearCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmGmkGearStopCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
