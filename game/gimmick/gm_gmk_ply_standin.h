// Stand-ins of player calls the second zone's gimmicks make until the
// player's own land: each records its call in gmPlyReactLog and changes
// nothing of the player.
#pragma once

#include <cstdint>

#include "game/include/gm_fx32.h"

struct GM_OBJ_WORK;

// Points and their pop-up at (x, y).
void gmPlyAddScore(GM_OBJ_WORK* player, int32_t points, FX32 x, FX32 y);
// One ring (and one of the total) from player 0.
void gmPlyTakeRing();
void gmPlyRideCardRoad(GM_OBJ_WORK* player, GM_OBJ_WORK* road);
void gmPlyCatchByStopper(GM_OBJ_WORK* player, GM_OBJ_WORK* stopper);
// The fall out of a stopper, once the player is below its release height.
void gmPlyStopperRelease(GM_OBJ_WORK* player);
