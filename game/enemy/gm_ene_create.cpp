#include "game/enemy/gm_ene_create.h"

// The kinds come with their own issues; until then no record makes an
// object (each is offered again).

GM_OBJ_WORK* gmEneDuraxCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmEnePlenthCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmEneQuibCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmEneWaldixCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
