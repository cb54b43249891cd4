// The program's resident memory over ten restarts of act 0 from the pause
// menu, in one process: each set-up takes what the one before gave back, so
// the memory levels off after the second. The resident size is read from
// /proc once per play, 100 frames after its set-up (the play trace counts
// the frames); nothing here depends on how long a frame takes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"

namespace {

constexpr int kRestarts = 10;
constexpr int kSampleFrame = 100;
constexpr long kLevelBytes = 5L << 20;

// Into act 0 from the title.
constexpr const char* kStart = R"(await title: press start
hold 0x10 3
await title: menu
hold 0x1000 3
)";

// One play: its title card (longer after a restart), then the pause menu's
// restart, confirmed.
constexpr const char* kRestart = R"(await stage 0 set up
hold 0 260
hold 0x10 1
await pause: menu
hold 0x2 1
hold 0 5
hold 0x1000 1
hold 0 60
hold 0x4 1
hold 0 5
hold 0x1000 1
)";

long residentBytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
    long size = 0, resident = -1;
    in >> size >> resident;
    return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

// The plays the trace has begun, and the frames of the last one.
void traceState(const std::string& trace, int* plays, int* frames) {
    *plays = 0;
    *frames = 0;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("stage ", 0) == 0) {
            ++*plays;
            *frames = 0;
        } else {
            ++*frames;
        }
    }
}

class MemoryRun : public ProgramRun {};

TEST_F(MemoryRun, RestartsOfAnActLevelOffAfterTheSecondSetUp) {
    ASSERT_TRUE(dkWriteSample(workDir));
    const std::string pad = workDir + "/pad.txt";
    const std::string trace = workDir + "/trace.txt";
    {
        std::ofstream out(pad);
        out << kStart;
        for (int i = 0; i <= kRestarts; ++i)
            out << kRestart;
    }
    // The sanitizer's quarantine of freed blocks would grow the resident
    // size by what the sets-up free; it is not the program's memory.
    std::string asan = std::getenv("ASAN_OPTIONS") != nullptr ? std::getenv("ASAN_OPTIONS") : "";
    asan += (asan.empty() ? "" : ":") + std::string("quarantine_size_mb=0");
    const pid_t pid = start({{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                             {"QUARN_TEST_SCENE_TRACE", "1"},
                             {"QUARN_TEST_PAD", pad},
                             {"QUARN_TEST_PLAY_TRACE", trace},
                             {"QUARN_STEAM_STORE", workDir + "/online.db"},
                             {"ASAN_OPTIONS", asan}});
    std::vector<long> resident;  // one per play, at its sample frame
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(900);
    while (static_cast<int>(resident.size()) < kRestarts + 1 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int plays = 0, frames = 0;
        traceState(readFile(trace), &plays, &frames);
        if (plays == static_cast<int>(resident.size()) + 1 && frames >= kSampleFrame)
            resident.push_back(residentBytes(pid));
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
    const std::string log = readFile(output);
    ASSERT_EQ(static_cast<int>(resident.size()), kRestarts + 1) << log;
    EXPECT_EQ(log.find("pad script:"), std::string::npos) << log;
    EXPECT_EQ(log.find("which is freed"), std::string::npos) << log;
    std::string sizes;
    for (long r : resident)
        sizes += std::to_string(r >> 10) + " KB\n";
    std::printf("resident at each set-up:\n%s", sizes.c_str());
    for (size_t i = 2; i < resident.size(); ++i)
        EXPECT_LE(resident[i], resident[1] + kLevelBytes) << "play " << i << "\n" << sizes;
}

}  // namespace
