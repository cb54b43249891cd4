// The title backdrop's scenery: three layers of instances (x, y, z and the
// scale per axis, FX32).
#include "game/demo/dm_top.h"

namespace {

// The cast drops any fraction finer than 1/4096, but the scales below are multiples of it:
// 2.371826171875 becomes exactly 9715.
constexpr FX32 fx(double v) { return static_cast<FX32>(v * 4096.0); }
constexpr DM_TOP_INSTANCE at(double x, double z, double scale) {
    return DM_TOP_INSTANCE{fx(x), 0, fx(z), fx(scale), fx(scale), fx(scale)};
}

constexpr DM_TOP_INSTANCE kLayer0[] = {
    at(60.5, 79, 2.125),         at(-57.5, -35, 1),          at(445, -120, 5.15625),
    at(122.5, -109, 1.79296875), at(-116, -114, 4.32421875), at(0, 0, 1),
};
constexpr DM_TOP_INSTANCE kLayer1[] = {
    at(-48.5, 74.5, 1.15234375), at(121.5, 61, 2.73828125), at(96, -218.5, 2.371826171875),
    at(-179, 32.5, 2.13671875),  at(65, 99, 0.984375),
};
constexpr DM_TOP_INSTANCE kLayer2[] = {
    at(54.5, 24, 1.1015625),  at(-397, -169.5, 4.2734375), at(225.5, -35.5, 4.6796875),
    at(-336, 86.5, 2.046875), at(-148.5, 25, 1.32421875),  at(158.5, 37, 1.05078125),
};

}  // namespace

// Each count is written by hand and must match its array's length. After adding or removing an
// instance, change it here too; too large a count would send a reader past the array's end.
const DM_TOP_LAYER dmTopLayers[DM_TOP_LAYERS] = {
    {kLayer0, 6},
    {kLayer1, 5},
    {kLayer2, 6},
};
