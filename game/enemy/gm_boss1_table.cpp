// The zone-1 boss's motion table (body, weapon, rider per row) and the
// rider's own reaction rows.
#include "game/enemy/gm_boss1.h"

namespace {

constexpr float kStep = 0.125f;
// A row's record: motion, keep, loop, speed, blend, blend step, hold.
constexpr GM_BOSS_MOTION_REC rec(uint16_t motion, uint8_t keep, uint8_t loop, float speed,
                                 uint32_t blend, float step = kStep, uint32_t hold = 0) {
    return GM_BOSS_MOTION_REC{motion, keep, loop, speed, blend, step, hold};
}
constexpr GM_BOSS_MOTION_REC kUnused = rec(0, 0, 0, 1.0f, 0);

}  // namespace

const GM_BOSS_MOTION_REC gmBoss1MotionTable[GM_BOSS1_MOTION_ROWS][GM_BOSS1_ANIM_OBJS] = {
    // 0: arrival
    {rec(8, 0, 1, 1.0f, 0), rec(6, 0, 1, 1.0f, 0), rec(10, 0, 1, 1.0f, 0)},
    {kUnused, kUnused, kUnused},
    // 2: display
    {rec(10, 0, 0, 1.0f, 1), rec(8, 0, 0, 1.0f, 0), rec(12, 0, 0, 1.0f, 1)},
    // 3: advance
    {rec(0, 0, 1, 1.0f, 1), rec(0, 0, 1, 1.25f, 1), rec(0, 0, 1, 1.0f, 1)},
    // 4: dashes
    {rec(0, 1, 1, 1.0f, 0), rec(0, 0, 1, 1.25f, 1, 0.05f, 1), rec(0, 1, 1, 1.0f, 0)},
    // 5: lunges begin
    {rec(0, 1, 1, 1.0f, 0), rec(0, 1, 1, 1.25f, 0), rec(0, 1, 1, 1.0f, 0)},
    // 6: the pose before a lunge
    {rec(2, 0, 0, 1.0f, 1), rec(1, 0, 0, 1.0f, 1, 0.007f, 1), rec(3, 0, 0, 1.0f, 1)},
    // 7: lunge
    {rec(3, 0, 0, 1.0f, 1), rec(2, 0, 0, 1.0f, 1), rec(4, 0, 0, 1.0f, 1)},
    // 8: slam
    {rec(4, 0, 0, 1.0f, 0), rec(3, 0, 0, 1.0f, 0), rec(5, 0, 0, 1.0f, 0)},
    // 9: return arc
    {rec(5, 0, 1, 1.0f, 0), rec(4, 0, 1, 1.0f, 0), rec(6, 0, 1, 1.0f, 0)},
    {kUnused, kUnused, kUnused},
    {kUnused, kUnused, kUnused},
    // 12: escape
    {rec(7, 0, 1, 1.0f, 1), rec(0, 1, 0, 1.0f, 0), rec(9, 0, 1, 1.0f, 1)},
};

// 0 the weapon touched something, 1 a hit.
const GM_BOSS_MOTION_REC gmBoss1RiderReactTable[2] = {
    rec(10, 0, 0, 1.0f, 1),
    rec(8, 0, 0, 1.0f, 1),
};
