// The effect tables: the common table (ids 0-102), the boss table, the six
// zone tables and the enemy table, each row the effect data's member, its
// play mode and flags, offset, rotation, scale, main routine and particle
// model.
#include "game/stage/gm_eff.h"

namespace {

// Rows are built at compile time by small constexpr helpers, so the tables are read-only data that
// needs no set-up call. The row helpers pass their shared fields through head, then append what
// their own table needs: a model texture, zone slots, or the enemy archive and slots. A row is
// found by its position, and -1 fills the fields that a row does not use. The set descriptions in
// gm_eff_set_table.cpp repeat the model rows, slots and zone row counts by hand, so a change here
// has to be matched there.
constexpr GM_EFF_MAIN_PROC kDie = gmEffMainDieAtEnd;
// In the tables below, each row that uses this routine also has 16 set in its flags. The reverse
// does not hold: common row 17 has flags 16 and still uses kDie. Choose the routine and the flags
// separately for a new row.
constexpr GM_EFF_MAIN_PROC kFollow = gmEffMainFollowParentAngle;

// Groups the three coordinates so that a row can write {} for no offset: an empty brace list sets
// x, y and z to zero. Without it each row would need three loose floats among its other numbers.
struct Offset {
    float x, y, z;
};

// The one place that knows the field order of GM_EFF_ROW. The integers and angles convert to each
// other silently, so swapped arguments would still compile; check a new row against this parameter
// list.
constexpr GM_EFF_ROW head(int32_t data, int32_t mode, int32_t flags, Offset o, int16_t rotX,
                          int16_t rotZ, float scale, GM_EFF_MAIN_PROC main, int32_t model) {
    // The rotation about y is fixed at 0 here, so no row built by these helpers can turn about y
    // without a new parameter.
    return {data, mode, flags, o.x, o.y, o.z, rotX, 0, rotZ, scale, main, model};
}

// A common or boss row: rotation about x only.
constexpr GM_EFF_TABLE_ROW row(int32_t data, int32_t mode, int32_t flags, Offset o, int16_t rotX,
                               float scale, GM_EFF_MAIN_PROC main, int32_t model,
                               int32_t modelTexture) {
    // Rotation about z is passed as 0. The model texture stays outside the shared head, and a row
    // without a model gives -1 for both the model and its texture.
    return {head(data, mode, flags, o, rotX, 0, scale, main, model), modelTexture};
}

// A zone row without a model, and one with its model.
constexpr GM_EFF_ZONE_ROW zone(int32_t data, int32_t mode, int32_t flags, Offset o = {},
                               int16_t rotX = 0, int16_t rotZ = 0, GM_EFF_MAIN_PROC main = kDie) {
    // Scale is fixed at 1 and the model, slot base and texture are all -1. The defaults let a
    // plain row give just data, mode and flags; a row that needs kFollow has to spell out the
    // offset and both rotations first, as row 17 of kZone2 does.
    return {head(data, mode, flags, o, rotX, rotZ, 1.0f, main, -1), -1, -1};
}
// Model rows differ just in data, model and slot base. Mode 1, flags 65, scale 2, texture 58 and
// kDie are the same for all of them, so a model row with other settings needs a different helper.
constexpr GM_EFF_ZONE_ROW zoneModel(int32_t data, int32_t model, int32_t base) {
    return {head(data, 1, 65, {}, 0, 0, 2.0f, kDie, model), base, 58};
}

// An enemy row carries its own archive, texture slot, data slot and texture member, since its
// effect data comes from an archive named by the row instead of one shared by the table. Scale is
// fixed at 1 and the model at -1.
constexpr GM_EFF_ENEMY_ROW enemy(int32_t data, int32_t mode, int32_t flags, Offset o, int16_t rotX,
                                 GM_EFF_MAIN_PROC main, int32_t archive, int32_t texture,
                                 int32_t dataSlot, int32_t textureMember, uint32_t zones) {
    return {head(data, mode, flags, o, rotX, 0, 1.0f, main, -1),
            archive,
            texture,
            dataSlot,
            textureMember,
            zones};
}

// The names and values fit a 16-bit angle with 65536 steps to a turn: an eighth would be 8192 and
// a quarter 16384, and these constants stop one step short. The minus sign gives the direction;
// row 21 of kZone2 writes a plain 16383 for the opposite quarter turn.
constexpr int16_t kEighth = -8191;  // rotations about x
constexpr int16_t kQuarter = -16383;
// 32767 is the largest int16_t; an exact half turn of 32768 would not fit and would change sign.
// The first zone also passes this constant as its rotation about z, in rows 4 to 6.
constexpr int16_t kHalf = 32767;

}  // namespace

// Position is the effect id, and each row's data member equals it, so inserting a row would shift
// the ids after it. Extra rows fail to compile, but missing ones would be zero-filled, giving
// model 0 instead of -1. Rows 5, 36, 55, 56 and 81 carry models and must agree with kCommonModels:
// row 36, for example, has model 105 and texture 110 in both places. Scale is 3.2 for those five
// and row 37, and 1 elsewhere. The -10922 in row 89 is about a sixth of a turn.
constexpr GM_EFF_TABLE_ROW gmEffCommonTable[GM_EFF_COMMON_ROWS] = {
    // clang-format off
    row(0, 2, 19, {0.0f, 0.0f, 6.0f}, 0, 1.0f, kFollow, -1, -1),
    row(1, 2, 18, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kFollow, -1, -1),
    row(2, 2, 18, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kFollow, -1, -1),
    row(3, 2, 18, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kFollow, -1, -1),
    row(4, 0, 3, {0.0f, 6.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(5, 0, 7, {0.0f, 1.875f, 0.0f}, 0, 3.2f, kDie, 104, 109),
    row(6, 0, 3, {0.0f, 6.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(7, 1, 1, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(8, 1, 1, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(9, 1, 65, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(10, 0, 1, {0.0f, 0.0f, 96.0f}, 0, 1.0f, kDie, -1, -1),
    row(11, 1, 1, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(12, 0, 1, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(13, 0, 1, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(14, 2, 18, {0.0f, 0.0f, 3.0f}, kEighth, 1.0f, kFollow, -1, -1),
    row(15, 1, 18, {0.0f, 0.0f, 3.0f}, kEighth, 1.0f, kFollow, -1, -1),
    row(16, 1, 3, {0.0f, 8.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(17, 1, 16, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(18, 2, 16, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(19, 0, 17, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(20, 0, 17, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(21, 0, 17, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(22, 0, 17, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(23, 1, 17, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(24, 2, 3, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(25, 1, 3, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(26, 1, 1, {0.0f, 6.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(27, 2, 3, {0.0f, 15.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(28, 2, 3, {0.0f, 15.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(29, 2, 3, {0.0f, 15.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(30, 2, 3, {0.0f, 15.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(31, 2, 3, {0.0f, 15.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(32, 2, 3, {0.0f, 15.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(33, 1, 18, {0.0f, 0.0f, -2.0f}, kEighth, 1.0f, kFollow, -1, -1),
    row(34, 1, 1, {0.0f, 8.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(35, 1, 65, {0.0f, 7.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(36, 0, 20, {0.0f, 0.0f, 0.0f}, kQuarter, 3.2f, kDie, 105, 110),
    row(37, 0, 18, {0.0f, 0.0f, 0.0f}, 0, 3.2f, kDie, -1, -1),
    row(38, 1, 16, {0.0f, 0.0f, 0.0f}, kQuarter, 1.0f, kDie, -1, -1),
    row(39, 1, 16, {0.0f, 0.0f, 0.0f}, kQuarter, 1.0f, kDie, -1, -1),
    row(40, 1, 65, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(41, 1, 65, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(42, 1, 1, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(43, 2, 3, {0.0f, 6.0f, 2.0f}, 0, 1.0f, kDie, -1, -1),
    row(44, 1, 19, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kFollow, -1, -1),
    row(45, 0, 19, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(46, 0, 17, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(47, 1, 17, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(48, 1, 16, {0.0f, 0.0f, 0.0f}, kQuarter, 1.0f, kDie, -1, -1),
    row(49, 1, 17, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(50, 1, 17, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(51, 1, 17, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(52, 1, 65, {0.0f, 17.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(53, 1, 1, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(54, 2, 18, {0.0f, 0.0f, -3.0f}, kEighth, 1.0f, kFollow, -1, -1),
    row(55, 0, 55, {0.0f, -5.0f, 0.0f}, 0, 3.2f, kFollow, 106, 111),
    row(56, 0, 55, {0.0f, -5.0f, 0.0f}, 0, 3.2f, kFollow, 107, 111),
    row(57, 1, 18, {0.0f, 0.0f, -3.0f}, kEighth, 1.0f, kFollow, -1, -1),
    row(58, 1, 18, {0.0f, 0.0f, -2.0f}, kEighth, 1.0f, kFollow, -1, -1),
    row(59, 0, 7, {0.0f, 0.0f, -2.0f}, kEighth, 1.0f, kDie, -1, -1),
    row(60, 0, 7, {0.0f, 0.0f, -2.0f}, kEighth, 1.0f, kDie, -1, -1),
    row(61, 0, 7, {0.0f, 0.0f, -2.0f}, kEighth, 1.0f, kDie, -1, -1),
    row(62, 0, 7, {0.0f, 0.0f, -2.0f}, kEighth, 1.0f, kDie, -1, -1),
    row(63, 0, 7, {0.0f, 0.0f, -2.0f}, kEighth, 1.0f, kDie, -1, -1),
    row(64, 0, 7, {0.0f, 0.0f, -2.0f}, kEighth, 1.0f, kDie, -1, -1),
    row(65, 0, 7, {0.0f, 0.0f, -2.0f}, kEighth, 1.0f, kDie, -1, -1),
    row(66, 0, 7, {0.0f, 0.0f, -2.0f}, kEighth, 1.0f, kDie, -1, -1),
    row(67, 0, 7, {0.0f, 0.0f, -2.0f}, kEighth, 1.0f, kDie, -1, -1),
    row(68, 0, 7, {0.0f, 0.0f, -2.0f}, kEighth, 1.0f, kDie, -1, -1),
    row(69, 1, 17, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(70, 1, 17, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(71, 1, 17, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(72, 1, 17, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(73, 0, 18, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kFollow, -1, -1),
    row(74, 1, 18, {0.0f, 0.0f, -2.0f}, kEighth, 1.0f, kFollow, -1, -1),
    row(75, 1, 18, {0.0f, 0.0f, -2.0f}, kEighth, 1.0f, kFollow, -1, -1),
    row(76, 0, 19, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(77, 0, 18, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kFollow, -1, -1),
    row(78, 0, 18, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kFollow, -1, -1),
    row(79, 1, 65, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(80, 1, 65, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(81, 0, 5, {0.0f, 0.0f, 0.0f}, 0, 3.2f, kDie, 108, 112),
    row(82, 1, 1, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(83, 2, 67, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(84, 0, 18, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kFollow, -1, -1),
    row(85, 0, 19, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(86, 0, 18, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kFollow, -1, -1),
    row(87, 0, 17, {0.0f, 0.0f, 48.0f}, 0, 1.0f, kFollow, -1, -1),
    row(88, 0, 17, {0.0f, 0.0f, 48.0f}, 0, 1.0f, kFollow, -1, -1),
    row(89, 1, 16, {0.0f, 0.0f, 48.0f}, -10922, 1.0f, kFollow, -1, -1),
    row(90, 0, 18, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kFollow, -1, -1),
    row(91, 1, 67, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(92, 1, 17, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(93, 1, 17, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(94, 1, 17, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(95, 1, 17, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(96, 1, 19, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(97, 1, 19, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(98, 1, 17, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(99, 2, 2, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(100, 0, 3, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(101, 0, 3, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    row(102, 1, 65, {0.0f, 0.0f, 0.0f}, 0, 1.0f, kDie, -1, -1),
    // clang-format on
};

// Data members again equal row positions. Every row has -1 for its model and texture, which agrees
// with the null model list in gmEffBossCommonSet; giving a row a model would need an entry there
// as well.
constexpr GM_EFF_TABLE_ROW gmEffBossTable[GM_EFF_BOSS_ROWS] = {
    row(0, 1, 65, {}, 0, 1.0f, kDie, -1, -1),
    row(1, 1, 3, {}, 0, 1.0f, kDie, -1, -1),
    row(2, 2, 19, {}, 0, 1.0f, kDie, -1, -1),
    row(3, 1, 19, {0.0f, 0.0f, -8.0f}, -10922, 1.0f, kDie, -1, -1),
    row(4, 2, 19, {0.0f, 0.0f, -14.0f}, kQuarter, 1.0f, kDie, -1, -1),
    row(5, 1, 19, {0.0f, 0.0f, -17.0f}, kQuarter, 1.0f, kDie, -1, -1),
};

namespace {

// The length is taken from the rows, here 12, and must equal the count given to zoneSet for the
// first zone. In this table and the other zone tables, the data member of a row equals its
// position.
constexpr GM_EFF_ZONE_ROW kZone0[] = {
    zone(0, 1, 1),
    zone(1, 1, 1),
    zone(2, 1, 1),
    zone(3, 1, 1),
    zone(4, 2, 19, {0.0f, -49.0f, 0.0f}, 0, kHalf),
    zone(5, 2, 19, {0.0f, -48.0f, 0.0f}, 0, kHalf),
    zone(6, 1, 3, {0.0f, -48.0f, 0.0f}, 0, kHalf),
    zone(7, 1, 1),
    zone(8, 1, 1),
    zone(9, 2, 18, {0.0f, 0.0f, -2.0f}, kEighth, 0, kFollow),
    zone(10, 1, 1),
    zone(11, 1, 0, {}, kQuarter),
};

// Eight rows without offset or rotation, so the defaults of zone supply everything after the
// flags. They match the 8 in the second set description.
constexpr GM_EFF_ZONE_ROW kZone1[] = {
    zone(0, 1, 65), zone(1, 1, 65), zone(2, 2, 1), zone(3, 1, 65),
    zone(4, 1, 65), zone(5, 1, 17), zone(6, 1, 1), zone(7, 1, 1),
};

// This is index 2, the third zone, whose model list in the set table is named kZone3Models. Rows
// 44 to 46 and 48 to 50 use the same three models and slot bases but different data members; row
// 44 and row 48 both have model 55 and base 638. Row 47 between them has no model, so the model
// rows are not one unbroken run. The set table's count of 54 covers rows 0 to 53.
constexpr GM_EFF_ZONE_ROW kZone2[] = {
    zone(0, 1, 65),
    zone(1, 1, 1),
    zone(2, 1, 1),
    zone(3, 1, 1),
    zone(4, 1, 1),
    zone(5, 1, 1),
    zone(6, 1, 1),
    zone(7, 1, 1),
    zone(8, 1, 1),
    zone(9, 1, 18, {0.0f, 0.0f, -2.0f}, kEighth, 0, kFollow),
    zone(10, 1, 1),
    zone(11, 1, 3, {0.0f, -16.0f, 16.0f}),
    zone(12, 2, 17),
    zone(13, 2, 17),
    zone(14, 1, 3),
    zone(15, 2, 17),
    zone(16, 0, 1),
    zone(17, 0, 18, {}, 0, 0, kFollow),
    zone(18, 2, 1, {0.0f, 0.0f, 32.0f}),
    zone(19, 1, 1, {0.0f, 0.0f, 32.0f}),
    zone(20, 1, 1),
    zone(21, 2, 16, {}, 16383, 0, kFollow),
    zone(22, 1, 1),
    zone(23, 1, 1),
    zone(24, 1, 17),
    zone(25, 1, 16, {}, kQuarter),
    zone(26, 1, 17),
    zone(27, 1, 17),
    zone(28, 1, 1),
    zone(29, 1, 3),
    zone(30, 1, 18, {0.0f, 0.0f, -3.0f}, kEighth, 0, kFollow),
    zone(31, 1, 18, {0.0f, 0.0f, -2.0f}, kEighth, 0, kFollow),
    zone(32, 1, 65),
    zone(33, 1, 17),
    zone(34, 2, 18, {}, 0, 0, kFollow),
    zone(35, 1, 3),
    zone(36, 1, 1),
    zone(37, 2, 18, {}, kEighth, 0, kFollow),
    zone(38, 2, 18, {}, kEighth, 0, kFollow),
    zone(39, 1, 18, {0.0f, 0.0f, -2.0f}, kEighth, 0, kFollow),
    zone(40, 1, 18, {0.0f, 0.0f, -2.0f}, kEighth, 0, kFollow),
    zone(41, 2, 18, {0.0f, 0.0f, -2.0f}),
    zone(42, 2, 18, {0.0f, 0.0f, -2.0f}),
    zone(43, 1, 65, {0.0f, 0.0f, 64.0f}),
    zoneModel(44, 55, 638),
    zoneModel(45, 56, 639),
    zoneModel(46, 57, 640),
    zone(47, 1, 1),
    zoneModel(48, 55, 638),
    zoneModel(49, 56, 639),
    zoneModel(50, 57, 640),
    zone(51, 1, 1),
    zone(52, 2, 16, {}, kQuarter),
    zone(53, 1, 16, {}, kQuarter),
};

// Index 3, with four rows and no models. The similarly named kZone3Models belongs to the table
// before this one.
constexpr GM_EFF_ZONE_ROW kZone3[] = {
    zone(0, 1, 65),
    zone(1, 1, 17),
    zone(2, 2, 67),
    zone(3, 1, 1),
};

// A single row still gets an array, so this zone is reached through the same pointer and count as
// the others.
constexpr GM_EFF_ZONE_ROW kZone4[] = {
    zone(0, 1, 65),
};

// Eighteen rows, 0 to 17, matching the last set description. None has an offset, a rotation or a
// model.
constexpr GM_EFF_ZONE_ROW kZone5[] = {
    zone(0, 1, 65),  zone(1, 1, 65),  zone(2, 1, 65),  zone(3, 1, 65),  zone(4, 1, 65),
    zone(5, 1, 65),  zone(6, 1, 65),  zone(7, 1, 65),  zone(8, 1, 65),  zone(9, 0, 17),
    zone(10, 0, 17), zone(11, 1, 17), zone(12, 0, 17), zone(13, 0, 17), zone(14, 0, 17),
    zone(15, 0, 17), zone(16, 0, 17), zone(17, 1, 17),
};

// Taking the array by reference lets the compiler deduce N, so adding a row updates this count by
// itself. A plain pointer parameter would lose the length.
template <int N>
constexpr GM_EFF_ZONE_TABLE table(const GM_EFF_ZONE_ROW (&rows)[N]) {
    return {rows, N};
}

}  // namespace

// The order is the zone index and has to stay in step with gmEffZoneSets, whose entries describe
// the same zones by position.
constexpr GM_EFF_ZONE_TABLE gmEffZoneTables[GM_EFF_ZONE_COUNT] = {
    table(kZone0), table(kZone1), table(kZone2), table(kZone3), table(kZone4), table(kZone5),
};

// Here the data member is not the row position: rows 0 and 1 take members 0 and 1 of archive 6 and
// share texture slot 666. Where two rows share an archive the texture member is 2, after both data
// members; with one row it is 1. The data slot is 683 plus the row position, so row 4 has 687, and
// rows 2 and 3 leave 685 and 686 unused. Those two rows have -1 throughout and a zones value of 0.
// The last row's 15 combines the values 1, 2, 4 and 8 used by the others.
constexpr GM_EFF_ENEMY_ROW gmEffEnemyTable[GM_EFF_ENEMY_ROWS] = {
    enemy(0, 2, 18, {0.0f, 0.0f, -8.0f}, kQuarter, kFollow, 6, 666, 683, 2, 1),
    enemy(1, 1, 18, {0.0f, 0.0f, -13.0f}, kEighth, kFollow, 6, 666, 684, 2, 1),
    enemy(0, 1, 1, {}, 0, kDie, -1, -1, -1, -1, 0),
    enemy(0, 1, 1, {}, 0, kDie, -1, -1, -1, -1, 0),
    enemy(0, 1, 1, {}, 0, kDie, 7, 668, 687, 1, 1),
    enemy(0, 0, 19, {}, 0, kDie, 8, 670, 688, 1, 2),
    enemy(0, 2, 3, {0.0f, -0.5f, 8.0f}, 0, kDie, 9, 672, 689, 1, 2),
    enemy(0, 1, 1, {}, 0, kDie, 10, 674, 690, 2, 4),
    enemy(1, 1, 1, {}, 0, kDie, 10, 674, 691, 2, 4),
    enemy(0, 1, 2, {}, kEighth, kDie, 11, 676, 692, 1, 4),
    enemy(0, 2, 19, {}, kHalf, kFollow, 12, 678, 693, 2, 8),
    enemy(1, 1, 1, {}, 0, kDie, 12, 678, 694, 2, 8),
    enemy(0, 2, 18, {}, kHalf, kFollow, 13, 680, 695, 1, 15),
};
