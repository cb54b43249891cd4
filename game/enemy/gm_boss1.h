// The zone-1 boss: its data from the boss archive, the hidden spawner that
// makes the body and its two parts and ends the fight, the body's state
// machine and movement pieces, the weapon and rider parts, the shockwave,
// the debris of the broken weapon and the white screen flash.
#pragma once

#include <cstdint>

#include "game/enemy/gm_boss_fx.h"
#include "game/enemy/gm_boss_motion.h"
#include "game/enemy/gm_boss_node.h"
#include "game/enemy/gm_snm.h"
#include "game/include/gm_ene_com_work.h"
#include "game/include/gm_obj_model.h"

// The draw records of the boss's models (0 body, 1 weapon, 2 rider) and
// their count; null when no set is built.
extern GM_OBJ_MODEL* gmBoss1ModelSet;
extern int32_t gmBoss1ModelCount;

// Resource slots of the boss data.
enum : int32_t {
    GM_BOSS1_SLOT_BODY_MOTION = 779,
    GM_BOSS1_SLOT_WEAPON_MOTION = 780,
    GM_BOSS1_SLOT_RIDER_MOTION = 781,
    GM_BOSS1_SLOT_SHOCKWAVE = 782,
    GM_BOSS1_SLOT_SHOCKWAVE_SIDE = 783,
    GM_BOSS1_SLOT_SHOCKWAVE_FINAL = 784,
    GM_BOSS1_SLOT_EFFECT_MODELS = 785,
    GM_BOSS1_SLOT_EFFECT_TEXLIST = 786,
};

// Map types of the boss's objects.
enum : uint16_t {
    GM_BOSS1_TYPE_SPAWNER = 59,
    GM_BOSS1_TYPE_BODY = 343,
    GM_BOSS1_TYPE_WEAPON = 344,
    GM_BOSS1_TYPE_RIDER = 345,
};

// GM_BOSS1_SPAWNER_WORK::spawnFlag
enum : uint32_t {
    GM_BOSS1_SPAWN_LINKED = 0x1,  // the body holds both parts: the children start
    GM_BOSS1_SPAWN_FLOWN = 0x2,   // the defeated body has flown out
};

struct GM_BOSS1_SPAWNER_WORK {
    GM_ENE_COM_WORK com;
    int32_t bossLife;  // hits still to take
    uint32_t spawnFlag;
    int32_t childCount;  // live children: body, parts, shockwaves and their sides
    GM_OBJ_WORK* bodyObj;
    int32_t named;  // the missing model set was reported
};

// GM_BOSS1_BODY_WORK::bodyFlag
enum : uint32_t {
    GM_BOSS1_WEAPON_RIGID = 0x1,  // weapon carried with node 13's rotation; node 9 turn off
    GM_BOSS1_INVINCIBLE = 0x4,
    GM_BOSS1_DEFEATED = 0x8,
    GM_BOSS1_JET = 0x10,
    GM_BOSS1_WEAPON_HIDDEN = 0x20,
    GM_BOSS1_WEAPON_NO_HIT = 0x40,
    GM_BOSS1_ESCAPE_EFFECT = 0x100,
    GM_BOSS1_REQ_RIDER_SMOKE = 0x800000,
    GM_BOSS1_REQ_RIDER_TEXTURE = 0x1000000,
    GM_BOSS1_REQ_JET = 0x2000000,
    GM_BOSS1_REQ_BREAK = 0x4000000,
    GM_BOSS1_REQ_SHOCKWAVE = 0x8000000,
    GM_BOSS1_WEAPON_TOUCHED = 0x10000000,
    GM_BOSS1_REQ_RIDER_REACT = 0x20000000,
    GM_BOSS1_HIT_PENDING = 0x40000000,
    GM_BOSS1_LAST_HIT = 0x80000000,
};

// The explosion scatter of the defeat.
struct GM_BOSS1_DEBRIS {
    GM_OBJ_WORK* owner;
    int32_t mode;
    int32_t countdown;
    int32_t shortest;  // frames between explosions
    int32_t longest;
    FX32 centreX, centreY;
    FX32 width, height;
};

struct GM_BOSS1_SPEED_HOLD {
    int32_t active;
    int32_t countdown;
};

constexpr int GM_BOSS1_ANIM_OBJS = 3;  // body, weapon, rider
// The model draw flag under which its first texture-offset setting applies:
// the defeated body and rider read their textures shifted by half.
constexpr uint32_t GM_BOSS1_DRAW_TEX_OFFSET = 0x10000000;
constexpr int GM_BOSS1_BODY_ITEMS = 4;

struct GM_BOSS1_BODY_WORK {
    GM_ENE_COM_WORK com;
    GM_OBJ_MODEL model;
    int32_t state;
    int32_t prevState;
    GM_OBJ_WORK* spawner;
    GM_OBJ_PROC stateRoutine;
    uint32_t bodyFlag;
    int32_t motionIdx;
    uint16_t riderMotion;
    int32_t stepTimer;
    GM_SNM_WORK snm;  // the node hooks and the capture of nodes 13, 11, 2, 9
    int32_t captureIdx[GM_BOSS1_BODY_ITEMS];
    GM_NODE_XFORM_TABLE xform;  // one entry: node 9
    int32_t xformIdx;
    GM_BOSS_FOG_FLASH blink;
    int32_t cueTimer, cueActive, cueLeft;
    int32_t defOffTimer;
    int32_t dashLen, dashCount;
    uint16_t targetYaw, turnFrom;
    int32_t turnProgress, turnDelta, turnUnused, turnPhase, turnStep;
    FX32 swayBase;
    int32_t swayPhase, swayStep, swayCount;
    FX32 hoverY;
    GM_OBJ_VEC slamPoint;
    GM_OBJ_VEC arcTo, arcFrom;
    int32_t arcPhase;
    GM_BOSS1_DEBRIS debris;
    GM_OBJ_WORK* animObj[GM_BOSS1_ANIM_OBJS];
    GM_BOSS1_SPEED_HOLD speedHold[GM_BOSS1_ANIM_OBJS];
};

// GM_BOSS1_WEAPON_WORK::partFlag
enum : uint32_t { GM_BOSS1_WEAPON_OWN_BLEND = 0x1 };
constexpr int GM_BOSS1_WEAPON_ITEMS = 10;
constexpr int GM_BOSS1_WEAPON_PIECES = 9;

struct GM_BOSS1_WEAPON_WORK {
    GM_ENE_COM_WORK com;
    GM_OBJ_MODEL model;
    GM_OBJ_WORK* spawner;
    uint32_t partFlag;
    GM_SNM_WORK snm;  // nodes 11, 2-10
    int32_t captureIdx[GM_BOSS1_WEAPON_ITEMS];
    GM_NODE_XFORM_TABLE xform;  // nodes 2-10
    int32_t xformIdx[GM_BOSS1_WEAPON_PIECES];
};

// GM_BOSS1_RIDER_WORK::partFlag
enum : uint32_t {
    GM_BOSS1_RIDER_OWN_MOTION = 0x1,
    GM_BOSS1_RIDER_SMOKE = 0x2,
};

struct GM_BOSS1_RIDER_WORK {
    GM_ENE_COM_WORK com;
    GM_OBJ_MODEL model;
    GM_OBJ_WORK* spawner;
    uint32_t partFlag;
    int32_t ownMotion;
    GM_OBJ_PROC partRoutine;
};

// A debris piece of the broken weapon.
struct GM_BOSS1_PIECE {
    GM_BOSS_NODE_CTRL ctrl;
    int32_t pieceTimer;
    ZUS_QUATERNION spin;
    int32_t bigPiece;
};

// The screen flash's object.
struct GM_BOSS1_FLASH_WORK {
    GM_EFF_OBJ eff;
    GM_BOSS_FLASH flash;
};

// A shockwave or side effect: the spawner whose count it holds.
struct GM_BOSS1_WAVE_WORK {
    GM_EFF_OBJ eff;
    GM_OBJ_WORK* spawner;
    int32_t hitTimer;
};

// ---- tables (gm_boss1_table.cpp) ----

constexpr int GM_BOSS1_MOTION_ROWS = 13;
extern const GM_BOSS_MOTION_REC gmBoss1MotionTable[GM_BOSS1_MOTION_ROWS][GM_BOSS1_ANIM_OBJS];
extern const GM_BOSS_MOTION_REC gmBoss1RiderReactTable[2];

// ---- data and spawner ----

void gmBoss1Build();
void gmBoss1Flush();
GM_OBJ_WORK* gmBoss1SpawnerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss1BodyCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss1WeaponCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmBoss1RiderCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);

// 1 when the object is still in the object list and not dead: the links
// between boss objects are read only then.
int gmBoss1IsLive(const GM_OBJ_WORK* obj);
// A child's release: the spawner's count one lower (nothing once the
// spawner itself is gone).
void gmBoss1ChildEnded(GM_OBJ_WORK* spawner);

// ---- body ----

void gmBoss1SetState(GM_BOSS1_BODY_WORK* body, int32_t n);
void gmBoss1SetMotionRow(GM_BOSS1_BODY_WORK* body, int32_t row, int force);
void gmBoss1BodyDraw(GM_OBJ_WORK* obj);
void gmBoss1BodyDefend(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmBoss1TakeHit(GM_BOSS1_BODY_WORK* body);
// Facing left when x is at or right of the arena's middle.
void gmBoss1FaceBySide(GM_BOSS1_BODY_WORK* body);

// Movement pieces; the steps return 1 when done.
void gmBoss1TurnStart(GM_BOSS1_BODY_WORK* body, uint16_t target, int32_t frames, int positive);
int gmBoss1TurnStep(GM_BOSS1_BODY_WORK* body);
int gmBoss1StationStep(GM_BOSS1_BODY_WORK* body);
void gmBoss1SwayStart(GM_BOSS1_BODY_WORK* body);
int gmBoss1SwayStep(GM_BOSS1_BODY_WORK* body);
void gmBoss1LungeStart(GM_BOSS1_BODY_WORK* body);
int gmBoss1LungeStep(GM_BOSS1_BODY_WORK* body);
int gmBoss1ArcStep(GM_BOSS1_BODY_WORK* body);
int gmBoss1FleeStep(GM_BOSS1_BODY_WORK* body);
// The explosion scatter, once a frame.
void gmBoss1DebrisStep(GM_BOSS1_DEBRIS* debris);

// ---- parts and effects ----

GM_OBJ_WORK* gmBoss1Shockwave(GM_OBJ_WORK* weapon);
GM_OBJ_WORK* gmBoss1ShockwaveSide(GM_OBJ_WORK* shockwave, int facingRight);
void gmBoss1WeaponBreak(GM_OBJ_WORK* weapon);
void gmBoss1RiderReact(GM_BOSS1_RIDER_WORK* rider, int32_t row);
void gmBoss1RiderResume(GM_BOSS1_RIDER_WORK* rider);
GM_OBJ_WORK* gmBoss1ScreenFlash();
// The effects at the body's node 2 (boss effects 2-5).
GM_OBJ_WORK* gmBoss1NodeEffect(GM_BOSS1_BODY_WORK* body, int32_t kind, float x, float y, float z);

// Stage 16 lies 3456 pixels lower and fights with half the life.
int gmBoss1InFinalStage();
FX32 gmBoss1Height(int32_t pixels);
