// The third zone's boss act (stage 11) played closed-loop: after the title's
// way in, every pad word comes from Zone3BossPlay, which reads the frame line
// the program wrote just before it asked. The body is beaten, the act clears
// and its result runs; two runs on the null device give the same trace, kept
// as a golden trace; a run on the gl device takes a screenshot of the fight.
// A hero who comes in later meets the body at other times in its attack
// cycle and after other draws, and beats it all the same.
#include <signal.h>

#include <algorithm>

#include "tests/game/enemy/boss_run/boss_run.h"
#include "tests/game/enemy/boss_run/zone3_boss_play.h"
#include "tests/game/system/pad_answer.h"

namespace {

using namespace boss_run;

const BossAct kZone3Play = {11, 349, nullptr, 0, 0, "zone3_boss_play.trace", 2848, 3232};

// How the hero comes in: from the act's frame `firstFrame` the pad holds
// `lead` for `leadFrames`, then nothing for `idleFrames`, and then the
// controller plays. A death ends the way in: the act's next play is the
// controller's from `firstFrame` on.
struct Entry {
    long firstFrame;
    uint16_t lead;
    long leadFrames, idleFrames;
};

constexpr Entry kOnTime = {kFirstStepFrame, 0, 0, 0};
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
        Env more;
        if (!shot.empty())
            more.push_back(
                {"QUARN_TEST_SCREENSHOT", std::to_string(kTitleFrames + shotFrame) + ":" + shot});
        const pid_t pid = startAnswered(kZone3Play.stage, device, more);
        PadAnswerer answerer(askFile(), padFile(), traceFile());
        Zone3BossPlay play(0, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(400);
        int resultFrames = 0;
        long firstLives = -1;
        while (answerer.nextAsk(pid, deadline)) {
            const TraceFrame f = parseFrameLine(answerer.lastLine());
            if ((f.flags & kResultStarted) && ++resultFrames >= kResultFrames)
                break;
            if (!shot.empty() && outputHas("saved to " + shot + "\n"))
                break;
            if (firstLives < 0 && f.frame >= 0)
                firstLives = f.lives;
            const long into = f.frame - entry.firstFrame;
            const bool firstPlay = f.lives == firstLives;
            uint16_t word = 0;
            if (into < 0)
                word = 0;
            else if (firstPlay && into < entry.leadFrames)
                word = entry.lead;
            else if (!(firstPlay && into < entry.leadFrames + entry.idleFrames))
                word = play.word(f);
            answerer.answer(word);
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
    constexpr Entry kEntries[] = {{kFirstStepFrame + 100, 0, 0, 0},
                                  {kFirstStepFrame, kRight, 500, 173}};
    for (const Entry& entry : kEntries) {
        SCOPED_TRACE("first frame " + std::to_string(entry.firstFrame) + ", idle " +
                     std::to_string(entry.idleFrames));
        const std::string trace = playedRun("null", entry);
        if (HasFailure())
            return;
        checkFight(kZone3Play, linesOf(trace));
    }
}

// A hero who runs to the arena's right end and stands there while the
// first pattern's pillars close in dies; the act starts again with the
// body's draws further on, and the controller, starting over with the act,
// wins its second play.
TEST_F(Zone3BossPlayRun, TheControllerWinsTheSecondPlayAfterADeath) {
    const std::string trace = playedRun("null", {kFirstStepFrame, kRight, 900, 4000});
    if (HasFailure())
        return;
    const std::vector<std::string> lines = linesOf(trace);
    const auto second = std::find(lines.begin() + 1, lines.end(), "stage 11");
    ASSERT_NE(second, lines.end()) << "the hero did not die in the first play";
    checkFight(kZone3Play, std::vector<std::string>(second, lines.end()));
}
}  // namespace
