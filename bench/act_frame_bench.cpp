// The cost of a frame of the sample act through the program's whole flow:
// the program's own WinMain, in a child process on the sample data, driven by
// a pad script through the title into act 0 and 1200 frames of play (hops
// and runs to the right), once on the null backend and once on the gl
// backend (llvmpipe under Xvfb: run it on a display of its own). Counted over
// the act's frames, read from the play trace: the CPU time of the game
// thread (the main thread) and of the busiest other thread (the draw thread
// on gl) per frame, and the peak resident memory of the whole run.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "platform/d3d9/d3d9_layer.h"
#include "platform/win32/windows.h"
#include "tools/datakit/datakit.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int);

namespace {

constexpr int kActFrames = 1200;

std::string padScript() {
    std::string s =
        "await title: press start\nhold 0x10 3\nawait title: menu\nhold 0x1000 3\n"
        "await stage 0 set up\nhold 0 150\n";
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

// Frame lines of the trace (the lines that are not a stage header).
int traceFrames(const std::string& path) {
    std::istringstream in(readFile(path));
    int frames = 0;
    for (std::string line; std::getline(in, line);)
        frames += line.rfind("stage ", 0) == 0 ? 0 : 1;
    return frames;
}

// CPU seconds (user and system) of each thread of the process, by thread id.
std::map<int, double> threadSeconds(pid_t pid) {
    std::map<int, double> out;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string stat = readFile(entry.path().string() + "/stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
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
        out[std::stoi(entry.path().filename().string())] = double(utime + stime) / tick;
    }
    return out;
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
    std::ofstream(pad) << padScript();
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(120);
            setenv("SDL_AUDIODRIVER", "dummy", 0);
            setenv("QUARN_LOCK_DIR", dir.c_str(), 1);
            setenv("QUARN_TEST_MESSAGEBOX_ANSWER", "yes", 1);
            setenv("QUARN_TEST_PAD", pad.c_str(), 1);
            setenv("QUARN_TEST_PLAY_TRACE", trace.c_str(), 1);
            setenv("QUARN_STEAM_STORE", (dir + "/online.db").c_str(), 1);
            if (std::freopen((dir + "/output.txt").c_str(), "w", stderr) == nullptr)
                _exit(121);
            d3d9SetBackend(backend);
            char commandLine[] = "";
            _exit(WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL));
        }
        // The first act frame and the last counted one.
        std::map<int, double> start, end;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        long peak = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const int frames = traceFrames(trace);
            if (start.empty() && frames >= 1)
                start = threadSeconds(pid);
            if (frames >= kActFrames + 1) {
                end = threadSeconds(pid);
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
        double game = 0, other = 0;
        for (const auto& [tid, seconds] : end) {
            const double used = seconds - (start.count(tid) ? start[tid] : 0.0);
            if (tid == pid)
                game = used;
            else if (used > other)
                other = used;
        }
        state.SetIterationTime(game + other);
        state.counters["game_ms_per_frame"] = game * 1000.0 / kActFrames;
        state.counters["other_ms_per_frame"] = other * 1000.0 / kActFrames;
        state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
    }
    std::filesystem::remove_all(dir);
}

void nullBackend(benchmark::State& state) { actFrames(state, D3D9_BACKEND_NULL); }
void glBackend(benchmark::State& state) { actFrames(state, D3D9_BACKEND_GL); }

}  // namespace

BENCHMARK(nullBackend)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(glBackend)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
