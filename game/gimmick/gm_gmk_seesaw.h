// The seesaws of the fourth zone (types 173-175): boards on a fulcrum that
// the player lands on and rides as a ball. The stick tilts the board, the
// ball rolls along it, and rolling off an end launches the player. Boards of
// one group share their tilt; one board is ridden at a time.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

constexpr int GM_GMK_SEESAW_GROUPS = 16;

struct GM_GMK_SEESAW_WORK {
    GM_GMK_WORK gmk;
    int16_t group;
    int16_t restTilt;  // ANGLE16
    int16_t tilt;      // ANGLE16, shown as the angle z
    int16_t tiltSpeed;
    int16_t returnDelay;  // frames
    int16_t cueCounter;   // frames
    FX32 contactX;        // where the player met the top line
    FX32 contactY;
    int64_t position;  // FX32 along the board from its centre
    FX32 rollSpeed;    // FX32 pixels a frame along the board
    GM_OBJ_WORK* rider;
};

// What the boards of a stage share: the ridden board, the group it belongs
// to, and per group the live boards and their tilt.
struct GM_GMK_SEESAW_STAGE {
    GM_OBJ_WORK* active;  // cleared by the board's release
    int32_t activeGroup;
    int32_t live[GM_GMK_SEESAW_GROUPS];
    int16_t tilt[GM_GMK_SEESAW_GROUPS];
};
extern GM_GMK_SEESAW_STAGE gmGmkSeesawStage;

GM_OBJ_WORK* gmGmkSeesawCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
// Queues the set and clears the stage-wide state.
void gmGmkSeesawBuild();
void gmGmkSeesawRelease();
extern GM_GMK_FAMILY gmGmkSeesawFamily;
