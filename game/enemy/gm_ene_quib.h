// The homing flyer of zone 2: it wakes when the player comes close and
// chases him along a heading that turns toward him a little each frame.
#pragma once

#include "game/enemy/gm_ene_kind.h"
#include "game/enemy/gm_snm.h"

struct GM_ENE_QUIB_WORK {
    GM_ENE_KIND_WORK kind;
    FX32 headX, headY;    // unit heading, 20.12
    FX32 driftX, driftY;  // the heading's sum, fading
    int32_t turnAngle;    // ANGLE16 units, signed
    int32_t turnRate;
    int32_t chaseTimer;   // whole frames
    int32_t childMade;    // the node effect is made once in a life
    GM_SNM_WORK capture;  // node 2 of the model
};

constexpr int32_t GM_ENE_QUIB_NODE = 2;
constexpr int32_t GM_ENE_QUIB_EFFECT_ROW = 6;
constexpr int32_t GM_ENE_QUIB_CAPTURE_ITEMS = 16;
constexpr int32_t GM_ENE_QUIB_CHASE_FRAMES = 120;

// Motions.
enum : int32_t {
    GM_ENE_QUIB_IDLE = 0,
    GM_ENE_QUIB_CHASE = 1,
};

// States.
void gmEneQuibIdle(GM_OBJ_WORK* obj);
void gmEneQuibChaseStart(GM_OBJ_WORK* obj);
void gmEneQuibChase(GM_OBJ_WORK* obj);
// The node effect's routine: it stands on the captured node 2.
void gmEneQuibEffectMain(GM_OBJ_WORK* effect);
