// A run of the program's whole flow into an act, for the act benchmarks: the
// program's own WinMain in a forked child on the sample data, a pad script
// going through the title's new game into act N and kActFrames frames of play
// (hops and runs to the right), watched from the parent: each thread's CPU
// time by its name over the act's frames (read from the play trace), the wall
// time, the lists drawn and dropped, the boot and the stage load (from the
// scene trace), the peak memory. actCapture plays the same act with the
// program's executable under apitrace's GL wrapper; actBenchSetUp is the
// benchmarks' common start of a case.
#pragma once

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "library/morwell/source/library/ky_draw.h"
#include "platform/d3d9/d3d9_layer.h"
#include "platform/win32/windows.h"
#include "tools/datakit/datakit.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int);

namespace act_run {

using Clock = std::chrono::steady_clock;
constexpr int kActFrames = 1200;
// The pad script's frames before the act's first (start, then A on the menu).
constexpr int kPadFramesBeforeAct = 6;

inline std::string padScript(int stage) {
    std::string s =
        "await title: press start\nhold 0x10 3\nawait title: menu\nhold 0x1000 3\n"
        "await stage " +
        std::to_string(stage) + " set up\nhold 0 150\n";
    for (int i = 0; i < 40; ++i)
        s += "hold 0x1008 20\nhold 0x8 25\n";
    return s;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The whole lines of a file being written, read on from where the last call
// stopped.
class LineReader {
public:
    explicit LineReader(std::string path) : path_(std::move(path)) {}
    std::vector<std::string> newLines() {
        std::vector<std::string> lines;
        std::ifstream in(path_);
        in.seekg(offset_);
        for (std::string line; std::getline(in, line);) {
            if (in.eof())
                break;  // a line still being written
            offset_ += std::streamoff(line.size() + 1);
            lines.push_back(std::move(line));
        }
        return lines;
    }

private:
    std::string path_;
    std::streamoff offset_ = 0;
};

// The frame lines of the play trace (the lines that are not a stage header).
class TraceCounter {
public:
    explicit TraceCounter(std::string path) : lines_(std::move(path)) {}
    int frames() {
        for (const std::string& line : lines_.newLines())
            frames_ += line.rfind("stage ", 0) == 0 ? 0 : 1;
        return frames_;
    }

private:
    LineReader lines_;
    int frames_ = 0;
};

struct ThreadUse {
    std::string name;
    double seconds = 0;
};

// CPU seconds (user and system) and name of each thread of the process, by
// thread id.
inline std::map<int, ThreadUse> threadUse(pid_t pid) {
    std::map<int, ThreadUse> out;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string stat = readFile(entry.path().string() + "/stat");
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14)
                utime = std::atoll(field.c_str());
            if (i == 15)
                stime = std::atoll(field.c_str());
        }
        out[std::stoi(entry.path().filename().string())] = {stat.substr(open + 1, close - open - 1),
                                                            double(utime + stime) / tick};
    }
    return out;
}

// Shared with the child: the lists its draw thread has drawn (each counted
// once, when it becomes the newest drawn), the serials they passed over (lists
// finished but never drawn: dropped frames), and the longest gap between two
// looks (a gap longer than a display period could miss a list drawn).
struct DrawnLists {
    std::atomic<uint32_t> drawn{0};
    std::atomic<uint32_t> skipped{0};
    std::atomic<int64_t> longestGapUs{0};
};

inline void countDrawnLists(DrawnLists* shared) {
    std::thread([shared] {
        uint32_t last = kyDrawGetDrawnSerial();
        Clock::time_point looked = Clock::now();
        for (;;) {
            const uint32_t serial = kyDrawGetDrawnSerial();
            const Clock::time_point now = Clock::now();
            const int64_t gap =
                std::chrono::duration_cast<std::chrono::microseconds>(now - looked).count();
            looked = now;
            if (gap > shared->longestGapUs.load())
                shared->longestGapUs.store(gap);
            if (serial != last) {
                shared->drawn.fetch_add(1);
                if (last != 0)
                    shared->skipped.fetch_add(serial - last - 1);
                last = serial;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
    }).detach();
}

inline long peakKilobytes(pid_t pid) {
    std::istringstream in(readFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// A work folder with the sample data and the act's pad script; empty when it
// could not be made.
inline std::string makeWorkFolder(int stage) {
    char pattern[] = "/tmp/quarn-act-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return {};
    const std::string dir = pattern;
    if (!dkWriteSample(dir)) {
        std::filesystem::remove_all(dir);
        return {};
    }
    std::ofstream(dir + "/pad.txt") << padScript(stage);
    return dir;
}

// What a benchmark's runs of one act share: the work folder and the count
// of drawn lists in memory the child writes too; `error` says why it could
// not be made (then nothing else is set). Both go when it does.
struct ActBench {
    std::string dir;
    DrawnLists* drawn = nullptr;
    const char* error = nullptr;
    explicit ActBench(int stage) {
        dir = makeWorkFolder(stage);
        if (dir.empty()) {
            error = "the work folder with the sample data could not be written";
            return;
        }
        void* memory = mmap(nullptr, sizeof(DrawnLists), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            error = "no shared memory";
            return;
        }
        drawn = new (memory) DrawnLists;
    }
    ~ActBench() {
        if (drawn != nullptr)
            munmap(drawn, sizeof(DrawnLists));
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }
    ActBench(const ActBench&) = delete;
    ActBench& operator=(const ActBench&) = delete;
};

// The set-up every act benchmark case starts with: a display to run on, then
// the ActBench of the case's act (its argument). Null, with the case skipped
// for the reason, when either is missing.
inline std::unique_ptr<ActBench> actBenchSetUp(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return nullptr;
    }
    auto bench = std::make_unique<ActBench>(int(state.range(0)));
    if (bench->error != nullptr) {
        state.SkipWithError(bench->error);
        return nullptr;
    }
    return bench;
}

// In the child: the folder, the test hooks and stderr into output.txt.
inline void childSetUp(const std::string& dir, int stage) {
    if (chdir(dir.c_str()) != 0)
        _exit(120);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("QUARN_LOCK_DIR", dir.c_str(), 1);
    setenv("QUARN_TEST_MESSAGEBOX_ANSWER", "yes", 1);
    setenv("QUARN_TEST_PAD", (dir + "/pad.txt").c_str(), 1);
    setenv("QUARN_TEST_PLAY_TRACE", (dir + "/trace.txt").c_str(), 1);
    setenv("QUARN_TEST_SCENE_TRACE", "1", 1);
    setenv("QUARN_TEST_START_STAGE", std::to_string(stage).c_str(), 1);
    setenv("QUARN_STEAM_STORE", (dir + "/online.db").c_str(), 1);
    if (std::freopen((dir + "/output.txt").c_str(), "w", stderr) == nullptr)
        _exit(121);
}

// The times of the boot and the stage load, from the scene trace's lines as
// they appear (looked at every millisecond).
class LoadWatch {
public:
    LoadWatch(const std::string& dir, int stage, Clock::time_point started)
        : lines_(dir + "/output.txt"),
          setUp_("stage " + std::to_string(stage) + " set up"),
          started_(started) {}
    void look() {
        const Clock::time_point now = Clock::now();
        const auto seconds = [](Clock::duration d) {
            return std::chrono::duration<double>(d).count();
        };
        for (const std::string& line : lines_.newLines()) {
            if (bootSeconds < 0 && line == "title: press start") {
                bootSeconds = seconds(now - started_);
                logoSeconds = seconds(lastScene_ - firstLogo_);
                titleLoadSeconds = seconds(now - lastScene_);
            }
            if (line == "scene 1 -> 2")
                firstLogo_ = now;
            if (line.rfind("scene ", 0) == 0)
                lastScene_ = now;
            if (loadSeconds < 0 && line == setUp_)
                loadSeconds = seconds(now - lastScene_);
        }
    }
    double bootSeconds = -1;       // start → "title: press start"
    double logoSeconds = -1;       // the boot scene's end → the logos' end
    double titleLoadSeconds = -1;  // the logos' end → "title: press start"
    double loadSeconds = -1;       // the last scene change → "stage N set up"

private:
    LineReader lines_;
    std::string setUp_;
    Clock::time_point started_, firstLogo_, lastScene_;
};

struct ActFigures {
    double gameSeconds = 0;    // the main thread
    double drawSeconds = 0;    // "DRAW_THREAD"
    double rasterSeconds = 0;  // the GL driver's "llvmpipe-*" workers
    double restSeconds = 0;    // every other thread
    double wallSeconds = 0;
    uint32_t drawn = 0, dropped = 0;
    double pollGapMs = 0;
    double peakMegabytes = 0;
    double bootSeconds = -1, logoSeconds = -1, titleLoadSeconds = -1, loadSeconds = -1;
};

// Runs the act in a forked child over kActFrames frames; false (with the
// reason) when it did not get there.
inline bool actRun(const std::string& dir, int stage, D3D9BackendKind backend, DrawnLists* shared,
                   ActFigures* figures, std::string* error) {
    const std::string trace = dir + "/trace.txt";
    std::filesystem::remove(trace);
    const Clock::time_point started = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        childSetUp(dir, stage);
        d3d9SetBackend(backend);
        countDrawnLists(shared);
        char commandLine[] = "";
        _exit(WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL));
    }
    // At the first act frame and at the last counted one.
    std::map<int, ThreadUse> start, end;
    Clock::time_point startWall, endWall;
    uint32_t startDrawn = 0, endDrawn = 0, startSkipped = 0, endSkipped = 0;
    TraceCounter counter(trace);
    LoadWatch loads(dir, stage, started);
    const auto deadline = Clock::now() + std::chrono::minutes(10);
    long peak = 0;
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        loads.look();
        const int frames = counter.frames();
        if (start.empty() && frames >= 1) {
            start = threadUse(pid);
            startWall = Clock::now();
            startDrawn = shared->drawn.load();
            startSkipped = shared->skipped.load();
            shared->longestGapUs.store(0);
        }
        if (frames >= kActFrames + 1) {
            end = threadUse(pid);
            endWall = Clock::now();
            endDrawn = shared->drawn.load();
            endSkipped = shared->skipped.load();
            peak = peakKilobytes(pid);
            break;
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (end.empty()) {
        *error = "the act did not reach its frames";
        return false;
    }
    *figures = ActFigures{};
    for (const auto& [tid, use] : end) {
        const auto before = start.find(tid);
        const double used = use.seconds - (before != start.end() ? before->second.seconds : 0);
        if (tid == pid)
            figures->gameSeconds += used;
        else if (use.name == "DRAW_THREAD")
            figures->drawSeconds += used;
        else if (use.name.rfind("llvmpipe-", 0) == 0)
            figures->rasterSeconds += used;
        else
            figures->restSeconds += used;
    }
    figures->wallSeconds = std::chrono::duration<double>(endWall - startWall).count();
    figures->drawn = endDrawn - startDrawn;
    figures->dropped = endSkipped - startSkipped;
    figures->pollGapMs = double(shared->longestGapUs.load()) / 1000.0;
    figures->peakMegabytes = double(peak) / 1024.0;
    figures->bootSeconds = loads.bootSeconds;
    figures->logoSeconds = loads.logoSeconds;
    figures->titleLoadSeconds = loads.titleLoadSeconds;
    figures->loadSeconds = loads.loadSeconds;
    return true;
}

// Plays the act with the program's executable (quarnPath) under apitrace's
// GL wrapper (wrapperPath), recording its GL calls into tracePath, and stops
// it after kActFrames act frames. The screenshot after the act's first frame
// leaves a read-back in the capture that marks where the act begins.
inline bool actCapture(const std::string& dir, int stage, const std::string& quarnPath,
                       const std::string& wrapperPath, const std::string& tracePath,
                       std::string* error) {
    const std::string trace = dir + "/trace.txt";
    std::filesystem::remove(trace);
    const pid_t pid = fork();
    if (pid == 0) {
        childSetUp(dir, stage);
        setenv("QUARN_TEST_DEVICE", "gl", 1);
        setenv("QUARN_TEST_SCREENSHOT",
               (std::to_string(kPadFramesBeforeAct + 1) + ":" + dir + "/act_start.bmp").c_str(), 1);
        setenv("TRACE_FILE", tracePath.c_str(), 1);
        setenv("LD_PRELOAD", wrapperPath.c_str(), 1);
        execl(quarnPath.c_str(), quarnPath.c_str(), static_cast<char*>(nullptr));
        _exit(122);
    }
    TraceCounter counter(trace);
    const auto deadline = Clock::now() + std::chrono::minutes(15);
    bool reached = false;
    while (!reached && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        reached = counter.frames() >= kActFrames + 1;
        int status = 0;
        if (!reached && waitpid(pid, &status, WNOHANG) == pid) {
            *error = "the traced program ended before the act's frames";
            return false;
        }
    }
    kill(pid, SIGTERM);  // the wrapper writes out the capture on the signal
    waitpid(pid, nullptr, 0);
    if (!reached)
        *error = "the traced act did not reach its frames";
    return reached;
}

}  // namespace act_run
