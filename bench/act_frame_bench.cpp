// The cost of a frame of an act through the program's whole flow: the
// program's own WinMain, in a child process on the sample data, driven by a
// pad script through the title's new game into act N (QUARN_TEST_START_STAGE)
// and 1200 frames of play (hops and runs to the right), on the null backend
// and on the gl backend (llvmpipe under Xvfb: run it on a display of its
// own). One case a backend and an act: choose them with a filter, e.g.
// --benchmark_filter=glBackend/stage:0/.
//
// Counted over the act's frames, read from the play trace, each thread by
// its name: the CPU time per frame of the game thread (the main thread), of
// the draw thread ("DRAW_THREAD"), of the GL driver's rasteriser workers
// ("llvmpipe-*", all together) and of every other thread together; the wall
// time per frame; the lists the draw thread drew and those it passed over
// (dropped frames; a thread of the child watches the newest drawn list's
// serial, and poll_gap_ms says how closely it looked); and the run's peak
// resident memory.
#include <benchmark/benchmark.h>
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
#include <new>
#include <sstream>
#include <string>
#include <thread>

#include "library/morwell/source/library/ky_draw.h"
#include "platform/d3d9/d3d9_layer.h"
#include "platform/win32/windows.h"
#include "tools/datakit/datakit.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int);

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kActFrames = 1200;

std::string padScript(int stage) {
    std::string s =
        "await title: press start\nhold 0x10 3\nawait title: menu\nhold 0x1000 3\n"
        "await stage " +
        std::to_string(stage) + " set up\nhold 0 150\n";
    for (int i = 0; i < 40; ++i)
        s += "hold 0x1008 20\nhold 0x8 25\n";
    return s;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The frame lines of the trace (the lines that are not a stage header), read
// on from where the last call stopped.
class TraceCounter {
public:
    explicit TraceCounter(std::string path) : path_(std::move(path)) {}
    int frames() {
        std::ifstream in(path_);
        in.seekg(offset_);
        for (std::string line; std::getline(in, line);) {
            if (in.eof())
                break;  // a line still being written
            offset_ += std::streamoff(line.size() + 1);
            frames_ += line.rfind("stage ", 0) == 0 ? 0 : 1;
        }
        return frames_;
    }

private:
    std::string path_;
    std::streamoff offset_ = 0;
    int frames_ = 0;
};

struct ThreadUse {
    std::string name;
    double seconds = 0;
};

// CPU seconds (user and system) and name of each thread of the process, by
// thread id.
std::map<int, ThreadUse> threadUse(pid_t pid) {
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

void countDrawnLists(DrawnLists* shared) {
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

long peakKilobytes(pid_t pid) {
    std::istringstream in(readFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

void actFrames(benchmark::State& state, D3D9BackendKind backend) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return;
    }
    const int stage = int(state.range(0));
    char pattern[] = "/tmp/quarn-act-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no work folder");
        return;
    }
    const std::string dir = pattern;
    const std::string trace = dir + "/trace.txt";
    const std::string pad = dir + "/pad.txt";
    if (!dkWriteSample(dir)) {
        state.SkipWithError("the sample data could not be written");
        return;
    }
    std::ofstream(pad) << padScript(stage);
    void* memory = mmap(nullptr, sizeof(DrawnLists), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        state.SkipWithError("no shared memory");
        return;
    }
    auto* drawn = new (memory) DrawnLists;
    for (auto _ : state) {
        std::filesystem::remove(trace);
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(120);
            setenv("SDL_AUDIODRIVER", "dummy", 0);
            setenv("QUARN_LOCK_DIR", dir.c_str(), 1);
            setenv("QUARN_TEST_MESSAGEBOX_ANSWER", "yes", 1);
            setenv("QUARN_TEST_PAD", pad.c_str(), 1);
            setenv("QUARN_TEST_PLAY_TRACE", trace.c_str(), 1);
            setenv("QUARN_TEST_START_STAGE", std::to_string(stage).c_str(), 1);
            setenv("QUARN_STEAM_STORE", (dir + "/online.db").c_str(), 1);
            if (std::freopen((dir + "/output.txt").c_str(), "w", stderr) == nullptr)
                _exit(121);
            d3d9SetBackend(backend);
            countDrawnLists(drawn);
            char commandLine[] = "";
            _exit(WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL));
        }
        // At the first act frame and at the last counted one.
        std::map<int, ThreadUse> start, end;
        Clock::time_point startWall, endWall;
        uint32_t startDrawn = 0, endDrawn = 0, startSkipped = 0, endSkipped = 0;
        TraceCounter counter(trace);
        const auto deadline = Clock::now() + std::chrono::minutes(10);
        long peak = 0;
        while (Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const int frames = counter.frames();
            if (start.empty() && frames >= 1) {
                start = threadUse(pid);
                startWall = Clock::now();
                startDrawn = drawn->drawn.load();
                startSkipped = drawn->skipped.load();
                drawn->longestGapUs.store(0);
            }
            if (frames >= kActFrames + 1) {
                end = threadUse(pid);
                endWall = Clock::now();
                endDrawn = drawn->drawn.load();
                endSkipped = drawn->skipped.load();
                peak = peakKilobytes(pid);
                break;
            }
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        if (end.empty()) {
            state.SkipWithError("the act did not reach its frames");
            break;
        }
        double game = 0, draw = 0, raster = 0, rest = 0;
        for (const auto& [tid, use] : end) {
            const auto before = start.find(tid);
            const double used = use.seconds - (before != start.end() ? before->second.seconds : 0);
            if (tid == pid)
                game += used;
            else if (use.name == "DRAW_THREAD")
                draw += used;
            else if (use.name.rfind("llvmpipe-", 0) == 0)
                raster += used;
            else
                rest += used;
        }
        const double wall = std::chrono::duration<double>(endWall - startWall).count();
        state.SetIterationTime(wall);
        const double perFrame = 1000.0 / kActFrames;
        state.counters["game_ms_per_frame"] = game * perFrame;
        state.counters["draw_ms_per_frame"] = draw * perFrame;
        state.counters["raster_ms_per_frame"] = raster * perFrame;
        state.counters["rest_ms_per_frame"] = rest * perFrame;
        state.counters["wall_ms_per_frame"] = wall * perFrame;
        state.counters["drawn"] = double(endDrawn - startDrawn);
        state.counters["dropped"] = double(endSkipped - startSkipped);
        state.counters["poll_gap_ms"] = double(drawn->longestGapUs.load()) / 1000.0;
        state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
    }
    munmap(memory, sizeof(DrawnLists));
    std::filesystem::remove_all(dir);
}

void nullBackend(benchmark::State& state) { actFrames(state, D3D9_BACKEND_NULL); }
void glBackend(benchmark::State& state) { actFrames(state, D3D9_BACKEND_GL); }

// The acts of the sample with their objects placed; any act 0-20 can be given.
void sampleActs(benchmark::internal::Benchmark* b) {
    b->ArgName("stage");
    for (int stage : {0, 3, 5, 6, 7, 9, 10, 11, 13, 15, 16})
        b->Arg(stage);
    b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(nullBackend)->Apply(sampleActs);
BENCHMARK(glBackend)->Apply(sampleActs);
