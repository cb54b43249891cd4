// Lights: the selection of lit slots and their record indices, the shader
// light records of each type, the fall-off factors, and the view makers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "library/zu/zu_light.h"

namespace {

// Each test starts from reset light slots and a unit view, because the slots and the view live in
// the library and would otherwise carry over from one test to the next. With the unit view, world
// and view directions agree unless a test sets a view of its own.
class Lights : public ::testing::Test {
protected:
    void SetUp() override {
        zuResetLights();
        ZUS_MATRIX identity;
        zuSetLightViewMatrix(zuMakeUnitMatrix(&identity));
    }
    // A light of the given type with colour c, intensity 1.
    static ZUS_LIGHT light(float r, float g, float b) {
        // Starting from zero matters: zuInitLight leaves fields it does not own as they were,
        // which InitLightKeepsTheDirectionAsGiven checks with unread0.
        ZUS_LIGHT l{};
        const float colour[4] = {r, g, b, 1.0f};
        const ZUS_VECTOR down = {0.0f, -1.0f, 0.0f};
        zuInitLight(&l, colour, 1.0f, &down);
        return l;
    }
    // The light type is given here with the slot and not in light(). Some tests pass a temporary
    // that is gone before update() runs, so they rely on zuSetLight keeping its own copy.
    static void on(int slot, const ZUS_LIGHT& l, int type) {
        zuSetLight(slot, &l, type);
        zuSwitchLight(slot, 1);
    }
    // The reference leads to storage of the light code, so a later update() can change what it
    // shows. Tests read it before they change the lights again.
    const ZUS_LIGHT_UPLOAD& update() {
        zuUpdateLights();
        return *zuGetLightUpload();
    }
};

TEST_F(Lights, AtMostFourPerGroupAndRecordsGroupedInSlotOrder) {
    // Slots 0-4 parallel (told apart by red), slot 5 point, slot 6 a spot.
    for (int i = 0; i < 5; ++i) {
        // Red runs 0.1, 0.2 up to 0.5, so each record tells which slot it came from.
        on(i, light(0.1f * float(i + 1), 0, 0), ZU_LIGHT_PARALLEL);
    }
    ZUS_LIGHT point = light(0, 1, 0);
    point.vector = {1.0f, 2.0f, 3.0f};
    on(5, point, ZU_LIGHT_POINT);
    on(6, light(0, 0, 1), ZU_LIGHT_SPOT_TARGET);
    const ZUS_LIGHT_UPLOAD& u = update();
    EXPECT_EQ(u.litParallel, 4);  // the fifth parallel light is skipped although on
    EXPECT_EQ(u.litPoint, 1);
    EXPECT_EQ(u.litSpot, 1);
    // The records are packed: 0 to 3 hold slots 0 to 3, 4 holds slot 5 and 5 holds slot 6. The
    // skipped slot 4 leaves no gap.
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(u.records[k].diffuse[0], 0.1f * float(k + 1)) << k;
    }
    EXPECT_FLOAT_EQ(u.records[4].diffuse[1], 1.0f);  // the point light follows the parallel group
    EXPECT_FLOAT_EQ(u.records[4].position[0], 1.0f);
    EXPECT_FLOAT_EQ(u.records[4].position[2], 3.0f);
    EXPECT_FLOAT_EQ(u.records[4].position[3], 0.0f);
    EXPECT_FLOAT_EQ(u.records[5].diffuse[2], 1.0f);
}

TEST_F(Lights, OnlyAnOnWordOfOneAndAKnownTypeLight) {
    on(0, light(1, 0, 0), ZU_LIGHT_PARALLEL);
    zuSwitchLight(0, 2);        // any other value is off
    on(1, light(1, 0, 0), 64);  // not a light type
    on(2, light(1, 0, 0), ZU_LIGHT_PARALLEL);
    zuSwitchLight(8, 1);  // no such slot: changes nothing
    zuSwitchLight(-1, 1);
    // Only slot 2 can count: slot 0 was on but its word is now 2, and slot 1 is on with an unknown
    // type.
    EXPECT_EQ(update().litParallel, 1);
}

TEST_F(Lights, ParallelDirectionsTurnIntoViewSpace) {
    // A view turning a quarter about Z: world -Y becomes view +X.
    ZUS_MATRIX view;
    zuSetLightViewMatrix(zuMakeRotateZMatrix(&view, 0x4000));
    ZUS_LIGHT l = light(1, 1, 1);
    l.vector = {0.0f, -2.0f, 0.0f};  // normalised by the update
    on(0, l, ZU_LIGHT_PARALLEL);
    const ZUS_SHADER_LIGHT& r = update().records[0];
    ZUS_VECTOR turned, expected;
    const ZUS_VECTOR down = {0.0f, -1.0f, 0.0f};
    zuTransformDirection(&turned, &view, &down);
    zuNormalizeVector(&expected, &turned);
    // The record stores both senses: position points back toward the light and spotDirection along
    // it. With world -Y turned to view +X, position is about (-1, 0, 0) and spotDirection x is 1.
    // The 0 in position[3] goes with a direction.
    EXPECT_FLOAT_EQ(r.position[0], -expected.x);
    EXPECT_FLOAT_EQ(r.position[1], -expected.y);
    EXPECT_FLOAT_EQ(r.position[3], 0.0f);
    EXPECT_FLOAT_EQ(r.spotDirection[0], expected.x);
}

TEST_F(Lights, AParallelLightAimedAtATargetHasNoPosition) {
    ZUS_LIGHT l = light(1, 1, 1);
    // For an aimed light the vector is a position, not a direction. From (0, 10, 0) to the target
    // at the origin the direction is (0, -1, 0), and its negation gives the 1 expected in
    // position[1].
    l.vector = {0.0f, 10.0f, 0.0f};
    l.aimed.target = {0.0f, 0.0f, 0.0f};
    l.aimed.falloffStart = 2.0f;
    l.aimed.falloffEnd = 5.0f;
    on(0, l, ZU_LIGHT_PARALLEL_TARGET);
    const ZUS_LIGHT_UPLOAD& u = update();
    ASSERT_EQ(u.litParallel, 1);
    const ZUS_SHADER_LIGHT& r = u.records[0];
    // Minus the direction from its position to its target.
    EXPECT_FLOAT_EQ(r.position[0], 0.0f);
    EXPECT_FLOAT_EQ(r.position[1], 1.0f);
    EXPECT_FLOAT_EQ(r.position[2], 0.0f);
    // Its own fall-off attenuation 1/start^2 stays (no type defaults).
    EXPECT_FLOAT_EQ(r.constantAttenuation, 1.0f);
    EXPECT_FLOAT_EQ(r.linearAttenuation, 0.0f);
    EXPECT_FLOAT_EQ(r.quadraticAttenuation, 0.25f);
    // The fall-off end travels in the fourth component of the spot direction.
    EXPECT_FLOAT_EQ(r.spotDirection[3], 5.0f);
}

TEST_F(Lights, PointAndSpotFallOffFactors) {
    struct Case {
        const char* what;
        float start, end;
        ANGLE16 inner, outer;
        float falloffScale;
        float angleScale;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The fall-off scale is 1 / (end - start), so 0 to 4 gives 0.25 and 0 to 2 gives 0.5. A point
    // light with start = end gets a large finite value, the float nearest 1e12, in place of a
    // division by zero. Equal spot angles do give infinity, and an outer angle inside the inner
    // one gives the same large value, negated.
    const Case cases[] = {
        {"point, start = end", 3.0f, 3.0f, 0, 0, 999999995904.0f, 0.0f},
        {"spot, equal angles", 0.0f, 4.0f, 0x1000, 0x1000, 0.25f, inf},
        {"spot, outer inside inner", 0.0f, 2.0f, 0x2000, 0x1000, 0.5f, -999999995904.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zuResetLights();
        ZUS_LIGHT l = light(1, 1, 1);
        // The point row has both angles at 0, so a nonzero outer angle marks the spot rows.
        const bool spot = c.outer != 0;
        if (spot) {
            l.aimed.target = {0.0f, 0.0f, -1.0f};
            l.aimed.inner = c.inner;
            l.aimed.outer = c.outer;
            l.aimed.falloffStart = c.start;
            l.aimed.falloffEnd = c.end;
        } else {
            l.point.falloffStart = c.start;
            l.point.falloffEnd = c.end;
        }
        on(0, l, spot ? ZU_LIGHT_SPOT_TARGET : ZU_LIGHT_POINT);
        const ZUS_LIGHT_UPLOAD& u = update();
        if (spot) {
            EXPECT_FLOAT_EQ(u.spotFallOffScale[0], c.falloffScale);
            EXPECT_EQ(u.spotAngleScale[0], c.angleScale);
            // Spot lights take the spot attenuation defaults.
            EXPECT_FLOAT_EQ(u.records[0].linearAttenuation, 0.1137f);
        } else {
            EXPECT_EQ(u.pointFallOffScale[0], c.falloffScale);
            EXPECT_FLOAT_EQ(u.pointFallOffEnd[0], c.end);
            // Point lights take attenuation defaults too: 1/start^2 would be 1/9 here.
            EXPECT_FLOAT_EQ(u.records[0].quadraticAttenuation, 0.000868f);
        }
    }
}

TEST_F(Lights, NormalSpotAnglesGiveANegativeAngleScaleAndCutoffInDegrees) {
    ZUS_LIGHT l = light(1, 1, 1);
    l.aimed.target = {0.0f, 0.0f, -1.0f};
    l.aimed.inner = 0x0800;
    l.aimed.outer = 0x1000;  // 22.5 degrees
    on(0, l, ZU_LIGHT_SPOT_TARGET);
    const ZUS_LIGHT_UPLOAD& u = update();
    EXPECT_NEAR(u.records[0].spotCutoff, 22.5f, 1e-3f);
    EXPECT_NEAR(u.records[0].spotCosCutoff, std::cos(22.5 * M_PI / 180.0), 1e-4);
    EXPECT_LT(u.spotAngleScale[0], 0.0f);
    // The cosine falls as the angle grows, so the outer one is smaller: about 0.9239 - 0.9808 =
    // -0.0569, which makes the scale about -17.6.
    EXPECT_FLOAT_EQ(u.spotAngleScale[0], 1.0f / (zuCos(0x1000) - zuCos(0x0800)));
}

TEST_F(Lights, IntensityScalesColourButNotAlpha) {
    for (float intensity : {1.0f, 0.5f}) {
        zuResetLights();
        ZUS_LIGHT l{};
        const float colour[4] = {0.8f, 0.6f, 0.4f, 0.9f};
        const ZUS_VECTOR dir = {0.0f, 0.0f, -1.0f};
        zuInitLight(&l, colour, intensity, &dir);
        on(0, l, ZU_LIGHT_PARALLEL);
        const ZUS_SHADER_LIGHT& r = update().records[0];
        // At intensity 0.5 red goes from 0.8 to 0.4, while alpha stays 0.9 in both passes.
        EXPECT_FLOAT_EQ(r.diffuse[0], 0.8f * intensity);
        EXPECT_FLOAT_EQ(r.specular[2], 0.4f * intensity);
        EXPECT_FLOAT_EQ(r.diffuse[3], 0.9f);
        EXPECT_FLOAT_EQ(r.ambient[0], 0.0f);
    }
}

TEST_F(Lights, InitLightKeepsTheDirectionAsGiven) {
    ZUS_LIGHT l{};
    l.unread0 = 0xABCD;
    const float colour[4] = {1, 1, 1, 1};
    const ZUS_VECTOR dir = {-1.0f, -1.0f, -1.0f};
    zuInitLight(&l, colour, 0.8f, &dir);
    EXPECT_EQ(l.unread0, 0xABCDu);
    // A normalised direction would read about -0.577 here. The length is kept until the update,
    // which does the normalising.
    EXPECT_FLOAT_EQ(l.vector.x, -1.0f);
    EXPECT_FLOAT_EQ(l.intensity, 0.8f);
}

TEST_F(Lights, RotatedSpotPointsAlongMinusZTurned) {
    ZUS_LIGHT l = light(1, 1, 1);
    l.vector = {0.0f, 0.0f, 0.0f};
    l.rotated.angles = {0, 0x4000, 0};  // a quarter about Y
    l.rotated.order = 0;
    l.rotated.inner = 0x800;
    l.rotated.outer = 0x1000;
    on(0, l, ZU_LIGHT_SPOT_ROTATE);
    const ZUS_SHADER_LIGHT& r = update().records[0];
    ZUS_MATRIX rot;
    // Rotation order 0 is expected to match the XYZ matrix. The view is still the unit matrix from
    // SetUp, so the turned direction needs no further step.
    zuMakeRotateXYZMatrix(&rot, 0, 0x4000, 0);
    const ZUS_VECTOR forward = {0.0f, 0.0f, -1.0f};
    ZUS_VECTOR expected;
    zuTransformDirection(&expected, &rot, &forward);
    EXPECT_FLOAT_EQ(r.spotDirection[0], expected.x);
    EXPECT_FLOAT_EQ(r.spotDirection[2], expected.z);
}

TEST(ViewMatrices, LookAtPutsTheTargetDownMinusZ) {
    ZUS_CAMERA camera{};
    camera.eye = {0.0f, 0.0f, 10.0f};
    camera.target = {0.0f, 0.0f, 0.0f};
    camera.up = {0.0f, 1.0f, 0.0f};
    ZUS_MATRIX view;
    zuMakeTargetUpVectorViewMatrix(&view, &camera);
    ZUS_VECTOR p;
    const ZUS_VECTOR target = {0.0f, 0.0f, 0.0f}, above = {0.0f, 1.0f, 0.0f};
    zuTransformPoint(&p, &view, &target);
    // The eye is 10 units from the target, and the camera looks down -Z, so the target lands at z
    // = -10.
    EXPECT_FLOAT_EQ(p.z, -10.0f);
    zuTransformPoint(&p, &view, &above);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
    // The same up as an up-target point above the eye.
    camera.upTarget = {0.0f, 5.0f, 10.0f};
    ZUS_MATRIX byTarget;
    zuMakeTargetUpTargetViewMatrix(&byTarget, &camera);
    // From the eye at (0, 0, 10) the up-target gives (0, 5, 0): the same direction as up but five
    // times as long. Equal matrices therefore show that the length of the up vector does not
    // matter.
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ((&byTarget.m[0][0])[i], (&view.m[0][0])[i]) << i;
    }
}

TEST(ViewMatrices, AQuarterRollTurnsThePictureAboutTheViewingAxis) {
    ZUS_CAMERA camera{};
    camera.eye = {0.0f, 0.0f, 10.0f};
    camera.target = {0.0f, 0.0f, 0.0f};
    // camera.up stays zero here, since this view maker works from the roll angle.
    ZUS_MATRIX level, rolled;
    camera.roll = 0;
    zuMakeTargetRollViewMatrix(&level, &camera);
    camera.roll = 0x4000;
    zuMakeTargetRollViewMatrix(&rolled, &camera);
    const ZUS_VECTOR above = {0.0f, 1.0f, 0.0f};
    ZUS_VECTOR a, b;
    zuTransformPoint(&a, &level, &above);
    zuTransformPoint(&b, &rolled, &above);
    EXPECT_NEAR(a.y, 1.0f, 1e-6f);
    // A point above the target now lies beside it, at the same distance.
    EXPECT_NEAR(std::fabs(b.x), 1.0f, 1e-5f);
    EXPECT_NEAR(b.y, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(b.z, a.z);
}

}  // namespace
