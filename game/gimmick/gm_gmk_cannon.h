// The second zone's cannon (type 161): an upright barrel on a base that
// catches a player dropping or dashing into its mouth, turns by 15 degrees a
// press up to 90 degrees either side, and fires the player along the barrel.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GM_GMK_CANNON_WORK {
    GM_GMK_WORK gmk;
    GM_OBJ_WORK* player;  // the player held, or null
    int32_t touched;      // set by the contact routine
    int16_t shotCount;    // frames since the shot
    uint16_t targetAim;   // 0 upright, positive to the right
    uint16_t curAim;      // also the body angle
    int32_t speed;        // whole pixels a frame
};

// The swept catch: whether a player at p (whole pixels) moving by move (whole
// pixels) lies within [lo, hi] at one of its steps of w.
bool gmGmkCannonSweep(int32_t p, int32_t move, int32_t lo, int32_t hi, int32_t w);

GM_OBJ_WORK* gmGmkCannonCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkCannonBaseCreate(GM_OBJ_WORK* barrel);
void gmGmkCannonArm(GM_OBJ_WORK* barrel);
void gmGmkCannonHit(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkCannonWait(GM_OBJ_WORK* barrel);
void gmGmkCannonAim(GM_OBJ_WORK* barrel);
void gmGmkCannonAfterShot(GM_OBJ_WORK* barrel);
void gmGmkCannonReturn(GM_OBJ_WORK* barrel);
void gmGmkCannonBuild();
void gmGmkCannonRelease();
extern GM_GMK_FAMILY gmGmkCannonFamily;
