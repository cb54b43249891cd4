// The jumping fish of the first zone: it leaps to a height its map record
// gives and falls back to where it started, pausing there when the record
// asks.
#pragma once

#include "game/enemy/gm_ene_kind.h"

struct GM_ENE_FESK_WORK {
    GM_ENE_KIND_WORK kind;
    FX32 launchSpeed;  // negative: up
    FX32 apex;         // height of the jump, FX32 pixels
    FX32 startY;
    FX32 waitTimer;
    int32_t topTaken;  // the turn at the top began in this jump
};

// Motions.
enum : int32_t {
    GM_ENE_FESK_FALL = 0,
    GM_ENE_FESK_SWIM = 1,
    GM_ENE_FESK_TOP = 2,
};

// Record flag: pause between jumps.
constexpr uint16_t GM_ENE_FESK_PAUSES = 0x80;

// The launch speed of the record's low three flag bits, and the gravity that
// makes a jump of that speed peak `apex` above its start.
FX32 gmEneFeskLaunchSpeed(uint16_t flags);
FX32 gmEneFeskGravity(FX32 launchSpeed, FX32 apex);

// The states.
void gmEneFeskJump(GM_OBJ_WORK* obj);
void gmEneFeskAir(GM_OBJ_WORK* obj);
void gmEneFeskWait(GM_OBJ_WORK* obj);
