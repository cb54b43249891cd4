// The player's state machine: the attribute rows that choose the movers,
// the per-frame checks and the input transitions of every state, and the
// routines of the machine that the states and the reactions share.
#pragma once

#include <cstdint>

#include "game/include/gm_ply_work.h"

// One state's attribute row.
struct GM_PLY_STATE_ATTR {
    uint32_t moveBits;   // GM_PLY_ATTR_*: movers and per-frame checks
    uint32_t inputBits;  // GM_PLY_INPUT_*: input transitions
};

// First word: the movers that run after the state step, and the checks.
enum : uint32_t {
    GM_PLY_ATTR_GROUND_MOVER = 0x80000000,
    GM_PLY_ATTR_AIR_MOVER = 0x40000000,  // unless air control is locked
    GM_PLY_ATTR_ROLL_FRICTION = 0x20000000,
    GM_PLY_ATTR_ANGLE_STEP = 0x10000000,
    GM_PLY_ATTR_FORCE_ROLL = 0x8000000,           // the reactions' forced-roll mover
    GM_PLY_ATTR_MOTION_BY_SPEED = 0x800000,       // motion speed follows the ground speed
    GM_PLY_ATTR_KEEP_MOTION_SPEED = 0x400000,     // else 1.0 every frame
    GM_PLY_ATTR_CHECK_LEDGE = 0x8000,             // teeter
    GM_PLY_ATTR_CHECK_PUSH_END = 0x400,
    GM_PLY_ATTR_CHECK_ROLL_END = 0x80,
    GM_PLY_ATTR_CHECK_CROUCH_END = 0x20,
    GM_PLY_ATTR_CHECK_LOOKUP_END = 0x10,
    GM_PLY_ATTR_CHECK_GROUND_LOSS = 0x8,
    GM_PLY_ATTR_CHECK_STOP = 0x4,
    GM_PLY_ATTR_CHECK_RUN_TURN = 0x2,
    GM_PLY_ATTR_CHECK_TURN = 0x1,
};

// Second word: the input transitions, tested in the order listed here.
enum : uint32_t {
    // Homing attack or air dash; also keeps a homing target locked.
    GM_PLY_INPUT_HOMING = 0x10,
    GM_PLY_INPUT_CROUCH_ROLL = 0x1000,  // down held and moving
    GM_PLY_INPUT_ROLL = 0x100,
    GM_PLY_INPUT_SPINDASH_CHARGE = 0x200,  // jump pressed
    GM_PLY_INPUT_SPINDASH = 0x800,         // down held and jump pressed
    GM_PLY_INPUT_JUMP = 0x8,
    GM_PLY_INPUT_BRAKE = 0x4,
    GM_PLY_INPUT_PUSH = 0x400,
    GM_PLY_INPUT_WALK = 0x2,
    GM_PLY_INPUT_LOOKUP = 0x40,
    GM_PLY_INPUT_CROUCH = 0x80,
};

// The rows by kind are gmPlyStateAttrs (gm_player.h).
// The row of the player's current state.
const GM_PLY_STATE_ATTR& gmPlyCurrentAttr(const GM_PLY_WORK* p);

// The per-frame checks and the input transitions; 1 when a transition fired.
int gmPlyCheckInput(GM_OBJ_WORK* player);
// The transformation check before the input transitions.
void gmPlyCheckTransform(GM_OBJ_WORK* player);
// The special stage's maze turn by the stick, and the maze ball's jump.
void gmPlySpecialTurn(GM_OBJ_WORK* player);

// The fall set-up of state 16 and the reactions: airborne along the surface,
// with the air routine.
void gmPlyFallSetup(GM_OBJ_WORK* player);
// The air routines of states 16 and 17 and of many reaction states.
void gmPlyAirMain(GM_PLY_WORK* p);
void gmPlyCartAirMain(GM_PLY_WORK* p);
// Lands with angle 0 and enters the stand state.
void gmPlyStand(GM_OBJ_WORK* player);
// The scripted modes of the state step: the run to the right, the walk of
// gmPlyAutoWalkTo and the stop of gmPlyFreeze.
void gmPlyScriptedRunRight(GM_OBJ_WORK* player);
void gmPlyScriptedWalk(GM_OBJ_WORK* player);
void gmPlyScriptedStop(GM_OBJ_WORK* player);
// One step of the ground mover the state's row would run.
void gmPlyGroundMoveStep(GM_OBJ_WORK* player);
