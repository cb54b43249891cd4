/*
 * Pins down the conventions of the vector, matrix and quaternion functions: operand order, angle
 * units, aliasing, and results for degenerate input. Points are row vectors, so translation sits
 * in row 3, and an angle of 0x10000 is a full turn. Small helpers build the inputs and compare
 * results, either bit for bit or within a tolerance. The tests share no state and can run in any
 * order. Many expected values come from a second route through the same library, such as a matrix
 * product, so a change to one convention tends to show in several tests.
 */
#include "library/zu/zu_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Stricter than comparing floats: 0 and -0 count as different here. That suits the tests where a
// matrix must come through untouched or where two calls must do identical arithmetic.
bool sameBits(const ZUS_MATRIX& a, const ZUS_MATRIX& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Uses non-fatal checks, so one wrong convention reports every element it disturbs, each with its
// row and column.
void expectNear(const ZUS_MATRIX& actual, const ZUS_MATRIX& expected, float tolerance,
                const char* what) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance)
                << what << " [" << r << "][" << c << "]";
        }
    }
}

// A tolerance of 0 asks for equal values, though -0 still passes as 0. The sign of the whole
// quaternion is not folded: q and -q are the same rotation but fail here, so a caller that may get
// either must align them first.
void expectQuatNear(const ZUS_QUATERNION& q, float x, float y, float z, float w, float tolerance) {
    EXPECT_NEAR(q.x, x, tolerance);
    EXPECT_NEAR(q.y, y, tolerance);
    EXPECT_NEAR(q.z, z, tolerance);
    EXPECT_NEAR(q.w, w, tolerance);
}

// Assigns by field name, so the tests do not depend on the order in which the struct declares its
// members.
ZUS_QUATERNION quat(float x, float y, float z, float w) {
    ZUS_QUATERNION q;
    q.x = x;
    q.y = y;
    q.z = z;
    q.w = w;
    return q;
}

// A general affine matrix whose column 3 holds values that no rule should
// produce, so copy and reset rules show.
ZUS_MATRIX marked() {
    ZUS_MATRIX m;
    zuMakeRotateXYZMatrix(&m, 0x1234, -0x2345, 0x3456);
    zuScaleMatrix(&m, &m, 2.0f, 0.5f, 3.0f);
    m.m[3][0] = 10.0f;
    m.m[3][1] = -20.0f;
    m.m[3][2] = 30.0f;
    // These marks must be set after zuScaleMatrix, which clears column 3 of rows 0-2 even when it
    // works in place.
    m.m[0][3] = 7.0f;
    m.m[1][3] = 8.0f;
    m.m[2][3] = 9.0f;
    m.m[3][3] = 5.0f;
    return m;
}

// Same rotation, scale and translation as marked(), but with a regular column 3 of 0, 0, 0, 1.
// Tests that compare against a matrix product need this one, because functions that reset column 3
// would otherwise differ from the product.
ZUS_MATRIX affine() {
    ZUS_MATRIX m = marked();
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
    m.m[3][3] = 1.0f;
    return m;
}

// Reads and writes the same vector, so it relies on the aliasing rule that ZuVectorAliasing
// checks.
ZUS_VECTOR transform(const ZUS_MATRIX& m, float x, float y, float z) {
    ZUS_VECTOR v = {x, y, z};
    zuTransformPoint(&v, &m, &v);
    return v;
}

}  // namespace

TEST(ZuMultiplyMatrix, SecondOperandAppliesFirst) {
    ZUS_MATRIX t, r, out;
    zuMakeTranslateMatrix(&t, 1.0f, 0.0f, 0.0f);
    zuMakeRotateZMatrix(&r, 0x4000);
    zuMultiplyMatrix(&out, &t, &r);  // rotate first, then translate
    // The quarter turn takes (1, 0, 0) to (0, 1, 0) and the translation then gives (1, 1, 0). In
    // the opposite order the point would become (2, 0, 0) and end at (0, 2, 0).
    const ZUS_VECTOR p = transform(out, 1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
    EXPECT_NEAR(p.z, 0.0f, 1e-6f);
}

TEST(ZuMatrixAliasing, OutputMayBeEitherInput) {
    const ZUS_MATRIX a = marked();
    ZUS_MATRIX b;
    zuMakeRotateZXYMatrix(&b, 0x0800, 0x1000, -0x2000);
    // A translation in b, along with the marked column 3 in a, makes the fourth row and column
    // matter in the products as well.
    b.m[3][1] = 4.0f;
    ZUS_MATRIX expected, alias;

    zuMultiplyMatrix(&expected, &a, &b);
    // Each case reloads alias, because the call before has overwritten it. The results must match
    // bit for bit, as aliasing may not change the arithmetic.
    alias = a;
    zuMultiplyMatrix(&alias, &alias, &b);
    EXPECT_TRUE(sameBits(alias, expected)) << "out = a";
    alias = b;
    zuMultiplyMatrix(&alias, &a, &alias);
    EXPECT_TRUE(sameBits(alias, expected)) << "out = b";

    zuTransposeMatrix(&expected, &a);
    alias = a;
    // An in-place transpose must swap pairs: m[3][0] = 10 and m[0][3] = 7 change places, and
    // writing one before saving the other would lose a value.
    zuTransposeMatrix(&alias, &alias);
    EXPECT_TRUE(sameBits(alias, expected)) << "transpose";

    zuInvertMatrix(&expected, &a);
    alias = a;
    zuInvertMatrix(&alias, &alias);
    EXPECT_TRUE(sameBits(alias, expected)) << "invert";

    // A unit quaternion: 0.01 + 0.49 + 0.01 + 0.49 = 1.
    const ZUS_QUATERNION q = quat(0.1f, 0.7f, -0.1f, 0.7f);
    zuRotateMatrixQuaternion(&expected, &a, &q);
    alias = a;
    zuRotateMatrixQuaternion(&alias, &alias, &q);
    EXPECT_TRUE(sameBits(alias, expected)) << "quaternion rotation";
}

TEST(ZuVectorAliasing, CrossAndTransformsMayWriteTheirInputs) {
    const ZUS_MATRIX m = marked();
    const ZUS_VECTOR a = {1.0f, 2.0f, 3.0f}, b = {-4.0f, 5.0f, 0.5f};
    ZUS_VECTOR expected, alias;

    zuCrossVector(&expected, &a, &b);
    // The cross product is (-14, -12.5, 13). These values and their partial products are exact in
    // float, so equality is a fair test.
    EXPECT_EQ(expected.x, 2.0f * 0.5f - 3.0f * 5.0f);
    EXPECT_EQ(expected.y, 3.0f * -4.0f - 1.0f * 0.5f);
    EXPECT_EQ(expected.z, 1.0f * 5.0f - 2.0f * -4.0f);
    alias = a;
    // The new x must not reach the formulas for y and z, which still need the old a.x.
    zuCrossVector(&alias, &alias, &b);
    EXPECT_EQ(std::memcmp(&alias, &expected, sizeof alias), 0) << "cross, out = a";
    alias = b;
    zuCrossVector(&alias, &a, &alias);
    EXPECT_EQ(std::memcmp(&alias, &expected, sizeof alias), 0) << "cross, out = b";

    zuTransformPoint(&expected, &m, &a);
    alias = a;
    zuTransformPoint(&alias, &m, &alias);
    EXPECT_EQ(std::memcmp(&alias, &expected, sizeof alias), 0) << "point";

    zuTransformDirection(&expected, &m, &a);
    alias = a;
    zuTransformDirection(&alias, &m, &alias);
    EXPECT_EQ(std::memcmp(&alias, &expected, sizeof alias), 0) << "direction";

    ZUS_VECTOR4 p4, q4;
    zuMakePoint4(&p4, 1.0f, 2.0f, 3.0f);
    zuTransformPoint4(&q4, &m, &p4);
    zuTransformPoint4(&p4, &m, &p4);
    EXPECT_EQ(std::memcmp(&p4, &q4, sizeof p4), 0) << "point4";
}

TEST(ZuQuaternionAliasing, ProductMayWriteEitherFactor) {
    const ZUS_QUATERNION a = quat(0.1f, 0.2f, 0.3f, 0.9f), b = quat(-0.5f, 0.5f, 0.1f, 0.7f);
    ZUS_QUATERNION expected, alias;
    zuMultiplyQuaternion(&expected, &a, &b);
    alias = a;
    zuMultiplyQuaternion(&alias, &alias, &b);
    EXPECT_EQ(std::memcmp(&alias, &expected, sizeof alias), 0);
    alias = b;
    zuMultiplyQuaternion(&alias, &a, &alias);
    EXPECT_EQ(std::memcmp(&alias, &expected, sizeof alias), 0);
    // The hardest case: both factors and the output are one object.
    alias = a;
    zuMultiplyQuaternion(&alias, &alias, &alias);
    zuMultiplyQuaternion(&expected, &a, &a);
    EXPECT_EQ(std::memcmp(&alias, &expected, sizeof alias), 0);
}

TEST(ZuLocalRotation, IsTheRotationAppliedBeforeTheMatrix) {
    // Pairs each in-frame rotation with the builder of the same axis, so that one loop can check
    // all three against a product.
    struct Axis {
        const char* name;
        ZUS_MATRIX* (*local)(ZUS_MATRIX*, const ZUS_MATRIX*, ANGLE16);
        ZUS_MATRIX* (*make)(ZUS_MATRIX*, ANGLE16);
    } axes[] = {{"X", zuRotateMatrixX, zuMakeRotateXMatrix},
                {"Y", zuRotateMatrixY, zuMakeRotateYMatrix},
                {"Z", zuRotateMatrixZ, zuMakeRotateZMatrix}};
    // affine() is used here because an out-of-place rotation resets column 3 to 0, 0, 0, 1, which
    // would not match a product made from marked().
    const ZUS_MATRIX m = affine();
    for (const Axis& axis : axes) {
        // The angles are 90 degrees, about -30 degrees and about 218 degrees, so a negative angle
        // and one beyond a half turn are both covered.
        for (ANGLE16 angle : {0x4000, -0x1555, 0x9ABC}) {
            ZUS_MATRIX r, expected, out;
            axis.make(&r, angle);
            // r is the second operand, so it acts before m; this is what turning about m's own
            // axis means.
            zuMultiplyMatrix(&expected, &m, &r);
            axis.local(&out, &m, angle);
            expectNear(out, expected, 2e-5f, axis.name);
        }
    }
}

TEST(ZuLocalRotation, CopyRulesOfColumn3AndAngleZero) {
    using Local = ZUS_MATRIX* (*)(ZUS_MATRIX*, const ZUS_MATRIX*, ANGLE16);
    const Local locals[] = {zuRotateMatrixX, zuRotateMatrixY, zuRotateMatrixZ};
    const ZUS_MATRIX m = marked();
    for (Local local : locals) {
        ZUS_MATRIX in = m;
        local(&in, &in, 0);  // angle 0, out = m: untouched bit for bit
        EXPECT_TRUE(sameBits(in, m));

        ZUS_MATRIX out;
        // The 0x7F fill makes any element that the call forgets to write stand out.
        std::memset(&out, 0x7F, sizeof out);
        local(&out, &m, 0);  // angle 0, out != m: a plain copy
        EXPECT_TRUE(sameBits(out, m));

        local(&out, &m, 0x1000);  // out != m: column 3 reset, translation kept
        EXPECT_EQ(out.m[0][3], 0.0f);
        EXPECT_EQ(out.m[1][3], 0.0f);
        EXPECT_EQ(out.m[2][3], 0.0f);
        EXPECT_EQ(out.m[3][3], 1.0f);
        EXPECT_EQ(out.m[3][0], 10.0f);
        EXPECT_EQ(out.m[3][2], 30.0f);

        in = m;
        local(&in, &in, 0x1000);  // in place: column 3 and row 3 keep m's values
        EXPECT_EQ(in.m[0][3], 7.0f);
        EXPECT_EQ(in.m[1][3], 8.0f);
        EXPECT_EQ(in.m[2][3], 9.0f);
        EXPECT_EQ(in.m[3][3], 5.0f);
        // The rotated part must be exactly equal both ways: whether the output aliases the input
        // affects column 3, not the arithmetic of the rotation.
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(in.m[r][0], out.m[r][0]);
            EXPECT_EQ(in.m[r][2], out.m[r][2]);
        }
    }
}

TEST(ZuRotateMatrixXYZ, TurnsXThenYThenZBeforeTheMatrix) {
    const ZUS_MATRIX m = affine();
    ZUS_MATRIX r, expected, out;
    zuMakeRotateXYZMatrix(&r, 0x1000, -0x2200, 0x3300);
    // r already holds X, then Y, then Z, so placing it second applies all three turns before m.
    zuMultiplyMatrix(&expected, &m, &r);
    zuRotateMatrixXYZ(&out, &m, 0x1000, -0x2200, 0x3300);
    expectNear(out, expected, 2e-5f, "xyz");

    // Zero angles: in place nothing changes; out != m gets a copy.
    const ZUS_MATRIX odd = marked();
    ZUS_MATRIX in = odd;
    zuRotateMatrixXYZ(&in, &in, 0, 0, 0);
    EXPECT_TRUE(sameBits(in, odd));
    zuRotateMatrixXYZ(&out, &odd, 0, 0, 0);
    EXPECT_TRUE(sameBits(out, odd));
    // Only X turns, out != m: m is copied first and the copy turned in place,
    // so column 3 keeps m's values.
    zuRotateMatrixXYZ(&out, &odd, 0x2000, 0, 0);
    // Turning odd straight into out would reset column 3 to 0, 0, 0, 1. Copying first keeps 7, 8,
    // 9, 5, and that is the result expected here.
    ZUS_MATRIX copied = odd;
    zuRotateMatrixX(&copied, &copied, 0x2000);
    EXPECT_TRUE(sameBits(out, copied));
}

TEST(ZuRotationBuilders, ThreeAngleMatricesMatchTheProductsOfSingleAxes) {
    // Three unrelated angles with mixed signs, none a multiple of a quarter turn, so a swapped
    // axis or a flipped sign cannot cancel out.
    const ANGLE16 x = 0x1111, y = -0x2777, z = 0x6543;
    ZUS_MATRIX rx, ry, rz, t, expected, built;
    zuMakeRotateXMatrix(&rx, x);
    zuMakeRotateYMatrix(&ry, y);
    zuMakeRotateZMatrix(&rz, z);
    // In row-vector terms Rx x Ry x Rz is zuMultiplyMatrix(out, Rz, zuMultiplyMatrix(t, Ry, Rx)).
    zuMultiplyMatrix(&t, &ry, &rx);
    zuMultiplyMatrix(&expected, &rz, &t);
    expectNear(*zuMakeRotateXYZMatrix(&built, x, y, z), expected, 2e-6f, "XYZ");
    // The innermost product acts first: X, then Z, and Y comes last through the outer product.
    zuMultiplyMatrix(&t, &rz, &rx);
    zuMultiplyMatrix(&expected, &ry, &t);
    expectNear(*zuMakeRotateXZYMatrix(&built, x, y, z), expected, 2e-6f, "XZY");
    // Here Z acts first, then X, then Y.
    zuMultiplyMatrix(&t, &rx, &rz);
    zuMultiplyMatrix(&expected, &ry, &t);
    expectNear(*zuMakeRotateZXYMatrix(&built, x, y, z), expected, 2e-6f, "ZXY");

    // Positive angles turn the axes as the extension library does.
    const ZUS_VECTOR p = transform(*zuMakeRotateZMatrix(&built, 0x4000), 1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
}

TEST(ZuRotationBuilders, OnlyTheLastAppliedAxisComesFromTheExtensionLibrary) {
    // At an eighth turn the table cosine is 0.707107f while the runtime's
    // cosine is 0.70710677f, so each axis shows which one built it.
    const float table = zuCos(0x2000);
    const float runtime = std::cos(static_cast<float>(0x2000) * ZU_RADIAN_PER_ANGLE);
    // Fatal on purpose: if both cosines were equal, the checks below would pass whichever source
    // was used.
    ASSERT_NE(table, runtime);
    using Builder = ZUS_MATRIX* (*)(ZUS_MATRIX*, ANGLE16, ANGLE16, ANGLE16);
    // Each flag says whether that axis uses the table. The false one is the axis applied last: Z
    // for XYZ, and Y for XZY and ZXY.
    struct Case {
        const char* name;
        Builder build;
        bool tableX, tableY, tableZ;
    } cases[] = {{"XYZ", zuMakeRotateXYZMatrix, true, true, false},
                 {"XZY", zuMakeRotateXZYMatrix, true, false, true},
                 {"ZXY", zuMakeRotateZXYMatrix, true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZUS_MATRIX m;
        // With the other two angles at zero their factors are 1 and 0, so a diagonal element is
        // the bare cosine of the remaining axis: m[1][1] for X, m[0][0] for Y or Z.
        c.build(&m, 0x2000, 0, 0);
        EXPECT_EQ(m.m[1][1], c.tableX ? table : runtime);
        c.build(&m, 0, 0x2000, 0);
        EXPECT_EQ(m.m[0][0], c.tableY ? table : runtime);
        c.build(&m, 0, 0, 0x2000);
        EXPECT_EQ(m.m[0][0], c.tableZ ? table : runtime);
    }
}

TEST(ZuRotationBuilders, QuaternionsGiveTheSameRotationInEveryOrder) {
    struct Order {
        const char* name;
        ZUS_MATRIX* (*matrix)(ZUS_MATRIX*, ANGLE16, ANGLE16, ANGLE16);
        ZUS_QUATERNION* (*quaternion)(ZUS_QUATERNION*, ANGLE16, ANGLE16, ANGLE16);
    } orders[] = {{"XYZ", zuMakeRotateXYZMatrix, zuMakeRotateXYZQuaternion},
                  {"XZY", zuMakeRotateXZYMatrix, zuMakeRotateXZYQuaternion},
                  {"ZXY", zuMakeRotateZXYMatrix, zuMakeRotateZXYQuaternion}};
    // Includes half turns about all axes at once, a three-quarter turn (0xC000), 0x7FFF just short
    // of a half turn, and 0xFFF0, which is 16 units short of a full turn.
    const ZUS_ROTATION angles[] = {{0x1000, 0x2000, 0x3000}, {-0x3456, 0x7FFF, 0x0123},
                                   {0xC000, 0, 0x4000},      {0, -0x2000, 0},
                                   {0x8000, 0x8000, 0x8000}, {0x0010, 0xFFF0, 0x5555}};
    for (const Order& order : orders) {
        for (const ZUS_ROTATION& a : angles) {
            ZUS_MATRIX fromMatrix, fromQuaternion;
            ZUS_QUATERNION q;
            order.matrix(&fromMatrix, a.x, a.y, a.z);
            order.quaternion(&q, a.x, a.y, a.z);
            // Comparing as matrices avoids the sign question, since q and -q build the same
            // matrix.
            zuMakeQuaternionMatrix(&fromQuaternion, &q);
            SCOPED_TRACE(::testing::Message()
                         << order.name << " " << a.x << " " << a.y << " " << a.z);
            // Odd angles lose half a unit in the half-angle shift (about
            // 5e-5 radians an axis); a wrong order is off by far more.
            expectNear(fromQuaternion, fromMatrix, 2e-4f, order.name);
        }
        // Zero angles must give the exact identity with w = +1; -1 would be the same rotation but
        // fails here.
        ZUS_QUATERNION q;
        order.quaternion(&q, 0, 0, 0);
        EXPECT_EQ(q.x, 0.0f);
        EXPECT_EQ(q.y, 0.0f);
        EXPECT_EQ(q.z, 0.0f);
        EXPECT_EQ(q.w, 1.0f);
    }
}

TEST(ZuRotationBuilders, AxisQuaternionUsesTheHalfAngle) {
    ZUS_QUATERNION q;
    // The half angle is 0x2000, or 45 degrees, whose sine and cosine are both 0.707107. Were the
    // axis of length 2 not normalised, z would come out twice as large.
    zuMakeAxisRotateQuaternion(&q, 0.0f, 0.0f, 2.0f, 0x4000);  // axis normalised
    expectQuatNear(q, 0.0f, 0.0f, 0.707107f, 0.707107f, 0.0f);
    // -0x4000 halves to -0x2000: the sine turns negative and the cosine stays positive.
    zuMakeAxisRotateQuaternion(&q, 0.0f, 0.0f, 1.0f, -0x4000);  // arithmetic shift
    expectQuatNear(q, 0.0f, 0.0f, -0.707107f, 0.707107f, 0.0f);
    // w still gets the cosine of the half angle, so the result is not a unit quaternion; a caller
    // that may pass a zero axis has to allow for that.
    zuMakeAxisRotateQuaternion(&q, 0.0f, 0.0f, 0.0f, 0x4000);  // a zero axis stays zero
    expectQuatNear(q, 0.0f, 0.0f, 0.0f, 0.707107f, 0.0f);
}

TEST(ZuRotationBuilders, ThreeAngleQuaternionsShiftTheAngleArithmetically) {
    // -3 >> 1 is -2 (not -1, and not a large positive angle): each axis alone
    // gives exactly the table's sine and cosine of -2.
    const float s = zuSin(-2), c = zuCos(-2);
    // The table must tell -1 from -2, or the test could not distinguish a shift from a division
    // that rounds toward zero.
    ASSERT_NE(s, zuSin(-1));
    using Builder = ZUS_QUATERNION* (*)(ZUS_QUATERNION*, ANGLE16, ANGLE16, ANGLE16);
    const Builder builders[] = {zuMakeRotateXYZQuaternion, zuMakeRotateXZYQuaternion,
                                zuMakeRotateZXYQuaternion};
    for (Builder build : builders) {
        ZUS_QUATERNION q;
        // The two zero angles contribute factors of exactly 0 and 1, so the tolerance can be 0.
        build(&q, -3, 0, 0);
        expectQuatNear(q, s, 0.0f, 0.0f, c, 0.0f);
        build(&q, 0, -3, 0);
        expectQuatNear(q, 0.0f, s, 0.0f, c, 0.0f);
        build(&q, 0, 0, -3);
        expectQuatNear(q, 0.0f, 0.0f, s, c, 0.0f);
    }
}

TEST(ZuQuaternionFromMatrix, RoundTripsThroughEveryBranch) {
    // Each rotation picks another branch: positive trace, then i = 0, 1, 2.
    const ZUS_ROTATION rotations[] = {
        {0x1000, 0x0800, -0x0400}, {0x8000, 0, 0},          {0, 0x8000, 0}, {0, 0, 0x8000},
        {0x7000, 0x1000, 0},       {0x0100, 0x7F00, 0x0200}};
    for (const ZUS_ROTATION& a : rotations) {
        ZUS_QUATERNION q, back;
        zuMakeRotateXYZQuaternion(&q, a.x, a.y, a.z);
        ZUS_MATRIX m;
        zuMakeQuaternionMatrix(&m, &q);
        zuMakeQuaternionFromMatrix(&back, &m);
        // A matrix cannot record whether it came from q or -q, so the recovered quaternion may
        // have either sign. The sign of the dot product brings the expected value to the same side
        // before comparing.
        const float sign =
            back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w < 0.0f ? -1.0f : 1.0f;
        SCOPED_TRACE(::testing::Message() << a.x << " " << a.y << " " << a.z);
        expectQuatNear(back, sign * q.x, sign * q.y, sign * q.z, sign * q.w, 2e-5f);
    }

    // A half turn about Y (trace -1) is taken from the Y diagonal element.
    ZUS_MATRIX halfY;
    // The diagonal becomes (-1, 1, -1). From the Y element, y = sqrt(1 + 1 + 1 + 1) / 2 = 1, and
    // the other components are exactly 0.
    zuMakeUnitMatrix(&halfY);
    halfY.m[0][0] = -1.0f;
    halfY.m[2][2] = -1.0f;
    ZUS_QUATERNION q;
    zuMakeQuaternionFromMatrix(&q, &halfY);
    expectQuatNear(q, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);

    // A zero matrix takes the second branch with i = 0.
    ZUS_MATRIX zero;
    std::memset(&zero, 0, sizeof zero);
    // x = sqrt(0 - 0 - 0 + 1) / 2 = 0.5 and the rest is 0: a finite answer, though not a unit
    // quaternion.
    zuMakeQuaternionFromMatrix(&q, &zero);
    expectQuatNear(q, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(ZuLocalTransforms, ScaleAndTranslateCopyRules) {
    const ZUS_MATRIX m = marked();
    ZUS_MATRIX out;
    std::memset(&out, 0x7F, sizeof out);
    zuScaleMatrix(&out, &m, 2.0f, 3.0f, 4.0f);
    // Each row is one of m's own axes, so row 0 takes the x factor, row 1 the y factor and row 2
    // the z factor, while the translation in row 3 is not scaled.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(out.m[0][c], m.m[0][c] * 2.0f);
        EXPECT_EQ(out.m[1][c], m.m[1][c] * 3.0f);
        EXPECT_EQ(out.m[2][c], m.m[2][c] * 4.0f);
        EXPECT_EQ(out.m[3][c], m.m[3][c]);
        EXPECT_EQ(out.m[c][3], 0.0f);
    }
    EXPECT_EQ(out.m[3][3], 1.0f);
    ZUS_MATRIX in = m;
    zuScaleMatrix(&in, &in, 2.0f, 3.0f, 4.0f);
    // Unlike the in-place rotations, scaling in place does clear column 3 of rows 0-2; the 7 from
    // marked() is gone.
    EXPECT_EQ(in.m[0][3], 0.0f);
    EXPECT_EQ(in.m[3][3], 5.0f);  // in place the translation row stays as it was

    std::memset(&out, 0x7F, sizeof out);
    zuTranslateMatrix(&out, &m, 1.0f, -2.0f, 0.5f);
    for (int c = 0; c < 3; ++c) {
        // The offset runs along m's own axes, so it is weighted by rows 0-2 and added to the old
        // translation. The terms stand in this order because float addition depends on order and
        // the check is exact.
        EXPECT_EQ(out.m[3][c], 1.0f * m.m[0][c] + -2.0f * m.m[1][c] + 0.5f * m.m[2][c] + m.m[3][c]);
        EXPECT_EQ(out.m[0][c], m.m[0][c]);
        EXPECT_EQ(out.m[c][3], 0.0f);
    }
    EXPECT_EQ(out.m[3][3], 1.0f);
    in = m;
    // Translating in place does the reverse of scaling in place: column 3 of rows 0-2 survives,
    // and m[3][3] is set to 1.
    zuTranslateMatrix(&in, &in, 1.0f, -2.0f, 0.5f);
    EXPECT_EQ(in.m[0][3], 7.0f);  // in place column 3 of rows 0-2 stays
    EXPECT_EQ(in.m[3][3], 1.0f);
    EXPECT_EQ(in.m[3][1], out.m[3][1]);

    // Both act in m's own frame: T x m.
    const ZUS_MATRIX a = affine();
    // affine() again, so that column 3 of the product agrees with the reset that an out-of-place
    // call makes.
    ZUS_MATRIX t, expected;
    zuMakeTranslateMatrix(&t, 1.0f, -2.0f, 0.5f);
    zuMultiplyMatrix(&expected, &a, &t);
    expectNear(*zuTranslateMatrix(&out, &a, 1.0f, -2.0f, 0.5f), expected, 1e-5f, "translate");
    zuMakeScaleMatrix(&t, 2.0f, 3.0f, 4.0f);
    zuMultiplyMatrix(&expected, &a, &t);
    expectNear(*zuScaleMatrix(&out, &a, 2.0f, 3.0f, 4.0f), expected, 1e-5f, "scale");
}

TEST(ZuMatrixCopies, PartialCopiesAndTranslationRows) {
    const ZUS_MATRIX src = marked();
    ZUS_MATRIX dst;
    // Zero works as the untouched value here because the fourth row and column of marked() hold no
    // zeros; a stray copy would show.
    std::memset(&dst, 0, sizeof dst);
    zuCopyMatrix3x3(&dst, &src);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(dst.m[r][c], r < 3 && c < 3 ? src.m[r][c] : 0.0f) << r << c;
        }
    }

    const ZUS_VECTOR v = {1.0f, 2.0f, 3.0f};
    zuSetMatrixTranslation(&dst, &v);
    EXPECT_EQ(dst.m[3][2], 3.0f);
    EXPECT_EQ(dst.m[3][3], 0.0f);  // w untouched
    const ZUS_VECTOR4 v4 = {4.0f, 5.0f, 6.0f, 7.0f};
    // The four-component setter does take w from its input, so m[3][3] becomes 7.
    zuSetMatrixTranslation4(&dst, &v4);
    EXPECT_EQ(dst.m[3][3], 7.0f);
    ZUS_VECTOR got;
    zuGetMatrixTranslation(&got, &dst);
    EXPECT_EQ(got.x, 4.0f);
    ZUS_VECTOR4 got4;
    zuGetMatrixTranslation4(&got4, &dst);
    EXPECT_EQ(got4.z, 6.0f);
    // w is set to 1 and not read from the matrix, where m[3][3] holds 7 at this point.
    EXPECT_EQ(got4.w, 1.0f);
}

TEST(ZuInvertMatrix, InvertsAndLeavesSingularInputsAlone) {
    const ZUS_MATRIX m = affine();
    ZUS_MATRIX inv, product, id;
    EXPECT_EQ(zuInvertMatrix(&inv, &m), 1);
    zuMultiplyMatrix(&product, &inv, &m);
    // id is filled by this call and is used again for the projection check, so this line must come
    // first.
    expectNear(product, *zuMakeUnitMatrix(&id), 1e-5f, "m x inverse");

    // A general (projective) matrix as well.
    ZUS_MATRIX p;
    zuMakePerspectiveMatrix(&p, 0x2000, 16.0f / 9.0f, 1.0f, 100.0f);
    // The perspective matrix has a column 3 other than 0, 0, 0, 1. With a translation added too, a
    // shortcut meant for affine matrices would give a wrong inverse.
    p.m[3][0] = 0.25f;
    zuInvertMatrix(&inv, &p);
    zuMultiplyMatrix(&product, &p, &inv);
    expectNear(product, id, 1e-5f, "projection x inverse");

    ZUS_MATRIX singular;
    std::memset(&singular, 0, sizeof singular);
    singular.m[0][0] = 1.0f;
    // Filled with m beforehand so that the check can show that a singular input leaves the output
    // as it was.
    ZUS_MATRIX out = m;
    // The result is 1 for a singular matrix too, so a caller cannot use it to detect one.
    EXPECT_EQ(zuInvertMatrix(&out, &singular), 1);
    EXPECT_TRUE(sameBits(out, m));
}

TEST(ZuProjection, RightHandedWithDepthZeroToOne) {
    ZUS_MATRIX p;
    zuMakePerspectiveMatrix(&p, 0x2000, 2.0f, 1.0f, 100.0f);  // 45 degrees
    // A view-space point and the normalised device coordinates it should reach. The camera looks
    // along -z: the near plane at z = -1 maps to depth 0 and the far plane at z = -100 to depth 1.
    struct Case {
        float x, y, z, ndcX, ndcY, depth;
    } cases[] = {
        {0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f},
        {0.0f, 0.0f, -100.0f, 0.0f, 0.0f, 1.0f},
        // tan(22.5 degrees) = 0.41421356 at distance 1 is the top edge; x spans twice that.
        {0.82842712f, 0.41421356f, -1.0f, 1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Written out as row vector times matrix because the perspective divide needs w, which a
        // ZUS_VECTOR result has no place for.
        const float clip[4] = {
            c.x * p.m[0][0] + c.y * p.m[1][0] + c.z * p.m[2][0] + p.m[3][0],
            c.x * p.m[0][1] + c.y * p.m[1][1] + c.z * p.m[2][1] + p.m[3][1],
            c.x * p.m[0][2] + c.y * p.m[1][2] + c.z * p.m[2][2] + p.m[3][2],
            c.x * p.m[0][3] + c.y * p.m[1][3] + c.z * p.m[2][3] + p.m[3][3],
        };
        EXPECT_NEAR(clip[0] / clip[3], c.ndcX, 1e-5f);
        EXPECT_NEAR(clip[1] / clip[3], c.ndcY, 1e-5f);
        EXPECT_NEAR(clip[2] / clip[3], c.depth, 1e-5f);
    }

    ZUS_MATRIX o;
    // Bottom is 720 and top is 0, giving pixel coordinates with y pointing down. The lower left
    // pixel corner (0, 720) therefore lands at (-1, -1).
    zuMakeOrthoMatrix(&o, 0.0f, 1280.0f, 720.0f, 0.0f, 1.0f, 10.0f);
    const ZUS_VECTOR corner = transform(o, 0.0f, 720.0f, -1.0f);
    EXPECT_NEAR(corner.x, -1.0f, 1e-6f);
    EXPECT_NEAR(corner.y, -1.0f, 1e-6f);
    EXPECT_NEAR(corner.z, 0.0f, 1e-6f);
    const ZUS_VECTOR far = transform(o, 1280.0f, 0.0f, -10.0f);
    EXPECT_NEAR(far.x, 1.0f, 1e-6f);
    EXPECT_NEAR(far.y, 1.0f, 1e-6f);
    EXPECT_NEAR(far.z, 1.0f, 1e-6f);
}

TEST(ZuVector, LengthsAndNormalisation) {
    const ZUS_VECTOR zero = {0.0f, 0.0f, 0.0f}, v = {0.0f, 3.0f, 4.0f};
    ZUS_VECTOR out = {9.0f, 9.0f, 9.0f};
    // A zero vector reports 0 and overwrites the old 9s with zeros, so no stale direction is left
    // and there is no division by zero.
    EXPECT_EQ(zuNormalizeVector(&out, &zero), 0);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.0f);
    // The length is 5, so the result is (0, 3/5, 4/5).
    EXPECT_EQ(zuNormalizeVector(&out, &v), 1);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_FLOAT_EQ(out.y, 0.6f);
    EXPECT_FLOAT_EQ(out.z, 0.8f);

    EXPECT_EQ(zuVectorLengthSquared(&v), 25.0f);
    EXPECT_EQ(zuVectorLength(&v), 5.0f);
    const ZUS_VECTOR a = {1.0f, 1.0f, 1.0f}, b = {3.0f, -1.0f, 2.0f};
    // The differences are (-2, 2, -1), whose squares add up to 9, so the distance is exactly 3.
    EXPECT_EQ(zuVectorDistance(&a, &b), 3.0f);
    // 0 * 3 + 3 * -1 + 4 * 2 = 5.
    EXPECT_EQ(zuDotVector(&v, &b), 5.0f);
    ZUS_VECTOR r;
    zuAddVector(&r, &a, &b);
    EXPECT_EQ(r.y, 0.0f);
    zuSubtractVector(&r, &a, &b);
    EXPECT_EQ(r.x, -2.0f);
    zuScaleVector(&r, &b, -0.5f);
    EXPECT_EQ(r.z, -1.0f);
    zuCopyVector(&r, &v);
    EXPECT_EQ(r.z, 4.0f);
}

TEST(ZuPoint4, EveryResultHasWOne) {
    // The w of 9 in both inputs is there to be ignored; any use of it would show in the results.
    const ZUS_VECTOR4 a = {1.0f, 2.0f, 3.0f, 9.0f}, b = {0.5f, 0.5f, 0.5f, 9.0f};
    ZUS_VECTOR4 r;
    zuAddPoint4(&r, &a, &b);
    EXPECT_EQ(r.x, 1.5f);
    EXPECT_EQ(r.w, 1.0f);
    zuScalePoint4(&r, &a, 2.0f);
    EXPECT_EQ(r.z, 6.0f);
    EXPECT_EQ(r.w, 1.0f);
    ZUS_MATRIX t;
    zuMakeTranslateMatrix(&t, 10.0f, 20.0f, 30.0f);
    zuTransformPoint4(&r, &t, &a);  // the translation applies whatever a.w holds
    // 1 + 10 = 11. Had a.w been used, the translation would count nine times and give 91.
    EXPECT_EQ(r.x, 11.0f);
    EXPECT_EQ(r.z, 33.0f);
    EXPECT_EQ(r.w, 1.0f);
    zuMakePoint4(&r, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(r.w, 1.0f);
}

TEST(ZuQuaternion, ZeroLengthInputsGiveZerosAndZero) {
    const ZUS_QUATERNION zero = quat(0.0f, 0.0f, 0.0f, 0.0f);
    ZUS_QUATERNION out = quat(9.0f, 9.0f, 9.0f, 9.0f);
    EXPECT_EQ(zuNormalizeQuaternion(&out, &zero), 0);
    expectQuatNear(out, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    out = quat(9.0f, 9.0f, 9.0f, 9.0f);
    EXPECT_EQ(zuInvertQuaternion(&out, &zero), 0);
    expectQuatNear(out, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);

    const ZUS_QUATERNION q = quat(1.0f, 2.0f, 2.0f, 4.0f);  // |q|^2 = 25
    EXPECT_EQ(zuNormalizeQuaternion(&out, &q), 1);
    // Each component is divided by the length 5.
    expectQuatNear(out, 0.2f, 0.4f, 0.4f, 0.8f, 1e-7f);
    EXPECT_EQ(zuInvertQuaternion(&out, &q), 1);
    // The inverse is the conjugate divided by the squared length 25, so it also holds for
    // quaternions that are not of unit length. Dividing by the length would be correct for unit
    // input only.
    expectQuatNear(out, -1.0f / 25.0f, -2.0f / 25.0f, -2.0f / 25.0f, 4.0f / 25.0f, 0.0f);
    // The inverse times q must give the identity; out is both a factor and the result.
    zuMultiplyQuaternion(&out, &out, &q);
    expectQuatNear(out, 0.0f, 0.0f, 0.0f, 1.0f, 1e-6f);
    zuMakeUnitQuaternion(&out);
    expectQuatNear(out, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
}

TEST(ZuQuaternion, ProductAppliesTheSecondFactorFirst) {
    ZUS_QUATERNION qa, qb, ab;
    zuMakeRotateXYZQuaternion(&qa, 0x1000, 0, 0);
    zuMakeRotateXYZQuaternion(&qb, 0, 0x2000, 0);
    // The factor order matches zuMultiplyMatrix, so code can move between matrices and quaternions
    // without reversing its products.
    zuMultiplyQuaternion(&ab, &qa, &qb);
    ZUS_MATRIX ma, mb, expected, got;
    zuMakeQuaternionMatrix(&ma, &qa);
    zuMakeQuaternionMatrix(&mb, &qb);
    zuMultiplyMatrix(&expected, &ma, &mb);  // mb first, then ma
    expectNear(*zuMakeQuaternionMatrix(&got, &ab), expected, 1e-6f, "a.b");
}

TEST(ZuSlerpQuaternion, EndsAndBranches) {
    ZUS_QUATERNION a, b, c, out;
    zuMakeRotateXYZQuaternion(&a, 0x1000, 0x2000, 0);
    zuMakeRotateXYZQuaternion(&b, 0, 0x3000, 0x4000);
    zuMakeRotateXYZQuaternion(&c, 0, 0x3000, 0x4004);  // within 0.99999 of b
    // Negating all four components keeps the rotation but flips the sign of the dot product. The
    // blend must then head for b itself, so t = 1 returns b and not the negB that was passed in.
    const ZUS_QUATERNION negB = quat(-b.x, -b.y, -b.z, -b.w);
    // a and -a are the same rotation, so every t should give a; without the sign handling the two
    // would cancel along the way.
    const ZUS_QUATERNION negA = quat(-a.x, -a.y, -a.z, -a.w);
    struct Case {
        const char* name;
        const ZUS_QUATERNION *from, *to;
        float t;
        ZUS_QUATERNION expected;
    } cases[] = {
        {"corrected t=0", &a, &b, 0.0f, a},
        {"corrected t=1", &a, &b, 1.0f, b},
        {"corrected, negative dot, t=1", &a, &negB, 1.0f, b},
        {"near t=0", &b, &c, 0.0f, b},
        {"near t=1", &b, &c, 1.0f, c},
        {"near, negative dot, t=1", &b, &negB, 1.0f, b},
        {"a and -a", &a, &negA, 0.37f, a},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        zuSlerpQuaternion(&out, k.from, k.to, k.t);
        expectQuatNear(out, k.expected.x, k.expected.y, k.expected.z, k.expected.w, 1e-6f);
    }

    // Halfway between 0 and a quarter turn about Z is close to an eighth turn
    // and stays a unit quaternion.
    ZUS_QUATERNION id, quarter, eighth;
    zuMakeUnitQuaternion(&id);
    zuMakeRotateXYZQuaternion(&quarter, 0, 0, 0x4000);
    zuMakeRotateXYZQuaternion(&eighth, 0, 0, 0x2000);
    // This pair starts from the identity and differs by a quarter turn, far beyond the near case,
    // so the middle is a real test of the curve.
    zuSlerpQuaternion(&out, &id, &quarter, 0.5f);
    expectQuatNear(out, eighth.x, eighth.y, eighth.z, eighth.w, 1e-4f);
    EXPECT_NEAR(out.x * out.x + out.y * out.y + out.z * out.z + out.w * out.w, 1.0f, 1e-5f);
    // The output may be an input.
    ZUS_QUATERNION alias = id;
    zuSlerpQuaternion(&alias, &alias, &quarter, 0.5f);
    EXPECT_EQ(std::memcmp(&alias, &out, sizeof out), 0);
}

TEST(ZuLerpQuaternion, BlendsOnTheShorterArcAndNormalises) {
    const ZUS_QUATERNION a = quat(0.0f, 0.0f, 0.0f, 1.0f), b = quat(0.0f, 0.0f, 1.0f, 0.0f);
    const ZUS_QUATERNION negB = quat(0.0f, 0.0f, -1.0f, 0.0f);
    ZUS_QUATERNION out;
    // The raw blend is (0, 0, -0.5, 0.5) with length 0.7071, and normalising it gives the values
    // below.
    EXPECT_EQ(zuLerpQuaternion(&out, &a, &b, 0.5f), 1);
    // a . b = 0 is not > 0: b is subtracted.
    expectQuatNear(out, 0.0f, 0.0f, -0.70710678f, 0.70710678f, 1e-6f);
    // The dot product is 0 again, so negB is subtracted; minus times minus turns z positive.
    EXPECT_EQ(zuLerpQuaternion(&out, &a, &negB, 0.5f), 1);
    expectQuatNear(out, 0.0f, 0.0f, 0.70710678f, 0.70710678f, 1e-6f);
    // The dot product with a is 0.8, so the blend is (0, 0.3, 0, 0.9) before normalising.
    const ZUS_QUATERNION c = quat(0.0f, 0.6f, 0.0f, 0.8f);
    EXPECT_EQ(zuLerpQuaternion(&out, &a, &c, 0.5f), 1);  // positive dot: added
    EXPECT_GT(out.y, 0.0f);
    const ZUS_QUATERNION zero = quat(0.0f, 0.0f, 0.0f, 0.0f);
    // A blend of length zero cannot be normalised, and the result 0 reports it.
    EXPECT_EQ(zuLerpQuaternion(&out, &zero, &zero, 0.5f), 0);
}

TEST(ZuQuaternionLogExp, InverseOfEachOtherAndSafeAtTheEdges) {
    ZUS_QUATERNION q, l, e;
    zuMakeRotateXYZQuaternion(&q, 0x1200, -0x0800, 0x2000);
    zuQuaternionLog(&l, &q);
    EXPECT_EQ(l.w, 0.0f);
    zuQuaternionExp(&e, &l);
    expectQuatNear(e, q.x, q.y, q.z, q.w, 1e-3f);

    // The vector part has length zero, so there is no axis to divide out. The answer is the exact
    // identity, and the w of 5 plays no part.
    const ZUS_QUATERNION pureZero = quat(0.0f, 0.0f, 0.0f, 5.0f);
    zuQuaternionExp(&e, &pureZero);
    expectQuatNear(e, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);

    // Rounding can leave |w| just above 1: the result stays defined.
    for (float w : {1.0000001f, -1.0000001f, 1.0f, -1.0f}) {
        // The small x keeps the vector part from vanishing, so the scale factor for it is really
        // computed at both ends of w.
        const ZUS_QUATERNION edge = quat(1e-4f, 0.0f, 0.0f, w);
        zuQuaternionLog(&l, &edge);
        EXPECT_TRUE(std::isfinite(l.x) && std::isfinite(l.y) && std::isfinite(l.z)) << w;
        EXPECT_EQ(l.w, 0.0f);
    }
    // The arc cosine of a value above 1 is not a number, so a plain acos(w) would spoil the
    // result. The log here must be exactly zero.
    const ZUS_QUATERNION past = quat(0.0f, 0.0f, 0.0f, 1.0000001f);
    zuQuaternionLog(&l, &past);
    expectQuatNear(l, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(ZuSquad, ControlPointsAndEnds) {
    ZUS_QUATERNION q0, q1, q2, a, b, out;
    zuMakeRotateXYZQuaternion(&q0, 0, 0, 0);
    zuMakeRotateXYZQuaternion(&q1, 0, 0x1000, 0);
    zuMakeRotateXYZQuaternion(&q2, 0, 0x2000, 0);
    // On a uniform turn about one axis the control point is the key itself.
    zuMakeSquadControlQuaternion(&a, &q0, &q1, &q2);
    expectQuatNear(a, q1.x, q1.y, q1.z, q1.w, 1e-4f);
    // Here q1 is the neighbour on both sides, as if the motion turned back, so b differs from q2.
    // The end checks must hold regardless: in the usual squad formula the control points weigh
    // 2t(1 - t), which is 0 at t = 0 and t = 1.
    zuMakeSquadControlQuaternion(&b, &q1, &q2, &q1);
    zuSquadQuaternion(&out, &q1, &a, &b, &q2, 0.0f);
    expectQuatNear(out, q1.x, q1.y, q1.z, q1.w, 1e-6f);
    zuSquadQuaternion(&out, &q1, &a, &b, &q2, 1.0f);
    expectQuatNear(out, q2.x, q2.y, q2.z, q2.w, 1e-6f);
}

TEST(ZuScalar, TruncateTowardZeroAndFillWords) {
    // -8388607.5 lies just below 2^23 in magnitude, the last range where a float can still hold a
    // half, so it tests the largest values that have a fraction to drop.
    struct Case {
        float x, expected;
    } cases[] = {{-2.7f, -2.0f}, {2.7f, 2.0f}, {3.0f, 3.0f},
                 {-3.0f, -3.0f}, {0.4f, 0.0f}, {-8388607.5f, -8388607.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(zuTruncate(c.x), c.expected) << c.x;
    }
    // Equality treats -0 and 0 alike, so the sign bit is checked on its own: -0.5 truncates to -0.
    EXPECT_TRUE(std::signbit(zuTruncate(-0.5f)));

    uint32_t words[5] = {1, 1, 1, 1, 1};
    // The count is in words, not bytes: three of the five are filled and the fourth keeps its 1.
    zuFillWords(words, 3, 0xDEADBEEF);
    EXPECT_EQ(words[2], 0xDEADBEEFu);
    EXPECT_EQ(words[3], 1u);
    // Zero and negative counts must write nothing. A negative count taken as unsigned would run
    // far past the array.
    zuFillWords(words, 0, 7);
    zuFillWords(words, -2, 7);
    EXPECT_EQ(words[0], 0xDEADBEEFu);
}
