/*
 * Checks the fixed-point arithmetic, the angle and motion helpers and the terrain probe helpers
 * against results worked out by hand. In fixed point 4096 stands for 1.0, and a full turn is
 * 0x10000. The tables run through loops that print the inputs of a failing case. The motion
 * helpers scale their change by the global gmObjSys.frameStep, which the fixture sets before a
 * test and which some tests overwrite on the way, so the step in force at a check depends on the
 * lines above it.
 */
#include "game/system/object/gs_fx.h"

#include <gtest/gtest.h>

#include "game/system/object/gm_object.h"

namespace {

// Every test starts at normal speed.
class GsFx : public ::testing::Test {
protected:
    void SetUp() override { gmObjSys.frameStep = 4096; }
    void TearDown() override { gmObjSys.frameStep = 0; }
};

}  // namespace

// The results fit (a * b + 2048) >> 12 with the product in 64 bits. For -3 * 2048 that is (-6144 +
// 2048) >> 12 = -1, while 3 * 2048 gives 8192 >> 12 = 2, so halves go up, not away from zero.
TEST_F(GsFx, MulRoundsHalfUpWithAnArithmeticShiftAndWraps) {
    struct Case {
        FX32 a, b, expected;
    } cases[] = {
        {4096, 12345, 12345},
        {4096, -777, -777},
        {1, 2048, 1},
        {-1, 2048, 0},
        {3, 2048, 2},
        {-3, 2048, -1},
        {-1, 2049, -1},
        {0x10000, 0x10000, 0x100000},
        {INT32_MAX, 8192, -2},  // 64-bit product, then wrapped to 32 bits
        {INT32_MIN, INT32_MIN, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gsFxMul(c.a, c.b), c.expected) << c.a << " * " << c.b;
    }
}

// The dividend is scaled by 4096 first and then rounded to the nearest quotient: 2 / 3 is 8192 / 3
// = 2730.67, so 2731. The scaled value must fit 32 bits, which holds for a from -524288 to 524287;
// beyond that it wraps, as the INT32_MAX and INT32_MIN rows show.
TEST_F(GsFx, DivFollowsTheRoundedQuotientFormula) {
    struct Case {
        FX32 a, b, expected;
    } cases[] = {
        {4096, 12288, 1365},   {1, 2, 2048},       {-1, 2, -2048},       {2, 3, 2731},
        {-2, 3, -2731},        {4096, 4096, 4096}, {-8192, -4096, 8192}, {5, -1, -20480},
        {INT32_MAX, 1, -4096},  // a * 4096 wrapped to 32 bits
        {INT32_MIN, -2, 0},    {INT32_MIN, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gsFxDiv(c.a, c.b), c.expected) << c.a << " / " << c.b;
    }
}

// The outcome depends on the build. With NDEBUG the sign of the dividend picks the limit, and 0 /
// 0 counts as positive; otherwise the call dies with a message, which the death tests match.
TEST_F(GsFx, DivSaturatesWhereThereIsNoQuotient) {
#ifdef NDEBUG
    EXPECT_EQ(gsFxDiv(5, 0), INT32_MAX);
    EXPECT_EQ(gsFxDiv(0, 0), INT32_MAX);
    EXPECT_EQ(gsFxDiv(-5, 0), INT32_MIN);
    EXPECT_EQ(gsFxDiv(INT32_MIN, -1), INT32_MAX);
#else
    EXPECT_DEATH(gsFxDiv(5, 0), "division by zero");
    EXPECT_DEATH(gsFxDiv(INT32_MIN, -1), "INT32_MIN");
#endif
}

TEST_F(GsFx, SqrtSinCosTruncateTowardZero) {
    // In raw units the root is sqrt(v) * 64: 16384 gives 128 * 64 = 8192. A negative input gives
    // the negated root of its magnitude.
    EXPECT_EQ(gsFxSqrt(4 * 4096), 2 * 4096);
    EXPECT_EQ(gsFxSqrt(-4 * 4096), -2 * 4096);
    EXPECT_EQ(gsFxSqrt(2), 90);  // sqrt(2) * 64 = 90.5
    EXPECT_EQ(gsFxSqrt(0), 0);

    struct Case {
        ANGLE16 angle;
        FX32 sine, cosine;
    } cases[] = {
        {0, 0, 4096},           {0x4000, 4096, 0},
        {0x8000, 0, -4096},     {0x2000, 2896, 2896},  // 0.707107 * 4096 = 2896.3
        {0xA000, -2896, -2896},                        // not -2897
        {-0x4000, -4096, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gsFxSin(c.angle), c.sine) << c.angle;
        EXPECT_EQ(gsFxCos(c.angle), c.cosine) << c.angle;
    }
}

TEST_F(GsFx, Rotations) {
    FX32 x, y;
    objRotateFx(0x4000, 4096, 0, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 4096);
    // Both products use the truncated sine 2896, so y is 5792 and x cancels to exactly 0.
    objRotateFx(0x2000, 4096, 4096, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 2 * gsFxMul(2896, 4096));

    int32_t px = 100, py = 50;
    // The vector is turned in place by a quarter: the new x is minus the old y, and the new y is
    // the old x, so both inputs must be read before either is written.
    objRotateVector(0x4000, &px, &py);
    EXPECT_EQ(px, -50);
    EXPECT_EQ(py, 100);
    px = -100;
    py = 0;
    objRotateVector(0x2000, &px, &py);  // -70.71 truncates to -70
    EXPECT_EQ(px, -70);
    EXPECT_EQ(py, -70);

    // A null place reads as 0 and is not written.
    px = 100;
    objRotateVector(0x2000, &px, nullptr);
    EXPECT_EQ(px, 70);
    py = 100;
    objRotateVector(0x2000, nullptr, &py);
    EXPECT_EQ(py, 70);
    objRotateVector(0x2000, nullptr, nullptr);
}

TEST_F(GsFx, IntegerDecayAndAccelScaleByTheFrameStep) {
    struct Case {
        FX32 step, v, rate, expected;
    } decay[] = {
        {4096, 100, 4096, 0},       {4096, -100, 4096, 0}, {4096, 10000, 4096, 5904},
        {4096, -10000, 100, -9900}, {4096, 0, 5, 0},       {2048, 10000, 4096, 7952},
        {2048, 10000, 1, 9999},  // rate x step rounds half up
    };
    // Decay moves the value toward 0 by rate times step and stops there instead of changing sign.
    // With half a step, 10000 loses 2048 of the 4096 and gives 7952.
    for (const Case& c : decay) {
        gmObjSys.frameStep = c.step;
        EXPECT_EQ(objDecayFx(c.v, c.rate), c.expected) << c.step << " " << c.v << " " << c.rate;
    }

    struct AccelCase {
        FX32 step, v, delta, limit, expected;
    } accel[] = {
        {4096, 0, 100, 0, 100},   {4096, 0, 100, 50, 50},   {4096, 0, -100, 50, -50},
        {4096, 0, -100, 0, -100}, {4096, -80, 100, 50, 20}, {2048, 0, 100, 0, 50},
        {4096, 70, -10, 50, 60},  // a limit bounds only the side delta points to
    };
    // A limit of 0 means no limit, and a positive one serves both directions: -100 with limit 50
    // stops at -50. In the last row 60 stays above 50 because the delta points down.
    for (const AccelCase& c : accel) {
        gmObjSys.frameStep = c.step;
        EXPECT_EQ(objAccelFx(c.v, c.delta, c.limit), c.expected)
            << c.v << " " << c.delta << " " << c.limit;
    }
}

// Exact comparison works here because the expected values are binary fractions or plain zeros,
// which float holds without error.
TEST_F(GsFx, FloatDecayAccelAndFrameStep) {
    EXPECT_EQ(objDecayFloat(1.0f, 0.25f), 0.75f);
    EXPECT_EQ(objDecayFloat(0.1f, 0.25f), 0.0f);
    EXPECT_EQ(objDecayFloat(-0.1f, 0.25f), 0.0f);
    EXPECT_EQ(objDecayFloat(-1.0f, 0.25f), -0.75f);
    EXPECT_EQ(objAccelFloat(0.0f, 1.0f, 2.0f), 1.0f);
    EXPECT_EQ(objAccelFloat(1.5f, 1.0f, 2.0f), 2.0f);
    EXPECT_EQ(objAccelFloat(0.0f, -3.0f, 2.0f), -2.0f);
    EXPECT_EQ(objAccelFloat(5.0f, 1.0f, 0.0f), 6.0f);
    EXPECT_EQ(objStepFrameFloat(0.0f), 1.0f);

    gmObjSys.frameStep = 2048;
    EXPECT_EQ(objDecayFloat(1.0f, 0.25f), 0.875f);
    EXPECT_EQ(objAccelFloat(0.0f, 1.0f, 0.0f), 0.5f);
    EXPECT_EQ(objStepFrameFloat(3.0f), 3.5f);
    // A step of -8192 would take 1.0 to -1.0, and the result stops at 0.
    gmObjSys.frameStep = -8192;
    EXPECT_EQ(objStepFrameFloat(1.0f), 0.0f);
}

// The step is the distance divided by 2 to the power of shift, capped by the maximum unless that
// is 0, raised to the minimum, and cut short at the target. From 9.5 to 10 with shift 2 it is
// 0.125, raised to 1.0, which would reach 10.5, so the result is 10. A value already at its target
// stays there in spite of the minimum.
TEST_F(GsFx, ChaseFloat) {
    struct Case {
        int32_t shift;
        float current, target, maxStep, minStep, expected;
    } cases[] = {
        {2, 0.0f, 10.0f, 0.0f, 0.0f, 2.5f},
        {2, 9.5f, 10.0f, 0.0f, 1.0f, 10.0f},  // the minimum step would pass the target
        {2, 10.0f, 0.0f, 0.0f, 0.0f, 7.5f},
        {2, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f},
        {0, 0.0f, 10.0f, 3.0f, 0.0f, 3.0f},  // bounded by the maximum step
        {0, 0.0f, -10.0f, 3.0f, 0.0f, -3.0f},
        {3, 0.0f, 4.0f, 0.0f, 0.0f, 1.0f},  // minimum step 0 counts as 1.0
        {3, 0.0f, 4.0f, 0.0f, 0.25f, 0.5f},
        {200, 0.0f, 10.0f, 0.0f, 0.5f, 0.5f},  // a step of 0 takes the minimum
        {200, 0.0f, -10.0f, 0.0f, 0.5f, -0.5f},
        {2, 4.0f, 4.0f, 0.0f, 0.0f, 4.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(objChaseFloat(c.shift, c.current, c.target, c.maxStep, c.minStep), c.expected)
            << c.shift << " " << c.current << " -> " << c.target;
    }
}

// The turn takes the shorter way round, and the result wraps into 0 to 0xFFFF. From 0x0080 to
// 0xFF00 the way down is 0x180, so a step of 0x100 gives -0x80, which is 0xFF80, and a step of
// 0x180 or more gives the target.
TEST_F(GsFx, ApproachAngle) {
    struct Case {
        ANGLE16 current, target;
        int32_t step;
        ANGLE16 expected;
    } cases[] = {
        {0x0000, 0x8000, 0x100, 0x0100},  // a half turn goes the direct, increasing way
        {0x8000, 0x0000, 0x100, 0x7F00},  // ... and the direct, decreasing way
        {0xFF00, 0x0080, 0x100, 0x0000},  // wraps upward
        {0xFF00, 0x0080, 0x200, 0x0080},  // would pass: the target
        {0x0080, 0xFF00, 0x100, 0xFF80},  // wraps downward
        {0x0080, 0xFF00, 0x180, 0xFF00},  // reaching exactly: the target
        {0x0080, 0xFF00, 0x200, 0xFF00},
        {0x1000, 0x0800, 0x100, 0x0F00},
        {0x1000, 0x0F80, 0x100, 0x0F80},
        {0x0800, 0x1000, 0x100, 0x0900},
        {0x1234, 0x1234, 0x100, 0x1234},
        {-0x100, 0x0080, 0x100, 0x0000},  // only the low 16 bits of the angles count
        {0x0000, 0x10000, 0x100, 0x0000},
        {0x0800, 0x1000, 0x10100, 0x0900},  // the step is a signed 16-bit value
        {0x0800, 0x1000, -0x100, 0x0700},   // a negative step turns away
    };
    for (const Case& c : cases) {
        EXPECT_EQ(objApproachAngle(c.current, c.target, c.step), c.expected)
            << std::hex << c.current << " -> " << c.target << " by " << c.step;
    }
}

TEST_F(GsFx, TerrainProbeHelpers) {
    struct StepCase {
        uint16_t direction;
        int32_t x, y;
    } steps[] = {{0, 7, 20}, {1, 13, 20}, {2, 10, 17}, {3, 10, 23}, {0xFFFF, 10, 17}};
    // Directions 0 and 2 add the distance to x and y, 1 and 3 subtract it, so -3 moves 10 to 7 or
    // to 13. 0xFFFF behaves like 2, not like 3.
    for (const StepCase& c : steps) {
        int32_t x = 10, y = 20;
        gmMapProbeStep(&x, &y, -3, c.direction);
        EXPECT_EQ(x, c.x) << c.direction;
        EXPECT_EQ(y, c.y) << c.direction;
    }

    struct CellCase {
        int32_t a, d, h, height, full, empty;
    } cells[] = {
        {3, 1, 5, 1, -4, 4},   {3, -1, 5, 5, -5, 3}, {3, 1, 0, -4, -4, 4},
        {3, -1, -2, 1, -5, 3}, {0, 0, 8, 8, -8, 0},  {7, 5, 8, 0, -8, 0},
    };
    // For a positive d the full distance is -(a + 1), otherwise a - 8; the empty distance is 8
    // more in both cases. With a = 3 that is -4 and 4, or -5 and 3. The height enters as h - (a +
    // 1) in the first row: 5 - 4 = 1.
    for (const CellCase& c : cells) {
        EXPECT_EQ(gmMapCellHeightDistance(c.a, c.d, c.h), c.height)
            << c.a << " " << c.d << " " << c.h;
        EXPECT_EQ(gmMapCellFullDistance(c.a, c.d), c.full) << c.a << " " << c.d;
        EXPECT_EQ(gmMapCellEmptyDistance(c.a, c.d), c.empty) << c.a << " " << c.d;
    }
}
