// The big rocks of the water zone: the boulder that waits in an opening,
// drops when something passes below and chases the player, and the rock
// dropper that lets a rock fall onto a hatch every few seconds.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GS_SE_PLAYER;

// The boulder (type 337).
struct GM_GMK_BOULDER_WORK {
    GM_GMK_WORK gmk;    // work1: side angle; attachObj: the player
    GM_OBJ_WORK* dust;  // forgotten once it is dead
    FX32 hopTarget;     // negative while rising
    FX32 hopOffset;     // the draw's y offset, at most 0
    FX32 nearDistance;  // f
    FX32 slowSpeed;     // s: a player slower than this is caught
    uint16_t spin;
    int32_t direction;  // 0 not chosen, 1 right, 2 left
    GS_SE_PLAYER* se;
    int32_t rumbleOn;
    GM_OBJ_WORK* opening;  // null once used
};

// The rock dropper (type 85); work0 counts the frames of its period.
struct GM_GMK_ROCK_DROPPER_WORK {
    GM_GMK_WORK gmk;
    int32_t period;  // frames
    GM_OBJ_WORK* hatch;
};

// A falling rock (type 330); work0 counts, work1 is the side angle.
struct GM_GMK_FALL_ROCK_WORK {
    GM_GMK_WORK gmk;
    GM_OBJ_WORK* dust;
    int32_t wait;  // frames on the hatch
    uint16_t spin;
    int16_t spinStep;
    GM_OBJ_WORK* hatch;  // null once passed
};

// The chase's rule for one frame: the step and limit of the ground speed
// and what becomes of the rumble (1 on, 0 off, -1 unchanged).
struct GM_GMK_BOULDER_RULE {
    FX32 step;
    FX32 limit;
    int32_t rumble;
};
GM_GMK_BOULDER_RULE gmGmkBigRockChaseRule(FX32 dx, bool rollingRight, FX32 playerSpeed,
                                          FX32 nearDistance, FX32 slowSpeed);

GM_OBJ_WORK* gmGmkBigRockHoleCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkBigRockBoulderCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkBigRockDropperCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkBigRockHatchCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkBigRockFallCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
// The attack box the falling rocks and a dropped boulder carry.
void gmGmkBigRockSetHurtBox(GM_OBJ_WORK* obj);
void gmGmkBigRockBuild();
void gmGmkBigRockRelease();
extern GM_GMK_FAMILY gmGmkBigRockFamily;
