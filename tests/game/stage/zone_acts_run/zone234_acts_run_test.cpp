// The acts of the second, water and fourth zones after the first zone's
// played by the real program on the sample data from the title's new game
// (QUARN_TEST_START_STAGE) to the act result, by a pad script of holds that
// count from "stage N set up". The second zone's second and third acts are
// run through past their card frames and panels, bumper blocks and
// catapult. In the water zone's first act the forced roll, the basin under
// water and the water slider carry the hero; in the mine (stage 9) he lights
// the two fuses and waits while the first rock wall is blown, jumps into the
// first mine cart, rides it down to the lower track, up the rise and over
// the step into the buffer stop, which throws him out; he jumps into the
// second cart, whose rail ends over the shaft, and is thrown on over it to
// the goal. In the water zone's third act the hero pushes the rolling rock
// away and runs on ahead of the moving wall, under the boulder and through
// the basin. In the fourth zone the steam vents, the steam pipe and the
// pistons carry him through its first act; in its second he jumps onto the
// turning gears and is carried over them, thrown on by the up bumper and
// over the seesaws; in its third the moving wall and the piston pillar over
// the pit. The play trace shows the goal passed, the act cleared and the
// result done in one life and the rides the act has; it is the same on two
// runs and keeps a golden trace. Each act also gets a screenshot on the gl
// device, checked for not being blank.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "tests/game/player/play_run/play_trace.h"
#include "tests/game/stage/golden_trace.h"
#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"

namespace {

struct ActRow {
    int stage;
    const char* act;  // what the act is, for the reader
    // The play: holds from the act's set-up to past its goal panel, the
    // buttons' words in hex (0x8 right, 0x1000 jump).
    const char* play;
    int carts;      // the mine carts the hero boards on the way
    int shotFrame;  // the pad frame of the screenshot
    const char* golden;
};

void PrintTo(const ActRow& row, std::ostream* out) {
    *out << "stage " << row.stage << " (" << row.act << ")";
}

const ActRow kActs[] = {
    // Holds right through the act.
    {8, "the water zone's first act", "hold 0 60\nhold 0x8 900\n", 0, 540, "zone31_act_run.txt"},
    {12, "the fourth zone's first act", "hold 0 60\nhold 0x8 1300\n", 0, 560, "zone41_act_run.txt"},
    {14, "the fourth zone's third act", "hold 0 60\nhold 0x8 1100\n", 0, 426, "zone43_act_run.txt"},
    // Runs past the card frames (touching the one-row ones) and over the
    // card panels of both sets, under the card block and the flyers.
    {5, "the second zone's second act", "hold 0 60\nhold 0x8 800\n", 0, 380, "zone22_act_run.txt"},
    // Runs under the bumper blocks and the bobbins, past the catapult and
    // under the ledge with the pinball pieces.
    {6, "the second zone's third act", "hold 0 60\nhold 0x8 800\n", 0, 420, "zone23_act_run.txt"},
    // Past the first fuse's ignition, a stop while the fuse burns and the
    // rock wall before him is blown; on past the second ignition (its wall
    // is blown before he gets there) to the first cart, a jump into it, the
    // ride to the buffer stop; on foot to the second cart, a jump into it, the
    // ride to the rail's end over the shaft; thrown on past the goal.
    {9, "the water zone's second act, the mine",
     "hold 0 60\nhold 0x8 95\nhold 0 145\nhold 0x8 340\nhold 0x1008 20\n"
     "hold 0x8 520\nhold 0x1008 20\nhold 0x8 700\n",
     2, 850, "zone32_act_run.txt"},
    // Pushes the rolling rock away and jumps back off it, runs on under the
    // boulder (it drops behind him), through the basin's water, under the
    // rock dropper, ahead of the moving wall all the way.
    {10, "the water zone's third act", "hold 0 60\nhold 0x8 1000\n", 0, 700, "zone33_act_run.txt"},
    // Runs over the belt, jumps onto the turning gear, which carries him on,
    // is thrown on by the up bumper, rolls over the seesaws, jumps onto the
    // faster gear, runs against the reversed belt to the goal.
    {13, "the fourth zone's second act",
     "hold 0 60\nhold 0x8 210\nhold 0x1008 20\nhold 0x8 430\nhold 0x1008 20\nhold 0x8 1000\n", 0,
     760, "zone42_act_run.txt"},
};

// The title's new game and the play; once the goal panel has ended the play
// two presses of A take the result through.
std::string padScript(const ActRow& row) {
    std::ostringstream s;
    s << "await title: press start\nhold 0x10 3\n"
      << "await title: menu\nhold 0x1000 3\n"
      << "await stage " << row.stage << " set up\n"
      << row.play << "hold 0 200\nhold 0x1000 2\nhold 0 300\nhold 0x1000 2\nhold 0 2000\n";
    return s.str();
}

// The trace up to the first frame with the result done; empty while the run
// has not got there.
std::string traceToResult(const std::string& text) {
    return traceIntoFlag(text, GM_MAIN_RESULT_DONE, 1);
}

// The header, every eighth frame and every frame whose flags or state differ
// from the frame before.
std::string goldenLines(const std::string& trace) {
    std::string kept;
    long lastFlags = -1, lastState = -2;
    for (const std::string& line : linesOf(trace)) {
        if (line.rfind("stage ", 0) == 0) {
            kept += line + "\n";
            continue;
        }
        const long flags = flagsOf(line), state = fieldAfter(line, "st");
        if (std::stol(line) % 8 == 0 || flags != lastFlags || state != lastState)
            kept += line + "\n";
        lastFlags = flags;
        lastState = state;
    }
    return kept;
}

class ZoneActRun : public ProgramRun, public ::testing::WithParamInterface<ActRow> {
protected:
    // One run on a fresh copy of the sample data: the trace up to the result.
    std::string runOnce(const ActRow& row, int run) {
        std::filesystem::remove_all(workDir);
        std::filesystem::create_directories(workDir);
        EXPECT_TRUE(dkWriteSample(workDir));
        const std::string pad = workDir + "/pad.txt";
        const std::string trace = workDir + "/trace.txt";
        std::ofstream(pad) << padScript(row);
        // The run is ended as the result hands over to the stage select; a
        // texture list whose release the stage's unload has put off until its
        // lists are drawn is then still held, so the leak check is left to
        // the runs that end on a settled screen.
        const pid_t pid = start({{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                                 {"ASAN_OPTIONS", "detect_leaks=0"},
                                 {"QUARN_TEST_SCENE_TRACE", "1"},
                                 {"QUARN_TEST_DEVICE", "null"},
                                 {"QUARN_TEST_FAST_FRAMES", "1"},
                                 {"QUARN_TEST_START_STAGE", std::to_string(row.stage)},
                                 {"QUARN_TEST_PAD", pad},
                                 {"QUARN_TEST_PLAY_TRACE", trace},
                                 {"QUARN_STEAM_STORE", workDir + "/online.db"}});
        std::string complete = endOnTrace(pid, trace, traceToResult, std::chrono::seconds(300));
        const std::string log = readFile(output);
        EXPECT_FALSE(complete.empty()) << "run " << run << " did not reach the result:\n"
                                       << log << "\n"
                                       << readFile(trace);
        for (const char* bad : {"pad script:", "kyFile:", "player: dead", "has no model",
                                "table is full", "is not a map object", "nothing is made"})
            EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;
        return complete;
    }
};

TEST_P(ZoneActRun, TheActIsPlayedFromItsStartToItsResultTheSameOnTwoRuns) {
    const ActRow& row = GetParam();
    const std::string first = runOnce(row, 0);
    if (HasFailure())
        return;
    const std::string second = runOnce(row, 1);
    if (HasFailure())
        return;
    const std::vector<std::string> a = linesOf(first), b = linesOf(second);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "the runs part at trace line " << i + 1;
    ASSERT_EQ(a.size(), b.size());

    // One play of the act, in one life: the goal passed, then the act
    // cleared, then the result done; the hero ends far to the right. Each
    // boarding of a cart ends in the jump out of it before the goal.
    ASSERT_EQ(a[0], "stage " + std::to_string(row.stage));
    const long lives = fieldAfter(a[1], "l");
    long goalAt = -1, clearedAt = -1, lastState = -1;
    int boarded = 0, thrownOut = 0;
    for (size_t i = 1; i < a.size(); ++i) {
        ASSERT_NE(a[i].rfind("stage ", 0), 0u) << "the act was set up again at line " << i;
        ASSERT_GE(fieldAfter(a[i], "l"), lives) << a[i];
        const long flags = flagsOf(a[i]), state = fieldAfter(a[i], "st");
        if (goalAt < 0 && (flags & GM_MAIN_GOAL_PASSED))
            goalAt = static_cast<long>(i);
        if (clearedAt < 0 && (flags & GM_MAIN_ACT_CLEARED))
            clearedAt = static_cast<long>(i);
        if (state != lastState && goalAt < 0) {
            boarded += state == GM_PLY_ST_CART_BOARD;
            thrownOut += state == GM_PLY_ST_CART_JUMP;
        }
        lastState = state;
    }
    ASSERT_GT(goalAt, 0) << "the goal panel was never passed";
    EXPECT_GT(clearedAt, goalAt);
    EXPECT_EQ(boarded, row.carts);
    EXPECT_EQ(thrownOut, row.carts);
    EXPECT_GE(fieldAfter(a.back(), "p") / 4096, 4700) << a.back();
    compareWithGolden(row.golden, goldenLines(first));
}

TEST_P(ZoneActRun, TheActsScreenshotOnTheGlDeviceIsNotBlank) {
    const ActRow& row = GetParam();
    ASSERT_TRUE(dkWriteSample(workDir));
    const std::string pad = workDir + "/pad.txt";
    const std::string shot = workDir + "/shot.bmp";
    std::ofstream(pad) << padScript(row);
    const pid_t pid = start({{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                             {"QUARN_TEST_DEVICE", "gl"},
                             {"QUARN_TEST_FAST_FRAMES", "1"},
                             {"QUARN_TEST_START_STAGE", std::to_string(row.stage)},
                             {"QUARN_TEST_PAD", pad},
                             {"QUARN_TEST_SCREENSHOT", std::to_string(row.shotFrame) + ":" + shot},
                             {"QUARN_STEAM_STORE", workDir + "/online.db"}});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (!std::filesystem::exists(shot) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The file is written at once; a moment lets the writer finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);

    const std::string bytes = readFile(shot);
    ASSERT_GT(bytes.size(), 54u) << readFile(output);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    bool varied = false;
    for (size_t i = 57; i + 3 <= bytes.size() && !varied; i += 3)
        varied = bytes.compare(i, 3, bytes, 54, 3) != 0;
    EXPECT_TRUE(varied) << "the screenshot is of one colour";
}

INSTANTIATE_TEST_SUITE_P(Acts, ZoneActRun, ::testing::ValuesIn(kActs),
                         [](const ::testing::TestParamInfo<ActRow>& info) {
                             return "Stage" + std::to_string(info.param.stage);
                         });

}  // namespace
