#include "game/enemy/gm_ene_create.h"

// The kinds come with their own issues; until then no record makes an
// object (each is offered again).

GM_OBJ_WORK* gmEneNuskCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmEneNuskSickleCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmEneTirnCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmEneVordelCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmEneVordelShardCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmEneVoshCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmEneWepaCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmEneZoprimCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmEneZoprimSpikeCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmEneZopzopCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
GM_OBJ_WORK* gmEneZopzopSpikeCreate(GM_MAP_EVENT_REC*, FX32, FX32, int32_t) { return nullptr; }
