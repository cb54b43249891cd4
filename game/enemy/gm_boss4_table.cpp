// The zone-4 boss's tables: the motion rows (body, mounted part), the
// part's own motions, the drop kinds, the throw speeds and the bomb kinds.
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

// Own motions of the mounted part: each played once.
const GM_BOSS_MOTION_REC gmBoss4PartOwnTable[5] = {
    rec(9, 0, 0, 1), rec(10, 0, 0, 1), rec(4, 0, 0, 0), rec(2, 0, 0, 0), rec(3, 0, 0, 0),
};

// A: life 2; B: life 1 or less; C: stage 16, life 4 or more; D: stage 16,
// life 3; E: stage 16, life 2 or less. Entry v gives kind v + 1.
const int8_t gmBoss4DropKindTables[5][20] = {
    {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0},
    {0, 1, 0, 1, 0, 2, 1, 2, 1, 2, 0, 1, 2, 1, 0, 2, 1, 0, 1, 2},
    {0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0},
    {0, 0, 3, 0, 1, 0, 0, 3, 0, 1, 0, 0, 3, 0, 1, 0, 1, 3, 0, 0},
    {0, 1, 3, 1, 0, 2, 1, 0, 1, 2, 3, 1, 0, 1, 3, 2, 1, 3, 1, 2},
};

const int8_t gmBoss4ThrowSpeedTable[20] = {0, 0, 1, 0, 0, 0, 0, 0, 1, 0,
                                           0, 1, 0, 0, 0, 0, 0, 1, 0, 0};

const GM_BOSS4_BOMB_KIND gmBoss4BombKinds[5] = {
    {3, 410, 0, -18432, 10, 812},       // toward the player, -4.5 px
    {3, 410, -4915, -18432, 10, 812},   // -1.2 px, -4.5 px
    {4, 819, -10240, -18432, 10, 813},  // -2.5 px, -4.5 px
    {5, 410, -8192, -14336, 10, 814},   // -2.0 px, -3.5 px
    {6, 737, 0, 0, 1000, 812},          // no hop
};
