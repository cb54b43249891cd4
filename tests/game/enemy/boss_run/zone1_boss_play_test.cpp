// The zone-1 boss act (stage 3) played in the real program by a player that
// answers every frame from the play trace: the title's new game leads into
// the act, and from the act's set-up on each pad word is chosen by
// Zone1BossPlay from the frame line written before it is asked for. The
// boss is beaten, the capsule clears the act and its result runs. Two runs
// on the null device give the same trace, kept as a golden trace; a run
// whose hero waits before he runs in meets the boss at other moments of its
// sways and still beats it; a run on the gl device takes a shot of the
// fight.
#include <signal.h>

#include <chrono>
#include <string>

#include "tests/game/enemy/boss_run/boss_run.h"
#include "tests/game/enemy/boss_run/zone1_boss_play.h"
#include "tests/game/system/pad_answer.h"

namespace {

using namespace boss_run;

const BossAct kZone1Play = {3, 343, nullptr, 0, 0, "zone1_boss_play.trace", 1000, 1384};

// A spell of pressing nothing in place of the player's words: `frames`
// frames from the first frame that shows the body in `bodyState` (-1: from
// the act's first pad frame, before the hero runs in).
struct Pause {
    int bodyState = -1;
    int frames = 0;
};

class Zone1BossPlayRun : public BossRun {
protected:
    // One run on a fresh copy of the sample data: the player answers every
    // frame but those of the pause until it is through; the trace up to a
    // while into the act result. A shot "FRAME:PATH" is taken on the way.
    std::string playOnce(const std::string& device, Pause pause = {},
                         const std::string& shot = "") {
        std::filesystem::remove_all(workDir);
        std::filesystem::create_directories(workDir);
        EXPECT_TRUE(dkWriteSample(workDir));
        const std::string pad = workDir + "/pad.txt", ask = workDir + "/ask.txt";
        const std::string trace = workDir + "/trace.txt";
        std::ofstream(pad) << padToSetUp(kZone1Play.stage);
        std::ofstream(ask).close();
        std::ofstream(trace).close();
        Env env = {{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                   {"QUARN_TEST_SCENE_TRACE", "1"},
                   {"QUARN_TEST_START_STAGE", std::to_string(kZone1Play.stage)},
                   {"QUARN_TEST_PAD", pad},
                   {"QUARN_TEST_PAD_ASK", ask},
                   {"QUARN_TEST_PLAY_TRACE", trace},
                   {"QUARN_TEST_DEVICE", device},
                   {"QUARN_TEST_FAST_FRAMES", "1"},
                   {"QUARN_STEAM_STORE", workDir + "/online.db"}};
        if (!shot.empty())
            env.push_back({"QUARN_TEST_SCREENSHOT", shot});
        const pid_t pid = start(env);
        PadAnswerer answerer(ask, pad, trace);
        Zone1BossPlay player;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(400);
        long asks = 0, pauseFrom = -1;
        while (answerer.nextAsk(pid, deadline)) {
            const TraceFrame f = parseFrameLine(answerer.lastLine());
            if (player.done() || ++asks > 6000)
                break;
            if (pauseFrom < 0 && f.frame >= kFirstStepFrame &&
                (pause.bodyState < 0 ||
                 (!f.bosses.empty() && f.bosses[0].state == pause.bodyState)))
                pauseFrom = f.frame;
            const bool paused =
                f.frame < kFirstStepFrame || (pauseFrom >= 0 && f.frame < pauseFrom + pause.frames);
            answerer.answer(paused ? 0 : player.word(f));
        }
        EXPECT_TRUE(player.done()) << answerer.lastLine();
        answerer.finish();
        std::string complete = endOnTrace(pid, trace, completeTrace, std::chrono::seconds(120));
        const std::string log = readFile(output);
        EXPECT_FALSE(complete.empty()) << device << " run did not get to its end:\n" << log;
        EXPECT_EQ(log.find("pad script:"), std::string::npos) << log;
        return complete;
    }
};

TEST_F(Zone1BossPlayRun, TheBossIsBeatenFromTheTraceAndTheCapsuleClearsTheAct) {
    const std::string first = playOnce("null");
    ASSERT_FALSE(first.empty());
    checkFight(kZone1Play, linesOf(first));
    const std::string second = playOnce("null");
    ASSERT_FALSE(second.empty());
    EXPECT_TRUE(sameSharedLines(first, second));
    compareWithGolden("../../enemy/boss_run/golden/" + std::string(kZone1Play.golden),
                      goldenLines(first));
}

// Other ways into the fight: the hero runs in 100 frames later (the body
// comes later too, every sway and slam at other frames), or he stands
// still for a while once the body starts its lunges, so the player takes
// the fight up again wherever the body is in its round of slams.
TEST_F(Zone1BossPlayRun, TheBossIsBeatenAfterOtherWaysIn) {
    for (const Pause pause : {Pause{-1, 100}, Pause{5, 173}}) {
        const std::string trace = playOnce("null", pause);
        ASSERT_FALSE(trace.empty()) << "pause " << pause.frames << " at " << pause.bodyState;
        checkFight(kZone1Play, linesOf(trace));
    }
}

}  // namespace
