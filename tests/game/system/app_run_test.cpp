// The built program under Xvfb with the test hooks: its window, its ending on
// a confirmed close, on a termination request at any moment, on the display
// going away, and the single-instance guard.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/flow/gs_app.h"
#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_shader.h"
#include "tools/datakit/dk_sound.h"

namespace {

// The processes whose parent is `parent`.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> out;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "pid (comm) state ppid ...": the name may hold spaces, not a ')'.
        const std::string stat = readFile(entry.path().string() + "/stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent)
            out.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return out;
}

// Each run in a data folder that holds the one file the program cannot draw
// without, the shader archive (of the built-in programs), and nothing else.
class AppRun : public ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        static const DkBytes shaders = dkWriteShaderArchive({});
        ASSERT_FALSE(shaders.empty());
        ASSERT_TRUE(dkWriteFile(workDir + "/" + DK_SHADER_ARCHIVE_PATH, shaders));
    }
};

TEST_F(AppRun, OpensItsWindowAndEndsWhenTheCloseIsConfirmed) {
    const pid_t pid =
        start({{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"}, {"QUARN_TEST_CLOSE_AFTER_FRAMES", "20"}});
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
    EXPECT_TRUE(outputHas("close request to a 1280x720 window")) << readFile(output);
    EXPECT_TRUE(outputHas("answered yes")) << readFile(output);
    // Without a main.conf it says what it starts on.
    EXPECT_TRUE(outputHas("starting on the built-in values")) << readFile(output);
    // The guard went with the process.
    setenv("QUARN_LOCK_DIR", lockDir.c_str(), 1);
    HANDLE guard = CreateMutexA(nullptr, FALSE, GS_MUTEX_NAME);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(guard);
    unsetenv("QUARN_LOCK_DIR");
}

TEST_F(AppRun, AnsweringNoKeepsRunningUntilSignalled) {
    const pid_t pid =
        start({{"QUARN_TEST_MESSAGEBOX_ANSWER", "no"}, {"QUARN_TEST_CLOSE_AFTER_FRAMES", "10"}});
    ASSERT_TRUE(waitForOutput("answered no", std::chrono::seconds(60))) << readFile(output);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended after the No";
    // A termination request ends it in order, without asking.
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(30)), 0) << readFile(output);
    EXPECT_TRUE(outputHas("Ending on signal.")) << readFile(output);
}

// The quit box runs in a process of its own that the program waits for: a
// termination request while it is shown ends the box and the program in order.
TEST_F(AppRun, ATerminationRequestWhileTheQuitBoxIsShownEndsBoxAndProgram) {
    const pid_t pid =
        start({{"QUARN_TEST_MESSAGEBOX_ANSWER", "hold"}, {"QUARN_TEST_CLOSE_AFTER_FRAMES", "10"}});
    ASSERT_TRUE(waitForOutput("held open by the test hook", std::chrono::seconds(60)))
        << readFile(output);
    std::vector<pid_t> box;
    for (int i = 0; i < 250 && box.empty(); ++i) {
        box = childrenOf(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(box.size(), 1u) << "the box's process";
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(30)), 0) << readFile(output);
    EXPECT_TRUE(outputHas("MessageBox \"Glimmerun\" closed: the program is ending"))
        << readFile(output);
    EXPECT_TRUE(outputHas("Ending on signal.")) << readFile(output);
    EXPECT_NE(kill(box[0], 0), 0) << "the box's process is gone";
}

// A request that comes before the program's own code runs (sent at once,
// held pending by the blocked signal until the program lets it in) ends it
// in order too, rather than with the default action.
TEST_F(AppRun, ATerminationRequestAtTheVeryStartEndsItInOrder) {
    blockTermination = true;
    const pid_t pid = start({{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"}});
    kill(pid, SIGTERM);
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
    EXPECT_TRUE(outputHas("Ending on signal.")) << readFile(output);
    EXPECT_FALSE(outputHas("MessageBox")) << "ended without asking";
}

// The display server ending under the running program (its file worker
// reading the sample data): one line, exit code 1, no abort, and the online
// store as it was.
TEST_F(AppRun, TheDisplayGoingAwayEndsTheProgramWithOneLineAndCodeOne) {
    OwnDisplay display;
    if (!display.start())
        GTEST_SKIP() << "no display server to end";
    ASSERT_TRUE(dkWriteSample(workDir));
    const std::string store = workDir + "/online.db";
    const pid_t pid = start({{"DISPLAY", display.name},
                             {"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                             {"QUARN_TEST_SCENE_TRACE", "1"},
                             {"QUARN_STEAM_STORE", store}});
    ASSERT_TRUE(waitForOutput("scene 0 -> 1\n", std::chrono::seconds(60))) << readFile(output);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::string storeBefore = readFile(store);
    display.end();
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(30)), 1) << readFile(output);
    const std::string text = readFile(output);
    const std::string line = "The display connection was lost (its server ended); ending.\n";
    const size_t first = text.find(line);
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "one line";
    EXPECT_EQ(text.find("terminate called"), std::string::npos) << text;
    EXPECT_EQ(readFile(store), storeBefore) << "the online store is left as it was";
}

TEST_F(AppRun, SoundStartsAndStopsCleanlyWithAndWithoutADevice) {
    // The play the program reaches loads the stage's sound banks.
    ASSERT_TRUE(dkWriteSampleSound(workDir));
    // SDL's dummy driver opens a device; a driver that does not exist leaves
    // the kit's own dummy output.
    for (const char* driver : {"dummy", "quarn-no-such-driver"}) {
        const pid_t pid = start({{"SDL_AUDIODRIVER", driver},
                                 {"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"},
                                 {"QUARN_TEST_CLOSE_AFTER_FRAMES", "20"}});
        EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << driver << readFile(output);
        EXPECT_FALSE(outputHas("kySound:")) << driver << readFile(output);
        EXPECT_EQ(outputHas("the dummy output runs instead"), std::string(driver) != "dummy")
            << driver << readFile(output);
    }
    std::filesystem::remove_all(workDir + "/SOUND");
}

TEST_F(AppRun, SecondInstanceEndsAtOnceWithoutAWindow) {
    setenv("QUARN_LOCK_DIR", lockDir.c_str(), 1);
    HANDLE guard = CreateMutexA(nullptr, FALSE, GS_MUTEX_NAME);
    unsetenv("QUARN_LOCK_DIR");
    ASSERT_EQ(GetLastError(), ERROR_SUCCESS);
    const pid_t pid =
        start({{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"}, {"QUARN_TEST_CLOSE_AFTER_FRAMES", "1"}});
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(30)), 0);
    EXPECT_FALSE(outputHas("close request")) << readFile(output);
    EXPECT_FALSE(outputHas("main.conf")) << "the configuration is not read";
    CloseHandle(guard);
}

TEST_F(AppRun, AWindowTheDisplayCannotHoldEndsWithItsReasonAndExitCodeOne) {
    DkMainConf conf;
    conf.width = 30000;
    conf.height = 20000;
    ASSERT_TRUE(dkWriteFile(workDir + "/main.conf", dkWriteMainConf(conf)));
    const pid_t pid =
        start({{"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"}, {"QUARN_TEST_CLOSE_AFTER_FRAMES", "20"}});
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(30)), 1) << readFile(output);
    EXPECT_TRUE(outputHas("could not open its window of 30000 x 20000")) << readFile(output);
    EXPECT_TRUE(outputHas("MessageBox \"Glimmerun\" answered")) << readFile(output);
    EXPECT_FALSE(outputHas("close request")) << readFile(output);
}

}  // namespace
