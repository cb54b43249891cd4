// The crab of the fourth zone: it paces between its bounds, pauses and paces
// back while the player stands on its right, and strikes with its claw at a
// player close on its left.
#pragma once

#include <cstdint>

#include "game/enemy/gm_ene_kind.h"
#include "game/enemy/gm_snm.h"

struct GM_ENE_WEPA_WORK {
    GM_ENE_KIND_WORK kind;
    int32_t fixedPause;   // record flag 0x1: 15-frame pauses
    FX32 pause;           // frames
    int32_t playerRight;  // the player was last seen on its right
    GM_SNM_WORK snm;
};

// Motions.
enum : int32_t {
    GM_ENE_WEPA_STRIKE = 0,
    GM_ENE_WEPA_STRIKE_BACK = 1,
    GM_ENE_WEPA_WALK = 2,
};

constexpr int32_t GM_ENE_WEPA_CLAW_NODE = 16;

// Places the strike box on the captured claw node; keeps the walking box
// until the node has been captured. 1 when it was placed on the node.
int gmEneWepaPlaceStrikeBox(GM_OBJ_WORK* obj);

// The states.
void gmEneWepaWalk(GM_OBJ_WORK* obj);
void gmEneWepaTurn(GM_OBJ_WORK* obj);
void gmEneWepaStrike(GM_OBJ_WORK* obj);
