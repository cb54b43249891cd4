// Boss effects and tests: the model fog against the current camera, the fog
// flash and the screen flash as traces over real frames of the object
// system, a fade killed from outside, the motion-end tests at the fixture's
// motion, and the rectangle tests as the collision pass places rectangles.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "game/enemy/gm_boss_fx.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_flags.h"
#include "game/system/object/gm_obj_draw.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "tests/game/enemy/node_model_fixture.h"

namespace {

// One pixel in the fixed-point FX32 unit, so 200 px is stored as 819200. The same number stands
// for 1.0 where the tests fill in object scales and the world scale.
constexpr FX32 kPx = 4096;

// Puts one camera at z 1000 and one object at z 200 px, so every fog expectation starts from a
// distance of 800. The fog is read back from the model's draw state rather than from a drawn
// picture.
class BossFx : public NodeModelTest {
protected:
    void SetUp() override {
        NodeModelTest::SetUp();
        // Camera positions are plain floats in pixels while object positions are FX32, so 1000.0f
        // here and 200 * kPx below are on the same scale.
        camera_.pos = ZUS_VECTOR{0.0f, 0.0f, 1000.0f};
        cameras_.slots[0] = &camera_;
        cameras_.count = 1;
        // The global table points at members of this fixture, so TearDown has to clear it before
        // they are destroyed.
        objCameraTable = &cameras_;
        gmObjSys.camIndex = 0;
        // The fog calls write into this state. Starting from the defaults gives the fields they
        // leave alone known values.
        fogModel_.drawState = *objDrawGetDefaultState();
        fogged_.model = &fogModel_;
        fogged_.pos.z = 200 * kPx;  // 800 px from the camera
    }
    void TearDown() override {
        objCameraTable = nullptr;
        NodeModelTest::TearDown();
    }
    const KY_RENDER_STATE& fog() const { return fogModel_.drawState; }

    OBJ_CAMERA_WORK camera_{};
    OBJ_CAMERA_TABLE cameras_{};
    GM_OBJ_MODEL fogModel_{};
    GM_OBJ_WORK fogged_{};
};

const float kWhite[3] = {1.0f, 1.0f, 1.0f};

}  // namespace

// The expected numbers make linear fog reach the wanted amount at the object's distance d. While
// amount x depth is below d, the start is d minus that product and the end lies one depth further:
// 0.05 x 10000 = 500 gives 300 and 10300. From d upwards the start stays at its smallest value and
// the end becomes d / amount: 800 / 0.5 = 1600.
TEST_F(BossFx, TheFogEndPullsInToTheObjectsDepthAsTheAmountRises) {
    struct Case {
        const char* what;
        float amount, start, depth;
        // The expected fog range in pixels from the camera, after the call. FLT_MIN is the
        // smallest start the cases expect, a positive value rather than 0.
        float fogStart, fogEnd;
    };
    const Case cases[] = {
        {"amount 0: the fog begins at the object", 0.0f, 0.0f, 10000.0f, 800.0f, 10800.0f},
        {"amount 0.5: half way at the object", 0.5f, 0.0f, 10000.0f, FLT_MIN, 1600.0f},
        {"amount 1: the end at the object's depth", 1.0f, 0.0f, 10000.0f, FLT_MIN, 800.0f},
        {"d beyond amount x depth", 0.05f, 0.0f, 10000.0f, 300.0f, 10300.0f},
        {"d exactly amount x depth: the smallest start", 0.5f, 0.0f, 1600.0f, FLT_MIN, 1600.0f},
        {"a start moves both ends", 1.0f, 10.0f, 10000.0f, 10.0f, 790.0f},
    };
    // Three different channels, so the check for 0.5 in green also catches a swapped order.
    const float colour[3] = {0.25f, 0.5f, 0.75f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gmBossSetFog(colour, &fogged_, c.amount, c.start, c.depth);
        EXPECT_EQ(1, fog().fogEnable);
        EXPECT_EQ(0.5f, fog().fogG);
        EXPECT_FLOAT_EQ(c.fogStart, fog().fogStart);
        EXPECT_FLOAT_EQ(c.fogEnd, fog().fogEnd);
    }
    // The camera on the other side: the distance counts.
    camera_.pos.z = -600.0f;
    // From -600 to 200 is again 800, now with the object on the far side in z. A signed difference
    // would turn the end negative.
    gmBossSetFog(colour, &fogged_, 1.0f, 0.0f, 10000.0f);
    EXPECT_FLOAT_EQ(800.0f, fog().fogEnd);
}

// Each step adds 0x1FFF (8191) to the phase. Eight steps give 65528, just short of the 65536 of a
// full turn, and the ninth passes it, which is why a flash takes nine steps and five of them take
// 45.
TEST_F(BossFx, AFogFlashIsFiveNineFrameFlashesThenTheDefaultsComeBack) {
    const KY_RENDER_STATE defaults = *objDrawGetDefaultState();
    GM_BOSS_FOG_FLASH never{};
    // A marker value that no fog call in this test produces, so a write by the idle step would
    // show.
    fogModel_.drawState.fogEnd = 123.0f;
    EXPECT_EQ(1, gmBossFogFlashStep(&never, &fogged_));
    EXPECT_EQ(123.0f, fog().fogEnd) << "a flash never started changes nothing";

    GM_BOSS_FOG_FLASH flash;
    gmBossFogFlashStart(&flash, &fogged_, 2.5f);
    EXPECT_EQ(defaults.fogEnd, fog().fogEnd) << "the start restores the defaults";
    EXPECT_EQ(2.5f, flash.param);
    std::string clear;  // steps whose amount is 0: the model shows no fog
    for (int step = 1; step <= 45; ++step) {
        ASSERT_EQ(0, gmBossFogFlashStep(&flash, &fogged_)) << step;
        // 800 and 10800 are the range for amount 0 with a depth of 10000. Both are compared
        // exactly, so a step with even a slight amount of fog is not listed.
        if (fog().fogStart == 800.0f && fog().fogEnd == 10800.0f)
            clear += std::to_string(step) + " ";
        // Four steps reach 32764, next to the half turn at 32768. With the end at d / amount, the
        // tolerance of 2 accepts amounts down to 800 / 802, about 0.9975.
        if (step % 9 == 4) {  // the phase near half a turn: all white
            EXPECT_NEAR(800.0f, fog().fogEnd, 2.0f) << step;
        }
    }
    EXPECT_EQ("9 18 27 36 45 ", clear);
    // The count is already used up after step 45, but the flash is still active. One more step is
    // needed to restore the defaults and report the end.
    EXPECT_EQ(0, flash.cycles);
    EXPECT_EQ(1, gmBossFogFlashStep(&flash, &fogged_)) << "step 46 ends it";
    EXPECT_EQ(defaults.fogEnable, fog().fogEnable);
    EXPECT_EQ(defaults.fogStart, fog().fogStart);
    EXPECT_EQ(defaults.fogEnd, fog().fogEnd);
    EXPECT_EQ(0, flash.active);
    // Stepping a finished flash keeps returning 1, so a caller may go on calling it.
    EXPECT_EQ(1, gmBossFogFlashStep(&flash, &fogged_));

    // A delay holds the phase, and the fog keeps its amount.
    gmBossFogFlashStart(&flash, &fogged_, 0.0f);
    gmBossFogFlashStep(&flash, &fogged_);
    gmBossFogFlashStep(&flash, &fogged_);
    const float held = fog().fogEnd;
    // Set between steps, at phase 16382. Three calls use the delay up without moving the phase,
    // and the fourth adds 0x1FFF again.
    flash.delay = 3;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0, gmBossFogFlashStep(&flash, &fogged_));
        EXPECT_EQ(2 * 0x1FFF, flash.phase);
        EXPECT_EQ(held, fog().fogEnd);
    }
    gmBossFogFlashStep(&flash, &fogged_);
    EXPECT_EQ(3 * 0x1FFF, flash.phase);
}

namespace {

// Frame by frame: the step's result, which fade object runs (0 none, then
// 1, 2 as they appear) and its elapsed frames.
struct FlashFrame {
    int result;
    int fade;
    // -1 when no fade object runs, which keeps that apart from a fade that has just begun at 0.
    int elapsed;
    bool operator==(const FlashFrame&) const = default;
};
// Lets a failed comparison print the rows as readable triples.
std::ostream& operator<<(std::ostream& os, const FlashFrame& f) {
    return os << "{" << f.result << ", " << f.fade << ", " << f.elapsed << "}";
}

// In over `in` frames, `hold` frames of white, out over `out` frames.
std::vector<FlashFrame> expectedFlash(int in, int hold, int out) {
    std::vector<FlashFrame> frames;
    // Stops at in - 1. On the frame where the fade-in reaches its full length the step already
    // swaps in the second fade, unless there is a hold to show.
    for (int f = 1; f < in; ++f)
        frames.push_back({0, 1, f});
    for (int h = 0; h < hold; ++h)
        frames.push_back({0, 1, in});
    frames.push_back({0, 2, 0});  // the fade-in done: the fade back begins
    for (int f = 1; f < out; ++f)
        frames.push_back({0, 2, f});
    frames.push_back({0, 0, -1});  // the fade back done
    frames.push_back({1, 0, -1});
    return frames;
}

}  // namespace

// Runs the flash without a hold and with one of three frames, recording a row after each frame and
// comparing the whole trace at the end.
TEST_F(BossFx, AScreenFlashFadesInHoldsAndFadesBack) {
    for (int hold : {0, 3}) {
        SCOPED_TRACE(hold);
        GM_BOSS_FLASH flash;
        gmBossFlashStart(&flash, 10.0f, static_cast<float>(hold), 10.0f);
        ASSERT_NE(nullptr, flash.fadeObj);
        GM_OBJ_WORK* first = flash.fadeObj;
        EXPECT_EQ(7, first->category);
        // Both flags must be set. The mask leaves the object's other flags out of the comparison.
        EXPECT_EQ(GM_OBJ_NO_RANGE_CHECK | GM_OBJ_NO_HIT_RECTS,
                  first->objFlags & (GM_OBJ_NO_RANGE_CHECK | GM_OBJ_NO_HIT_RECTS));
        // Read before any frame has run, so these are the values the start gave the fade: index 3
        // goes from 0 to 255, that is from transparent to full white.
        const UR_FADE_WORK& in = reinterpret_cast<GM_OBJ_FADE_WORK*>(first)->fade;
        EXPECT_EQ(0xEFFF, in.priority);
        EXPECT_EQ(0, in.layer);
        EXPECT_EQ(0.0f, in.from[3]);
        EXPECT_EQ(255.0f, in.to[0]);
        EXPECT_EQ(255.0f, in.to[3]);
        std::vector<GM_OBJ_WORK*> seen{first};
        std::vector<FlashFrame> trace;
        // Ends on the first result that is not 0. The limit of 40 lies well above the 24 rows
        // expected with the longer hold, so a flash that never ends fails the comparison instead
        // of hanging.
        for (int f = 0; f < 40 && (trace.empty() || trace.back().result == 0); ++f) {
            // The frame comes before the step, so the first row shows 1 elapsed frame. A fade
            // created by the step has not run yet and shows 0.
            run();
            const int result = gmBossFlashStep(&flash);
            int id = 0, elapsed = -1;
            if (flash.fadeObj != nullptr) {
                // A changed pointer marks a new fade, and its position in the list becomes the
                // number in the trace.
                if (flash.fadeObj != seen.back())
                    seen.push_back(flash.fadeObj);
                id = static_cast<int>(seen.size());
                elapsed = static_cast<int>(
                    reinterpret_cast<GM_OBJ_FADE_WORK*>(flash.fadeObj)->fade.elapsed);
            }
            trace.push_back({result, id, elapsed});
        }
        EXPECT_EQ(expectedFlash(10, hold, 10), trace);
        ASSERT_EQ(2u, seen.size());
        EXPECT_TRUE(first->objFlags & (GM_OBJ_KILL | GM_OBJ_DEAD)) << "each fade is killed";
        EXPECT_EQ(1, gmBossFlashStep(&flash));
        run();
        run();
    }
}

TEST_F(BossFx, AFadeObjectKilledFromOutsideEndsTheFlash) {
    GM_BOSS_FLASH flash;
    gmBossFlashStart(&flash, 10.0f, 0.0f, 10.0f);
    run();
    EXPECT_EQ(0, gmBossFlashStep(&flash));
    // No frame runs before the next step, so the step has to notice the kill flag on an object
    // that still exists.
    flash.fadeObj->objFlags |= GM_OBJ_KILL;
    EXPECT_EQ(1, gmBossFlashStep(&flash));
    EXPECT_EQ(nullptr, flash.fadeObj);
    EXPECT_EQ(0u, flash.phaseFlag);

    // Released and freed while the boss did not step: only its address is
    // compared, never read.
    gmBossFlashStart(&flash, 10.0f, 0.0f, 10.0f);
    run();
    flash.fadeObj->objFlags |= GM_OBJ_KILL;
    for (int i = 0; i < 4; ++i)
        run();
    EXPECT_EQ(1, gmBossFlashStep(&flash));
    EXPECT_EQ(nullptr, flash.fadeObj);
}

// The position checked is frame + speed x frameStep / 4096 against the last frame. Only going past
// it counts: landing on it exactly is no overrun. With half a step from last - 0.25 the motion
// reaches last + 0.25, so the excess is 0.25.
TEST_F(BossFx, TheMotionTestsLookOneFrameStepAhead) {
    loadNodeModel(&model_);
    GM_OBJ_WORK obj{};
    obj.model = &model_;
    // Frames count from 0, so the last one is the end value less one.
    const float last = DK_NODE_MOTION_END - 1.0f;
    struct Case {
        const char* what;
        float frame, speed;
        FX32 frameStep;
        int overrun;
        float excess;
    };
    const Case cases[] = {
        {"speed 0 inside the motion", 10.0f, 0.0f, 4096, 0, 0.0f},
        {"speed 0 already past the last frame", last + 1.0f, 0.0f, 4096, 1, 1.0f},
        {"speed 1 on the last frame", last, 1.0f, 4096, 1, 1.0f},
        {"speed 1 one frame before it", last - 1.0f, 1.0f, 4096, 0, 0.0f},
        {"half a frame step", last - 0.25f, 1.0f, 2048, 1, 0.25f},
        {"speed 2", last - 1.5f, 2.0f, 4096, 1, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model_.curFrame = c.frame;
        model_.curSpeed = c.speed;
        gmObjSys.frameStep = c.frameStep;
        // No case expects -1, so this shows that the excess is written as 0 even where there is no
        // overrun.
        float excess = -1.0f;
        EXPECT_EQ(c.overrun, gmBossMotionOverrun(&obj, &excess));
        EXPECT_FLOAT_EQ(c.excess, excess);
        EXPECT_EQ(c.overrun, gmBossMotionWillEnd(&obj));
    }
    // The table ended on its own frame step and speed, and the checks below count in whole steps
    // at speed 1.
    gmObjSys.frameStep = 4096;
    model_.curSpeed = 1.0f;
    model_.curFrame = 0.0f;
    // At frame 0 the look ahead would find nothing, so the flag alone must bring both answers.
    obj.dispFlags = GM_DISP_MOTION_END;
    EXPECT_EQ(1, gmBossMotionWillEnd(&obj)) << "an ended motion";
    EXPECT_EQ(1, gmBossMotionFinishedDir(&obj, 0.4f));
    obj.dispFlags = 0;
    // The step passes the end by 0.5, which is above the limit of 0.4 given to the call, so the
    // motion counts as finished.
    model_.curFrame = last - 0.5f;  // passes the last frame by half a step
    EXPECT_EQ(1, gmBossMotionFinishedDir(&obj, 0.4f));
    model_.curFrame = last - 0.7f;  // by 0.3 of a step
    // 0.3 lies below the limit of 0.4, though the same step does pass the last frame, as the next
    // check shows.
    EXPECT_EQ(0, gmBossMotionFinishedDir(&obj, 0.4f));
    EXPECT_EQ(1, gmBossMotionWillEnd(&obj));
    EXPECT_EQ(0, gmBossMotionOverrun(nullptr, nullptr));
}

// In these cases boxes meet when the centre of one lies within the other, edges included. Shared
// pixels alone are not enough: -8..8 and 1..17 overlap, but their centres 0 and 9 are each outside
// the other box. The offset is B's centre minus A's in FX32, and is given whether or not they
// meet.
TEST_F(BossFx, RectanglesMeetAlongAnAxisAsTheCollisionPassPlacesThem) {
    struct Owner {
        FX32 x, y;
        FX32 scaleX;
        uint32_t dispFlags;
    };
    struct Box {
        int16_t x0, x1;
        uint32_t flags;
        FX32 offsetX;
        int owner;  // 0 A's owner, 1 B's owner, -1 none
    };
    struct Case {
        const char* what;
        Owner ownerA, ownerB;
        Box a, b;
        FX32 worldScale;
        int meet;
        int32_t offset;
    };
    const Owner at0 = {0, 0, kPx, 0};
    // The world scale case needs this flag clear, or its boxes would keep their own size.
    gmObjSys.flags &= ~GM_SYS_RECTS_NO_WORLD_SCALE;
    // Mirroring turns a box about its owner: 0..16 becomes -16..0, so its centre moves from 8 to
    // -8 and the offset to B's centre at 8 grows to 16 px. Scaling works on the edges: -4..4 at
    // scale 2 reaches 8 and takes in a centre at 7, which it misses unscaled.
    const Case cases[] = {
        {"equal centres", at0, at0, {-8, 8, 0, 0, 0}, {-4, 4, 0, 0, 1}, kPx, 1, 0},
        {"B's centre on A's edge", at0, at0, {-8, 8, 0, 0, 0}, {0, 16, 0, 0, 1}, kPx, 1, 8 * kPx},
        {"one pixel further: apart", at0, at0, {-8, 8, 0, 0, 0}, {1, 17, 0, 0, 1}, kPx, 0, 9 * kPx},
        {"A's centre inside B", at0, at0, {-8, 40, 0, 0, 0}, {0, 50, 0, 0, 1}, kPx, 1, 9 * kPx},
        {"the other way round", at0, at0, {1, 17, 0, 0, 0}, {-8, 8, 0, 0, 1}, kPx, 0, -9 * kPx},
        {"A unmirrored meets B", at0, at0, {0, 16, 0, 0, 0}, {4, 12, 0, 0, 1}, kPx, 1, 0},
        {"A mirrored by its owner",
         {0, 0, kPx, GM_DISP_MIRROR_X},
         at0,
         {0, 16, 0, 0, 0},
         {4, 12, 0, 0, 1},
         kPx,
         0,
         16 * kPx},
        {"mirrored twice: by owner and rectangle",
         {0, 0, kPx, GM_DISP_MIRROR_X},
         at0,
         {0, 16, GM_RECT_MIRROR_X, 0, 0},
         {4, 12, 0, 0, 1},
         kPx,
         1,
         0},
        {"unscaled",
         at0,
         {7 * kPx, 0, kPx, 0},
         {-4, 4, 0, 0, 0},
         {-1, 1, 0, 0, 1},
         kPx,
         0,
         7 * kPx},
        {"scaled by the owner",
         {0, 0, 2 * kPx, 0},
         {7 * kPx, 0, kPx, 0},
         {-4, 4, 0, 0, 0},
         {-1, 1, 0, 0, 1},
         kPx,
         1,
         7 * kPx},
        {"scaled by the world scale",
         at0,
         {7 * kPx, 0, kPx, GM_DISP_NO_WORLD_SCALE},
         {-4, 4, 0, 0, 0},
         {-1, 1, 0, 0, 1},
         2 * kPx,
         1,
         7 * kPx},
        {"absolute: the owner is not applied",
         {100 * kPx, 0, 2 * kPx, GM_DISP_MIRROR_X},
         at0,
         {0, 16, GM_RECT_ABSOLUTE, 0, 0},
         {4, 12, 0, 0, 1},
         kPx,
         1,
         0},
        {"no owner: the offset places it",
         at0,
         {50 * kPx, 0, kPx, 0},
         {-2, 2, 0, 50 * kPx, -1},
         {-2, 2, 0, 0, 1},
         kPx,
         1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gmObjSys.worldScale = GM_OBJ_VEC{c.worldScale, c.worldScale, c.worldScale};
        GM_OBJ_WORK owners[2] = {};
        const Owner* o[2] = {&c.ownerA, &c.ownerB};
        for (int i = 0; i < 2; ++i) {
            owners[i].pos = GM_OBJ_VEC{o[i]->x, o[i]->y, 0};
            owners[i].scale = GM_OBJ_VEC{o[i]->scaleX, kPx, kPx};
            owners[i].dispFlags = o[i]->dispFlags;
        }
        GM_HIT_RECT rects[2] = {};
        const Box* boxes[2] = {&c.a, &c.b};
        for (int i = 0; i < 2; ++i) {
            rects[i].x0 = boxes[i]->x0;
            rects[i].x1 = boxes[i]->x1;
            rects[i].y0 = -4;
            rects[i].y1 = 4;
            rects[i].flags = boxes[i]->flags;
            rects[i].offset.x = boxes[i]->offsetX;
            rects[i].owner = boxes[i]->owner >= 0 ? &owners[boxes[i]->owner] : nullptr;
        }
        // Not a multiple of 4096, so it can't be mistaken for an expected offset if the call
        // leaves it untouched.
        int32_t offset = 0x12345;
        EXPECT_EQ(c.meet, gmBossRectOverlapX(&rects[0], &rects[1], &offset));
        EXPECT_EQ(c.offset, offset);
        // The offset pointer may be null, and the answer must stay the same without it.
        EXPECT_EQ(c.meet, gmBossRectOverlapX(&rects[0], &rects[1], nullptr));
        // In y both boxes are -4..4 around the owners' y: they meet.
        EXPECT_EQ(1, gmBossRectOverlapY(&rects[0], &rects[1], &offset));
        // The system flag keeps the world scale off every rectangle.
        if (c.worldScale != kPx) {
            // With the scale of 2 kept off, A is -4..4 again and B's centre at 7 lies outside it.
            gmObjSys.flags |= GM_SYS_RECTS_NO_WORLD_SCALE;
            EXPECT_EQ(0, gmBossRectOverlapX(&rects[0], &rects[1], nullptr));
            gmObjSys.flags &= ~GM_SYS_RECTS_NO_WORLD_SCALE;
        }
    }
    // The scale is global and the vertical check below counts on 1.0.
    gmObjSys.worldScale = GM_OBJ_VEC{kPx, kPx, kPx};

    // Along y with the vertical mirror: 0..16 mirrored is -16..0.
    GM_OBJ_WORK ownerA{}, ownerB{};
    ownerA.scale = ownerB.scale = GM_OBJ_VEC{kPx, kPx, kPx};
    ownerA.dispFlags = GM_DISP_MIRROR_Y;
    GM_HIT_RECT a{}, b{};
    a.y0 = 0, a.y1 = 16, a.owner = &ownerA;
    b.y0 = 4, b.y1 = 12, b.owner = &ownerB;
    int32_t offset = 0;
    // A's centre is now at -8 and B's at 8, each outside the other box. Without the mirror both
    // centres are at 8 and the boxes meet.
    EXPECT_EQ(0, gmBossRectOverlapY(&a, &b, &offset));
    EXPECT_EQ(16 * kPx, offset);
    ownerA.dispFlags = 0;
    EXPECT_EQ(1, gmBossRectOverlapY(&a, &b, &offset));
}
