// The built program started in a folder of its own with the test hooks of
// its environment, its standard output and error in one file.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/include/gs_save_data.h"
#include "game/system/core/gs_save.h"
#include "platform/win32/windows.h"

using Env = std::vector<std::pair<std::string, std::string>>;

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A display server of the test's own (Xvfb), which it can also end under the program.
class OwnDisplay {
public:
    // False when no display server could be started.
    bool start() {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        server = fork();
        if (server == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) {
            end();
            return false;
        }
        name = ":" + number;
        return true;
    }
    void end() {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        server = -1;
    }
    ~OwnDisplay() { end(); }
    std::string name;

private:
    pid_t server = -1;
};

// Each run has a display of its own, so that its window keeps the focus (without
// it the game pauses its tasks and the draw thread idles, as designed) while
// other program runs go on beside it.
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
        // The save file lies beside the program: every run runs it from a
        // folder of its own, so that no run sees a save another run left.
        char programPattern[] = "/tmp/quarn-program-XXXXXX";
        ASSERT_NE(mkdtemp(programPattern), nullptr);
        programDir = programPattern;
        builtProgram = program;
        linkProgram(programDir + "/quarn");
        ASSERT_TRUE(display.start()) << "no display server of its own (Xvfb)";
    }
    void TearDown() override {
        display.end();
        if (workDir.empty())
            return;
        std::filesystem::remove_all(programDir);
        // QUARN_TEST_KEEP_WORK=1 keeps a failed run's folder (its output,
        // trace and screenshots) for a look; =all keeps every run's.
        const char* keep = std::getenv("QUARN_TEST_KEEP_WORK");
        if (keep != nullptr && (HasFailure() || std::string(keep) == "all")) {
            std::printf("the run's folder is kept: %s\n", workDir.c_str());
            return;
        }
        std::filesystem::remove_all(workDir);
        unlink((lockDir + "/{3C8A51E2-94B7-4D06-A2F1-6E05B9D7C418}.lock").c_str());
        rmdir(lockDir.c_str());
    }

    pid_t start(const Env& env) {
        // Blocked from the fork on, a request sent at once waits, pending,
        // until the program lets it in.
        sigset_t signals, before;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        if (blockTermination)
            pthread_sigmask(SIG_BLOCK, &signals, &before);
        const pid_t pid = fork();
        if (pid != 0 && blockTermination)
            pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (pid == 0) {
            if (chdir(workDir.c_str()) != 0)
                _exit(120);
            setenv("QUARN_LOCK_DIR", lockDir.c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 0);
            setenv("DISPLAY", display.name.c_str(), 1);
            // Runs go on side by side: the software rasteriser keeps to a few threads.
            setenv("LP_NUM_THREADS", "2", 0);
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
    // The program on a link (or a copy) at `path`.
    void linkProgram(const std::string& path) {
        program = path;
        std::error_code error;
        std::filesystem::create_hard_link(builtProgram, program, error);
        if (error)
            std::filesystem::copy_file(builtProgram, program);
    }
    // Runs the program from a link in the run's folder, beside the save
    // file that writeSaveWithRecord writes.
    void runFromOwnLink() { linkProgram(workDir + "/quarn"); }
    // The 568-byte save block beside the program, with a record in act 0;
    // lives > 0 sets the lives it carries.
    void writeSaveWithRecord(int lives = 0) {
        GS_SAVE_DATA block;
        gsSaveInitBlock(&block);
        if (lives > 0)
            gsSaveSetLives(&block.progress, lives);
        gsSaveSetActScore(&block.act[0], 12340, 0);
        gsSaveSetActTime(&block.act[0], 4321, 0);
        std::ofstream out(workDir + "/quarn_save.dat", std::ios::binary);
        out.write(reinterpret_cast<const char*>(&block), sizeof block);
    }

    // The settings of a scripted play: message boxes answered yes, a close
    // after 7200 idle passes, the scene trace, the pad script and the play
    // trace, a store of the run's own; `more` adds or overrides settings.
    Env scriptedPlay(const std::string& pad, const std::string& trace, const Env& more = {}) const {
        Env env = {
            {"QUARN_TEST_MESSAGEBOX_ANSWER", "yes"}, {"QUARN_TEST_CLOSE_AFTER_FRAMES", "7200"},
            {"QUARN_TEST_SCENE_TRACE", "1"},         {"QUARN_TEST_PAD", pad},
            {"QUARN_TEST_PLAY_TRACE", trace},        {"QUARN_STEAM_STORE", workDir + "/online.db"}};
        env.insert(env.end(), more.begin(), more.end());
        return env;
    }
    // Reads the play trace every 200 ms until `until` makes something of it
    // or `limit` passes, then ends the program, which must exit cleanly;
    // gives what `until` made, or nothing at the limit.
    template <typename Until>
    std::string endOnTrace(pid_t pid, const std::string& trace, Until until,
                           std::chrono::seconds limit) {
        std::string made;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (made.empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            made = until(readFile(trace));
        }
        kill(pid, SIGTERM);
        EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0) << readFile(output);
        return made;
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

    OwnDisplay display;
    std::string program, builtProgram, programDir, workDir, lockDir, output;
    // The program starts with SIGINT and SIGTERM blocked.
    bool blockTermination = false;
};
