// The ending objects' works and their position tables, shared by the
// objects' code and its table file (and read by the tests).
#pragma once

#include <cstdint>

#include "game/enemy/gm_snm.h"
#include "game/include/gm_ene_com_work.h"
#include "game/include/gm_obj_work.h"

constexpr int DM_ENDING_PARTICLES = 6;
constexpr int DM_ENDING_BURST_BASES = 13;
constexpr int DM_ENDING_SPARK_OFFSETS = 15;

struct DM_ENDING_POINT {
    int32_t x;  // pixels
    int32_t y;
};
// Added to a burst's position; the spark rows k, k + 1 and k + 2 of spark set k.
extern const DM_ENDING_POINT dmEndingBurstBases[DM_ENDING_BURST_BASES];
extern const DM_ENDING_POINT dmEndingSparkOffsets[DM_ENDING_SPARK_OFFSETS];

struct DM_ENDING_PARTICLE {
    GM_OBJ_VEC pos;
    FX32 velX;
    FX32 velY;
};

struct DM_ENDING_BURST {
    GM_OBJ_WORK obj;
    FX32 baseX;
    FX32 baseY;
    DM_ENDING_PARTICLE particles[DM_ENDING_PARTICLES];
    int32_t counter;
    float fadeStep;
    float alpha;
    int32_t delay;    // frames after the trigger before it fires
    int32_t trigger;  // set by the staff roll when a page with a picture starts
    int32_t baseIndex;
    int32_t sparkIndex;
};

// Its release is the map objects' one, so its work starts as theirs (with
// no map record).
struct DM_ENDING_FIGURE {
    GM_ENE_COM_WORK com;
    GM_SNM_WORK snm;
    int32_t carriedNode;
    uint32_t mode;  // DM_ENDING_FIG_*
    int32_t counter;
};

struct DM_ENDING_CARRIED {
    GM_OBJ_WORK obj;
};

struct DM_ENDING_VISITOR {
    GM_OBJ_WORK obj;
    int32_t counter;
    int32_t gone;
};
