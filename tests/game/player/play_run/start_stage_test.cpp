// Runs of the real program on the sample data started in another act by the
// test hook QUARN_TEST_START_STAGE: the title's new game leads into the act,
// the act sets up from the sample's files without a file missing, the pad
// walks the hero right for a few seconds and the program ends cleanly on a
// termination request. One row per act; each run lasts some 25 s under the
// sanitizers.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/player/play_run/play_trace.h"
#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"

namespace {

struct StageRow {
    int stage;
    const char* act;  // what the act is, for the reader
};

void PrintTo(const StageRow& row, std::ostream* out) {
    *out << "stage " << row.stage << " (" << row.act << ")";
}

const StageRow kStageRows[] = {
    {3, "zone-1 boss"},  {7, "zone-2 boss"},  {11, "zone-3 boss"},
    {15, "zone-4 boss"}, {16, "final stage"}, {20, "final boss"},
};

// Frames the pad holds right from the set-up (the hero takes control some 65
// frames in), then frames it holds nothing; the run ends once the play trace
// has both.
constexpr int kWalkFrames = 200;
constexpr int kRestFrames = 20;
constexpr int kPx = 4096;
// The hero walks at least this far (the sample acts' first pit lies 576 px
// from the start).
constexpr int kWalkedPx = 200;

std::string padScript(int stage) {
    std::ostringstream s;
    s << "await title: press start\nhold 0x10 3\n"
      << "await title: menu\nhold 0x1000 3\n"
      << "await stage " << stage << " set up\n"
      << "hold 0x8 " << kWalkFrames << "\nhold 0 " << kRestFrames << "\n";
    return s.str();
}

class StartStageRun : public ProgramRun, public ::testing::WithParamInterface<StageRow> {};

TEST_P(StartStageRun, TheNewGameSetsUpTheActAndTheHeroWalksRight) {
    const int stage = GetParam().stage;
    ASSERT_TRUE(dkWriteSample(workDir));
    const std::string pad = workDir + "/pad.txt";
    const std::string trace = workDir + "/trace.txt";
    std::ofstream(pad) << padScript(stage);
    const pid_t pid =
        start(scriptedPlay(pad, trace, {{"QUARN_TEST_START_STAGE", std::to_string(stage)}}));
    // The header and a line a frame of the walk and the rest.
    const size_t wanted = 1 + kWalkFrames + kRestFrames;
    std::vector<std::string> lines = awaitTraceLines(trace, wanted, std::chrono::seconds(120));
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
    const std::string log = readFile(output);
    ASSERT_GE(lines.size(), wanted) << "the play trace stops short:\n" << log;
    EXPECT_NE(log.find("stage " + std::to_string(stage) + " set up\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("QUARN_TEST_START_STAGE"), std::string::npos) << log;
    EXPECT_EQ(log.find("kyFile:"), std::string::npos) << "a file of the act is missing:\n" << log;
    EXPECT_EQ(log.find("pad script:"), std::string::npos) << log;

    // One play of the act: its header, then frames; the hero keeps his lives
    // and walks right, never back.
    EXPECT_EQ(lines[0], "stage " + std::to_string(stage));
    lines.resize(wanted);
    const long lives = fieldAfter(lines[1], "l");
    const long startX = fieldAfter(lines[1], "p");
    long x = startX;
    for (size_t i = 1; i < lines.size(); ++i) {
        ASSERT_EQ(fieldAfter(lines[i], "l"), lives) << lines[i];
        const long nextX = fieldAfter(lines[i], "p");
        ASSERT_GE(nextX, x) << lines[i];
        x = nextX;
    }
    EXPECT_GE(x - startX, kWalkedPx * kPx) << lines.back();
}

INSTANTIATE_TEST_SUITE_P(Acts, StartStageRun, ::testing::ValuesIn(kStageRows),
                         [](const ::testing::TestParamInfo<StageRow>& info) {
                             return "Stage" + std::to_string(info.param.stage);
                         });

}  // namespace
