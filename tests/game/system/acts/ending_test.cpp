// The ending stage's script: the start, the trigger order, the brake and the
// ring judgement, the closing poses by play time, the end of the play and
// the input handed to the player.
#include "game/flow/gm_ending.h"
#include "tests/game/system/acts/acts_doubles.h"

namespace {

// The fixture makes a player and the ending control, and the tests then move its state machine on
// by frames, the two triggers and a play time set by hand. The control goes from state 0 to 1 by
// itself, to 2 and 3 by the triggers, and leaves the brake once the player stands slowed. Results
// are read from the control's work, from the player and from the calls logged by the doubles.
class Ending : public ActsTest {
protected:
    void SetUp() override {
        ActsTest::SetUp();
        makePlayer();
        // Has to be set before the control is created, because creation narrows it: the first test
        // expects 968, 32 less.
        gmMainWork.mapColl.bottom = 1000;
        gmEndingCtrlCreate();
        w = gmEndingCtrlWork();
        ASSERT_NE(w, nullptr);
    }
    // Runs the script to its brake (state 3).
    void toBrake() {
        // Trigger 1 is ignored in state 0, so the 16 frames that lead to state 1 must pass first.
        frames(16);
        gmEndingCtrlTrigger1();
        frame();
        gmEndingCtrlTrigger2();
        // A fatal failure here leaves only this helper; the calling test runs on.
        ASSERT_EQ(w->state, 3);
    }
    // The player stands with a ground speed in the brake.
    void stand(FX32 speed) {
        // The brake asks for ground contact as well as a low speed, so without this flag no speed
        // would end it.
        ply->obj.moveFlags |= GM_MOVE_ON_GROUND;
        ply->obj.groundSpeed = speed;
        frame();
    }
    // Borrowed from the control: after gmEndingCtrlKill the getter returns null, and this pointer
    // must not be used again.
    GM_ENDING_WORK* w = nullptr;
};

TEST_F(Ending, CreationHidesTheHudAndStartsAfter16Frames) {
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_ENDING_CTRL);
    EXPECT_TRUE(acts.hud.flags & GM_FIX_HIDDEN);
    EXPECT_TRUE(called("offsets 0 50 0"));
    EXPECT_EQ(gmMainWork.mapColl.bottom, 968);
    EXPECT_EQ(w->ctrl, GM_ENDING_CTRL_CLEAR);

    // 15 frames and then one more pin the start to exactly the 16th frame.
    frames(15);
    EXPECT_EQ(w->state, 0);
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_TIMER_ON);
    frame();
    EXPECT_EQ(w->state, 1);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_TIMER_ON);
    EXPECT_EQ(w->ctrl, GM_ENDING_CTRL_LEFT);
    EXPECT_TRUE(called("preset 2 1 60"));
    EXPECT_TRUE(called("gmSoundPlayStageMusic"));

    gmEndingCtrlKill();
    EXPECT_EQ(gmEndingCtrlWork(), nullptr);
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_ENDING_CTRL);
}

TEST_F(Ending, EachTriggerActsOnceAndOnlyInItsState) {
    gmEndingCtrlTrigger1();
    EXPECT_EQ(w->state, 0) << "before the run";
    frames(16);
    gmEndingCtrlTrigger2();
    EXPECT_EQ(w->state, 1) << "trigger 2 before trigger 1";

    gmEndingCtrlTrigger1();
    EXPECT_EQ(w->state, 2);
    // Positions and speeds have 12 fraction bits, so 0x3C7000 is 967 and the speed -0x9000 is -9,
    // a run to the left.
    EXPECT_EQ(ply->obj.pos.x, 0x3C7000);
    EXPECT_EQ(ply->obj.groundSpeed, -0x9000);
    frame();
    EXPECT_EQ(w->ctrl, GM_ENDING_CTRL_LEFT | GM_ENDING_CTRL_CLEAR);

    // Moved away by hand, so that a second placement by trigger 1 would show.
    ply->obj.pos.x = 0;
    gmEndingCtrlTrigger1();
    EXPECT_EQ(ply->obj.pos.x, 0) << "a second touch";
    gmEndingCtrlTrigger2();
    EXPECT_EQ(w->state, 3);
    EXPECT_EQ(ply->obj.pos.x, 0x1FC000);
    gmEndingCtrlTrigger2();
    EXPECT_EQ(w->state, 3);
}

// The speed limit is strict: -4096, exactly one unit to the left, still brakes, while -4095 ends
// the brake.
TEST_F(Ending, BrakeHoldsRightUntilThePlayerStandsSlowed) {
    toBrake();
    ply->obj.groundSpeed = -8000;
    frame();
    EXPECT_EQ(w->ctrl, GM_ENDING_CTRL_CLEAR | GM_ENDING_CTRL_RIGHT) << "in the air";
    EXPECT_TRUE(ply->obj.dispFlags & GM_DISP_MIRROR_X);
    stand(-4096);
    EXPECT_EQ(w->state, 3);
    EXPECT_EQ(w->ctrl, GM_ENDING_CTRL_CLEAR | GM_ENDING_CTRL_RIGHT);
    // Set just before the frame that ends the brake, which is when the control copies the player's
    // rings into its work.
    ply->rings = 12;
    stand(-4095);
    EXPECT_EQ(w->ctrl, GM_ENDING_CTRL_CLEAR);
    EXPECT_EQ(w->rings, 12);
}

TEST_F(Ending, RingsAgainstThePlacedRingsPickTheClosingPose) {
    struct Case {
        int16_t rings;
        uint32_t status;
        int32_t result;
        int32_t state;
    };
    // Reaching the placed count gives result 1, or 2 with the all-special flag, and only 2 leads
    // to state 5. With 99 of 100 rings the flag does not help and the result is 0; 150 rings count
    // like 100.
    const Case cases[] = {
        {100, 0, 1, 4},
        {100, GS_STATUS_ALL_SPECIAL, 2, 5},
        {99, GS_STATUS_ALL_SPECIAL, 0, 4},
        {150, 0, 1, 4},
    };
    acts.mapRings = 100;
    for (const Case& c : cases) {
        // Each case goes back into the brake by hand. The result starts at -1, which no case
        // expects, so a value left from the round before cannot pass.
        w->state = 3;
        w->result = -1;
        gsGameStatus.statusFlag = c.status;
        ply->rings = c.rings;
        stand(0);
        EXPECT_EQ(w->result, c.result) << c.rings << " rings";
        EXPECT_EQ(w->state, c.state);
    }
}

TEST_F(Ending, PosesFollowThePlayTimeAndTheFadeEndsThePlay) {
    // With no placed rings the player's count already reaches them, so the judgement gives the
    // full-ring result and state 4.
    acts.mapRings = 0;
    toBrake();
    stand(0);
    ASSERT_EQ(w->state, 4);
    gmMainWork.flags &= ~GM_MAIN_TIMER_ON;  // the play time is set by hand here
    // The time limits are strict: nothing happens at 720, and the pose comes at 721. The fade
    // likewise waits for 1141.
    gmMainWork.playTime = 720;
    frame();
    EXPECT_NE(ply->stateId, GM_PLY_ST_ENDING_POSE);
    gmMainWork.playTime = 721;
    frame();
    EXPECT_EQ(ply->stateId, GM_PLY_ST_ENDING_POSE);
    EXPECT_EQ(w->state, 6);
    // The closing query stays 0 through the pose and turns 1 with the fly-off.
    EXPECT_EQ(gmEndingCtrlIsClosing(), 0);

    gmMainWork.playTime = 901;
    frame();
    EXPECT_EQ(ply->stateId, GM_PLY_ST_ENDING_FLY);
    EXPECT_TRUE(called("fly 1"));
    EXPECT_EQ(gmEndingCtrlIsClosing(), 1);

    gmMainWork.playTime = 1140;
    frame();
    EXPECT_EQ(w->state, 7);
    gmMainWork.playTime = 1141;
    frame();
    EXPECT_TRUE(called("preset 1 0 32"));
    // The 32 frames match the last number of the fade preset; comparing the whole list afterwards
    // shows that the teardown ran once.
    EXPECT_EQ(runUntil([] { return called("gmMainTeardown"); }), 32);
    EXPECT_EQ(callsStartingWith("gmMainTeardown"), std::vector<std::string>{"gmMainTeardown"});
    EXPECT_TRUE(called("exit 0"));
    EXPECT_TRUE(called("next scene"));

    // The -1 makes the write visible, and the 7 is put into the control's work to show that the
    // recorded count comes from there.
    gsGameStatus.lastRings = -1;
    w->rings = 7;
    gmEndingRecordRings();
    EXPECT_EQ(gsGameStatus.lastRings, 7);
    EXPECT_TRUE(called("achievements 7"));
}

TEST_F(Ending, TransformationThenFlyOffWithoutTheFlag) {
    acts.mapRings = 0;
    // Must be set before the player stands, since the flag is judged on the frame that ends the
    // brake. It leads to the transformation at 721 in place of the pose.
    gsGameStatus.statusFlag = GS_STATUS_ALL_SPECIAL;
    toBrake();
    stand(0);
    gmMainWork.flags &= ~GM_MAIN_TIMER_ON;
    gmMainWork.playTime = 721;
    frame();
    EXPECT_EQ(ply->stateId, GM_PLY_ST_TRANSFORM);
    gmMainWork.playTime = 901;
    frame();
    EXPECT_TRUE(called("fly 0"));
}

TEST_F(Ending, PlayerInputFollowsTheControlWord) {
    struct Case {
        uint32_t ctrl;
        uint16_t held, pressed;
        int32_t analog;
    };
    // Without CLEAR only the bits in 0x3000 survive: held 0xF00F becomes 0x3000 and pressed 0x5001
    // becomes 0x1000. LEFT adds 4 and RIGHT adds 8 to the held keys, never to the pressed ones,
    // and both analog values go to full tilt. With both directions set, LEFT wins.
    const Case cases[] = {
        {GM_ENDING_CTRL_CLEAR, 0, 0, 0},
        {0, 0x3000, 0x1000, 0},
        {GM_ENDING_CTRL_LEFT, 0x3004, 0x1000, -0x7FFF},
        {GM_ENDING_CTRL_CLEAR | GM_ENDING_CTRL_RIGHT, 0x8, 0, 0x7FFF},
        {GM_ENDING_CTRL_LEFT | GM_ENDING_CTRL_RIGHT, 0x3004, 0x1000, -0x7FFF},
    };
    for (const Case& c : cases) {
        // All inputs are filled again for each case because the call overwrites them in place.
        w->ctrl = c.ctrl;
        ply->keyHeld = 0xF00F;
        ply->keyPressed = 0x5001;
        ply->keyReleased = 0x2000;
        ply->analogX[0] = ply->analogX[1] = 1234;
        gmEndingCtrlPlayerInput(&ply->obj);
        EXPECT_EQ(ply->keyHeld, c.held) << "ctrl " << c.ctrl;
        EXPECT_EQ(ply->keyPressed, c.pressed);
        EXPECT_EQ(ply->keyReleased, c.ctrl & GM_ENDING_CTRL_CLEAR ? 0 : 0x2000);
        EXPECT_EQ(ply->analogX[0], c.analog);
        EXPECT_EQ(ply->analogX[1], c.analog);
    }
}

}  // namespace
