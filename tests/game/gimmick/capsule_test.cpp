// The end-of-act capsule: the button pressed while ridden, the opening
// sequence once, the act cleared 418 frames after it, the screen's limits,
// the body and the cap following the opened flag.
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Plays the capsule's opening by naming the player as rider of the button's collision block, then
// watches what follows from it. The first ridden frame raises the opened bit in the button's
// userFlags, stops the timer and starts the sequence; the body and the cap are children that react
// to that bit. The button's press offset depends on the rider of the current frame, while the
// sequence and its countdown run on without one.
class Capsule : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        // The timer must be running beforehand, or the check that opening stops it would prove
        // nothing.
        gmMainWork.flags = GM_MAIN_TIMER_ON;
        player_ = makeTestPlayer(300, 100);
        button_ = gmGmkCapsuleCreate(record(163), 400 * kPixel, 256 * kPixel, 0);
        ASSERT_NE(button_, nullptr);
    }
    GM_GMK_CAPSULE_WORK* work() const { return reinterpret_cast<GM_GMK_CAPSULE_WORK*>(button_); }
    // One frame with the player standing on the button or not.
    void frameRidden(bool ridden) {
        // Written anew before every frame, so the ride needs no real contact: the player stands
        // 100 px away from the button.
        work()->gmk.com.collBlock.rider = ridden ? &player_->obj : nullptr;
        frame();
    }
    // The draw offset the frame was drawn with (the draw pass clears it).
    FX32 pressed() const { return button_->prevDrawOffset.y; }
    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : gmkCalls.calls)
            n += c == call;
        return n;
    }

    GM_PLY_WORK* player_ = nullptr;
    GM_OBJ_WORK* button_ = nullptr;
};

TEST_F(Capsule, TheThreePiecesAndTheButtonsBlock) {
    GM_GMK_CAPSULE_WORK* w = work();
    ASSERT_NE(w->body, nullptr);
    ASSERT_NE(w->cap, nullptr);
    EXPECT_EQ(w->body->parent, button_);
    EXPECT_EQ(w->cap->parent, button_);
    EXPECT_EQ(w->body->viewMargin, button_->viewMargin);
    EXPECT_EQ(button_->pos.z, -96 * kPixel);
    EXPECT_EQ(w->body->pos.z, -32 * kPixel);
    EXPECT_EQ(button_->model->layerKey, 3u);  // draw record 2
    EXPECT_EQ(w->body->model->layerKey, 1u);
    EXPECT_EQ(w->cap->model->layerKey, 2u);
    const GM_OBJ_COLL_BLOCK& b = w->gmk.com.collBlock;
    // The block spans x -16 to 16 and y -76 to -36 around the button's position.
    EXPECT_EQ(b.left, -16);
    EXPECT_EQ(b.top, -76);
    EXPECT_EQ(b.width, 32);
    EXPECT_EQ(b.height, 40);
}

TEST_F(Capsule, PressedWhileRiddenAndTheSequenceRunsOnce) {
    frameRidden(false);
    EXPECT_EQ(pressed(), 0);
    frameRidden(true);
    EXPECT_EQ(pressed(), 6 * kPixel);
    EXPECT_TRUE(button_->userFlags & GM_GMK_CAPSULE_OPENED);
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_TIMER_ON);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_GOAL_PASSED);  // no super form from now on
    EXPECT_EQ(count("effect 26"), 1);
    EXPECT_EQ(count("child object"), 1 + 20);  // the cap, then the animals
    EXPECT_EQ(count("cue Capsule"), 1);
    EXPECT_EQ(reactions("gmPlyAutoWalkTo"), 1);
    // The player, at x 300, is told to walk to the capsule's own x.
    EXPECT_EQ(lastReaction()->args[0], 400 * kPixel);
    // Bytes -96, -104, 192, 112 around the button.
    EXPECT_TRUE(called("spawn 332 400,256 flags 7 160,152,192,112 0"));
    // Further ridden frames keep the button down, and the release and second press below move it
    // again, yet the cue and child counts must stay as they were.
    for (int i = 0; i < 3; ++i) {
        frameRidden(true);
        EXPECT_EQ(pressed(), 6 * kPixel);
    }
    frameRidden(false);
    EXPECT_EQ(pressed(), 0);
    frameRidden(true);
    EXPECT_EQ(pressed(), 6 * kPixel);
    EXPECT_EQ(count("cue Capsule"), 1);
    EXPECT_EQ(count("child object"), 21);
}

TEST_F(Capsule, TheActIsClearedExactly418FramesAfterOpening) {
    frameRidden(true);
    ASSERT_TRUE(button_->userFlags & GM_GMK_CAPSULE_OPENED);
    // The opening frame counts as 0, so this loop runs frames 1 to 417 and the single frame after
    // it is the 418th. Riding every third frame shows that the countdown ignores the rider.
    for (int i = 1; i < 418; ++i)
        frameRidden(i % 3 == 0);
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_ACT_CLEARED);
    frameRidden(false);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_ACT_CLEARED);
}

TEST_F(Capsule, TheNarrowScreensLimits) {
    gsGameStatus.screenW = 960.0f;
    frameRidden(true);
    // As signed bytes 184 is -72 and 152 is -104, so the box narrows from 192 to 144 px, still
    // centred, and keeps its vertical bytes.
    EXPECT_TRUE(called("spawn 332 400,256 flags 7 184,152,144,112 0"));
}

TEST_F(Capsule, TheBodyOpensOnceAndTheCapIsThrown) {
    GM_GMK_CAPSULE_WORK* w = work();
    GM_OBJ_WORK* body = w->body;
    GM_OBJ_WORK* cap = w->cap;
    frameRidden(false);
    EXPECT_NE(body->stateProc, nullptr);
    EXPECT_EQ(cap->vel.x, 0);
    frameRidden(true);
    // A further frame, so that both pieces have run at least once with the opened bit already set.
    frame();
    // Without a state procedure the pieces cannot react a second time, which is why the effects
    // are counted as exactly one.
    EXPECT_EQ(body->stateProc, nullptr);
    EXPECT_EQ(cap->stateProc, nullptr);
    // 0x6000 is 6 * 4096, so the cap flies off to the right at 6 px a frame.
    EXPECT_EQ(cap->vel.x, 0x6000);
    EXPECT_TRUE(cap->moveFlags & GM_MOVE_GRAVITY);
    EXPECT_FALSE(cap->moveFlags & GM_MOVE_NO_POST);
    // With the flag gone the thrown cap is subject to the range check again.
    EXPECT_FALSE(cap->objFlags & GM_OBJ_NO_RANGE_CHECK);
    EXPECT_EQ(count("effect 24"), 1);
    EXPECT_EQ(count("effect 25"), 1);
}

}  // namespace
