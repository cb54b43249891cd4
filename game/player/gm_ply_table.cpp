// The player's constant tables: the physics rows, the motion maps, the
// carrying variants, the body-turn yaw lists and the contact landing's angles.
#include <algorithm>

#include "game/include/gm_ply_work.h"
#include "game/player/gm_ply_table.h"

// Physics rows of kinds 0, 1, 2, 5 and 6.
constexpr GM_PLY_PHYS_PARAM gmPlyPhysTable[GM_PLY_KIND_ROWS] = {
    // accel, top, decel, spin start/step/max, roll decel, slope gain,
    // air time, blink time, fall-off delay, slope factor, slope cap,
    // roll slope factor, forced-spin slope factor, jump, gravity, fall limit,
    // movement clamp, air accel, air top speed, air decel
    {145, 36864, 1024, 12288, 8192,  40960, 128,   8192, 1800, 180,   24,
     192, 53248, 640,  1280,  23130, 680,   61440, 7168, 256,  36864, 2048},
    {435, 61440, 2048, 36864, 24576, 61440, 128,   12288, 1800, 180,   24,
     288, 61440, 960,  1280,  32703, 680,   61440, 7168,  768,  61440, 4096},
    {145, 36864, 1024, 12288, 8192,  40960, 128,   8192, 1800, 180,   24,
     512, 20480, 640,  1280,  16384, 312,   24576, 7168, 256,  36864, 2048},
    {145, 40960, 512, 12288, 8192,  40960, 128,   32768, 1800, 180,   120,
     512, 51200, 512, 512,   19275, 680,   61440, 7168,  256,  36864, 512},
    {435, 45056, 512, 36864, 24576, 61440, 128,   40960, 1800, 180,   120,
     512, 51200, 512, 512,   27252, 680,   61440, 7168,  768,  61440, 1024},
};

int gmPlyKindRow(int32_t kind) {
    switch (kind) {
        case GM_PLY_KIND_SUPER: return 1;
        case GM_PLY_KIND_SPECIAL: return 2;
        case GM_PLY_KIND_CART: return 3;
        case GM_PLY_KIND_CART_SUPER: return 4;
        default: return 0;
    }
}

namespace {

// Motion numbers by id. The normal kind's: idle 12 facing right and 72
// facing left; its other ids have one number for both facings. The super
// kind replaces 22 of them (idle 94, run 93, the spring and bounce sequence
// 98-100 among them). The mine-cart kinds walk and run in number 61 and
// fall in 62. Ids 101-103 are number 0.
constexpr uint8_t kNormalRight[GM_PLY_MOTION_IDS] = {
    /*   0 */ 12,  0,  1,   2,   3,   4,   5,   6,   7,   8,
    /*  10 */ 9,   10, 11,  13,  14,  15,  16,  17,  18,  19,
    /*  20 */ 20,  21, 22,  23,  24,  25,  26,  27,  28,  29,
    /*  30 */ 30,  31, 32,  33,  34,  35,  36,  37,  38,  39,
    /*  40 */ 40,  41, 42,  43,  44,  45,  46,  47,  48,  49,
    /*  50 */ 50,  51, 52,  53,  54,  55,  56,  57,  58,  59,
    /*  60 */ 60,  61, 62,  63,  64,  65,  66,  67,  68,  69,
    /*  70 */ 70,  71, 73,  74,  75,  76,  77,  78,  79,  80,
    /*  80 */ 81,  82, 83,  84,  85,  86,  87,  88,  89,  90,
    /*  90 */ 91,  92, 101, 102, 103, 104, 105, 106, 107, 108,
    /* 100 */ 109, 0,  0,   0,
};

constexpr uint8_t kNormalLeft[GM_PLY_MOTION_IDS] = {
    /*   0 */ 72,  0,  1,   2,   3,   4,   5,   6,   7,   8,
    /*  10 */ 9,   10, 11,  13,  14,  15,  16,  17,  18,  19,
    /*  20 */ 20,  21, 22,  23,  24,  25,  26,  27,  28,  29,
    /*  30 */ 30,  31, 32,  33,  34,  35,  36,  37,  38,  39,
    /*  40 */ 40,  41, 42,  43,  44,  45,  46,  47,  48,  49,
    /*  50 */ 50,  51, 52,  53,  54,  55,  56,  57,  58,  59,
    /*  60 */ 60,  61, 62,  63,  64,  65,  66,  67,  68,  69,
    /*  70 */ 70,  71, 73,  74,  75,  76,  77,  78,  79,  80,
    /*  80 */ 81,  82, 83,  84,  85,  86,  87,  88,  89,  90,
    /*  90 */ 91,  92, 101, 102, 103, 104, 105, 106, 107, 108,
    /* 100 */ 109, 0,  0,   0,
};

constexpr uint8_t kSuperRight[GM_PLY_MOTION_IDS] = {
    /*   0 */ 94,  0,  110, 111, 112, 113, 114, 115, 7,   8,
    /*  10 */ 9,   10, 11,  13,  14,  15,  16,  17,  18,  95,
    /*  20 */ 96,  93, 97,  116, 117, 118, 26,  27,  28,  29,
    /*  30 */ 30,  31, 32,  122, 123, 35,  119, 37,  38,  39,
    /*  40 */ 40,  41, 42,  43,  98,  99,  100, 47,  48,  49,
    /*  50 */ 50,  51, 52,  53,  120, 121, 56,  57,  58,  59,
    /*  60 */ 60,  61, 62,  63,  64,  65,  66,  67,  68,  69,
    /*  70 */ 70,  71, 73,  74,  75,  76,  77,  78,  79,  80,
    /*  80 */ 81,  82, 83,  84,  85,  86,  87,  88,  89,  90,
    /*  90 */ 91,  92, 101, 102, 103, 104, 105, 106, 107, 108,
    /* 100 */ 109, 0,  0,   0,
};

constexpr uint8_t kCartRight[GM_PLY_MOTION_IDS] = {
    /*   0 */ 12,  0,  1,   2,   3,   4,   5,   6,   7,   8,
    /*  10 */ 9,   10, 11,  13,  14,  15,  16,  17,  18,  61,
    /*  20 */ 61,  61, 61,  23,  24,  25,  26,  27,  28,  29,
    /*  30 */ 30,  31, 32,  33,  34,  35,  36,  37,  38,  39,
    /*  40 */ 62,  62, 62,  62,  44,  45,  46,  47,  48,  49,
    /*  50 */ 50,  51, 52,  53,  54,  55,  56,  57,  58,  59,
    /*  60 */ 60,  61, 62,  63,  64,  65,  66,  67,  68,  69,
    /*  70 */ 70,  71, 73,  74,  75,  76,  77,  78,  79,  80,
    /*  80 */ 81,  82, 83,  84,  85,  86,  87,  88,  89,  90,
    /*  90 */ 91,  92, 101, 102, 103, 104, 105, 106, 107, 108,
    /* 100 */ 109, 0,  0,   0,
};

constexpr uint8_t kCartLeft[GM_PLY_MOTION_IDS] = {
    /*   0 */ 72,  0,  1,   2,   3,   4,   5,   6,   7,   8,
    /*  10 */ 9,   10, 11,  13,  14,  15,  16,  17,  18,  61,
    /*  20 */ 61,  61, 61,  23,  24,  25,  26,  27,  28,  29,
    /*  30 */ 30,  31, 32,  33,  34,  35,  36,  37,  38,  39,
    /*  40 */ 62,  62, 62,  62,  44,  45,  46,  47,  48,  49,
    /*  50 */ 50,  51, 52,  53,  54,  55,  56,  57,  58,  59,
    /*  60 */ 60,  61, 62,  63,  64,  65,  66,  67,  68,  69,
    /*  70 */ 70,  71, 73,  74,  75,  76,  77,  78,  79,  80,
    /*  80 */ 81,  82, 83,  84,  85,  86,  87,  88,  89,  90,
    /*  90 */ 91,  92, 101, 102, 103, 104, 105, 106, 107, 108,
    /* 100 */ 109, 0,  0,   0,
};

constexpr uint8_t kModel[GM_PLY_MOTION_IDS] = {
    /*   0 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /*  10 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /*  20 */ 0, 0, 0, 0, 0, 0, 0, 0, 1, 1,
    /*  30 */ 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
    /*  40 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /*  50 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /*  60 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /*  70 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /*  80 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /*  90 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 100 */ 0, 0, 0, 0,
};

constexpr uint8_t kBlend[GM_PLY_MOTION_IDS] = {
    /*   0 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /*  10 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /*  20 */ 1, 1, 1, 1, 1, 1, 1, 1, 0, 0,
    /*  30 */ 0, 0, 1, 1, 1, 1, 1, 0, 0, 1,
    /*  40 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /*  50 */ 0, 0, 0, 0, 1, 1, 1, 1, 1, 1,
    /*  60 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /*  70 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /*  80 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /*  90 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /* 100 */ 1, 0, 0, 0,
};

constexpr uint8_t kCartBlend[GM_PLY_MOTION_IDS] = {
    /*   0 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /*  10 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 0,
    /*  20 */ 0, 0, 0, 1, 1, 1, 1, 1, 0, 0,
    /*  30 */ 0, 0, 1, 1, 1, 1, 1, 0, 0, 1,
    /*  40 */ 0, 0, 0, 0, 1, 1, 1, 1, 1, 1,
    /*  50 */ 0, 0, 0, 0, 1, 1, 1, 1, 1, 1,
    /*  60 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /*  70 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /*  80 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /*  90 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /* 100 */ 1, 0, 0, 0,
};

}  // namespace

// Every number is its own carrying variant but the idle (both facings),
// walk, run and jump numbers, which have carrying motions of their own.
constexpr uint8_t gmPlyCarryTable[GM_PLY_CARRY_ENTRIES] = {
    /*   0 */ 0,   1,   2,   3,   4,   5,   6,   7,   8,   9,
    /*  10 */ 10,  11,  124, 13,  14,  15,  16,  17,  18,  125,
    /*  20 */ 126, 126, 126, 23,  24,  25,  26,  27,  28,  29,
    /*  30 */ 30,  31,  32,  33,  34,  35,  36,  37,  38,  127,
    /*  40 */ 40,  41,  42,  43,  44,  45,  46,  47,  48,  49,
    /*  50 */ 50,  51,  52,  53,  54,  55,  56,  57,  58,  59,
    /*  60 */ 60,  61,  62,  63,  64,  65,  66,  67,  68,  69,
    /*  70 */ 70,  71,  124, 73,  74,  75,  76,  77,  78,  79,
    /*  80 */ 80,  81,  82,  83,  84,  85,  86,  87,  88,  89,
    /*  90 */ 90,  91,  92,  93,  94,  95,  96,  97,  98,  99,
    /* 100 */ 100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
    /* 110 */ 110, 111, 112, 113, 114, 115, 116, 117, 118, 119,
    /* 120 */ 120, 121, 122, 123, 124, 125, 126, 127,
};

// Kinds 0 and 2 share their number tables, kinds 5 and 6 theirs; the model
// table is the same for every kind, the cart kinds blend their own way (their
// walk and fall ids share one number each). The super kind has one number
// for both facings.
constexpr GM_PLY_MOTION_MAP gmPlyMotionMaps[GM_PLY_KIND_ROWS] = {
    {kNormalRight, kNormalLeft, kModel, kBlend}, {kSuperRight, kSuperRight, kModel, kBlend},
    {kNormalRight, kNormalLeft, kModel, kBlend}, {kCartRight, kCartLeft, kModel, kCartBlend},
    {kCartRight, kCartLeft, kModel, kCartBlend},
};

int gmPlyMotionNumberCount() {
    int largest = 0;
    for (const GM_PLY_MOTION_MAP& map : gmPlyMotionMaps)
        for (int id = 0; id < GM_PLY_MOTION_IDS; ++id)
            largest = std::max({largest, int{map.right[id]}, int{map.left[id]}});
    for (uint8_t number : gmPlyCarryTable)
        largest = std::max(largest, int{number});
    return largest + 1;
}

namespace {

constexpr int16_t yaw(uint16_t angle) { return static_cast<int16_t>(angle); }

}  // namespace

constexpr int16_t gmPlyTurnRightPending[GM_PLY_TURN_ENTRIES] = {
    yaw(61271), yaw(57006), yaw(52741), yaw(48476), yaw(44211),
    yaw(39946), yaw(35680), yaw(34710), yaw(33740), yaw(32768)};
constexpr int16_t gmPlyTurnLeftPending[GM_PLY_TURN_ENTRIES] = {
    yaw(4265),  yaw(8530),  yaw(12795), yaw(17060), yaw(21325),
    yaw(25590), yaw(29856), yaw(30826), yaw(31796), yaw(32768)};
constexpr int16_t gmPlyTurnFacingRight[GM_PLY_TURN_ENTRIES] = {
    yaw(28503), yaw(24238), yaw(19973), yaw(15708), yaw(11443),
    yaw(7178),  yaw(2912),  yaw(1942),  yaw(972),   yaw(0)};
constexpr int16_t gmPlyTurnFacingLeft[GM_PLY_TURN_ENTRIES] = {
    yaw(37033), yaw(41298), yaw(45563), yaw(49828), yaw(54093),
    yaw(58358), yaw(62624), yaw(63594), yaw(64564), yaw(0)};

constexpr uint16_t gmPlyContactLandAngle[4][2] = {
    {0, 0},            // floor
    {0x6000, 0xA000},  // ceiling
    {0x4000, 0xC000},  // the wall of bit 0x4
    {0xC000, 0x4000},  // the wall of bit 0x8
};
