// The title card from the sample archive on the GL device: the boot's
// resource set-up and texture creation, then the card for stage 0 in English
// run by the task list with the object manager drawing its sprites, held in
// the middle of its animation as while the stage loads, and checked at probe
// pixels: the zone emblem and the act number in the language-neutral textures
// (red), the stage name in the language's (green).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sprite.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_obj_work.h"
#include "game/include/gs_game_status.h"
#include "game/system/core/gs_lang.h"
#include "game/system/flow/gm_act_screen.h"
#include "game/system/flow/gm_start_demo.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/zu/zu_prim.h"
#include "library/zu/zu_shader.h"
#include "tests/morwell/gl_frame.h"
#include "tests/morwell/rtarget_gl_device.h"
#include "tests/zu/draw_model.h"
#include "tests/zu/shader_null_device.h"
#include "tools/datakit/dk_boot.h"

namespace {

// Half the 1280 x 720 canvas: one pixel is two canvas units; the 960-unit
// layout is centred (+ 160).
constexpr int kWidth = 640, kHeight = 360;
constexpr float kHoldFrame = 40.0f;

class StartDemoPixels : public ::testing::Test {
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
        const float white[4] = {1, 1, 1, 1};
        zuSetPrimMaterial(white, white, 1.0f);
        std::memset(&gsGameStatus, 0, sizeof gsGameStatus);
        std::memset(&gmMainWork, 0, sizeof gmMainWork);
        gsLanguage = 1;
        objSystemInit(215, 383, 720.0f, 720.0f);
        gmObjSys.flags = GM_SYS_FLAGS_STAGE;
        // The play's layer plan ends with the sprites' layer 6, flushed.
        objSetLayerPlan(0, 6, 1);
    }
    void TearDown() override {
        KY_TASK_LIST* list = kyTaskGetMainList();
        kyTaskKillByGroup(list, 0, 0, 2);
        kyTaskListRun(list);
        kyTaskListReset(list);
        objGraveyardFlush();
        std::memset(&gmObjSys, 0, sizeof gmObjSys);
        gmStartDemoReleaseTextures();
        kyHeapFree(gmStartDemoRes.archive.data);
        std::memset(&gmStartDemoRes, 0, sizeof gmStartDemoRes);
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

    // The boot's steps: the archive handed over, then the texture creation
    // called each frame with the draw thread's requests run in between.
    void bootCard() {
        const DkBytes archive = dkWriteStartDemoArchive();
        KY_FILE_REQUEST request{};
        std::strcpy(request.path, "G_COM/CPIT/CPIT_STARTDEMO.KYB");
        request.buffer = kyHeapAlloc(archive.size(), KY_HEAP_MODE_HIGH);
        std::memcpy(request.buffer, archive.data(), archive.size());
        request.fileSize = static_cast<uint32_t>(archive.size());
        gmStartDemoSetupResources(&request);
        for (int i = 0; i < 4 && !gmStartDemoCreateTextures(); ++i) {
            kyDrawListSwap();
            kyDrawListAcquire();
            kyDrawReqRunAll();
        }
        ASSERT_EQ(gmStartDemoCreateTextures(), 1);
    }

    // One game frame (the card's task and the object manager, which draws
    // the sprites, flushes the 2D list and records the layer plan), then
    // the drawn frame as the draw thread plays it.
    std::vector<uint32_t> frame() {
        objPushViewProjection(0, nullptr, 0);
        kyTaskListExecute(kyTaskGetMainList());
        std::vector<uint32_t> pixels = gltest::playRecordedFrame();
        kyDrawReqRunAll();
        return pixels;
    }

    IDirect3DDevice9* device = nullptr;
    ZUS_SHADER_SETTINGS settings{};
    std::vector<uint8_t> cache;
};

// The pixel at canvas (x, y) within `tolerance` of 0xRRGGBB in each of R, G, B.
::testing::AssertionResult near(const std::vector<uint32_t>& pixels, int x, int y,
                                uint32_t expected, int tolerance = 3) {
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

TEST_F(StartDemoPixels, TheCardHoldsItsSpritesInTheMiddleWhileTheStageLoads) {
    bootCard();
    gsGameStatus.stageId = 0;  // zone 0, act 1
    gmStartDemoCreate();
    gmStartDemoSetHold(1);  // as the load wait creates it
    GM_START_DEMO_WORK* w = gmStartDemoWork();
    ASSERT_NE(w, nullptr);
    for (GM_OBJ_WORK* sprite : {w->bands[0], w->bands[1], w->bands[2], w->bands[3], w->zone,
                                w->act[0], w->act[1], w->stageName})
        ASSERT_NE(sprite, nullptr);
    // The 30-frame opening fade, the 40 frames to the middle, and some more.
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 100; ++i)
        pixels = frame();
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    EXPECT_EQ(gmActSpriteGetFrame(w->zone), kHoldFrame);

    // The sample textures are one colour inside a two-texel white border:
    // red for the language-neutral member, green for the languages'.
    constexpr uint32_t red = 0xFD0000, green = 0x00FD00, white = 0xFDFDFD;
    EXPECT_TRUE(near(pixels, 240, 360, red)) << "the zone emblem";
    EXPECT_TRUE(near(pixels, 776, 440, red)) << "the act number";
    EXPECT_TRUE(near(pixels, 748, 440, white)) << "the act number's border";
    EXPECT_TRUE(near(pixels, 600, 300, white)) << "the stage name's border rows";
    EXPECT_TRUE(near(pixels, 600, 328, green)) << "the stage name in English";
    // Band 2 (part 0, rows 168-232 of the layout) twice on its scroll: after
    // 100 frames it is 192 up, and its second draw 160 lower.
    EXPECT_TRUE(near(pixels, 480, 24, 0x7F0000)) << "band 2";
    EXPECT_TRUE(near(pixels, 480, 100, 0x000000)) << "between band 2's draws";
    EXPECT_TRUE(near(pixels, 480, 184, 0x7F0000)) << "band 2 again";
    // Band 12 covers the layout in translucent blue; outside it nothing is drawn.
    EXPECT_TRUE(near(pixels, 100, 650, 0x00007F));
    EXPECT_TRUE(near(pixels, -100, 300, 0x000000, 0));
    gmStartDemoKill();
}

}  // namespace
