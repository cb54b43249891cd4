// The drawing environment across the two threads: the game thread changes
// ambient, lights, light mask and layer plan every frame while the draw
// thread plays the previous frames; each frame's handlers see that frame's
// copy, and nothing the game thread writes is read on the draw thread.
#include <gtest/gtest.h>

#include <atomic>

#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_model.h"
#include "game/include/gm_obj_sys.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "library/morwell/source/library/ky_thread.h"
#include "platform/d3d9/d3d9_layer.h"
#include "tests/morwell/draw_thread_teardown.h"
#include "tests/morwell/exact_block.h"
#include "tests/morwell/test_canvas.h"
#include "tools/datakit/dk_texture.h"

namespace {

std::atomic<int> modelDraws{0};
std::atomic<int> frameChecks{0};
std::atomic<int> mismatches{0};

void notePreDraw(uintptr_t) { modelDraws.fetch_add(1); }
int drawNothing(ZUS_DRAW_CONTEXT*, uintptr_t) { return 0; }

// Draw thread: the frame's environment is the one recorded with this frame.
void checkFrame(void* args) {
    const float expected = *static_cast<const float*>(args);
    const GM_OBJ_FRAME_ENV* frame = objDrawGetFrameEnv();
    if (frame->env.ambient[0] != expected || frame->env.lights[1].light.intensity != expected)
        mismatches.fetch_add(1);
    frameChecks.fetch_add(1);
}

DWORD drawThreadStart(KY_THREAD* thread) {
    kyDrawThreadId.store(thread->id);
    return gsDrawThreadMain(thread);
}

class ObjEnvThread : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        d3d9SetBackend(D3D9_BACKEND_NULL);
        kyCanvas = kyTestCanvas(1280, 720, reinterpret_cast<HWND>(uintptr_t{0x40}));
        kyDeviceOpen(&kyCanvas, 0);
        kyDeviceCreated();
        kyCanvas.vsyncPacing = 0;
    }
    void SetUp() override {
        ASSERT_NE(kyDeviceGet(), nullptr);
        kyHeapInit(16 << 20);
        kyDrawInit(0x10000, 0x40000, 0x40000);
        kyDrawListInit(0);
        kyTimerCreate(&frameTimer);
        kyDrawSetFrameEvent(&frameTimer);
        gmObjSys = GM_OBJ_SYS{};
        gmObjSys.frameStep = 4096;
        gmObjSys.globalScale = gmObjSys.worldScale = GM_OBJ_VEC{4096, 4096, 4096};
        gmObjSys.runFlagsA = 0x10000;
        gmObjSys.runFlagsB = 2;
        objDrawEnvInit();
        kyThreadCreate(&thread, drawThreadStart, 0, 0, THREAD_PRIORITY_NORMAL, 0x10000,
                       "DRAW_TEST");
        kyDrawThreadId.store(thread.id);
    }
    void TearDown() override {
        kyTestStopDrawThread(&thread);
        kyTestDrawThreadTeardown(&frameTimer);
        kyHeapDestroy();
    }
    // One game frame: the list handed over, then a wait until it is drawn.
    static void swapAndWait() {
        const uint32_t recorded = kyDrawGetRecordSerial();
        kyDrawListSwap();
        for (int i = 0; i < 500 && kyDrawGetDrawnSerial() < recorded; ++i)
            Sleep(1);
    }
    static bool waitFor(int request) {
        for (int i = 0; i < 500 && !kyDrawReqIsDone(request); ++i)
            swapAndWait();
        return kyDrawReqIsDone(request) != 0;
    }

    KY_THREAD thread = {};
    KY_TIMER frameTimer;
};

}  // namespace

TEST_F(ObjEnvThread, EachFrameDrawsWithItsOwnCopyOfTheEnvironment) {
    ExactBlock archive(dkWriteSampleModelArchive());
    ASSERT_EQ(1, kyArcSetupInBlock(archive.data(), archive.size()));
    GM_OBJ_MODEL model{};
    objModelSetup(&model, 0, archive.data(), archive.data(), 0, 0);
    ASSERT_TRUE(waitFor(model.request));
    ASSERT_EQ(1, objModelIsReady(&model));
    model.lightMask = 0x3;  // differs from the environment's every other frame
    model.preDrawProc = notePreDraw;
    model.materialProc = drawNothing;

    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float down[3] = {0.0f, -1.0f, 0.0f};
    constexpr int kFrames = 40;
    for (int f = 1; f <= kFrames; ++f) {
        // The game thread's writes while the draw thread plays the last frame.
        const float value = static_cast<float>(f) / 64.0f;
        gmObjSys.env.ambient[0] = value;
        objSetLight(1, white, value, down);
        gmObjSys.env.lightMask = (f & 1) ? 0x3 : 0x1;
        objSetLayerPlan(1, (f & 1) ? 0x10 : 0x11, 1);

        objPushViewProjection(0, nullptr, 0);
        uint32_t disp = 0;
        objDrawModel(nullptr, &model, nullptr, nullptr, &disp);
        objDrawPushCallback(sizeof(value), checkFrame, &value, (f & 1) ? 0x10 : 0x11);
        objPushFrameEnd();
        swapAndWait();
    }
    objModelStartRelease(&model);
    ASSERT_TRUE(waitFor(model.request));
    EXPECT_EQ(1, objModelRelease(&model));

    EXPECT_GE(frameChecks.load(), kFrames / 2);
    EXPECT_EQ(0, mismatches.load());
    EXPECT_GE(modelDraws.load(), kFrames / 2);
}
