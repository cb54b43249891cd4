// The burrower of the third zone: it waits under the ground until the
// player comes near (or its switch comes on), pops out, lands and walks,
// hops over walls, turns by chance far from the player and toward the
// player near it, and splashes where it crosses the water surface.
#pragma once

#include <cstdint>

#include "game/enemy/gm_ene_kind.h"

// `GM_ENE_TIRN_WORK::water`
enum : uint32_t {
    GM_ENE_TIRN_BELOW = 0x1,     // below the water surface
    GM_ENE_TIRN_SPLASHES = 0x2,  // crossings splash
};

struct GM_ENE_TIRN_WORK {
    GM_ENE_KIND_WORK kind;
    int32_t switchMode;   // record flag 0x4: surfaces when its switch comes on
    int32_t switchIndex;  // 0-63
    uint32_t water;       // GM_ENE_TIRN_*
    int32_t landed;       // the landing motion was set
    FX32 turnTimer;       // frames
    FX32 accel;
    FX32 brake;
};

// Motions (right / left where two are given).
enum : int32_t {
    GM_ENE_TIRN_LAND_RIGHT = 0,
    GM_ENE_TIRN_LAND_LEFT = 1,
    GM_ENE_TIRN_TURN_RIGHT = 2,
    GM_ENE_TIRN_TURN_LEFT = 3,
    GM_ENE_TIRN_BURIED = 4,
    GM_ENE_TIRN_AIR = 5,
    GM_ENE_TIRN_WALK_RIGHT = 6,
    GM_ENE_TIRN_WALK_LEFT = 7,
};

constexpr int32_t GM_ENE_TIRN_EFFECT_ROW = 8;
constexpr int32_t GM_ENE_TIRN_SPLASH_EFFECT = 79;

extern const GM_ENE_PATROL gmEneTirnPatrol;

// The water test at offset o pixels: below the surface when the level is at
// or above y - o; a crossing with splashes allowed makes the splash.
void gmEneTirnWaterTest(GM_OBJ_WORK* obj, int32_t offset);

// The states.
void gmEneTirnBuried(GM_OBJ_WORK* obj);
void gmEneTirnPop(GM_OBJ_WORK* obj);
void gmEneTirnAir(GM_OBJ_WORK* obj);
void gmEneTirnLand(GM_OBJ_WORK* obj);
void gmEneTirnWalk(GM_OBJ_WORK* obj);
void gmEneTirnTurn(GM_OBJ_WORK* obj);
