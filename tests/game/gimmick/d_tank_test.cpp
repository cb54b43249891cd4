// The floating tank: the tilt by the stick and its limits, the cues and
// splashes of a quiet tank, the water pumped only while tilted toward its
// side, the hurt player held again on landing, the break, and the room's
// dark quads.
#include <cstdlib>
#include <string>

#include "game/gimmick/gm_gmk_d_tank.h"
#include "game/include/gm_obj_sys.h"
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Lands a tank on the harness floor, puts the player afloat in it and then steers it through the
// player's stick, state and position. The tank moves between its float, slosh and after-break
// procedures, and the tests read the current one from stateProc. Water, quads, cues and player
// reactions are recorded by the harness, so most checks compare those records with the tank's
// tilt. Flag 0x2000 in gmMainWork is shared state that a break sets and the tank's release clears.
constexpr FX32 kPx = 4096;

class DTank : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        fillFamily(&gmGmkDTankFamily, 3);
        gsGameStatus.stageId = 10;  // a water-zone stage
        // The tank works on a water task, so the harness is told that one exists, with its target
        // starting at zero.
        gmkCalls.waterTask = true;
        gmkCalls.water.target = 0.0f;
    }
    void TearDown() override {
        gmGmkDTankFamily.set = GM_MODEL_SET{};
        GimmickHarness::TearDown();
    }
    // A tank standing on the floor with the player floating in it (side 0).
    GM_GMK_DTANK_WORK* floating() {
        // The player has to be far enough to the left when the tank is made: 150 px works here,
        // while 100 px is refused in the first test.
        player_ = makeTestPlayer(250, 200);
        auto* w = reinterpret_cast<GM_GMK_DTANK_WORK*>(
            gmGmkDTankCreate(record(217), 400 * kPx, 230 * kPx, 0));
        if (w == nullptr)
            return nullptr;
        // The limit of 120 frames keeps a tank that never lands from hanging the run; callers
        // check the ground flag where they rely on it.
        for (int i = 0; i < 120 && !(w->gmk.com.obj.moveFlags & GM_MOVE_ON_GROUND); ++i)
            frame();  // lands
        // The water level is set only after the landing, and one more frame lets the tank act on
        // it. On return it is floating and has held the player once.
        gmMainWork.waterLevel = 100;
        frame();
        return w;
    }
    int count(const std::string& what) const {
        int n = 0;
        for (const std::string& c : gmkCalls.calls)
            n += c == what;
        return n;
    }
    GM_PLY_WORK* player_ = nullptr;
};

TEST_F(DTank, ItIsNotMadeOncePlayerIsPastIt) {
    makeTestPlayer(300, 200);
    GM_MAP_EVENT_REC* r = record(217);
    EXPECT_EQ(gmGmkDTankCreate(r, 400 * kPx, 230 * kPx, 0), nullptr);
    // 0xFF in x is how a record is marked, as the refused dash sign shows. Leaving it unmarked
    // keeps the tank available for a later attempt.
    EXPECT_NE(r->x, 0xFF) << "declined without marking its record";
}

TEST_F(DTank, SetUpWritesTheWaterAndTheReleaseGivesTheBackStrip) {
    GM_GMK_DTANK_WORK* w = floating();
    ASSERT_NE(w, nullptr);
    // The anchor lies 64 px to the right of the position the tank was made at.
    EXPECT_EQ(w->anchorX, 464 * kPx);
    EXPECT_EQ(gmkCalls.water.backDrawn, 0);
    EXPECT_EQ(w->gmk.com.obj.stateProc, &gmGmkDTankFloat);
    EXPECT_EQ(reactions("gmPlyHoldInTank"), 1);
    // Raised by hand, because this tank never broke and the release could not otherwise be seen to
    // clear it.
    gmMainWork.flags |= 0x2000;
    w->gmk.com.obj.objFlags |= GM_OBJ_DEAD;
    frames(2);
    EXPECT_EQ(gmkCalls.water.backDrawn, 1);
    EXPECT_EQ(gmMainWork.flags & 0x2000, 0u);
}

TEST_F(DTank, TheStickTiltsBeyondItsDeadZoneUpToTheLimit) {
    GM_GMK_DTANK_WORK* w = floating();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->gmk.com.obj.moveFlags & GM_MOVE_ON_GROUND);
    player_->analogX[0] = 8192;  // inside the dead zone
    frames(10);
    EXPECT_EQ(w->tilt, 0);
    EXPECT_EQ(w->stickCount, 0);
    player_->analogX[0] = -20000;  // backward for side 0: no water
    frames(5);
    // Five frames reach -180, which is 36 a frame on average.
    EXPECT_EQ(w->tilt, -180);
    EXPECT_TRUE(gmkZone3.waterMoves.empty());
    player_->analogX[0] = 20000;
    int32_t most = 0;
    // Stops early if the tank leaves its float procedure, so the largest tilt is taken from
    // floating frames only.
    for (int i = 0; i < 300 && w->gmk.com.obj.stateProc == &gmGmkDTankFloat; ++i) {
        frame();
        most = std::max(most, std::abs(w->tilt));
    }
    // 5461 is 0x1555, about 30 degrees with 0x10000 to the full turn.
    EXPECT_EQ(most, 5461);
    EXPECT_FALSE(gmkZone3.waterMoves.empty()) << "tilted toward its side it pumps";
    // Cues and splashes only while quiet: counts 19, 39, ... while |tilt| < 0x1555.
    EXPECT_GT(count("cue Fluid1"), 0);
    EXPECT_GT(count("zone effect 10 zone 2"), 0);
    const int cues = count("cue Fluid1");
    // A quiet tank would give its cue every 20 frames, so 60 frames would add three.
    frames(60);
    EXPECT_EQ(count("cue Fluid1"), cues) << "at the limit the tank is silent";
}

TEST_F(DTank, AHurtPlayerSloshesAndIsHeldAgainOnLanding) {
    GM_GMK_DTANK_WORK* w = floating();
    ASSERT_NE(w, nullptr);
    // Writing stateId stands in for the hit, and setting it to 0 below for the landing; the second
    // hold shows that the player was let go in between.
    player_->stateId = GM_PLY_ST_HURT;
    frame();
    EXPECT_EQ(w->gmk.com.obj.stateProc, &gmGmkDTankSlosh);
    player_->stateId = 0;
    frame();
    EXPECT_EQ(w->gmk.com.obj.stateProc, &gmGmkDTankFloat);
    EXPECT_EQ(reactions("gmPlyHoldInTank"), 2);
}

TEST_F(DTank, OffTheGroundItBreaksAndThrowsThePlayer) {
    GM_GMK_DTANK_WORK* w = floating();
    ASSERT_NE(w, nullptr);
    // Lifted far above the floor as well as losing its ground flag, so that one frame of falling
    // does not set it down again.
    w->gmk.com.obj.pos.y = 100 * kPx;
    w->gmk.com.obj.moveFlags &= ~GM_MOVE_ON_GROUND;
    frame();
    EXPECT_EQ(w->gmk.com.obj.stateProc, &gmGmkDTankAfterBreak);
    // 0x10000 is 16 px a frame.
    EXPECT_EQ(player_->obj.vel.x, 0x10000);
    EXPECT_TRUE(called("cue Fluid2"));
    bool burst = false;
    // Compares only the beginning of the entry, because the position that follows depends on where
    // the tank was.
    for (const std::string& c : gmkCalls.calls)
        burst |= c.rfind("spawn 335 ", 0) == 0;
    EXPECT_TRUE(burst);
    EXPECT_TRUE(gmMainWork.flags & 0x2000);
}

TEST_F(DTank, TheFiveDarkQuadsAroundTheRoom) {
    GM_GMK_DTANK_WORK* w = floating();
    ASSERT_NE(w, nullptr);
    gmObjSys.viewW = 640;
    gmObjSys.viewH = 360;
    w->gmk.com.obj.pos.x = 400 * kPx;
    w->gmk.com.obj.pos.y = 240 * kPx;
    // Ten px off the tank's own y, so that mixing up the two would show. The first quad is centred
    // on the tank, -240 + 616 = 376 and -240 - 616 = -856, while the second starts from the
    // anchor, -230 + 616 = 386.
    w->anchorY = 230 * kPx;
    gmkZone3.quads.clear();
    gmGmkDTankDraw(&w->gmk.com.obj);
    // Anchor (464, 230): L = 320, B = -64 - 256 = -320, T = -224; W = 896, H = 616.
    const GimmickQuad want[5] = {{400, 376, 1296, -856},
                                 {320, 386, 1360, -224},
                                 {-432, -320, 1360, -936},
                                 {-728, 386, 168, -320},
                                 {384, -224, 1280, -320}};
    ASSERT_EQ(gmkZone3.quads.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(gmkZone3.quads[i].x0, want[i].x0) << i;
        EXPECT_EQ(gmkZone3.quads[i].y0, want[i].y0) << i;
        EXPECT_EQ(gmkZone3.quads[i].x1, want[i].x1) << i;
        EXPECT_EQ(gmkZone3.quads[i].y1, want[i].y1) << i;
    }
}

}  // namespace
