// The glass enemy of zone 1: it waits unseen until the player comes near,
// fades in as a figure that refracts the picture behind it, and then either
// fires one shot and fades away (type 4) or drops, turns, takes its solid
// model and rolls off (type 5).
#pragma once

#include "game/enemy/gm_ene_kind.h"

struct GM_ENE_WALDIX_WORK {
    GM_ENE_KIND_WORK kind;
    FX32 timer;   // the phase timer
    FX32 timer2;  // landing, then the roll's settling
    int32_t airborne;
    int32_t turnSpeed;  // y rotation a frame
};

constexpr uint16_t GM_ENE_WALDIX_SHOOTER = 4;
constexpr uint16_t GM_ENE_WALDIX_DROPPER = 5;
constexpr int32_t GM_ENE_WALDIX_LAYER = 9;
constexpr uint32_t GM_ENE_WALDIX_GLASS_FLAG = 0x4000000;  // drawFlagsB: user texture 0
constexpr int32_t GM_ENE_WALDIX_LAND_ROW = 4;
constexpr int32_t GM_ENE_WALDIX_ROLL_ROW = 1;

// Motions.
enum : int32_t {
    GM_ENE_WALDIX_STAND_A = 0,  // facing flag clear
    GM_ENE_WALDIX_STAND_B = 1,  // facing flag set
    GM_ENE_WALDIX_DROP = 2,
    GM_ENE_WALDIX_SHOOT_A = 3,
    GM_ENE_WALDIX_SHOOT_B = 4,
    GM_ENE_WALDIX_ROLL = 5,
};

// The draw routine: while the model has the glass flag, the current camera's
// view and the glass binding on the model's layer, then the standard draw.
void gmEneWaldixDraw(GM_OBJ_WORK* obj);
// The draw-thread routine of the glass binding; its argument block holds
// only the scene copy (KY_RENDER_TARGET*, or null: nothing is bound).
void gmEneWaldixGlassSetup(void* args);

// States.
void gmEneWaldixWait(GM_OBJ_WORK* obj);
void gmEneWaldixFadeIn(GM_OBJ_WORK* obj);
void gmEneWaldixShoot(GM_OBJ_WORK* obj);
void gmEneWaldixShot(GM_OBJ_WORK* obj);  // after the shot, until the fade out
void gmEneWaldixFadeOut(GM_OBJ_WORK* obj);
void gmEneWaldixFall(GM_OBJ_WORK* obj);
void gmEneWaldixRoll(GM_OBJ_WORK* obj);
