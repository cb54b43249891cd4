// datakit: what the final stage's act "G_ZONEF/MAP/ZONEFB_MAP.KYB" (stage 16;
// the loader gives stages 17, 18 and 20 the same file; the act file
// zonefb.act) is laid out for: the run of the zone bosses and the final
// boss, each arena behind a boss-data trigger (283) whose row its boss waits
// for, on one floor at y 3840 (the zone-1 boss's heights in this stage,
// 3456 px below its own act's).
#pragma once

#include <vector>

// The act's size in 64-pixel blocks and the top of its floor in pixels.
constexpr int DK_STAGE16_WIDTH_BLOCKS = 236;
constexpr int DK_STAGE16_HEIGHT_BLOCKS = 64;
constexpr int DK_STAGE16_FLOOR_Y = 3840;
// How far every arena's objects lie below their own act's (on the sample
// map, floor y 384).
constexpr int DK_STAGE16_DROP = 3456;

// Where each boss's arena lies: the x shift of its objects against its own
// act, the x of the trigger of its row (row = index) and the arena's right
// side, past which the next row's trigger lies.
struct DkStage16Arena {
    int row;
    int triggerX;
    int left, right;
};
std::vector<DkStage16Arena> dkStage16Arenas();
