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
// resident memory; and the run's boot (start → "title: press start", with
// the logo scenes' part, from the boot scene's end to the logos' end, and the
// title's load after them) and the stage load (the scene change → "stage N
// set up"). The run itself is bench/act_run.h's.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/act_run.h"

namespace {

void actFrames(benchmark::State& state, D3D9BackendKind backend) {
    const std::unique_ptr<act_run::ActBench> bench = act_run::actBenchSetUp(state);
    if (bench == nullptr)
        return;
    const int stage = int(state.range(0));
    const std::string& dir = bench->dir;
    act_run::DrawnLists* drawn = bench->drawn;
    for (auto _ : state) {
        act_run::ActFigures f;
        std::string error;
        if (!act_run::actRun(dir, stage, backend, drawn, &f, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(f.wallSeconds);
        const double perFrame = 1000.0 / act_run::kActFrames;
        state.counters["game_ms_per_frame"] = f.gameSeconds * perFrame;
        state.counters["draw_ms_per_frame"] = f.drawSeconds * perFrame;
        state.counters["raster_ms_per_frame"] = f.rasterSeconds * perFrame;
        state.counters["rest_ms_per_frame"] = f.restSeconds * perFrame;
        state.counters["wall_ms_per_frame"] = f.wallSeconds * perFrame;
        state.counters["drawn"] = double(f.drawn);
        state.counters["dropped"] = double(f.dropped);
        state.counters["poll_gap_ms"] = f.pollGapMs;
        state.counters["peak_MB"] = f.peakMegabytes;
        state.counters["boot_s"] = f.bootSeconds;
        state.counters["logos_s"] = f.logoSeconds;
        state.counters["title_load_s"] = f.titleLoadSeconds;
        state.counters["load_s"] = f.loadSeconds;
    }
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
