// The player's work: the object record, the four draw records, the three hit
// rectangles and the player's own fields. The player creates it; the stage
// flow, the camera, the HUD, gimmicks and enemies read and write the fields
// named here. The work is allocated by sizeof(GM_PLY_WORK).
#pragma once

#include <cstdint>

#include "game/include/gm_hit_rect.h"
#include "game/include/gm_obj_model.h"
#include "game/include/gm_obj_work.h"
#include "library/zu/zu_matrix.h"

struct GM_PLY_WORK;
struct GM_PLY_STATE_ATTR;  // the kinds' attribute rows, with the state machine
using GM_PLY_PROC = void (*)(GM_PLY_WORK* player);

// Main flags (`GM_PLY_WORK::plyFlags`).
enum : uint32_t {
    // While a holder is set, how the player follows it; otherwise launch marks.
    GM_PLY_FLAG_FOLLOW_POS = 0x1,     // at the holder's position
    GM_PLY_FLAG_FOLLOW_OFFSET = 0x2,  // at the holder's position plus its hang offset
    GM_PLY_FLAG_FOLLOW_HANG = 0x4,    // hanging below the holder
    GM_PLY_FLAG_FOLLOW_ANGLES = 0x8,  // also taking the holder's hang angles
    GM_PLY_FLAG_RIDE_BITS = 0xF,
    // A body turn runs (the turn yaw steps each frame until it ends).
    GM_PLY_FLAG_TURNING = 0x10,
    GM_PLY_FLAG_AIR_LOCKED = 0x20,     // air control locked while ctrlLockTimer runs
    GM_PLY_FLAG_AIR_ACTION = 0x80,     // the air action is used until the next landing
    GM_PLY_FLAG_TURN_PENDING = 0x100,  // the facing toggles at the next state change
    GM_PLY_FLAG_QUIET_RUN = 0x200,     // the run states play no run effects
    GM_PLY_FLAG_DEAD = 0x400,
    GM_PLY_FLAG_SUPER = 0x4000,
    GM_PLY_FLAG_MIN_SPEED = 0x8000,    // forced minimum speed (scrolling section)
    GM_PLY_FLAG_CLEAR_DEMO = 0x10000,  // the stage flow stops the player's timer checks
    GM_PLY_FLAG_IN_CART = 0x40000,
    GM_PLY_FLAG_SCRIPT_RUN = 0x100000,   // scripted run to the right
    GM_PLY_FLAG_SCRIPT_WALK = 0x200000,  // scripted walk
    GM_PLY_FLAG_SCRIPTED = 0x400000,     // the pad is not read
    GM_PLY_FLAG_GOAL_LOCK = 0x1000000,   // no transformation, no breath countdown
    GM_PLY_FLAG_CARD_ROAD = 0x2000000,   // drawn on a card road
    GM_PLY_FLAG_UNDER_WATER = 0x4000000,
    GM_PLY_FLAG_SHIELD = 0x10000000,
    GM_PLY_FLAG_SCRIPT_STOP = 0x40000000,  // scripted stop at scriptTargetX
    // The body turn under way ends by setting turnDoneMotion. It is set
    // together with GM_PLY_FLAG_TURNING, so it also reads as "a body turn
    // with an end motion is running".
    GM_PLY_FLAG_TURN_DONE_MOTION = 0x80000000,
};

// Second flags (`GM_PLY_WORK::plyFlags2`).
enum : uint32_t {
    // A contact landing is requested and how the facing follows it.
    GM_PLY_FLAG2_LAND_REQUEST = 0x1,
    GM_PLY_FLAG2_LAND_REVERSE = 0x2,     // the facing turns and the ground speed is negated
    GM_PLY_FLAG2_LAND_BY_ANGLE = 0x800,  // the facing follows the body angle
    GM_PLY_FLAG2_LAND_TURN = 0x2000000,  // the facing turns
    GM_PLY_FLAG2_LAND_BITS = 0x2000803,
    GM_PLY_FLAG2_DEPTH_PLAY = 0x1000,  // the special stage's depth play
    GM_PLY_FLAG2_HELD = 0x4000,        // a holder holds the pose and lets the player jump
    GM_PLY_FLAG2_EXTRA_MATRIX = 0x8000,
    GM_PLY_FLAG2_FORCE_SPIN = 0x10000,  // inside a forced-spin area this frame
    GM_PLY_FLAG2_NO_DOWNHILL = 0x20000,
    GM_PLY_FLAG2_BREATH_WARNED = 0x80000,  // at the current 300-frame mark
    // The cart faces left: its idle and walk motions are the reversed ones.
    GM_PLY_FLAG2_CART_REVERSED = 0x100000,
    GM_PLY_FLAG2_CART_SPRING = 0x1000000,
    GM_PLY_FLAG2_CART_TRANSFORM = 0x20000000,
    GM_PLY_FLAG2_CART_SWAY = 0x40000000,
};

// Third flags (`GM_PLY_WORK::plyFlags3`).
enum : uint32_t {
    GM_PLY_FLAG3_CART_CREST = 0x1,       // the cart left the ground over a crest
    GM_PLY_FLAG3_CART_MARK = 0x8,        // set by gimmicks for one frame in the cart
    GM_PLY_FLAG3_CART_MARK_PREV = 0x10,  // the mark of the last frame
    // The reactions' marks that end with a ride (0x2, 0x4 and 0x80).
    GM_PLY_FLAG3_RIDE_MARKS = 0x86,
};

// Player kinds. 3 and 4 are not assigned: creation takes them (and 7 or
// more) as the normal kind.
enum : uint8_t {
    GM_PLY_KIND_NORMAL = 0,
    GM_PLY_KIND_SUPER = 1,
    GM_PLY_KIND_SPECIAL = 2,  // the special stage: own gravity and jump
    GM_PLY_KIND_CART = 5,     // riding the mine cart
    GM_PLY_KIND_CART_SUPER = 6,
    GM_PLY_KIND_COUNT = 7,
};

// States.
enum : int32_t {
    GM_PLY_ST_STAND = 0,
    GM_PLY_ST_WALK = 1,
    GM_PLY_ST_TURN = 2,
    GM_PLY_ST_LOOKUP_START = 3,
    GM_PLY_ST_LOOKUP = 4,
    GM_PLY_ST_LOOKUP_END = 5,
    GM_PLY_ST_CROUCH_START = 6,
    GM_PLY_ST_CROUCH = 7,
    GM_PLY_ST_CROUCH_END = 8,
    GM_PLY_ST_BRAKE = 9,
    GM_PLY_ST_ROLL = 10,
    GM_PLY_ST_SPINDASH_START = 11,
    GM_PLY_ST_SPINDASH = 12,
    GM_PLY_ST_TEETER_A = 13,
    GM_PLY_ST_TEETER_B = 14,
    GM_PLY_ST_TEETER_C = 15,
    GM_PLY_ST_FALL = 16,
    GM_PLY_ST_JUMP = 17,
    GM_PLY_ST_PUSH = 18,
    GM_PLY_ST_HOMING = 19,
    GM_PLY_ST_HOMING_REBOUND = 20,
    GM_PLY_ST_AIR_DASH = 21,
    GM_PLY_ST_HURT = 22,
    GM_PLY_ST_DEAD = 23,
    GM_PLY_ST_TRANSFORM = 24,
    GM_PLY_ST_VICTORY = 25,
    GM_PLY_ST_HALT = 26,
    GM_PLY_ST_CLEAR_DEMO = 27,
    GM_PLY_ST_CLEAR_RUN = 28,
    GM_PLY_ST_SPRING = 29,
    GM_PLY_ST_ROCK_PUSH = 30,
    GM_PLY_ST_ROCK_RIDE = 31,
    GM_PLY_ST_PULLEY = 32,
    GM_PLY_ST_BREATHE = 33,
    GM_PLY_ST_DASH_PANEL = 34,
    GM_PLY_ST_ROPE = 35,
    GM_PLY_ST_WATER_SLIDE = 36,
    GM_PLY_ST_FORCE_SPIN = 37,
    GM_PLY_ST_CORKSCREW = 38,
    GM_PLY_ST_WAIT = 39,
    GM_PLY_ST_STOPPER = 40,
    GM_PLY_ST_CANNON_IN = 41,
    GM_PLY_ST_CANNON_SHOT = 42,
    GM_PLY_ST_UP_BUMPER = 43,
    GM_PLY_ST_SEESAW = 44,
    GM_PLY_ST_FLIPPER_ROLL = 45,
    GM_PLY_ST_BOUNCE = 46,
    GM_PLY_ST_FLIPPER_SHOT = 47,
    GM_PLY_ST_CATAPULT_HOLD = 48,
    GM_PLY_ST_CATAPULT_SHOT = 49,
    GM_PLY_ST_CATAPULT_ROLL = 50,
    GM_PLY_ST_FORCE_ROLL = 51,
    GM_PLY_ST_FORCE_ROLL_BRAKE = 52,
    GM_PLY_ST_FORCE_ROLL_AIR = 53,
    GM_PLY_ST_GEAR_RIDE = 54,
    GM_PLY_ST_TANK_HOLD = 55,
    GM_PLY_ST_TANK_FLOAT = 56,
    GM_PLY_ST_PIPE = 57,
    GM_PLY_ST_STEAM_LAUNCH = 58,
    GM_PLY_ST_GIANT_RING = 59,
    GM_PLY_ST_HELD = 60,
    GM_PLY_ST_STAGGER = 61,
    GM_PLY_ST_ENDING_POSE = 62,
    GM_PLY_ST_ENDING_FLY = 63,
    GM_PLY_ST_CART_TIP = 64,
    // 65 is not used.
    GM_PLY_ST_FORCE_LAUNCH = 66,
    GM_PLY_ST_CARD_ROAD = 67,
    GM_PLY_ST_CART_JUMP = 68,
    GM_PLY_ST_CUTSCENE = 69,
    GM_PLY_ST_CART_BOARD = 70,
};

// Entries of a kind's state table (`GM_PLY_WORK::stateEntry`).
constexpr int GM_PLY_STATE_COUNT = 71;

// Input bits of the player's button words.
enum : uint16_t {
    GM_PLY_KEY_UP = 0x1,
    GM_PLY_KEY_DOWN = 0x2,
    GM_PLY_KEY_LEFT = 0x4,
    GM_PLY_KEY_RIGHT = 0x8,
    GM_PLY_KEY_JUMP_A = 0x1000,  // either jump button jumps
    GM_PLY_KEY_JUMP_B = 0x2000,
    GM_PLY_KEY_JUMP = 0x3000,
    GM_PLY_KEY_SECOND_A = 0x4000,  // the second pair starts the transformation
    GM_PLY_KEY_SECOND_B = 0x8000,
};

// Whether the player's motion file animates its draw records.
enum : uint8_t {
    GM_PLY_MOTION_FILE_NONE = 0,     // none (or given up)
    GM_PLY_MOTION_FILE_PENDING = 1,  // waiting for the body model to be ready
    GM_PLY_MOTION_FILE_ATTACHED = 2,
};

constexpr int GM_PLY_DRAW_RECORDS = 4;  // set 0 body and ball, set 1 the super body and ball
constexpr int GM_PLY_HIT_RECTS = 3;     // the body, the attack box, the contact box
constexpr int GM_PLY_KEY_MAP = 8;

struct GM_PLY_WORK {
    GM_OBJ_WORK obj;
    GM_OBJ_MODEL drawRecords[GM_PLY_DRAW_RECORDS];
    GM_HIT_RECT rects[GM_PLY_HIT_RECTS];

    // The two draw records of the model set in use (the object's model is
    // the current one of them).
    GM_OBJ_MODEL* drawSet[2];
    uint8_t kind;      // GM_PLY_KIND_*
    uint8_t playerNo;  // slot in the player table and the life counters
    uint8_t padNo;     // pad given at creation
    int32_t motionId;  // -1 none
    int32_t prevMotionId;
    int32_t stateId;  // GM_PLY_ST_*
    int32_t prevStateId;
    int32_t stateValue;
    uint32_t plyFlags;   // GM_PLY_FLAG_*
    uint32_t plyFlags2;  // GM_PLY_FLAG2_*
    uint32_t plyFlags3;  // GM_PLY_FLAG3_*
    FX32 spinCharge;
    FX32 speedLimit;                // the current ground speed limit
    GM_PLY_PROC stateProc;          // the state's per-frame routine, or null
    const GM_PLY_PROC* stateEntry;  // the kind's entry routine by state id
    const GM_PLY_STATE_ATTR* stateAttrTable;
    ZUS_MATRIX extraMatrix;  // applied by the draw routine with GM_PLY_FLAG2_EXTRA_MATRIX
    FX32 noDragTimer;        // frames; while it runs friction and drag are off
    // The physics copy of the kind's row.
    int32_t accel;
    int32_t topSpeed;
    int32_t decel;
    int32_t spinStart;
    int32_t spinStep;
    int32_t spinMax;
    int32_t rollDecel;
    int32_t slopeGain;
    int32_t jumpSpeed;
    int32_t carrySpeed;
    int32_t airAccel;
    int32_t airTopSpeed;
    int32_t airDecel;
    int32_t airTimeMax;
    int32_t hurtBlinkTime;
    int32_t speed15;
    int32_t speed30;
    int32_t speed40;
    int32_t speed45;
    int32_t speed50;
    int16_t rings;       // 0-999
    int16_t totalRings;  // collected in the act, 0-9999
    int32_t score;
    // The special stage's bump shake: frames left and its size. The special
    // stage's control writes them; the player only keeps them.
    uint16_t shakeCount;
    int32_t shakeAmount;
    // FX32 frame counts, falling by the frame step and stopping at 0.
    FX32 blinkTimer;
    FX32 invincibleTimer;
    FX32 airTimer;  // under water since the last breath
    FX32 inputLockTimer;
    FX32 homingLockTimer;
    FX32 speedUpTimer;
    FX32 homingSearchTimer;
    FX32 fallOffDelay;
    FX32 ctrlLockTimer;
    FX32 downhillTimer;
    FX32 superRingTimer;
    FX32 camOffsetX;  // the smoothed camera offset
    FX32 camOffsetY;
    GM_OBJ_WORK* homingTarget;
    GM_OBJ_WORK* homingLocked;
    // The player's effect objects, each cleared by the effect's own release.
    GM_OBJ_WORK* spinEffectObj;
    GM_OBJ_WORK* rollEffectObj;
    GM_OBJ_WORK* rollSubEffectObj;
    GM_OBJ_WORK* chargeEffectObj;
    GM_OBJ_WORK* waterRunEffectObj;
    uint16_t turnAngle;  // body-turn yaw
    uint16_t turnStep;
    const int16_t* turnTable;
    int32_t turnIndex;
    int32_t turnCount;
    int32_t turnDoneMotion;
    FX32 minSpeed;
    int32_t enemyChain;   // enemies defeated since the player last stood
    GM_OBJ_WORK* holder;  // the object that holds or carries the player
    int16_t camTargetX;   // camera offset target, pixels
    int16_t camTargetY;
    int32_t scriptTargetX;
    int32_t scriptTargetY;
    int32_t scriptDir;
    int32_t scriptWord;  // cleared with the three above
    // The reactions' own words: the counter the movement reset clears, the
    // height a launch started at, and the last position on a card road.
    int32_t reactCounter;
    FX32 launchY;
    GM_OBJ_VEC cardRoadLast;
    uint16_t prevGroundMode;
    uint16_t prevGroundMode2;
    int32_t cartAngle;
    int16_t cartTilt;  // also the special stage's rotation
    FX32 cartReverseTimer;
    GM_OBJ_WORK* cartObject;
    uint16_t railMarker;
    uint16_t railMarkerCurrent;
    uint16_t railMarkerPending;
    uint16_t cartBodyAngle;
    uint16_t cartGroundAngle;
    ZUS_MATRIX nodeMatrix;  // the body's node 2 at the last draw
    GM_OBJ_WORK* attachedObj;
    uint16_t specialJumpTimer;
    uint16_t specialJumpTimer2;
    uint16_t keyHeld;  // GM_PLY_KEY_*
    uint16_t keyPressed;
    uint16_t keyReleased;
    int32_t analogX[2];  // the stick's x: [0] raw, [1] the one the movers read
    uint16_t keyMap[GM_PLY_KEY_MAP];
    uint8_t motionFileState;  // GM_PLY_MOTION_FILE_*, the player's own
    // The motion stretch of the draw records: the unit vector of the frame's
    // movement (pixels, y up) and its amount; `walked` once motion 20 played.
    float stretchDir[3];
    float stretchAmount;
    uint8_t walked;
    // Frames set by a boss's rebound, counted after the landing; nothing
    // reads it yet.
    FX32 landTimer;
};
