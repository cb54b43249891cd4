// The zone-4 boss's motion table (body, mounted part per row).
#include "game/enemy/gm_boss4.h"

namespace {

// A row's record: motion, keep, loop, speed, blend, blend step.
constexpr GM_BOSS_MOTION_REC rec(uint16_t motion, uint8_t keep, uint8_t loop, uint32_t blend,
                                 float step = 0.125f) {
    return GM_BOSS_MOTION_REC{motion, keep, loop, 1.0f, blend, step, 0};
}
constexpr GM_BOSS_MOTION_REC kUnused = rec(0, 0, 0, 0);

}  // namespace

const GM_BOSS_MOTION_REC gmBoss4MotionTable[GM_BOSS4_MOTION_ROWS][GM_BOSS4_ANIM_OBJS] = {
    // 0: intro
    {rec(0, 0, 1, 0), rec(0, 0, 1, 0)},
    {kUnused, kUnused},
    // 2: roll; the part blends
    {rec(0, 0, 1, 0), rec(0, 0, 1, 1)},
    // 3: at the wall; the part blends
    {rec(0, 0, 1, 0), rec(0, 0, 1, 1)},
    {rec(0, 0, 0, 0, 1.0f), rec(0, 0, 0, 0, 1.0f)},
    // 5: run
    {rec(6, 0, 1, 0, 1.0f), rec(1, 0, 1, 0, 1.0f)},
    // 6: hit (the body keeps its motion)
    {rec(0, 1, 0, 0), rec(4, 0, 0, 0)},
    // 7: defeat
    {rec(10, 0, 1, 1), rec(5, 0, 1, 1)},
    // 8-10: phase change
    {rec(2, 0, 0, 1), rec(6, 0, 0, 1)},
    {rec(3, 0, 0, 1), rec(7, 0, 0, 1)},
    {rec(4, 0, 1, 1), rec(8, 0, 1, 1)},
};
