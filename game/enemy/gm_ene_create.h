// The enemy kinds' creators: the spawn table's creator of each kind's map
// types and of the kinds' secondary objects (star shards, orbiting spikes,
// sickles), each making the kind's object from a map record.
#pragma once

#include <cstdint>

#include "game/include/gm_map_event_rec.h"

// Declares the functions that turn a map record into a live enemy or one of its helper objects.
// They share one signature, so a single function pointer type can hold each of them and a caller
// needs no knowledge of the kind. The position comes in as fixed-point x and y beside the record,
// and a null result means that no object was made, which callers must allow for. The object type
// is only forward declared, since pointers need no more; code that reads the object's fields has
// to include its full definition.
struct GM_OBJ_WORK;

GM_OBJ_WORK* gmEneBelutaCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmEneDuraxCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmEneFeskCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmEneNuskCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmEneNuskSickleCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmEnePlenthCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmEneQuibCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmEneTirnCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmEneTolvCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmEneVordelCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmEneVordelShardCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmEneVoshCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmEneWaldixCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmEneWepaCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmEneZoprimCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmEneZoprimSpikeCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmEneZopzopCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmEneZopzopSpikeCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
