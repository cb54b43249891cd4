// The long smoke run of the play: the real program on the sample data, driven
// only by a pad script written before it starts. The script waits for the
// program's trace lines ("title: menu", "options: sound", "stage 0 set up",
// "pause: menu", "player: dead"), so every hold lands on the same frame of
// the play however long the loads take. It visits the options and their
// sound window from the title, plays a life to its death (the act is rebuilt
// from its loaded files, the rings back), then the pause menu (a cursor move
// and continue; the options and back; restart through the confirmation; quit
// to the title through the confirmation) and a further play from the title.
// The per-frame trace of the play is the same on two runs and is kept as a
// golden trace (every fourth frame).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/player/play_run/play_trace.h"
#include "tests/game/stage/golden_trace.h"
#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"

namespace {

// The first life: the title card, hops over the first ring line to the
// bridge over the pit, where the fish's jump takes the rings; after the blink
// two walks back into its way, the second with no ring left, and the hero
// dies there.
constexpr const char* kLife = R"(await stage 0 set up
hold 0 150
hold 0x1008 20
hold 0x8 25
hold 0x1008 20
hold 0x8 25
hold 0x1008 20
hold 0x8 25
hold 0x1008 15
hold 0x8 70
hold 0 130
hold 0x8 40
hold 0 250
hold 0x8 40
await player: dead
)";

// From the title into the options, their sound window and back (the title's
// cursor stays on the options), then a new play.
constexpr const char* kOptionsThenPlay = R"(await title: press start
hold 0x10 3
await title: menu
hold 0x2 1
hold 0 10
hold 0x1000 1
await options: menu
hold 0x2 1
hold 0 12
hold 0x2 1
hold 0 12
hold 0x1000 1
await options: sound
hold 0 20
hold 0x2000 1
await options: menu
hold 0 10
hold 0x2000 1
await title: menu
hold 0x1 1
hold 0 10
hold 0x1000 3
)";

// The retry after the death: a play with the pause menu (down and up,
// continue by start; the options, their sound window and back, continue;
// restart, left to yes, decide; down to the last item, yes, to the title).
constexpr const char* kPausePlay = R"(await stage 0 set up
hold 0 150
hold 0x1008 20
hold 0x8 25
hold 0x1008 20
hold 0x8 25
hold 0x10 1
await pause: menu
hold 0x2 1
hold 0 5
hold 0x1 1
hold 0 5
hold 0x10 1
hold 0 40
hold 0x8 30
hold 0x10 1
await pause: menu
hold 0x2 1
hold 0 5
hold 0x2 1
hold 0 5
hold 0x1000 1
await options: menu
hold 0x2 1
hold 0 12
hold 0x2 1
hold 0 12
hold 0x1000 1
await options: sound
hold 0 20
hold 0x2000 1
await options: menu
hold 0 10
hold 0x2000 1
await pause: menu
hold 0x10 1
hold 0 40
hold 0x10 1
await pause: menu
hold 0x2 1
hold 0 5
hold 0x1000 1
hold 0 60
hold 0x4 1
hold 0 5
hold 0x1000 1
await stage 0 set up
hold 0 150
hold 0x8 60
hold 0x10 1
await pause: menu
hold 0x2 1
hold 0 3
hold 0x2 1
hold 0 3
hold 0x2 1
hold 0 3
hold 0x2 1
hold 0 3
hold 0x1000 1
hold 0 60
hold 0x4 1
hold 0 5
hold 0x1000 1
)";

// Back from the play, the title opens on its menu.
constexpr const char* kMenuPlay = R"(await title: menu
hold 0x1000 3
)";

constexpr const char* kFurtherPlay = R"(await stage 0 set up
hold 0 150
hold 0x8 120
)";

// Segments of the trace (one per stage set-up) and the frames of the last
// that are compared.
constexpr int kSegments = 4;
constexpr int kLastFrames = 270;

std::string smokeScript() {
    return std::string(kOptionsThenPlay) + kLife + kPausePlay + kMenuPlay + kFurtherPlay;
}

// The trace up to kLastFrames frames of the last segment; empty while the
// run has not got there.
std::string completeTrace(const std::string& text) {
    int segments = 0;
    int lastFrames = 0;
    std::string kept;
    for (const std::string& line : linesOf(text)) {
        if (line.rfind("stage ", 0) == 0) {
            ++segments;
            lastFrames = 0;
        } else if (segments == kSegments && ++lastFrames > kLastFrames) {
            return kept;
        }
        kept += line + "\n";
    }
    return {};
}

// The segment headers and every fourth frame line of a trace.
std::string goldenLines(const std::string& trace) {
    std::string kept;
    for (const std::string& line : linesOf(trace)) {
        const bool header = line.rfind("stage ", 0) == 0;
        if (header || std::stoi(line) % 4 == 0)
            kept += line + "\n";
    }
    return kept;
}

class SmokeRun : public ProgramRun {
protected:
    // One run on a fresh copy of the sample data (no save, no store):
    // the trace it wrote up to the compared end.
    std::string runOnce(int run) {
        std::filesystem::remove_all(workDir);
        std::filesystem::create_directories(workDir);
        EXPECT_TRUE(dkWriteSample(workDir));
        const std::string pad = workDir + "/pad.txt";
        const std::string trace = workDir + "/trace.txt";
        std::ofstream(pad) << smokeScript();
        const pid_t pid = start({{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                                 {"QUARN_TEST_SCENE_TRACE", "1"},
                                 {"QUARN_TEST_PAD", pad},
                                 {"QUARN_TEST_PLAY_TRACE", trace},
                                 {"QUARN_STEAM_STORE", workDir + "/online.db"}});
        std::string complete = endOnTrace(pid, trace, completeTrace, std::chrono::seconds(600));
        const std::string log = readFile(output);
        EXPECT_FALSE(complete.empty()) << "run " << run << " did not reach the end:\n" << log;
        EXPECT_EQ(log.find("pad script:"), std::string::npos) << log;
        EXPECT_EQ(log.find("pause menu:"), std::string::npos) << log;
        return complete;
    }
};

TEST_F(SmokeRun, TheLongPlayIsTheSameOnTwoRunsAndKeepsItsGoldenTrace) {
    const std::string first = runOnce(0);
    if (HasFailure())
        return;
    const std::string second = runOnce(1);
    if (HasFailure())
        return;
    const std::vector<std::string> a = linesOf(first), b = linesOf(second);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "the runs part at trace line " << i + 1;
    ASSERT_EQ(a.size(), b.size());

    // The lives at the start of each segment: the death takes one, the
    // restart from the pause keeps them, the play from the title has three;
    // every segment starts without rings.
    std::vector<int> lives;
    std::vector<int> ringsAtStart;
    bool header = false;
    for (const std::string& line : a) {
        if (line.rfind("stage ", 0) == 0) {
            header = true;
        } else if (header) {
            lives.push_back(fieldAfter(line, "l"));
            ringsAtStart.push_back(fieldAfter(line, "r"));
            header = false;
        }
    }
    EXPECT_EQ(lives, (std::vector<int>{3, 2, 2, 3}));
    EXPECT_EQ(ringsAtStart, (std::vector<int>(kSegments, 0)));
    compareWithGolden("smoke_run.txt", goldenLines(first));
}

}  // namespace
