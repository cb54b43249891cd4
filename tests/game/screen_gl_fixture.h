// The screens' pixel tests on the GL device: half the 1280 x 720 canvas (one
// pixel is two canvas units), the standard shader's programs, the framework
// heap, main task list, draw lists and 2D runtime as the game has them, and a
// probe of a canvas point on the 960-unit layout (centred: + 160).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/include/gs_game_status.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/morwell/source/library/ky_thread.h"

#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/zu/zu_prim.h"
#include "library/zu/zu_shader.h"
#include "tests/morwell/gl_frame.h"
#include "tests/morwell/rtarget_gl_device.h"
#include "tests/zu/draw_model.h"
#include "tests/zu/shader_null_device.h"

class ScreenGlTest : public ::testing::Test {
public:
    static constexpr int kWidth = 640, kHeight = 360;

protected:
    void SetUp() override {
        ASSERT_TRUE(gltest::openDevice(kWidth, kHeight))
            << "needs a display with OpenGL 4.5 (run under Xvfb)";
        device = kyDeviceGet();
        settings = gameShaderSettings();
        cache.assign(zuCalcShaderCacheSize(64), 0);
        zuInitShaderCache(&settings, cache.data(), 64);
        ASSERT_EQ(compilePendingShaders(), 0);
        kyHeapInit(4 << 20);
        kyTaskListCreate(256, 64);
        kyDrawInit(0x10000, 0x40000, 0x10000);
        kyDrawListInit(0);
        kyAnim2DInit();
        kyArcRegisterType("KYA", kyKyaRelocate, kyKyaRelocateInBlock);
        // The game draws its primitives under a white material.
        const float white[4] = {1, 1, 1, 1};
        zuSetPrimMaterial(white, white, 1.0f);
    }

    // Every task ends, then everything above goes in the reverse order.
    void TearDown() override {
        KY_TASK_LIST* list = kyTaskGetMainList();
        kyTaskKillByGroup(list, 0, 0, 2);
        kyTaskListRun(list);
        kyTaskListReset(list);
        releaseScreen();
        kyDrawFreeAllNow();
        kyAnim2DTerm();
        kyDrawListTerm();
        kyDrawTerm();
        kyTaskListDestroy(list);
        kyHeapDestroy();
        gltest::releaseDrawing(device);
        const float grey[4] = {0.8f, 0.8f, 0.8f, 1.0f};
        const float ambient[3] = {0.2f, 0.2f, 0.2f};
        zuSetPrimMaterial(grey, ambient, 0.0f);
        gltest::closeDevice();
    }

    // What a test holds beyond the tasks, released while the heap and the
    // device still stand.
    virtual void releaseScreen() {}

    IDirect3DDevice9* device = nullptr;
    ZUS_SHADER_SETTINGS settings{};
    std::vector<uint8_t> cache;
};

// A screen reading its files through the file layer from a data folder of
// its own (the working directory while the test runs), which the test fills
// in `writeData`; a fresh game status, the sequencer's state kept and given
// back, English, pad 0. The screen starts with the 2D layer mode its real
// caller leaves: by default the title's layered drawing on its key 10, which
// nothing runs once the title's task is gone (the screens after the title
// find it so); a play's screens find the object system's layer 6
// (objSystemInit sets it).
constexpr uint32_t kTitleLayerKey = 10;

class ScreenGlFilesTest : public ScreenGlTest {
protected:
    explicit ScreenGlFilesTest(const char* folder, int32_t layerMode = 1,
                               uint32_t layerKey = kTitleLayerKey)
        : folder_(folder), layerMode_(layerMode), layerKey_(layerKey) {}

    void SetUp() override {
        ScreenGlTest::SetUp();
        if (HasFatalFailure())
            return;
        kyAnim2DLayerMode = layerMode_;
        kyAnim2DLayerKey = layerKey_;
        previous_ = std::filesystem::current_path();
        dir = std::filesystem::temp_directory_path() /
              (std::string(folder_) + "_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        writeData();
        kyFileInit(0, nullptr, 0, 0, 128, 128, 4);
        std::memset(&gsGameStatus, 0, sizeof gsGameStatus);
        gsSaveInitBlock(&gsGameStatus.save);
        seqBefore_ = *gsSeqGetState();
        gsLanguage = GS_LANG_ENGLISH;
        gsCurrentPad = 0;
    }
    void releaseScreen() override {
        releaseFiles();
        kyFileExit();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir);
        *gsSeqGetState() = seqBefore_;
        gsCurrentPad = -1;
    }
    // The data the screen reads, written into the working directory.
    virtual void writeData() = 0;
    // What the test holds beyond the screen's files, released first.
    virtual void releaseFiles() {}
    // What the screen's real caller draws each frame around it.
    virtual void callerDraw() {}

    // One game frame with the file server, then the drawn frame and the
    // device work the frame asked for; the list then counts as drawn, as the
    // draw thread marks it (the list just played is the newest closed one).
    std::vector<uint32_t> frame() {
        kySystemServer();
        kyTaskListRun(kyTaskGetMainList());
        callerDraw();
        std::vector<uint32_t> pixels = gltest::playRecordedFrame();
        kyDrawReqRunAll();
        if (const int slot = kyDrawListAcquire(); slot >= 0)
            kyDrawListMarkDrawn(slot);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return pixels;
    }

    std::filesystem::path dir;

private:
    const char* folder_;
    int32_t layerMode_;
    uint32_t layerKey_;
    std::filesystem::path previous_;
    GS_SEQ_STATE seqBefore_{};
};

// The pixel at canvas (x, y) of the 960-unit layout within `tolerance` of
// 0xRRGGBB in each of R, G, B.
inline ::testing::AssertionResult screenPixelNear(const std::vector<uint32_t>& pixels, int x, int y,
                                                  uint32_t expected, int tolerance = 3) {
    const uint32_t actual =
        pixels[size_t(y / 2) * ScreenGlTest::kWidth + size_t((x + 160) / 2)] & 0xFFFFFF;
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int(actual >> shift & 0xFF) - int(expected >> shift & 0xFF)) > tolerance) {
            return ::testing::AssertionFailure() << "at " << x << ", " << y << ": 0x" << std::hex
                                                 << actual << " is not near 0x" << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

// The draw thread's pass of the frame the game just recorded, on the
// 1280 x 720 screen target (`kyScreenTarget`, made by the test), and the
// device work it asked for; the target's pixels (B, G, R, A words), empty
// when no list was ready.
inline std::vector<uint32_t> playScreenTargetFrame() {
    kyDrawListSwap();
    const int slot = kyDrawListAcquire();
    kyDrawThreadId.store(GetCurrentThreadId());
    kyRenderStateReset();
    kyDrawFrameReset();
    std::vector<uint32_t> pixels;
    const uint8_t black[4] = {0, 0, 0, 255};
    if (slot >= 0 && kyDrawBeginScene(&kyScreenTarget, 3, black, 1.0f, 0)) {
        kyDrawRunLayer(KY_LAYER_CALLBACK, 0, 0);
        kyDrawRunTasks();
        kyDrawEndScene();
        pixels = gltest::readTexture(kyScreenTarget.colorTextures[0]);
    }
    kyDrawReqRunAll();
    compilePendingShaders();
    if (slot >= 0)
        kyDrawListMarkDrawn(slot);
    kyDrawThreadId.store(0);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    return pixels;
}

// The pixel (x, y) of the 1280 x 720 screen target within `tolerance` of
// 0xRRGGBB in each of R, G, B.
inline ::testing::AssertionResult targetPixelNear(const std::vector<uint32_t>& pixels, int x, int y,
                                                  uint32_t expected, int tolerance = 3) {
    const uint32_t actual = pixels[size_t(y) * 1280 + size_t(x)] & 0xFFFFFF;
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int(actual >> shift & 0xFF) - int(expected >> shift & 0xFF)) > tolerance) {
            return ::testing::AssertionFailure() << "at " << x << ", " << y << ": 0x" << std::hex
                                                 << actual << " is not near 0x" << expected;
        }
    }
    return ::testing::AssertionSuccess();
}
