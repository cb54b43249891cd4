// Spears (types 156-159): a head that shoots out along one axis, waits,
// pulls back and waits again, all on the game's frame clock, with a shaft
// that stretches behind it and a base that marks the hole.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"
#include "game/include/gm_eff_obj.h"

struct GM_GMK_SPEAR_WORK {
    GM_GMK_WORK gmk;    // the head (model 0)
    int32_t direction;  // 0 up, 1 down, 2 left, 3 right
    uint16_t moveAngle;
    FX32 speed;       // S, pixels a frame
    int32_t counter;  // frames of a wait, or FX32 distance left of a move
    FX32 distance;    // D
    int16_t waitOut;  // W2, frames
    int16_t waitIn;   // W1, frames
};

// The shaft and the base: effect-class companions that die with the head.
struct GM_GMK_SPEAR_PART_WORK {
    GM_EFF_OBJ eff;
    GM_OBJ_MODEL model;
    int32_t direction;
    FX32 start;  // the head's coordinate along the axis at creation
};

// N, the frames of one move, and P, the frames of a whole cycle.
int32_t gmGmkSpearMoveFrames(const GM_GMK_SPEAR_WORK* w);
uint32_t gmGmkSpearPeriod(const GM_GMK_SPEAR_WORK* w);

GM_OBJ_WORK* gmGmkSpearUpCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSpearDownCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSpearLeftCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSpearRightCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkSpearBuild();
void gmGmkSpearRelease();
extern GM_GMK_FAMILY gmGmkSpearFamily;
