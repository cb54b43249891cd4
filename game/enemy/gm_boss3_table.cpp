// The zone-3 boss's motion table (body, mounted part per row), the mounted
// part's own rows, the attack steps, pillar time units and the pattern
// weights by remaining life.
#include "game/enemy/gm_boss3.h"

namespace {

constexpr float kStep = 0.125f;
// A column: motion, loop, blend from the previous motion; speed 1.
constexpr GM_BOSS_MOTION_REC rec(uint16_t motion, uint8_t loop, uint32_t blend) {
    return GM_BOSS_MOTION_REC{motion, 0, loop, 1.0f, blend, kStep, 0};
}

}  // namespace

const GM_BOSS_MOTION_REC gmBoss3MotionTable[GM_BOSS3_MOTION_ROWS][GM_BOSS3_ANIM_OBJS] = {
    {rec(3, 1, 0), rec(3, 1, 0)},   // 0: waiting
    {rec(0, 1, 1), rec(0, 1, 1)},   // 1: flying
    {rec(7, 1, 0), rec(10, 1, 0)},  // 2: closing the arena
    {rec(4, 1, 0), rec(7, 1, 0)},   // 3: at the centre, facing left
    {rec(5, 1, 0), rec(8, 1, 0)},   // 4: at the centre, facing right
    {rec(6, 0, 0), rec(9, 0, 0)},   // 5: calling the pillars
    {rec(0, 1, 1), rec(5, 1, 1)},   // 6: pillars up, facing left
    {rec(0, 1, 1), rec(6, 1, 1)},   // 7: pillars up, facing right
    {rec(8, 1, 1), rec(12, 1, 1)},  // 8: escape
};

// Only row 2 is used: the hit reaction, played once.
const GM_BOSS_MOTION_REC gmBoss3PartOwnTable[3] = {
    rec(0, 0, 0),
    rec(0, 0, 0),
    rec(11, 0, 1),
};

const int32_t gmBoss3FirstStep[GM_BOSS3_PATTERNS] = {0, 0, 0, -120, -120, 120, -120};
const int32_t gmBoss3SecondStep[GM_BOSS3_PATTERNS] = {0, 0, 120, 0, 0, 0, 0};
const int32_t gmBoss3PillarUnits[GM_BOSS3_PATTERNS] = {4, 4, 5, 4, 5, 3, 3};

const int32_t gmBoss3PatternWeights[GM_BOSS3_LIFE_BANDS][GM_BOSS3_PATTERNS] = {
    {40, 40, 0, 20, 0, 0, 0},      // life 7-8
    {30, 30, 10, 20, 10, 0, 0},    // life 5-6
    {10, 10, 30, 10, 30, 5, 5},    // life 3-4
    {10, 10, 20, 10, 20, 15, 15},  // life 1-2
};
