// Effect math: colour packing, vector lengths, random directions and the
// quaternion helpers on the calling thread's matrix stack.
#include <gtest/gtest.h>

#include <cmath>

#include "library/morwell/source/library/ky_effect_math.h"
#include "library/morwell/source/library/ky_motion.h"
#include "platform/crt/crt.h"

namespace {

TEST(EffectMath, PackColor) {
    struct Case {
        float r, g, b, a;
        uint32_t expected;
    };
    // The packed word holds alpha in the top byte, then red, green and blue. A channel is scaled
    // by 255 and cut, not rounded: 0.5 gives 127.5, stored as 0x7F.
    const Case cases[] = {
        {1.0f, 0.5f, 0.0f, 1.0f, 0xFFFF7F00u},
        {0.0f, 0.0f, 0.0f, 0.0f, 0u},
        {0.2f, 0.4f, 0.6f, 0.8f, 0xCC336699u},
        {1.5f, 0.0f, 0.0f, 1.0f, 0xFF7E0000u},  // 382 keeps its low 8 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, kyPackColor(c.r, c.g, c.b, c.a)) << c.r << " " << c.g;
        EXPECT_EQ(c.expected, kyPackColor4(c.r, c.g, c.b, c.a));
    }
}

TEST(EffectMath, LengthsOfZeroAndOtherVectors) {
    // The w of 1 differs from the 9 already in the output, so the check below shows that w comes
    // from the source even when there is no direction to scale.
    const ZUS_VECTOR4 zero = {0, 0, 0, 1};
    ZUS_VECTOR4 out = {9, 9, 9, 9};
    EXPECT_EQ(0.0f, kyVecSetLength(&out, &zero, 5.0f));
    EXPECT_EQ(0.0f, out.x);
    EXPECT_EQ(1.0f, out.w);
    const ZUS_VECTOR4 v = {3, 0, 4, 7};
    // The result is the length before scaling, here sqrt(9 + 16) = 5, and x, y and z grow by 10 /
    // 5. The w of 7 neither counts towards the length nor changes.
    EXPECT_EQ(5.0f, kyVecSetLength(&out, &v, 10.0f));
    EXPECT_FLOAT_EQ(6.0f, out.x);
    EXPECT_FLOAT_EQ(8.0f, out.z);
    EXPECT_EQ(7.0f, out.w);
    ZUS_VECTOR4 n = v;
    EXPECT_EQ(5.0f, kyVecNormalize(&n));
    EXPECT_FLOAT_EQ(0.6f, n.x);
    EXPECT_EQ(7.0f, n.w);
}

TEST(EffectMath, RandomConeDirections) {
    srand(3);
    // At angle 0 the cone shrinks to its axis, which is +Y.
    for (int i = 0; i < 100; ++i) {
        ZUS_VECTOR4 d;
        kyRandomConeVector(&d, 0.0f);
        EXPECT_NEAR(0.0f, d.x, 1e-6f);
        EXPECT_NEAR(1.0f, d.y, 1e-6f);
        EXPECT_NEAR(0.0f, d.z, 1e-6f);
    }
    // The angle is in degrees from the axis to the cone's edge, so 180 takes in -Y too. The cap
    // below y = -0.99 is 0.5% of a sphere, about 10 of 2000 evenly spread directions.
    float lowest = 1.0f;
    for (int i = 0; i < 2000; ++i) {
        ZUS_VECTOR4 d;
        kyRandomConeVector(&d, 180.0f);
        EXPECT_NEAR(1.0f, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1e-5f);
        lowest = std::fmin(lowest, d.y);
    }
    EXPECT_LT(lowest, -0.99f);  // the whole sphere is reached
    ZUS_VECTOR4 u;
    kyRandomUnitVector(&u);
    EXPECT_NEAR(1.0f, std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z), 1e-5f);
    EXPECT_EQ(1.0f, u.w);
}

TEST(EffectMath, QuaternionRotationsAndMatrices) {
    ZUS_QUATERNION identity;
    zuMakeUnitQuaternion(&identity);
    const ZUS_VECTOR4 v = {1, 2, 3, 1};
    const ZUS_VECTOR4 offset = {10, 0, 0, 1};
    ZUS_VECTOR4 out;
    // The offset is added after the rotation: 1 + 10 = 11 in x.
    kyQuatRotateVector(&out, &v, &identity, &offset);
    EXPECT_EQ(11.0f, out.x);
    EXPECT_EQ(2.0f, out.y);
    EXPECT_EQ(3.0f, out.z);

    // A quarter turn about Z turns X onto Y, alike as a quaternion and as a matrix.
    const ZUS_VECTOR z = {0, 0, 1};
    ZUS_QUATERNION q;
    kyQuatFromAxisAngle(&q, &z, 1.5707964f);
    const ZUS_VECTOR4 x = {1, 0, 0, 1};
    kyQuatRotateVector(&out, &x, &q, nullptr);
    EXPECT_NEAR(0.0f, out.x, 1e-4f);
    EXPECT_NEAR(1.0f, out.y, 1e-4f);

    // A null output replaces the top whatever it held.
    kyMatrixReset();
    ZUS_MATRIX scaled;
    zuMakeScaleMatrix(&scaled, 3, 3, 3);
    zuSetMatrixStackTop(kyMatrixGetStack(), &scaled);
    const ZUS_VECTOR4 t = {5, 6, 7, 1};
    kyQuatMatrix(nullptr, &q, &t);
    ZUS_VECTOR4 moved;
    kyMatrixTransformPoint4(&moved, &x);
    // X turns to (0, 1, 0) and t then moves it to (5, 7, 7). A scale of 3 left on the stack would
    // show in y, as 9 or 21.
    EXPECT_NEAR(5.0f, moved.x, 1e-4f);
    EXPECT_NEAR(7.0f, moved.y, 1e-4f);
    EXPECT_NEAR(7.0f, moved.z, 1e-4f);

    // Multiplied in, the rotation applies before what the top held.
    ZUS_MATRIX translate;
    zuMakeTranslateMatrix(&translate, 100, 0, 0);
    zuSetMatrixStackTop(kyMatrixGetStack(), &translate);
    kyMatrixMulQuat(&q, nullptr);
    kyMatrixTransformPoint4(&moved, &x);
    // Turning first gives (0, 1, 0), then (100, 1, 0). In the other order, (101, 0, 0) would turn
    // to (0, 101, 0).
    EXPECT_NEAR(100.0f, moved.x, 1e-4f);
    EXPECT_NEAR(1.0f, moved.y, 1e-4f);
    kyMatrixReset();
}

TEST(EffectMath, AnglesAndTurnsBetweenDirections) {
    struct Case {
        ANGLE16 x, y, z;
    };
    // One axis at a time, so the order in which the three turns combine does not matter. Only the
    // size of each angle is compared, not its sign.
    for (const Case& c : {Case{0x1000, 0, 0}, Case{0, 0x1000, 0}, Case{0, 0, 0x1000}}) {
        ZUS_QUATERNION q;
        zuMakeRotateXYZQuaternion(&q, c.x, c.y, c.z);
        float rx = 0, ry = 0, rz = 0;
        kyQuatToAngles(&rx, &ry, &rz, &q);
        EXPECT_NEAR(zuAngleToRadian(c.x), std::fabs(rx), 1e-4f);
        EXPECT_NEAR(zuAngleToRadian(c.y), std::fabs(ry), 1e-4f);
        EXPECT_NEAR(zuAngleToRadian(c.z), std::fabs(rz), 1e-4f);
    }
    const ZUS_VECTOR a = {1, 0, 0};
    const ZUS_VECTOR b = {0, 0, 1};
    ZUS_QUATERNION q;
    kyQuatFromTo(&q, &a, &b);
    const ZUS_VECTOR4 a4 = {1, 0, 0, 1};
    ZUS_VECTOR4 turned;
    // The quaternion is judged by where it takes a, so q and -q, which are the same rotation,
    // would both pass.
    kyQuatRotateVector(&turned, &a4, &q, nullptr);
    EXPECT_NEAR(0.0f, turned.x, 1e-5f);
    EXPECT_NEAR(1.0f, turned.z, 1e-5f);
}

}  // namespace
