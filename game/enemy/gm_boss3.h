// The zone-3 boss: its data from the boss archive, the hidden spawner that
// makes the body and its mounted part and ends the fight, the body's chase
// along the waypoints and its pillar-arena state machine, and the mounted
// part that rides on the body's node 2.
#pragma once

#include <cstdint>

#include "game/enemy/gm_boss_fx.h"
#include "game/enemy/gm_boss_motion.h"
#include "game/enemy/gm_snm.h"
#include "game/include/gm_ene_com_work.h"
#include "game/include/gm_obj_model.h"

// The draw records of the boss's models (0 body, 1 mounted part) and their
// count; null when no set is built.
extern GM_OBJ_MODEL* gmBoss3ModelSet;
extern int32_t gmBoss3ModelCount;

enum : int32_t {
    GM_BOSS3_SLOT_BODY_MOTION = 804,
    GM_BOSS3_SLOT_PART_MOTION = 805,
};

enum : uint16_t {
    GM_BOSS3_TYPE_SPAWNER = 57,
    GM_BOSS3_TYPE_PILLAR_CTRL = 279,
    GM_BOSS3_TYPE_BODY = 349,
    GM_BOSS3_TYPE_PART = 350,
};

// The model draw flag that lets the draw state's texture offset act (the
// defeated texture of body and part).
constexpr uint32_t GM_BOSS3_DRAW_TEX_OFFSET = 0x10000000;

// GM_BOSS3_SPAWNER_WORK::spawnFlag
enum : uint32_t {
    GM_BOSS3_SPAWN_LINKED = 0x1,  // both children exist: the fight may start
    GM_BOSS3_SPAWN_FLOWN = 0x2,   // the defeated body has flown out
};

struct GM_BOSS3_SPAWNER_WORK {
    GM_ENE_COM_WORK com;
    int32_t bossLife;
    uint32_t spawnFlag;
    GM_OBJ_WORK* bodyObj;
    int32_t childCount;
    int32_t named;  // the missing model set was reported
};

// GM_BOSS3_BODY_WORK::bodyFlag
enum : uint32_t {
    GM_BOSS3_INVINCIBLE = 0x1,
    GM_BOSS3_TRAVEL = 0x2,                 // the travel effect exists
    GM_BOSS3_REQ_ESCAPE = 0x800000,        // the mounted part reacts to the escape
    GM_BOSS3_REQ_TEXTURE = 0x1000000,      // the mounted part takes the defeated texture
    GM_BOSS3_REQ_TRAVEL = 0x2000000,       // the main routine makes the travel effect
    GM_BOSS3_EXPLODED = 0x8000000,         // the final explosion has happened
    GM_BOSS3_REQ_PART_HIT = 0x20000000,    // the mounted part reacts to a hit
    GM_BOSS3_HIT_PENDING = 0x40000000,     // the main routine starts the fog flash
    GM_BOSS3_DEFEAT_PENDING = 0x80000000,  // the main routine enters the defeat
};

// The explosion scatter of the defeat.
struct GM_BOSS3_DEBRIS {
    GM_OBJ_WORK* owner;
    int32_t countdown;
    int32_t shortest;  // frames between explosions
    int32_t longest;
    FX32 centreX, centreY;
    FX32 width, height;
};

constexpr int GM_BOSS3_ANIM_OBJS = 2;  // body, mounted part
constexpr int32_t GM_BOSS3_NODE = 2;   // where the part and the effects sit

struct GM_BOSS3_BODY_WORK {
    GM_ENE_COM_WORK com;
    GM_OBJ_MODEL model;
    GM_OBJ_WORK* spawner;
    GM_OBJ_WORK* animObj[GM_BOSS3_ANIM_OBJS];
    int32_t state;
    int32_t prevState;
    GM_OBJ_PROC stateRoutine;
    uint32_t bodyFlag;
    int32_t motionIdx;
    int32_t pattern;
    uint16_t targetYaw;
    GM_OBJ_VEC moveFrom, moveTo;
    float moveTime, moveLen;
    uint16_t turnFrom;
    int32_t turnDelta;
    float turnTime, turnLen;
    GM_SNM_WORK snm;  // one item: node 2
    int32_t captureIdx;
    GM_BOSS_FOG_FLASH blink;
    int32_t defOffTimer;
    int32_t invTimer;
    GM_BOSS_FLASH flash;
    GM_BOSS3_DEBRIS debris;
    int32_t countdown;  // the current step's frames
};

// GM_BOSS3_PART_WORK::partFlag
enum : uint32_t {
    GM_BOSS3_PART_OWN_MOTION = 0x1,
    GM_BOSS3_PART_SMOKE = 0x2,
};

struct GM_BOSS3_PART_WORK {
    GM_ENE_COM_WORK com;
    GM_OBJ_MODEL model;
    GM_OBJ_WORK* spawner;
    int32_t ownMotion;
    uint32_t partFlag;
    GM_OBJ_PROC partRoutine;
};

// ---- tables (gm_boss3_table.cpp) ----

constexpr int GM_BOSS3_MOTION_ROWS = 9;
constexpr int GM_BOSS3_PATTERNS = 7;
constexpr int GM_BOSS3_LIFE_BANDS = 4;
extern const GM_BOSS_MOTION_REC gmBoss3MotionTable[GM_BOSS3_MOTION_ROWS][GM_BOSS3_ANIM_OBJS];
extern const GM_BOSS_MOTION_REC gmBoss3PartOwnTable[3];
extern const int32_t gmBoss3FirstStep[GM_BOSS3_PATTERNS];   // px
extern const int32_t gmBoss3SecondStep[GM_BOSS3_PATTERNS];  // px
extern const int32_t gmBoss3PillarUnits[GM_BOSS3_PATTERNS];
// Percent per pattern; bands life 7-8, 5-6, 3-4, 1-2.
extern const int32_t gmBoss3PatternWeights[GM_BOSS3_LIFE_BANDS][GM_BOSS3_PATTERNS];

// ---- data and spawner ----

void gmBoss3Build();
void gmBoss3Flush();
GM_OBJ_WORK* gmBoss3SpawnerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss3BodyCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss3PartCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);

// The arena pillar controller (first gimmick of a type-279 record), or null.
GM_OBJ_WORK* gmBoss3FindPillarCtrl();
// Marks the controller's record (byte 11 bit 0) and lowers its second shutter.
void gmBoss3LowerExitShutter(GM_OBJ_WORK* controller);

// 1 when the object is in the object list and not dead.
int gmBoss3IsLive(const GM_OBJ_WORK* obj);
// A child's release: the spawner's count one lower while the spawner is listed.
void gmBoss3ChildEnded(GM_OBJ_WORK* spawner);
int gmBoss3InFinalStage();

// ---- body ----

void gmBoss3SetState(GM_BOSS3_BODY_WORK* body, int32_t n);
void gmBoss3SetMotion(GM_BOSS3_BODY_WORK* body, int32_t row, int force);
void gmBoss3BodyDefend(GM_HIT_RECT* self, GM_HIT_RECT* other);

// The pattern of a draw r (0-99) at the life: the first whose running
// weight sum exceeds r, pattern 0 when none.
int32_t gmBoss3PickPattern(int32_t life, int32_t r);
// The chase speed factor (4096 = 1) at the life; doubled when asked.
int32_t gmBoss3ChaseFactor(int32_t life, int doubled);
// The countdown after the pillar wait when the second step is 0, and after
// the second step's move (`moveLen` frames) when it is not; W the wait.
int32_t gmBoss3PillarWaitNoStep(int32_t pattern, float k);
int32_t gmBoss3PillarWaitAfterStep(int32_t pattern, float k, int32_t moveLen, int32_t wait);

// Movement pieces; the steps return the frames left.
void gmBoss3TurnStart(GM_BOSS3_BODY_WORK* body, int faceRight);
int32_t gmBoss3TurnStep(GM_BOSS3_BODY_WORK* body);
void gmBoss3MoveStart(GM_BOSS3_BODY_WORK* body, const GM_OBJ_VEC& target);
int32_t gmBoss3MoveStep(GM_BOSS3_BODY_WORK* body);
void gmBoss3ChaseMove(GM_OBJ_WORK* obj);
void gmBoss3DebrisStep(GM_BOSS3_DEBRIS* debris);

// ---- mounted part ----

void gmBoss3PartOwnMotion(GM_BOSS3_PART_WORK* part, int32_t row);
void gmBoss3PartResume(GM_BOSS3_PART_WORK* part);
