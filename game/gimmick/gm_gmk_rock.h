// The rolling rock (type 96): rests on the ground, bounces a player who
// lands on it, is pushed from one side, then rolls away, speeding up
// downhill, can be ridden and stops for good at a wall.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GS_SE_PLAYER;

struct GM_GMK_ROCK_WORK {
    GM_GMK_WORK gmk;    // work0: roll angle, work1: side angle; attachObj: the player
    GM_OBJ_WORK* dust;  // forgotten once it is dead
    FX32 wobble;        // draw offset while pushed
    FX32 wobbleSpeed;
    GS_SE_PLAYER* se;
    int32_t rumble;  // frames ridden
};

// The "Speed" control of the rock's cue for a ground speed: |v| / 6 with v
// a raw FX32 integer, at most 1.0.
float gmGmkRockSpeedControl(FX32 v);

GM_OBJ_WORK* gmGmkRockCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
// The player's push, 30 frames in: the rock wobbles.
void gmGmkRockPush(GM_OBJ_WORK* rock);
// The end of the push: the rock rolls away from the player.
void gmGmkRockStartRoll(GM_OBJ_WORK* rock);
void gmGmkRockBuild();
void gmGmkRockRelease();
extern GM_GMK_FAMILY gmGmkRockFamily;
