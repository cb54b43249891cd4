// The moving wall of the water and fourth zones (type 189) with its stop
// marks (190) and speed marks (191): a solid wall as tall as the screen
// that comes in at the screen's left edge and pushes the player on. Only
// one wall is active at a time.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GS_SE_PLAYER;

// work0: the shake offset; userFlags bit 0: the hit flag.
struct GM_GMK_PRESS_WALL_WORK {
    GM_GMK_WORK gmk;
    FX32 startY;
    FX32 speed;
    int16_t shakeStep;
    int16_t dustTimer;
    FX32 curSpeed;  // while settling, backing off or resuming
    int32_t stopFlag;
    FX32 height;  // H, 0 screen-filling
    GS_SE_PLAYER* se;
    GM_OBJ_WORK* steam;
};

// A wall's cap (second zone) or part (fourth zone): a child object that
// follows the wall (its parent).
struct GM_GMK_PRESS_WALL_PART_WORK {
    GM_OBJ_WORK obj;
    GM_OBJ_MODEL model;
    FX32 offset;  // caps: from the wall's start y
    FX32 startY;  // parts: drawn from here when the wall fills the screen
};

struct GM_GMK_PRESS_WALL_MARK_WORK {
    GM_GMK_WORK gmk;
    GM_OBJ_WORK* wall;  // the active wall at creation
};

// Speed mark modes.
enum : uint32_t {
    GM_GMK_PRESS_WALL_VERTICAL = 0x1,
    GM_GMK_PRESS_WALL_Y_RANGE = 0x2,
    GM_GMK_PRESS_WALL_PULL = 0x4,
};

struct GM_GMK_PRESS_WALL_TRIGGER_WORK {
    GM_GMK_WORK gmk;
    GM_OBJ_WORK* player;
    FX32 prevX, prevY;
    FX32 yLow, yHigh;
    FX32 newSpeed;
    uint32_t mode;
};

// The wall in play, or null.
GM_OBJ_WORK* gmGmkPressWallActive();
// A wall's speed from its record's byte 2.
FX32 gmGmkPressWallSpeed(uint8_t byte2);

GM_OBJ_WORK* gmGmkPressWallCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkPressWallMarkerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkPressWallTriggerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkPressWallBuild();
void gmGmkPressWallRelease();
// Forgets the active wall (the stage build's state word).
void gmGmkPressWallClearState();
extern GM_GMK_FAMILY gmGmkPressWallFamily;
