// The pinball pieces' kind tables: flippers, bumpers, bumper blocks and
// catapults.
#include "game/gimmick/gm_gmk_bumper.h"
#include "game/gimmick/gm_gmk_bumper_block.h"
#include "game/gimmick/gm_gmk_flipper.h"
#include "game/gimmick/gm_gmk_sp_ctplt.h"

// Constant geometry for the pinball pieces, one row per kind, so a row's position is its kind
// number and reordering rows changes which piece gets which values. The first two flipper rows
// mirror each other: -8 to 40 against -40 to 8, with 0x4F00 and 0xB100 adding up to a full
// 0x10000.
const GM_GMK_FLIPPER_KIND gmGmkFlipperKinds[3] = {
    {0, 2, 0, 0x4F00, -8, -12, 40, 16, 0x1500},
    {0, 2, 0, 0xB100, -40, -12, 8, 16, 0x1500},
    {1, 3, 1, 0x8000, -8, 8, 8, 32, 0x10F6},
};

// The casts wrap the negative values into 16 bits: -8192 is stored as 0xE000, -16384 as 0xC000 and
// -24576 as 0xA000.
const GM_GMK_BUMPER_KIND gmGmkBumperKinds[4] = {
    {0, -8, -4, 8, 4},
    {static_cast<uint16_t>(-8192), -6, -6, 6, 6},
    {static_cast<uint16_t>(-16384), -4, -8, 4, 8},
    {static_cast<uint16_t>(-24576), -6, -6, 6, 6},
};

// 11.2 px is 0xB333 and 12.8 px 0xCCCD.
constexpr FX32 P = 4096;
constexpr FX32 k11 = 0xB333;
constexpr FX32 k12 = 0xCCCD;

// The number before the nested braces matches the point pairs filled in: 2, 1 or 0. Where there
// are two pairs they share their middle point, such as (0, 28 px) in the first row, so the line
// has no gap.
const GM_GMK_BUMPER_BLOCK_KIND gmGmkBumperBlockKinds[10] = {
    {0x8000,
     -48,
     0,
     48,
     28,
     0,
     4,
     0,
     20,
     0,
     7,
     2,
     {{{48 * P, 14 * P}, {0, 28 * P}}, {{0, 28 * P}, {-48 * P, 14 * P}}}},
    {0,
     -48,
     -28,
     48,
     0,
     0,
     4,
     0,
     20,
     0,
     -7,
     2,
     {{{-48 * P, -k11}, {0, -28 * P}}, {{0, -28 * P}, {48 * P, -k11}}}},
    {0x4000,
     0,
     -48,
     28,
     48,
     0,
     4,
     0,
     20,
     7,
     0,
     2,
     {{{k11, -48 * P}, {28 * P, 0}}, {{28 * P, 0}, {k11, 48 * P}}}},
    {0xC000,
     -28,
     -48,
     0,
     48,
     0,
     4,
     0,
     20,
     -7,
     0,
     2,
     {{{-k11, 48 * P}, {-28 * P, 0}}, {{-28 * P, 0}, {-k11, -48 * P}}}},
    {0x4000, 0, 0, 64, 64, 2, 6, 2, 21, 28, 28, 1, {{{64 * P, k12}, {k12, 64 * P}}, {}}},
    {0, 0, -64, 64, 0, 2, 6, 2, 21, 28, -28, 1, {{{k12, -64 * P}, {64 * P, -k12}}, {}}},
    {0x8000, -64, 0, 0, 64, 2, 6, 2, 21, -28, 28, 1, {{{-k12, 64 * P}, {-64 * P, k12}}, {}}},
    // The second point is (0, -64), not (-12.8, -64).
    {0xC000, -64, -64, 0, 0, 2, 6, 2, 21, -28, -28, 1, {{{-64 * P, -k12}, {0, -64 * P}}, {}}},
    {0, -24, -8, 24, 8, 1, 5, 1, -1, 0, 0, 0, {}},
    {0x4000, -8, -24, 8, 24, 1, 5, 1, -1, 0, 0, 0, {}},
};

// The last two rows mirror each other in their first and third numbers: 29 to 45 becomes -45 to
// -29.
const GM_GMK_SP_CTPLT_KIND gmGmkSpCtpltKinds[3] = {
    {0, -2, -64, 2, -48},
    {0x2000, 29, -45, 45, -29},
    {0xE000, -45, -45, -29, -29},
};
