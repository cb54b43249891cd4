// The final boss: its data from the boss archive, the hidden spawner that
// holds the boss's life and runs the opening and the ending of the fight,
// the walking body with its box groups, hit handling, state framework and
// attack choice, the cockpit marker, and the records of its hands, turret,
// pilot, floor row, cover, effects and emitters.
//
// Every boss object links to the others by pointers read only while the
// object lives (gmBossFinalIsLive).
#pragma once

#include <cstdint>

#include "game/enemy/gm_boss_fx.h"
#include "game/enemy/gm_boss_motion.h"
#include "game/enemy/gm_boss_node.h"
#include "game/enemy/gm_snm.h"
#include "game/include/gm_ene_com_work.h"
#include "game/include/gm_obj_model.h"
#include "library/zu/zu_matrix.h"

struct GS_SE_PLAYER;

// ---- data ----

// The eight draw records (by GM_BOSS_FINAL_MODEL_*) and their count; null when
// no set is built.
extern GM_OBJ_MODEL* gmBossFinalModelSet;
extern int32_t gmBossFinalModelCount;

// The boss data from the stage's boss archive, its release, and the final
// zone's stage light.
void gmBossFinalBuild();
void gmBossFinalFlush();
void gmBossFinalSetLight();

enum : int32_t {
    GM_BOSS_FINAL_MODEL_TURRET = 0,
    GM_BOSS_FINAL_MODEL_BODY = 1,
    GM_BOSS_FINAL_MODEL_PILOT = 2,
    GM_BOSS_FINAL_MODEL_HAND = 3,
    GM_BOSS_FINAL_MODEL_COVER = 4,
    GM_BOSS_FINAL_MODEL_FLOOR0 = 5,  // floor block kinds 0-2: 5, 6, 7
    GM_BOSS_FINAL_MODELS = 8,
};

// Resource slots of the boss data, filled in this order from the archive
// members named beside them.
enum : int32_t {
    GM_BOSS_FINAL_SLOT_BODY_MOTION = 821,   // member 2
    GM_BOSS_FINAL_SLOT_PILOT_MOTION = 822,  // member 4
    GM_BOSS_FINAL_SLOT_HAND_MOTION = 823,   // member 8
    GM_BOSS_FINAL_SLOT_COVER_MAT = 824,     // member 3
    GM_BOSS_FINAL_SLOT_FLOOR0_MAT = 825,    // members 5, 6, 7 into 825, 826, 827
    GM_BOSS_FINAL_SLOT_FLOOR1_MAT = 826,
    GM_BOSS_FINAL_SLOT_FLOOR2_MAT = 827,
};

// Map types of the boss's objects.
enum : uint16_t {
    GM_BOSS_FINAL_TYPE_SPAWNER = 55,
    GM_BOSS_FINAL_TYPE_BODY = 360,
    GM_BOSS_FINAL_TYPE_MARKER = 361,
    GM_BOSS_FINAL_TYPE_HAND = 362,
    GM_BOSS_FINAL_TYPE_TURRET = 363,
    GM_BOSS_FINAL_TYPE_PILOT = 364,
    GM_BOSS_FINAL_TYPE_FLOOR = 374,
    GM_BOSS_FINAL_TYPE_COVER = 375,
};

constexpr uint16_t GM_BOSS_FINAL_PRIORITY = 0x1500;
constexpr int32_t GM_BOSS_FINAL_LIFE = 33;
constexpr int32_t GM_BOSS_FINAL_LIFE_SECOND_HALF = 17;  // at or below: spawnFlag 0x4
constexpr int32_t GM_BOSS_FINAL_LIFE_TURRET = 8;        // at or below: the turret comes

// ---- emitters ----

// An explosion emitter: explosions of its kind around the anchor at random
// intervals, with a sound on a share of them.
struct GM_BOSS_FINAL_EMITTER {
    GM_OBJ_WORK* anchor;
    int32_t kind;  // 0, 1, 2
    int32_t countdown;
    int32_t shortest, longest;  // frames between explosions
    float soundRate, soundAcc;
    FX32 ofsX, ofsY;
    FX32 rangeX, rangeY;
};

void gmBossFinalEmitterSet(GM_BOSS_FINAL_EMITTER* emitter, GM_OBJ_WORK* anchor, int32_t kind,
                           int32_t shortest, int32_t longest, float soundRate, FX32 ofsX, FX32 ofsY,
                           FX32 rangeX, FX32 rangeY);
// Once a frame.
void gmBossFinalEmitterRun(GM_BOSS_FINAL_EMITTER* emitter);

// ---- spawner ----

// GM_BOSS_FINAL_SPAWNER_WORK::spawnFlag: the fight's progress, shared by
// every boss object.
enum : uint32_t {
    GM_BOSS_FINAL_SPAWN_LINKED = 0x1,       // body and marker exist and are linked
    GM_BOSS_FINAL_SPAWN_LOW_LIFE = 0x4,     // bossLife at 17 or less
    GM_BOSS_FINAL_SPAWN_SECOND_HALF = 0x8,  // set at the next first-half decision
    GM_BOSS_FINAL_SPAWN_CAM_SAVED = 0x10,   // savedCamOfsX/Y hold the player's offsets
    GM_BOSS_FINAL_SPAWN_ALARM = 0x20,       // the alarm overlay exists
    GM_BOSS_FINAL_SPAWN_ZOOM = 0x40,        // camera zoom control on
    GM_BOSS_FINAL_SPAWN_PILOT_JUMPED = 0x80000,
    GM_BOSS_FINAL_SPAWN_CAM_SHIFTED = 0x100000,  // the boarding shift was made
    GM_BOSS_FINAL_SPAWN_LANDED = 0x200000,
    GM_BOSS_FINAL_SPAWN_PLAYER_IN = 0x400000,  // the player reached the arena (trigger 281)
    GM_BOSS_FINAL_SPAWN_RISEN = 0x800000,      // back at base height: the cover sinks
    GM_BOSS_FINAL_SPAWN_COVER_SUNK = 0x1000000,
    GM_BOSS_FINAL_SPAWN_HATCH_CLOSED = 0x2000000,  // the fight begins
    GM_BOSS_FINAL_SPAWN_LAST_TOP = 0x4000000,      // the floor row is created
    GM_BOSS_FINAL_SPAWN_DEFEATED = 0x8000000,
    GM_BOSS_FINAL_SPAWN_FALLEN = 0x10000000,       // the defeated body finished falling
    GM_BOSS_FINAL_SPAWN_FLOOR_SHAKE = 0x20000000,  // the last crash landed
    GM_BOSS_FINAL_SPAWN_FLOOR_BREAK = 0x40000000,
    GM_BOSS_FINAL_SPAWN_WHITE_DONE = 0x80000000,  // the final white-out has finished
};

struct GM_BOSS_FINAL_SPAWNER_WORK;
using GM_BOSS_FINAL_SPAWNER_STEP = void (*)(GM_BOSS_FINAL_SPAWNER_WORK* spawner);

struct GM_BOSS_FINAL_SPAWNER_WORK {
    GM_ENE_COM_WORK com;
    int32_t bossLife;                        // never below 1 before the last blow
    GM_BOSS_FINAL_SPAWNER_STEP spawnerStep;  // null: nothing left to do
    uint32_t spawnFlag;                      // GM_BOSS_FINAL_SPAWN_*
    int32_t stepTimer;
    FX32 freezeX;  // where the player is walked to while the pilot boards
    int16_t savedCamOfsX, savedCamOfsY;
    int32_t alarmLevel;  // 0 or 1: the pace of the alarm and the beeps
    GM_BOSS_FINAL_EMITTER endEmitter[2];
    GM_OBJ_WORK* bodyObj;   // null once it was told to die
    GM_OBJ_WORK* whiteOut;  // the white-out object of the ending, once made
    int32_t named;          // a missing model set was reported
};

// The spawner's creator (map type 55).
GM_OBJ_WORK* gmBossFinalSpawnerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
// Sets progress bits on a spawner (the trigger's "player in the arena");
// nothing for any other object.
void gmBossFinalSpawnerSignal(GM_OBJ_WORK* spawner, uint32_t bits);

// The ending's white-out over the screen: 300 frames from clear to opaque
// white, then the alarm's end and the HUD hidden, and on its next frame
// spawnFlag 0x80000000. Null when no object could be made.
GM_OBJ_WORK* gmBossFinalWhiteOutCreate(GM_BOSS_FINAL_SPAWNER_WORK* spawner);

// 1 when the object is still in the object list and not dead.
int gmBossFinalIsLive(const GM_OBJ_WORK* obj);

// Saves the player's camera offsets into the spawner (unless saved) and sets
// them to (x, y) pixels; the restore puts the saved ones back (nothing when
// none are saved).
void gmBossFinalSaveCamOffsets(GM_BOSS_FINAL_SPAWNER_WORK* spawner, int16_t x, int16_t y);
void gmBossFinalRestoreCamOffsets(GM_BOSS_FINAL_SPAWNER_WORK* spawner);
// 1 when the window is not wider than 1.5 times its height.
int gmBossFinalNarrowScreen();

// The boss's pad vibrations.
enum : int32_t {
    GM_BOSS_FINAL_VIB_HIT = 0,     // body hit: 0x2000, 30 frames
    GM_BOSS_FINAL_VIB_STOMP = 1,   // stomp landing: 0x4000, 30 frames
    GM_BOSS_FINAL_VIB_CRASH = 2,   // last crash: 0x8000, endless
    GM_BOSS_FINAL_VIB_DEFEAT = 3,  // defeat: 0x4000 at weight 0xC000, endless
    GM_BOSS_FINAL_VIB_FALL = 4,    // defeated body on the ground: 0x4000, 120 frames
};
void gmBossFinalVibrate(int32_t kind);
void gmBossFinalVibStop();

// The fight's camera zoom: the target for the body and player positions, and
// the step (0 when half the view at that zoom would pass a stage limit, the
// camera at cameraX pixels, on a canvas canvasW wide).
float gmBossFinalZoomTarget(FX32 bodyX, FX32 bodyY, FX32 playerX, FX32 playerY);
float gmBossFinalZoomStep(float z, float cameraX, int32_t left, int32_t right, float canvasW);

// ---- body ----

// GM_BOSS_FINAL_BODY_WORK::state
enum : int32_t {
    GM_BOSS_FINAL_STATE_NONE = 0,
    GM_BOSS_FINAL_STATE_OPENING = 1,
    GM_BOSS_FINAL_STATE_WALK = 2,
    GM_BOSS_FINAL_STATE_HOP = 3,
    GM_BOSS_FINAL_STATE_HOP_BACK = 4,  // after a wall turn
    GM_BOSS_FINAL_STATE_STOMP = 5,
    GM_BOSS_FINAL_STATE_STOMP2 = 6,  // second half
    GM_BOSS_FINAL_STATE_LAST = 7,
    GM_BOSS_FINAL_STATE_HANDS = 8,
    GM_BOSS_FINAL_STATE_HANDS2 = 9,  // second half
    GM_BOSS_FINAL_STATE_CHANGE = 10,
    GM_BOSS_FINAL_STATE_DEFEAT = 11,
    GM_BOSS_FINAL_STATES = 12,
};
constexpr int32_t GM_BOSS_FINAL_CHOICES = 17;

// GM_BOSS_FINAL_BODY_WORK::bodyFlag
enum : uint32_t {
    GM_BOSS_FINAL_IMMUNE = 0x1,  // the player's hits do not lower the life
    GM_BOSS_FINAL_RETICLE = 0x2,
    GM_BOSS_FINAL_HAND0_OUT = 0x4,
    GM_BOSS_FINAL_HAND1_OUT = 0x8,
    GM_BOSS_FINAL_POSE_APPLIED = 0x10,
    GM_BOSS_FINAL_BOX_FLASH = 0x20,  // defence boxes off after a hit
    GM_BOSS_FINAL_POSE_RUNS = 0x40,
    GM_BOSS_FINAL_HURT_TIMER = 0x80,
    GM_BOSS_FINAL_DOCKED_ATTACK = 0x100,
    GM_BOSS_FINAL_HOLD = 0x200,  // the turret stays closed
    GM_BOSS_FINAL_TURRET_MADE = 0x400,
    GM_BOSS_FINAL_JETS_ON = 0x800,
    GM_BOSS_FINAL_JETS_REQ = 0x1000,
    GM_BOSS_FINAL_NO_TARGET = 0x2000,  // the marker is no homing target
    GM_BOSS_FINAL_HAND_FX12 = 0x4000,
    GM_BOSS_FINAL_HAND_FX13 = 0x8000,
    GM_BOSS_FINAL_LAST_BLOW = 0x10000,  // the life may reach 0
    GM_BOSS_FINAL_STEP_ONLY = 0x20000,
    GM_BOSS_FINAL_SPLIT = 0x40000,
    GM_BOSS_FINAL_FALLING = 0x80000,
    GM_BOSS_FINAL_FX7 = 0x100000,
    GM_BOSS_FINAL_FELL = 0x200000,
    GM_BOSS_FINAL_DEFEAT_REQ = 0x400000,
    GM_BOSS_FINAL_RECOIL_REQ = 0x800000,
    GM_BOSS_FINAL_PILOT_IN = 0x1000000,
    GM_BOSS_FINAL_HAND1_BACK = 0x2000000,
    GM_BOSS_FINAL_HAND0_BACK = 0x4000000,
    GM_BOSS_FINAL_HAND1_LAUNCH = 0x8000000,
    GM_BOSS_FINAL_HAND0_LAUNCH = 0x10000000,
    GM_BOSS_FINAL_HAND1_RECALL = 0x20000000,
    GM_BOSS_FINAL_HAND0_RECALL = 0x40000000,
    GM_BOSS_FINAL_FLASH_REQ = 0x80000000,
};

// Capture items of the body (request order) and the node each captures.
enum : int32_t {
    GM_BOSS_FINAL_ITEM_COCKPIT = 0,   // node 2
    GM_BOSS_FINAL_ITEM_LEG_A = 1,     // node 12
    GM_BOSS_FINAL_ITEM_LEG_B = 2,     // node 20
    GM_BOSS_FINAL_ITEM_FOOT_A = 3,    // node 11: box group 0
    GM_BOSS_FINAL_ITEM_FOOT_B = 4,    // node 18: box group 1
    GM_BOSS_FINAL_ITEM_TURRET = 5,    // node 29
    GM_BOSS_FINAL_ITEM_PIECE6 = 6,    // node 7
    GM_BOSS_FINAL_ITEM_PIECE7 = 7,    // node 15
    GM_BOSS_FINAL_ITEM_FX_LEFT = 8,   // node 30
    GM_BOSS_FINAL_ITEM_FX_RIGHT = 9,  // node 31
    GM_BOSS_FINAL_ITEM_HAND0 = 12,    // node 28: hand 0's socket
    GM_BOSS_FINAL_ITEM_HAND1 = 15,    // node 5: hand 1's socket
    GM_BOSS_FINAL_ITEMS = 16,
};
extern const int32_t gmBossFinalCaptureNodes[GM_BOSS_FINAL_ITEMS];

// Node-override entries set up at the spawner link (entry -> node).
enum : int32_t {
    GM_BOSS_FINAL_ENTRY_HAND0 = 0,    // 0-2: nodes 26, 27, 28 (hand 0's joints)
    GM_BOSS_FINAL_ENTRY_HAND1 = 3,    // 3-5: nodes 3, 4, 5 (hand 1's joints)
    GM_BOSS_FINAL_ENTRY_HATCH = 6,    // node 23
    GM_BOSS_FINAL_ENTRY_COVER_A = 7,  // node 24
    GM_BOSS_FINAL_ENTRY_COVER_B = 8,  // node 25
    GM_BOSS_FINAL_ENTRY_SHAFT = 9,    // node 29
    GM_BOSS_FINAL_ENTRIES = 10,
    GM_BOSS_FINAL_XFORM_MAX = 32,  // room for the break-up's 22 entries too
};
extern const int32_t gmBossFinalOverrideNodes[GM_BOSS_FINAL_ENTRIES];

// A ring of recent player positions (the stomp's and the hands' aim).
constexpr int GM_BOSS_FINAL_TRAIL_MAX = 21;
struct GM_BOSS_FINAL_TRAIL {
    GM_OBJ_VEC pos[GM_BOSS_FINAL_TRAIL_MAX];
    int32_t write;
    int32_t size;  // entries in use, up to GM_BOSS_FINAL_TRAIL_MAX
    int32_t count;
};

// The walk's foot tracking: the captured foot x positions relative to
// posAtDraw2 (negated facing left), foot follow, the planted-foot lock and
// the footstep segments.
struct GM_BOSS_FINAL_WALK {
    FX32 footX[2];
    FX32 footPrevX[2];
    int32_t follow;     // foot follow on
    int32_t followRow;  // the motion row whose blend step is the follow factor
    int32_t foot;       // the selected foot
    FX32 lockLastX, lockPrevX;
    int32_t lockItem;  // capture item of the planted foot
    int32_t lockStarted;
    int32_t segment;      // the current planted-foot segment
    int32_t stepSegment;  // the last footstep segment
    int32_t turnSegment;  // the footstep segment last seen by the turn check
    int32_t turnRequest;
    int32_t landCountdown;
    int32_t landCount;
};

// The hop's landing handler: the foot, a count-down and a count.
struct GM_BOSS_FINAL_LAND_SHAKE {
    int32_t foot;
    int32_t countdown;
    int32_t count;
};

// The beeps of the aimed attacks.
struct GM_BOSS_FINAL_BEEP {
    float interval;
    int32_t countdown;
    int32_t on;
};

// The hands' recoil pose: per arm joint (0-2 hand 0's, 3-5 hand 1's) a start
// and an end rotation, the progress of the current key and its hold.
struct GM_BOSS_FINAL_POSE {
    ZUS_QUATERNION from[6];
    ZUS_QUATERNION to[6];
    float t;
    float speed;
    int32_t hold;
    int32_t interpolating;
};

struct GM_BOSS_FINAL_BODY_WORK;
using GM_BOSS_FINAL_STEP = void (*)(GM_BOSS_FINAL_BODY_WORK* body);

struct GM_BOSS_FINAL_BODY_WORK {
    GM_ENE_COM_WORK com;
    GM_OBJ_MODEL model;
    int32_t state;
    int32_t prevState;
    int32_t subState;  // -1 none; 0 or 1 during a hop's wall turn; 2 stunned
    int32_t choice;    // 0-16, selects the state
    GM_OBJ_WORK* spawner;
    GM_BOSS_FINAL_STEP step;  // run by the main routine every frame
    uint32_t bodyFlag;        // GM_BOSS_FINAL_* above
    int32_t motionRow;
    int32_t stepTimer;
    int32_t boxFlashTimer;
    int32_t hopTimer;
    int32_t hurtTimer;
    FX32 baseY;
    FX32 dropOfsX;                      // the last crash's x offset from the arena centre
    uint32_t groupActive;               // bit n: group n's defence box is on by the box row
    GM_HIT_RECT rectA[3];               // group 0 (defence, attack, touch), on item 3
    GM_HIT_RECT rectB[3];               // group 1, on item 4
    GM_SNM_WORK snm;                    // hooks and the capture of the 16 items
    int32_t item[GM_BOSS_FINAL_ITEMS];  // capture item of each GM_BOSS_FINAL_ITEM_* slot
    GM_OBJ_VEC posAtDraw;               // the position when the captured matrices were made
    GM_NODE_XFORM_TABLE xform;
    int32_t entry[GM_BOSS_FINAL_ENTRIES];  // table entry of each GM_BOSS_FINAL_ENTRY_*
    ZUS_QUATERNION hatchRotFrom, hatchRotTo;
    float hatchT, hatchSpeed;
    GM_BOSS_FINAL_POSE pose;
    int32_t poseIndex;  // 0-8
    float speedRamp, speedRampStep, savedSpeed;
    GM_BOSS_FINAL_WALK walk;
    GM_OBJ_VEC posAtDraw2;  // origin of the foot positions
    int32_t hopFoot;
    GM_BOSS_FOG_FLASH fogFlash;
    GM_BOSS_FINAL_LAND_SHAKE hopLandShake;
    GM_BOSS_FINAL_TRAIL playerTrail;
    GM_BOSS_FINAL_BEEP beep;
    int32_t turnFrom, turnDelta;
    float turnT;
    int32_t shakeTimer, shakeIndex;
    float shakeT;
    int32_t bounceCount;
    GM_BOSS_FINAL_EMITTER emitter;
    GM_OBJ_WORK* modelOwner;  // whose motions motionRow drives: the body itself
    GM_OBJ_WORK* marker;      // the cockpit marker
    GS_SE_PLAYER* seAlloc;    // the jets' sound player
};

// Box table rows and motion table rows (gm_boss_final_table.cpp).
struct GM_BOSS_FINAL_BOX_ROW {
    uint8_t immune;
    uint8_t jets;
    uint8_t mask[3];       // per group: bit 0 defence, 1 attack, 2 touch
    int16_t box[3][3][4];  // per group and box: x0, y0, x1, y1 pixels
};
constexpr int GM_BOSS_FINAL_BOX_ROWS = 11;
constexpr int GM_BOSS_FINAL_MOTION_ROWS = 46;
extern const GM_BOSS_FINAL_BOX_ROW gmBossFinalBoxTable[GM_BOSS_FINAL_BOX_ROWS];
extern const GM_BOSS_MOTION_REC gmBossFinalMotionTable[GM_BOSS_FINAL_MOTION_ROWS];

// The attack choice (gm_boss_final_choice.cpp).
struct GM_BOSS_FINAL_CANDIDATE {
    int32_t choice;
    int32_t weight;     // out of 4096; 0 for an empty candidate
    int32_t notBehind;  // allowed only when the player is not behind
};
constexpr int GM_BOSS_FINAL_WEIGHT_ROWS = 4;
extern const GM_BOSS_FINAL_CANDIDATE gmBossFinalWeightRows[GM_BOSS_FINAL_WEIGHT_ROWS][3];
extern const int32_t gmBossFinalChoiceState[GM_BOSS_FINAL_CHOICES];

GM_OBJ_WORK* gmBossFinalBodyCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBossFinalMarkerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);

// The body's spawner while it lives, else null.
GM_BOSS_FINAL_SPAWNER_WORK* gmBossFinalSpawnerOf(const GM_BOSS_FINAL_BODY_WORK* body);
// spawnFlag 0x8 of the body's spawner.
int gmBossFinalIsSecondHalf(const GM_BOSS_FINAL_BODY_WORK* body);

void gmBossFinalSetBoxRow(int32_t row, GM_BOSS_FINAL_BODY_WORK* body);
// Box row 0, or 1 in the second half.
void gmBossFinalSetBoxRowByHalf(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalSetMotion(int32_t row, GM_BOSS_FINAL_BODY_WORK* body, int force);
// The defence routine of the three defence boxes.
void gmBossFinalBodyHit(GM_HIT_RECT* ownRect, GM_HIT_RECT* otherRect);
void gmBossFinalBodyDamage(GM_BOSS_FINAL_BODY_WORK* body);
// Leaves the current state and enters another, keeping `choice`.
void gmBossFinalSetState(GM_BOSS_FINAL_BODY_WORK* body, int32_t state);
// Leaves the current state and enters the choice's state with that choice.
void gmBossFinalEnterChoice(GM_BOSS_FINAL_BODY_WORK* body, int32_t choice);
// 1 while `step` is hand step 1, 3 or 4 of the hand attack.
int gmBossFinalIsHandStep(const GM_BOSS_FINAL_BODY_WORK* body);
// 1 when the player is behind the body (by the marker's x).
int gmBossFinalPlayerBehind(const GM_BOSS_FINAL_BODY_WORK* body);

// Choose the next attack and enter its state.
void gmBossFinalChooseFirstHalf(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalChooseSecondHalf(GM_BOSS_FINAL_BODY_WORK* body);
// The weighted pick of a row for a 12-bit random value r.
int32_t gmBossFinalWeightedPick(int32_t row, int32_t r, int behind);
// The choice that follows `choice` at a first-half or second-half decision
// (the weighted rows draw from the game's generator; the first-half decision
// also marks the second half once the life is low).
int32_t gmBossFinalNextFirstHalf(GM_BOSS_FINAL_BODY_WORK* body);
int32_t gmBossFinalNextSecondHalf(GM_BOSS_FINAL_BODY_WORK* body);

// The opening (state 1).
void gmBossFinalOpeningEnter(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalOpeningLeave(GM_BOSS_FINAL_BODY_WORK* body);

// ---- the attack states and the body's other pieces ----

// Enter and leave routines of the attack states (the hop's serve 3 and 4,
// the stomp's 5 and 6, the hand attack's 8 and 9).
void gmBossFinalWalkEnter(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalWalkLeave(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalHopEnter(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalHopLeave(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalStompEnter(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalStompLeave(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalHandsEnter(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalHandsLeave(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalLastEnter(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalLastLeave(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalChangeEnter(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalChangeLeave(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalDefeatEnter(GM_BOSS_FINAL_BODY_WORK* body);
// The stun after the body was hit by its own hand (subState 2 is set first).
void gmBossFinalStunEnter(GM_BOSS_FINAL_BODY_WORK* body);
// The hop's wall turn: 1 when it has just started a turn (the caller plays
// "FinalBoss12" and skips the step that frame).
int gmBossFinalWallTurnCheck(GM_BOSS_FINAL_BODY_WORK* body);
// The hand attack's hand steps 1, 3 and 4 (gmBossFinalIsHandStep tests them).
void gmBossFinalHandStep1(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalHandStep3(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalHandStep4(GM_BOSS_FINAL_BODY_WORK* body);
// Records both feet's x positions (the walk block).
void gmBossFinalCaptureFeet(GM_BOSS_FINAL_BODY_WORK* body);

// Hands, effects.
GM_OBJ_WORK* gmBossFinalHandSpawn(GM_BOSS_FINAL_BODY_WORK* body, int32_t index);
void gmBossFinalEffBuild();
// The eight jet effects and the two jet-off effects.
void gmBossFinalJetsOn(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalJetsOff(GM_BOSS_FINAL_BODY_WORK* body);

// The creators of the boss's other objects.
GM_OBJ_WORK* gmBossFinalHandCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBossFinalTurretCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBossFinalPilotCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBossFinalFloorCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBossFinalCoverCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);

// ---- the attack states' pieces the other parts read ----

// The arms' recoil pose: start (the six arm overrides on, key 0) and one
// frame of it.
void gmBossFinalPoseStart(GM_BOSS_FINAL_BODY_WORK* body);
void gmBossFinalPoseStep(GM_BOSS_FINAL_BODY_WORK* body);
