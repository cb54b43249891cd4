// The options screen's instance table: the animation id of each of its 83
// instances (0-48 of the option archive, 49-71 of its language archive, 72-74
// the background, 75-76 the buttons, 77-79 the bands, 80 the window, 81-82
// the messages).
#include "game/demo/dm_option.h"

const int16_t dmOptAnimIds[DM_OPT_INSTANCES] = {
    0,  1,  18, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 21, 22,
    20, 20, 20, 20, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
    44, 23, 24, 25, 26, 45, 46, 0,  1,  1,  5,  6,  7,  8,  9,  2,  3,  10, 11, 12, 13,
    14, 15, 16, 17, 18, 19, 20, 21, 22, 1,  2,  0,  19, 6,  0,  1,  2,  0,  4,  6,
};
