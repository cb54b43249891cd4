// The player's object record: the object work followed by the player's own
// part. Gimmicks, enemies, the HUD and the stage flow read and write it.
#pragma once

#include <cstdint>

#include "game/include/gm_obj_work.h"

struct GM_PLY_WORK;
using GM_PLY_PROC = void (*)(GM_PLY_WORK* player);

// GM_PLY_WORK::plyFlag
enum : uint32_t {
    GM_PLY_FLAG_DEAD = 0x400,
    GM_PLY_FLAG_SUPER = 0x4000,
    GM_PLY_FLAG_RESULT_HOLD = 0x10000,  // the result stops the player's timer checks
    GM_PLY_FLAG_SCRIPTED = 0x400000,
};

// State ids the stage flow sets.
enum : int32_t {
    GM_PLY_STATE_TRANSFORM = 24,
    GM_PLY_STATE_WAIT = 39,
    GM_PLY_STATE_ENDING_POSE = 62,
    GM_PLY_STATE_ENDING_FLY = 63,
    GM_PLY_STATE_CUTSCENE = 69,
};

constexpr int GM_PLY_STATE_COUNT = 80;

struct GM_PLY_WORK {
    GM_OBJ_WORK obj;
    int32_t state;
    int32_t prevState;
    int32_t motion;
    int32_t prevMotion;
    uint32_t plyFlag;
    int16_t rings;  // 0-999
    int32_t score;
    uint16_t shakeCount;
    int32_t shakeAmount;
    uint16_t keyHeld;  // 0x4 left, 0x8 right
    uint16_t keyPressed;
    uint16_t keyReleased;
    int32_t analogX[2];  // -0x7FFF full left, +0x7FFF full right
    GM_PLY_PROC stateProc;
    const GM_PLY_PROC* stateEntry;  // entry routine by state id
    int32_t hitTaken;               // set by the damage routine
    int32_t checkpointX;
    int32_t checkpointY;
};
