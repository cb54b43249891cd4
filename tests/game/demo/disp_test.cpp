// Display helpers: digits, frame counts as time, and node matrices taken apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "game/system/core/dm_disp.h"
#include "library/zu/zu_matrix.h"

namespace {

TEST(FrameToTime, SplitsAndCapsTheCount) {
    struct Case {
        uint32_t frames;
        // A second is 60 frames. The 59 left over must give 99, where truncating 59 * 100 / 60
        // would give 98. 215999 is 59:59 and 59 frames, the last count before the cap.
        uint16_t m, s, h;
    } cases[] = {{0, 0, 0, 0},         {30, 0, 0, 50},           {59, 0, 0, 99},
                 {3599, 0, 59, 99},    {3600, 1, 0, 0},          {215999, 59, 59, 99},
                 {216000, 59, 59, 99}, {0xFFFFFFFFu, 59, 59, 99}};
    for (const Case& c : cases) {
        // Starting from 1 makes an output that is never written fail the zero cases.
        uint16_t m = 1, s = 1, h = 1;
        EXPECT_EQ(dmFrameToTime(c.frames, &m, &s, &h), c.h) << c.frames;
        EXPECT_EQ(m, c.m) << c.frames;
        EXPECT_EQ(s, c.s) << c.frames;
        EXPECT_EQ(h, c.h) << c.frames;
    }
    EXPECT_EQ(dmFrameToTime(3630, nullptr, nullptr, nullptr), 50) << "outputs may be null";
}

TEST(SplitDigits, LowDigitsFirstAndTheRestReturned) {
    int32_t d[10] = {};
    // The rest keeps its place value: taking 234 off 1234 leaves 1000, not 1.
    EXPECT_EQ(dmSplitDigits(1234, d, 3), 1000);
    EXPECT_EQ(d[0], 4);
    EXPECT_EQ(d[1], 3);
    EXPECT_EQ(d[2], 2);
    int32_t untouched = 7;
    EXPECT_EQ(dmSplitDigits(56, &untouched, 0), 56);
    EXPECT_EQ(untouched, 7);
    // The tenth digit has place value 1000000000; the next power of ten would not fit in 32 bits.
    EXPECT_EQ(dmSplitDigits(2147483647, d, 10), 0) << "ten digits do not overflow";
    EXPECT_EQ(d[9], 2);
    EXPECT_EQ(d[0], 7);

    // Every one of `count` digits is written, far past the ten an s32 has.
    int32_t wide[25];
    for (int32_t n : {2147483647, -123, 0}) {
        // Refilling with 9 exposes digits left unwritten, since zeros from the previous pass would
        // hide them.
        std::fill(std::begin(wide), std::end(wide), 9);
        EXPECT_EQ(dmSplitDigits(n, wide, 25), 0) << n;
        for (int i = 10; i < 25; ++i)
            EXPECT_EQ(wide[i], 0) << n << " digit " << i;
    }
    EXPECT_EQ(wide[0], 0);
}

TEST(NodeMatrix, ScaleAndRotationComeApart) {
    ZUS_MATRIX in;
    zuMakeScaleMatrix(&in, 2.0f, 1.0f, 3.0f);
    in.m[3][0] = 5.0f;  // a translation row
    ZUS_MATRIX scale, rotation;
    dmMatrixGetScale(&scale, &in);
    EXPECT_FLOAT_EQ(scale.m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(scale.m[2][2], 3.0f);
    dmMatrixRemoveScale(&rotation, &in);
    // Row 3 is compared too, so the translation of 5 must be gone along with the scale.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(rotation.m[r][c], r == c ? 1.0f : 0.0f) << r << c;
    float v[3];
    // 0x4000 is a quarter of a 16-bit turn, which leaves nothing in v[0]. The given 0.6 goes to
    // v[2], and v[1] completes the unit length: sqrt(1 - 0.36) = 0.8.
    dmVecFromAzimuth(v, 0x4000, 0.6f);
    EXPECT_NEAR(v[0], 0.0f, 1e-6f);
    EXPECT_NEAR(v[1], 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(v[2], 0.6f);
}

}  // namespace
