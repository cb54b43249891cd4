// The third zone's boss act (stage 11) played closed-loop: after the title's
// way in, every pad word comes from Zone3BossPlay, which reads the frame line
// the program wrote just before it asked. The body is beaten, the act clears
// and its result runs; two runs on the null device give the same trace, kept
// as a golden trace; a run on the gl device takes a screenshot of the fight.
// A hero who comes in later meets the body at other times in its attack
// cycle and after other draws, and beats it all the same.
#include <signal.h>

#include "tests/game/enemy/boss_run/boss_run.h"
#include "tests/game/enemy/boss_run/zone3_boss_play.h"
#include "tests/game/system/pad_answer.h"

namespace {

using namespace boss_run;

const BossAct kZone3Play = {11, 349, nullptr, 0, 0, "zone3_boss_play.trace", 2848, 3232};

// How the hero comes in: the frame of the act he first moves on, and a
// number of frames he stands still once he is past the entrance.
struct Entry {
    long firstFrame;
    long pauseAtX;  // px; 0 for none
    long pauseFrames;
};

constexpr Entry kOnTime = {kFirstStepFrame, 0, 0};
// A frame of the fight's hits at the middle (of the act, on the null
// device; the gl run's title card may take a little longer).
constexpr long kShotFrame = 2450;

class Zone3BossPlayRun : public BossRun {
protected:
    // One closed-loop run from the title: the trace up to kResultFrames into
    // the act result (nothing when it did not get there). With `shot`, a gl
    // run that ends once the shot of the act's frame `shotFrame` is saved.
    std::string playedRun(const std::string& device, const Entry& entry,
                          const std::string& shot = {}, long shotFrame = 0) {
        std::filesystem::remove_all(workDir);
        std::filesystem::create_directories(workDir);
        EXPECT_TRUE(dkWriteSample(workDir));
        const std::string pad = workDir + "/pad.txt", ask = workDir + "/ask.txt",
                          trace = workDir + "/trace.txt";
        std::ofstream(pad) << padToSetUp(kZone3Play.stage);
        std::ofstream(ask).close();
        std::ofstream(trace).close();
        Env env = {{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                   {"QUARN_TEST_SCENE_TRACE", "1"},
                   {"QUARN_TEST_START_STAGE", std::to_string(kZone3Play.stage)},
                   {"QUARN_TEST_PAD", pad},
                   {"QUARN_TEST_PAD_ASK", ask},
                   {"QUARN_TEST_PLAY_TRACE", trace},
                   {"QUARN_TEST_DEVICE", device},
                   {"QUARN_TEST_FAST_FRAMES", "1"},
                   {"QUARN_STEAM_STORE", workDir + "/online.db"}};
        if (!shot.empty())
            env.push_back(
                {"QUARN_TEST_SCREENSHOT", std::to_string(kTitleFrames + shotFrame) + ":" + shot});
        const pid_t pid = start(env);
        PadAnswerer answerer(ask, pad, trace);
        Zone3BossPlay play(0, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(400);
        int resultFrames = 0;
        long pausedAt = -1;
        while (answerer.nextAsk(pid, deadline)) {
            const TraceFrame f = parseFrameLine(answerer.lastLine());
            if ((f.flags & kResultStarted) && ++resultFrames >= kResultFrames)
                break;
            if (!shot.empty() && outputHas("saved to " + shot + "\n"))
                break;
            if (pausedAt < 0 && entry.pauseAtX > 0 && f.x >= entry.pauseAtX)
                pausedAt = f.frame;
            const bool pausing = pausedAt >= 0 && f.frame < pausedAt + entry.pauseFrames;
            answerer.answer(f.frame < entry.firstFrame || pausing ? 0 : play.word(f));
        }
        answerer.finish();
        kill(pid, SIGTERM);
        EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
        const std::string log = readFile(output);
        EXPECT_EQ(log.find("pad script:"), std::string::npos) << log;
        if (!shot.empty())
            return {};
        const std::string complete = completeTrace(answerer.trace());
        EXPECT_FALSE(complete.empty()) << device << " run did not get to its end:\n"
                                       << answerer.lastLine() << "\n"
                                       << log;
        return complete;
    }
};

// The closed-loop fight as the boss runs check theirs, the same on two runs,
// kept as a golden trace; the gl run shows the fight.
TEST_F(Zone3BossPlayRun, TheControllerBeatsTheBodyAndReachesTheCapsuleTheSameOnTwoRuns) {
    const std::string first = playedRun("null", kOnTime);
    if (HasFailure())
        return;
    checkFight(kZone3Play, linesOf(first));
    const std::string second = playedRun("null", kOnTime);
    if (HasFailure())
        return;
    ASSERT_TRUE(sameSharedLines(first, second));
    compareWithGolden("../../enemy/boss_run/golden/" + std::string(kZone3Play.golden),
                      goldenLines(first));
}

// The fight on the gl device, shot while the body hovers at the middle
// taking hits; the frame is drawn (not of one colour).
TEST_F(Zone3BossPlayRun, TheClosedLoopFightIsDrawnOnGl) {
    const std::string shot = ::testing::TempDir() + "zone3_play.bmp";
    std::filesystem::remove(shot);
    playedRun("gl", kOnTime, shot, kShotFrame);
    const std::string bmp = readFile(shot);
    ASSERT_GT(bmp.size(), 54u + 1000u) << shot;
    EXPECT_NE(bmp.find_first_not_of(bmp[54], 54), std::string::npos) << shot;
}

// Other ways in: the hero sets off 100 frames late, or stops on the way
// while the body flies on ahead of him. The body meets him at other points
// of its chase and attack cycle; it is beaten and the act clears all the
// same.
TEST_F(Zone3BossPlayRun, TheControllerWinsAfterAnotherEntry) {
    constexpr Entry kEntries[] = {{kFirstStepFrame + 100, 0, 0}, {kFirstStepFrame, 1500, 173}};
    for (const Entry& entry : kEntries) {
        SCOPED_TRACE("first frame " + std::to_string(entry.firstFrame) + ", pause at " +
                     std::to_string(entry.pauseAtX));
        const std::string trace = playedRun("null", entry);
        if (HasFailure())
            return;
        checkFight(kZone3Play, linesOf(trace));
    }
}
}  // namespace
