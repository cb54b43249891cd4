// What the enemy kinds share: each kind's model sets, built and released with
// the stage; the creator prologue (the common object, the kind's model and
// motions, facing and patrol bounds from the map record); the patrol step
// and turn; the player tests; the shared random numbers; and the child
// effect that stands on a captured node of its parent's model.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/enemy/gm_ene_kind_table.h"
#include "game/include/gm_ene_com_work.h"
#include "game/include/gm_obj_model.h"
#include "game/stage/gm_stage_build.h"

constexpr FX32 GM_ENE_PIXEL = 4096;

// ---- model sets ----

// A kind's holder: the draw records of its sets (two for the spike ball and
// the glass enemy), empty until its build and again after its release.
struct GM_ENE_KIND_SETS {
    GM_MODEL_SET sets[2];
    bool named;  // the line of a declined creation was given (once per kind)
};
extern GM_ENE_KIND_SETS gmEneKindSets[GM_ENE_KIND_COUNT];

// Draw record n of set s of a kind; null (with one line per kind) when the
// set was not built or holds no record n.
const GM_OBJ_MODEL* gmEneKindModel(int32_t kind, int32_t set, int32_t n);

// ---- the creator prologue ----

// The head of every kind's work: the common work, then the kind's model record.
struct GM_ENE_KIND_WORK {
    GM_ENE_COM_WORK com;
    GM_OBJ_MODEL model;
};

// The object of a kind's record with a work of workSize bytes (the kind's
// struct): model n of set s copied into the work's model record (shared
// data), motion bank 0 bound to the kind's motion slot (queued while the model
// builds), facing from record flag 0x1 (clear: facing left) and the patrol
// bounds x + param0 and x + param0 + param2 pixels in work1 and work2. Null
// when the set cannot serve (the record is then marked spawned), and while
// the set's record still builds or no object can be had (the record is left
// untouched, so the spawner offers it again).
GM_ENE_KIND_WORK* gmEneKindCreate(int32_t kind, GM_MAP_EVENT_REC* record, FX32 x, FX32 y,
                                  size_t workSize, int32_t set = 0, int32_t n = 0);

// The record's parameter bytes as the kinds read them (0 without a record).
int32_t gmEneParam0(const GM_MAP_EVENT_REC* record);  // signed
int32_t gmEneParam1(const GM_MAP_EVENT_REC* record);  // signed
uint32_t gmEneParam2(const GM_MAP_EVENT_REC* record);
uint32_t gmEneParam3(const GM_MAP_EVENT_REC* record);
uint16_t gmEneRecordFlags(const GM_MAP_EVENT_REC* record);

// (a x frame step + 0x800) >> 12.
FX32 gmEneStepOf(FX32 a);

// ---- patrol ----

// The patrol parameters of a kind: maximum speed, acceleration, braking
// distance (FX32) and the turn motions facing right and left.
struct GM_ENE_PATROL {
    FX32 speed;
    FX32 accel;
    FX32 brake;
    int32_t turnRight;
    int32_t turnLeft;
};
// One frame of the patrol between work1 (left) and work2 (right): updates
// the x speed; 1 when the kind must turn.
int gmEnePatrolStep(GM_OBJ_WORK* obj, const GM_ENE_PATROL& patrol);
// The end of a turn: the facing flips, the walk motion loops and the x speed
// is the patrol speed in the new direction.
void gmEnePatrolTurned(GM_OBJ_WORK* obj, const GM_ENE_PATROL& patrol, int32_t walkRight,
                       int32_t walkLeft);

// ---- the player ----

// The play's player, or null.
GM_OBJ_WORK* gmEnePlayer();
// ((player x - x) / 4096)^2 + ((player y - y) / 4096)^2 truncated;
// 0x7FFFFFFF when there is no player, while it is dead, and for distances
// beyond the 32-bit range.
int32_t gmEnePlayerDistSq(const GM_OBJ_WORK* obj);
// Facing right and the player to the right, or facing left and the player to
// the left; mirrored: the other way round. 0 without a player.
int gmEnePlayerInFront(const GM_OBJ_WORK* obj, bool mirrored = false);
// The unit vector (20.12) from the object to the player; (0, 0) at length 0
// or without a player.
void gmEnePlayerDirection(const GM_OBJ_WORK* obj, FX32* dx, FX32* dy);

// ---- random ----

// Steps the stage's shared seed; the value is seed >> 16.
uint32_t gmEneRandom();

// ---- child effects on a node ----

// A node of a kind's model as the draw captured it, and the extra offset of
// the effect that stands on it.
struct GM_ENE_NODE_CAPTURE {
    float mtx[16];  // world matrix, row-vector layout, pixels (y up)
    float effectOffset[3];
};
// Sets the capture to the object's own position (before the first draw).
void gmEneNodeCaptureAtObject(GM_ENE_NODE_CAPTURE* capture, const GM_OBJ_WORK* obj);
// The child effect of enemy effect row `row` on parent, standing each frame
// on the captured node (its translation minus the parent's position, x and z
// negated while the parent faces left, plus the capture's effect offset);
// it dies when its motion ends or its parent is gone. Null when none can be
// made.
GM_OBJ_WORK* gmEneCreateNodeEffect(int32_t row, GM_OBJ_WORK* parent, GM_ENE_NODE_CAPTURE* capture);
// The effect's state routine.
void gmEneNodeEffectMain(GM_OBJ_WORK* effect);
// A kept child: null once it is dead.
GM_OBJ_WORK* gmEneForgetDead(GM_OBJ_WORK* child);
