// The fourth zone's boss act (stage 15) played closed-loop in the real
// program on the sample data: after the title's way in, every pad word is
// chosen by the zone-4 player from the play trace's last frame. The body is
// beaten, the act clears on the capsule and its result runs; the trace is
// the same on two runs on the null device and is kept as a golden trace
// (every eighth frame). Runs with other entries (the hero waiting longer
// before he runs in, standing still for a while at the body's first wall)
// meet the body at other moments of its slides and beat it too. A run on
// the gl device takes a screenshot of the fight.
#include "tests/game/enemy/boss_run/zone4_boss_play.h"
#include "tests/game/enemy/boss_run/boss_run.h"
#include "tests/game/system/pad_answer.h"

namespace {

using namespace boss_run;

const BossAct kZone4Play = {15, 351, nullptr, 0, 0, "zone4_boss_play.trace", 1000, 1384};
constexpr long kAtTheWall = 3;  // the body's state

// How the hero comes into the fight: frames of no input after the title
// card, and frames of no input once the body first stands at a wall.
struct Entry {
    int idle;
    int pause;
};

class Zone4BossPlayRun : public BossRun {
protected:
    // One run: the hero presses nothing for `entry.idle` frames after the
    // title card, then the player answers every frame, but for the
    // `entry.pause` frames from the first frame the body is at a wall, in
    // which the hero presses nothing. The trace up to a while into the act
    // result (nothing if the run did not get there); a shot of the pad
    // frame `shotFrame` when a file is given.
    std::string playOnce(const std::string& device, Entry entry, const std::string& shot = {},
                         int shotFrame = 0) {
        std::filesystem::remove_all(workDir);
        std::filesystem::create_directories(workDir);
        Env more;
        if (!shot.empty())
            more.push_back({"QUARN_TEST_SCREENSHOT", std::to_string(shotFrame) + ":" + shot});
        const pid_t pid = startAnswered(kZone4Play.stage, device, more);
        PadAnswerer answerer(askFile(), padFile(), traceFile());
        Zone4BossPlay player;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(400);
        std::string complete;
        long pauseFrom = -1;
        while (answerer.nextAsk(pid, deadline)) {
            complete = completeTraceOnceTheResultRuns(answerer);
            if (!complete.empty())
                break;
            const TraceFrame f = parseFrameLine(answerer.lastLine());
            for (const TraceFrame::Boss& b : f.bosses)
                if (pauseFrom < 0 && b.type == kZone4Play.bossType && b.state == kAtTheWall)
                    pauseFrom = f.frame;
            const bool idle = f.frame < kFirstStepFrame + entry.idle ||
                              (pauseFrom >= 0 && f.frame < pauseFrom + entry.pause);
            // The player sees every frame, also those it does not answer.
            const uint16_t word = player.word(f);
            answerer.answer(idle ? 0 : word);
        }
        answerer.finish();
        kill(pid, SIGTERM);
        EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
        const std::string log = readFile(output);
        EXPECT_FALSE(complete.empty())
            << device << " run (idle " << entry.idle << ", pause " << entry.pause
            << ") did not get into the act result; last line: " << answerer.lastLine() << "\n"
            << log;
        EXPECT_TRUE(complete.empty() || player.done()) << answerer.lastLine();
        EXPECT_EQ(log.find("pad script:"), std::string::npos) << log;
        EXPECT_EQ(log.find("kyFile:"), std::string::npos) << log;
        return complete;
    }
};

// Two runs on the null device give the same trace, which shows the whole
// fight (the checks of the fixed pad's run: the lives kept, the life falling
// one hit at a time to 0, the body's escape, the clear and the result) and
// is kept as a golden trace.
TEST_F(Zone4BossPlayRun, ThePlayerBeatsTheBodyAndJumpsOntoTheCapsuleTheSameOnTwoRuns) {
    const std::string first = playOnce("null", {0, 0});
    if (first.empty())
        return;
    const std::string second = playOnce("null", {0, 0});
    if (second.empty() || !sameSharedLines(first, second))
        return;
    checkFight(kZone4Play, linesOf(first));
    compareWithGolden("../../enemy/boss_run/golden/" + std::string(kZone4Play.golden),
                      goldenLines(first));
}

// Other entries: the hero waits longer before he runs in (the body waits
// for him, so alone that only shifts the fight), and he stands still for a
// while once the body first reaches a wall, so that he meets it at other
// moments of its slides, its ring balls and their bombs: still beaten, the
// act cleared.
TEST_F(Zone4BossPlayRun, ThePlayerBeatsTheBodyAfterOtherEntries) {
    for (const Entry entry : {Entry{100, 16}, Entry{0, 433}}) {
        const std::string trace = playOnce("null", entry);
        if (trace.empty())
            return;
        checkFight(kZone4Play, linesOf(trace));
    }
}

// On the gl device the fight is drawn: a shot while the body is in the
// arena is not of one colour.
TEST_F(Zone4BossPlayRun, TheFightIsDrawnOnGl) {
    const std::string shot = workDir + "/zone4_play.bmp";
    playOnce("gl", {0, 0}, shot, kTitleFrames + 2000);
    const std::string bmp = readFile(shot);
    ASSERT_GT(bmp.size(), 54u + 1000u) << shot;
    EXPECT_NE(bmp.find_first_not_of(bmp[54], 54), std::string::npos) << shot;
}

// The player plays by places relative to the arena: fed the closed-loop
// run's golden frames once as they are and once moved by the final stage's
// shift, it answers each frame alike. Without a capsule it is through once
// the beaten body has gone; the final stage's player is that one, with the
// run played on its own (alike on these frames, which hold no run-only body).
TEST(Zone4BossPlayPlaces, TheFinalStagesShiftGivesTheSameWordsAndNoCapsuleEndsAtTheEscape) {
    std::ifstream in(std::string(QUARN_TEST_SOURCE_DIR) + "/tests/game/enemy/boss_run/golden/" +
                     kZone4Play.golden);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    constexpr double dx = 8512, dy = DK_STAGE16_ZONE4_DROP;
    Zone4BossPlay inAct, shifted(dx, dy), noCapsule(dx, dy, false), runOnly(dx, dy, false, true);
    Zone4BossPlay inStage16 = zone4BossPlayInStage16();
    long frames = 0, differing = 0, differingInStage16 = 0, jumps = 0, doneAt = -1, goneAt = -1;
    bool beaten = false;
    for (const std::string& line : linesOf(text.str())) {
        TraceFrame f = parseFrameLine(line);
        if (f.frame < 0)
            continue;
        const uint16_t word = inAct.word(f);
        f.x += dx;
        f.y += dy;
        f.camX += dx;
        f.camY += dy;
        for (TraceFrame::Boss& b : f.bosses) {
            b.x += dx;
            b.y += dy;
            beaten = beaten || b.life == 0;
        }
        if (beaten && f.bosses.empty() && goneAt < 0)
            goneAt = f.frame;
        ++frames;
        differing += shifted.word(f) != word;
        jumps += (word & Zone4BossPlay::kJump) != 0;
        noCapsule.word(f);
        differingInStage16 += inStage16.word(f) != runOnly.word(f);
        if (noCapsule.done() && doneAt < 0)
            doneAt = f.frame;
    }
    EXPECT_GT(frames, 700);
    EXPECT_GT(jumps, 10);
    EXPECT_EQ(0, differing);
    EXPECT_TRUE(inAct.done());
    EXPECT_GT(goneAt, 0);
    EXPECT_EQ(goneAt, doneAt);
    EXPECT_EQ(0, differingInStage16);
}

}  // namespace
