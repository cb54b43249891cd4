// The springs' geometry: contact box, model angle, draw record, idle and
// bounce motions and launch direction of each type.
#include "game/gimmick/gm_gmk_spring.h"

constexpr GM_GMK_SPRING_ROW gmGmkSpringTable[GM_GMK_SPRING_ROWS] = {
    {{-8, -18, 8, 0}, 0x0000, 0, 0, 1, 0, -1},    // 70 up
    {{0, -20, 20, 0}, 0x2000, 1, 2, 3, 1, -1},    // 71 up-right
    {{0, -8, 18, 8}, 0x4000, 0, 0, 1, 1, 0},      // 72 right
    {{0, 0, 20, 20}, 0x6000, 2, 2, 3, 1, 1},      // 73 down-right
    {{-8, 0, 8, 18}, 0x8000, 0, 0, 1, 0, 1},      // 74 down
    {{-20, 0, 0, 20}, 0xA000, 1, 2, 3, -1, 1},    // 75 down-left
    {{-18, -8, 0, 8}, 0xC000, 0, 0, 1, -1, 0},    // 76 left
    {{-20, -20, 0, 0}, 0xE000, 2, 2, 3, -1, -1},  // 77 up-left
    {{-4, -14, 14, 4}, 0x2000, 0, 0, 1, 1, -1},   // 78 up-right, far back
    {{-14, -14, 4, 4}, 0xE000, 0, 0, 1, -1, -1},  // 79 up-left, far back
    {{-4, -14, 14, 4}, 0x2000, 0, 0, 1, 1, -1},   // 100 up-right
    {{-14, -14, 4, 4}, 0xE000, 0, 0, 1, -1, -1},  // 101 up-left
};
