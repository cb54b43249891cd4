// The zone-2 boss act (stage 7) played closed-loop in the real program: from
// the title's new game into the act, every pad word then chosen by
// Zone2BossPlay from the play trace's last frame line, through the fight and
// onto the capsule into the act result. Two runs on the null device give the
// same trace, kept as a golden trace (every eighth frame); runs whose hero
// stops on his way in meet the boss at another point of its patrol and still
// beat it; a run on the gl device takes a screenshot of the fight.
#include <signal.h>

#include "tests/game/enemy/boss_run/boss_run.h"
#include "tests/game/enemy/boss_run/zone2_boss_play.h"
#include "tests/game/system/pad_answer.h"

namespace {

using namespace boss_run;

const BossAct kZone2Play = {7, 346, nullptr, 0, 0, "zone2_boss_play.trace", 1000, 1384};

class Zone2BossPlayRun : public BossRun {
protected:
    // One run answered by the controller from the first pad step's frame on,
    // except for `wait` frames with nothing pressed once the hero has got
    // past `waitAtX`: the trace up to kResultFrames frames into the act
    // result, or, with a shot, up to the pad frame `shotFrame` once the shot
    // is saved.
    std::string playOnce(const std::string& device, double waitAtX = 0, long wait = 0,
                         const std::string& shot = "", long shotFrame = 0) {
        Env more;
        if (!shot.empty())
            more.push_back(
                {"QUARN_TEST_SCREENSHOT", std::to_string(kTitleFrames + shotFrame) + ":" + shot});
        const pid_t pid = startAnswered(kZone2Play.stage, device, more);
        PadAnswerer answerer(askFile(), padFile(), traceFile());
        Zone2BossPlay play;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(400);
        int resultFrames = 0;
        bool complete = false;
        long waitUntil = -1;
        while (answerer.nextAsk(pid, deadline)) {
            const TraceFrame f = parseFrameLine(answerer.lastLine());
            if (shot.empty() ? (f.flags & kResultStarted) && ++resultFrames >= kResultFrames
                             : f.frame > shotFrame && outputHas("saved to " + shot + "\n")) {
                complete = true;
                break;
            }
            // The title card ends a frame or two later on a loaded machine:
            // nothing is pressed before the first pad step's frame.
            if (waitUntil < 0 && f.frame >= kFirstStepFrame && f.x >= waitAtX)
                waitUntil = f.frame + wait;
            const bool playing = f.frame >= kFirstStepFrame &&
                                 (waitUntil < 0 || f.frame >= waitUntil) && !play.done();
            answerer.answer(playing ? play.word(f) : 0);
        }
        answerer.finish();
        kill(pid, SIGTERM);
        EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
        const std::string log = readFile(output);
        EXPECT_TRUE(complete) << device << " run did not get to its end:\n"
                              << answerer.lastLine() << "\n"
                              << log;
        EXPECT_EQ(log.find("pad script:"), std::string::npos) << log;
        std::ofstream(::testing::TempDir() + "zone2_boss_play_" + device +
                      std::to_string(static_cast<int>(waitAtX)) + "_" + std::to_string(wait) +
                      ".txt")
            << answerer.trace();
        return shot.empty() ? completeTrace(answerer.trace()) : answerer.trace();
    }
};

TEST_F(Zone2BossPlayRun, TheBossIsBeatenFromWhatTheTraceShowsAndTheCapsuleClearsTheAct) {
    const std::string first = playOnce("null");
    ASSERT_FALSE(first.empty());
    checkFight(kZone2Play, linesOf(first));
    const std::string second = playOnce("null");
    ASSERT_FALSE(second.empty());
    EXPECT_TRUE(sameSharedLines(first, second));
    compareWithGolden("../../enemy/boss_run/golden/" + std::string(kZone2Play.golden),
                      goldenLines(first));
}

// A hero who stops on his way in meets the body at another point of its
// arrival or patrol (standing in the arena, he is grabbed and carried), so
// every hit and every random choice of the fight falls on other frames.
TEST_F(Zone2BossPlayRun, TheBossIsBeatenAfterOtherEntries) {
    struct Entry {
        double waitAtX;
        long wait;
    };
    for (const Entry entry : {Entry{1040, 150}, Entry{1120, 333}}) {
        SCOPED_TRACE(entry.waitAtX);
        const std::string trace = playOnce("null", entry.waitAtX, entry.wait);
        ASSERT_FALSE(trace.empty());
        checkFight(kZone2Play, linesOf(trace));
    }
}

TEST_F(Zone2BossPlayRun, TheFightIsDrawnOnGl) {
    const std::string shot = ::testing::TempDir() + "zone2_boss_play.bmp";
    std::filesystem::remove(shot);
    playOnce("gl", 0, 0, shot, 2490);
    const std::string bmp = readFile(shot);
    ASSERT_GT(bmp.size(), 54u + 1000u) << shot;
    EXPECT_NE(bmp.find_first_not_of(bmp[54], 54), std::string::npos) << shot;
}

}  // namespace
