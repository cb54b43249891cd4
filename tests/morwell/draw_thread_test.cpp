// The draw thread on the null device: its pass order, the request pass, the
// device lock and the hand-over of the graphics context.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "library/morwell/source/library/ky_thread.h"
#include "library/zu/zu_device.h"
#include "platform/d3d9/d3d9_layer.h"
#include "tests/morwell/draw_thread_teardown.h"
#include "tests/morwell/test_canvas.h"

namespace {

// What the draw thread did besides device calls, in order.
std::mutex eventsLock;
std::vector<std::string> events;

void note(const std::string& what) {
    std::lock_guard<std::mutex> hold(eventsLock);
    events.push_back(what);
}

std::vector<std::string> noted() {
    std::lock_guard<std::mutex> hold(eventsLock);
    return events;
}

// Each notes the set it draws into: the screen set before the screen copy,
// the back buffer after it.
std::string drawnInto() {
    return kyRenderTargetGetCurrent() == &kyScreenTarget ? " screen" : " back";
}

void drawTask(KY_TCB*) { note("task" + drawnInto()); }

void drawLayer(KY_DRAW_CMD* cmd, uint32_t, uint32_t) {
    char key[16];
    std::snprintf(key, sizeof(key), "%x", cmd->key);
    note(std::string("layer ") + key + drawnInto());
}

struct Probe : IUnknown {
    DWORD AddRef() override { return 1; }
    DWORD Release() override {
        note("request");
        return 0;
    }
};

class DrawThread : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        d3d9SetBackend(D3D9_BACKEND_NULL);
        kyCanvas = kyTestCanvas(1280, 720, reinterpret_cast<HWND>(uintptr_t{0x40}));
        kyDeviceOpen(&kyCanvas, 0);
        kyDeviceCreated();         // lets the context go, as start-up does
        kyCanvas.vsyncPacing = 0;  // the draw timer paces the passes
    }

    void SetUp() override {
        ASSERT_NE(kyDeviceGet(), nullptr);
        kyDrawInit(0x1000, 0x4000, 0x1000);
        kyDrawListInit(0);
        kyTimerCreate(&frameTimer);
        kyDrawSetFrameEvent(&frameTimer);
        events.clear();
        d3d9AcquireContext(kyDeviceGet());
        d3d9NullClearCalls(kyDeviceGet());
        d3d9ReleaseContext(kyDeviceGet());
        kyThreadCreate(&thread, gsDrawThreadMain, 0, 0, THREAD_PRIORITY_NORMAL, 0x10000,
                       "DRAW_TEST");
    }

    void TearDown() override {
        if (!stopped)
            stop();
        kyThreadRelease(&thread);
        kyTestDrawThreadTeardown(&frameTimer);
    }

    // True when the thread ended within two seconds.
    bool stop() {
        stopped = true;
        kyThreadRequestStop(&thread);
        for (int i = 0; i < 200 && !kyThreadIsFinished(&thread); ++i)
            Sleep(10);
        const bool finished = kyThreadIsFinished(&thread);
        if (finished)
            kyThreadJoin(&thread);
        return finished;
    }

    // The device calls so far without the context hand-over, read while the
    // main thread holds the device.
    static std::vector<std::string> calls(bool withContext = false) {
        kyDrawTakeDevice();
        std::vector<std::string> out;
        for (const D3D9Call& c : d3d9NullCalls(kyDeviceGet())) {
            if (!withContext && c.method.find("Context") != std::string::npos)
                continue;
            std::string line = c.method;
            if (c.method == "Clear")
                line += " " + std::to_string(c.args[1]) + " " + std::to_string(c.args[2]);
            if (c.method == "SetTexture")
                line += " " + std::to_string(c.args[0]);
            out.push_back(line);
        }
        kyDrawGiveDevice();
        return out;
    }

    static int count(const std::vector<std::string>& list, const std::string& what) {
        int n = 0;
        for (const std::string& s : list)
            n += s == what ? 1 : 0;
        return n;
    }

    static void waitForPresents(int n) {
        for (int i = 0; i < 300 && count(calls(), "Present") < n; ++i)
            Sleep(10);
    }

    KY_THREAD thread = {};
    KY_TIMER frameTimer;
    bool stopped = false;
};

TEST_F(DrawThread, BeforeTheFirstSwapEachPassClearsToBlackAndPresents) {
    waitForPresents(3);
    std::vector<std::string> seen = calls();
    // From the first present on: clear, begin, end, present; no request pass.
    auto first = std::find(seen.begin(), seen.end(), "Present");
    ASSERT_NE(first, seen.end());
    const std::vector<std::string> pass = {"Clear 3 4278190080", "BeginScene", "EndScene",
                                           "Present"};
    ASSERT_GE(seen.end() - first, 9);
    EXPECT_EQ(std::vector<std::string>(first + 1, first + 5), pass);
    EXPECT_EQ(std::vector<std::string>(first + 5, first + 9), pass);
    EXPECT_EQ(count(seen, "SetVertexShader"), 0);
}

TEST_F(DrawThread, AListIsDrawnThenItsRequestsRunThenThePresent) {
    Probe probe;
    const uintptr_t words[KY_DRAW_REQ_WORDS] = {
        reinterpret_cast<uintptr_t>(static_cast<IUnknown*>(&probe))};
    const int index = kyDrawRequest(KY_REQ_RELEASE_ONE, words);
    // Recorded out of their playing order.
    kyDrawSetAppProcs(drawLayer, nullptr);
    kyDrawPushCommand(KY_LAYER_OVERLAY, 0, nullptr);
    kyDrawPushCommand(KY_LAYER_OVERLAY_FIRST, 0, nullptr);
    kyDrawPushCallback(drawTask, 1, nullptr);
    waitForPresents(2);
    EXPECT_TRUE(noted().empty());  // nothing runs before the swap
    EXPECT_EQ(kyDrawReqIsDone(index), 0);

    kyDrawListSwap();
    for (int i = 0; i < 300 && !kyDrawReqIsDone(index); ++i)
        Sleep(10);
    ASSERT_EQ(kyDrawReqIsDone(index), 1);
    waitForPresents(count(calls(), "Present") + 2);
    kyDrawSetAppProcs(nullptr, nullptr);
    const std::vector<std::string> seen = noted();
    // Callback tasks into the screen set, the screen copy, the overlays on the
    // back buffer, then the requests.
    const std::vector<std::string> frame = {"task screen", "layer 3000000 back",
                                            "layer 2000000 back", "request"};
    ASSERT_GE(seen.size(), frame.size());
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 4), frame);
    EXPECT_EQ(count(seen, "request"), 1);  // the list drawn again does not repeat it

    // Every drawn pass unbinds stages 0-3 and both shaders after the scene.
    std::vector<std::string> all = calls();
    auto end = std::find(all.rbegin(), all.rend(), "EndScene").base();
    const std::vector<std::string> tail(end, all.end());
    const std::vector<std::string> unbind = {"SetTexture 0", "SetTexture 1",    "SetTexture 2",
                                             "SetTexture 3", "SetVertexShader", "SetPixelShader",
                                             "Present"};
    ASSERT_GE(tail.size(), unbind.size());
    EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + 7), unbind);
}

TEST_F(DrawThread, AFailedBeginSceneStillRunsTheRequestsAndPresents) {
    kyDrawTakeDevice();
    kyDeviceGet()->BeginScene();  // a scene left open makes every BeginScene fail
    kyDrawGiveDevice();

    Probe probe;
    const uintptr_t words[KY_DRAW_REQ_WORDS] = {
        reinterpret_cast<uintptr_t>(static_cast<IUnknown*>(&probe))};
    const int index = kyDrawRequest(KY_REQ_RELEASE_ONE, words);
    kyDrawPushCallback(drawTask, 1, nullptr);
    kyDrawListSwap();
    for (int i = 0; i < 300 && !kyDrawReqIsDone(index); ++i)
        Sleep(10);
    EXPECT_EQ(kyDrawReqIsDone(index), 1);
    const int presents = count(calls(), "Present");
    waitForPresents(presents + 2);
    EXPECT_GE(count(calls(), "Present"), presents + 2);
    EXPECT_EQ(noted(), std::vector<std::string>{"request"});  // nothing of the list was drawn

    kyDrawTakeDevice();
    kyDeviceGet()->EndScene();
    kyDrawGiveDevice();
}

TEST_F(DrawThread, EveryPresentSignalsTheFrameTimerOnce) {
    ASSERT_TRUE(stop());
    d3d9AcquireContext(kyDeviceGet());
    kyTimerPoll(&frameTimer);  // drop a signal the thread left
    d3d9NullClearCalls(kyDeviceGet());
    kyDrawPresent();
    EXPECT_EQ(kyTimerPoll(&frameTimer), 1);
    EXPECT_EQ(kyTimerPoll(&frameTimer), 0);
    EXPECT_EQ(d3d9NullCalls(kyDeviceGet()).size(), 1u);
    EXPECT_EQ(d3d9NullCalls(kyDeviceGet())[0].method, "Present");
    d3d9ReleaseContext(kyDeviceGet());
}

TEST_F(DrawThread, AHeldDeviceLockStopsThePassesButNotTheStopRequest) {
    waitForPresents(1);
    kyDrawTakeDevice();
    kyLockEnter(kyDeviceGetLock());  // held on after the device is given back
    kyDrawGiveDevice();
    d3d9NullClearCalls(kyDeviceGet());
    Sleep(100);
    EXPECT_TRUE(d3d9NullCalls(kyDeviceGet()).empty());
    EXPECT_TRUE(stop());  // the waiting loop still sees its stop request
    kyLockLeave(kyDeviceGetLock());
}

TEST_F(DrawThread, AStopWhileTheWindowIsInactiveEndsTheThread) {
    kyWindowProc(nullptr, WM_KILLFOCUS, 0, 0);
    ASSERT_EQ(kyWindowIsInactive(), 1);
    kyDrawListSwap();  // the list pass waits while the window is inactive
    Sleep(50);
    EXPECT_TRUE(stop());
    kyWindowProc(nullptr, WM_SETFOCUS, 0, 0);
}

TEST_F(DrawThread, TheMainThreadTakesTheDeviceAndGivesItBack) {
    waitForPresents(2);
    kyDrawTakeDevice();
    EXPECT_TRUE(d3d9HoldsContext(kyDeviceGet()));
    const std::vector<D3D9Call> atTake = d3d9NullCalls(kyDeviceGet());
    ASSERT_GE(atTake.size(), 2u);
    // The draw thread let the context go after its last present; then this thread took it.
    EXPECT_EQ(atTake[atTake.size() - 2].method, "ReleaseContext");
    EXPECT_EQ(atTake.back().method, "AcquireContext");
    kyDeviceGet()->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);  // device work, as a reset does
    d3d9NullClearCalls(kyDeviceGet());
    kyDrawGiveDevice();
    EXPECT_FALSE(d3d9HoldsContext(kyDeviceGet()));

    waitForPresents(1);
    const std::vector<std::string> after = calls(true);
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0], "ReleaseContext");  // given back by this thread
    EXPECT_EQ(after[1], "AcquireContext");  // taken again by the draw thread
}

TEST_F(DrawThread, TheMainThreadTakingTheDeviceAsTheThreadStartsWaitsForItsStartUp) {
    // Each round takes the device as soon as the thread is started: its
    // start-up (the context, the screen target) and the main thread's device
    // work never overlap, whichever comes first.
    constexpr int kRounds = 30;
    for (int round = 0;; ++round) {
        SCOPED_TRACE(round);
        kyDrawTakeDevice();
        ASSERT_TRUE(d3d9HoldsContext(kyDeviceGet()));
        kyDeviceGet()->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        kyDrawGiveDevice();
        waitForPresents(1);
        if (round + 1 == kRounds)
            break;
        ASSERT_TRUE(stop());
        kyThreadRelease(&thread);
        d3d9AcquireContext(kyDeviceGet());
        EXPECT_NE(kyScreenTarget.colorTextures[0], nullptr);
        kyRenderTargetSelect(nullptr, 0, nullptr, 1.0f, 0);
        kyDrawEndScene();
        kyRenderTargetDestroy(&kyScreenTarget);
        d3d9NullClearCalls(kyDeviceGet());
        d3d9ReleaseContext(kyDeviceGet());
        stopped = false;
        kyThreadCreate(&thread, gsDrawThreadMain, 0, 0, THREAD_PRIORITY_NORMAL, 0x10000,
                       "DRAW_TEST");
    }
}

}  // namespace
