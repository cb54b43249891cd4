// The save window on the GL device from the sample menu archives, read
// through the file layer: once fully open with frame texture 0 and once with
// texture 1 (the frame style), each with the save message, checked at probe
// pixels on the frame's border, its inside, the message and outside.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "game/demo/dm_save.h"
#include "game/include/gs_game_status.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/zu/zu_prim.h"
#include "library/zu/zu_shader.h"
#include "tests/morwell/gl_frame.h"
#include "tests/morwell/rtarget_gl_device.h"
#include "tests/zu/draw_model.h"
#include "tests/zu/shader_null_device.h"
#include "tools/datakit/dk_menu.h"

namespace {

namespace fs = std::filesystem;

// Half the 1280 x 720 canvas: one pixel is two canvas units; the 960-unit
// layout is centred (+ 160).
constexpr int kWidth = 640, kHeight = 360;

class SaveWindowPixels : public ::testing::Test {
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
        kyAnim2DLayerMode = 0;
        kyArcRegisterType("KYA", kyKyaRelocate, kyKyaRelocateInBlock);
        const float white[4] = {1, 1, 1, 1};
        zuSetPrimMaterial(white, white, 1.0f);

        previous = fs::current_path();
        dir = fs::temp_directory_path() / ("quarn_save_gl_" + std::to_string(getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
        ASSERT_TRUE(dkWriteSampleMenus(""));
        kyFileInit(0, nullptr, 0, 0, 128, 128, 4);

        std::memset(&gsGameStatus, 0, sizeof gsGameStatus);
        gsSaveInitBlock(&gsGameStatus.save);
        seqBefore = *gsSeqGetState();
        gsSeqGetState()->currentId = GS_SCENE_TITLE;
        gsLanguage = GS_LANG_ENGLISH;
        gsCurrentPad = 0;
    }
    void TearDown() override {
        KY_TASK_LIST* list = kyTaskGetMainList();
        kyTaskKillByGroup(list, 0, 0, 2);
        kyTaskListRun(list);
        kyTaskListReset(list);
        kyFileExit();
        fs::current_path(previous);
        fs::remove_all(dir);
        *gsSeqGetState() = seqBefore;
        gsCurrentPad = -1;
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

    // One game frame with the file server, then the drawn frame and the
    // device work the frame asked for.
    std::vector<uint32_t> frame() {
        kySystemServer();
        kyTaskListRun(kyTaskGetMainList());
        std::vector<uint32_t> pixels = gltest::playRecordedFrame();
        kyDrawReqRunAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return pixels;
    }

    // The first frame with the window fully open and its message shown;
    // then the window is run to its end.
    std::vector<uint32_t> openWindow(int32_t frameStyle) {
        dmSaveTaskStart(DM_SAVE_WRITE, 0, frameStyle);
        std::vector<uint32_t> shown;
        for (int i = 0; i < 2000 && !dmSaveTaskIsDone(); ++i) {
            std::vector<uint32_t> pixels = frame();
            const DM_SAVE_WORK* work = dmSaveTaskGetWork();
            if (shown.empty() && work != nullptr && (work->shown & 1) && work->scaleX == 1.0f)
                shown = std::move(pixels);
        }
        EXPECT_EQ(dmSaveTaskIsDone(), 1);
        return shown;
    }

    IDirect3DDevice9* device = nullptr;
    ZUS_SHADER_SETTINGS settings{};
    std::vector<uint8_t> cache;
    fs::path previous, dir;
    GS_SEQ_STATE seqBefore{};
};

// The pixel at canvas (x, y) of the 960-unit layout within `tolerance` of
// 0xRRGGBB in each of R, G, B.
::testing::AssertionResult near(const std::vector<uint32_t>& pixels, int x, int y,
                                uint32_t expected, int tolerance = 4) {
    const uint32_t actual = pixels[size_t(y / 2) * kWidth + size_t((x + 160) / 2)];
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int(actual >> shift & 0xFF) - int(expected >> shift & 0xFF)) > tolerance) {
            return ::testing::AssertionFailure()
                   << "at " << x << ", " << y << ": 0x" << std::hex << (actual & 0xFFFFFF)
                   << " is not near 0x" << std::hex << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(SaveWindowPixels, TheOpenWindowShowsItsFrameAndTheSaveMessage) {
    // The 380 x 180 inside centred on (480, 360), its 32-unit border outside.
    const uint32_t message = dkMenuPartColour(int{DK_MENU_MSG} + GS_LANG_ENGLISH, 10, 0);
    for (int32_t style : {0, 1}) {
        SCOPED_TRACE(style);
        const std::vector<uint32_t> pixels = openWindow(style);
        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
        EXPECT_TRUE(near(pixels, 266, 360, DK_MENU_FRAME_BORDER[style])) << "left border";
        EXPECT_TRUE(near(pixels, 480, 246, DK_MENU_FRAME_BORDER[style])) << "top border";
        EXPECT_TRUE(near(pixels, 480, 420, DK_MENU_FRAME_INSIDE[style])) << "inside";
        EXPECT_TRUE(near(pixels, 640, 300, DK_MENU_FRAME_INSIDE[style])) << "inside";
        EXPECT_TRUE(near(pixels, 480, 360, message)) << "the save message, part 10";
        EXPECT_TRUE(near(pixels, 560, 368, message)) << "the save message, part 10";
        EXPECT_TRUE(near(pixels, 480, 200, 0x000000, 0)) << "above the window";
        EXPECT_TRUE(near(pixels, 200, 360, 0x000000, 0)) << "left of the window";
    }
}

}  // namespace
