// The stopper: a small solid block that catches a player falling onto it or
// jumping into it, pulls the player to its centre and holds it: the scoring
// stopper pays points during its hold, the slot stopper starts a slot machine
// and holds the player until that game has ended.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GS_SE_PLAYER;

struct GM_GMK_STOPPER_WORK {
    GM_GMK_WORK gmk;    // work1: the release height (pixels)
    GM_OBJ_WORK* held;  // the held player, or null
    int16_t holdTimer;
    int32_t slotNo;  // -1 for the scoring stopper
    GS_SE_PLAYER* se;
};

// 1 when a player at dy pixels from the stopper (negative: above) with the
// y speed vy is caught.
int gmGmkStopperCatches(int32_t dy, FX32 vy);

GM_OBJ_WORK* gmGmkStopperCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkStopperBuild();
void gmGmkStopperRelease();
extern GM_GMK_FAMILY gmGmkStopperFamily;
