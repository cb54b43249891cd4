// The first zone played as a player plays it, by the real program on the
// sample data with pad scripts written before the start (each act's holds
// count from "stage N set up", so they land on the same frames of the play
// however long the loads take).
//
// The first act from the title card to its result: the hero is hit by the
// fish under the bridge and loses his rings, keeps his life, swings on the
// rope under the ceiling, is thrown over the wall by the spring and passes
// the goal. The story from a new game: that act, then at each act result's
// next-stage prompt Y and the next-stage window, which lead into the next
// act of the zone; the second act as its own run plays it; in the third the
// hero passes the first checkpoint, turns back, falls into the pit and
// restarts at the checkpoint; then the boss act, whose boss is beaten, into
// its result. Each run is the same on a second run and keeps a golden trace;
// a third run on the gl device takes a screenshot, checked for not being
// blank.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "tests/game/enemy/boss_run/boss_run.h"
#include "tests/game/player/play_run/play_trace.h"
#include "tests/game/stage/golden_trace.h"
#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"

namespace {

constexpr long kPx = 4096;
constexpr uint32_t kResultStarted = 0x8;
constexpr int kZoneBossType = 343;

// The title's press start and new game.
constexpr const char* kNewGame =
    "await title: press start\nhold 0x10 3\nawait title: menu\nhold 0x1000 3\n";

// The first act: hops over the first ring line onto the bridge, where the
// fish's jump takes the rings; a wait while it falls back, the walk on and a
// jump over the spike row and the walker, a jump from the hill's slope over
// the plateau to the rope under the ceiling (a spike ball there takes the
// few rings picked up again); the jump off the rope at the end of its swing,
// the walk to the spring before the second corkscrew, which throws him over
// the wall; the springs beyond carry him past the goal.
constexpr const char* kFirstAct =
    "hold 0 150\nhold 0x1008 20\nhold 0x8 25\nhold 0x1008 20\nhold 0x8 25\nhold 0x1008 20\n"
    "hold 0x8 25\nhold 0x1008 15\nhold 0x8 70\nhold 0 130\nhold 0x8 44\nhold 0x1008 20\n"
    "hold 0x8 22\nhold 0x1008 25\nhold 0x8 149\nhold 0x1008 20\nhold 0x8 230\n";

// The second act (the zone-acts run's): jumps over the walker, the ledge and
// the side walls, rolls through the tunnel, runs to the goal.
constexpr const char* kSecondAct =
    "hold 0x8 295\nhold 0x1008 15\nhold 0x8 710\nhold 0x1008 15\nhold 0x8 500\n";

// The third act: up into the pulley's handle and across the pit, a jump over
// the walker and past the first checkpoint (x 2000); back left over the
// walker and into the pit. After the restart at the checkpoint the run on,
// a jump over the last walker, and on to the goal.
constexpr const char* kThirdAct =
    "hold 0x8 150\nhold 0 100\nhold 0x1000 10\nhold 0x1008 340\nhold 0x8 40\nhold 0x1008 15\n"
    "hold 0x8 40\nhold 0x4 115\nhold 0x1004 20\nhold 0x4 200\n"
    "await player: dead\nawait stage 2 set up\n"
    "hold 0 60\nhold 0x8 528\nhold 0x1008 15\nhold 0x8 600\n";
constexpr long kThirdActCheckpointX = 2000;
constexpr long kThirdActPitLeft = 768, kThirdActPitRight = 1407, kThirdActLowFloorY = 640;

// The boss act: the boss run's fight.
std::string bossFight() {
    return boss_run::padSteps(boss_run::kZone1Fight, std::size(boss_run::kZone1Fight));
}

// At the act result's next-stage prompt Y asks for the next-stage window and
// A skips the rest of the tally's count; the window leads into the next act.
constexpr const char* kOnToTheNextAct =
    "await act result: next-stage prompt\nhold 0 10\nhold 0x8000 1\nhold 0 10\n"
    "hold 0x1000 1\n";

std::string firstActScript() {
    return std::string(kNewGame) + "await stage 0 set up\n" + kFirstAct + "hold 0 600\n";
}

std::string storyScript() {
    return std::string(kNewGame) + "await stage 0 set up\n" + kFirstAct + kOnToTheNextAct +
           "await stage 1 set up\n" + kSecondAct + kOnToTheNextAct + "await stage 2 set up\n" +
           kThirdAct + kOnToTheNextAct + "await stage 3 set up\n" + bossFight() + "hold 0 600\n";
}

// Frames of a result the runs keep: its tally shown and counted.
constexpr int kResultFrames = 120;

// The trace up to kResultFrames frames into the result of the act set up
// `segments` times; nothing while the run has not got there.
std::string intoTheResultOfSegment(const std::string& text, int segments) {
    std::string kept;
    int segment = 0, seen = 0;
    for (const std::string& line : linesOf(text)) {
        kept += line + "\n";
        if (line.rfind("stage ", 0) == 0) {
            ++segment;
            continue;
        }
        if (segment == segments && (flagsOf(line) & kResultStarted) && ++seen == kResultFrames)
            return kept;
    }
    return {};
}
std::string firstActDone(const std::string& text) { return intoTheResultOfSegment(text, 1); }
// Acts 0, 1, 2 (twice: the restart) and 3.
std::string storyDone(const std::string& text) { return intoTheResultOfSegment(text, 5); }

using boss_run::goldenLines;
using boss_run::sameSharedLines;

long xOf(const std::string& line) { return fieldAfter(line, "p") / kPx; }
long yOf(const std::string& line) {
    const size_t at = line.find(" p ");
    long x = 0, y = 0;
    std::istringstream(line.substr(at + 3)) >> x >> y;
    return y / kPx;
}

// An act played in one life: the lives never fall, the goal (or the boss's
// defeat) is followed by the clear and the result.
void expectClearedInOneLife(const TraceSegment& act) {
    ASSERT_FALSE(act.lines.empty());
    const long lives = fieldAfter(act.lines[0], "l");
    long clearedAt = -1, resultAt = -1;
    for (size_t i = 0; i < act.lines.size(); ++i) {
        const std::string& line = act.lines[i];
        ASSERT_GE(fieldAfter(line, "l"), lives) << "stage " << act.stage << ": " << line;
        if (clearedAt < 0 && (flagsOf(line) & GM_MAIN_ACT_CLEARED))
            clearedAt = static_cast<long>(i);
        if (resultAt < 0 && (flagsOf(line) & kResultStarted))
            resultAt = static_cast<long>(i);
    }
    EXPECT_GE(clearedAt, 0) << "stage " << act.stage << " was never cleared";
    EXPECT_GE(resultAt, clearedAt) << "stage " << act.stage;
}

// The first act: a hit (the hurt state) that takes every ring the hero holds,
// the life kept; the goal passed.
void expectTheFirstAct(const TraceSegment& act) {
    ASSERT_EQ(act.stage, 0);
    expectClearedInOneLife(act);
    bool ringsLost = false, goal = false;
    for (size_t i = 1; i < act.lines.size(); ++i) {
        const std::string& line = act.lines[i];
        if (fieldAfter(act.lines[i - 1], "r") >= 5 && fieldAfter(line, "r") == 0 &&
            fieldAfter(line, "st") == GM_PLY_ST_HURT)
            ringsLost = true;
        goal = goal || (flagsOf(line) & GM_MAIN_GOAL_PASSED);
    }
    EXPECT_TRUE(ringsLost) << "no hit took the rings";
    EXPECT_TRUE(goal) << "the goal was never passed";
}

class StoryRun : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        built = program;
    }
    // A fresh copy of the sample data, and the program on a link of its own
    // beside it: the save file lies beside the program, so a new game's save
    // stays in the run's folder.
    void freshFolder() {
        std::filesystem::remove_all(workDir);
        std::filesystem::create_directories(workDir);
        EXPECT_TRUE(dkWriteSample(workDir));
        program = workDir + "/quarn";
        std::error_code error;
        std::filesystem::create_hard_link(built, program, error);
        if (error)
            std::filesystem::copy_file(built, program);
    }

    // One run on a fresh copy of the sample data: the trace up to where
    // `until` ends it.
    std::string runOnce(const std::string& script, const Env& more,
                        std::string (*until)(const std::string&), int run) {
        freshFolder();
        const std::string pad = workDir + "/pad.txt";
        const std::string trace = workDir + "/trace.txt";
        std::ofstream(pad) << script;
        // The run is ended in a result, with textures whose release waits
        // for their lists to be drawn, so the leak check is left to the runs
        // that end on a settled screen.
        Env env = {
            {"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"}, {"ASAN_OPTIONS", "detect_leaks=0"},
            {"QUARN_TEST_SCENE_TRACE", "1"},         {"QUARN_TEST_DEVICE", "null"},
            {"QUARN_TEST_FAST_FRAMES", "1"},         {"QUARN_TEST_PAD", pad},
            {"QUARN_TEST_PLAY_TRACE", trace},        {"QUARN_STEAM_STORE", workDir + "/online.db"}};
        env.insert(env.end(), more.begin(), more.end());
        const pid_t pid = start(env);
        std::string complete = endOnTrace(pid, trace, until, std::chrono::seconds(400));
        const std::string log = readFile(output);
        EXPECT_FALSE(complete.empty()) << "run " << run << " did not get to its end:\n" << log;
        for (const char* bad : {"pad script:", "kyFile:", "has no model", "table is full",
                                "is not a map object", "nothing is made"})
            EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;
        lastLog = log;
        return complete;
    }

    // Two runs that give the same shared lines; the first run's trace, or
    // nothing after a failure.
    std::string twoEqualRuns(const std::string& script, const Env& more,
                             std::string (*until)(const std::string&)) {
        const std::string first = runOnce(script, more, until, 0);
        if (HasFailure())
            return {};
        const std::string second = runOnce(script, more, until, 1);
        if (HasFailure())
            return {};
        return sameSharedLines(first, second) ? first : std::string();
    }

    // The play on the gl device up to the shot at pad frame `frame`, which
    // must not be of one colour.
    void drawnOnGl(const std::string& script, const Env& more, int frame) {
        freshFolder();
        const std::string pad = workDir + "/pad.txt";
        const std::string shot = workDir + "/shot.bmp";
        std::ofstream(pad) << script;
        Env env = more;
        env.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
        env.push_back({"QUARN_TEST_DEVICE", "gl"});
        env.push_back({"QUARN_TEST_FAST_FRAMES", "1"});
        env.push_back({"QUARN_TEST_SCREENSHOT", std::to_string(frame) + ":" + shot});
        const pid_t pid = start(scriptedPlay(pad, workDir + "/trace.txt", env));
        EXPECT_TRUE(waitForOutput("saved to " + shot + "\n", std::chrono::seconds(300)))
            << readFile(output);
        kill(pid, SIGTERM);
        EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
        const std::string bmp = readFile(shot);
        ASSERT_GT(bmp.size(), 54u + 1000u) << shot;
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        EXPECT_NE(bmp.find_first_not_of(bmp[54], 54), std::string::npos)
            << "the screenshot is of one colour";
    }

    std::string built, lastLog;
};

// The pad frames before an act's set-up: the title's.
constexpr int kTitleFrames = 6;

TEST_F(StoryRun, TheFirstActIsPlayedToItsResultThroughAHitThatTakesTheRings) {
    const Env firstAct = {{"QUARN_TEST_START_STAGE", "0"}};
    const std::string trace = twoEqualRuns(firstActScript(), firstAct, firstActDone);
    if (trace.empty())
        return;
    const std::vector<TraceSegment> acts = segmentsOf(trace);
    ASSERT_EQ(acts.size(), 1u);
    expectTheFirstAct(acts[0]);
    compareWithGolden("story_first_act.txt", goldenLines(trace));
    // The shot: the hero on the bridge, just hit.
    drawnOnGl(firstActScript(), firstAct, kTitleFrames + 420);
}

TEST_F(StoryRun, ANewGameLeadsThroughTheZonesActsIntoTheBossActsResult) {
    const std::string trace = twoEqualRuns(storyScript(), {}, storyDone);
    if (trace.empty())
        return;
    // The road: each act result's next-stage window leads into the next act.
    size_t windows = 0, from = 0;
    while ((from = lastLog.find("scene 6 -> 19\n", from)) != std::string::npos) {
        ++windows;
        ++from;
    }
    EXPECT_EQ(windows, 3u) << lastLog;

    const std::vector<TraceSegment> acts = segmentsOf(trace);
    ASSERT_EQ(acts.size(), 5u);
    const int stages[] = {0, 1, 2, 2, 3};
    for (size_t i = 0; i < acts.size(); ++i)
        ASSERT_EQ(acts[i].stage, stages[i]) << "act " << i;
    expectTheFirstAct(acts[0]);
    expectClearedInOneLife(acts[1]);

    // The third act's first life: past the checkpoint, then back into the
    // pit, below its floor, and dead; the second life starts at the
    // checkpoint with a life less and clears the act.
    const TraceSegment& fell = acts[2];
    const TraceSegment& again = acts[3];
    const long lives = fieldAfter(fell.lines[0], "l");
    bool passed = false, inPit = false;
    for (const std::string& line : fell.lines) {
        if (!passed) {
            passed = xOf(line) > kThirdActCheckpointX;
            continue;
        }
        if (xOf(line) >= kThirdActPitLeft && xOf(line) <= kThirdActPitRight &&
            yOf(line) > kThirdActLowFloorY)
            inPit = true;
        if (fieldAfter(line, "st") == GM_PLY_ST_DEAD)
            break;
    }
    EXPECT_TRUE(passed) << "the checkpoint was never passed";
    EXPECT_TRUE(inPit) << "the hero never fell into the pit";
    EXPECT_EQ(fieldAfter(fell.lines.back(), "st"), GM_PLY_ST_DEAD) << fell.lines.back();
    EXPECT_EQ(fieldAfter(fell.lines.back(), "l"), lives - 1) << fell.lines.back();
    ASSERT_FALSE(again.lines.empty());
    EXPECT_EQ(xOf(again.lines[0]), kThirdActCheckpointX) << again.lines[0];
    EXPECT_TRUE(flagsOf(again.lines[0]) & GM_MAIN_CHECKPOINT_RESUMED) << again.lines[0];
    EXPECT_EQ(fieldAfter(again.lines[0], "l"), lives - 1) << again.lines[0];
    expectClearedInOneLife(again);

    // The boss act: the boss comes, is beaten to a life of 0 and leaves; the
    // act clears into its result.
    const std::string boss = " boss " + std::to_string(kZoneBossType) + " ";
    long bossLife = -1;
    for (const std::string& line : acts[4].lines)
        if (line.find(boss) != std::string::npos)
            bossLife = fieldAfter(line, "life");
    EXPECT_EQ(bossLife, 0);
    expectClearedInOneLife(acts[4]);
    compareWithGolden("story_run.txt", goldenLines(trace));
    // The shot: a frame of the first act's result.
    drawnOnGl(storyScript(), {}, kTitleFrames + 1450);
}

}  // namespace
