// The shield guard of zone 2: a slow walker whose shield blocks attacks from
// the front and from above; only an attack from behind defeats it.
#pragma once

#include "game/enemy/gm_ene_kind.h"

// Block states.
enum : int32_t {
    GM_ENE_PLENTH_NO_BLOCK = 0,
    GM_ENE_PLENTH_TOP_BLOCK = 1,
    GM_ENE_PLENTH_SIDE_BLOCK = 2,
};

struct GM_ENE_PLENTH_WORK {
    GM_ENE_KIND_WORK kind;
    FX32 accel;
    FX32 brake;
    int32_t block;
    FX32 wait;
};

// Motions right (facing flag clear) / left.
enum : int32_t {
    GM_ENE_PLENTH_WALK_RIGHT = 0,
    GM_ENE_PLENTH_WALK_LEFT = 1,
    GM_ENE_PLENTH_TURN_RIGHT = 2,
    GM_ENE_PLENTH_TURN_LEFT = 3,
    GM_ENE_PLENTH_SIDE_RIGHT = 4,
    GM_ENE_PLENTH_SIDE_LEFT = 5,
    GM_ENE_PLENTH_RECOVER_RIGHT = 6,
    GM_ENE_PLENTH_RECOVER_LEFT = 7,
    GM_ENE_PLENTH_TOP_RIGHT = 8,
    GM_ENE_PLENTH_TOP_LEFT = 9,
};

constexpr int32_t GM_ENE_PLENTH_BLOCK_ROW = 5;
constexpr FX32 GM_ENE_PLENTH_STEP = 0x400;  // 0.25 px a frame

// The defence routine of the guard's `rectDef`.
void gmEnePlenthShield(GM_HIT_RECT* self, GM_HIT_RECT* other);

// States.
void gmEnePlenthWalk(GM_OBJ_WORK* obj);
void gmEnePlenthTurnWait(GM_OBJ_WORK* obj);
void gmEnePlenthTurn(GM_OBJ_WORK* obj);
void gmEnePlenthStand(GM_OBJ_WORK* obj);
void gmEnePlenthRecover(GM_OBJ_WORK* obj);
