// The final boss's effect table: per row its files in the boss archive and
// their resource slots, and the effect row itself.
#include "game/enemy/gm_boss_final_fx.h"

namespace {

// One degree of a 16-bit angle whose full turn is 65536, that is 65536 / 360. The cast in deg()
// drops the fraction, so deg(90) gives 16383, and d has to stay within about -180 to 180 to fit
// the int16_t.
constexpr float kDeg = 182.04443f;
constexpr int16_t deg(float d) { return static_cast<int16_t>(d * kDeg); }

// Files of a row: texture member 47, 48 or 49 with its two slots, and a
// particle model (member, slots) where the row has one.
constexpr GM_BOSS_FINAL_EFF_FILES tex47(int32_t member, int32_t slot) {
    // The leading 0 and the three -1 values stand for a row without a particle model; jet() has 1
    // there and a real member with its slots.
    return GM_BOSS_FINAL_EFF_FILES{0, member, slot, 47, 855, 856, -1, -1, -1};
}
constexpr GM_BOSS_FINAL_EFF_FILES jet(int32_t member, int32_t slot) {
    return GM_BOSS_FINAL_EFF_FILES{1, member, slot, 49, 859, 860, 10, 863, 864};
}
// Of the three offsets just y can be passed in; x and z stay 0.
constexpr GM_EFF_ROW row(int32_t member, int32_t mode, int32_t flags, float oy = 0.0f,
                         int16_t rx = 0, int16_t ry = 0, int16_t rz = 0, float scale = 1.0f,
                         int32_t model = -1) {
    return GM_EFF_ROW{member, mode, flags, 0.0f, oy, 0.0f, rx, ry, rz, scale, nullptr, model};
}

}  // namespace

// Shares its index with gmBossFinalEffRows: entry i of both tables has member 11 + i, so a row
// moved here must move there too. The slots do not follow that order, for example 871 for member
// 25 and 870 for member 26.
const GM_BOSS_FINAL_EFF_FILES gmBossFinalEffFiles[GM_BOSS_FINAL_EFF_ROWS] = {
    jet(11, 828),   jet(12, 829),
    jet(13, 830),   jet(14, 831),
    tex47(15, 832), tex47(16, 833),
    tex47(17, 834), tex47(18, 835),
    tex47(19, 836), tex47(20, 837),
    tex47(21, 838), tex47(22, 839),
    tex47(23, 840), tex47(24, 841),
    tex47(25, 871), tex47(26, 870),
    tex47(27, 865), tex47(28, 866),
    tex47(29, 867), tex47(30, 868),
    tex47(31, 872), tex47(32, 869),
    tex47(33, 873), tex47(34, 842),
    tex47(35, 843), GM_BOSS_FINAL_EFF_FILES{1, 36, 844, 48, 857, 858, 9, 861, 862},
    tex47(37, 845), tex47(38, 846),
    tex47(39, 847), tex47(40, 848),
    tex47(41, 849), tex47(42, 850),
    tex47(43, 851), tex47(44, 852),
    tex47(45, 853), tex47(46, 854),
};

// The model argument agrees with the model member in the files table: 10 for the first four rows,
// 9 for member 36.
const GM_EFF_ROW gmBossFinalEffRows[GM_BOSS_FINAL_EFF_ROWS] = {
    row(11, 0, 19, 0, 0, 0, 0, 3.2f, 10),
    row(12, 0, 19, 0, 0, 0, 0, 3.2f, 10),
    row(13, 0, 19, 0, 0, 0, 0, 3.2f, 10),
    row(14, 0, 19, 0, 0, 0, 0, 3.2f, 10),
    row(15, 2, 19),
    row(16, 2, 19),
    row(17, 2, 19),
    row(18, 2, 19),
    row(19, 1, 1),
    row(20, 1, 1),
    row(21, 1, 65),
    row(22, 1, 17),
    row(23, 2, 19, -6.0f, deg(-180.0f)),
    row(24, 1, 1),
    row(25, 1, 17),
    row(26, 2, 17),
    row(27, 2, 19),
    row(28, 2, 19),
    row(29, 2, 19),
    row(30, 2, 65),
    row(31, 2, 65),
    row(32, 2, 65),
    row(33, 2, 65),
    row(34, 2, 19, 0, 0, 0, deg(-90.0f)),
    row(35, 1, 17, 0, deg(90.0f), deg(90.0f), 0),
    row(36, 0, 23, 0, deg(-90.0f), deg(90.0f), 0, 3.2f, 9),
    row(37, 2, 17, 0, deg(90.0f), deg(90.0f), 0),
    row(38, 1, 1),
    row(39, 1, 65),
    row(40, 1, 1),
    row(41, 0, 1),
    row(42, 0, 1),
    row(43, 0, 1),
    row(44, 0, 3),
    row(45, 0, 3),
    row(46, 0, 3),
};
