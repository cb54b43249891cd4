/*
 * Checks the table-driven sine and cosine, the square roots, and the conversions between angles,
 * floats and integers. An angle has 0x10000 units to the turn, and the sine table covers a quarter
 * turn in 1024 steps of 16 units. The sine tests build on each other: first the stored entries,
 * then angles that fall on an entry, then the interpolation between entries, and at last the error
 * over the whole turn. Many of them compare bit patterns, so a difference in the last bit or in
 * the sign of a zero fails.
 */
#include "library/zu/zu_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "library/zu/zu_sin_table.h"

namespace {

// A float == treats 0 and -0 as equal; comparing the bits tells them apart.
uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

}  // namespace

TEST(ZuSinTable, EveryEntryIsTheSineWrittenToSixDecimals) {
    ASSERT_EQ(ZU_SIN_TABLE_SIZE, 1025);
    for (int i = 0; i < ZU_SIN_TABLE_SIZE; ++i) {
        char text[32];
        // Entry 1024 is the sine of a full quarter turn, which is why there are 1025 entries.
        // Printing and parsing again gives the float nearest to the six-decimal text, not to the
        // true sine.
        std::snprintf(text, sizeof text, "%.6f", std::sin(i * M_PI / 2048.0));
        ASSERT_EQ(bits(zuSinTable[i]), bits(std::strtof(text, nullptr))) << "entry " << i;
    }
    EXPECT_EQ(zuSinTable[0], 0.0f);
    EXPECT_EQ(zuSinTable[512], 0.707107f);  // not sinf(pi/4) = 0.70710677f
    EXPECT_NE(zuSinTable[512], std::sin(static_cast<float>(M_PI) / 4.0f));
    EXPECT_EQ(zuSinTable[1024], 1.0f);
}

TEST(ZuSin, QuadrantEdgesAndSignedZero) {
    EXPECT_EQ(zuSin(0x4000), 1.0f);
    EXPECT_EQ(zuCos(0), 1.0f);
    EXPECT_EQ(zuSin(0xC000), -1.0f);
    EXPECT_EQ(zuSin(0x2000), 0.707107f);
    const float half = zuSin(0x8000);
    // This passes for -0 as well, so the sign needs the separate check below.
    EXPECT_EQ(half, 0.0f);
    EXPECT_TRUE(std::signbit(half));  // the negated table[0]
    EXPECT_FALSE(std::signbit(zuSin(0)));
}

TEST(ZuSin, OnlyTheLow16BitsCount) {
    const ANGLE16 angles[] = {0, 0x1234, 0x4000, 0x8008, 0xC000, 0xFFFF};
    for (ANGLE16 a : angles) {
        for (int32_t turns : {-3, -1, 1, 7}) {
            // Unsigned arithmetic lets negative turns wrap modulo 2^32, which leaves the low 16
            // bits as they were.
            const ANGLE16 same = static_cast<ANGLE16>(static_cast<uint32_t>(a) +
                                                      static_cast<uint32_t>(turns) * 0x10000u);
            EXPECT_EQ(bits(zuSin(same)), bits(zuSin(a))) << a << " turns " << turns;
            EXPECT_EQ(bits(zuCos(same)), bits(zuCos(a))) << a << " turns " << turns;
        }
    }
    EXPECT_EQ(bits(zuSin(-0x4000)), bits(zuSin(0xC000)));
}

TEST(ZuSin, WholeStepsReturnTheStoredEntries) {
    // Shifting by 4 leaves no fraction between entries. The second quadrant reads the table
    // backwards and the third negates it.
    for (int i = 0; i < 1024; ++i) {
        ASSERT_EQ(bits(zuSin(i << 4)), bits(zuSinTable[i])) << i;
        ASSERT_EQ(bits(zuSin(0x4000 + (i << 4))), bits(zuSinTable[1024 - i])) << i;
        ASSERT_EQ(bits(zuSin(0x8000 + (i << 4))), bits(-zuSinTable[i])) << i;
    }
}

// The low four bits are the fraction: 0x18 is entry 1 plus 8/16, 0x4004 is 4/16 past the quarter,
// and 0x3FFF is entry 1023 plus 15/16.
TEST(ZuSin, InterpolatesTowardTheNeighbourInBothHalves) {
    // Rising quadrant: from entry 1 toward entry 2.
    EXPECT_EQ(bits(zuSin(0x18)), bits(zuSinTable[1] + (zuSinTable[2] - zuSinTable[1]) * 0.5f));
    // Falling quadrant: from entry 1024 toward entry 1023 (the mirrored index).
    EXPECT_EQ(bits(zuSin(0x4004)),
              bits(zuSinTable[1024] + (zuSinTable[1023] - zuSinTable[1024]) * 0.25f));
    // Last step of quadrant 0 reads entry 1024 as its neighbour.
    EXPECT_EQ(bits(zuSin(0x3FFF)),
              bits(zuSinTable[1023] + (zuSinTable[1024] - zuSinTable[1023]) * 0.9375f));
}

TEST(ZuSin, FollowsTheSineOverTheWholeTurn) {
    for (int32_t a = 0; a < 0x10000; ++a) {
        const double r = a * (2.0 * M_PI / 65536.0);
        // The bound leaves room for the table's rounding, up to 0.5e-6, and for about 0.3e-6 from
        // the straight lines between entries.
        ASSERT_NEAR(zuSin(a), std::sin(r), 1.5e-6) << a;
        ASSERT_NEAR(zuCos(a), std::cos(r), 1.5e-6) << a;
    }
}

TEST(ZuSinCos, BitIdenticalToSinAndCosForEveryAngle) {
    // Three whole turns, one of them negative, so that wrapping is covered as well.
    for (int32_t a = -0x10000; a < 0x20000; ++a) {
        float s, c;
        zuSinCos(a, &s, &c);
        ASSERT_EQ(bits(s), bits(zuSin(a))) << a;
        ASSERT_EQ(bits(c), bits(zuCos(a))) << a;
    }
}

TEST(ZuSqrt, SignedRootAndInverseRoot) {
    struct Case {
        float x, root;
    } cases[] = {{-4.0f, -2.0f}, {4.0f, 2.0f}, {0.0f, 0.0f}, {-0.25f, -0.5f}, {2.0f, 1.41421354f}};
    for (const Case& c : cases) {
        EXPECT_EQ(zuSqrtSigned(c.x), c.root) << c.x;
    }
    EXPECT_EQ(zuInvSqrt(4.0f), 0.5f);
    EXPECT_EQ(zuInvSqrt(0.0f), std::numeric_limits<float>::infinity());
    // Computed in double and rounded once: exactly the rounded true value.
    EXPECT_EQ(zuInvSqrt(3.0f), static_cast<float>(1.0 / std::sqrt(3.0)));
}

TEST(ZuAngleConversion, ConstantsAndTruncationTowardZero) {
    EXPECT_EQ(ZU_ANGLE_PER_DEGREE, 182.04443359375f);
    // 90 * 182.04443359375 is just under 16384, and truncation drops the fraction. For negative
    // input it also goes toward zero: -10430.378 becomes -10430, not -10431.
    EXPECT_EQ(zuDegreeToAngle(90.0f), 16383);  // 16383.999..., not 0x4000
    EXPECT_EQ(zuDegreeToAngle(-90.0f), -16383);
    EXPECT_EQ(zuRadianToAngle(1.0f), 10430);
    EXPECT_EQ(zuRadianToAngle(-1.0f), -10430);
    EXPECT_FLOAT_EQ(zuAngleToRadian(0x4000), static_cast<float>(M_PI / 2.0));
}

TEST(ZuFloatToInt, OutOfRangeAndNaNGiveIntMin) {
    EXPECT_EQ(zuFloatToInt(2.9f), 2);
    EXPECT_EQ(zuFloatToInt(-2.9f), -2);
    // -2^31 fits an int32_t, so this is a true conversion, whereas the INT32_MIN results below
    // mark input that does not fit. 2147483520 is the largest float below 2^31. A plain C++ cast
    // is undefined for such input.
    EXPECT_EQ(zuFloatToInt(-2147483648.0f), INT32_MIN);
    EXPECT_EQ(zuFloatToInt(2147483520.0f), 2147483520);
    EXPECT_EQ(zuFloatToInt(2147483648.0f), INT32_MIN);
    EXPECT_EQ(zuFloatToInt(-3e9f), INT32_MIN);
    EXPECT_EQ(zuFloatToInt(std::numeric_limits<float>::quiet_NaN()), INT32_MIN);
    EXPECT_EQ(zuFloatToInt(std::numeric_limits<float>::infinity()), INT32_MIN);
}
