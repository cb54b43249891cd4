// The card panels (timing, the stage-wide cycle and its state boundaries,
// the rising block, the triggered flip), the card block's homing hits and
// the card road that carries the player.
#include <string>

#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Panels take their state from the stage's frame counter, so a test picks a point in the cycle by
// writing frameCount before it creates a panel.
class Trump : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        for (GM_GMK_FAMILY& f : gmGmkTrumpStageFamilies)
            fillFamily(&f, 1);
        fillFamily(&gmGmkTrumpRoadFamily, 1);
        gmMainWork.frameCount = 0;
        // The stage's frame counter runs with the frames.
        script([](int) { ++gmMainWork.frameCount; });
    }
    // The low two bits of flags are the speed; 0x4 makes the panel wait for a rider, and 0x8 picks
    // the fast timings.
    GM_TRUMP_STAGE_WORK* panel(uint16_t flags, uint8_t slot, uint16_t type = 308) {
        return reinterpret_cast<GM_TRUMP_STAGE_WORK*>(
            gmGmkTrumpStageCreate(record(type, flags, slot), 300 * kPixel, 200 * kPixel, 0));
    }
};

// Speed 2 in slot 16: 180 + 90 + 74 + 30 = 374, and 374 x 15 / 32 = 175.3 gives phase 175. Speed 1
// in slot 0 comes to 449.5 and rounds up to 450.
TEST_F(Trump, DerivedTiming) {
    struct Case {
        int32_t speed, slot, a, c, p, phase;
    };
    // P = C + A + 74 + 30; phase = P x (31 - slot) / 32, rounded.
    const Case cases[] = {
        {0, 0, 300, 150, 554, 537}, {1, 0, 240, 120, 464, 450}, {2, 16, 180, 90, 374, 175},
        {3, 30, 120, 60, 284, 9},   {3, 31, 120, 60, 284, 0},
    };
    for (const Case& c : cases) {
        int32_t a, hid, p, ph;
        gmGmkTrumpStageDerive(c.speed, c.slot, gmTrumpStageTimings[0], &a, &hid, &p, &ph);
        EXPECT_EQ(a, c.a) << c.speed;
        EXPECT_EQ(hid, c.c) << c.speed;
        EXPECT_EQ(p, c.p) << c.speed;
        EXPECT_EQ(ph, c.phase) << c.speed << " slot " << c.slot;
    }
    // Fast: B 10, D 10.
    int32_t a, hid, p, ph;
    gmGmkTrumpStageDerive(3, 31, gmTrumpStageTimings[1], &a, &hid, &p, &ph);
    // A 120 and C 60 are the same as in the slow table; B and D shrink from 74 and 30 to 10 each.
    EXPECT_EQ(p, 60 + 120 + 10 + 10);
    // Slots clamp: -5 reads 0, 40 reads 31.
    EXPECT_EQ(panel(0, static_cast<uint8_t>(-5))->slot, 0);
    // The byte above is 0xFB, which is -5 only when read as signed; as 251 it would clamp to 31,
    // like this 40.
    EXPECT_EQ(panel(0, 40)->slot, 31);
}

TEST_F(Trump, StateBoundaries) {
    // Speed 3, slot 31: A 120, B 74, C 60, D 30, P 284, phase 0: t = counter mod P.
    struct Case {
        int32_t t;
        int32_t state;
        bool solid;
        // In state 1 the model stands at frame 6 after 60 frames and then gains 3.857143 a frame.
        // In state 3 it gains 2 a frame, so 38 at 19 and 40 at 20.
        float frame;
    };
    const Case cases[] = {
        {119, 0, true, 0},
        {120, 1, true, 0},
        {120 + 60, 1, true, 6},
        {120 + 63, 1, true, 3 * 3.857143f + 6},
        {120 + 64, 1, false, 4 * 3.857143f + 6},
        {120 + 73, 1, false, 13 * 3.857143f + 6},
        {194, 2, false, 0},
        {253, 2, false, 0},
        {254, 3, false, 0},
        {254 + 19, 3, false, 38},
        {254 + 20, 3, true, 40},
        {284, 0, true, 0},
    };
    // A panel created in mid-cycle must have the right state, block and model frame at once,
    // without having run the frames before.
    for (const Case& c : cases) {
        gmMainWork.frameCount = c.t;
        GM_TRUMP_STAGE_WORK* w = panel(3, 31);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->t, c.t % 284);
        EXPECT_EQ(w->state, c.state) << "t " << c.t;
        EXPECT_EQ(w->gmk.com.collBlock.owner != nullptr, c.solid) << "t " << c.t;
        EXPECT_FLOAT_EQ(w->gmk.model.curFrame, c.frame) << "t " << c.t;
        EXPECT_FLOAT_EQ(w->gmk.model.matFrame, c.frame) << "t " << c.t;
    }
    // The counter is read unsigned.
    gmMainWork.frameCount = -1;
    EXPECT_EQ(panel(3, 31)->t, gmGmkTrumpStageCycleTime(-1, 284, 0));
    // The expected value repeats the float steps instead of taking an integer remainder: a float
    // cannot hold every integer near 2 to the 32nd, so the two may differ.
    EXPECT_EQ(gmGmkTrumpStageCycleTime(-1, 284, 0),
              static_cast<int32_t>(4294967295.0f - zuTruncate(4294967295.0f / 284.0f) * 284.0f));
}

TEST_F(Trump, PanelsOfOneSlotMoveInStep) {
    GM_TRUMP_STAGE_WORK* a = panel(1, 7);
    frames(37);
    GM_TRUMP_STAGE_WORK* b = panel(1, 7, 315);
    // Speed 1 has a period of 464, so 500 frames pass through every state. The second panel, made
    // 37 frames later and of another type, may not lag.
    for (int i = 0; i < 500; ++i) {
        frame();
        ASSERT_EQ(a->t, b->t);
        ASSERT_EQ(a->state, b->state);
        ASSERT_EQ(a->gmk.model.curFrame, b->gmk.model.curFrame);
    }
}

TEST_F(Trump, ASolidPanelRisesAPixelAFrame) {
    // Into state 3 just before its block comes back (u = G - 1).
    gmMainWork.frameCount = 254 + 18;
    GM_TRUMP_STAGE_WORK* w = panel(3, 31);
    EXPECT_EQ(w->gmk.com.collBlock.height, 0);
    std::vector<int> heights;
    for (int i = 0; i < 20; ++i) {
        frame();
        heights.push_back(w->gmk.com.collBlock.height);
    }
    // u = 19: still off; from u = 20 on it grows from 1 to 17 and stays.
    EXPECT_EQ(heights[0], 0);
    // The growth runs on across the change to state 0: at heights[11] the counter is 284, t is 0
    // again and the block is 11 px high.
    for (int i = 1; i <= 17; ++i)
        EXPECT_EQ(heights[i], i) << i;
    EXPECT_EQ(heights[18], 17);
    EXPECT_EQ(heights[19], 17);
}

TEST_F(Trump, ATriggeredPanelFlipsAfterItsDelayEvenWhenLeft) {
    for (const bool fast : {false, true}) {
        GM_TRUMP_STAGE_WORK* w = panel(fast ? 0xC : 0x4, 0);
        GM_PLY_WORK* p = makeTestPlayer(300, 190);
        frames(3);
        EXPECT_EQ(w->delay, 0);
        w->gmk.com.collBlock.rider = &p->obj;
        frame();
        w->gmk.com.collBlock.rider = nullptr;  // the player left at once
        const int32_t delay = fast ? 25 : 60;
        EXPECT_EQ(w->delay, delay);
        // The delay is counted out although the rider has gone. Its last frame still shows the
        // resting state -1, and the flip starts one frame later with t = 1.
        frames(delay);
        EXPECT_EQ(w->state, -1);
        EXPECT_EQ(w->t, w->restTime);
        frame();
        EXPECT_EQ(w->state, 4);
        EXPECT_EQ(w->t, 1);
        EXPECT_NE(w->gmk.com.collBlock.owner, nullptr);
        // Out-run, then the second rate; the block goes at F.
        const int32_t e = fast ? 4 : 60;
        const int32_t f = fast ? 8 : 64;
        frames(e);
        EXPECT_FLOAT_EQ(w->gmk.model.curSpeed, fast ? 2.0f : 1.0f);
        // t is e + 1 here, so f - e - 2 more frames reach f - 1, the last solid one: 5 + 2 = 7
        // when fast. The next frame takes the block away.
        frames(f - e - 2);
        EXPECT_NE(w->gmk.com.collBlock.owner, nullptr);
        frame();
        EXPECT_EQ(w->gmk.com.collBlock.owner, nullptr);
        if (fast) {
            EXPECT_FLOAT_EQ(w->gmk.model.curSpeed, 2.0f + 3 * 0.01f);
        }
    }
}

TEST_F(Trump, OnlyHomingHitsCountAndTheThirdSpawnsTheRoad) {
    GM_OBJ_WORK* block =
        gmGmkTrumpRoadBlockCreate(record(295, 0, 2), 500 * kPixel, 200 * kPixel, 0);
    ASSERT_NE(block, nullptr);
    auto* w = reinterpret_cast<GM_TRUMP_ROAD_WORK*>(block);
    GM_PLY_WORK* p = makeTestPlayer(500, 200);
    GM_HIT_RECT& box = w->gmk.com.rectDef;
    EXPECT_EQ(box.immuneBits, 0xFFFD);
    for (const int32_t state : {GM_PLY_ST_JUMP, GM_PLY_ST_FALL, GM_PLY_ST_WALK}) {
        p->stateId = state;
        box.onDefend(&box, &p->rects[0]);
        frame();
    }
    EXPECT_EQ(w->hitsLeft, 3);
    p->stateId = GM_PLY_ST_HOMING;
    for (int hit = 1; hit <= 2; ++hit) {
        box.onDefend(&box, &p->rects[0]);
        frame();
        EXPECT_EQ(w->hitsLeft, 3 - hit);
        EXPECT_EQ(reactions("gmPlyReboundFromHit"), hit);
        // A counted hit moves the left edge of the hit box 16 px right, to 0 and then 16, while
        // the right edge of the touch box goes to 16 and then 32.
        EXPECT_EQ(box.x0, -16 + 16 * hit);
        EXPECT_EQ(w->gmk.com.rectTouch.x1, 16 * hit);
    }
    box.onDefend(&box, &p->rects[0]);
    frame();
    EXPECT_EQ(w->hitsLeft, 0);
    // The 2 from the block's own record is handed on to the road it spawns. The block then turns
    // its hit box off, so a fourth hit cannot count.
    EXPECT_TRUE(called("spawn 378 500,200 flags 0 2,0,0,0 0"));
    EXPECT_TRUE(called("cue Cards3"));
    EXPECT_EQ(box.flags & GM_RECT_ACTIVE, 0u);
    EXPECT_EQ(reactions("gmPlyRideCardRoad"), 1);
}

TEST_F(Trump, TheRoadCarriesThePlayerUntilItsPathEnds) {
    GM_MAP_EVENT_REC* rec = record(378, 0, 9);
    GM_OBJ_WORK* road = gmGmkTrumpRoadCreate(rec, 500 * kPixel, 200 * kPixel, 0);
    ASSERT_NE(road, nullptr);
    auto* w = reinterpret_cast<GM_TRUMP_ROAD_WORK*>(road);
    EXPECT_NE(road->objFlags & GM_OBJ_OUTLIVE_PARENT, 0u);
    EXPECT_TRUE(called("own cue Cards4"));
    EXPECT_EQ(w->snm.capture.count, 1);
    EXPECT_EQ(w->snm.capture.items[0].node, GM_TRUMP_ROAD_NODE);
    GM_PLY_WORK* p = makeTestPlayer(0, 0);
    EXPECT_EQ(gmGmkTrumpRoadAttachPlayer(&p->obj), 0) << "no holder";
    p->holder = road;
    // A captured node at (10, -20, 3) with a scale of 2.
    float* m = w->snm.capture.items[0].mtx;
    for (int i = 0; i < 16; ++i)
        m[i] = 0;
    m[0] = m[5] = m[10] = 2.0f;
    m[15] = 1;
    m[12] = 10, m[13] = -20, m[14] = 3;
    EXPECT_EQ(gmGmkTrumpRoadAttachPlayer(&p->obj), 1);
    // The translation in m[12] and m[13] is taken as pixels, untouched by the scale, and y changes
    // sign: -20 in the model is 20 px down on the map.
    EXPECT_EQ(p->obj.pos.x, 10 * kPixel);
    EXPECT_EQ(p->obj.pos.y, 20 * kPixel);
    EXPECT_NE(p->obj.dispFlags & GM_DISP_NO_FACING, 0u);
    // The path ends: the cue stops, the road folds and no longer carries.
    road->dispFlags |= GM_DISP_MOTION_END;
    gmkCalls.calls.clear();
    frame();
    EXPECT_TRUE(called("sound stop"));
    EXPECT_TRUE(called("sound record released"));
    // The holder still points at the road, so the folded road itself has to turn the player away.
    EXPECT_EQ(gmGmkTrumpRoadAttachPlayer(&p->obj), 0);
    // A holder that is not a road is never read as one.
    p->holder = &p->obj;
    EXPECT_EQ(gmGmkTrumpRoadAttachPlayer(&p->obj), 0);
}

TEST_F(Trump, TheRoadReleasesItsCueWhenTheStageEndsMidRide) {
    GM_OBJ_WORK* road = gmGmkTrumpRoadCreate(record(378), 500 * kPixel, 200 * kPixel, 0);
    ASSERT_NE(road, nullptr);
    gmkCalls.calls.clear();
    // The road is deleted with no motion end, so the removal itself must release the sound record.
    road->objFlags |= GM_OBJ_DEAD;
    frames(2);
    EXPECT_TRUE(called("sound record released"));
}

}  // namespace
