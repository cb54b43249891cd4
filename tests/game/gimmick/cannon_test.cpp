// The cannon: who its mouth catches (from above, in the dash motion, by the
// stepped test), the open barrel for a dash, the aim in 15-degree turns up
// to 90 degrees, the shot only when aimed, and the re-arm after the shot.
#include <string>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

constexpr FX32 kPx = 4096;

class Cannon : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        player_ = makeTestPlayer(100, 100);
        cannon_ = gmGmkCannonCreate(record(161, 0, 0, 0, 0), 300 * kPx, 200 * kPx, 0);
        ASSERT_NE(cannon_, nullptr);
    }
    GM_GMK_CANNON_WORK* w() { return reinterpret_cast<GM_GMK_CANNON_WORK*>(cannon_); }
    void touch() {
        GM_HIT_RECT& r = w()->gmk.com.rectTouch;
        r.onDefend(&r, &player_->rects[0]);
    }
    void place(int32_t x, int32_t y, int32_t moveX, int32_t moveY, int32_t motion = 1) {
        player_->obj.pos = GM_OBJ_VEC{x * kPx, y * kPx, 0};
        player_->obj.frameMove = GM_OBJ_VEC{moveX * kPx, moveY * kPx, 0};
        player_->motionId = motion;
    }
    // Caught and sunk to the barrel's centre: aiming.
    void seat() {
        place(300, 150, 0, 4);
        touch();
        player_->stateId = GM_PLY_ST_CANNON_IN;
        player_->obj.pos.y = cannon_->pos.y;
        gmGmkCannonWait(cannon_);
        ASSERT_EQ(cannon_->stateProc, gmGmkCannonAim);
    }
    GM_PLY_WORK* player_ = nullptr;
    GM_OBJ_WORK* cannon_ = nullptr;
};

TEST_F(Cannon, TheBarrelAndItsBase) {
    EXPECT_EQ(cannon_->pos.y, 200 * kPx - 0x4800);
    EXPECT_EQ(cannon_->pos.z, 32 * kPx);
    EXPECT_EQ(cannon_->angle.y, 0x8000);
    EXPECT_EQ(cannon_->collBlock->flags & 0x8000060u, 0x8000060u);
    EXPECT_EQ(w()->speed, 15);
    std::vector<GM_OBJ_WORK*> bases = live(5);
    ASSERT_EQ(bases.size(), 1u);
    EXPECT_EQ(bases[0]->parent, cannon_);
    EXPECT_EQ(bases[0]->pos.y, cannon_->pos.y + 30 * kPx);
}

TEST_F(Cannon, TheSteppedCatch) {
    const struct {
        int32_t p, move, lo, hi, w;
        bool caught;
    } cases[] = {
        {296, 0, 296, 304, 8, true},   {290, 0, 296, 304, 8, false},
        {286, 20, 296, 304, 8, true},  // the second step lands inside
        {270, 20, 296, 304, 8, false}, {314, -20, 296, 304, 8, true},
        {290, 40, 300, 300, 0, false},  // coinciding edges: one try, no division
        {300, 40, 300, 300, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gmGmkCannonSweep(c.p, c.move, c.lo, c.hi, c.w), c.caught) << c.p << " " << c.move;
}

TEST_F(Cannon, FromAboveOrDashingIsCaughtRisingFromBelowIsNot) {
    place(300, 190, 0, -6);  // below the mouth's top, rising
    touch();
    EXPECT_EQ(reactions("gmPlyEnterCannon"), 0);
    place(300, 150, 0, -6);  // above it but rising
    touch();
    EXPECT_EQ(reactions("gmPlyEnterCannon"), 0);
    place(290, 150, 20, 12);  // falling fast across the mouth
    touch();
    EXPECT_EQ(reactions("gmPlyEnterCannon"), 1);
    EXPECT_TRUE(called("cue Cannon3"));
    EXPECT_EQ(w()->player, &player_->obj);
    // The same player again only marks the touch.
    touch();
    EXPECT_EQ(reactions("gmPlyEnterCannon"), 1);
    EXPECT_EQ(w()->touched, 1);
    // Left the cannon state while sinking: re-armed.
    player_->stateId = GM_PLY_ST_JUMP;
    gmGmkCannonWait(cannon_);
    EXPECT_EQ(w()->player, nullptr);
    // The dash: caught at any height, and the barrel is open to it.
    place(300, 190, 0, 0, 31);
    gmGmkCannonWait(cannon_);
    EXPECT_EQ(cannon_->collBlock->owner, nullptr);
    touch();
    EXPECT_EQ(reactions("gmPlyEnterCannon"), 2);
    player_->motionId = 1;
    player_->stateId = GM_PLY_ST_CANNON_IN;
    gmGmkCannonWait(cannon_);
    EXPECT_EQ(cannon_->collBlock->owner, cannon_);
}

TEST_F(Cannon, HoldingRightTurnsFifteenDegreesAtATimeUpToNinety) {
    seat();
    player_->keyHeld = 0x8;
    player_->keyPressed = 0x1000;  // jump while turning: no shot
    std::vector<int> turnFrames;
    for (int f = 0; f < 80; ++f) {
        const uint16_t before = w()->targetAim;
        gmGmkCannonAim(cannon_);
        if (w()->targetAim != before)
            turnFrames.push_back(f);
        if (f > 0 && w()->curAim != w()->targetAim) {
            EXPECT_EQ(reactions("gmPlyCannonShot"), 0);
        }
    }
    // A turn of 0x0AAA takes 8 frames of 342; the next starts after it.
    EXPECT_EQ(turnFrames, (std::vector<int>{0, 8, 16, 24, 32, 40}));
    EXPECT_EQ(w()->curAim, 0x3FFC);
    EXPECT_EQ(cannon_->angle.z, 0x3FFC);
    int cues = 0;
    for (const std::string& c : gmkCalls.calls)
        cues += c == "cue Cannon1";
    EXPECT_EQ(cues, 6);
}

TEST_F(Cannon, AnUprightShotRearmsAfterSixteenFramesAnAngledOneReturnsAfter32) {
    seat();
    player_->keyPressed = 0x1000;
    gmGmkCannonAim(cannon_);
    ASSERT_EQ(reactions("gmPlyCannonShot"), 1);
    EXPECT_EQ(lastReaction()->args[0], 0);
    EXPECT_EQ(lastReaction()->args[1], -4096 * 15);
    EXPECT_TRUE(called("cue Cannon2"));
    EXPECT_TRUE(called("effect 23"));
    EXPECT_EQ(cannon_->collBlock->owner, nullptr);
    for (int i = 0; i < 14; ++i)
        gmGmkCannonAfterShot(cannon_);
    EXPECT_EQ(cannon_->stateProc, gmGmkCannonAfterShot);
    gmGmkCannonAfterShot(cannon_);  // the 16th frame, counting the shot's
    EXPECT_EQ(cannon_->stateProc, gmGmkCannonWait);
    EXPECT_EQ(cannon_->collBlock->owner, cannon_);

    seat();
    player_->keyPressed = 0;
    player_->keyHeld = 0x4;
    for (int i = 0; i < 8; ++i)
        gmGmkCannonAim(cannon_);
    player_->keyHeld = 0;
    player_->keyPressed = 0x1000;
    gmGmkCannonAim(cannon_);
    ASSERT_EQ(reactions("gmPlyCannonShot"), 2);
    EXPECT_LT(lastReaction()->args[0], 0);  // 15 degrees to the left
    for (int i = 0; i < 32; ++i)
        gmGmkCannonAfterShot(cannon_);
    EXPECT_EQ(cannon_->stateProc, gmGmkCannonReturn);
    EXPECT_EQ(w()->player, nullptr);
    for (int i = 0; i < 8; ++i)
        gmGmkCannonReturn(cannon_);
    EXPECT_EQ(cannon_->stateProc, gmGmkCannonWait);
    EXPECT_EQ(cannon_->angle.z, 0);
}

}  // namespace
