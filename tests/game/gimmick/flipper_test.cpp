// The flippers and the kicker: the shot speeds by distance and factors, the
// underside bounce, the catch and the shot or the raise at the pivot, the
// easing, and the kicker's roll and its threshold.
#include <string>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

constexpr FX32 kPx = 4096;

class Flipper : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        player_ = makeTestPlayer(100, 100);
    }
    GM_OBJ_WORK* make(uint16_t type, uint16_t flags = 0, uint8_t p0 = 0, uint8_t p1 = 0,
                      uint8_t p2 = 0) {
        return gmGmkFlipperCreate(record(type, flags, p0, p1, p2), 300 * kPx, 200 * kPx, 0);
    }
    void touch(GM_OBJ_WORK* f) {
        // The cast relies on the common work beginning with the object. No overlap is checked on
        // this path, so the player's position alone decides how the handler reacts.
        auto* com = reinterpret_cast<GM_ENE_COM_WORK*>(f);
        com->rectTouch.onDefend(&com->rectTouch, &player_->rects[0]);
    }
    void at(FX32 x, FX32 y) { player_->obj.pos = GM_OBJ_VEC{x, y, 0}; }
    GM_PLY_WORK* player_ = nullptr;
};

TEST_F(Flipper, TheShotSpeedsByDistanceAndFactors) {
    // The byte is a signed percentage added to 100, in 4096ths: 50 gives 4096 * 150 / 100 = 6144.
    // At -100 the factor is 0, and -128 is held there instead of turning negative.
    EXPECT_EQ(gmGmkPinballFactor(0), 4096);
    EXPECT_EQ(gmGmkPinballFactor(50), 6144);
    EXPECT_EQ(gmGmkPinballFactor(static_cast<uint8_t>(-100)), 0);
    EXPECT_EQ(gmGmkPinballFactor(static_cast<uint8_t>(-128)), 0);
    const struct {
        int32_t kind, dxPx, factor;
        FX32 vx, vy;
    } cases[] = {
        {0, 0, 4096, 0x3000, -43008},  // -10.5 px a frame at the pivot
        {0, 10, 4096, 0x3000 + 10240, -47104},
        {0, 25, 4096, 0x3000 + 25600, -0xD000},  // -13 px a frame from 25 px on
        {0, 40, 4096, 0x3000 + 40960, -0xD000},
        {1, -40, 4096, -0x3000 - 40960, -0xD000},
        {0, 10, 6144, 33792, -70656},
        {0, 10, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting from 1 shows that the factor 0 case really writes zeros.
        FX32 vx = 1;
        FX32 vy = 1;
        gmGmkFlipperShotSpeed(c.kind, c.dxPx * kPx, c.factor, c.factor, &vx, &vy);
        EXPECT_EQ(vx, c.vx) << c.kind << " " << c.dxPx << " " << c.factor;
        EXPECT_EQ(vy, c.vy) << c.kind << " " << c.dxPx << " " << c.factor;
    }
}

TEST_F(Flipper, TheSurfaceAndTheCatchLine) {
    GM_OBJ_WORK* left = make(169);
    GM_OBJ_WORK* right = make(170);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // The surface falls 2218/4096 px for each pixel from the pivot, so 40 px out it lies 88720
    // units, about 21.7 px, below it. The right flipper mirrors this, hence x 260.
    EXPECT_EQ(gmGmkFlipperSurfaceY(left, 340 * kPx), (2218 * 40 * kPx + 2048) >> 12);
    EXPECT_EQ(gmGmkFlipperSurfaceY(right, 260 * kPx), (2218 * 40 * kPx + 2048) >> 12);
    // Below the line from (0, -24) to (40, 4) counts.
    EXPECT_TRUE(gmGmkFlipperInCatchZone(left, 320 * kPx, 200 * kPx));
    // At 20 px out the line is at -24 + 28 * 20 / 40 = -10, so the border is y 190 px: 200 is
    // caught and 185 is not.
    EXPECT_FALSE(gmGmkFlipperInCatchZone(left, 320 * kPx, 185 * kPx));
    EXPECT_TRUE(gmGmkFlipperInCatchZone(right, 280 * kPx, 200 * kPx));
    EXPECT_FALSE(gmGmkFlipperInCatchZone(right, 280 * kPx, 185 * kPx));
}

TEST_F(Flipper, TheUndersideBouncesThePlayerDown) {
    GM_OBJ_WORK* f = make(169, 1);
    player_->obj.vel.x = 0x2000;
    // 30 px below the pivot, which counts as the underside and not as a catch.
    at(320 * kPx, 230 * kPx);
    touch(f);
    const GM_PLY_REACT_CALL* c = lastReaction();
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->name, "gmPlyBounceOff");
    EXPECT_EQ(c->args[0], 0x2000);
    EXPECT_EQ(c->args[1], 8192);  // 2 px a frame down
    EXPECT_EQ(c->args[2], 5);
    EXPECT_EQ(c->args[3], 1);
    EXPECT_EQ(f->stateProc, gmGmkFlipperIdle);
    // On the pivot side the x speed goes.
    at(296 * kPx, 230 * kPx);
    touch(f);
    EXPECT_EQ(lastReaction()->args[0], 0);
}

TEST_F(Flipper, ACaughtPlayerIsShotOnJumpAndTheFlipperSwingsBack) {
    GM_OBJ_WORK* f = make(169, 2, 0, 0);
    at(330 * kPx, 205 * kPx);
    touch(f);
    ASSERT_EQ(reactions("gmPlyFlipperShot"), 1);
    EXPECT_EQ(lastReaction()->args[0], 1873);
    EXPECT_EQ(lastReaction()->args[1], 1014);
    EXPECT_EQ(f->stateProc, gmGmkFlipperHold);
    // The catch lays the player on the slope, with its centre 9 px above the surface at its own x.
    EXPECT_EQ(player_->obj.pos.y, 200 * kPx + gmGmkFlipperSurfaceY(f, 330 * kPx) - 9 * kPx);
    // Not lying on it: jump does nothing and the flipper rests.
    player_->stateId = GM_PLY_ST_JUMP;
    player_->keyPressed = 0x1000;
    gmGmkFlipperHold(f);
    EXPECT_EQ(f->stateProc, gmGmkFlipperIdle);
    EXPECT_EQ(reactions("gmPlyBounceOff"), 0);
    // Lying on it 30 px out: the shot.
    touch(f);
    // The state stands for lying on the flipper; the jump key is still pressed from the step
    // before.
    player_->stateId = GM_PLY_ST_FLIPPER_SHOT;
    gmGmkFlipperHold(f);
    ASSERT_EQ(reactions("gmPlyBounceOff"), 1);
    const GM_PLY_REACT_CALL* c = lastReaction();
    EXPECT_EQ(c->args[0], 0x3000 + (30 * kPx >> 2));
    EXPECT_EQ(c->args[1], -0xD000);
    EXPECT_EQ(c->args[4], 30);  // control lock with flags bit 1
    EXPECT_EQ(reactions("gmPlyAttackBoxOn"), 1);
    EXPECT_TRUE(called("cue Quorrindel2"));
    EXPECT_TRUE(called("effect 19"));
    EXPECT_EQ(f->stateProc, gmGmkFlipperSwing);
    // The easing reaches the raised angle exactly on its sixth frame.
    const uint16_t raised = static_cast<uint16_t>(0x4F00 - 12743);
    for (int i = 1; i <= 6; ++i) {
        // Called through stateProc because the last step changes the state. The first five angles
        // must differ from the target, so an easing that ends early fails too.
        f->stateProc(f);
        if (i < 6) {
            EXPECT_NE(f->angle.z, raised) << i;
        }
    }
    EXPECT_EQ(f->angle.z, raised);
    EXPECT_EQ(f->stateProc, gmGmkFlipperIdle);
}

TEST_F(Flipper, AtThePivotJumpRaisesTheFlipperAndHoldsThePlayer) {
    GM_OBJ_WORK* f = make(169);
    // Only 3 px from the pivot. The same jump that shoots a player 30 px out raises the flipper
    // here.
    at(303 * kPx, 195 * kPx);
    touch(f);
    ASSERT_EQ(f->stateProc, gmGmkFlipperHold);
    player_->stateId = GM_PLY_ST_FLIPPER_SHOT;
    player_->keyPressed = 0x2000;
    gmGmkFlipperHold(f);
    EXPECT_EQ(reactions("gmPlyBounceOff"), 0);
    EXPECT_EQ(f->stateProc, gmGmkFlipperPivot);
    EXPECT_EQ(player_->obj.pos.x, 300 * kPx);
    // The player is put at the pivot's x, but its height is taken from the surface 4 px out.
    EXPECT_EQ(player_->obj.pos.y, 200 * kPx + gmGmkFlipperSurfaceY(f, 304 * kPx) - 9 * kPx);
    // work0 holds the angle the flipper eases toward; the casts compare it as a 16-bit angle.
    EXPECT_EQ(static_cast<uint16_t>(f->work0), static_cast<uint16_t>(0x4F00 - 12743));
    // Held: a player slid past the pivot is stopped there.
    player_->keyHeld = 0x2000;
    player_->obj.pos.x = 302 * kPx;
    gmGmkFlipperPivot(f);
    EXPECT_EQ(player_->obj.vel.x, 0);
    EXPECT_EQ(player_->obj.vel.y, 0);
    // Let go: back to the hold at rest.
    player_->keyHeld = 0;
    gmGmkFlipperPivot(f);
    EXPECT_EQ(f->stateProc, gmGmkFlipperHold);
    EXPECT_EQ(static_cast<uint16_t>(f->work0), 0x4F00);
}

TEST_F(Flipper, TheKickerRollsThePlayerAwayAndSwitchesOffAtItsThreshold) {
    // A first byte of 50 gives the factor 6144, so the roll speed of 21 px a frame becomes 31.5
    // px.
    GM_OBJ_WORK* k = make(171, 2, 50);
    at(305 * kPx, 210 * kPx);
    touch(k);
    const GM_PLY_REACT_CALL* c = lastReaction();
    EXPECT_STREQ(c->name, "gmPlyFlipperRoll");
    EXPECT_EQ(c->args[0], 180);
    EXPECT_EQ(c->args[1], (0x15000 * 6144 + 2048) >> 12);
    EXPECT_EQ(k->userFlags, 1u);
    at(295 * kPx, 210 * kPx);
    touch(k);
    EXPECT_EQ(lastReaction()->args[1], -((0x15000 * 6144 + 2048) >> 12));
    EXPECT_EQ(k->userFlags, 0u);

    // The third byte is the threshold in thousands of score: 2 means 1999 leaves the kicker on and
    // 2000 switches it off.
    GM_OBJ_WORK* t = make(171, 0, 0, 0, 2);
    at(305 * kPx, 210 * kPx);
    touch(t);
    EXPECT_EQ(reactions("gmPlyAddRings"), 1);  // 999 rings from the right, as written
    EXPECT_EQ(lastReaction()->args[1], -0x15000);
    player_->score = 1999;
    gmGmkFlipperIdle(t);
    EXPECT_NE(t->stateProc, nullptr);
    player_->score = 2000;
    gmGmkFlipperIdle(t);
    EXPECT_EQ(t->stateProc, nullptr);
    EXPECT_EQ(t->angle.z, 0);
    // With the handler gone a later contact can't roll the player.
    EXPECT_EQ(reinterpret_cast<GM_ENE_COM_WORK*>(t)->rectTouch.onDefend, nullptr);
}

}  // namespace
