// The big rocks: the boulder's trigger, drop and chase rules with the
// rumble and the hop, and the dropper's rocks resting on the hatch or
// falling straight through it.
#include <string>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

constexpr FX32 kPx = 4096;

class BigRock : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        gsGameStatus.stageId = 10;
    }
    // An opening at (x, y) px with its boulder: near distance f and slow
    // speed s (pixels).
    GM_GMK_BOULDER_WORK* makeBoulder(int32_t x, int32_t y, int32_t f, int32_t s) {
        GM_OBJ_WORK* hole = gmGmkBigRockHoleCreate(
            record(84, 0, static_cast<uint8_t>(f / 2), static_cast<uint8_t>(s / 2)), x * kPx,
            y * kPx, 0);
        if (hole == nullptr)
            return nullptr;
        hole_ = hole;
        for (GM_OBJ_WORK* o : live(3))
            if (o != hole && o->drawProc != hole->drawProc)
                return reinterpret_cast<GM_GMK_BOULDER_WORK*>(o);
        return nullptr;
    }
    // The chase's state with the boulder on the ground and the player at
    // dx px ahead (negative behind) running at v.
    void chaseStep(GM_GMK_BOULDER_WORK* w, GM_PLY_WORK* p, int32_t dx, FX32 v) {
        GM_OBJ_WORK& o = w->gmk.com.obj;
        p->obj.pos.x = o.pos.x + dx * kPx;
        p->obj.groundSpeed = v;
        o.moveFlags |= GM_MOVE_ON_GROUND;
        o.stateProc(&o);
    }
    GM_OBJ_WORK* hole_ = nullptr;
};

TEST(BigRockRule, TheChaseTable) {
    const FX32 f = 100 * kPx;  // far beyond: max(2f, 300 px) = 300 px
    const FX32 s = 2 * kPx;
    const FX32 v = 5 * kPx;
    struct Case {
        const char* what;
        int32_t dx;
        bool right;
        FX32 speed;
        FX32 step, limit;
        int32_t rumble;
    } cases[] = {
        {"behind, rolling right", -1, true, v, 768, 0x8000, 0},
        {"behind, rolling left (level with it)", 0, false, v, 768, 0x8000, 0},
        {"ahead but slower than s", 500, true, s - 1, 512, 0x10000, -1},
        {"far ahead", 301, true, v, 3840, v + 0x8000, 0},
        {"just inside the far reach", 300, true, v, 768, v + 10240, 1},
        {"just beyond f, to the left", -101, false, v, 768, v + 10240, 1},
        {"within f", 100, true, v, -768, v - 6144, 1},
    };
    for (const Case& c : cases) {
        const GM_GMK_BOULDER_RULE r = gmGmkBigRockChaseRule(c.dx * kPx, c.right, c.speed, f, s);
        EXPECT_EQ(r.step, c.step) << c.what;
        EXPECT_EQ(r.limit, c.limit) << c.what;
        EXPECT_EQ(r.rumble, c.rumble) << c.what;
    }
    // 2f beyond 300 px widens the far reach.
    EXPECT_EQ(gmGmkBigRockChaseRule(350 * kPx, true, v, 200 * kPx, s).step, 768);
}

TEST_F(BigRock, TheOpeningHoldsTheBoulderUntilSomethingPassesBelow) {
    GM_PLY_WORK* p = makeTestPlayer(100, 240);
    GM_GMK_BOULDER_WORK* w = makeBoulder(300, 113, 100, 4);
    ASSERT_NE(w, nullptr);
    GM_OBJ_WORK& o = w->gmk.com.obj;
    // The opening's y is cut to 96, the boulder made there with the bytes.
    EXPECT_EQ(hole_->pos.y, 96 * kPx);
    EXPECT_TRUE(called("spawn 337 300,96 flags 0 50,2,0,0 0"));
    EXPECT_EQ(w->opening, hole_);
    EXPECT_EQ(w->nearDistance, 100 * kPx);
    EXPECT_EQ(w->slowSpeed, 4 * kPx);
    EXPECT_EQ(o.pos.z, -32 * kPx);
    frames(5);
    EXPECT_EQ(o.pos.y, 96 * kPx);  // waits while nothing is below
    p->obj.pos.x = 310 * kPx;
    frames(2);
    EXPECT_EQ(w->opening, nullptr);
    EXPECT_NE(hole_->stateProc, nullptr);  // the crack plays
    EXPECT_TRUE(called("zone effect 47 zone 2"));
    EXPECT_TRUE(o.moveFlags & GM_MOVE_GRAVITY);
    EXPECT_TRUE(o.objFlags & GM_OBJ_NO_RANGE_CHECK);
    EXPECT_EQ(w->gmk.com.rectTouch.atkPower, 1);
    EXPECT_EQ(w->gmk.com.rectTouch.atkBits, 2);
    EXPECT_EQ(w->gmk.com.rectTouch.onDefend, nullptr);
    // It lands on the floor (top 256) and starts the chase.
    for (int i = 0; i < 60 && !called("cue BigRock1"); ++i)
        frame();
    EXPECT_TRUE(called("cue BigRock1"));
    EXPECT_EQ(gmkCalls.quake.y, 3 * kPx);
    EXPECT_TRUE(called("zone effect 35 zone 2"));
    EXPECT_TRUE(called("own cue BigRock2"));
    EXPECT_NE(w->dust, nullptr);
    EXPECT_TRUE(o.moveFlags & GM_MOVE_ON_GROUND);
    EXPECT_NEAR(o.pos.y, (256 - 42) * kPx, kPx);
    // Once the crack has played out the opening rests again.
    hole_->dispFlags |= GM_DISP_MOTION_END;
    hole_->stateProc(hole_);
    EXPECT_EQ(hole_->stateProc, nullptr);
}

TEST_F(BigRock, ItCatchesAStillPlayerHangsBehindARunnerAndRollsOnWhenPassed) {
    GM_PLY_WORK* p = makeTestPlayer(100, 240);
    GM_GMK_BOULDER_WORK* w = makeBoulder(300, 96, 100, 4);
    ASSERT_NE(w, nullptr);
    GM_OBJ_WORK& o = w->gmk.com.obj;
    w->gmk.com.rectTouch.onDefend(&w->gmk.com.rectTouch, &p->rects[0]);
    o.moveFlags |= GM_MOVE_ON_GROUND;
    o.stateProc(&o);  // dropping: lands
    ASSERT_EQ(w->direction, 0);
    // A still player ahead: +512 a frame up to 16 px, the rumble untouched.
    for (int i = 0; i < 127; ++i)
        chaseStep(w, p, 400, 0);
    EXPECT_EQ(o.groundSpeed, 127 * 512);
    chaseStep(w, p, 400, 0);
    chaseStep(w, p, 400, 0);
    EXPECT_EQ(w->direction, 1);
    EXPECT_EQ(o.groundSpeed, 0x10000);
    EXPECT_EQ(w->rumbleOn, 0);
    // A runner at 5 px a frame, 200 px ahead: the boulder closes in at
    // 2.5 px more than he, and the rumble starts.
    const FX32 v = 5 * kPx;
    o.groundSpeed = v;
    for (int i = 0; i < 40; ++i)
        chaseStep(w, p, 200, v);
    EXPECT_EQ(o.groundSpeed, v + 10240);
    EXPECT_EQ(w->rumbleOn, 1);
    EXPECT_EQ(gmkCalls.pad.left, 16384);
    EXPECT_EQ(gmkCalls.pad.duration, -1.0f);
    // Within f it drops back to 1.5 px less at once, and slows on while
    // it stays that near.
    chaseStep(w, p, 50, v);
    EXPECT_EQ(o.groundSpeed, v - 6144);
    chaseStep(w, p, 50, v);
    EXPECT_EQ(o.groundSpeed, v - 6144 - 768);
    // Once past the player it rolls on at up to 8 px, the rumble off.
    for (int i = 0; i < 60; ++i)
        chaseStep(w, p, -50, v);
    EXPECT_EQ(o.groundSpeed, 0x8000);
    EXPECT_EQ(w->rumbleOn, 0);
    EXPECT_EQ(gmkCalls.pad.left, 0);
    // The rumble gives up its priority: a weaker pulse later is not refused.
    EXPECT_EQ(gmkCalls.pad.priority, 0u);
    gmPadVibPulse();
    EXPECT_EQ(gmkCalls.pad.left, 8192);
    gmPadVibClear();
    // Off the ground it drops again; far below the player it gives up.
    o.moveFlags &= ~GM_MOVE_ON_GROUND;
    o.stateProc(&o);
    p->obj.pos.y = o.pos.y - 513 * kPx;
    o.stateProc(&o);
    EXPECT_EQ(o.stateProc, nullptr);
    EXPECT_TRUE(o.moveFlags & GM_MOVE_NO_TERRAIN);
    EXPECT_FALSE(o.objFlags & GM_OBJ_NO_RANGE_CHECK);
}

TEST_F(BigRock, HopsRiseThirtyTwoToFortySevenPixelsAndLandWithAThud) {
    GM_PLY_WORK* p = makeTestPlayer(100, 240);
    GM_GMK_BOULDER_WORK* w = makeBoulder(300, 96, 100, 4);
    ASSERT_NE(w, nullptr);
    GM_OBJ_WORK& o = w->gmk.com.obj;
    w->gmk.com.rectTouch.onDefend(&w->gmk.com.rectTouch, &p->rects[0]);
    o.moveFlags |= GM_MOVE_ON_GROUND;
    o.stateProc(&o);
    int hops = 0;
    int landings = 0;
    FX32 highest = 0;
    for (int i = 0; i < 3000; ++i) {
        const FX32 before = w->hopOffset;
        gmkCalls.calls.clear();
        chaseStep(w, p, 400, 0);
        if (before == 0 && w->hopOffset < 0) {
            ++hops;
            EXPECT_GE(w->hopTarget, -47 * kPx);
            EXPECT_LE(w->hopTarget, -32 * kPx);
        }
        if (before < 0 && w->hopOffset >= 0) {
            ++landings;
            EXPECT_TRUE(called("cue BigRock1"));
            EXPECT_TRUE(called("quake 0,3,0"));
        }
        EXPECT_LE(w->hopOffset, 0);
        if (w->hopOffset < highest)
            highest = w->hopOffset;
    }
    EXPECT_GT(hops, 50);
    EXPECT_GE(landings, hops - 1);
    EXPECT_GE(highest, -48 * kPx);
}

class Dropper : public BigRock {
protected:
    // A dropper at (300, 100) px with the period byte; rocks start there
    // and its hatch sits 64 px lower.
    GM_OBJ_WORK* makeDropper(uint8_t periodByte) {
        return gmGmkBigRockDropperCreate(record(85, 0, periodByte, 0), 300 * kPx, 100 * kPx, 0);
    }
    GM_GMK_FALL_ROCK_WORK* rock() {
        for (GM_OBJ_WORK* o : live(3))
            if (o->gravity == 336)
                return reinterpret_cast<GM_GMK_FALL_ROCK_WORK*>(o);
        return nullptr;
    }
};

TEST_F(Dropper, AShortPeriodLetsItsRocksThroughAtOnce) {
    for (const uint8_t periodByte : {1, 2}) {
        gmkCalls.calls.clear();
        GM_OBJ_WORK* d = makeDropper(periodByte);
        ASSERT_NE(d, nullptr);
        GM_OBJ_WORK* hatch = reinterpret_cast<GM_GMK_ROCK_DROPPER_WORK*>(d)->hatch;
        ASSERT_NE(hatch, nullptr);
        EXPECT_EQ(hatch->pos.y, 164 * kPx);
        EXPECT_EQ(hatch->parent, d);
        frame();  // the first rock falls at once
        const bool longPeriod = periodByte * 60 >= 120;
        EXPECT_TRUE(called(std::string("spawn 330 300,100 flags 0 ") + std::to_string(periodByte) +
                           ",0,0,0 " + (longPeriod ? "1" : "0")));
        GM_GMK_FALL_ROCK_WORK* r = rock();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->wait, longPeriod ? 30 : 0);
        EXPECT_EQ(r->hatch, hatch);
        GM_OBJ_WORK& o = r->gmk.com.obj;
        EXPECT_EQ(o.fallLimit, 0x8000);
        int landed = -1;
        int opened = -1;
        for (int i = 0; i < 80 && opened < 0; ++i) {
            frame();
            if (landed < 0 && called("cue BigRock4")) {
                landed = i;
                EXPECT_EQ(o.pos.y, 188 * kPx);
                EXPECT_EQ(o.vel.y, 0);
                EXPECT_EQ(gmkCalls.quake.y, 1 * kPx);
            }
            if (opened < 0 && called("cue BigRock5"))
                opened = i;
        }
        ASSERT_GE(landed, 0);
        EXPECT_EQ(opened - landed, longPeriod ? 31 : 1) << int(periodByte);
        EXPECT_NE(hatch->stateProc, nullptr);  // it opens
        EXPECT_EQ(r->hatch, nullptr);
        // Through the hatch it spins and, 30 frames on, trails dust.
        frames(31);
        EXPECT_NE(r->dust, nullptr);
        EXPECT_GT(o.pos.y, 188 * kPx);
        EXPECT_TRUE(called("zone effect 47 zone 2"));
        for (GM_OBJ_WORK* obj : live(3))
            obj->objFlags |= GM_OBJ_DEAD;
        frames(2);
    }
}

}  // namespace
