// The player's constant tables: the physics row of every kind, the motion
// maps that turn a motion id into a model and a motion number, the carrying
// variants, the body-turn yaw lists and the contact landing's angles. The
// sample data's motion file is written from the same maps.
#pragma once

#include <cstdint>

#include "game/include/gm_ply_work.h"

// The kinds that have rows (0, 1, 2, 5 and 6), in kind order.
constexpr int GM_PLY_KIND_ROWS = 5;
// The row of a kind; an unassigned kind (3, 4, 7 or more) has the normal row.
int gmPlyKindRow(int32_t kind);

// One row of handling constants. Speeds in FX32 pixels a frame,
// accelerations in FX32 pixels a frame a frame, times in frames.
struct GM_PLY_PHYS_PARAM {
    int32_t accel;
    int32_t topSpeed;
    int32_t decel;  // friction and braking
    int32_t spinStart;
    int32_t spinStep;
    int32_t spinMax;
    int32_t rollDecel;
    int32_t slopeGain;      // downhill raise of the speed limit
    uint16_t airTime;       // under water before drowning
    uint16_t blinkTime;     // blinking after a hit
    uint16_t fallOffDelay;  // on surfaces steeper than vertical
    int32_t slopeFactor;
    int32_t slopeCap;  // also caps carrySpeed
    int32_t rollSlopeFactor;
    int32_t forceSpinSlopeFactor;
    int32_t jumpSpeed;
    int32_t gravity;
    int32_t fallLimit;
    int32_t moveClamp;  // the object system's per-frame movement clamp
    int32_t airAccel;
    int32_t airTopSpeed;
    int32_t airDecel;  // air braking and drag
};
extern const GM_PLY_PHYS_PARAM gmPlyPhysTable[GM_PLY_KIND_ROWS];

// Motion ids run 0-103; motion numbers index the motion file, and the
// carrying table has an entry for every number.
constexpr int GM_PLY_MOTION_IDS = 104;
constexpr int GM_PLY_CARRY_ENTRIES = 128;
constexpr uint8_t GM_PLY_MODEL_BODY = 0;
constexpr uint8_t GM_PLY_MODEL_BALL = 1;

// A kind's four tables, one entry per motion id.
struct GM_PLY_MOTION_MAP {
    const uint8_t* right;  // motion number facing right
    const uint8_t* left;   // motion number facing left
    const uint8_t* model;  // GM_PLY_MODEL_BODY or GM_PLY_MODEL_BALL
    const uint8_t* blend;  // 1: blends from and into a blendable motion of its model
};
extern const GM_PLY_MOTION_MAP gmPlyMotionMaps[GM_PLY_KIND_ROWS];
// The carrying variant of every motion number.
extern const uint8_t gmPlyCarryTable[GM_PLY_CARRY_ENTRIES];
// One more than the largest motion number any map or the carrying table
// names: the motion file holds at least as many motions.
int gmPlyMotionNumberCount();

// Body-turn yaw lists (65536 a turn), ten entries each.
constexpr int GM_PLY_TURN_ENTRIES = 10;
extern const int16_t gmPlyTurnRightPending[GM_PLY_TURN_ENTRIES];
extern const int16_t gmPlyTurnLeftPending[GM_PLY_TURN_ENTRIES];
extern const int16_t gmPlyTurnFacingRight[GM_PLY_TURN_ENTRIES];
extern const int16_t gmPlyTurnFacingLeft[GM_PLY_TURN_ENTRIES];

// The contact landing's angle by contact (floor, ceiling, the wall of bit
// 0x4, the wall of bit 0x8) and facing ([0] left, [1] right).
extern const uint16_t gmPlyContactLandAngle[4][2];

// ---- the state attribute rows ----
// One row of two words per state and kind: the first chooses the movers and
// the per-frame checks, the second the input transitions.
struct GM_PLY_STATE_ATTR {
    uint32_t moveBits;   // GM_PLY_ATTR_*
    uint32_t inputBits;  // GM_PLY_INPUT_*
};

// First word: the movers and the per-frame checks.
enum : uint32_t {
    GM_PLY_ATTR_GROUND_MOVER = 0x80000000,     // forced-speed, cart or normal ground mover
    GM_PLY_ATTR_AIR_MOVER = 0x40000000,        // unless air control is locked
    GM_PLY_ATTR_ROLL_FRICTION = 0x20000000,    // rolling friction
    GM_PLY_ATTR_ANGLE_STEP = 0x10000000,       // the body turns upright in the air
    GM_PLY_ATTR_FORCE_ROLL = 0x8000000,        // the reactions' forced-roll mover
    GM_PLY_ATTR_MOTION_BY_SPEED = 0x800000,    // motion speed follows the ground speed
    GM_PLY_ATTR_KEEP_MOTION_SPEED = 0x400000,  // motion speed stays as the state set it
    GM_PLY_ATTR_CHECK_LEDGE = 0x8000,
    GM_PLY_ATTR_CHECK_PUSH_END = 0x400,
    GM_PLY_ATTR_CHECK_ROLL_END = 0x80,
    GM_PLY_ATTR_CHECK_CROUCH_RELEASE = 0x20,
    GM_PLY_ATTR_CHECK_LOOKUP_RELEASE = 0x10,
    GM_PLY_ATTR_CHECK_GROUND_LOSS = 0x8,
    GM_PLY_ATTR_CHECK_STOP = 0x4,
    GM_PLY_ATTR_CHECK_RUN_TURN = 0x2,
    GM_PLY_ATTR_CHECK_TURN = 0x1,
};

// Second word: the input transitions, tested in the order listed here.
enum : uint32_t {
    GM_PLY_INPUT_HOMING = 0x10,  // homing attack or air dash; also keeps a homing lock
    GM_PLY_INPUT_CROUCH_ROLL = 0x1000,
    GM_PLY_INPUT_ROLL = 0x100,
    GM_PLY_INPUT_SPINDASH = 0x200,
    GM_PLY_INPUT_CROUCH_SPINDASH = 0x800,
    GM_PLY_INPUT_JUMP = 0x8,
    GM_PLY_INPUT_BRAKE = 0x4,
    GM_PLY_INPUT_PUSH = 0x400,
    GM_PLY_INPUT_WALK = 0x2,
    GM_PLY_INPUT_LOOKUP = 0x40,
    GM_PLY_INPUT_CROUCH = 0x80,
};

// The row of the player's current state; an empty row without a table or
// for a state id outside 0-70.
inline GM_PLY_STATE_ATTR gmPlyStateRow(const GM_PLY_STATE_ATTR* table, int32_t state) {
    if (table == nullptr || state < 0 || state >= GM_PLY_STATE_COUNT)
        return GM_PLY_STATE_ATTR{0, 0};
    return table[state];
}
