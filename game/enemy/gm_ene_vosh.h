// The floating patroller of the third zone: it floats between the bounds of
// its map record with a glow hanging below it.
#pragma once

#include "game/enemy/gm_ene_kind.h"

struct GM_ENE_VOSH_WORK {
    GM_ENE_KIND_WORK kind;
    FX32 accel;
    FX32 brake;
    GM_OBJ_WORK* effect;  // its child effect, null once dead
};

// Motions.
enum : int32_t {
    GM_ENE_VOSH_FLOAT_RIGHT = 0,
    GM_ENE_VOSH_FLOAT_LEFT = 1,
    GM_ENE_VOSH_TURN_RIGHT = 2,
    GM_ENE_VOSH_TURN_LEFT = 3,
};

constexpr int32_t GM_ENE_VOSH_EFFECT_ROW = 9;

extern const GM_ENE_PATROL gmEneVoshPatrol;

// The effect's raw offset: (0, 5, -24), or (-24, 5, 0) for an effect drawn
// without the facing turn.
void gmEneVoshEffectOffset(GM_OBJ_WORK* effect);

// The states.
void gmEneVoshPatrolMain(GM_OBJ_WORK* obj);
void gmEneVoshTurn(GM_OBJ_WORK* obj);
