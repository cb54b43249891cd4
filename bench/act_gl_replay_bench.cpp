// An act's draws through the layer against the same GL calls played as a
// plain GL program. Each iteration (one act, e.g. --benchmark_filter=stage:0):
//   1. the act's 1200 frames through the program's whole flow on the gl
//      device (bench/act_run.h): the draw thread's CPU per list it drew, the
//      lists drawn and dropped, the wall time per act frame;
//   2. the same act played by the program's executable (quarn, beside this
//      benchmark) under apitrace's GL wrapper, which records every GL call;
//      a screenshot after the act's first frame leaves a read-back that marks
//      where the act's frames begin in the capture;
//   3. `apitrace dump` of the capture: the calls a frame of the act's span
//      (the frames after the mark), by kind;
//   4. `glretrace --benchmark` (no layer, no game: the recorded calls on the
//      same display and driver) of the capture cut after the mark and of the
//      capture cut after the last whole frame; the difference of the two is
//      the span: the replay's CPU a frame (its threads but the driver's
//      llvmpipe workers, as the draw thread's figure leaves them out) and its
//      wall time a frame.
// The ratio draw_per_gl is the draw thread's CPU a list over the replay's
// CPU a frame. The replay's side includes glretrace's own reading of the
// capture, so the ratio flatters the layer a little. Needs apitrace and its
// GL wrappers (Debian's apitrace, apitrace-tracers) and a display.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/act_run.h"

namespace {

using act_run::Clock;

constexpr const char* kDefaultWrapper = "/usr/lib/x86_64-linux-gnu/apitrace/wrappers/glxtrace.so";

// The calls of the capture's act span, by kind, and where the span lies.
struct CaptureCounts {
    int frames = 0;      // whole frames in the capture
    int markFrame = -1;  // the frame of the screenshot's read-back
    double calls = 0, draws = 0, stateSets = 0, textureBinds = 0, programs = 0, uploads = 0;
    std::vector<std::string> ignored;  // call numbers glretrace is to skip
};

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Reads `apitrace dump` of the capture. Frames end at glXSwapBuffers; the span
// is the frames after the last read-back's. The program's uniform queries
// (glGetProgramResourceiv) are left out of the replay: glretrace cannot map
// their locations, and the same driver gives the same ones.
bool countCapture(const std::string& capture, CaptureCounts* out) {
    const std::string command = "apitrace dump --color=never '" + capture + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    struct Frame {
        int calls = 0, draws = 0, stateSets = 0, textureBinds = 0, programs = 0, uploads = 0;
        bool readBack = false;
    };
    std::vector<Frame> frames(1);
    char buffer[4096];
    bool lineStart = true;
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        const bool wasLineStart = lineStart;
        const size_t length = std::strlen(buffer);
        lineStart = length > 0 && buffer[length - 1] == '\n';
        if (!wasLineStart)
            continue;  // the rest of a long line
        const std::string line = buffer;
        const size_t space = line.find(' ');
        if (space == std::string::npos || space == 0 ||
            line.find_first_not_of("0123456789") != space)
            continue;  // not a call's line (a shader's text goes on over lines)
        const size_t open = line.find('(', space);
        if (open == std::string::npos)
            continue;
        const std::string name = line.substr(space + 1, open - space - 1);
        Frame& f = frames.back();
        ++f.calls;
        if (name == "glGetProgramResourceiv")
            out->ignored.push_back(line.substr(0, space));
        if (name == "glReadPixels")
            f.readBack = true;
        if (startsWith(name, "glDraw"))
            ++f.draws;
        else if (startsWith(name, "glTexImage") || startsWith(name, "glTexSubImage") ||
                 startsWith(name, "glTextureSubImage") || startsWith(name, "glBufferData") ||
                 startsWith(name, "glBufferSubData") || startsWith(name, "glNamedBuffer"))
            ++f.uploads;
        else if (!startsWith(name, "glGet") && !startsWith(name, "glIs") &&
                 !startsWith(name, "glX") && name != "glClear" && name != "glReadPixels" &&
                 name != "glFlush" && name != "glFinish") {
            ++f.stateSets;
            if (startsWith(name, "glBindTexture"))
                ++f.textureBinds;
            if (name == "glUseProgram")
                ++f.programs;
        }
        if (name == "glXSwapBuffers")
            frames.emplace_back();
    }
    if (pclose(pipe) != 0)
        return false;
    out->frames = int(frames.size()) - 1;  // the last one is cut short
    for (int i = 0; i < out->frames; ++i)
        if (frames[i].readBack)
            out->markFrame = i;
    const int first = out->markFrame + 1, count = out->frames - first;
    if (out->markFrame < 0 || count <= 0)
        return false;
    for (int i = first; i < out->frames; ++i) {
        out->calls += frames[i].calls;
        out->draws += frames[i].draws;
        out->stateSets += frames[i].stateSets;
        out->textureBinds += frames[i].textureBinds;
        out->programs += frames[i].programs;
        out->uploads += frames[i].uploads;
    }
    for (double* v : {&out->calls, &out->draws, &out->stateSets, &out->textureBinds, &out->programs,
                      &out->uploads})
        *v /= count;
    return true;
}

struct Replay {
    int frames = 0;
    double cpuSeconds = 0;     // every thread but the llvmpipe workers
    double rasterSeconds = 0;  // the llvmpipe workers
    double wallSeconds = 0;    // glretrace's own figure
};

// Plays a capture with glretrace --benchmark, reading its threads' CPU until
// it ends (the last look is at most a few milliseconds old; both replays lose
// the same tear-down).
bool replay(const std::string& dir, const std::string& capture, Replay* out) {
    const std::string output = dir + "/replay.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::freopen(output.c_str(), "w", stdout) == nullptr ||
            std::freopen((dir + "/replay_errors.txt").c_str(), "w", stderr) == nullptr)
            _exit(121);
        const std::string ignore = "--ignore-calls=@" + dir + "/ignored.txt";
        execlp("glretrace", "glretrace", "--benchmark", ignore.c_str(), capture.c_str(),
               static_cast<char*>(nullptr));
        _exit(122);
    }
    std::map<int, act_run::ThreadUse> last;
    int status = 0;
    for (;;) {
        std::map<int, act_run::ThreadUse> now = act_run::threadUse(pid);
        for (auto& [tid, use] : now)
            last[tid] = use;
        if (waitpid(pid, &status, WNOHANG) == pid)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    *out = Replay{};
    for (const auto& [tid, use] : last)
        (use.name.rfind("llvmpipe-", 0) == 0 ? out->rasterSeconds : out->cpuSeconds) += use.seconds;
    // "Rendered N frames in S secs, average of F fps"
    const std::string text = act_run::readFile(output);
    const size_t at = text.find("Rendered ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos)
        return false;
    return std::sscanf(text.c_str() + at, "Rendered %d frames in %lf secs", &out->frames,
                       &out->wallSeconds) == 2;
}

// The capture's frames 0..last in a file of their own.
bool trimCapture(const std::string& capture, int last, const std::string& to) {
    const std::string command = "apitrace trim --frames=0-" + std::to_string(last) + " -o '" + to +
                                "' '" + capture + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

void actDrawsAgainstPlainGl(benchmark::State& state) {
    const char* wrapperSetting = std::getenv("QUARN_APITRACE_WRAPPER");
    const std::string wrapper = wrapperSetting != nullptr ? wrapperSetting : kDefaultWrapper;
    const std::string quarn =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quarn").string();
    if (!std::filesystem::exists(wrapper) ||
        std::system("command -v glretrace >/dev/null && command -v apitrace >/dev/null") != 0) {
        state.SkipWithError("needs apitrace, glretrace and the GL wrapper (scripts/setup)");
        return;
    }
    if (!std::filesystem::exists(quarn)) {
        state.SkipWithError("needs the program beside the benchmark (build the target quarn)");
        return;
    }
    const std::unique_ptr<act_run::ActBench> bench = act_run::actBenchSetUp(state);
    if (bench == nullptr)
        return;
    const int stage = int(state.range(0));
    const std::string& dir = bench->dir;
    act_run::DrawnLists* drawn = bench->drawn;
    const std::string capture = dir + "/act.trace";
    for (auto _ : state) {
        const Clock::time_point began = Clock::now();
        act_run::ActFigures real;
        std::string error;
        if (!act_run::actRun(dir, stage, D3D9_BACKEND_GL, drawn, &real, &error) ||
            !act_run::actCapture(dir, stage, quarn, wrapper, capture, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        CaptureCounts counts;
        if (!countCapture(capture, &counts)) {
            state.SkipWithError("the capture could not be read, or holds no marked act frames");
            break;
        }
        {
            std::ofstream ignored(dir + "/ignored.txt");
            for (const std::string& call : counts.ignored)
                ignored << call << "\n";
        }
        Replay before, whole;
        if (!trimCapture(capture, counts.markFrame, dir + "/before.trace") ||
            !trimCapture(capture, counts.frames - 1, dir + "/whole.trace") ||
            !replay(dir, dir + "/before.trace", &before) ||
            !replay(dir, dir + "/whole.trace", &whole) || whole.frames <= before.frames) {
            state.SkipWithError("glretrace did not replay the capture (see replay_errors.txt)");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - began).count());
        const double spanFrames = double(whole.frames - before.frames);
        const double drawMsPerList = real.drawn > 0 ? real.drawSeconds * 1000.0 / real.drawn : 0;
        const double glMsPerFrame = (whole.cpuSeconds - before.cpuSeconds) * 1000.0 / spanFrames;
        state.counters["draw_ms_per_list"] = drawMsPerList;
        state.counters["drawn"] = double(real.drawn);
        state.counters["dropped"] = double(real.dropped);
        state.counters["wall_ms_per_frame"] = real.wallSeconds * 1000.0 / act_run::kActFrames;
        state.counters["gl_ms_per_frame"] = glMsPerFrame;
        state.counters["gl_wall_ms_per_frame"] =
            (whole.wallSeconds - before.wallSeconds) * 1000.0 / spanFrames;
        state.counters["gl_raster_ms_per_frame"] =
            (whole.rasterSeconds - before.rasterSeconds) * 1000.0 / spanFrames;
        state.counters["draw_per_gl"] = glMsPerFrame > 0 ? drawMsPerList / glMsPerFrame : 0;
        state.counters["span_frames"] = spanFrames;
        state.counters["gl_calls"] = counts.calls;
        state.counters["draws"] = counts.draws;
        state.counters["state_sets"] = counts.stateSets;
        state.counters["texture_binds"] = counts.textureBinds;
        state.counters["programs"] = counts.programs;
        state.counters["uploads"] = counts.uploads;
    }
}

}  // namespace

BENCHMARK(actDrawsAgainstPlainGl)
    ->ArgName("stage")
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
