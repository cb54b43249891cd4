// The sickle thrower of the fourth zone: it patrols a floor or a ceiling
// with two sickles in its hands, throws both at a player in front of it,
// and once they are back waits for the player to come near, glows red for
// three seconds and blows itself up.
#pragma once

#include <cstdint>

#include "game/enemy/gm_ene_kind.h"
#include "game/enemy/gm_snm.h"

constexpr uint16_t GM_ENE_NUSK_SICKLE_A = 341;  // on node 9
constexpr uint16_t GM_ENE_NUSK_SICKLE_B = 342;  // on node 6
constexpr int32_t GM_ENE_NUSK_BURST_EFFECT = 9;

struct GM_ENE_NUSK_WORK {
    GM_ENE_KIND_WORK kind;
    FX32 pauseLength;  // frames
    int32_t fixedPause;
    FX32 pause;  // frames
    int32_t throwRequest;
    int32_t returned;  // a sickle's flight has ended
    int32_t glowRow;
    int32_t glowPhase;  // frames into the row
    int32_t ceiling;    // record flag 0x2
    int32_t phase;      // step within Prepare and Wait
    FX32 timer;         // frames
    FX32 accel;
    FX32 brake;
    FX32 speed;
    GM_SNM_WORK snm;
};

struct GM_ENE_NUSK_SICKLE_WORK {
    GM_ENE_KIND_WORK kind;
    int32_t index;  // 1 or 2: its model and its node
    uint16_t spin;
    int16_t spinSpeed;
    FX32 flight;  // frames
};

// Motions (right / left).
enum : int32_t {
    GM_ENE_NUSK_THROW_RIGHT = 0,
    GM_ENE_NUSK_THROW_LEFT = 1,
    GM_ENE_NUSK_PREPARE_RIGHT = 2,
    GM_ENE_NUSK_PREPARE_LEFT = 3,
    GM_ENE_NUSK_TURN_RIGHT = 4,
    GM_ENE_NUSK_TURN_LEFT = 5,
    GM_ENE_NUSK_WALK_RIGHT = 6,
    GM_ENE_NUSK_WALK_LEFT = 7,
    GM_ENE_NUSK_STAND_RIGHT = 8,
    GM_ENE_NUSK_STAND_LEFT = 9,
    GM_ENE_NUSK_BURST_RIGHT = 10,
    GM_ENE_NUSK_BURST_LEFT = 11,
};

// The red glow: amount and frames of each row (the colour is red).
struct GM_ENE_NUSK_GLOW_ROW {
    float colour[3];
    float amount;
    int32_t frames;
};
constexpr int32_t GM_ENE_NUSK_GLOW_ROWS = 28;
extern const GM_ENE_NUSK_GLOW_ROW gmEneNuskGlowTable[GM_ENE_NUSK_GLOW_ROWS];

extern const GM_ENE_PATROL gmEneNuskPatrol;

// The pause length of record flags: 10, 20 and 30 frames for 0x4, 0x8, 0x10.
FX32 gmEneNuskPauseLength(uint16_t flags);
// One frame of the glow: the phase advances, the row moves on at its end.
void gmEneNuskGlowStep(GM_ENE_NUSK_WORK* w);

// The body's states.
void gmEneNuskWalk(GM_OBJ_WORK* obj);
void gmEneNuskTurn(GM_OBJ_WORK* obj);
void gmEneNuskPrepare(GM_OBJ_WORK* obj);
void gmEneNuskWait(GM_OBJ_WORK* obj);
void gmEneNuskBurst(GM_OBJ_WORK* obj);
void gmEneNuskGone(GM_OBJ_WORK* obj);
// The sickles' states.
void gmEneNuskSickleAttached(GM_OBJ_WORK* obj);
void gmEneNuskSickleThrow(GM_OBJ_WORK* obj);
void gmEneNuskSickleFly(GM_OBJ_WORK* obj);
