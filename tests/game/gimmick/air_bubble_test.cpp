// Air-bubble spots: counting and emitting only under water, the intervals,
// the spot effect hidden above the surface, the bubble's rise, sway and pop,
// the breath (not for the super form, but the air timer resets either way),
// one take per bubble, and the gulp's flight to the player.
#include "game/include/gm_eff_obj.h"
#include "game/stage/gm_eff.h"
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

class AirBubble : public GimmickHarness {
protected:
    int bubbles() const {
        int n = 0;
        for (const std::string& c : gmkCalls.calls)
            n += c == "zone effect 2 zone 2";
        return n;
    }
    GM_OBJ_WORK* lastEffect() const {
        GM_OBJ_WORK* last = nullptr;
        for (GM_OBJ_WORK* o : live(5))
            last = o;
        return last;
    }
};

TEST_F(AirBubble, AboveTheWaterItNeitherCountsNorEmitsAndHidesItsEffect) {
    gmMainWork.waterLevel = 300;
    GM_OBJ_WORK* spot = gmGmkAirBubbleCreate(record(111, 0, 0, 0), 100 * kPixel, 200 * kPixel, 0);
    ASSERT_NE(spot, nullptr);
    GM_OBJ_WORK* fx = lastEffect();
    ASSERT_NE(fx, nullptr);
    frames(200);
    EXPECT_EQ(spot->work1, 0);
    EXPECT_EQ(bubbles(), 0);
    EXPECT_TRUE(fx->dispFlags & GM_DISP_HIDDEN);
    gmMainWork.waterLevel = 150;
    frame();
    EXPECT_FALSE(fx->dispFlags & GM_DISP_HIDDEN);
}

TEST_F(AirBubble, IntervalsAndTheStartDelay) {
    gmMainWork.waterLevel = 100;
    struct Row {
        uint8_t p0, p1;
        int frames;
        int expected;
    };
    // Delay p1 seconds (counted past 60 x p1), then a bubble whenever the
    // count is a multiple of the interval.
    const Row rows[] = {{0, 0, 60, 0},  {0, 0, 61, 1},  {0, 0, 121, 2}, {3, 0, 181, 1},
                        {3, 0, 361, 2}, {1, 1, 120, 0}, {1, 1, 121, 1}};
    for (const Row& r : rows) {
        gmkCalls.calls.clear();
        GM_OBJ_WORK* spot =
            gmGmkAirBubbleCreate(record(111, 0, r.p0, r.p1), 100 * kPixel, 200 * kPixel, 0);
        ASSERT_NE(spot, nullptr);
        frames(r.frames);
        EXPECT_EQ(bubbles(), r.expected) << int(r.p0) << "," << int(r.p1) << " " << r.frames;
        spot->objFlags |= GM_OBJ_DEAD;
        frames(2);
    }
}

TEST_F(AirBubble, TheBubbleRisesSwaysAndPopsAtTheSurface) {
    gmMainWork.waterLevel = 150;
    GM_OBJ_WORK* spot = gmGmkAirBubbleCreate(record(111, 0, 0, 0), 100 * kPixel, 200 * kPixel, 0);
    ASSERT_NE(spot, nullptr);
    frames(61);
    ASSERT_EQ(bubbles(), 1);
    GM_OBJ_WORK* bubble = lastEffect();
    ASSERT_NE(bubble, nullptr);
    auto* eff = reinterpret_cast<GM_EFF_OBJ*>(bubble);
    EXPECT_EQ(eff->rectDef.y0, 7);
    EXPECT_EQ(eff->rectDef.y1, 8);
    EXPECT_TRUE(eff->rectDef.flags & GM_RECT_CONTACT);
    EXPECT_TRUE(eff->rectAtk.flags & GM_RECT_DISABLED);
    EXPECT_EQ(bubble->pos.z, 256 * kPixel);
    EXPECT_EQ(bubble->vel.y, -2048);
    EXPECT_LT(bubble->vel.x, 0);
    // The sway turns below -2048 and comes back.
    FX32 least = 0;
    for (int i = 0; i < 40; ++i) {
        frame();
        least = bubble->vel.x < least ? bubble->vel.x : least;
    }
    EXPECT_EQ(least, -2048 - 128);
    EXPECT_GT(bubble->vel.x, 0);
    EXPECT_EQ(bubble->pos.y, 200 * kPixel - 41 * 2048);
    EXPECT_FALSE(called("zone effect 3 zone 2"));
    frames(64);  // past the surface, then the pop the frame after
    EXPECT_TRUE(called("zone effect 3 zone 2"));
}

TEST_F(AirBubble, ABreathResetsTheAirTimerOnceAndTheSuperFormKeepsItsState) {
    gmMainWork.waterLevel = 0;
    for (bool super : {false, true}) {
        gmPlyReactLog = GM_PLY_REACT_LOG{};
        gmkCalls.calls.clear();
        GM_PLY_WORK* player = makeTestPlayer(100, 170);
        if (super)
            player->plyFlags |= GM_PLY_FLAG_SUPER;
        player->airTimer = 500 * kPixel;
        GM_OBJ_WORK* spot =
            gmGmkAirBubbleCreate(record(111, 0, 0, 0), 100 * kPixel, 200 * kPixel, 0);
        ASSERT_NE(spot, nullptr);
        frames(130);
        EXPECT_EQ(player->airTimer, 0);
        EXPECT_EQ(reactions("gmPlyBreatheBubble"), super ? 0 : 1);
        int gulps = 0;
        for (const std::string& c : gmkCalls.calls)
            gulps += c == "zone effect 4 zone 2";
        EXPECT_EQ(gulps, 1);
        spot->objFlags |= GM_OBJ_DEAD;
        player->obj.objFlags |= GM_OBJ_DEAD;
        frames(30);
    }
}

TEST_F(AirBubble, TheGulpReachesItsPointInNFrames) {
    GM_PLY_WORK* player = makeTestPlayer(200, 300);
    GM_OBJ_WORK* gulp = gmEffCreateZoneEffect(4, nullptr, 2);
    ASSERT_NE(gulp, nullptr);
    gulp->pos = GM_OBJ_VEC{100 * kPixel, 200 * kPixel, 0};
    gulp->work1 = 10;  // n = 10 frames left
    gulp->stateProc = gmGmkAirBubbleGulp;
    frames(10);
    EXPECT_NEAR(gulp->pos.x, 204 * kPixel, 40);
    EXPECT_NEAR(gulp->pos.y, 290 * kPixel, 40);
    EXPECT_EQ(reactions("gmPlyBubbleEffect"), 5);
    frame();
    EXPECT_TRUE(gulp->objFlags & GM_OBJ_DEAD);
    (void)player;
}

}  // namespace
