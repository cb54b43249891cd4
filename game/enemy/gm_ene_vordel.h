// The star of the fourth zone: it drifts at the player, spins once and
// bursts into five shards that fly off for good.
#pragma once

#include <cstdint>

#include "game/enemy/gm_ene_kind.h"
#include "game/enemy/gm_snm.h"

constexpr uint16_t GM_ENE_VORDEL_SHARD_TYPE = 338;
constexpr int32_t GM_ENE_VORDEL_SHARDS = 5;
constexpr int32_t GM_ENE_VORDEL_CHARGE_ROW = 11;
constexpr int32_t GM_ENE_VORDEL_SHARD_ROW = 10;

struct GM_ENE_VORDEL_WORK {
    GM_ENE_KIND_WORK kind;
    float factor;  // speed factor of the record's low flag bits
    FX32 timer;    // frames
    int32_t spin;  // frames of the spin left
    GM_SNM_WORK snm;
};

// The speed factor of record flags: 1.0 for low three bits 0, else 0.5 x
// bit 0 + 0.25 x bit 1 + 0.125 x bit 2.
float gmEneVordelFactor(uint16_t flags);
// Shard i of the burst: its z angle, speed and offset from the body (FX32).
struct GM_ENE_VORDEL_SHARD_PATH {
    uint16_t angleZ;
    FX32 vx, vy;
    FX32 dx, dy;
};
GM_ENE_VORDEL_SHARD_PATH gmEneVordelShardPath(int32_t i);

// The states.
void gmEneVordelIdle(GM_OBJ_WORK* obj);
void gmEneVordelApproach(GM_OBJ_WORK* obj);
void gmEneVordelCharge(GM_OBJ_WORK* obj);
void gmEneVordelBurst(GM_OBJ_WORK* obj);
void gmEneVordelVanish(GM_OBJ_WORK* obj);
