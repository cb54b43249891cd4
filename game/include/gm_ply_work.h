// The player's work: the object record followed by the player's own fields.
// The player creates it; the stage flow, the HUD, gimmicks and enemies read
// and write the fields named here.
#pragma once

#include <cstdint>

#include "game/include/gm_obj_work.h"

struct GM_PLY_WORK;
using GM_PLY_PROC = void (*)(GM_PLY_WORK* player);

// Player flags (`GM_PLY_WORK::plyFlags`).
enum : uint32_t {
    GM_PLY_FLAG_DEAD = 0x400,
    GM_PLY_FLAG_SUPER = 0x4000,
    GM_PLY_FLAG_CLEAR_DEMO = 0x10000,  // the stage flow stops the player's timer checks
    GM_PLY_FLAG_SCRIPTED = 0x400000,   // the pad is not read
};

// State ids the stage flow sets.
enum : int32_t {
    GM_PLY_STATE_TRANSFORM = 24,
    GM_PLY_STATE_WAIT = 39,
    GM_PLY_STATE_ENDING_POSE = 62,
    GM_PLY_STATE_ENDING_FLY = 63,
    GM_PLY_STATE_CUTSCENE = 69,
};

// Entries of a kind's state table (`GM_PLY_WORK::stateEntry`).
constexpr int GM_PLY_STATE_COUNT = 71;

// Button bits of the player's button words.
enum : uint16_t {
    GM_PLY_KEY_LEFT = 0x4,
    GM_PLY_KEY_RIGHT = 0x8,
};

// The head of the player part. The player's draw records, its three hit
// rectangles and the rest of its fields join the record with the player.
struct GM_PLY_WORK {
    GM_OBJ_WORK obj;
    uint8_t kind;
    uint8_t playerNo;  // slot in the player table and the life counters
    uint8_t padNo;     // pad given at creation
    int32_t motionId;  // -1 none
    int32_t prevMotionId;
    int32_t stateId;
    int32_t prevStateId;
    int32_t stateValue;
    uint32_t plyFlags;  // GM_PLY_FLAG_*
    uint32_t plyFlags2;
    uint32_t plyFlags3;
    int16_t rings;  // 0-999
    int32_t score;
    uint16_t shakeCount;
    int32_t shakeAmount;
    uint16_t keyHeld;  // GM_PLY_KEY_*
    uint16_t keyPressed;
    uint16_t keyReleased;
    int32_t analogX[2];             // -0x7FFF full left, +0x7FFF full right
    GM_PLY_PROC stateProc;          // the state's per-frame routine
    const GM_PLY_PROC* stateEntry;  // the entry routine by state id
    int32_t hitTaken;               // set to 1 by the damage routine
    int32_t checkpointX;
    int32_t checkpointY;
};
