// The spring catapult: the launch by compression, the catch and its
// refusals, the tap, the charge and its freeze while paused, the seat kept
// through the title card, and the cool-down.
#include <string>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

constexpr FX32 kPx = 4096;

// The tests call the catapult's state procedure directly instead of running frames, so one call is
// one step and nothing else moves the player between steps. The player starts 50 px above the
// catapult.
class SpCtplt : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        player_ = makeTestPlayer(300, 150);
    }
    GM_OBJ_WORK* make(uint16_t type) {
        return gmGmkSpCtpltCreate(record(type), 300 * kPx, 200 * kPx, 0);
    }
    GM_GMK_SP_CTPLT_WORK* w(GM_OBJ_WORK* c) { return reinterpret_cast<GM_GMK_SP_CTPLT_WORK*>(c); }
    // Stands in for the collision pass: the catapult's touch box takes the player's body box
    // through its own handler.
    void touch(GM_OBJ_WORK* c) {
        GM_HIT_RECT& r = w(c)->gmk.com.rectTouch;
        r.onDefend(&r, &player_->rects[0]);
    }
    void keys(uint16_t held, uint16_t released) {
        player_->keyHeld = held;
        player_->keyReleased = released;
    }
    GM_PLY_WORK* player_ = nullptr;
};

// The speed s is half the compression, so a tap of 3018 gives 1509. Upright, the lift is at least
// 0x2000, equals s up to 0x9000, and beyond that is s * 9 / 21 + 0x9000: a full charge of 0x15000
// gives 0x9000 + 0x9000 = 0x12000. A tilted tap has no such minimum and splits s by sine and
// cosine, 1509 * 0.7071 = 1067 each way.
TEST_F(SpCtplt, TheLaunchByCompression) {
    const FX32 tap = GM_GMK_SP_CTPLT_REST - 3018;
    const struct {
        uint16_t tilt;
        FX32 e, s, vx, vy;
    } cases[] = {
        {0, tap, 1509, 0, 0x2000},
        {0x2000, tap, 1509, 1067, 1067},
        {0xE000, tap, 1509, -1067, 1067},
        {0, GM_GMK_SP_CTPLT_REST - 24 * 3018, 36216, 0, 36216},
        {0, GM_GMK_SP_CTPLT_REST - 25 * 3018, 37725, 0, 9 * 37725 / 21 + 0x9000},
        {0, GM_GMK_SP_CTPLT_REST - 2 * 0x9001, 0x9001, 0, 0xCDB7},
        {0, GM_GMK_SP_CTPLT_FULL, 0x15000, 0, 0x12000},
    };
    for (const auto& c : cases) {
        FX32 s = 0;
        FX32 vx = 0;
        FX32 vy = 0;
        gmGmkSpCtpltLaunch(c.tilt, c.e, &s, &vx, &vy);
        EXPECT_EQ(s, c.s) << c.tilt << " " << c.e;
        EXPECT_EQ(vx, c.vx) << c.tilt << " " << c.e;
        EXPECT_EQ(vy, c.vy) << c.tilt << " " << c.e;
    }
}

TEST_F(SpCtplt, ATapLaunchesTheUprightCatapultAtItsLeast) {
    GM_OBJ_WORK* c = make(178);
    ASSERT_NE(c, nullptr);
    touch(c);
    ASSERT_EQ(reactions("gmPlyHoldInCatapult"), 1);
    // Both sides stop taking hits while the player is seated, so the catapult cannot catch him
    // twice.
    EXPECT_NE(player_->obj.objFlags & GM_OBJ_NO_HIT_RECTS, 0u);
    EXPECT_NE(c->objFlags & GM_OBJ_NO_HIT_RECTS, 0u);
    keys(0x1000, 0);
    c->stateProc(c);  // idle sees the player and holds at once
    EXPECT_EQ(c->stateProc, gmGmkSpCtpltHold);
    EXPECT_EQ(w(c)->spring, GM_GMK_SP_CTPLT_REST - 3018);
    EXPECT_TRUE(called("own cue Catapult1"));
    // The seat follows the spring, so the player sinks as it is compressed.
    EXPECT_EQ(player_->obj.pos.y, c->pos.y - w(c)->spring);
    keys(0, 0x1000);
    c->stateProc(c);
    const GM_PLY_REACT_CALL* shot = lastReaction();
    EXPECT_STREQ(shot->name, "gmPlyCatapultShot");
    EXPECT_EQ(shot->args[0], 0);
    // The launch function gives the lift as a positive number. Up is negative in world
    // coordinates, so the shot carries it negated.
    EXPECT_EQ(shot->args[1], -0x2000);
    // The ground speed is the plain s of 1509, not the lift that was raised to the minimum.
    EXPECT_EQ(player_->obj.groundSpeed, 1509);
    EXPECT_EQ(player_->obj.angle.z, 0xC000);
    EXPECT_TRUE(called("sound record released"));
    EXPECT_EQ(w(c)->se, nullptr);
    EXPECT_EQ(w(c)->spring, GM_GMK_SP_CTPLT_REST);
    // The cool-down keeps the touch box off for three steps, and the fourth returns to idle.
    // Without it the player could be caught again while still leaving the seat.
    for (int i = 0; i < 3; ++i)
        c->stateProc(c);
    EXPECT_NE(c->objFlags & GM_OBJ_NO_HIT_RECTS, 0u);
    c->stateProc(c);
    EXPECT_EQ(c->objFlags & GM_OBJ_NO_HIT_RECTS, 0u);
    EXPECT_EQ(c->stateProc, gmGmkSpCtpltIdle);
}

TEST_F(SpCtplt, ATiltedTapThrowsAlongTheTiltWithTheRoll) {
    GM_OBJ_WORK* c = make(180);
    touch(c);
    keys(0x2000, 0);
    c->stateProc(c);
    // 2896.3093 is 4096 times the sine of 45 degrees, so the seat lies equally far left and up.
    // The product is made in float and then cut to an integer, to match to the last unit.
    const FX32 k = static_cast<FX32>(static_cast<float>(w(c)->spring) * 2896.3093f / 4096.0f);
    EXPECT_EQ(player_->obj.pos.x, c->pos.x - k);
    EXPECT_EQ(player_->obj.pos.y, c->pos.y - k);
    keys(0, 0x2000);
    c->stateProc(c);
    EXPECT_EQ(lastReaction()->args[0], -1067);
    EXPECT_EQ(lastReaction()->args[1], -1067);
    // The player is turned a quarter turn back from the tilt: 0xE000 - 0x4000 = 0xA000. In the
    // upright case the same rule wraps 0 round to 0xC000.
    EXPECT_EQ(player_->obj.angle.z, static_cast<uint16_t>(0xE000 - 0x4000));
}

TEST_F(SpCtplt, TheChargeFreezesWhilePausedAndTheTitleCardKeepsTheSeat) {
    GM_OBJ_WORK* c = make(178);
    touch(c);
    keys(0x1000, 0);
    for (int i = 0; i < 10; ++i)
        c->stateProc(c);
    EXPECT_EQ(w(c)->spring, GM_GMK_SP_CTPLT_REST - 10 * 3018);
    gmMainWork.flags |= GM_MAIN_PAUSED;
    // The key is still held, so only the pause can be what stops the spring here.
    c->stateProc(c);
    EXPECT_EQ(w(c)->spring, GM_GMK_SP_CTPLT_REST - 10 * 3018);
    gmMainWork.flags = GM_MAIN_TITLE_CARD;
    keys(0, 0x1000);
    // The player is moved away on purpose. During the title card the step must put him back on the
    // seat and ignore the released key.
    player_->obj.pos.y = 0;
    c->stateProc(c);
    EXPECT_EQ(reactions("gmPlyCatapultShot"), 0);
    EXPECT_EQ(player_->obj.pos.y, c->pos.y - w(c)->spring);
    gmMainWork.flags = 0;
    // From ten steps of charge about 48 more reach the full compression, so 60 go past it and show
    // that the spring stops there.
    for (int i = 0; i < 60; ++i) {
        keys(0x1000, 0);
        c->stateProc(c);
    }
    EXPECT_EQ(w(c)->spring, GM_GMK_SP_CTPLT_FULL);
    keys(0, 0x1000);
    c->stateProc(c);
    EXPECT_EQ(lastReaction()->args[1], -0x12000);
}

TEST_F(SpCtplt, TheCatchIsRefusedWhileDeadHiddenPausedOrTimedOut) {
    GM_OBJ_WORK* c = make(179);
    player_->plyFlags |= GM_PLY_FLAG_DEAD;
    touch(c);
    player_->plyFlags = 0;
    player_->obj.objFlags |= GM_OBJ_NO_HIT_RECTS;
    touch(c);
    player_->obj.objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    // Each reason is tried alone, with the earlier ones cleared, so no refusal can hide behind
    // another. The last touch shows that the refusals left the catapult ready.
    for (uint32_t f : {uint32_t{GM_MAIN_PAUSED}, uint32_t{GM_MAIN_TIME_OVER}}) {
        gmMainWork.flags = f;
        touch(c);
    }
    gmMainWork.flags = 0;
    EXPECT_EQ(reactions("gmPlyHoldInCatapult"), 0);
    touch(c);
    EXPECT_EQ(reactions("gmPlyHoldInCatapult"), 1);
}

}  // namespace
