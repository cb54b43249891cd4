// The zone-2 boss's tables: the motion rows (body and rider), the rider's
// reaction rows, the route-dash waypoints and the rage effects.
#include "game/enemy/gm_boss2.h"

namespace {

constexpr float kStep = 0.125f;
// A record: motion, loop, blend (speed 1.0, blend step 0.125, keep 0).
constexpr GM_BOSS_MOTION_REC rec(uint16_t motion, uint8_t loop, uint32_t blend) {
    return GM_BOSS_MOTION_REC{motion, 0, loop, 1.0f, blend, kStep, 0};
}

}  // namespace

#define GM_BOSS2_ROW(b, r, l, bl) \
    { rec(b, l, bl), rec(r, l, bl) }

const GM_BOSS_MOTION_REC gmBoss2MotionTable[GM_BOSS2_MOTION_ROWS][GM_BOSS2_ANIM_OBJS] = {
    GM_BOSS2_ROW(11, 10, 1, 1),  // 0 arrival
    GM_BOSS2_ROW(1, 1, 1, 1),    // 1 patrol
    GM_BOSS2_ROW(4, 4, 0, 1),    // 2 grab: stop
    GM_BOSS2_ROW(5, 5, 0, 0),    // 3 grab: open
    GM_BOSS2_ROW(6, 6, 1, 0),    // 4 not used
    GM_BOSS2_ROW(7, 7, 0, 0),    // 5 grab: claw down
    GM_BOSS2_ROW(10, 6, 1, 1),   // 6 grab: claw up
    GM_BOSS2_ROW(8, 8, 1, 1),    // 7 carry
    GM_BOSS2_ROW(9, 9, 1, 1),    // 8 carry: drop
    GM_BOSS2_ROW(12, 12, 1, 1),  // 9 patrol, phase 2
    GM_BOSS2_ROW(13, 13, 0, 1),  // 10 bomb
    GM_BOSS2_ROW(15, 15, 0, 1),  // 11 not used
    GM_BOSS2_ROW(16, 16, 0, 1),  // 12 rage
    GM_BOSS2_ROW(17, 17, 1, 1),  // 13 not used
    GM_BOSS2_ROW(18, 17, 1, 1),  // 14 route dash
    GM_BOSS2_ROW(21, 20, 1, 1),  // 15 hover
    GM_BOSS2_ROW(19, 19, 0, 1),  // 16 route: start
    GM_BOSS2_ROW(0, 0, 0, 0),    // 17 phase change
    GM_BOSS2_ROW(22, 22, 1, 1),  // 18 escape
};

#undef GM_BOSS2_ROW

// 0 the player was hit by a box of the boss (laugh), 1 the body was hit
// (hurt), 2 not used.
const GM_BOSS_MOTION_REC gmBoss2RiderReactTable[3] = {rec(10, 0, 1), rec(11, 0, 1), rec(21, 0, 1)};

const GM_BOSS2_POINT gmBoss2Route[GM_BOSS2_ROUTE_SETS][GM_BOSS2_ROUTE_ROWS][GM_BOSS2_ROUTE_POINTS] =
    {
        {
            {{-2, 0}, {4, -4}, {0, -6}, {-4, -4}, {4, 2}, {2, 4}, {0, 2}},
            {{-2, 0}, {-4, 2}, {-2, 4}, {4, -2}, {0, -6}, {-4, -4}, {2, 0}},
            {{-2, 0}, {0, 6}, {4, -4}, {2, -6}, {-4, -4}, {2, 0}, {2, 0}},
        },
        {
            {{2, 0}, {-4, -4}, {0, -6}, {4, -4}, {-4, 2}, {-2, 4}, {0, 2}},
            {{2, 0}, {4, 2}, {2, 4}, {-4, -2}, {0, -6}, {4, -4}, {-2, 0}},
            {{2, 0}, {0, 6}, {-4, -4}, {-2, -6}, {4, -4}, {-2, 0}, {-2, 0}},
        },
        {
            {{0, 2}, {-2, 4}, {-4, 2}, {4, -4}, {0, -6}, {-4, -4}, {2, 0}},
            {{0, 2}, {2, 4}, {4, 2}, {-4, -4}, {0, -6}, {4, -4}, {-2, 0}},
            {{0, 2}, {2, 4}, {4, 2}, {-4, -4}, {0, -6}, {4, -4}, {-2, 0}},
        },
};

const GM_BOSS2_RAGE_ROW gmBoss2RageTable[GM_BOSS2_RAGE_EFFECTS_COUNT] = {
    {GM_BOSS2_SLOT_RAGE_A, 0, 8, 1},       {GM_BOSS2_SLOT_RAGE_A, 0, 11, 0},
    {GM_BOSS2_SLOT_RAGE_B, 0x3FFF, 3, 2},  {GM_BOSS2_SLOT_RAGE_C, -0x3FFF, 8, 1},
    {GM_BOSS2_SLOT_RAGE_C, 0x3FFF, 11, 0}, {GM_BOSS2_SLOT_RAGE_C, -0x3FFF, 7, 0},
    {GM_BOSS2_SLOT_RAGE_C, 0x3FFF, 10, 1},
};
