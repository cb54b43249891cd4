// The built program under Xvfb with the test hooks: its window, its ending on
// a confirmed close or a signal, and the single-instance guard.
#include <gtest/gtest.h>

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

#include "game/system/flow/gs_app.h"
#include "tests/game/system/program_run.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_sound.h"

namespace {

TEST_F(ProgramRun, OpensItsWindowAndEndsWhenTheCloseIsConfirmed) {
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

TEST_F(ProgramRun, AnsweringNoKeepsRunningUntilSignalled) {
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

TEST_F(ProgramRun, SoundStartsAndStopsCleanlyWithAndWithoutADevice) {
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

TEST_F(ProgramRun, SecondInstanceEndsAtOnceWithoutAWindow) {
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

TEST_F(ProgramRun, AWindowTheDisplayCannotHoldEndsWithItsReasonAndExitCodeOne) {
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
