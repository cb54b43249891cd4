// The breakable walls' and objects' tables: types, models, geometry, the
// debris lists per zone and variant group, the object rows and pieces.
#include "game/gimmick/gm_gmk_b_wall.h"

// Constant data that turns a map event type into a breakable wall with its model, boxes and
// debris, and gives the breakable objects their boxes and burst pieces. The first table maps a
// type to a variant and a kind. The variant, together with the zone kind, selects a model and a
// debris list, while the kind matches a geometry row. Type 272, for example, gives variant 7 and
// the floor kind. A row's place is not its variant: the last two rows hold 7 and then 6.
const GM_GMK_BWALL_TYPE gmGmkBWallTypes[8] = {
    {134, 0, GM_GMK_BWALL_SIDE},  {135, 1, GM_GMK_BWALL_SIDE},  {136, 2, GM_GMK_BWALL_SIDE},
    {137, 3, GM_GMK_BWALL_SIDE},  {138, 4, GM_GMK_BWALL_SIDE},  {140, 5, GM_GMK_BWALL_SIDE},
    {272, 7, GM_GMK_BWALL_FLOOR}, {143, 6, GM_GMK_BWALL_BLOCK},
};

// Variants may share a model: in the second and fourth rows the block, variant 6, has 0 and the
// other seven have 1. The columns follow the variant numbers of gmGmkBWallTypes, not its row
// order, and must stay in step with the columns of gmGmkBWallDebris.
const int8_t gmGmkBWallModels[4][8] = {
    {0, 1, 2, 3, 4, 5, 6, 4},
    {1, 1, 1, 1, 1, 1, 0, 1},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 1, 1, 0, 1},
};

// The rows stand in the order of the kind values. Each contact rectangle is the solid box grown by
// 32 px along the axis the wall is approached on: a side wall solid over x -16..16 is touched over
// -48..48 with its height unchanged, while the floor and the block grow upward and downward
// instead.
const GM_GMK_BWALL_GEOMETRY gmGmkBWallGeometry[3] = {
    {-16, -64, 32, 64, -48, -64, 48, 0},
    {-64, -16, 64, 32, -64, -48, 0, 48},
    {-32, -16, 64, 32, -32, -48, 32, 48},
};

namespace {

// Side walls' lists lie within the wall (x -16..16, y -64..0), the block's
// within (-32..32, -16..16), the floor's within (-64..0, -16..16).
constexpr GM_GMK_BWALL_DEBRIS kZone0Even[12] = {
    {7, -10, -50, 0xF100, 0xF800, 6}, {8, -10, -54, 0xD000, 0x0800, 7},
    {9, 0, -14, 0x4800, 0xF800, 8},   {7, 2, -54, 0xC100, 0x0400, 7},
    {8, 16, -20, 0xDE00, 0x1000, 7},  {9, -16, -36, 0x0E00, 0x0800, 4},
    {7, -12, -2, 0x8800, 0x0400, 6},  {8, -14, -38, 0xC300, 0x0C00, 8},
    {9, -4, -18, 0x0B00, 0x1000, 6},  {7, -12, -4, 0xE700, 0xFC00, 5},
    {8, -6, -42, 0x3A00, 0xF400, 8},  {9, -10, -54, 0xD500, 0x0800, 8},
};
// Angles are 16-bit and wrap, so a spin of 0xF800 is the same turn as -0x0800, the reverse of
// 0x0800. With 0x10000 to the full circle, that is 11.25 degrees.
constexpr GM_GMK_BWALL_DEBRIS kZone0Odd[12] = {
    {7, 0, -30, 0x0A00, 0xF800, 6},   {8, 2, -26, 0x4600, 0x1000, 5},
    {9, -10, -50, 0xCF00, 0xF400, 6}, {7, -8, -52, 0x8D00, 0xFC00, 4},
    {8, -14, -12, 0x8800, 0x0C00, 5}, {9, -16, -36, 0xC100, 0xFC00, 4},
    {7, 6, -62, 0x9700, 0xF400, 4},   {8, -12, -32, 0x4600, 0xFC00, 6},
    {9, -4, -54, 0xD800, 0x0C00, 8},  {7, -2, -32, 0xD500, 0x0C00, 4},
    {8, 12, -22, 0xFD00, 0x0C00, 8},  {9, 10, -56, 0xC700, 0x1000, 7},
};
// The first zone uses this list for variant 7 as well as for the block, so an edit here changes
// the debris of both.
constexpr GM_GMK_BWALL_DEBRIS kZone0Block[12] = {
    {7, 24, 4, 0x4100, 0x0E00, 4},   {9, -20, 16, 0x5200, 0x7400, 5},
    {9, 20, 2, 0x3100, 0x1000, 4},   {7, -30, -8, 0xA500, 0xF400, 5},
    {8, -22, 4, 0x3300, 0xF400, 8},  {9, 28, 12, 0xC800, 0x0800, 6},
    {7, 16, -16, 0xE400, 0xF400, 4}, {8, -10, 12, 0xCD00, 0xF800, 7},
    {9, 2, 14, 0x0500, 0x1000, 6},   {7, -22, -2, 0xC700, 0x0400, 4},
    {8, 26, 10, 0xB200, 0x0400, 6},  {9, 6, 0, 0x9D00, 0x0400, 4},
};
// The number of pieces depends on the zone: 12 a list in the first and third, 6 in the second, 8
// in the fourth.
constexpr GM_GMK_BWALL_DEBRIS kZone1Even[6] = {
    {7, 10, -4, 0x3800, 0x1000, 4},   {8, 8, -38, 0xAC00, 0xF000, 4},
    {9, 12, -50, 0xB600, 0x0800, 4},  {7, 0, -50, 0xF700, 0x0800, 7},
    {8, -12, -30, 0xF300, 0x0C00, 8}, {9, -12, -42, 0xD000, 0x0400, 8},
};
constexpr GM_GMK_BWALL_DEBRIS kZone1Odd[6] = {
    {7, 6, -28, 0xCD00, 0x0800, 4},  {8, -6, -62, 0xDC00, 0x1000, 7},
    {9, 2, -58, 0xBB00, 0xF000, 4},  {7, -8, -20, 0xCD00, 0xF400, 5},
    {8, 10, -24, 0x0700, 0x0400, 6}, {9, -2, -26, 0x4400, 0xF000, 7},
};
// If a row is removed, the bound must drop with it. Otherwise the language fills the gap with a
// zeroed row, which list() still counts as a piece with model 0 and speed 0.
constexpr GM_GMK_BWALL_DEBRIS kZone1Block[6] = {
    {7, 6, -14, 0x4C00, 0xF000, 5}, {8, -12, -4, 0xA500, 0x0400, 4}, {9, -28, 4, 0xCD00, 0xFC00, 5},
    {7, 20, 6, 0xF200, 0x0800, 6},  {8, 24, -6, 0x9300, 0xFC00, 4},  {9, 22, -6, 0x4600, 0x0400, 4},
};
// Places are offsets from the wall's origin, which for a floor is the middle of its right edge.
// That is why x runs from -60 to -6 here and never turns positive.
constexpr GM_GMK_BWALL_DEBRIS kZone1Floor[6] = {
    {7, -6, -16, 0x9400, 0x1000, 4},  {8, -60, 10, 0x9300, 0x1000, 5},
    {9, -46, -12, 0x1000, 0xFC00, 8}, {7, -50, -12, 0x9700, 0x0C00, 6},
    {8, -50, -16, 0x3600, 0xF400, 6}, {9, -26, 0, 0xC900, 0x0400, 7},
};
constexpr GM_GMK_BWALL_DEBRIS kZone2Even[12] = {
    {7, 2, -22, 0xC000, 0xF400, 8},  {8, -8, -56, 0xC400, 0xF800, 6},
    {9, 0, -50, 0x0200, 0xF800, 4},  {7, 14, -60, 0x3800, 0x1000, 8},
    {8, 10, -64, 0xEA00, 0x0C00, 5}, {9, -4, -2, 0xBC00, 0x1000, 4},
    {7, 8, -60, 0x0D00, 0x0800, 4},  {8, -8, -46, 0xC300, 0x0400, 4},
    {9, 14, -54, 0x4A00, 0x1000, 8}, {7, -14, -44, 0xF100, 0xF800, 5},
    {8, -6, -48, 0x0300, 0x0400, 8}, {9, -4, -44, 0x3600, 0xF800, 6},
};
constexpr GM_GMK_BWALL_DEBRIS kZone2Odd[12] = {
    {7, -10, -48, 0xD800, 0x0400, 6}, {8, -12, -38, 0x0000, 0x0400, 6},
    {9, -10, -34, 0xE300, 0x0400, 7}, {7, -4, -44, 0x3700, 0xF000, 4},
    {8, -10, -48, 0xC400, 0xF800, 8}, {9, 6, -60, 0xC600, 0x0800, 5},
    {7, 0, -20, 0xC600, 0xFC00, 6},   {8, 2, -54, 0x9700, 0xF800, 7},
    {9, 8, -16, 0xF000, 0x0C00, 8},   {7, -12, -62, 0xC200, 0x0C00, 4},
    {8, 4, -14, 0xF400, 0x0400, 6},   {9, -8, -30, 0x4000, 0x0400, 5},
};
// The y values fall on both sides of zero because a floor's box is centred on its origin in
// height, unlike a side wall, which stands wholly above its origin.
constexpr GM_GMK_BWALL_DEBRIS kZone2Floor[12] = {
    {7, -30, 8, 0xCA00, 0x0C00, 4},   {8, -22, 2, 0x3200, 0xFC00, 7},
    {9, -20, -14, 0x8A00, 0x1000, 5}, {7, -50, -16, 0x0700, 0xF000, 7},
    {8, -34, -12, 0x0000, 0x1000, 6}, {9, -40, -4, 0xF500, 0x0C00, 7},
    {7, -24, 10, 0xA300, 0xF400, 8},  {8, -10, -14, 0xCC00, 0xF000, 8},
    {9, -50, -12, 0xBC00, 0xF800, 5}, {7, -50, 10, 0xAC00, 0xF000, 5},
    {8, -52, 6, 0xA100, 0xFC00, 8},   {9, -38, 8, 0x0900, 0x0800, 5},
};
constexpr GM_GMK_BWALL_DEBRIS kZone3Even[8] = {
    {7, -14, -6, 0x3C00, 0x0800, 5},  {8, 14, -64, 0xCB00, 0xFC00, 5},
    {9, -8, -40, 0xC100, 0x1000, 8},  {7, -4, -50, 0xB700, 0x0800, 6},
    {8, 0, -2, 0x3F00, 0x0C00, 8},    {9, 10, -12, 0xEB00, 0xF400, 7},
    {7, -16, -12, 0xD000, 0x0C00, 6}, {8, -2, -38, 0xE800, 0x1000, 8},
};
// The models repeat 7, 8, 9 down the rows, so eight rows end on 8 and model 9 appears one time
// fewer than the others.
constexpr GM_GMK_BWALL_DEBRIS kZone3Odd[8] = {
    {7, -4, -12, 0xCD00, 0x0400, 5},  {8, -4, -60, 0x3600, 0xF800, 4},
    {9, -16, -42, 0x9900, 0x0800, 8}, {7, 10, -24, 0x0F00, 0xF800, 5},
    {8, 0, -58, 0xD800, 0xF800, 4},   {9, -4, -52, 0xCF00, 0x0C00, 4},
    {7, 12, -30, 0x4F00, 0x0800, 4},  {8, -6, -64, 0xA800, 0xFC00, 4},
};
constexpr GM_GMK_BWALL_DEBRIS kZone3Block[8] = {
    {7, 18, -2, 0x9900, 0xF000, 8},   {8, 32, -6, 0x4B00, 0xF800, 5},
    {9, 4, 4, 0xF900, 0x1000, 5},     {7, 20, -2, 0xF100, 0x0800, 4},
    {8, 8, 8, 0xFC00, 0x0400, 5},     {9, -22, 16, 0xDF00, 0xF400, 7},
    {7, -18, -12, 0x4100, 0xFC00, 6}, {8, -24, 8, 0xD800, 0xF400, 4},
};

// Taking the array by reference lets the compiler deduce N, so the count cannot drift from the
// array's bound.
template <int N>
constexpr GM_GMK_BWALL_DEBRIS_LIST list(const GM_GMK_BWALL_DEBRIS (&rows)[N]) {
    return {rows, N};
}
// A wall that uses this entry still has a model: the third zone's variant 6 has 0 in
// gmGmkBWallModels. Code that walks the lists must accept a null pointer with a count of zero.
constexpr GM_GMK_BWALL_DEBRIS_LIST kNone = {nullptr, 0};

}  // namespace

// Even variants 0, 2, 4 share one list, odd 1, 3, 5 another; 6 and 7 their
// own (alike in the first zone; none for 6 in the third, 7 in the fourth).
const GM_GMK_BWALL_DEBRIS_LIST gmGmkBWallDebris[4][8] = {
    {list(kZone0Even), list(kZone0Odd), list(kZone0Even), list(kZone0Odd), list(kZone0Even),
     list(kZone0Odd), list(kZone0Block), list(kZone0Block)},
    {list(kZone1Even), list(kZone1Odd), list(kZone1Even), list(kZone1Odd), list(kZone1Even),
     list(kZone1Odd), list(kZone1Block), list(kZone1Floor)},
    {list(kZone2Even), list(kZone2Odd), list(kZone2Even), list(kZone2Odd), list(kZone2Even),
     list(kZone2Odd), kNone, list(kZone2Floor)},
    {list(kZone3Even), list(kZone3Odd), list(kZone3Even), list(kZone3Odd), list(kZone3Even),
     list(kZone3Odd), list(kZone3Block), kNone},
};

// Indexed by the result of gmGmkBObjZoneRow, which can be -1 and must be checked first. The top is
// minus the height, so the base rests on the origin. The approach rectangle adds 32 px left, right
// and above: in the first row -18 becomes -50 and -23 becomes -55.
const GM_GMK_BOBJ_ROW gmGmkBObjRows[3] = {
    {-18, -23, 36, 23, -50, -55, 50, 0},
    {-18, -25, 36, 25, -50, -57, 50, 0},
    {-18, -38, 36, 38, -50, -70, 50, 0},
};

// Two groups of three, the second faster: 12288 is 3 px and 16384 is 4 px at 4096 to the pixel.
// Within a group the outer angles lie 0x1000 either side of 0xC000. The last column gives a model
// for each zone row, so the third zone row takes 3, 2, 3, 2, 1, 2.
const GM_GMK_BOBJ_PIECE gmGmkBObjPieces[6] = {
    {-16, 16, 0xD000, 12288, {1, 1, 3}}, {0, 20, 0xC000, 12288, {1, 2, 2}},
    {16, 16, 0xB000, 12288, {1, 1, 3}},  {-12, 24, 0xD000, 16384, {2, 2, 2}},
    {0, 28, 0xC000, 16384, {2, 1, 1}},   {12, 24, 0xB000, 16384, {2, 2, 2}},
};
