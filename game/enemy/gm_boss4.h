// The zone-4 boss: its data from the boss archive, the module state every
// zone-4 boss object shares (the run camera's state, the ring and thrown
// objects' counters), the hidden spawner that makes the body, its mounted
// part and its ring balls, the scrolling run's camera with its looping
// window, and the body's state machine.
#pragma once

#include <cstdint>

#include "game/enemy/gm_boss_fx.h"
#include "game/enemy/gm_boss_motion.h"
#include "game/enemy/gm_boss_node.h"
#include "game/enemy/gm_snm.h"
#include "game/include/gm_ene_com_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_model.h"

// The draw records of the boss's models (0 body, 1 mounted part, 2 ring ball
// and drop, 3 bombs of kinds 0 and 1, 4 kind 2, 5 kind 3, 6 kind 4) and their
// count; null when no set is built.
constexpr int32_t GM_BOSS4_MODELS = 7;
extern GM_OBJ_MODEL* gmBoss4ModelSet;
extern int32_t gmBoss4ModelCount;

// The spawner, null while no zone-4 boss exists (its release clears it).
extern GM_OBJ_WORK* gmBoss4Spawner;

// Resource slots of the boss data.
enum : int32_t {
    GM_BOSS4_SLOT_BODY_MOTION = 806,
    GM_BOSS4_SLOT_PART_MOTION = 807,
    GM_BOSS4_SLOT_BOMB_MOTION = 808,
    GM_BOSS4_SLOT_EFFECT_TEXTURES = 809,
    GM_BOSS4_SLOT_EFFECT_TEXLIST = 810,
    GM_BOSS4_SLOT_EFFECT_FIRST = 811,  // 811-820: effect data
    GM_BOSS4_SLOT_BALL_BURST = 811,
    GM_BOSS4_SLOT_JET_PAIR = 817,
    GM_BOSS4_SLOT_DUST = 818,
    GM_BOSS4_SLOT_DEBRIS = 819,
    GM_BOSS4_SLOT_INTRO_PAIR = 820,
    GM_BOSS4_SLOT_EFFECT_LAST = 820,
};

// Map types of the boss's objects.
enum : uint16_t {
    GM_BOSS4_TYPE_SPAWNER = 56,
    GM_BOSS4_TYPE_BODY = 351,
    GM_BOSS4_TYPE_PART = 352,
    GM_BOSS4_TYPE_BALL = 353,
    GM_BOSS4_TYPE_DROP = 354,
    GM_BOSS4_TYPE_BOMB = 355,  // 355-359: bomb kinds 0-4
};

// ---- run state ----

enum : int32_t {
    GM_BOSS4_RUN_STOPPING = 0,
    GM_BOSS4_RUN_RUNNING = 1,
    GM_BOSS4_RUN_RUNNING_OUT = 2,
};
constexpr float GM_BOSS4_RUN_TAKE_MOTION = -100.0f;  // runSpeed: take the current motion

struct GM_BOSS4_RUN {
    int32_t runState;
    float runSpeed;    // px a frame
    int32_t runCamX;   // px
    int32_t runDelta;  // px the camera moved this frame, a loop jump included
    float runLead;     // px of look-ahead
    int32_t runActive;
    int32_t runReset;
    int32_t runLoopStart;
    int32_t runLoopEnd;
};
extern GM_BOSS4_RUN gmBoss4Run;

// ---- ring and thrown-object state (the balls', drops' and bombs' rules) ----

struct GM_BOSS4_RING {
    float ringRadius;  // 65..100 px
    int32_t ringAngle;
    int32_t ringTiltX, ringTiltZ;
    float ringTiltXSpeed, ringTiltZSpeed;  // degrees a frame
    int32_t ringTiltXDir, ringTiltZDir;
    float ringHold;
    int32_t ringGrowing;
    float ringPhaseTimer;
    int32_t ringCount;
    int32_t ringIndex;
    int32_t ringDropAll;
    int32_t ringCooldown;
    int32_t ringCoolMode;
    int32_t bombBlastAll;
    int32_t bombGuard;
    int32_t throwIndex;
    int32_t dropIndex;
};
extern GM_BOSS4_RING gmBoss4Ring;

// ---- spawner ----

// GM_BOSS4_SPAWNER_WORK::spawnFlag
enum : uint32_t {
    GM_BOSS4_SPAWN_READY = 0x1,  // the children exist: the fight may start
    GM_BOSS4_SPAWN_LEFT = 0x2,   // the body has left the stage
};

struct GM_BOSS4_SPAWNER_WORK {
    GM_ENE_COM_WORK com;
    int32_t bossLife;
    uint32_t spawnFlag;
    GM_OBJ_WORK* bodyObj;
    int32_t childCount;
    int32_t named;  // the missing model set was reported
};

// ---- body ----

// GM_BOSS4_BODY_WORK::bodyFlag
enum : uint32_t {
    GM_BOSS4_DEFEATED = 0x8,
    GM_BOSS4_JETS = 0x10,
    GM_BOSS4_INTRO_A = 0x20,  // set through the intro
    GM_BOSS4_INTRO_B = 0x40,
    GM_BOSS4_JET_PAIR = 0x100,
    GM_BOSS4_INTRO_PAIR = 0x200,
    GM_BOSS4_DUST = 0x400,
    GM_BOSS4_RISING = 0x800,
    GM_BOSS4_FALLING = 0x1000,
    GM_BOSS4_REQ_INTRO_PAIR = 0x80000,
    GM_BOSS4_REQ_JET_PAIR = 0x100000,
    GM_BOSS4_PART_THROW_1 = 0x200000,
    GM_BOSS4_PART_THROW_2 = 0x400000,
    GM_BOSS4_ESCAPE = 0x800000,
    GM_BOSS4_PART_TRANSLUCENT = 0x1000000,
    GM_BOSS4_REQ_JETS = 0x2000000,
    GM_BOSS4_PART_TURN = 0x10000000,
    GM_BOSS4_HIT_TAKEN = 0x20000000,
    GM_BOSS4_HIT_PENDING = 0x40000000,
    GM_BOSS4_DEFEAT_PENDING = 0x80000000,
};

// The debris spawner of the defeat (kind 0 or 5).
struct GM_BOSS4_DEBRIS {
    GM_OBJ_WORK* owner;
    int32_t kind;
    int32_t countdown;
    int32_t interval;
    FX32 centreX, centreY;
    FX32 width, height;
};

struct GM_BOSS4_GLIDE {
    FX32 x, y, z;
    FX32 fromX, fromY, fromZ;
    FX32 toX, toY, toZ;
    int32_t step;
    int32_t length;
    int32_t cosine;  // 0 linear
};

struct GM_BOSS4_TURN {
    int32_t facing;  // 1 left, 0 right
    uint16_t yaw;
    uint16_t startYaw;
    int32_t phase;  // 0..0x7FFF
    int32_t change;
    int32_t phaseStep;
};

struct GM_BOSS4_SWAY {
    int32_t side;
    FX32 baseX;
    int32_t phase;
    int32_t phaseStep;
    int32_t framesLeft;
};

constexpr int GM_BOSS4_ANIM_OBJS = 2;  // body, mounted part
constexpr int GM_BOSS4_BODY_ITEMS = 6;
constexpr int GM_BOSS4_BODY_NODES = 5;

struct GM_BOSS4_BODY_WORK {
    GM_ENE_COM_WORK com;
    GM_OBJ_MODEL model;
    int32_t state;
    int32_t prevState;
    GM_OBJ_WORK* spawnerObj;
    GM_OBJ_PROC stateRoutine;
    uint32_t bodyFlag;
    int32_t motionIdx;
    int32_t partReturnRow;
    int32_t countdown;
    int32_t followCount;
    GM_SNM_WORK snm;                          // nodes 2, 7, 6, 5, 10
    int32_t captureIdx[GM_BOSS4_BODY_NODES];  // their items
    GM_NODE_XFORM_TABLE xform;                // one entry, node 0, left disabled
    GM_BOSS_FOG_FLASH blink;
    GM_BOSS4_GLIDE glide;
    GM_BOSS4_TURN turn;
    FX32 restY;
    GM_BOSS4_SWAY sway;
    int32_t invTimer;
    GM_BOSS4_DEBRIS debris[2];
    GM_OBJ_WORK* animObj[GM_BOSS4_ANIM_OBJS];
    int32_t atkOffCount;
    GM_OBJ_WORK* atkOffObj;
    GM_BOSS_FLASH flash;
    int32_t riseCount;
    FX32 riseSpeed;
    // The sub-steps of the longer states.
    int32_t step;
    int32_t slideFrom, slideTo, slideStep;  // px, px, step of 720
};

// The part's work as far as the body reads it (its own-motion flag).
enum : uint32_t {
    GM_BOSS4_PART_OWN_MOTION = 0x1,
    GM_BOSS4_PART_EFFECT = 0x2,
};
constexpr int GM_BOSS4_PART_ITEMS = 4;

struct GM_BOSS4_PART_WORK {
    GM_ENE_COM_WORK com;
    GM_OBJ_MODEL model;
    uint32_t partFlag;
    int32_t ownMotion;
    GM_BOSS4_TURN turn;
    GM_SNM_WORK snm;  // nodes 9 and 6 among its 4 items
    GM_OBJ_PROC partRoutine;
};

// The fog flash with parameters: cycles, first delay, a cycle of s + 1
// frames, a pause between cycles, a colour.
struct GM_BOSS4_FOG_FLASH {
    int32_t active;
    int32_t cycles;
    int32_t delay;
    int32_t step;  // ANGLE16 a frame
    int32_t pause;
    int32_t phase;
    float colour[3];
};
void gmBoss4FogFlashStart(GM_BOSS4_FOG_FLASH* flash, int32_t cycles, int32_t delay, int32_t frames,
                          int32_t pause, const float colour[3]);
// Once a frame on the object's model; 1 when none runs any more.
int gmBoss4FogFlashStep(GM_BOSS4_FOG_FLASH* flash, GM_OBJ_WORK* obj);

struct GM_BOSS4_BALL_WORK {
    GM_ENE_COM_WORK com;
    GM_OBJ_MODEL model;
    int32_t ballType;  // 0 ring ball, 1 drop
    int32_t ballTimer;
    int32_t ballPending;
    int32_t ballSlot;
    GM_BOSS4_FOG_FLASH blink;
    int32_t dropKind;
    int32_t ballLife;
    int32_t destroyed;
};

// GM_BOSS4_BOMB_WORK::bombFlag
enum : uint32_t {
    GM_BOSS4_BOMB_READY = 0x20000000,  // on the ground, ready to hop
    GM_BOSS4_BOMB_EXPLODE = 0x40000000,
};

struct GM_BOSS4_BOMB_WORK {
    GM_ENE_COM_WORK com;
    GM_OBJ_MODEL model;
    int32_t bombKind;
    uint32_t bombFlag;
    int32_t fuse;
    int32_t fuseOn;
    GM_BOSS4_FOG_FLASH blink;
    GM_BOSS4_TURN turn;
    GM_SNM_WORK snm;
    int32_t pause;
    FX32 savedVelX;
    int32_t bombLife;
    int32_t inAir;
    int32_t boxesSet;
    int32_t exploded;
};

// One bomb kind: model record, gravity, hop speeds, pause on landing and the
// slot of its explosion.
struct GM_BOSS4_BOMB_KIND {
    int32_t model;
    FX32 gravity;
    FX32 hopX;  // 0 for kind 0 (toward the player) and kind 4 (none)
    FX32 hopY;
    int32_t pause;
    int32_t explosionSlot;
};

// ---- tables (gm_boss4_table.cpp) ----

extern const GM_BOSS_MOTION_REC gmBoss4PartOwnTable[5];
extern const int8_t gmBoss4DropKindTables[5][20];  // A-E
extern const int8_t gmBoss4ThrowSpeedTable[20];    // 1: -1.0 px, 0: -2.0 px
extern const GM_BOSS4_BOMB_KIND gmBoss4BombKinds[5];

constexpr int GM_BOSS4_MOTION_ROWS = 11;
extern const GM_BOSS_MOTION_REC gmBoss4MotionTable[GM_BOSS4_MOTION_ROWS][GM_BOSS4_ANIM_OBJS];

// ---- data, spawner and run ----

void gmBoss4Build();
void gmBoss4Flush();
GM_OBJ_WORK* gmBoss4SpawnerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss4BodyCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);

// Starts the run camera (runSpeed -100, state 1, runCamX 0, the camera's
// routine, runActive); without `keepLead` the look-ahead starts at 0.
void gmBoss4RunStart(int keepLead);
// One step toward the run's end: 1 becomes 2, 2 becomes 0; runDelta 0.
void gmBoss4RunOut();
// runDelta as FX32, rounded half away from zero.
FX32 gmBoss4RunShift();
// 1 in stage 16 with the boss.
int gmBoss4IsFinal();
// Camera 0's routine during the run.
void gmBoss4RunCamera(OBJ_CAMERA_WORK* camera);
// Puts the run state back to its values at program start.
void gmBoss4RunResetState();

// 1 when the object is in the object list and not dead.
int gmBoss4IsLive(const GM_OBJ_WORK* obj);
// The spawner's work while it lives, else null.
GM_BOSS4_SPAWNER_WORK* gmBoss4LiveSpawner();
// A child's release: the spawner's count one lower (nothing once it is gone).
void gmBoss4ChildEnded();
// A child made: the spawner's count one higher.
void gmBoss4ChildMade();

// ---- body ----

void gmBoss4SetState(GM_BOSS4_BODY_WORK* body, int32_t n);
void gmBoss4SetMotion(GM_BOSS4_BODY_WORK* body, int32_t row, int force);
void gmBoss4Damage(GM_BOSS4_BODY_WORK* body);
void gmBoss4BodyDefend(GM_HIT_RECT* self, GM_HIT_RECT* other);
// The bounce of a player that touched the boss, a ring ball or a bomb.
void gmBoss4PlayerBounce(GM_OBJ_WORK* player);
// The turn: starts toward facing the player over n frames; steps (1 at its end).
void gmBoss4TurnToPlayer(GM_BOSS4_BODY_WORK* body, int32_t frames);
int gmBoss4TurnStep(GM_BOSS4_TURN* turn);
// The glide: from the current position to (x, y, z) over n frames; steps.
void gmBoss4GlideStart(GM_BOSS4_BODY_WORK* body, FX32 x, FX32 y, FX32 z, int32_t frames,
                       int cosine);
int gmBoss4GlideStep(GM_BOSS4_BODY_WORK* body);
// The slide between the walls: x at step t of 720 from a to b (px).
FX32 gmBoss4SlideX(int32_t a, int32_t b, int32_t t);

// ---- the module's effects and thrown objects ----

// A child effect of the parent from the effect data in `slot` (textures of
// slots 809/810), the play mode set; at `position` when given; on the node
// `item` of the capture block every frame when given (rotation in degrees);
// `bit` set in *flagWord at creation, the emission stopped once it clears,
// cleared when the effect dies (only while the owner lives). It rides the run
// and dies at its animation's end.
GM_OBJ_WORK* gmBoss4EffectCreate(GM_OBJ_WORK* parent, int32_t slot, const GM_OBJ_VEC* position,
                                 int32_t playMode, GM_SNM_WORK* capture, int32_t item,
                                 const ZUS_VECTOR* rotation, uint32_t* flagWord, uint32_t bit);
// One step of a debris spawner.
void gmBoss4DebrisStep(GM_BOSS4_DEBRIS* debris);
// The ring's motion, once a frame, at w degrees a frame.
void gmBoss4RingMotion(float w);
// Resets the ring and thrown-object state as the build does.
void gmBoss4RingReset();
// A drop thrown from the mounted part's node (9 or 6).
GM_OBJ_WORK* gmBoss4ThrowDrop(GM_BOSS4_BODY_WORK* body, int32_t node);
// The kind (1-4) of the next drop by life and stage; moves dropIndex on.
int32_t gmBoss4NextDropKind(int32_t life);
GM_OBJ_WORK* gmBoss4PartCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss4BallCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss4DropCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss4BombCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
