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

#include "game/system/gs_app.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_sound.h"

namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "needs a display";
        }
        // The build folder: from ctest, else the folder this test program lies in.
        std::string binaryDir;
        if (const char* dir = std::getenv("QUARN_TEST_BINARY_DIR")) {
            binaryDir = dir;
        } else {
            char self[4096];
            const DWORD n = GetModuleFileNameA(nullptr, self, sizeof(self));
            binaryDir = std::string(self, n);
            binaryDir.erase(binaryDir.rfind('/'));
        }
        program = binaryDir + "/quarn";
        ASSERT_EQ(access(program.c_str(), X_OK), 0) << program;
        char workPattern[] = "/tmp/quarn-run-XXXXXX";
        char lockPattern[] = "/tmp/quarn-lock-XXXXXX";
        ASSERT_NE(mkdtemp(workPattern), nullptr);
        ASSERT_NE(mkdtemp(lockPattern), nullptr);
        workDir = workPattern;
        lockDir = lockPattern;
        output = workDir + "/output.txt";
    }
    void TearDown() override {
        if (workDir.empty())
            return;
        unlink(output.c_str());
        unlink((workDir + "/main.conf").c_str());
        rmdir(workDir.c_str());
        unlink((lockDir + "/{3C8A51E2-94B7-4D06-A2F1-6E05B9D7C418}.lock").c_str());
        rmdir(lockDir.c_str());
    }

    pid_t start(const Env& env) {
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(workDir.c_str()) != 0)
                _exit(120);
            setenv("QUARN_LOCK_DIR", lockDir.c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 0);
            for (const auto& [name, value] : env)
                setenv(name.c_str(), value.c_str(), 1);
            FILE* out = std::freopen(output.c_str(), "w", stderr);
            if (out == nullptr || dup2(fileno(out), STDOUT_FILENO) < 0)
                _exit(121);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(122);
        }
        return pid;
    }
    // The exit status, or -1 when the program did not end in time (it is killed then).
    static int waitFor(pid_t pid, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    bool outputHas(const std::string& text) {
        return readFile(output).find(text) != std::string::npos;
    }
    bool waitForOutput(const std::string& text, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (outputHas(text))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::string program, workDir, lockDir, output;
};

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
