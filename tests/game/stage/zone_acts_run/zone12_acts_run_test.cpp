// The first two zones' acts 1, 2 and 4 played by the real program on the
// sample data from the title's new game (QUARN_TEST_START_STAGE) through the
// title card, from the act's start to its goal panel and through the act
// result, by a pad script written before the program starts (the scripts'
// holds count from "stage N set up", so they land on the same frames of the
// play however long the loads take). Each play is the same on two runs and
// keeps a golden trace (every fourth frame into the result's tally). One row
// per act; the null device and unpaced frames keep each run short.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/player/play_run/play_trace.h"
#include "tests/game/stage/golden_trace.h"
#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"

namespace {

// The play flags of the trace's frame lines.
constexpr long kActCleared = 0x4;
constexpr long kResultStarted = 0x8;
constexpr long kGoalPassed = 0x100000;

struct ActRow {
    int stage;
    const char* golden;
    // The play: holds from the act's set-up to past its goal panel, the
    // buttons' words in hex (0x8 right, 0x1000 jump).
    const char* play;
};

void PrintTo(const ActRow& row, std::ostream* out) { *out << "stage " << row.stage; }

const ActRow kActs[] = {
    // Jumps over the first walker and on over the ledge and the first side
    // wall, runs through the bridge; the spin area rolls the hero through
    // the tunnel and its side wall, on up the step through the next two
    // walls; a jump into the last wall, then the run to the goal.
    {1, "zone12_act.txt",
     "hold 0x8 295\nhold 0x1008 15\nhold 0x8 710\nhold 0x1008 15\nhold 0x8 500\n"},
    // Walks, stops under the pulley's handle and jumps straight up into it,
    // rides it across the pit pushing right and is thrown off at the rail's
    // end; jumps over the two walkers, runs through the side walls.
    {2, "zone13_act.txt",
     "hold 0x8 150\nhold 0 100\nhold 0x1000 10\nhold 0x1008 340\nhold 0x8 40\n"
     "hold 0x1008 15\nhold 0x8 355\nhold 0x1008 15\nhold 0x8 600\n"},
    // Jumps over the first walker, is thrown back once by the sideways
    // bumper (it pops) and up by the upward one; jumps over the second
    // walker, runs over the higher hill to the goal.
    {4, "zone21_act.txt",
     "hold 0x8 232\nhold 0x1008 15\nhold 0x8 728\nhold 0x1008 15\nhold 0x8 700\n"},
};

// The title's new game and the play; the act result then runs its course.
std::string padScript(const ActRow& row) {
    std::ostringstream s;
    s << "await title: press start\nhold 0x10 3\nawait title: menu\nhold 0x1000 3\n"
      << "await stage " << row.stage << " set up\n"
      << row.play;
    return s.str();
}

// Frames of the act result the run plays: its tally shown and counted. The
// run ends within the result, before it hands over to the stage select.
constexpr int kResultFrames = 240;

// The trace from its header up to kResultFrames frames into the result, or
// nothing while they have not come.
std::string intoTheResult(const std::string& text) {
    return traceIntoFlag(text, kResultStarted, kResultFrames);
}

// The header and every fourth frame line.
std::string goldenLines(const std::string& trace) {
    std::string kept;
    for (const std::string& line : linesOf(trace))
        if (line.rfind("stage ", 0) == 0 || std::stoi(line) % 4 == 0)
            kept += line + "\n";
    return kept;
}

class ZoneActRun : public ProgramRun, public ::testing::WithParamInterface<ActRow> {
protected:
    // One run on a fresh copy of the sample data: the trace up to the
    // result's tally, and the program's output.
    std::string runOnce(int run, std::string* log) {
        std::filesystem::remove_all(workDir);
        std::filesystem::create_directories(workDir);
        EXPECT_TRUE(dkWriteSample(workDir));
        const std::string pad = workDir + "/pad.txt";
        const std::string trace = workDir + "/trace.txt";
        std::ofstream(pad) << padScript(GetParam());
        const pid_t pid = start({{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                                 {"QUARN_TEST_SCENE_TRACE", "1"},
                                 {"QUARN_TEST_DEVICE", "null"},
                                 {"QUARN_TEST_FAST_FRAMES", "1"},
                                 {"QUARN_TEST_START_STAGE", std::to_string(GetParam().stage)},
                                 {"QUARN_TEST_PAD", pad},
                                 {"QUARN_TEST_PLAY_TRACE", trace},
                                 {"QUARN_STEAM_STORE", workDir + "/online.db"}});
        std::string complete = endOnTrace(pid, trace, intoTheResult, std::chrono::seconds(300));
        *log = readFile(output);
        EXPECT_FALSE(complete.empty()) << "run " << run << " did not reach the result:\n" << *log;
        return complete;
    }
};

TEST_P(ZoneActRun, TheHeroRunsFromTheStartToTheGoalAndTheResult) {
    const ActRow& row = GetParam();
    std::string log;
    const std::string first = runOnce(0, &log);
    if (HasFailure())
        return;
    // The act sets up whole: no file missing, no family without its models,
    // no record its family refuses, no death, the script read.
    EXPECT_NE(log.find("stage " + std::to_string(row.stage) + " set up\n"), std::string::npos);
    for (const char* bad : {"kyFile:", "nothing is made", "is not drawn", "player: dead",
                            "pad script:", "table is full", "has no model"})
        EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;

    const std::vector<std::string> lines = linesOf(first);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "stage " + std::to_string(row.stage));
    const long lives = fieldAfter(lines[1], "l");
    long seen = 0;
    long startX = fieldAfter(lines[1], "p");
    long goalX = -1;
    for (size_t i = 1; i < lines.size(); ++i) {
        const long flags = flagsOf(lines[i]);
        // Lives only grow (the result's tally may give one).
        ASSERT_GE(fieldAfter(lines[i], "l"), lives) << lines[i];
        if ((flags & kGoalPassed) && !(seen & kGoalPassed))
            goalX = fieldAfter(lines[i], "p");
        seen |= flags;
    }
    // The goal passed, the act cleared, the result opened, in that
    // play; the goal lies far right of the start.
    EXPECT_EQ(seen & (kGoalPassed | kActCleared | kResultStarted),
              kGoalPassed | kActCleared | kResultStarted);
    EXPECT_GT(goalX - startX, 5000L * 4096);

    const std::string second = runOnce(1, &log);
    if (HasFailure())
        return;
    const std::vector<std::string> again = linesOf(second);
    for (size_t i = 0; i < lines.size() && i < again.size(); ++i)
        ASSERT_EQ(lines[i], again[i]) << "the runs part at trace line " << i + 1;
    ASSERT_EQ(lines.size(), again.size());
    compareWithGolden(row.golden, goldenLines(first));
}

INSTANTIATE_TEST_SUITE_P(Acts, ZoneActRun, ::testing::ValuesIn(kActs),
                         [](const ::testing::TestParamInfo<ActRow>& info) {
                             return "Stage" + std::to_string(info.param.stage);
                         });

}  // namespace
