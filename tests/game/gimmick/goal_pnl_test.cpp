// The goal panel and the giant ring: the pass one pixel beyond the panel, the
// act cleared 240 frames later, the camera's easing; the ring shown only with
// 50 rings in normal play and its closing turn.
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Drives the panel and the ring it spawns through whole frames and reads the results from object
// fields, game flags and two logs, one of called services and one of player reactions. The panel
// stands at (500, 200) px and its ring at (596, 104) px, so a test chooses what happens by where
// it puts the player. The timer flag is set beforehand because the pass has to clear it.
class GoalPanel : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        gmMainWork.flags = GM_MAIN_TIMER_ON;
        useCamera(100, 100, 0.25f);
    }
    GM_OBJ_WORK* panel() {
        GM_OBJ_WORK* p = gmGmkGoalPnlCreate(record(123), 500 * kPixel, 200 * kPixel, 0);
        EXPECT_NE(p, nullptr);
        return p;
    }
    // Finds the ring by place, 96 px right of the panel, since the panel creates it and hands back
    // no pointer. Null when no live gimmick has exactly that x.
    GM_OBJ_WORK* ring() const {
        for (GM_OBJ_WORK* o : live(GM_ENE_CLASS_GIMMICK))
            if (o->pos.x == 596 * kPixel)
                return o;
        return nullptr;
    }
};

// At x = 500 the player is level with the panel and three frames bring no pass; at 501 a single
// frame does. All effects of the pass are then checked after that one frame.
TEST_F(GoalPanel, ThePassIsOnePixelBeyondThePanel) {
    GM_PLY_WORK* player = makeTestPlayer(500, 200);
    GM_OBJ_WORK* p = panel();
    EXPECT_EQ(p->angle.y, 0x8000);
    EXPECT_TRUE(called("spawn 334 596,104 flags 0 0,0,0,0 0"));
    frames(3);
    EXPECT_FALSE(called("cue GoalPanel"));
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_TIMER_ON);
    player->obj.pos.x = 501 * kPixel;
    frame();
    EXPECT_TRUE(called("cue GoalPanel"));
    EXPECT_TRUE(called("achievement group 1"));
    EXPECT_EQ(reactions("gmPlyEndPowerUps"), 1);
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_TIMER_ON);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_GOAL_PASSED);
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_SUPER_AT_GOAL);
    EXPECT_TRUE(called("spawn 332 500,200 flags 5 160,152,255,112 0"));
    EXPECT_TRUE(camera_.flags & OBJ_CAMERA_HOLD);
    EXPECT_TRUE(called("effect 35"));
    EXPECT_TRUE(called("offset float 0,30,15"));
    EXPECT_NE(gmGmkGoalPnlSparkle, nullptr);
    EXPECT_EQ(gmkCalls.pad.priority, 8192u);
}

TEST_F(GoalPanel, TheActIsClearedExactly240FramesAfterThePass) {
    makeTestPlayer(501, 200);
    GM_OBJ_WORK* p = panel();
    frame();  // the pass
    ASSERT_TRUE(called("cue GoalPanel"));
    struct Sample {
        int after;  // frames after the pass
        int32_t speed, count;
        uint16_t angle;
        int locks;
        bool cleared;
    };
    // work0 is the turning speed and work1 the count down. From 0x8000, 120 steps of 4096 make
    // seven and a half turns: step 119 stands at 0xF000 and step 120 wraps to 0, so the panel
    // settles facing front without a jump. The count then restarts at 120 for the second half of
    // the wait.
    const Sample samples[] = {
        {1, 4096, 119, 0x8000 + 4096, 0, false},
        {119, 4096, 1, static_cast<uint16_t>(0x8000 + 119 * 4096), 0, false},
        {120, 0, 120, 0, 1, false},  // settled: angle and speed 0, the player locked
        {239, 0, 1, 0, 1, false},
        {240, 0, 0, 0, 1, true},
    };
    int done = 0;
    for (const Sample& s : samples) {
        // The samples count from the pass, so only the difference is run: 1, 118, 1, 119 and 1
        // frames. The rows must stay in rising order.
        frames(s.after - done);
        done = s.after;
        EXPECT_EQ(p->work0, s.speed) << s.after;
        EXPECT_EQ(p->work1, s.count) << s.after;
        EXPECT_EQ(p->angle.y, s.angle) << s.after;
        EXPECT_EQ(reactions("gmPlyGoalLock"), s.locks) << s.after;
        EXPECT_EQ((gmMainWork.flags & GM_MAIN_ACT_CLEARED) != 0, s.cleared) << s.after;
    }
    EXPECT_EQ(gmGmkGoalPnlSparkle, nullptr);
    frames(5);  // the camera only: nothing more happens
    EXPECT_EQ(reactions("gmPlyGoalLock"), 1);
}

// The mark is checked here against the first test, where a player without the form passes and
// leaves it clear. gmPlyEndPowerUps is called once in both.
TEST_F(GoalPanel, ASuperPlayerLeavesTheSuperMarkAndLosesTheForm) {
    GM_PLY_WORK* player = makeTestPlayer(501, 200);
    player->plyFlags |= GM_PLY_FLAG_SUPER;
    panel();
    frame();
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_SUPER_AT_GOAL);
    EXPECT_EQ(reactions("gmPlyEndPowerUps"), 1);
}

TEST_F(GoalPanel, TheNarrowScreensArea) {
    gsGameStatus.screenW = 960.0f;
    makeTestPlayer(501, 200);
    panel();
    frame();
    // Against the first test only the first and third numbers of the area change, 160 to 184 and
    // 255 to 207; 152 and 112 stay.
    EXPECT_TRUE(called("spawn 332 500,200 flags 5 184,152,207,112 0"));
}

TEST_F(GoalPanel, TheCameraEasesAnEighthInXAndAThirtySecondInY) {
    makeTestPlayer(501, 200);
    panel();
    frames(3);
    // Positions are in 1/4096 px. In x the camera goes from 100 towards 500: 100 + 400 / 8 = 150,
    // which is 614400, then 150 + 350 / 8 = 193.75, which is 793600. In y it goes from 100 towards
    // 200: 100 + 100 / 32 = 103.125, which is 422400. The third y has a half unit cut off.
    const char* warps[] = {"camera warp 614400,422400,0", "camera warp 793600,434800,0",
                           "camera warp 950400,446812,0"};
    std::vector<std::string> seen;
    for (const std::string& c : gmkCalls.calls)
        if (c.rfind("camera warp", 0) == 0)
            seen.push_back(c);
    ASSERT_EQ(seen.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(seen[i], warps[i]);
    // Never right of the panel.
    camera_.pos.x = 600.0f;
    // Easing alone would leave the camera at 600 - 100 / 8 = 587.5; the expected 500 shows that it
    // is held to the panel's x at once.
    gmGmkGoalPnlCamera(live(GM_ENE_CLASS_GIMMICK).front());
    EXPECT_EQ(camera_.pos.x, 500.0f);
}

// The player stands on the ring from the start, so the ring count alone decides when it can be
// entered.
TEST_F(GoalPanel, TheRingShowsTheFrameThe50thRingIsTakenAndIsEntered) {
    GM_PLY_WORK* player = makeTestPlayer(596, 104);
    player->rings = 49;
    panel();
    GM_OBJ_WORK* r = ring();
    ASSERT_NE(r, nullptr);
    frames(2);
    EXPECT_TRUE(r->dispFlags & GM_DISP_HIDDEN);
    EXPECT_TRUE(r->objFlags & GM_OBJ_NO_HIT_RECTS);
    // The ring already turns by -768 a frame while it is hidden for want of rings, so its angle
    // counts the frames run.
    EXPECT_EQ(r->angle.y, static_cast<uint16_t>(-2 * 768));
    EXPECT_EQ(reactions("gmPlyEnterGiantRing"), 0);
    player->rings = 50;
    player->plyFlags |= GM_PLY_FLAG_IN_CART;
    frame();
    // Shown and registered this frame; the next collision pass takes the
    // contact.
    EXPECT_FALSE(r->dispFlags & GM_DISP_HIDDEN);
    EXPECT_FALSE(r->objFlags & GM_OBJ_NO_HIT_RECTS);
    EXPECT_EQ(r->angle.y, static_cast<uint16_t>(-3 * 768));
    frame();
    ASSERT_EQ(reactions("gmPlyEnterGiantRing"), 1);
    EXPECT_EQ(reactions("gmPlyLeaveCart"), 1);
    // The cart is left first.
    EXPECT_EQ(gmPlyReactLog.calls[gmPlyReactLog.count - 3].name, std::string("gmPlyLeaveCart"));
    EXPECT_EQ(lastReaction()->name, std::string("gmPlyRequestScreenEffect"));
    EXPECT_EQ(lastReaction()->args[0], 5);
    EXPECT_TRUE(called("cue Special1"));
    // Both bits have to be set, hence the comparison with the whole mask and not just with zero.
    EXPECT_EQ(player->plyFlags3 & 0x6, 0x6u);
    EXPECT_TRUE(r->objFlags & GM_OBJ_NO_HIT_RECTS);
    // 0xF700 truncated to 0xE000, then closing 1 turns by -8192 a frame: the
    // flashes at 0x8000; closing 2 by -4096 to 0, where the ring hides.
    EXPECT_EQ(r->angle.y, 0xE000);
    frames(2);
    EXPECT_FALSE(called("effect 81"));
    frame();
    EXPECT_EQ(r->angle.y, 0x8000);
    EXPECT_TRUE(called("effect 81"));
    EXPECT_TRUE(called("offset float 0,0,50"));
    EXPECT_TRUE(called("effect 82"));
    // From 0x8000 steps of 4096 take eight frames to reach 0. After seven the player is still
    // visible, and the eighth hides ring and player together.
    frames(7);
    EXPECT_FALSE(player->obj.dispFlags & GM_DISP_HIDDEN);
    frame();
    EXPECT_EQ(r->angle.y, 0);
    EXPECT_TRUE(r->dispFlags & GM_DISP_HIDDEN);
    EXPECT_TRUE(player->obj.dispFlags & GM_DISP_HIDDEN);
    EXPECT_TRUE(player->obj.moveFlags & GM_MOVE_NO_POST);
    // The closing has ended: further frames neither turn the ring on nor enter it a second time,
    // though the player is still on it.
    frames(3);
    EXPECT_EQ(r->angle.y, 0);
    EXPECT_EQ(reactions("gmPlyEnterGiantRing"), 1);
}

TEST_F(GoalPanel, TheRingStaysHiddenOutsideNormalPlayOrOnceTheSpecialStageWasEntered) {
    struct Case {
        const char* what;
        int32_t playMode, entryUsed, record, playerX;
    };
    // Each row spoils one condition and leaves the others good; 99 rings rule out the ring count
    // as the reason. The last row puts the player at x = -685.
    const Case cases[] = {
        {"time attack", 1, -1, -1, 596},
        {"the act's special entry used", 0, 0, -1, 596},
        {"special stage 27 recorded", 0, -1, 27, 596},
        {"the player a screen width and more away", 0, -1, -1, 596 - 1281},
    };
    for (const Case& c : cases) {
        gsGameStatus.playMode = c.playMode;
        gmkCalls.specialEntryUsed = c.entryUsed;
        gmkCalls.stageRecord = c.record;
        GM_PLY_WORK* player = makeTestPlayer(c.playerX, 104);
        player->rings = 99;
        GM_OBJ_WORK* r = gmGmkSsRingCreate(record(334), 596 * kPixel, 104 * kPixel, 0);
        ASSERT_NE(r, nullptr);
        frames(2);
        EXPECT_TRUE(r->dispFlags & GM_DISP_HIDDEN) << c.what;
        // Unlike the ring that only waits for rings, one that is barred does not turn either.
        EXPECT_EQ(r->angle.y, 0) << c.what;
        EXPECT_EQ(reactions("gmPlyEnterGiantRing"), 0) << c.what;
        // Ring and player are killed and given two frames to go, so that the next row meets only
        // its own pair.
        r->objFlags |= GM_OBJ_KILL;
        player->obj.objFlags |= GM_OBJ_KILL;
        frames(2);
    }
}

}  // namespace
