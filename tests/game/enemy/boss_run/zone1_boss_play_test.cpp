// The zone-1 boss act (stage 3) played in the real program by a player that
// answers every frame from the play trace: the title's new game leads into
// the act, and from the act's set-up on each pad word is chosen by
// Zone1BossPlay from the frame line written before it is asked for. The
// boss is beaten, the capsule clears the act and its result runs. Two runs
// on the null device give the same trace, kept as a golden trace; a run on
// the gl device takes a shot of the fight. Runs whose hero comes in late or
// stands still for a while meet the body elsewhere in its rounds and still
// beat it, and the same player beats it in the final stage's arena.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "tests/game/enemy/boss_run/boss_run.h"
#include "tests/game/enemy/boss_run/zone1_boss_play.h"
#include "tests/game/system/pad_answer.h"
#include "tools/datakit/dk_stage16.h"

namespace {

using namespace boss_run;

const BossAct kZone1Play = {3, 343, nullptr, 0, 0, "zone1_boss_play.trace", 1000, 1384};

// The fights end by act frame 4000 or so; a play not through by this
// frame has gone wrong.
constexpr long kLastFrame = 9000;

// Where the player fights: the stage and the arena's shift against the
// boss act's.
struct Arena {
    int stage;
    double dx, dy;
    bool capsule;
};
constexpr Arena kBossAct = {3, 0, 0, true};
// The final stage's zone-1 arena (its row 0): where the final stage's act
// lays it out against the boss act's arena at x 1000, and lower.
Arena finalStageArena() {
    const int dx = dkStage16Arenas()[0].left - kZone1Play.arenaLeft;
    return {16, static_cast<double>(dx), DK_STAGE16_DROP, false};
}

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
    // while into the act result.
    std::string playOnce(const std::string& device, Pause pause = {}) {
        const pid_t pid = startPlay(kBossAct, device, {});
        if (!answer(pid, kBossAct, pause, "")) {
            kill(pid, SIGTERM);
            waitFor(pid, std::chrono::seconds(60));
            return {};
        }
        std::string complete =
            endOnTrace(pid, workDir + "/trace.txt", completeTrace, std::chrono::seconds(120));
        const std::string log = readFile(output);
        EXPECT_FALSE(complete.empty()) << device << " run did not get to its end:\n" << log;
        EXPECT_EQ(log.find("pad script:"), std::string::npos) << log;
        return complete;
    }

    // The play on the gl device up to its shot at a pad frame.
    void shotOnGl(int padFrame, const std::string& shot) {
        const pid_t pid = startPlay(
            kBossAct, "gl", {{"QUARN_TEST_SCREENSHOT", std::to_string(padFrame) + ":" + shot}});
        answer(pid, kBossAct, {}, "saved to " + shot + "\n");
        kill(pid, SIGTERM);
        EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
    }

    // The play in another arena, ended once the player is through; its trace.
    std::string playThrough(const Arena& arena) {
        const pid_t pid = startPlay(arena, "null", {});
        answer(pid, arena, {}, "");
        kill(pid, SIGTERM);
        EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
        return readFile(workDir + "/trace.txt");
    }

private:
    pid_t startPlay(const Arena& arena, const std::string& device, const Env& more) {
        return startAnswered(arena.stage, device, more);
    }

    // Answers the program's asks until the player is through (or, given
    // `until`, the program's output shows it), then lets the program play
    // on without asking; whether it got there.
    bool answer(pid_t pid, const Arena& arena, Pause pause, const std::string& until) {
        PadAnswerer answerer(workDir + "/ask.txt", workDir + "/pad.txt", workDir + "/trace.txt");
        Zone1BossPlay player(arena.dx, arena.dy, arena.capsule);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(400);
        long pauseFrom = -1;
        bool through = false;
        while (!through && answerer.nextAsk(pid, deadline)) {
            const TraceFrame f = parseFrameLine(answerer.lastLine());
            if (f.frame > kLastFrame)
                break;
            if (pauseFrom < 0 && f.frame >= kFirstStepFrame &&
                (pause.bodyState < 0 ||
                 (!f.bosses.empty() && f.bosses[0].state == pause.bodyState)))
                pauseFrom = f.frame;
            const bool paused =
                f.frame < kFirstStepFrame || (pauseFrom >= 0 && f.frame < pauseFrom + pause.frames);
            answerer.answer(paused ? 0 : player.word(f));
            through = until.empty() ? player.done() : outputHas(until);
        }
        answerer.finish();
        EXPECT_TRUE(through) << "the play stopped at: " << answerer.lastLine() << "\n"
                             << readFile(output);
        return through;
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
    // The shot as the first jump meets the body's sway (on the gl device
    // the title card may last a few frames longer): the fight is drawn.
    const std::string shot = workDir + "/zone1_play.bmp";
    shotOnGl(kTitleFrames + 1045, shot);
    const std::string bmp = readFile(shot);
    ASSERT_GT(bmp.size(), 54u + 1000u) << shot;
    EXPECT_NE(bmp.find_first_not_of(bmp[54], 54), std::string::npos) << shot;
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

// The final stage fights the same boss with half its life in an arena laid
// out like the act's but lower, without a capsule: the same player beats it
// there, without a hit taken, and is through once the body has flown out.
TEST_F(Zone1BossPlayRun, TheBossIsBeatenInTheFinalStagesArena) {
    const std::vector<std::string> lines = linesOf(playThrough(finalStageArena()));
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0], "stage 16");
    long life = -1;
    bool gone = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        const TraceFrame f = parseFrameLine(lines[i]);
        if (f.frame < kFirstStepFrame)
            continue;
        ASSERT_EQ(f.lives, parseFrameLine(lines[1]).lives) << lines[i];
        ASSERT_NE(f.state, 22) << "hurt: " << lines[i];
        const auto body = std::find_if(f.bosses.begin(), f.bosses.end(),
                                       [](const TraceFrame::Boss& b) { return b.type == 343; });
        if (body == f.bosses.end()) {
            gone = gone || life >= 0;
            continue;
        }
        ASSERT_FALSE(gone) << "the body came back: " << lines[i];
        const long now = body->life;
        if (life < 0) {
            EXPECT_EQ(4, now) << lines[i];
            EXPECT_NEAR(body->y, -60 + DK_STAGE16_DROP, 1) << lines[i];
        } else {
            ASSERT_TRUE(now == life || now == life - 1) << lines[i];
        }
        life = now;
    }
    EXPECT_EQ(0, life);
    EXPECT_TRUE(gone);
}

}  // namespace
