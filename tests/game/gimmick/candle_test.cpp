// The candles: two weighed candles light their glow area only together,
// the burn time and its restart, the snuffer's one-pass mark, the light
// trigger and the light-level trigger's limits.
#include "game/gimmick/gm_gmk_candle.h"
#include "game/player/gm_ply_efx.h"
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

// Drives candles, a glow area and the two kinds of trigger through whole harness frames and reads
// the result from shared state. Objects whose records carry the same id byte meet in one switch
// entry, where lit candles add their weight and the glow area looks for enough of it. The tests
// fake a touch with userFlags bit 0x2 and read bit 0x1 as lit. Creation order matters, because an
// object made later sees in the same frame what an earlier one changed.
constexpr FX32 kPx = 4096;

class Candle : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        fillFamily(&gmGmkCandleFamily, 1);
        gsGameStatus.stageId = 9;
        // The player starts 800 px from the candles at x 100, so nothing is touched unless a test
        // sets the bit or makes a player nearer.
        makeTestPlayer(900, 100);
    }
    void TearDown() override {
        // The family is a global that SetUp filled, so it is emptied by hand; otherwise its set
        // would still be there after the test.
        gmGmkCandleFamily.set = GM_MODEL_SET{};
        GimmickHarness::TearDown();
    }
    // The last two record bytes are the weight and the burn time in units of 30 frames: burn 2
    // goes out after 60 frames, and burn 0 means no limit.
    GM_GMK_CANDLE_WORK* stick(uint8_t id, uint8_t weight, uint8_t burn, int32_t x = 100) {
        return reinterpret_cast<GM_GMK_CANDLE_WORK*>(
            gmGmkCandleStickCreate(record(297, 0, id, 0, weight, burn), x * kPx, 200 * kPx, 0));
    }
    static void touch(GM_GMK_CANDLE_WORK* c) { c->gmk.com.obj.userFlags |= 0x2; }
    static bool lit(const GM_GMK_CANDLE_WORK* c) { return c->gmk.com.obj.userFlags & 0x1; }
};

TEST_F(Candle, TwoWeighedCandlesLightTheirAreaOnlyTogether) {
    // One weight of 8 leaves the area dark and 8 + 8 = 16 lights it. The burn times differ so that
    // a goes out first while b, with 120 frames, outlasts the whole fade.
    GM_GMK_CANDLE_WORK* a = stick(5, 8, 2);
    GM_GMK_CANDLE_WORK* b = stick(5, 8, 4);
    auto* glow = reinterpret_cast<GM_GMK_GLOW_AREA_WORK*>(
        gmGmkCandleGlowAreaCreate(record(312, 0, 5, 0, 2, 1), 120 * kPx, 150 * kPx, 0));
    ASSERT_TRUE(a && b && glow);
    touch(a);
    frames(3);
    EXPECT_TRUE(lit(a));
    EXPECT_TRUE(called("cue CandleStick"));
    EXPECT_TRUE(called("zone effect 16 zone 2"));
    EXPECT_EQ(glow->brightness, 0);
    touch(b);
    // Brightness climbs to 32 and stops there, so 40 frames leave a margin while a, lit about 43
    // frames by now, is still short of its 60.
    frames(40);
    EXPECT_EQ(glow->brightness, 32);
    // a goes out at 60 frames: from then the area fades over 32 frames.
    while (lit(a))
        frame();
    EXPECT_TRUE(lit(b));
    EXPECT_EQ(glow->brightness, 31) << "the area after the candle sees it in the same frame";
    frames(15);
    EXPECT_EQ(glow->brightness, 16);
    frames(16);
    EXPECT_EQ(glow->brightness, 0);
    EXPECT_EQ(gmGmkSwitchEntry(5)->weight, 8);
}

TEST_F(Candle, AnAlwaysLitAreaGlowsFromItsFirstFrameAndDrawsByThePlayer) {
    makeTestPlayer(150, 150);
    // Id 0xFF needs no candle and skips the fade-in. Size bytes 4 and 2 mean 256 x 128 px, so the
    // glow is drawn at the centre, 128 and 64 px in, with y negated.
    auto* glow = reinterpret_cast<GM_GMK_GLOW_AREA_WORK*>(
        gmGmkCandleGlowAreaCreate(record(312, 0, 0xFF, 0, 4, 2), 100 * kPx, 100 * kPx, 0));
    ASSERT_NE(glow, nullptr);
    frame();
    EXPECT_EQ(glow->brightness, 32);
    gmkZone3.glows.clear();
    glow->com.obj.drawProc2(&glow->com.obj);
    ASSERT_EQ(gmkZone3.glows.size(), 1u);
    const GimmickGlow& g = gmkZone3.glows[0];
    EXPECT_EQ(g.kind, 255);
    EXPECT_EQ(g.x, 100 + 128);
    EXPECT_EQ(g.y, -100 - 64);
    EXPECT_FLOAT_EQ(g.scaleX, 256.0f / 176.0f);
    EXPECT_EQ(g.alpha, 255);
    gmMainWork.player->pos.x = 5000 * kPx;  // far beyond the window
    // The count staying at 1 shows that this draw added nothing, since the list is not cleared in
    // between.
    glow->com.obj.drawProc2(&glow->com.obj);
    EXPECT_EQ(gmkZone3.glows.size(), 1u);
}

TEST_F(Candle, ARetouchRestartsTheBurnTime) {
    GM_GMK_CANDLE_WORK* c = stick(2, 16, 1);  // 30 frames
    touch(c);
    frames(20);
    touch(c);
    frames(20);
    EXPECT_TRUE(lit(c)) << "40 frames after the first touch, 20 after the second";
    // Now 35 frames after the second touch, past the 30 of burn 1.
    frames(15);
    EXPECT_FALSE(lit(c));
    EXPECT_EQ(gmGmkSwitchEntry(2)->weight, 0);
}

TEST_F(Candle, TheSnuffersMarkPutsOutEveryCandleOfItsEntryInOnePass) {
    // One candle is made before the snuffer and one after it, so the mark has to last a full pass
    // over the objects to reach both.
    GM_GMK_CANDLE_WORK* before = stick(7, 8, 0, 100);
    GM_OBJ_WORK* snuffer =
        gmGmkCandleTriggerCreate(record(300, 0, 7, 0, 16, 16), 300 * kPx, 180 * kPx, 0);
    GM_GMK_CANDLE_WORK* after = stick(7, 8, 0, 200);
    GM_OBJ_WORK* light =
        gmGmkCandleTriggerCreate(record(301, 0, 7, 0, 16, 16), 500 * kPx, 180 * kPx, 0);
    ASSERT_TRUE(before && snuffer && after && light);
    touch(before);
    touch(after);
    light->userFlags |= 0x2;
    frames(200);
    EXPECT_TRUE(lit(before) && lit(after)) << "no burn time: they burn until snuffed";
    // The two candles give 8 + 8 and the touched light trigger the other 16.
    EXPECT_EQ(gmGmkSwitchEntry(7)->weight, 32);
    // The player walks into the snuffer's box and stays there.
    makeTestPlayer(308, 188);
    frames(4);
    EXPECT_FALSE(lit(before));
    EXPECT_FALSE(lit(after));
    EXPECT_EQ(gmGmkSwitchEntry(7)->weight, 0);
    EXPECT_EQ(gmGmkSwitchEntry(7)->timer, 0);
    // Lit again while the player stays inside: the mark does not come back.
    touch(before);
    touch(after);
    frames(10);
    EXPECT_TRUE(lit(before) && lit(after));
}

TEST_F(Candle, ALevelTriggerStaysWithinTheLightRange) {
    gmPlyPostEfLightTarget = 0;
    GM_OBJ_WORK* up =
        gmGmkCandleTriggerCreate(record(313, 1, 0, 0, 16, 16), 100 * kPx, 100 * kPx, 0);
    GM_OBJ_WORK* down =
        gmGmkCandleTriggerCreate(record(313, 0, 0, 0, 16, 16), 200 * kPx, 100 * kPx, 0);
    ASSERT_TRUE(up && down);
    // Three raises in a row must not carry the target past 256. One lowering then takes it down to
    // 0, and a second one must leave it there.
    for (int i = 0; i < 3; ++i) {
        up->userFlags |= 0x2;
        frame();
    }
    EXPECT_EQ(gmPlyPostEfLightTarget, 256);
    down->userFlags |= 0x2;
    frame();
    EXPECT_EQ(gmPlyPostEfLightTarget, 0);
    down->userFlags |= 0x2;
    frame();
    EXPECT_EQ(gmPlyPostEfLightTarget, 0);
    // The target is a global that this fixture does not reset, so the full level is put back by
    // hand.
    gmPlyPostEfLightTarget = 256;
}

}  // namespace
