// Act 0 in the real program on the sample data: the hero runs and hops
// right past the swing at x 380, which his touch sets swinging with motion
// 2 (he faces right); the sample's decoration archive must hold it. The run
// lasts some 30 s under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"

namespace {

// Pad frames from the act's set-up: a run to the box before the swing, then
// hops over it onto the swing's place and on.
constexpr const char* kPad =
    "await title: press start\nhold 0x10 3\n"
    "await title: menu\nhold 0x1000 3\n"
    "await stage 0 set up\n"
    "hold 0x8 150\n"
    "hold 0x1008 20\nhold 0x8 20\nhold 0x1008 20\nhold 0x8 20\n"
    "hold 0x1008 20\nhold 0x8 20\nhold 0x1008 20\nhold 0x8 20\nhold 0 40\n";
constexpr size_t kPadFrames = 150 + 8 * 20 + 40;
constexpr int kPx = 4096;

// The hero's x in a play-trace frame line, or -1.
long heroX(const std::string& line) {
    const size_t at = line.find(" p ");
    return at == std::string::npos ? -1 : std::stol(line.substr(at + 3));
}

class SwingRun : public ProgramRun {};

TEST_F(SwingRun, TheHerosTouchFindsTheSwingsMotion) {
    ASSERT_TRUE(dkWriteSample(workDir));
    const std::string pad = workDir + "/pad.txt";
    const std::string trace = workDir + "/trace.txt";
    std::ofstream(pad) << kPad;
    const pid_t pid = start(scriptedPlay(pad, trace));
    std::vector<std::string> lines;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (lines.size() < kPadFrames + 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        lines.clear();
        std::istringstream in(readFile(trace));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
    const std::string log = readFile(output);
    ASSERT_GE(lines.size(), kPadFrames + 1) << "the play trace stops short:\n" << log;
    // The hero reached the swing's touch box (x 372-388 px).
    long farthest = 0;
    for (size_t i = 1; i < lines.size(); ++i)
        farthest = std::max(farthest, heroX(lines[i]));
    EXPECT_GE(farthest, 365L * kPx) << lines.back();
    EXPECT_EQ(log.find("selects no motion"), std::string::npos) << log;
}

}  // namespace
