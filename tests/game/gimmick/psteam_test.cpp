// The steam vents: the launch on every frame of contact with one cue per
// contact, the transforming player, the reach by power, the default speed,
// the continuous vent's screen effects, and periodic vents that keep the
// clock whenever they are made.
#include <string>

#include "game/gimmick/gm_gmk_psteam.h"
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

constexpr FX32 kPx = 4096;

class PSteam : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        fillFamily(&gmGmkPSteamFamily, 13);
        gsGameStatus.stageId = 13;
        gmMainWork.frameCount = 0;
        script([](int k) { gmMainWork.frameCount = k; });
    }
    void TearDown() override {
        gmGmkPSteamFamily.set = GM_MODEL_SET{};
        GimmickHarness::TearDown();
    }
    GM_GMK_PSTEAM_WORK* make(uint16_t type, uint16_t flags, uint8_t speed, uint8_t period,
                             int32_t x = 300, int32_t y = 200) {
        GM_MAP_EVENT_REC* r = record(type, flags, 0, 0, speed, period);
        GM_OBJ_WORK* obj = nullptr;
        switch (type) {
            case 218: obj = gmGmkPSteamCreateUp(r, x * kPx, y * kPx, 0); break;
            case 219: obj = gmGmkPSteamCreateRight(r, x * kPx, y * kPx, 0); break;
            case 220: obj = gmGmkPSteamCreateDown(r, x * kPx, y * kPx, 0); break;
            default: obj = gmGmkPSteamCreateLeft(r, x * kPx, y * kPx, 0); break;
        }
        return reinterpret_cast<GM_GMK_PSTEAM_WORK*>(obj);
    }
    int count(const std::string& what) const {
        int n = 0;
        for (const std::string& c : gmkCalls.calls)
            n += c == what;
        return n;
    }
};

TEST(PSteamPower, FromTheFlags) {
    EXPECT_EQ(gmGmkPSteamPower(0), 1);
    EXPECT_EQ(gmGmkPSteamPower(1), 0);
    EXPECT_EQ(gmGmkPSteamPower(2), 2);
    EXPECT_EQ(gmGmkPSteamPower(3), 1);
}

TEST_F(PSteam, TheReachFollowsThePowerAndTheNarrowSideStays) {
    const struct {
        uint16_t type, flags;
        int16_t x0, y0, x1, y1;
    } cases[] = {
        {218, 0, -8, -96, 8, 0}, {218, 1, -8, -64, 8, 0}, {218, 2, -8, -128, 8, 0},
        {219, 1, 0, -8, 64, 8},  {220, 2, -8, 0, 8, 128}, {221, 0, -96, -8, 0, 8},
    };
    for (const auto& c : cases) {
        GM_GMK_PSTEAM_WORK* w = make(c.type, c.flags, 0, 0);
        ASSERT_NE(w, nullptr);
        frame();
        const GM_HIT_RECT& r = w->gmk.com.rectTouch;
        EXPECT_EQ(r.x0, c.x0) << c.type << " " << c.flags;
        EXPECT_EQ(r.y0, c.y0) << c.type << " " << c.flags;
        EXPECT_EQ(r.x1, c.x1) << c.type << " " << c.flags;
        EXPECT_EQ(r.y1, c.y1) << c.type << " " << c.flags;
        w->gmk.com.obj.objFlags |= GM_OBJ_DEAD;
        frames(2);
    }
}

TEST_F(PSteam, AContinuousVentLaunchesEveryFrameWithOneCuePerContact) {
    GM_PLY_WORK* p = makeTestPlayer(300, 150);
    p->obj.postProc = nullptr;  // held in the jet
    GM_GMK_PSTEAM_WORK* w = make(218, 0, 0, 0);
    ASSERT_NE(w, nullptr);
    frames(6);
    EXPECT_GE(reactions("gmPlySteamLaunch"), 4);
    const GM_PLY_REACT_CALL* launch = lastReaction();
    ASSERT_STREQ(launch->name, "gmPlySteamLaunch");
    EXPECT_EQ(launch->args[0], 0);
    EXPECT_EQ(launch->args[1], -61440);  // byte 2 of 0: 15 px a frame
    EXPECT_EQ(count("cue Steam"), 1);
    EXPECT_EQ(count("child object"), 0);  // no base and no dial
    EXPECT_TRUE(called("effect 94"));     // the medium jet
    // Out of the box for a frame, then back: a second cue.
    p->obj.pos.x = 400 * kPx;
    frames(2);
    p->obj.pos.x = 300 * kPx;
    frames(2);
    EXPECT_EQ(count("cue Steam"), 2);
    // A transforming player is not launched.
    p->stateId = GM_PLY_ST_TRANSFORM;
    const int before = reactions("gmPlySteamLaunch");
    frames(4);
    EXPECT_EQ(reactions("gmPlySteamLaunch"), before);
}

TEST_F(PSteam, AContinuousVentAsksForTheScreenEffectEvery181Frames) {
    GM_GMK_PSTEAM_WORK* w = make(219, 0, 0, 0);
    ASSERT_NE(w, nullptr);
    frames(400);
    EXPECT_EQ(reactions("gmPlyRequestScreenEffect"), 3);  // frames 0, 181 and 362
}

TEST_F(PSteam, APeriodicVentTakesItsPhaseFromTheFrameCounter) {
    // Period 100 frames: the cycle is taken as 160 frames, 60 of steam.
    frames(77);
    GM_GMK_PSTEAM_WORK* quiet = make(218, 0, 0, 50, 300);
    ASSERT_NE(quiet, nullptr);
    frame();  // set up at frame 77: quiet, 160 - 77 = 83, then its first step
    EXPECT_EQ(quiet->timer, 84);
    EXPECT_TRUE(quiet->gmk.com.obj.objFlags & GM_OBJ_NO_HIT_RECTS);
    EXPECT_EQ(count("child object"), 2);  // its base and dial
    EXPECT_NE(quiet->dial, nullptr);
    frames(112);  // to 30 frames into the next cycle
    GM_GMK_PSTEAM_WORK* steam = make(218, 0, 0, 50, 600);
    ASSERT_NE(steam, nullptr);
    frame();  // frame 160 + 30: steam, 100 x 30 / 60 = 50, less its step of 1
    EXPECT_EQ(steam->timer, 49);
    EXPECT_FALSE(steam->gmk.com.obj.objFlags & GM_OBJ_NO_HIT_RECTS);
    EXPECT_TRUE(called("effect 94"));
}

TEST_F(PSteam, TheQuietPhaseWarnsInItsLastQuarterAndTheSteamPhaseFollows) {
    GM_GMK_PSTEAM_WORK* w = make(218, 0, 0, 60, 300);  // period 120, step 2
    ASSERT_NE(w, nullptr);
    frame();  // frame 0: the end of a steam phase; quiet from 1
    ASSERT_EQ(w->timer, 1);
    int warned = -1;
    int steamed = -1;
    for (int i = 1; i < 200 && steamed < 0; ++i) {
        frame();
        if (warned < 0 && called("effect 92"))
            warned = w->timer;
        if (steamed < 0 && !(w->gmk.com.obj.objFlags & GM_OBJ_NO_HIT_RECTS))
            steamed = i;
    }
    EXPECT_EQ(warned, 90);  // three quarters of 120
    EXPECT_EQ(count("effect 92"), 3);
    EXPECT_EQ(steamed, 119);
    EXPECT_EQ(w->timer, 118);
    EXPECT_EQ(w->gmk.com.obj.pos.x, 300 * kPx);           // back at rest
    EXPECT_EQ(reactions("gmPlyRequestScreenEffect"), 1);  // as the quarter began
}

}  // namespace
