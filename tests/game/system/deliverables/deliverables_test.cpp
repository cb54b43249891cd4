// quarn and quarn_basic started as shipped, each in a folder of its own that
// holds no data but the one file they cannot draw without (the shader
// archive) and on an X server of its own (xvfb-run): each opens its window and
// device, presents at about 60 frames a second (never faster) nothing but the
// black clear and the boot's white, which stays while the maker logo waits
// for files the folder does not hold, and ends with exit code 0 when
// its window is asked to close (the confirmation answered yes).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_shader.h"

namespace {

struct Swap {
    long long nanoseconds;
    unsigned r, g, b;
};

struct ProgramRun {
    int exitCode = -1;
    std::vector<Swap> swaps;
    std::string errors;
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the program until its window has had `ticks` idle frame ticks and is
// then asked to close.
ProgramRun runProgram(const std::string& name, int ticks) {
    ProgramRun run;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("quarn_deliverable_" + name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    static const DkBytes shaders = dkWriteShaderArchive({});
    if (shaders.empty() || !dkWriteFile((dir / DK_SHADER_ARCHIVE_PATH).string(), shaders))
        return run;
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        setenv("QUARN_TEST_MESSAGEBOX_ANSWER", "yes", 1);
        setenv("QUARN_TEST_CLOSE_AFTER_FRAMES", std::to_string(ticks).c_str(), 1);
        setenv("QUARN_LOCK_DIR", dir.c_str(), 1);
        setenv("QUARN_TEST_SWAP_LOG", (dir / "swaps.txt").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The probe is not sanitized and comes before the sanitizer runtime.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS",
               (std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
        if (freopen((dir / "stderr.txt").c_str(), "w", stderr) == nullptr)
            _exit(126);
        // A display of its own: a window of another test taking the focus
        // would make the program idle its draw thread, as it should.
        const std::string program = std::string(QUARN_PROGRAM_DIR) + "/" + name;
        const std::string preload = std::string("LD_PRELOAD=") + QUARN_SWAP_PROBE;
        const std::string firstDisplay = std::to_string(100 + getpid() % 800);
        execlp("xvfb-run", "xvfb-run", "-a", "-n", firstDisplay.c_str(), "-s",
               "-screen 0 1920x1080x24", "env", preload.c_str(), program.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    std::ifstream swaps(dir / "swaps.txt");
    Swap s;
    while (swaps >> s.nanoseconds >> s.r >> s.g >> s.b)
        run.swaps.push_back(s);
    run.errors = readFile(dir / "stderr.txt");
    std::filesystem::remove_all(dir);
    return run;
}

class Deliverable : public ::testing::TestWithParam<const char*> {};

TEST_P(Deliverable, PresentsBlackAtSixtyFramesAndClosesCleanly) {
    const ProgramRun run = runProgram(GetParam(), 150);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("AddressSanitizer"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("runtime error"), std::string::npos) << run.errors;
    ASSERT_GE(run.swaps.size(), 100u) << run.errors;

    // Past the start-up, the presents keep the display's pace: never faster
    // than 60 a second, and not far below it (a loaded machine slows the
    // sanitized programs down, so the floor leaves room).
    const size_t first = 20;
    const size_t last = run.swaps.size() - 1;
    const double seconds = double(run.swaps[last].nanoseconds - run.swaps[first].nanoseconds) / 1e9;
    const double rate = double(last - first) / seconds;
    EXPECT_LE(rate, 62.0);
    EXPECT_GE(rate, 30.0);

    // Nothing draws on its own: the black clear, then the boot's white (grey
    // levels that never rise once it has begun), held: the maker logo waits
    // for its files.
    bool fading = false;
    unsigned level = 255;
    for (size_t i = 0; i < run.swaps.size(); ++i) {
        const Swap& s = run.swaps[i];
        EXPECT_TRUE(s.r == s.g && s.g == s.b) << "swap " << i;
        if (s.r == 255)
            fading = true;
        if (fading) {
            EXPECT_LE(s.r, level) << "swap " << i;
            level = s.r;
        }
    }
    EXPECT_TRUE(fading) << "the boot ran";
    EXPECT_EQ(run.swaps[last].r, 255u) << "the boot's white held at the end";
}

INSTANTIATE_TEST_SUITE_P(Programs, Deliverable, ::testing::Values("quarn", "quarn_basic"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
