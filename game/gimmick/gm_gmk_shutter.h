// The arena shutters of the second and final zones (types 261 and 262):
// solid 64 x 64 px walls that move 64 px once. A standing one (261) sinks
// away when lowered; a hidden one (262) rises behind the player once he has
// passed it, or when raised. The second zone's boss lowers and raises them.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GM_GMK_SHUTTER_WORK {
    GM_GMK_WORK gmk;      // work0: the target y
    GM_OBJ_MODEL second;  // final zone: model 2 with its material motion
    GM_OBJ_WORK* dust;    // null when none
};

GM_OBJ_WORK* gmGmkShutterCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
// Starts moving down to the target, only from above it.
void gmGmkShutterLower(GM_OBJ_WORK* shutter);
// Starts moving up to the target, only from below it; shows the shutter.
void gmGmkShutterRaise(GM_OBJ_WORK* shutter);
void gmGmkShutterBuild();
void gmGmkShutterRelease();
extern GM_GMK_FAMILY gmGmkShutterFamily;
