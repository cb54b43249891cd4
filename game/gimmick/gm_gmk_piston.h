// The pistons of the fourth zone (types 126 stroke up first, 127 down): a
// solid head that strokes out and back without end, run from the frame
// counter so that pistons of one record move in step whenever they are
// made, with a rod stretching behind it.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GM_GMK_PISTON_WORK {
    GM_GMK_WORK gmk;
    int32_t kind;          // 0 type 126, 1 type 127
    uint16_t strokeAngle;  // 0x8000 the outward stroke goes up, 0 down
    FX32 speed;            // S
    int32_t counter;       // distance left in a stroke (FX32) or frames left in a wait
    FX32 distance;         // D
    int32_t farWait;       // A, frames
    int32_t restWait;      // B, frames
    int32_t silent;
};

struct GM_GMK_PISTON_ROD_WORK {
    GM_OBJ_WORK obj;
    GM_OBJ_MODEL model;
    FX32 anchorY;
};

// S from the record's flags bits 0-4.
FX32 gmGmkPistonSpeed(uint16_t flags);
// The cycle length B + 2f + A (a negative A counts as 0).
uint32_t gmGmkPistonCycleLength(const GM_GMK_PISTON_WORK* w);
// The place in the cycle: the frame counter (unsigned) modulo its length.
uint32_t gmGmkPistonCyclePos(GM_OBJ_WORK* piston);

GM_OBJ_WORK* gmGmkPistonCreateUp(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkPistonCreateDown(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkPistonBuild();
void gmGmkPistonRelease();
extern GM_GMK_FAMILY gmGmkPistonFamily;
