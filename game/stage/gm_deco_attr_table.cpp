// The decorations' attribute table, column by column: each column's default,
// then its values by type.
#include "game/stage/gm_deco.h"
#include "game/stage/gm_deco_attr.h"

namespace {

using Table = std::array<GM_DECO_ATTR, GM_DECO_TYPE_COUNT>;

// Converts whole pixels to fixed point with 12 fractional bits, so `px(32)` is 131072 and
// `px(-336)` is -1376256. The multiplication is done in plain integers, so a magnitude of 524288
// pixels or more no longer fits 32 bits, apart from -524288 itself.
constexpr FX32 px(int32_t v) { return v * 4096; }

// Marks an absent model, motion or material. Zero can't serve, because 0 is a real index in all
// three columns.
constexpr int32_t kNo = -1;

// The first models value of every type.
constexpr int32_t kFirstModel[GM_DECO_TYPE_COUNT] = {
    3,   4,   2,   2,  0,   1,   0,  4,  5,   6,
    0,   4,   5,   6,  0,   0,   0,  13, 0,   1,  // 0-19
    0,   2,   3,   4,  5,   6,   7,  0,  8,   9,
    10,  11,  12,  0,  1,   8,   9,  10, 11,  12,  // 20-39
    1,   2,   3,   4,  5,   6,   7,  1,  2,   3,
    4,   5,   6,   7,  0,   5,   6,  5,  6,   7,  // 40-59
    8,   9,   10,  11, 12,  13,  32, 33, 6,   8,
    0,   1,   0,   1,  14,  15,  16, 17, 14,  16,  // 60-79
    9,   10,  11,  12, 13,  15,  17, 2,  2,   18,
    19,  18,  19,  0,  1,   2,   3,  2,  3,   10,  // 80-99
    kNo, 20,  20,  21, 22,  23,  21, 22, 23,  0,
    0,   13,  5,   6,  7,   4,   5,  6,  4,   5,  // 100-119
    6,   7,   8,   9,  7,   8,   9,  0,  1,   2,
    3,   2,   3,   10, 11,  12,  13, 14, 15,  16,  // 120-139
    17,  18,  kNo, 19, 20,  21,  22, 23, 24,  25,
    26,  27,  28,  29, 30,  31,  32, 33, 34,  35,  // 140-159
    36,  37,  38,  39, 40,  41,  40, 41, 42,  42,
    0,   kNo, 0,   0,  kNo, kNo, 1,  1,  kNo, kNo,  // 160-179
    0,   1,   0,   1,  5,   6,   2,  3,  4,   7,
    8,   9,   10,  2,  3,   4,   7,  8,  9,   10,  // 180-199
};

// A run of types with both ends included; a single type is written with the same number twice, and
// a run whose `from` exceeds `to` covers nothing.
struct Ranges {
    int from, to;
};

// Calls `f` on each entry of the listed ranges, passing the entry by reference and its type
// number, so a column can be computed from the type as well as set to a constant. Ranges may come
// in any order; if two overlap, the later write wins.
template <typename F>
constexpr void each(Table& t, std::initializer_list<Ranges> ranges, F f) {
    for (const Ranges& r : ranges)
        for (int k = r.from; k <= r.to; ++k)
            f(t[k], k);
}

// Writes the depth alone and leaves x and y as they are, so the single x and y assignments don't
// depend on where they stand relative to these calls.
constexpr void depth(Table& t, int from, int to, int32_t z) {
    for (int k = from; k <= to; ++k)
        t[k].offset[2] = px(z);
}

// Builds the table in two passes: defaults for all types, then one column at a time, so a type's
// full entry is spread over the whole function. Type 183, for example, collects models 1 and 2,
// motions 1 and 2, second material 0, parameter 230, flags 0x84, the shutter state routine, the
// reflecting draw and depth -336. When adding or moving a type, go through each column.
constexpr Table build() {
    // The braces zero the entries, so any column not set below means no state, post or touch
    // routine, no offset or angle, an empty box and layer 0.
    Table t{};
    for (int k = 0; k < GM_DECO_TYPE_COUNT; ++k) {
        GM_DECO_ATTR& a = t[k];
        a.model[0] = kFirstModel[k];
        // The index columns must be set explicitly, since the zeroed value would select member 0.
        a.model[1] = kNo;
        a.disp = 0x400000;
        a.motion[0] = a.motion[1] = kNo;
        a.material[0] = a.material[1] = kNo;
        a.draw = gmDecoDraw;
        a.release = gmDecoRelease;
    }

    // Second models value.
    each(t, {{7, 7}, {11, 11}}, [](GM_DECO_ATTR& a, int) { a.model[1] = 10; });
    each(t, {{8, 8}, {12, 12}}, [](GM_DECO_ATTR& a, int) { a.model[1] = 11; });
    each(t, {{9, 9}, {13, 13}}, [](GM_DECO_ATTR& a, int) { a.model[1] = 12; });
    // Type 141 has a second value but, unlike the other types given one here, doesn't get
    // `GM_DECO_SECOND_MODEL` in the flags column.
    t[141].model[1] = 0;
    // Of these, 171, 174, 175, 178 and 179 have no first model, so their second is the one they
    // have; 170, 172, 176 and 183 have both. Types 173 and 177 are left out on purpose of the
    // ranges and keep a single model.
    each(t, {{170, 172}, {174, 176}, {178, 179}, {183, 183}},
         [](GM_DECO_ATTR& a, int) { a.model[1] = 2; });

    // Display flags.
    each(t,
         {{3, 3},
          {57, 58},
          {88, 88},
          {91, 92},
          {97, 97},
          {102, 102},
          {106, 108},
          {124, 126},
          {131, 131},
          {166, 166},
          {169, 169}},
         [](GM_DECO_ATTR& a, int) { a.disp = 0x400001; });
    // These assignments replace the default instead of adding to it, so each literal has to repeat
    // 0x400000.
    each(t, {{98, 98}, {118, 120}, {132, 132}, {167, 167}},
         [](GM_DECO_ATTR& a, int) { a.disp = 0x400002; });
    each(t, {{6, 9}, {17, 17}, {20, 20}, {27, 27}, {40, 53}, {70, 73}, {111, 111}},
         [](GM_DECO_ATTR& a, int) { a.disp = 0x400004; });
    // Types 10-13 match 6-9 in the other columns; the extra bit 0x1 here is their sole difference.
    each(t, {{10, 13}}, [](GM_DECO_ATTR& a, int) { a.disp = 0x400005; });
    each(t, {{26, 26}, {114, 114}}, [](GM_DECO_ATTR& a, int) { a.disp = 0x400014; });
    each(t, {{170, 171}, {174, 174}, {178, 178}, {183, 183}, {186, 188}, {193, 195}},
         [](GM_DECO_ATTR& a, int) { a.disp = 0x400010; });
    t[182].disp = 0x401020;

    // Motions.
    auto motions = [&t](std::initializer_list<Ranges> r, int32_t m0, int32_t m1) {
        // Sets both slots at once, so a call for one model must pass `kNo` for the other.
        each(t, r, [m0, m1](GM_DECO_ATTR& a, int) {
            a.motion[0] = m0;
            a.motion[1] = m1;
        });
    };
    motions({{7, 7}, {11, 11}}, kNo, 0);
    motions({{8, 8}, {12, 12}}, kNo, 1);
    motions({{9, 9}, {13, 13}, {171, 171}, {174, 174}, {178, 178}}, kNo, 2);
    motions({{26, 26}, {114, 114}, {170, 170}, {186, 186}, {193, 193}}, 0, kNo);
    motions({{17, 17}, {111, 111}, {187, 187}, {194, 194}}, 1, kNo);
    motions({{188, 188}, {195, 195}}, 2, kNo);
    motions({{172, 172}}, 0, 2);
    motions({{176, 176}, {183, 183}}, 1, 2);

    // Materials.
    auto materials = [&t](std::initializer_list<Ranges> r, int32_t m0, int32_t m1) {
        each(t, r, [m0, m1](GM_DECO_ATTR& a, int) {
            a.material[0] = m0;
            a.material[1] = m1;
        });
    };
    materials({{6, 6}, {10, 10}, {20, 20}, {27, 27}, {70, 70}, {72, 72}}, 0, kNo);
    materials({{40, 40}, {47, 47}, {71, 71}, {73, 73}}, 1, kNo);
    // Continues from type 40 so that the material index equals the first model's index: type 41
    // gets 2 and type 46 gets 7.
    each(t, {{41, 46}}, [](GM_DECO_ATTR& a, int k) { a.material[0] = k - 39; });
    // The same seven pairs again for 47-53: type 48 gets 2 and type 53 gets 7.
    each(t, {{48, 53}}, [](GM_DECO_ATTR& a, int k) { a.material[0] = k - 46; });
    materials({{7, 7}, {11, 11}}, 4, 10);
    materials({{8, 8}, {12, 12}}, 5, 11);
    materials({{9, 9}, {13, 13}}, 6, 12);
    materials({{171, 172}, {176, 176}, {183, 183}}, kNo, 0);

    // Parameter 1.
    each(t, {{14, 16}, {54, 54}, {109, 110}}, [](GM_DECO_ATTR& a, int k) { a.param1 = k; });
    each(t, {{26, 26}, {114, 114}}, [](GM_DECO_ATTR& a, int) { a.param1 = 1; });
    each(t, {{186, 188}, {193, 195}}, [](GM_DECO_ATTR& a, int) { a.param1 = 15; });
    each(t, {{189, 192}, {196, 199}}, [](GM_DECO_ATTR& a, int) { a.param1 = 20; });
    each(t, {{174, 174}, {178, 178}}, [](GM_DECO_ATTR& a, int) { a.param1 = 300; });
    t[182].param1 = 128;
    t[183].param1 = 230;
    // x 32 in the low half, y -58 in the high half.
    t[141].param1 = static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(-58)) << 16) |
                                         static_cast<uint16_t>(32));

    // Parameter 2.
    each(t, {{17, 17}, {111, 111}}, [](GM_DECO_ATTR& a, int) { a.param2 = 60; });
    each(t, {{26, 26}, {114, 114}}, [](GM_DECO_ATTR& a, int) { a.param2 = 30; });
    each(t, {{174, 174}, {178, 178}}, [](GM_DECO_ATTR& a, int) { a.param2 = 300; });

    // Decoration flags.
    auto flags = [&t](std::initializer_list<Ranges> r, uint32_t f) {
        // Assigns the whole word, so a type's bits must all be in one call; naming it in a second
        // call would drop the first set.
        each(t, r, [f](GM_DECO_ATTR& a, int) { a.decoFlags = f; });
    };
    flags({{6, 6}, {10, 10}, {20, 20}, {27, 27}, {40, 53}, {70, 73}}, 0x8);
    // 0xC is `GM_DECO_SECOND_MODEL` with `GM_DECO_STAGE_FRAME`.
    flags({{7, 9}, {11, 13}}, 0xC);
    flags({{109, 110}, {112, 114}}, 0x1);
    flags({{17, 17}}, 0x400);
    // Type 17's touch blend plus `GM_DECO_ENDING_ONLY`; 111 otherwise repeats type 17.
    flags({{111, 111}}, 0x401);
    flags({{170, 170}}, 0xA4);
    // Bit 0x2, `GM_DECO_NO_FIRST_DRAW`, goes with the types whose first model is `kNo` but which
    // have a second: 171 here, and 174, 175, 178 and 179 below.
    flags({{171, 171}}, 0xA6);
    flags({{172, 172}, {176, 176}, {183, 183}}, 0x84);
    flags({{174, 175}, {178, 179}}, 0x86);
    flags({{182, 182}}, 0x240);
    // The quarter turn separates 193-199 from 186-192, which use the same seven models in the same
    // order.
    flags({{193, 199}}, 0x800);

    // State routines (no type has a post-state routine).
    t[68].state = gmDecoRippleMain;
    each(t, {{172, 172}, {174, 174}, {176, 176}, {178, 178}},
         [](GM_DECO_ATTR& a, int) { a.state = gmDecoSideFrameMain; });
    t[182].state = gmDecoChannelShowMain;
    t[183].state = gmDecoShutterMain;
    // The card types with a node motion take the frame routine; those without one take the angle
    // routine on the next line.
    each(t, {{186, 188}, {193, 195}}, [](GM_DECO_ATTR& a, int) { a.state = gmDecoSpinFrameMain; });
    each(t, {{189, 192}, {196, 199}}, [](GM_DECO_ATTR& a, int) { a.state = gmDecoSpinAngleMain; });

    // Touch routines.
    each(t, {{17, 17}, {111, 111}}, [](GM_DECO_ATTR& a, int) { a.touch = gmDecoTouchSwing; });
    each(t, {{26, 26}, {114, 114}}, [](GM_DECO_ATTR& a, int) { a.touch = gmDecoTouchPlayOnce; });
    each(t, {{170, 171}}, [](GM_DECO_ATTR& a, int) { a.touch = gmDecoTouchPanel; });
    each(t, {{186, 192}}, [](GM_DECO_ATTR& a, int) { a.touch = gmDecoTouchCardRun; });
    // Types with a touch routine also need a size in the touch box column, where the default is 0
    // by 0.
    each(t, {{193, 199}}, [](GM_DECO_ATTR& a, int) { a.touch = gmDecoTouchCardTurn; });

    // Draw routines.
    each(t, {{14, 16}, {54, 54}, {109, 110}},
         [](GM_DECO_ATTR& a, int) { a.draw = gmDecoDrawGlowObject; });
    each(t, {{20, 20}, {40, 46}, {70, 71}},
         [](GM_DECO_ATTR& a, int) { a.draw = gmDecoDrawDistortTrail; });
    each(t, {{27, 27}, {47, 53}, {72, 73}},
         [](GM_DECO_ATTR& a, int) { a.draw = gmDecoDrawDistort; });
    each(t, {{170, 172}, {174, 175}}, [](GM_DECO_ATTR& a, int) { a.draw = gmDecoDrawTwin; });
    each(t, {{176, 176}, {178, 179}, {183, 183}},
         [](GM_DECO_ATTR& a, int) { a.draw = gmDecoDrawReflect; });
    // Null replaces the default `gmDecoDraw` set in the first pass, so these types have no draw
    // routine.
    each(t, {{66, 69}, {99, 100}, {142, 142}, {182, 182}},
         [](GM_DECO_ATTR& a, int) { a.draw = nullptr; });

    // Offsets: depths, and the x and y of 68, 69 and 182.
    depth(t, 0, 1, 32);
    depth(t, 2, 3, -96);
    depth(t, 4, 5, 160);
    depth(t, 6, 13, 33);
    depth(t, 14, 16, 224);
    depth(t, 17, 17, -96);
    depth(t, 18, 20, 224);
    depth(t, 21, 25, -96);
    depth(t, 26, 26, 224);
    depth(t, 27, 27, -160);
    depth(t, 28, 32, 224);
    depth(t, 33, 39, -96);
    depth(t, 40, 46, 224);
    depth(t, 47, 53, -160);
    depth(t, 54, 54, 224);
    depth(t, 55, 58, 352);
    depth(t, 59, 65, -160);
    depth(t, 66, 66, 160);
    depth(t, 67, 67, 64);
    depth(t, 68, 69, -96);
    depth(t, 70, 71, 160);
    depth(t, 72, 73, -161);
    depth(t, 74, 77, -160);
    depth(t, 78, 79, 160);
    depth(t, 80, 88, 96);
    depth(t, 89, 92, 160);
    depth(t, 93, 98, 96);
    depth(t, 99, 99, 240);
    depth(t, 101, 102, 96);
    depth(t, 103, 108, 160);
    depth(t, 109, 110, 224);
    depth(t, 111, 113, -96);
    depth(t, 114, 114, 224);
    depth(t, 115, 126, -96);
    depth(t, 127, 139, 160);
    depth(t, 140, 140, 129);
    depth(t, 141, 141, 160);
    depth(t, 143, 149, 160);
    depth(t, 150, 167, 136);
    depth(t, 168, 169, 224);
    depth(t, 170, 179, -336);
    depth(t, 180, 181, 160);
    depth(t, 182, 182, -304);
    depth(t, 183, 183, -336);
    depth(t, 184, 199, -96);
    t[68].offset[0] = px(32);
    t[68].offset[1] = px(65);
    t[69].offset[0] = px(64);
    t[69].offset[1] = px(40);
    t[182].offset[1] = px(-54);

    // Touch boxes.
    auto box = [&t](std::initializer_list<Ranges> r, int16_t w, int16_t h) {
        each(t, r, [w, h](GM_DECO_ATTR& a, int) {
            a.box[0] = w;
            a.box[1] = h;
        });
    };
    box({{17, 17}, {111, 111}}, 16, 64);
    box({{26, 26}, {114, 114}}, 32, 16);
    box({{170, 171}}, 512, 192);
    box({{186, 199}}, 16, 32);

    // Layers.
    each(t, {{55, 58}, {99, 99}}, [](GM_DECO_ATTR& a, int) { a.layer = 8; });
    // The same types as `gmDecoDrawDistortTrail`; the next line likewise matches
    // `gmDecoDrawDistort`. Keep layer and draw routine in step when moving a type between them.
    each(t, {{20, 20}, {40, 46}, {70, 71}}, [](GM_DECO_ATTR& a, int) { a.layer = 9; });
    each(t, {{27, 27}, {47, 53}, {72, 73}}, [](GM_DECO_ATTR& a, int) { a.layer = 12; });
    return t;
}

}  // namespace

// Computed at compile time, so static initialisers elsewhere can read it in any order, and an
// out-of-range type in a list fails the build. `constexpr` alone would give the table internal
// linkage; the `extern` declaration in the included header makes it visible to other sources.
constexpr Table gmDecoAttrTable = build();
