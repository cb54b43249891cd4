// datakit: what the final stage's act "G_ZONEF/MAP/ZONEFB_MAP.KYB" (stage 16;
// the loader gives stages 17, 18 and 20 the same file; the act file
// zonefb.act) is laid out for: the run of the zone bosses and the final
// boss, each arena behind a boss-data trigger (283) whose row its boss waits
// for, each as high as its boss's heights in this stage put it: the zone-1,
// -2 and -3 arenas on the low floor (3456 px below their own acts'), the
// zone-4 arena and run on the middle floor (1600 px below its act's), the
// final arena on the high floor at the map's top, where stages 17-20 start.
#pragma once

#include <vector>

// The act's size in 64-pixel blocks and the top of its floor in pixels.
constexpr int DK_STAGE16_WIDTH_BLOCKS = 252;
constexpr int DK_STAGE16_HEIGHT_BLOCKS = 64;
constexpr int DK_STAGE16_FLOOR_Y = 3840;
constexpr int DK_STAGE16_ZONE1_FLOOR_Y = 3752;  // the zone-1 act's 296, 3456 px down
constexpr int DK_STAGE16_MIDDLE_FLOOR_Y = 1920;
constexpr int DK_STAGE16_HIGH_FLOOR_Y = 384;
// How far the zone-1, -2 and -3 arenas' objects lie below their own acts'
// (on the sample map, floor y 384), and the zone-4 arena's; the final
// arena's lie as high as its own.
constexpr int DK_STAGE16_DROP = 3456;
constexpr int DK_STAGE16_ZONE4_DROP = 1600;
// The final arena's right limit, 16 blocks before the map's right wall: the
// floor runs on to it for the walk off after the final boss's defeat.
constexpr int DK_STAGE16_FINAL_RIGHT = 15104;

// Where each boss's arena lies: the x of the trigger of its row (row =
// index), the arena's sides (the next row's trigger lies past the right
// one), and the shift of the arena against its boss act's own (dx, dy px:
// where the act has a thing at x, y, this stage has it at x + dx, y + dy).
struct DkStage16Arena {
    int row;
    int triggerX;
    int left, right;
    int dx, dy;
};
std::vector<DkStage16Arena> dkStage16Arenas();
