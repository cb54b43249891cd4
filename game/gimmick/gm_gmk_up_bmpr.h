// The up bumpers of the fourth zone (types 144 throw right, 145 left): a
// touch throws the player up and forward, and bumpers touched within 60
// frames of each other repeat the chain's first throw.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GM_GMK_UP_BMPR_WORK {
    GM_GMK_WORK gmk;
    int32_t direction;  // 0 throws right, 1 left
    int16_t hold;       // frames; the bumper that last renewed the chain counts it
};

// One chain for all bumpers, for the whole program.
struct GM_GMK_UP_BMPR_CHAIN {
    int16_t timer;  // frames
    FX32 x;
    FX32 y;
};
extern GM_GMK_UP_BMPR_CHAIN gmGmkUpBmprChain;

GM_OBJ_WORK* gmGmkUpBmprRightCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkUpBmprLeftCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkUpBmprBuild();
void gmGmkUpBmprRelease();
extern GM_GMK_FAMILY gmGmkUpBmprFamily;
