// The enemy common work: the object record of every enemy, every gimmick made
// from a map record, every boss body and boss part. The kinds append their own
// fields and pass their whole work size to the common creation.
#pragma once

#include <cstdint>

#include "game/include/gm_hit_rect.h"
#include "game/include/gm_map_event_rec.h"
#include "game/include/gm_obj_coll_block.h"
#include "game/include/gm_obj_work.h"

// Object classes (`GM_OBJ_WORK::category`) of these objects.
enum : uint16_t {
    GM_ENE_CLASS_ENEMY = 2,
    GM_ENE_CLASS_GIMMICK = 3,
};

// `GM_ENE_COM_WORK::eneFlag`
enum : uint32_t {
    GM_ENE_DESTROYED = 0x10000,  // the record never spawns again
};

struct GM_ENE_COM_WORK {
    GM_OBJ_WORK obj;
    GM_HIT_RECT rectDef;    // the box in which the object is hit
    GM_HIT_RECT rectAtk;    // the box with which it hurts the player
    GM_HIT_RECT rectTouch;  // contact that never counts as a hit
    GM_OBJ_COLL_BLOCK collBlock;
    GM_MAP_EVENT_REC* mapRec;  // the record it was made from, or null
    uint8_t mapRecX;           // the record's x byte at creation
    uint8_t hitPoints;
    FX32 spawnX;
    FX32 spawnY;
    FX32 damageTimer;  // frames
    uint32_t eneFlag;  // GM_ENE_*
    int32_t userWork0;
    GM_OBJ_WORK* attachObj;
    int32_t userWork[6];
};
