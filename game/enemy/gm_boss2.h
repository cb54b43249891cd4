// The zone-2 boss: its data from the boss archive, the hidden spawner that
// makes the body and the rider and ends the fight, the body's state machine
// (patrol, claw grab and carry, bombs, rage, hovers and route dashes, defeat
// and escape) with its movement pieces, the rider part, the bombs and their
// shots, and the boss's effect objects.
#pragma once

#include <cstdint>

#include "game/enemy/gm_boss_fx.h"
#include "game/enemy/gm_boss_motion.h"
#include "game/enemy/gm_boss_node.h"
#include "game/enemy/gm_snm.h"
#include "game/include/gm_ene_com_work.h"
#include "game/include/gm_obj_model.h"

struct GS_SE_PLAYER;

// The draw records of the boss's models (0 bomb, 1 body, 2 rider) and their
// count; null when no set is built.
extern GM_OBJ_MODEL* gmBoss2ModelSet;
extern int32_t gmBoss2ModelCount;

// Resource slots of the boss data.
enum : int32_t {
    GM_BOSS2_SLOT_BODY_MOTION = 787,
    GM_BOSS2_SLOT_BODY_MATERIAL = 788,
    GM_BOSS2_SLOT_RIDER_MOTION = 789,
    GM_BOSS2_SLOT_RAGE_A = 790,
    GM_BOSS2_SLOT_RAGE_B = 791,
    GM_BOSS2_SLOT_RAGE_C = 792,
    GM_BOSS2_SLOT_LANDING = 793,
    GM_BOSS2_SLOT_SHOT = 794,
    GM_BOSS2_SLOT_ROUTE_1 = 795,    // filled when first made
    GM_BOSS2_SLOT_ROUTE_2 = 796,    // filled when first made
    GM_BOSS2_SLOT_ROUTE_END = 797,  // filled when first made
    GM_BOSS2_SLOT_EFFECT_TEX = 798,
    GM_BOSS2_SLOT_EFFECT_TEXLIST = 799,
    GM_BOSS2_SLOT_ROUTE_MODEL = 800,
    GM_BOSS2_SLOT_ROUTE_MODEL_DATA = 801,
    GM_BOSS2_SLOT_ROUTE_TEX = 802,
    GM_BOSS2_SLOT_ROUTE_TEXLIST = 803,
};

// Map types of the boss's objects and of what it looks for in the arena.
enum : uint16_t {
    GM_BOSS2_TYPE_SPAWNER = 58,
    GM_BOSS2_TYPE_START_SHUTTER = 261,
    GM_BOSS2_TYPE_END_SHUTTER = 262,
    GM_BOSS2_TYPE_BODY = 346,
    GM_BOSS2_TYPE_RIDER = 347,
    GM_BOSS2_TYPE_BOMB = 348,
};

// GM_BOSS2_SPAWNER_WORK::spawnFlag
enum : uint32_t {
    GM_BOSS2_SPAWN_LINKED = 0x1,  // the body holds both animated objects: the children start
    GM_BOSS2_SPAWN_FLOWN = 0x2,   // the defeated body has flown out
};

struct GM_BOSS2_SPAWNER_WORK {
    GM_ENE_COM_WORK com;
    int32_t bossLife;  // hits still to take
    uint32_t spawnFlag;
    GM_OBJ_WORK* bodyObj;
    int32_t childCount;  // live children: body, rider, bombs, shots and effects
    int32_t named;       // the missing model set was reported
};

// GM_BOSS2_BODY_WORK::bodyFlag
enum : uint32_t {
    GM_BOSS2_INVINCIBLE = 0x1,
    GM_BOSS2_JET = 0x2,
    GM_BOSS2_RAGE_EFFECTS = 0x4,
    GM_BOSS2_HOLDING = 0x8,
    GM_BOSS2_PASS_USED = 0x10,  // a grab or bomb was made on this pass
    GM_BOSS2_ROUTE_EFFECTS = 0x20,
    GM_BOSS2_RIDER_HIDDEN = 0x40,
    GM_BOSS2_REQ_BOMB_FALL = 0x400000,
    GM_BOSS2_REQ_RIDER_SMOKE = 0x800000,
    GM_BOSS2_REQ_RIDER_TEXTURE = 0x1000000,
    GM_BOSS2_REQ_JET = 0x2000000,
    GM_BOSS2_PLAYER_TOUCHED = 0x10000000,  // a box of the boss met the player: the rider laughs
    GM_BOSS2_REQ_RIDER_HURT = 0x20000000,
    GM_BOSS2_REQ_HIT = 0x40000000,
    GM_BOSS2_REQ_DEFEAT = 0x80000000,
};

// The body's user word during a route dash (read by the bumper blocks).
constexpr uint32_t GM_BOSS2_USER_DASHING = 0x1;

// The explosion scatter of the defeat.
struct GM_BOSS2_DEBRIS {
    GM_OBJ_WORK* owner;
    int32_t countdown;
    int32_t shortest;  // frames between explosions
    int32_t longest;
    FX32 centreX, centreY;
    FX32 width, height;
};

constexpr int GM_BOSS2_ANIM_OBJS = 2;  // body, rider
constexpr int GM_BOSS2_BODY_ITEMS = 15;
constexpr int GM_BOSS2_CLAW_NODES = 13;  // nodes 3-15
// Capture items (request order: nodes 2, 20, 3-15).
enum : int32_t {
    GM_BOSS2_ITEM_NODE2 = 0,
    GM_BOSS2_ITEM_BOMB = 1,
    GM_BOSS2_ITEM_CLAW = 2,  // node 3; node n (3-15) is item n - 1
};

struct GM_BOSS2_BODY_WORK {
    GM_ENE_COM_WORK com;
    GM_OBJ_MODEL model;
    GM_OBJ_WORK* animObj[GM_BOSS2_ANIM_OBJS];
    int32_t state;
    int32_t prevState;
    GM_OBJ_PROC stateRoutine;
    uint32_t bodyFlag;
    int32_t motionIdx;
    float clawLen;  // pixels, 0 up to -60 down
    GM_HIT_RECT grabRect;
    int32_t mashCount;
    int32_t swingAngle;  // degrees
    int32_t swingSpeed;
    uint32_t swingPasses;
    int32_t hoverTimer;
    int32_t routeSet, routeRow, waypoint;
    uint16_t targetYaw;
    GM_OBJ_VEC easeFrom, easeTo;
    float easeTime, easeLen;
    uint16_t turnFrom;
    int32_t turnDelta;
    float turnTime, turnLen;
    GM_SNM_WORK snm;  // the node hooks and the capture of nodes 2, 20, 3-15
    int32_t captureIdx[GM_BOSS2_BODY_ITEMS];
    GM_NODE_XFORM_TABLE xform;  // nodes 3-15
    int32_t xformIdx[GM_BOSS2_CLAW_NODES];
    GM_BOSS_FOG_FLASH blink;
    int32_t defOffTimer;
    int32_t invTimer;
    GM_BOSS_FLASH flash;
    GM_BOSS2_DEBRIS debris;
    GS_SE_PLAYER* sePlayer;
    GM_OBJ_WORK* spawner;
    int32_t stepTimer;  // frames within the current step of a state
    int32_t stepNo;
};

// GM_BOSS2_RIDER_WORK::partFlag
enum : uint32_t {
    GM_BOSS2_RIDER_OWN_MOTION = 0x1,
    GM_BOSS2_RIDER_SMOKE = 0x2,
};

struct GM_BOSS2_RIDER_WORK {
    GM_ENE_COM_WORK com;
    GM_OBJ_MODEL model;
    int32_t ownMotion;
    uint32_t partFlag;
    GM_OBJ_PROC partRoutine;
    GM_OBJ_WORK* spawner;
};

struct GM_BOSS2_BOMB_WORK {
    GM_ENE_COM_WORK com;
    GM_OBJ_MODEL model;
    GM_BOSS_FOG_FLASH blink;
    GM_OBJ_PROC bombRoutine;
    GM_OBJ_WORK* spawner;
    int32_t fuse;
};

// An effect object of the boss; `spawner` is set when it counts in the
// spawner's childCount.
struct GM_BOSS2_EFFECT_WORK {
    GM_EFF_OBJ eff;
    GM_OBJ_WORK* spawner;
    int32_t item;  // capture item of the body it stands at
    int32_t timer;
    int32_t dieAtEnd;
};

// A claw piece at the defeat.
struct GM_BOSS2_PIECE {
    GM_BOSS_NODE_CTRL ctrl;
    int32_t pieceTimer;
};

// A waypoint in units of 32 pixels from the arena centre.
struct GM_BOSS2_POINT {
    int8_t x, y;
};
constexpr int GM_BOSS2_ROUTE_SETS = 3;
constexpr int GM_BOSS2_ROUTE_ROWS = 3;
constexpr int GM_BOSS2_ROUTE_POINTS = 7;

// ---- tables (gm_boss2_table.cpp) ----

constexpr int GM_BOSS2_MOTION_ROWS = 19;
extern const GM_BOSS_MOTION_REC gmBoss2MotionTable[GM_BOSS2_MOTION_ROWS][GM_BOSS2_ANIM_OBJS];
extern const GM_BOSS_MOTION_REC gmBoss2RiderReactTable[3];
extern const GM_BOSS2_POINT gmBoss2Route[GM_BOSS2_ROUTE_SETS][GM_BOSS2_ROUTE_ROWS]
                                        [GM_BOSS2_ROUTE_POINTS];
// A rage effect: slot, rotation z, node, dies at its animation end (2: after
// 64 frames, 4 px higher).
struct GM_BOSS2_RAGE_ROW {
    int32_t slot;
    int32_t rotZ;
    int32_t node;
    int32_t dieAtEnd;
};
constexpr int GM_BOSS2_RAGE_EFFECTS_COUNT = 7;
extern const GM_BOSS2_RAGE_ROW gmBoss2RageTable[GM_BOSS2_RAGE_EFFECTS_COUNT];

// ---- data and spawner (gm_boss2.cpp) ----

void gmBoss2Build();
void gmBoss2Flush();
GM_OBJ_WORK* gmBoss2SpawnerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss2FindStartShutter();
GM_OBJ_WORK* gmBoss2FindEndShutter();
// gmBoss2IsBodyMoving: gm_boss.h (gm_boss2_moving.cpp).
// 1 when the model set holds the three records, all built.
int gmBoss2SetUsable();
// A child's release: the spawner's count one lower (nothing once the
// spawner itself is gone); a child made: one higher.
void gmBoss2ChildEnded(GM_OBJ_WORK* spawner);
void gmBoss2ChildMade(GM_OBJ_WORK* spawner);
int gmBoss2InFinalStage();
// The object's own record of set record n with the slot's motions (none for
// -1), blend step 0.125.
void gmBoss2AttachModel(GM_OBJ_WORK* obj, GM_OBJ_MODEL* record, int32_t n, int32_t motionSlot);

// ---- body (gm_boss2_body.cpp) ----

GM_OBJ_WORK* gmBoss2BodyCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmBoss2BodyDraw(GM_OBJ_WORK* obj);
void gmBoss2BodyDefend(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmBoss2TakeHit(GM_BOSS2_BODY_WORK* body);
void gmBoss2SetState(GM_BOSS2_BODY_WORK* body, int32_t n);
void gmBoss2SetMotionRow(GM_BOSS2_BODY_WORK* body, int32_t row, int force);

// Movement pieces; the steps return the frames left.
int32_t gmBoss2EaseStep(GM_BOSS2_BODY_WORK* body);
void gmBoss2EaseToX(GM_BOSS2_BODY_WORK* body, FX32 x);
void gmBoss2TurnStart(GM_BOSS2_BODY_WORK* body, uint16_t target, int32_t frames, int positive);
int32_t gmBoss2TurnStep(GM_BOSS2_BODY_WORK* body);
void gmBoss2SetClaw(GM_BOSS2_BODY_WORK* body, float length);
int gmBoss2CanGrab(GM_BOSS2_BODY_WORK* body);
void gmBoss2AimAt(GM_BOSS2_BODY_WORK* body, FX32 x, FX32 y, float speed);
void gmBoss2SwingStep(GM_BOSS2_BODY_WORK* body);
void gmBoss2MashStep(GM_BOSS2_BODY_WORK* body);
// The route after the current one; the last waypoint of a row.
void gmBoss2ChooseRoute(GM_BOSS2_BODY_WORK* body);
int32_t gmBoss2LastWaypoint(int32_t set, int32_t row);
void gmBoss2DebrisStep(GM_BOSS2_DEBRIS* debris);
void gmBoss2ClawBreak(GM_BOSS2_BODY_WORK* body);

// ---- rider, bomb and effects (gm_boss2_part.cpp) ----

GM_OBJ_WORK* gmBoss2RiderCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss2BombCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmBoss2RiderReact(GM_BOSS2_RIDER_WORK* rider, int32_t row);
void gmBoss2RiderResume(GM_BOSS2_RIDER_WORK* rider);
GM_OBJ_WORK* gmBoss2EffectCreate(int32_t slot, int32_t mode, GM_OBJ_WORK* parent, int32_t rotZ,
                                 float x, float y, float z);
GM_OBJ_WORK* gmBoss2JetEffect(GM_BOSS2_BODY_WORK* body);
void gmBoss2RageEffects(GM_BOSS2_BODY_WORK* body);
void gmBoss2RouteEffects(GM_BOSS2_BODY_WORK* body);
GM_OBJ_WORK* gmBoss2RouteEndEffect(GM_BOSS2_BODY_WORK* body);
GM_OBJ_WORK* gmBoss2LandingEffect(GM_OBJ_WORK* bomb);
GM_OBJ_WORK* gmBoss2Shot(GM_OBJ_WORK* bomb, float xSpeed);
// Boss effects 5 and 3 of the defeat (and any other) at the body's node 2.
GM_OBJ_WORK* gmBoss2NodeEffect(GM_BOSS2_BODY_WORK* body, int32_t kind, float z);
