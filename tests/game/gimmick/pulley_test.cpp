// The pulley: friction on a flat rail, the lost player and the re-grab
// delay, the throw at a rail end, the sloped rail, the sparks and the cue.
#include <cstdlib>

#include "game/player/gm_ply_state.h"
#include "game/system/core/gs_sound.h"
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Drives a pulley handle frame by frame with a test player and checks its speed, position, flags
// and logged calls. A test that rides the handle makes it, adds a hanging player, runs frames
// until the grab is logged, and then changes speed, stick or holder. The script installed for the
// player ties these steps together: it reads the reaction log and a flag of the fixture, and keeps
// the player attached while both allow it. The throw is also tested alone, by direct calls without
// a handle.
class Pulley : public GimmickHarness {
protected:
    // The length is a signed count, 64 px a unit, that the record takes as a raw byte; the cast
    // keeps the bit pattern of a negative one.
    GM_GMK_PULLEY_WORK* make(uint16_t flags, int8_t length = 10) {
        return reinterpret_cast<GM_GMK_PULLEY_WORK*>(gmGmkPulleyCreate(
            record(86, flags, static_cast<uint8_t>(length)), 300 * kPixel, 200 * kPixel, 0));
    }
    // A player in the grab box who, once grabbed, is held by the handle.
    GM_PLY_WORK* hanger(GM_GMK_PULLEY_WORK* w) {
        GM_PLY_WORK* p = makeTestPlayer(300, 210);
        // The grab is only logged, so the script sets the holder itself, and sets it again at each
        // run while held_ stays true.
        script([this, p, w](int) {
            if (reactions("gmPlyGrabPulley") > 0 && held_)
                p->holder = &w->gmk.com.obj;
        });
        return p;
    }
    // Frames until the grab (at most three): the first frame registers the boxes.
    void untilGrabbed() {
        // The loop ends without a failure when no grab comes, so a caller that depends on the grab
        // has to check the log itself.
        for (int i = 0; i < 3 && reactions("gmPlyGrabPulley") == 0; ++i)
            frame();
    }
    // Has to be false before a test clears the player's holder, or the script attaches the player
    // again in the next frame.
    bool held_ = true;
};

TEST_F(Pulley, OnAFlatRailTheHandleStopsWithinItsSpeedOver64Frames) {
    GM_GMK_PULLEY_WORK* w = make(0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->gmk.com.obj.pos.y, 194 * kPixel) << "6 px above the record";
    GM_PLY_WORK* p = hanger(w);
    untilGrabbed();
    ASSERT_EQ(reactions("gmPlyGrabPulley"), 1);
    EXPECT_EQ(w->gmk.com.rectTouch.x0, -32) << "the held box";
    GM_OBJ_WORK& o = w->gmk.com.obj;
    o.vel.x = 1000;
    int n = 0;
    // The limit of 100 lets a handle that keeps moving fail the check below instead of hanging the
    // test.
    while (o.vel.x != 0 && n < 100) {
        frame();
        ++n;
    }
    // Friction takes 64 a frame: 15 frames bring 1000 down to 40 and the 16th to 0, so 1000 / 64 +
    // 1 = 16 is the most allowed.
    EXPECT_LE(n, 1000 / 64 + 1);
    EXPECT_EQ(p->motionId, 56) << "the hang motion with the handle slow";
    EXPECT_TRUE(o.userFlags & GM_GMK_PULLEY_SLOW);
}

TEST_F(Pulley, ALostPlayerLeavesAndTheHandleRefusesAGrabFor36Frames) {
    GM_GMK_PULLEY_WORK* w = make(0);
    ASSERT_NE(w, nullptr);
    GM_PLY_WORK* p = hanger(w);
    untilGrabbed();
    // One more frame gives the script a run after the grab was logged, so there is a holder to
    // lose.
    frame();
    ASSERT_EQ(reactions("gmPlyGrabPulley"), 1);
    held_ = false;
    p->holder = nullptr;  // hit: the player lets go
    frame();
    GM_OBJ_WORK& o = w->gmk.com.obj;
    EXPECT_TRUE(o.objFlags & GM_OBJ_NO_HIT_RECTS);
    EXPECT_EQ(o.work1, 36);
    EXPECT_EQ(w->gmk.com.rectTouch.x0, -4) << "the rest box";
    // Stops one frame short of the 36, where the handle must still refuse; the single frame after
    // the checks ends the delay.
    frames(35);
    EXPECT_EQ(reactions("gmPlyGrabPulley"), 1) << "no grab while the delay runs";
    EXPECT_TRUE(o.objFlags & GM_OBJ_NO_HIT_RECTS);
    frame();
    EXPECT_FALSE(o.objFlags & GM_OBJ_NO_HIT_RECTS);
    // Two frames, as the boxes have to be registered again before they can meet the player.
    frames(2);
    EXPECT_EQ(reactions("gmPlyGrabPulley"), 2) << "and takes the player again after it";
}

TEST_F(Pulley, TheThrowLeavesAtTwoToThreePixelsAndThreeUp) {
    struct Case {
        FX32 v, vx, out;
    };
    // The results fit half the speed, held between 0x2000 and 0x3000, with the sign of v: 0x5000
    // gives 0x2800, and 0x8000 would give 0x4000 but is cut to 0x3000. In the fourth case the
    // player moves right while v points left, and the throw goes left.
    const Case cases[] = {
        {0x100, 0, 0x2000},        {0x8000, 0x8000, 0x3000},    {0x5000, 0x5000, 0x2800},
        {-0x100, 0x1000, -0x2000}, {-0x9000, -0x9000, -0x3000},
    };
    for (const Case& c : cases) {
        GM_PLY_WORK* p = makeTestPlayer(300, 200);
        p->obj.vel.x = c.vx;
        // 0x4C is 0x40, which has to survive the throw, plus 0x0C, which has to go; with 0x83
        // added the result is 0xC3.
        p->plyFlags = 0x4C;
        gmGmkPulleyThrow(&p->obj, c.v);
        EXPECT_EQ(p->obj.vel.x, c.out) << c.v;
        EXPECT_EQ(p->obj.vel.y, -0x3000);
        EXPECT_EQ(p->obj.groundSpeed, c.v);
        EXPECT_EQ(p->plyFlags, 0x40u | 0x83u) << "follow bits off, launch marks on";
        EXPECT_EQ(p->stateProc, &gmPlyAirMain);
        EXPECT_STREQ(lastReaction()->name, "gmPlyChangeState");
        EXPECT_EQ(lastReaction()->args[0], GM_PLY_ST_JUMP);
        p->obj.objFlags |= GM_OBJ_DEAD;
    }
    GM_PLY_WORK* cart = makeTestPlayer(300, 200);
    cart->plyFlags = GM_PLY_FLAG_IN_CART;
    gmGmkPulleyThrow(&cart->obj, 0x4000);
    EXPECT_EQ(cart->stateProc, &gmPlyCartAirMain);
}

TEST_F(Pulley, AtTheRailsEndThePlayerIsThrownAndTheHandleStays) {
    GM_GMK_PULLEY_WORK* w = make(0, 1);  // 64 px to the right
    ASSERT_NE(w, nullptr);
    GM_PLY_WORK* p = hanger(w);
    untilGrabbed();
    ASSERT_EQ(reactions("gmPlyGrabPulley"), 1);
    GM_OBJ_WORK& o = w->gmk.com.obj;
    // At 9 px a frame the 64 px rail takes about eight frames, well inside the limit of 20.
    o.vel.x = 0x9000;
    int n = 0;
    while (reactions("gmPlyChangeState") == 0 && n < 20) {
        frame();
        ++n;
    }
    ASSERT_LT(n, 20);
    EXPECT_EQ(o.pos.x, 364 * kPixel) << "reset at the rail's end";
    EXPECT_EQ(o.vel.x, 0);
    EXPECT_EQ(p->obj.vel.x, 0x2000) << "the player's own speed raised to 0x4000, halved";
    EXPECT_EQ(p->obj.vel.y, -0x3000);
    // 356 px is 8 px short of the rail's end, so the player must have been carried along from 300
    // px.
    EXPECT_GE(p->obj.pos.x, 356 * kPixel);
}

TEST_F(Pulley, ASlopedHandleRunsLeftAndDownAlone) {
    GM_GMK_PULLEY_WORK* w = make(0x3, 8);
    ASSERT_NE(w, nullptr);
    hanger(w);
    untilGrabbed();
    ASSERT_EQ(reactions("gmPlyGrabPulley"), 1);
    GM_OBJ_WORK& o = w->gmk.com.obj;
    frames(30);
    EXPECT_LT(o.vel.x, 0);
    EXPECT_LT(o.pos.x, 300 * kPixel);
    // With the handle at 280 px, 20 px left of its start, y has to be 194 + 10 = 204 px.
    EXPECT_EQ(o.pos.y, 194 * kPixel + (300 * kPixel - o.pos.x) / 2) << "1 px down for every 2";
    EXPECT_LT(static_cast<int16_t>(o.angle.z), 0) << "tilted with the speed";
}

TEST_F(Pulley, SparksAndTheCueFollowTheSpeed) {
    GM_GMK_PULLEY_WORK* w = make(1, 20);  // the rail runs left
    ASSERT_NE(w, nullptr);
    GM_PLY_WORK* p = hanger(w);
    untilGrabbed();
    GM_OBJ_WORK& o = w->gmk.com.obj;
    // 0x1400 is 5120, so it is still above the 4096 limit after a frame's friction of 64.
    o.vel.x = -0x1400;
    frame();
    ASSERT_NE(w->sparks, nullptr);
    ASSERT_NE(w->se, nullptr);
    EXPECT_TRUE(called("zone effect 9 zone 0"));
    EXPECT_TRUE(called("own cue Pulley"));
    EXPECT_TRUE(called("effect turn+ " + std::to_string(0xC000))) << "turned for a leftward run";
    EXPECT_TRUE(called("effect offset+ 0,0,3"));
    p->analogX[0] = 8192;  // pushing right slows it below 4096
    frames(5);
    EXPECT_EQ(w->sparks, nullptr);
    // Below the limit the sparks are dropped but the cue is kept at volume 0, so it can be raised
    // again without a new one.
    ASSERT_NE(w->se, nullptr);
    EXPECT_EQ(w->se->volume, 0.0f);
    p->analogX[0] = -8192;
    o.vel.x = -0x2000;
    frame();
    EXPECT_NE(w->sparks, nullptr);
    EXPECT_EQ(w->se->volume, 1.0f) << "the same record, loud again";
}

}  // namespace
