// The scene components' tests on the null device: the framework heap, the
// main task list, the draw lists, the 2D runtime, the particle system and the
// standard shader's programs as the game has them, and a frame played on
// this thread as the draw thread plays it (the callbacks and draw tasks on
// the screen target, then the requests), so that what the draw thread does
// is seen in the device's call record.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/morwell/source/library/ky_thread.h"
#include "library/zu/zu_prim.h"
#include "library/zu/zu_shader.h"
#include "platform/d3d9/d3d9_layer.h"
#include "tests/morwell/test_canvas.h"
#include "tests/zu/draw_model.h"
#include "tests/zu/shader_null_device.h"

// Bytes in a 64-byte aligned heap block, as loaded members are.
class AlignedBytes {
public:
    explicit AlignedBytes(const std::vector<uint8_t>& bytes)
        : size_(bytes.size()), block_(static_cast<uint8_t*>(kyHeapAlloc(bytes.size() + 64, 0))) {
        std::memcpy(block_, bytes.data(), bytes.size());
    }
    ~AlignedBytes() { kyHeapFree(block_); }
    AlignedBytes(const AlignedBytes&) = delete;
    AlignedBytes& operator=(const AlignedBytes&) = delete;
    uint8_t* data() const { return block_; }
    size_t size() const { return size_; }

private:
    size_t size_;
    uint8_t* block_;
};

// The framework's device on the null backend for a 1280 x 720 window, the
// canvas as start-up fills it; the start-up let the context go.
inline void openScnNullDevice() {
    d3d9SetBackend(D3D9_BACKEND_NULL);
    kyCanvas = kyTestCanvas(1280, 720, reinterpret_cast<HWND>(uintptr_t{0x40}));
    kyCanvas.aspect = 16.0f / 9.0f;
    kyCanvas.screenWidth = 1280.0f;
    kyCanvas.screenHeight = 720.0f;
    kyDeviceOpen(&kyCanvas, 0);
    kyDeviceCreated();
}

// The framework as the screens use it: the heap, the main task list, the
// draw lists and the 2D runtime with its member kind.
inline void startScnFramework(size_t heapBytes) {
    kyHeapInit(heapBytes);
    kyTaskListCreate(256, 64);
    kyDrawInit(0x10000, 0x100000, 0x100000);
    kyDrawListInit(0);
    kyAnim2DInit();
    kyArcRegisterType("KYA", kyKyaRelocate, kyKyaRelocateInBlock);
}

class ScnNullTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        openScnNullDevice();
        d3d9AcquireContext(kyDeviceGet());
    }

    void SetUp() override {
        ASSERT_NE(kyDeviceGet(), nullptr);
        startScnFramework(48 << 20);
        kyEffectInit();
        settings = gameShaderSettings();
        cache.assign(zuCalcShaderCacheSize(64), 0);
        zuInitShaderCache(&settings, cache.data(), 64);
        const D3DFORMAT formats[1] = {D3DFMT_A8R8G8B8};
        kyRenderTargetCreate(&kyScreenTarget, 1280, 720, 1, formats, D3DFMT_D24S8, 0x4031);
        heapBlocks = kyHeapGetAllocCount();
    }

    void TearDown() override {
        KY_TASK_LIST* list = kyTaskGetMainList();
        kyTaskKillByGroup(list, 0, 0, 2);
        kyTaskListRun(list);
        kyTaskListReset(list);
        kyDrawFreeAllNow();
        kyEffectReset();
        kyAnim2DTerm();
        kyRenderTargetDestroy(&kyScreenTarget);
        kyDrawListTerm();
        kyDrawTerm();
        kyTaskListDestroy(list);
        zuReleaseShaderPrograms();
        kyHeapDestroy();
    }

    // The game's tasks of one frame.
    static void runTasks() { kyTaskListRun(kyTaskGetMainList()); }

    // The draw thread's pass over the list recorded since the last one, on
    // this thread: the callbacks and draw tasks on the screen target, the
    // shader programs the builds asked for, then the requests.
    static void drawFrame() {
        kyDrawListSwap();
        const int slot = kyDrawListAcquire();
        kyDrawThreadId.store(GetCurrentThreadId());
        kyRenderStateReset();
        kyDrawFrameReset();
        // A camera over the origin for what draws without one of its own.
        zuMakeUnitMatrix(&kyViewMatrix);
        zuSetPrim3DMatrix(&kyViewMatrix);
        ZUS_MATRIX projection;
        zuMakeOrthoMatrix(&projection, -4.0f, 4.0f, -4.0f, 4.0f, -10.0f, 10.0f);
        kySetProjection(&projection, 1);
        const uint8_t black[4] = {0, 0, 0, 255};
        if (slot >= 0 && kyDrawBeginScene(&kyScreenTarget, 3, black, 1.0f, 0)) {
            kyDrawRunLayer(KY_LAYER_CALLBACK, 0, 0);
            kyDrawRunTasks();
            kyDrawEndScene();
        }
        kyDrawReqRunAll();
        compilePendingShaders();
        if (slot >= 0)
            kyDrawListMarkDrawn(slot);
        kyDrawThreadId.store(0);
    }

    // Calls of the device recorded since the last clear, by method name.
    static int deviceCalls(const std::string& method) {
        int n = 0;
        for (const D3D9Call& c : d3d9NullCalls(kyDeviceGet()))
            n += c.method == method ? 1 : 0;
        return n;
    }
    static void clearDeviceCalls() { d3d9NullClearCalls(kyDeviceGet()); }

    ZUS_SHADER_SETTINGS settings{};
    std::vector<uint8_t> cache;
    int heapBlocks = 0;
};
