// Pad vibration over the real task list with a recording pad layer: the
// priority rule, the ramps, the pulse, the silencing by the pause, the option
// and the pads without motors.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/include/gs_game_status.h"
#include "game/stage/gm_pad_vib.h"
#include "tests/game/stage/stage_harness.h"

namespace {

// The pad layer's send function is replaced by one that appends each call to a global list, and
// the tests read the speeds from there. Starting a vibration can send at once, and after that each
// frame of the task list may send again. A frame without a call means that the motors keep their
// last speed.
struct Sent {
    int pad;
    uint16_t left;
    uint16_t right;
};
// The list is global because the hook is a plain function pointer and cannot carry the fixture
// with it.
std::vector<Sent> sent;
void record(int pad, uint16_t left, uint16_t right) { sent.push_back({pad, left, right}); }

class PadVib : public StageHarness {
protected:
    void SetUp() override {
        StageHarness::SetUp();
        sent.clear();
        saved_ = gmPadVibSend;
        gmPadVibSend = record;
        gsCurrentPad = 0;
        kyPad[0] = KY_PAD{};
        // Vibration works only while this status bit is set; the last test clears it to turn the
        // option off.
        gsGameStatus.statusFlag |= GS_STATUS_SAVE_IN_USE;
        gmMainWork.flags = 0;
        gmMainWork.suspended = 0;
    }
    void TearDown() override {
        // The kill comes before the real send function is put back, so whatever it sends still
        // goes to the recorder.
        gmPadVibKill();
        gmPadVibSend = saved_;
        gsCurrentPad = -1;
        kyPad[0] = KY_PAD{};
        StageHarness::TearDown();
    }
    // The left motor's speed sent in each of the next n frames (-1: none sent).
    std::vector<int> run(int n) {
        std::vector<int> speeds;
        for (int i = 0; i < n; ++i) {
            // Emptying the list before each frame separates a frame that sent nothing (-1) from
            // one that sent a stop (0).
            sent.clear();
            frame();
            speeds.push_back(sent.empty() ? -1 : sent.back().left);
        }
        return speeds;
    }
    void (*saved_)(int, uint16_t, uint16_t) = nullptr;
};

TEST_F(PadVib, TheCreateEnablesThePadAndStopsItsMotors) {
    gmPadVibCreate();
    ASSERT_NE(gmPadVibGetWork(), nullptr);
    EXPECT_EQ(kyPad[0].vibrationEnabled, 1u);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().left, 0);
    // A duration of -1 marks the idle state, both after the creation and after a stop.
    EXPECT_EQ(gmPadVibGetWork()->duration, -1.0f);
    gmPadVibKill();
    EXPECT_EQ(gmPadVibGetWork(), nullptr);
    EXPECT_EQ(kyPad[0].vibrationEnabled, 0u);
}

TEST_F(PadVib, AHigherRunningPriorityRefusesAStartButTypeZeroAlwaysStops) {
    struct Case {
        uint32_t type;
        uint32_t priority;
        bool replaces;
    };
    // The running vibration has priority 2: a start with 1 is refused, an equal or higher one
    // takes over, and the off type gets through even with 0.
    const Case cases[] = {{GM_PAD_VIB_CONSTANT, 1, false},
                          {GM_PAD_VIB_CONSTANT, 2, true},
                          {GM_PAD_VIB_PULSE, 3, true},
                          {GM_PAD_VIB_OFF, 0, true}};
    gmPadVibCreate();
    for (const Case& c : cases) {
        gmPadVibStart(GM_PAD_VIB_CONSTANT, 2, 1000, 1000, 100.0f, 0, 0, 0);
        gmPadVibStart(c.type, c.priority, 3000, 3000, 50.0f, 0, 0, 10.0f);
        GM_PAD_VIB_WORK* w = gmPadVibGetWork();
        EXPECT_EQ(w->type, c.replaces ? c.type : GM_PAD_VIB_CONSTANT)
            << c.type << "/" << c.priority;
        if (c.type == GM_PAD_VIB_OFF) {
            EXPECT_EQ(w->duration, -1.0f);
            EXPECT_EQ(sent.back().left, 0);
        }
        gmPadVibStart(GM_PAD_VIB_OFF, 0, 0, 0, 0, 0, 0, 0);
        // The priority is cleared by hand so that no row inherits it: a leftover 3 from the pulse
        // would refuse the next row's start with 2.
        w->priority = 0;
    }
}

TEST_F(PadVib, FadesPulsesAndTheEndOfADuration) {
    gmPadVibCreate();
    // Fade out over 20 of 60 frames: full for 40, then down to 0 and ended.
    gmPadVibStart(GM_PAD_VIB_FADE_OUT, 1, 20000, 20000, 60.0f, 20.0f, 0, 0);
    EXPECT_EQ(sent.back().left, 20000);
    // The start has already sent the value for time 0, so out[i] belongs to time i + 1. out[39] is
    // time 40 with 20 of 20 fade frames left, still full; out[40] has 19 left, giving 20000 * 19 /
    // 20 = 19000; out[59] is time 60, which ends it.
    std::vector<int> out = run(61);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(out[i], 20000) << i;
    EXPECT_EQ(out[40], 19000);  // 19 / 20
    EXPECT_EQ(out[58], 1000);
    EXPECT_EQ(out[59], 0);
    EXPECT_EQ(gmPadVibGetWork()->type, GM_PAD_VIB_OFF);
    EXPECT_EQ(gmPadVibGetWork()->priority, 0u);

    // Fade in over 3 frames, starting at rest: 1/3 of 1001 is 333.67 -> 334.
    gmPadVibStart(GM_PAD_VIB_FADE_IN, 1, 1001, 1001, 100.0f, 3.0f, 0, 0);
    EXPECT_EQ(sent.back().left, 0);
    // The second frame is 2/3 of 1001, 667.33, rounded to 667; from the third on the speed is
    // full.
    EXPECT_EQ(run(4), (std::vector<int>{334, 667, 1001, 1001}));

    // A pulse of period 10: 10 frames on (the start's frame among them), 10 off.
    gmPadVibStart(GM_PAD_VIB_PULSE, 1, 500, 500, 0.0f, 0, 0, 10.0f);
    // These 39 frames and the start's own make 40, two full cycles. The duration of 0 does not end
    // the pulse.
    std::vector<int> pulse = run(39);
    pulse.insert(pulse.begin(), sent.empty() ? -1 : 500);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(pulse[i], (i / 10) % 2 == 0 ? 500 : 0) << i;
}

TEST_F(PadVib, ThePauseStopsTheMotorsOnceAndTheClockStandsUntilItCloses) {
    gmPadVibCreate();
    gmPadVibStart(GM_PAD_VIB_FADE_OUT, 1, 20000, 20000, 30.0f, 10.0f, 0, 0);
    run(5);
    const float elapsed = gmPadVibGetWork()->elapsed;
    gmMainWork.flags |= GM_MAIN_PAUSED;
    // The stop is sent once on entering the pause and is not repeated while the pause lasts.
    EXPECT_EQ(run(4), (std::vector<int>{0, -1, -1, -1}));
    // Freezing on top of the pause is a new reason: one more stop.
    gmObjSys.flags |= GM_SYS_FROZEN;
    EXPECT_EQ(run(2), (std::vector<int>{0, -1}));
    EXPECT_EQ(gmPadVibGetWork()->elapsed, elapsed);
    gmObjSys.flags &= ~GM_SYS_FROZEN;
    gmMainWork.flags &= ~GM_MAIN_PAUSED;
    run(1);
    // Only the one frame after the pause is counted. At time 6 of 30 the fade over the last 10
    // frames has not begun, so the speed sent is the full 20000.
    EXPECT_EQ(gmPadVibGetWork()->elapsed, elapsed + 1.0f);
    EXPECT_EQ(gmPadVibGetWork()->flags & GM_PAD_VIB_SILENT, 0u);
    EXPECT_EQ(sent.back().left, 20000);
}

TEST_F(PadVib, WithTheOptionOffOrAPadWithoutMotorsNothingIsSent) {
    gsGameStatus.statusFlag &= ~GS_STATUS_SAVE_IN_USE;
    gmPadVibCreate();
    EXPECT_EQ(kyPad[0].vibrationEnabled, 0u);
    sent.clear();
    gmPadVibStart(GM_PAD_VIB_CONSTANT, 1, 9000, 9000, 30.0f, 0, 0, 0);
    EXPECT_EQ(gmPadVibGetWork()->type, GM_PAD_VIB_OFF);
    EXPECT_TRUE(sent.empty());
    gmPadVibKill();

    // The option is on again, so the pad is the only reason left for the silence.
    gsGameStatus.statusFlag |= GS_STATUS_SAVE_IN_USE;
    gsCurrentPad = 4;
    gmPadVibCreate();
    gmPadVibStart(GM_PAD_VIB_CONSTANT, 1, 9000, 9000, 30.0f, 0, 0, 0);
    run(3);
    EXPECT_TRUE(sent.empty());
}

}  // namespace
