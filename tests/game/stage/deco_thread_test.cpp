// The scene copies across the two threads: the game thread asks for them
// twice a frame while the draw thread plays the earlier lists (captures and
// distortion set-ups); each recorded list holds one capture per copy, and
// nothing the game thread writes is read on the draw thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_deco.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/morwell/source/library/ky_thread.h"
#include "platform/d3d9/d3d9_layer.h"
#include "tests/morwell/draw_thread_teardown.h"
#include "tests/morwell/test_canvas.h"

namespace {

std::atomic<int> setups{0};

DWORD drawThreadStart(KY_THREAD* thread) {
    kyDrawThreadId.store(thread->id);
    return gsDrawThreadMain(thread);
}

// Commands of the list being recorded.
size_t recordedCount() {
    const KY_DRAW_LIST* list = kyDrawGetList(kyDrawGetRecordingSlot());
    if (list == nullptr || list->commands == nullptr)
        return 0;
    const size_t start = sizeof(KY_DRAW_LIST_HEADER) + list->commands->reservedSize;
    return (size_t(list->commandBytes) - start) / sizeof(KY_DRAW_CMD);
}

void countSetup(void* args) {
    gmDecoDistortSetup(args);
    setups.fetch_add(1);
}

class DecoThread : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        d3d9SetBackend(D3D9_BACKEND_NULL);
        kyCanvas = kyTestCanvas(1280, 720, reinterpret_cast<HWND>(uintptr_t{0x40}));
        kyDeviceOpen(&kyCanvas, 0);
        kyDeviceCreated();
        kyCanvas.vsyncPacing = 0;
        kyTaskListCreate(256, 64);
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
        objDrawEnvInit();
        objSetLayerPlan(0, 9, 1);
        objSetLayerPlan(1, 12, 1);
        gsGameStatus = GS_GAME_STATUS{};
        gmDecoInitHolder();
        kyThreadCreate(&thread, drawThreadStart, 0, 0, THREAD_PRIORITY_NORMAL, 0x10000,
                       "DRAW_TEST");
        kyDrawThreadId.store(thread.id);
    }
    void TearDown() override {
        kyTestStopDrawThread(&thread);
        gmDecoPostRelease();
        gmDecoReleaseCopiesNow();
        KY_TASK_LIST* list = kyTaskGetMainList();
        kyTaskKillByGroup(list, 0, 0, 2);
        kyTaskListRun(list);
        kyTaskListReset(list);
        kyTestDrawThreadTeardown(&frameTimer);
        kyHeapDestroy();
    }

    KY_THREAD thread = {};
    KY_TIMER frameTimer;
};

}  // namespace

TEST_F(DecoThread, EachRecordedListCapturesEachCopyOnceWhileTheDrawThreadRunsBehind) {
    constexpr int kFrames = 60;
    int wrong = 0;
    for (int f = 0; f < kFrames; ++f) {
        kyTaskListExecute(kyTaskGetMainList());  // "GM DECO POST"
        const size_t before = recordedCount();
        for (int i = 0; i < 2; ++i) {
            KY_RENDER_TARGET* copy = gmDecoGetSceneCopy(9);
            objDrawPushCallback(sizeof(copy), countSetup, &copy, 9);
        }
        KY_RENDER_TARGET* copy2 = gmDecoGetSceneCopy2(12);
        objDrawPushCallback(sizeof(copy2), countSetup, &copy2, 12);
        // Two captures and three set-ups in this list.
        wrong += recordedCount() - before != 5 ? 1 : 0;
        objPushFrameEnd();
        kyDrawListSwap();  // no wait: the draw thread plays a frame or more behind
    }
    for (int i = 0; i < 500 && kyDrawGetDrawnSerial() + 1 < kyDrawGetRecordSerial(); ++i)
        Sleep(1);
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(setups.load(), 0);
}
