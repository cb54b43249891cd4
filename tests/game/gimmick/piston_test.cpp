// The pistons: the speed and cycle from the record, the stroke of exactly
// D with its overshoot correction, the cues at both ends, the impact when
// made in the far wait, the rod's stretch, and pistons made at different
// times keeping one place.
#include <string>

#include "game/gimmick/gm_gmk_piston.h"
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

constexpr FX32 kPx = 4096;

class Piston : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        fillFamily(&gmGmkPistonFamily, 2);
        gsGameStatus.stageId = 13;
        gmMainWork.frameCount = 0;
        // The clock from the frame the test chose as its start.
        script([this](int k) { gmMainWork.frameCount = k - base_; });
    }
    void TearDown() override {
        gmGmkPistonFamily.set = GM_MODEL_SET{};
        GimmickHarness::TearDown();
    }
    GM_GMK_PISTON_WORK* make(uint16_t type, uint16_t flags, uint8_t a, uint8_t d, uint8_t b,
                             int32_t x = 300) {
        GM_MAP_EVENT_REC* r = record(type, flags, a, d, 0, b);
        GM_OBJ_WORK* obj = type == 126 ? gmGmkPistonCreateUp(r, x * kPx, 200 * kPx, 0)
                                       : gmGmkPistonCreateDown(r, x * kPx, 200 * kPx, 0);
        return reinterpret_cast<GM_GMK_PISTON_WORK*>(obj);
    }
    int base_ = 0;
    int count(const std::string& what) const {
        int n = 0;
        for (const std::string& c : gmkCalls.calls)
            n += c == what;
        return n;
    }
};

TEST(PistonSpeed, FromTheFlags) {
    EXPECT_EQ(gmGmkPistonSpeed(0), 16384);
    EXPECT_EQ(gmGmkPistonSpeed(1), 16384 + 1024);
    EXPECT_EQ(gmGmkPistonSpeed(16), 32768);
    EXPECT_EQ(gmGmkPistonSpeed(17), 16384 - 1024);
    EXPECT_EQ(gmGmkPistonSpeed(31 | 0x80), 1024);
}

TEST_F(Piston, AStrokeCoversExactlyItsDistance) {
    const struct {
        uint8_t d;  // D = 2 x byte px
        int frames;
        int backStep;  // px taken back on the last frame
    } cases[] = {{64, 32, 0}, {65, 33, 2}};
    for (const auto& c : cases) {
        gmkCalls.calls.clear();
        base_ = frames_;
        // Down first, no waits: the stroke starts on the frame after the set-up.
        GM_GMK_PISTON_WORK* w = make(127, 0, 0, c.d, 0);
        ASSERT_NE(w, nullptr);
        GM_OBJ_WORK& o = w->gmk.com.obj;
        frame();  // the set-up
        std::vector<FX32> ys;
        for (int i = 0; i < c.frames; ++i) {
            frame();
            ys.push_back(o.pos.y);
        }
        EXPECT_EQ(ys.back(), (200 + 2 * c.d) * kPx) << int(c.d);
        EXPECT_EQ(ys[0], 208 * kPx);  // the first frame moves twice
        if (c.backStep != 0) {
            EXPECT_EQ(ys[c.frames - 2] - ys.back(), c.backStep * kPx);
        }
        EXPECT_EQ(count("cue Piston1"), 1);
        frame();
        EXPECT_EQ(count("cue Piston2"), 1);
        EXPECT_EQ(count("effect 51"), 1);
        o.objFlags |= GM_OBJ_DEAD;
        frames(2);
    }
}

TEST_F(Piston, BothStrokesSoundAndOnlyTheFarEndImpactsUnlessSilent) {
    for (const uint16_t flags : {0, 0x80}) {
        gmkCalls.calls.clear();
        base_ = frames_;
        GM_GMK_PISTON_WORK* w = make(126, flags, 5, 16, 5);  // A 10, D 32 px, B 10
        ASSERT_NE(w, nullptr);
        frames(gmGmkPistonCycleLength(w) * 2 + 1);
        EXPECT_EQ(count("cue Piston1"), 4) << flags;
        EXPECT_EQ(count("cue Piston2"), flags ? 0 : 2) << flags;
        EXPECT_EQ(count("effect 51"), flags ? 0 : 2) << flags;
        w->gmk.com.obj.objFlags |= GM_OBJ_DEAD;
        frames(2);
    }
}

TEST_F(Piston, MadeInTheFarWaitItImpactsAtOnceAndKeepsStepWithAnOlderOne) {
    GM_GMK_PISTON_WORK* old = make(126, 0, 20, 16, 10, 300);  // A 40, D 32 px, B 20, f 8
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(gmGmkPistonCycleLength(old), 20u + 16u + 40u);
    frames(33);  // places 0-32: the far wait runs from 28
    gmkCalls.calls.clear();
    GM_GMK_PISTON_WORK* late = make(126, 0, 20, 16, 10, 600);
    ASSERT_NE(late, nullptr);
    frame();
    EXPECT_EQ(count("cue Piston2"), 1);  // the late one's at once
    EXPECT_EQ(late->gmk.com.obj.pos.y, 168 * kPx);
    for (int i = 0; i < 200; ++i) {
        frame();
        EXPECT_EQ(late->gmk.com.obj.pos.y, old->gmk.com.obj.pos.y) << i;
    }
}

TEST_F(Piston, TheRodStretchesOnePerEightPixels) {
    GM_GMK_PISTON_WORK* w = make(127, 0, 0, 16, 50);  // D 32 px, a long rest
    ASSERT_NE(w, nullptr);
    frame();
    GM_OBJ_WORK* rod = nullptr;
    for (GM_OBJ_WORK* o : live(5))
        if (o->parent == &w->gmk.com.obj)
            rod = o;
    ASSERT_NE(rod, nullptr);
    EXPECT_EQ(rod->scale.y, 2 * 4096);  // 16 px from the anchor
    frames(120);
    bool atFar = false;
    for (int i = 0; i < 200 && !atFar; ++i) {
        frame();
        atFar = w->gmk.com.obj.pos.y == 232 * kPx;
    }
    ASSERT_TRUE(atFar);
    frame();
    EXPECT_EQ(rod->scale.y, 6 * 4096);  // 48 px: 2.0 + 32 / 8
}

TEST_F(Piston, ANegativeFarWaitCountsAsNone) {
    GM_GMK_PISTON_WORK* w = make(126, 0, static_cast<uint8_t>(-40), 0, 3);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->farWait, 0);
    EXPECT_EQ(gmGmkPistonCycleLength(w), 6u + 2u * 32u);
    frames(3 * 70);
    EXPECT_EQ(count("cue Piston2"), 3);
}

}  // namespace
