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

// `GM_OBJ_WORK::kindMark` of every object made by the enemy common creation:
// the work begins with GM_ENE_COM_WORK.
constexpr uint32_t GM_ENE_COM_MARK = 0x454E4543;

// `GM_ENE_COM_WORK::eneFlag`
enum : uint32_t {
    // Release requests to a player the object holds: let go without a speed
    // change, with the holder's speed, with the holder's ground speed as the
    // x speed, or with the player's own movement of the last frame.
    GM_ENE_RELEASE_PLAIN = 0x1,
    GM_ENE_RELEASE_HOLDER_SPEED = 0x2,
    GM_ENE_RELEASE_HOLDER_GROUND_SPEED = 0x4,
    GM_ENE_RELEASE_OWN_MOVE = 0x8,
    GM_ENE_RELEASE_MASK = 0xF,
    GM_ENE_NEVER_CRUSHES = 0x4000,     // its block is never a crushing wall for the player
    GM_ENE_NO_HOMING_TARGET = 0x8000,  // never a target of the player's homing attack
    GM_ENE_DESTROYED = 0x10000,        // the record never spawns again
};

// What the player reads of an object that holds it by a hang point.
struct GM_ENE_HANG {
    uint16_t angle[3];
    uint16_t pad;
    GM_OBJ_VEC offset;
    FX32 length;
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
    union {
        int32_t userWork[6];
        GM_ENE_HANG hang;  // of objects that hold the player
    };
};
static_assert(sizeof(GM_ENE_HANG) == sizeof(int32_t[6]));
