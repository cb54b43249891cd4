// The bobbin (type 168): a round bumper of the second zone and the special
// stages that throws whatever touches it straight away from its centre,
// scaled per axis by the record; in special stages also a small solid block
// whose throw is turned back by the maze's rotation.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GM_GMK_BOBBIN_WORK {
    GM_GMK_WORK gmk;
    int32_t xFactor;  // FX32
    int32_t yFactor;
};

// The unit vector (FX32) from the centre along (dx, dy); (4096, 0) for 0.
void gmGmkBobbinDirection(FX32 dx, FX32 dy, FX32* ux, FX32* uy);

GM_OBJ_WORK* gmGmkBobbinCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkBobbinHit(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkBobbinBouncePlayer(GM_OBJ_WORK* bobbin, GM_OBJ_WORK* player, FX32 vx, FX32 vy);
void gmGmkBobbinBounceBoss(GM_OBJ_WORK* boss, FX32 vx, FX32 vy);
void gmGmkBobbinPlayHit(GM_OBJ_WORK* bobbin);
void gmGmkBobbinAfterHit(GM_OBJ_WORK* bobbin);
void gmGmkBobbinBuild();
void gmGmkBobbinRelease();
extern GM_GMK_FAMILY gmGmkBobbinFamily;
