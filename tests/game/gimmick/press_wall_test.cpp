// The moving wall: the start at the screen's left edge, the speed and stop
// marks, the fourth zone's back-off after a hit, and the water zone's wall
// made by a stop mark that settles at once.
#include <string>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Runs the moving wall frame by frame in the gimmick harness and checks its position, speed, boxes
// and cues. Most tests make a wall from a record, bring the camera's left edge to it so that it
// starts, then use a mark or a hit to change its motion; the last lets a stop mark make the wall.
// The active wall is state shared between tests, so the fixture clears it first. The stage id must
// be set before the wall or mark is made.
constexpr FX32 kPx = 4096;

class PressWall : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        fillFamily(&gmGmkPressWallFamily, 5);
        // gmGmkPressWallActive would otherwise still report a wall from an earlier test, and the
        // last test depends on there being none.
        gmGmkPressWallClearState();
        gsGameStatus.stageId = 10;  // the water zone
        // With the camera at 0, walls made at x 100 or beyond stay unstarted until a test moves
        // it.
        gmObjSys.camPos = GM_OBJ_POINT{0, 0};
        player_ = makeTestPlayer(100, 200);
    }
    void TearDown() override {
        gmGmkPressWallFamily.set = GM_MODEL_SET{};
        GimmickHarness::TearDown();
    }
    // speedByte is in tenths of a pixel per frame, so 20 gives 8192, or 2 px. h counts steps of 64
    // px, by which the wall's top is raised above y 300.
    GM_GMK_PRESS_WALL_WORK* makeWall(int32_t x, uint8_t speedByte, uint8_t h) {
        return reinterpret_cast<GM_GMK_PRESS_WALL_WORK*>(
            gmGmkPressWallCreate(record(189, 0, 0, 0, speedByte, h), x * kPx, 300 * kPx, 0));
    }
    // Counts exact matches over the whole call list, so calls from earlier frames of the test are
    // included.
    int count(const std::string& what) const {
        int n = 0;
        for (const std::string& c : gmkCalls.calls)
            n += c == what;
        return n;
    }
    GM_PLY_WORK* player_ = nullptr;
};

TEST(PressWallSpeed, FromTheRecordByte) {
    // A zero byte falls back to the same 1 px a frame as 10 does.
    EXPECT_EQ(gmGmkPressWallSpeed(0), 4096);
    EXPECT_EQ(gmGmkPressWallSpeed(10), 4096);
    // 4096 / 10 is 409.6, cut down to 409.
    EXPECT_EQ(gmGmkPressWallSpeed(1), 409);
    // The byte is unsigned: 255 x 4096 / 10 = 104448, not a small negative speed.
    EXPECT_EQ(gmGmkPressWallSpeed(255), 104448);
}

TEST_F(PressWall, ItShowsAndStartsOnlyWhenTheScreensLeftEdgeReachesIt) {
    GM_GMK_PRESS_WALL_WORK* w = makeWall(400, 20, 2);
    ASSERT_NE(w, nullptr);
    GM_OBJ_WORK& o = w->gmk.com.obj;
    EXPECT_EQ(gmGmkPressWallActive(), &o);
    EXPECT_EQ(o.pos.y, 172 * kPx);  // 2 x 64 px up
    EXPECT_EQ(w->height, 128 * kPx);
    EXPECT_EQ(o.pos.z, 223 * kPx);
    // One pixel short of the wall, so it must stay hidden, still and without a collision owner.
    gmObjSys.camPos.x = 399 * kPx;
    frames(5);
    EXPECT_TRUE(o.dispFlags & GM_DISP_HIDDEN);
    EXPECT_EQ(o.pos.x, 400 * kPx);
    EXPECT_EQ(w->gmk.com.collBlock.owner, nullptr);
    gmObjSys.camPos = GM_OBJ_POINT{400 * kPx, 40 * kPx};
    frame();
    EXPECT_FALSE(o.dispFlags & GM_DISP_HIDDEN);
    const GM_OBJ_COLL_BLOCK& b = w->gmk.com.collBlock;
    EXPECT_EQ(b.owner, &o);
    // The block reaches from -192 to 0, which puts its right face on the wall's own x.
    EXPECT_EQ(b.left, -192);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.width, 192);
    EXPECT_EQ(b.height, 256);
    EXPECT_TRUE(called("own cue MovingWall"));
    EXPECT_EQ(gmkCalls.pad.left, 16384);
    EXPECT_EQ(gmkCalls.pad.duration, 60.0f);
    EXPECT_EQ(count("child object"), 2);  // the caps
    EXPECT_EQ(o.pos.x, 402 * kPx);        // 2 px a frame from the first frame
    EXPECT_EQ(o.pos.y, 40 * kPx);         // held at the screen's top
    frames(10);
    EXPECT_EQ(o.pos.x, 422 * kPx);
}

TEST_F(PressWall, ASpeedMarkWithSpeedZeroStopsIt) {
    GM_GMK_PRESS_WALL_WORK* w = makeWall(100, 20, 0);
    ASSERT_NE(w, nullptr);
    // On a mark, zero speed means stop, whereas a zero in the wall's own record gives the default
    // speed.
    GM_OBJ_WORK* mark =
        gmGmkPressWallTriggerCreate(record(191, 0, 0, 0, 0, 0), 300 * kPx, 200 * kPx, 0);
    ASSERT_NE(mark, nullptr);
    gmObjSys.camPos.x = 100 * kPx;
    frames(3);
    EXPECT_EQ(w->speed, 8192);
    player_->obj.pos.x = 299 * kPx;
    frames(2);
    EXPECT_EQ(w->speed, 8192);  // not crossed yet
    player_->obj.pos.x = 300 * kPx;
    frame();
    EXPECT_EQ(w->speed, 0);
    EXPECT_TRUE(mark->objFlags & (GM_OBJ_KILL | GM_OBJ_DEAD));
    // The stop cue needs one more frame, as the mark only sets the speed to 0.
    frame();
    EXPECT_TRUE(called("cue MovingWall3"));
    EXPECT_GE(count("zone effect 47 zone 2"), 4);
}

TEST_F(PressWall, AStopMarkClampsItExactly) {
    gsGameStatus.stageId = 13;  // the fourth zone: it stays where it stops
    // At 3 px a frame from 100 the wall would step from 130 to 133, so landing on 131 proves the
    // clamp and not a lucky multiple.
    GM_GMK_PRESS_WALL_WORK* w = makeWall(100, 30, 0);
    ASSERT_NE(w, nullptr);
    GM_OBJ_WORK& o = w->gmk.com.obj;
    GM_OBJ_WORK* mark = gmGmkPressWallMarkerCreate(record(190), 131 * kPx, 200 * kPx, 0);
    ASSERT_NE(mark, nullptr);
    gmObjSys.camPos.x = 100 * kPx;
    frames(20);
    EXPECT_EQ(o.pos.x, 131 * kPx);
    EXPECT_EQ(w->speed, 0);
    EXPECT_TRUE(called("cue MovingWall4"));
    EXPECT_EQ(count("child object"), 4);  // the fourth zone's parts
}

TEST_F(PressWall, InTheFourthZoneAHitBacksItOffAndItComesAgainOver64Frames) {
    gsGameStatus.stageId = 13;
    GM_GMK_PRESS_WALL_WORK* w = makeWall(100, 10, 0);
    ASSERT_NE(w, nullptr);
    GM_OBJ_WORK& o = w->gmk.com.obj;
    gmObjSys.camPos.x = 100 * kPx;
    frame();
    ASSERT_FALSE(o.objFlags & GM_OBJ_NO_HIT_RECTS);
    GM_HIT_RECT& press = w->gmk.com.rectAtk;
    EXPECT_EQ(press.x0, -16);
    EXPECT_EQ(press.y1, 192);
    ASSERT_NE(press.onAttack, nullptr);
    // Calls the attack handler directly, so the test needs no real overlap between the wall and
    // the player.
    press.onAttack(&press, &player_->rects[0]);
    // The boxes go off within the handler itself, before the next frame runs.
    EXPECT_TRUE(o.objFlags & GM_OBJ_NO_HIT_RECTS);
    std::vector<FX32> trace;
    for (int i = 0; i < 140; ++i) {
        frame();
        trace.push_back(w->curSpeed);
        // The loop ends on the frame the boxes return; the limit of 140 only stops it if they
        // never do.
        if (i > 0 && !(o.objFlags & GM_OBJ_NO_HIT_RECTS))
            break;
    }
    // The move sees the hit; 64 frames down by 64 a frame, then 64 back up.
    ASSERT_EQ(trace.size(), 129u);  // the boxes come back with full speed
    // The first frame after the hit still has full speed; the drop of 64 a frame begins with the
    // next, so entry 63 is 4096 - 63 x 64 = 64.
    EXPECT_EQ(trace[0], 4096);
    EXPECT_EQ(trace[1], 4096 - 64);
    EXPECT_EQ(trace[63], 64);
    EXPECT_EQ(trace[64], 0);
    EXPECT_EQ(trace[65], 64);
    EXPECT_EQ(trace[128], 4096);
}

TEST_F(PressWall, AStopMarkWithoutAWallInTheWaterZoneMakesOneThatSettlesAtOnce) {
    GM_OBJ_WORK* mark =
        gmGmkPressWallMarkerCreate(record(190, 0, 0, 0, 20, 0), 500 * kPx, 300 * kPx, 0);
    ASSERT_NE(mark, nullptr);
    // Asked before any frame has run, so creating the mark must itself have made the wall.
    GM_OBJ_WORK* w = gmGmkPressWallActive();
    ASSERT_NE(w, nullptr);
    frames(3);
    // The camera is still at x 0, so this wall shows without waiting for the screen's edge.
    EXPECT_FALSE(w->dispFlags & GM_DISP_HIDDEN);
    EXPECT_FALSE(called("own cue MovingWall"));  // silent
    EXPECT_TRUE(called("cue MovingWall3"));
    EXPECT_EQ(count("zone effect 47 zone 2"), 5);  // the first frame's puff, then four
    EXPECT_EQ(reinterpret_cast<GM_GMK_PRESS_WALL_WORK*>(w)->speed, 0);
}

}  // namespace
