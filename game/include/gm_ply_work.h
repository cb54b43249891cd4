// The player's work: the object record followed by the player's own fields.
// The player creates it; the stage flow, the HUD, gimmicks and enemies read
// and write the fields named here.
#pragma once

#include <cstdint>

#include "game/include/gm_obj_work.h"

// Player flags (`GM_PLY_WORK::plyFlags`).
enum : uint32_t {
    GM_PLY_FLAG_DEAD = 0x400,
    GM_PLY_FLAG_SUPER = 0x4000,
    GM_PLY_FLAG_CLEAR_DEMO = 0x10000,  // the stage flow stops the player's timer checks
    GM_PLY_FLAG_SCRIPTED = 0x400000,   // the pad is not read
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
};
