// The ground walker of the first zone: it patrols between the bounds of its
// map record and turns at each.
#pragma once

#include "game/enemy/gm_ene_kind.h"

struct GM_ENE_BELUTA_WORK {
    GM_ENE_KIND_WORK kind;
    FX32 accel;
    FX32 brake;
};

// Motions.
enum : int32_t {
    GM_ENE_BELUTA_WALK_RIGHT = 1,
    GM_ENE_BELUTA_WALK_LEFT = 2,
    GM_ENE_BELUTA_TURN_RIGHT = 3,
    GM_ENE_BELUTA_TURN_LEFT = 4,
};

extern const GM_ENE_PATROL gmEneBelutaPatrol;

// The states.
void gmEneBelutaWalk(GM_OBJ_WORK* obj);
void gmEneBelutaTurn(GM_OBJ_WORK* obj);
