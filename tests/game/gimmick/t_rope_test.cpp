// The swinging rope: the lengths and models, the swing step, the catch at
// rest and the first push, the re-grab guard, the jump-off at rest, the drop
// of a hurt player, the held-out kinds, and a pumped swing.
#include <cstdlib>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

class TRope : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        // The tip as the draw would capture it: no turn, at (300, -260) up.
        gmGmkTRopeTip = ZUS_MATRIX{};
        // The zeroed matrix needs its diagonal set to be a plain identity. Row 3 then holds the
        // translation, with y negated against the object positions, where down is positive.
        for (int i = 0; i < 4; ++i)
            gmGmkTRopeTip.m[i][i] = 1.0f;
        gmGmkTRopeTip.m[3][0] = 300.0f;
        gmGmkTRopeTip.m[3][1] = -260.0f;
    }
    // A negative p survives as its byte, so -50 is stored as 206 and has to be read back as
    // signed. A refused creation stays null through the cast, which is why callers assert on the
    // result.
    GM_GMK_T_ROPE_WORK* make(uint16_t type, int8_t p = 0) {
        return reinterpret_cast<GM_GMK_T_ROPE_WORK*>(gmGmkTRopeCreate(
            record(type, 0, static_cast<uint8_t>(p)), 300 * kPixel, 200 * kPixel, 0));
    }
    // A player that touches the rope once and is in the rope state after.
    GM_PLY_WORK* catcher() {
        GM_PLY_WORK* p = makeTestPlayer(300, 220);
        p->stateId = GM_PLY_ST_JUMP;
        p->drawRecords[0].flags = GM_MODEL_READY;
        p->obj.model = &p->drawRecords[0];
        // The script supplies the state change that should follow the grab. It looks only at the
        // first logged reaction, so nothing else may be logged before the catch, and the count is
        // tested first so that an empty log is not read.
        script([p](int) {
            if (gmPlyReactLog.count > 0 && p->stateId == GM_PLY_ST_JUMP &&
                std::string(gmPlyReactLog.calls[0].name) == "gmPlyGrabRope")
                p->stateId = GM_PLY_ST_ROPE;
        });
        return p;
    }
    // Frames until the catch (at most three): the first frame registers the boxes.
    void untilCaught() {
        // The loop gives up quietly after three frames, so a test that depends on the catch has to
        // assert the reaction count itself.
        for (int i = 0; i < 3 && reactions("gmPlyGrabRope") == 0; ++i)
            frame();
    }
};

TEST(TRopeTables, LengthsModelsAndTheSwingStep) {
    EXPECT_EQ(gmGmkTRopeLength(0), 64);
    EXPECT_EQ(gmGmkTRopeLength(50), 96);
    EXPECT_EQ(gmGmkTRopeLength(-50), 32);
    // The values sit on both sides of each limit, 19 and 20, then 49 and 50. The model numbers do
    // not rise with the length: the middle range uses 2 and the longest 1.
    EXPECT_EQ(gmGmkTRopeModel(-5), 0);
    EXPECT_EQ(gmGmkTRopeModel(19), 0);
    EXPECT_EQ(gmGmkTRopeModel(20), 2);
    EXPECT_EQ(gmGmkTRopeModel(49), 2);
    EXPECT_EQ(gmGmkTRopeModel(50), 1);

    // t and a are the target and the angle before the step, t1 and a1 the same two after it.
    struct Case {
        const char* what;
        int32_t t, a;
        bool startValues;
        int32_t t1, a1;
        bool reversed;
    };
    // Each moving row takes 48 off the target's size, and 96 + (|t| - |a|) * 3 / 32, at most 1152,
    // moves the angle. For 16384 and 16300 the difference of 84 gives 96 + 7 = 103, so the angle
    // becomes 16403, past the target, and the target flips to -16336. With startValues set the old
    // 16300 is compared instead, so that step does not reverse yet.
    const Case cases[] = {
        {"|t| - |a| = 0: the least step", 8000, 8000, false, -7952, 8096, true},
        {"11264: the cap", 16384, 5120, false, 16336, 6272, false},
        {"20480: the cap", 20480, 0, false, 20432, 1152, false},
        {"toward a negative target", -16384, 0, false, -16336, -1152, false},
        {"reaching the end at +16384 reverses", 16384, 16300, false, -16336, 16403, true},
        {"the free rope tests the old angle", 16384, 16300, true, 16336, 16403, false},
        {"reaching the end at -16384 reverses", -16384, -16300, false, 16336, -16403, true},
        {"near 0 both come to rest", 100, 150, false, 0, 0, false},
        {"at rest stays at rest", 0, 0, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        int32_t t = c.t, a = c.a;
        EXPECT_EQ(gmGmkTRopeSwingStep(&t, &a, c.startValues), c.reversed) << c.what;
        EXPECT_EQ(t, c.t1) << c.what;
        EXPECT_EQ(a, c.a1) << c.what;
    }

    struct Pump {
        int32_t t, a, s, t1;
    };
    // A push on a rope whose angle equals its target adds 0x700 outright. Otherwise a push with
    // the swing adds 132 to 3000 and one against it takes off only 31, and negative targets mirror
    // this.
    const Pump pumps[] = {
        {0, 0, 1, 0x700},     {0, 0, -1, -0x700},         {0, 0, 0, 0},
        {3000, 0, 1, 3132},   {3000, 0, -1, 2969},        {-3000, 0, -1, -3132},
        {-3000, 0, 1, -2969}, {100, 100, 1, 100 + 0x700},
    };
    for (const Pump& p : pumps) {
        int32_t t = p.t;
        gmGmkTRopePump(&t, p.a, p.s);
        EXPECT_EQ(t, p.t1) << p.t << " " << p.a << " " << p.s;
    }
}

TEST_F(TRope, CaughtStandingStillItRestsUntilTheFirstPush) {
    GM_GMK_T_ROPE_WORK* w = make(112);
    ASSERT_NE(w, nullptr);
    GM_PLY_WORK* p = catcher();
    untilCaught();
    ASSERT_EQ(reactions("gmPlyGrabRope"), 1);
    EXPECT_EQ(w->player, &p->obj);
    EXPECT_EQ(w->target, 0);
    EXPECT_EQ(w->hang, 52) << "the player 52 px below the rope's top";
    frames(5);
    EXPECT_EQ(w->angle, 0);
    EXPECT_EQ(w->target, 0);
    // The hang grows from 52 to 82 in five frames, 6 px a frame. The three single frames below
    // would bring it to 100, so the last of them meets the limit of 96.
    EXPECT_EQ(w->hang, 82);
    EXPECT_EQ(p->obj.pos.x, 295 * kPixel) << "5 px behind the tip, facing right";
    EXPECT_TRUE(p->plyFlags2 & GM_PLY_FLAG2_EXTRA_MATRIX);
    p->analogX[0] = 100;
    frame();
    // The pump and the swing step run in the same frame, so the 0x700 has already lost its 48 when
    // it is read.
    EXPECT_EQ(w->target, 0x700 - 48) << "the push gives 0x700 at once";
    EXPECT_GT(w->angle, 0);
    p->obj.dispFlags |= GM_DISP_MIRROR_X;
    frame();
    EXPECT_EQ(p->obj.pos.x, 305 * kPixel) << "5 px the other way facing left";
    frame();
    EXPECT_EQ(w->hang, 96) << "the hang distance stops at 96 px";
}

TEST_F(TRope, TheGuardThenAJumpAtRestLaunchesStraightUp) {
    GM_GMK_T_ROPE_WORK* w = make(112);
    ASSERT_NE(w, nullptr);
    GM_PLY_WORK* p = catcher();
    untilCaught();
    ASSERT_EQ(reactions("gmPlyGrabRope"), 1);
    p->keyPressed = 0x1000;
    // The press is there from the first frame, yet the guard must hold it back for ten frames. The
    // launch may come only on the eleventh.
    for (int i = 0; i < 10; ++i) {
        frame();
        EXPECT_EQ(reactions("gmPlyLaunch"), 0) << "hold frame " << i + 1;
    }
    frame();
    ASSERT_EQ(reactions("gmPlyLaunch"), 1);
    // The launch must be logged just before the state change, hence the second call from the end.
    const GM_PLY_REACT_CALL* c = &gmPlyReactLog.calls[gmPlyReactLog.count - 2];
    EXPECT_STREQ(c->name, "gmPlyLaunch");
    EXPECT_EQ(c->args[0], 0);
    // Up is negative, and -0x4000 is 4 px a frame. With the rope at rest there is no sideways
    // part.
    EXPECT_EQ(c->args[1], -0x4000);
    EXPECT_STREQ(lastReaction()->name, "gmPlyChangeState");
    EXPECT_EQ(lastReaction()->args[0], GM_PLY_ST_JUMP);
    EXPECT_EQ(w->player, nullptr);
}

TEST_F(TRope, AHurtPlayerIsDroppedAndTheRopeSwingsOn) {
    GM_GMK_T_ROPE_WORK* w = make(112);
    ASSERT_NE(w, nullptr);
    GM_PLY_WORK* p = catcher();
    untilCaught();
    frames(2);
    // The catch at rest left the target at 0, so a swing is set by hand. Without it the rope would
    // have nothing to carry on with after the drop.
    w->target = 8000;
    p->stateId = GM_PLY_ST_HURT;
    script([p](int) { p->obj.pos.x = 600 * kPixel; });  // away from the catch box
    frame();
    EXPECT_EQ(w->player, nullptr);
    EXPECT_FALSE(p->plyFlags2 & GM_PLY_FLAG2_EXTRA_MATRIX);
    const int32_t a = w->angle;
    frames(3);
    EXPECT_GT(w->angle, a) << "swinging on alone";
}

TEST_F(TRope, HeldOutKindsKeepTheirAngleUntilCaught) {
    GM_GMK_T_ROPE_WORK* left = make(113);
    GM_GMK_T_ROPE_WORK* right = make(114);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    frames(60);
    // 16384 is a quarter turn, so these ropes are held out level, and 60 frames without a player
    // must not start the swing step.
    EXPECT_EQ(left->angle, -16384);
    EXPECT_EQ(right->angle, 16384);
    const GM_HIT_RECT& r = left->gmk.com.rectTouch;
    // The catch box of the left kind reaches 64 to the left of its origin, the length for a
    // parameter of 0.
    EXPECT_EQ(r.x0, -64);
    EXPECT_EQ(r.x1, 0);
    EXPECT_EQ(r.y0, -48);
    EXPECT_EQ(r.z0, -500);
    EXPECT_EQ(gmGmkTRopeCreate(record(115), 0, 0, 0), nullptr);
}

TEST_F(TRope, APumpedSwingReversesAndRephasesThePlayersMotion) {
    GM_GMK_T_ROPE_WORK* w = make(112);
    ASSERT_NE(w, nullptr);
    GM_PLY_WORK* p = catcher();
    untilCaught();
    ASSERT_EQ(reactions("gmPlyGrabRope"), 1);
    p->motionId = 64;
    int reversals = 0;
    int32_t lastTarget = w->target;
    bool leftRest = false;
    // The limit of 200 frames makes a rope that does not reverse fail the count below instead of
    // looping forever.
    for (int i = 0; i < 200 && reversals < 2; ++i) {
        // Push with the swing: the stick follows the target's sign.
        p->analogX[0] = w->target >= 0 ? 300 : -300;
        frame();
        if (std::abs(w->angle) >= 0x700)
            leftRest = true;
        // Only a change between two nonzero targets of opposite sign counts. The first push away
        // from 0 and a return to rest are therefore not taken for reversals.
        if (lastTarget != 0 && (lastTarget > 0) != (w->target > 0) && w->target != 0) {
            ++reversals;
            // Facing right: a negative angle puts the swing at frame 34, a
            // positive one at the motion's start; the hold is cleared.
            EXPECT_EQ(p->obj.model->curFrame, w->angle < 0 ? 34.0f : 0.0f) << "frame " << i;
            EXPECT_FALSE(p->obj.dispFlags & GM_DISP_HOLD);
        }
        lastTarget = w->target;
    }
    EXPECT_EQ(reversals, 2);
    EXPECT_TRUE(leftRest);
    EXPECT_EQ(p->motionId, 64) << "swinging, not the idle hang";
}

}  // namespace
