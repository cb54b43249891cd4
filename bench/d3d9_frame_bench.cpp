// The cost of a frame, in one run (llvmpipe under Xvfb; run it on a display
// of its own, as scripts/test runs the programs):
// - idleFrame: the real frame loop (window, device, draw thread, frame wait,
//   list swap) with an empty scene, against a plain GL frame of the same
//   passes (clear a 1280x720 target's colour and depth, copy it into the
//   window, swap) paced at 60 Hz the same way, half of its frames run before the
//   real loop and half after: CPU per presented frame of each, their ratio,
//   and the main thread's share of one core;
// - wakeAfterPresent: the frame wait woken by a present's signal, as the
//   draw thread gives it after each Present (presents at the display rate,
//   and a little faster): the delay from the signal to the wait's return
//   (median, 99th percentile, largest) over the waits the signal ended, and
//   the waiting thread's share of one core;
// - wakeAtDeadline: the frame wait that no present ends, so its deadline
//   does: tied to the presents (display at 60 Hz) and on the timer alone
//   (a 50 Hz display); the delay from the deadline to the wait's return
//   (median, 99th percentile, largest) and the waiting thread's share of one
//   core.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "bench/d3d9_plain_gl.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/morwell/source/library/ky_thread.h"
#include "platform/d3d9/d3d9_layer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kWarmUp = 60, kFrames = 600;

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

struct Usage {
    double process = 0, thread = 0, wall = 0;
    static Usage now() {
        return {cpuSeconds(CLOCK_PROCESS_CPUTIME_ID), cpuSeconds(CLOCK_THREAD_CPUTIME_ID),
                wallSeconds()};
    }
    Usage since(const Usage& start) const {
        return {process - start.process, thread - start.thread, wall - start.wall};
    }
};

void pumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The game's frame loop as start-up builds it, with nothing to draw.
Usage layerFrames() {
    kyAppInitWindow("bench", kWidth, kHeight, D3DFMT_A8R8G8B8, 0, nullptr);
    kyDrawInit(131072, 1048576, 3145728);
    kyDrawListInit(0);
    kyPadInit();
    static KY_THREAD drawThread;
    kyDrawThreadId.store(kyThreadCreate(&drawThread, gsDrawThreadMain, 0, 0, THREAD_PRIORITY_NORMAL,
                                        0x10000, "DRAW_THREAD"));
    kyAppSetDrawThread(&drawThread);
    kyTimerCreate(&kyFrameTimer);
    kyTimerSetPeriod(&kyFrameTimer, 16666);
    kyFrameSetSpeedFactor(1.0f);
    for (int i = 0; i < kWarmUp; ++i) {
        pumpMessages();
        kyAppFrame();
    }
    const Usage start = Usage::now();
    for (int i = 0; i < kFrames; ++i) {
        pumpMessages();
        kyAppFrame();
    }
    const Usage used = Usage::now().since(start);
    kyWindowMarkClosing();
    kyThreadRequestStop(&drawThread);
    kyThreadJoin(&drawThread);
    kyAppSetDrawThread(nullptr);
    kyDrawThreadId.store(0);
    return used;
}

// The same passes done the direct way on a window and context of their own,
// the window's framebuffer as the game's window asks for it (alpha, D24S8).
Usage plainFrames(int frames) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window =
        SDL_CreateWindow("plain", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(1);
    GLuint colour = 0, depth = 0, fbo = 0, buffer = 0, vao = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &colour);
    glTextureStorage2D(colour, 1, GL_RGBA8, kWidth, kHeight);
    glTextureParameteri(colour, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(colour, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glCreateTextures(GL_TEXTURE_2D, 1, &depth);
    glTextureStorage2D(depth, 1, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glCreateFramebuffers(1, &fbo);
    glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, colour, 0);
    glNamedFramebufferTexture(fbo, GL_DEPTH_STENCIL_ATTACHMENT, depth, 0);
    glCreateBuffers(1, &buffer);
    glCreateVertexArrays(1, &vao);
    glEnableVertexArrayAttrib(vao, 0);
    glVertexArrayAttribFormat(vao, 0, 4, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribBinding(vao, 0, 0);
    glVertexArrayVertexBuffer(vao, 0, buffer, 0, 16);
    const GLuint program = plainProgram(R"(#version 450 core
layout(location = 0) in vec4 a_Position;
out vec2 v_TexCoord;
void main() { gl_Position = vec4(a_Position.xy, 0.0, 1.0); v_TexCoord = a_Position.zw; }
)",
                                        R"(#version 450 core
in vec2 v_TexCoord;
layout(binding = 0) uniform sampler2D s_Screen;
layout(location = 0) out vec4 o_Color;
void main() { o_Color = vec4(texture(s_Screen, v_TexCoord).rgb, 1.0); }
)");
    // One triangle over the window, as the screen copy draws.
    const float triangle[12] = {-1, 1, 0, 0, 3, 1, 2, 0, -1, -3, 0, 2};
    auto frame = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        // Colour and depth, as the draw thread clears the screen target: the
        // stencil is kept, which costs more than clearing it with the depth.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glUseProgram(program);
        glBindVertexArray(vao);
        glBindTextureUnit(0, colour);
        glNamedBufferData(buffer, sizeof triangle, triangle, GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        SDL_GL_SwapWindow(window);
    };
    // Paced as the device paces its presents where the swap does not wait.
    auto next = Clock::now();
    const auto period = std::chrono::nanoseconds(1000000000 / 60);
    auto paced = [&] {
        frame();
        next = std::max(next + period, Clock::now());
        std::this_thread::sleep_until(next);
    };
    for (int i = 0; i < kWarmUp; ++i)
        paced();
    const Usage start = Usage::now();
    for (int i = 0; i < frames; ++i)
        paced();
    const Usage used = Usage::now().since(start);
    glDeleteProgram(program);
    glDeleteTextures(1, &colour);
    glDeleteTextures(1, &depth);
    glDeleteFramebuffers(1, &fbo);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vao);
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    return used;
}

void idleFrame(benchmark::State& state) {
    for (auto _ : state) {
        // Half the plain frames before the real loop and half after, so that
        // a drift of the machine's speed weighs on both sides alike.
        Usage plain = plainFrames(kFrames / 2);
        const Usage layer = layerFrames();
        const Usage after = plainFrames(kFrames - kFrames / 2);
        plain = {plain.process + after.process, plain.thread + after.thread,
                 plain.wall + after.wall};
        state.SetIterationTime(layer.wall / kFrames);
        state.counters["frame_cpu_ms"] = layer.process / kFrames * 1000.0;
        state.counters["gl_frame_cpu_ms"] = plain.process / kFrames * 1000.0;
        state.counters["layer_per_gl"] = layer.process / plain.process;
        state.counters["main_thread_core"] = layer.thread / layer.wall;
        state.counters["frames_per_s"] = kFrames / layer.wall;
    }
}
BENCHMARK(idleFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void wakeAfterPresent(benchmark::State& state) {
    static const KY_CLOCK_SOURCE sixtyHertz = {nullptr, 0, [] { return 60; }, nullptr};
    kyThreadSetClockSource(&sixtyHertz);
    kyFrameSetSpeedFactor(1.0f);
    KY_TIMER timer;
    kyTimerCreate(&timer);
    kyTimerSetPeriod(&timer, 16666);
    std::atomic<bool> done{false};
    std::atomic<int64_t> signalledAt{0};
    auto ticks = [] {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return int64_t(now.QuadPart);
    };
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const double microsPerTick = 1e6 / double(frequency.QuadPart);
    // Presents on their own schedule, as the device paces them: every
    // 1/60 s (they come about at the frame's deadline, in the wait's last
    // stretch or just after it), or every 16 ms (each one comes in the last
    // quarter of a frame, before its deadline, and ends the timed wait).
    const auto interval = std::chrono::nanoseconds(state.range(0));
    std::thread presents([&] {
        auto next = Clock::now();
        while (!done.load()) {
            next += interval;
            std::this_thread::sleep_until(next);
            signalledAt = ticks();
            kyTimerSignal(&timer);
            kyTimerSetPeriod(&timer, kyFramePeriod(1.0f));
        }
    });
    std::vector<double> delays;
    Usage used;
    for (auto _ : state) {
        const Usage start = Usage::now();
        for (int i = 0; i < kFrames; ++i) {
            kyLockEnter(&timer.lock);
            const int64_t deadline = timer.deadline;
            kyLockLeave(&timer.lock);
            kyFrameWait(&timer);
            const int64_t woke = ticks(), signalled = signalledAt.load();
            // Only waits the signal ended: before their deadline, after the signal.
            if (i >= kWarmUp && woke < deadline && woke >= signalled)
                delays.push_back(double(woke - signalled) * microsPerTick);
        }
        used = Usage::now().since(start);
        state.SetIterationTime(used.wall / kFrames);
    }
    done = true;
    presents.join();
    kyTimerDestroy(&timer);
    kyThreadSetClockSource(nullptr);
    std::sort(delays.begin(), delays.end());
    if (!delays.empty()) {
        state.counters["wake_p50_us"] = delays[delays.size() / 2];
        state.counters["wake_p99_us"] = delays[delays.size() * 99 / 100];
        state.counters["wake_max_us"] = delays.back();
    }
    state.counters["woken_by_present"] = double(delays.size());
    state.counters["waiting_thread_core"] = used.thread / used.wall;
}
void wakeAtDeadline(benchmark::State& state) {
    static int rate;
    rate = int(state.range(0));
    static const KY_CLOCK_SOURCE display = {nullptr, 0, [] { return rate; }, nullptr};
    kyThreadSetClockSource(&display);
    kyFrameSetSpeedFactor(1.0f);
    KY_TIMER timer;
    kyTimerCreate(&timer);
    kyTimerSetPeriod(&timer, 16666);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const double microsPerTick = 1e6 / double(frequency.QuadPart);
    std::vector<double> delays;
    Usage used;
    for (auto _ : state) {
        const Usage start = Usage::now();
        for (int i = 0; i < kFrames; ++i) {
            kyLockEnter(&timer.lock);
            // The deadline this wait keeps (a passed one is moved on first).
            int64_t deadline = timer.deadline;
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            if (now.QuadPart >= deadline)
                deadline += ((now.QuadPart - deadline) / timer.period + 1) * timer.period;
            kyLockLeave(&timer.lock);
            kyFrameWait(&timer);
            QueryPerformanceCounter(&now);
            if (i >= kWarmUp)
                delays.push_back(double(now.QuadPart - deadline) * microsPerTick);
        }
        used = Usage::now().since(start);
        state.SetIterationTime(used.wall / kFrames);
    }
    kyDrawSetFrameEvent(nullptr);
    kyTimerDestroy(&timer);
    kyThreadSetClockSource(nullptr);
    std::sort(delays.begin(), delays.end());
    if (!delays.empty()) {
        state.counters["wake_p50_us"] = delays[delays.size() / 2];
        state.counters["wake_p99_us"] = delays[delays.size() * 99 / 100];
        state.counters["wake_max_us"] = delays.back();
    }
    state.counters["waiting_thread_core"] = used.thread / used.wall;
}
BENCHMARK(wakeAtDeadline)
    ->ArgName("display_hz")
    ->Arg(60)
    ->Arg(50)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(wakeAfterPresent)
    ->ArgName("present_ns")
    ->Arg(1000000000 / 60)
    ->Arg(16000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
