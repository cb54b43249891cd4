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

#include "game/flow/gm_start_demo.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sprite.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_obj_work.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_act_screen.h"
#include "game/system/core/gs_lang.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_file.h"
#include "tests/game/screen_gl_fixture.h"
#include "tools/datakit/dk_boot.h"

namespace {

constexpr float kHoldFrame = 40.0f;

class StartDemoPixels : public ScreenGlTest {
protected:
    void SetUp() override {
        ScreenGlTest::SetUp();
        if (HasFatalFailure())
            return;
        std::memset(&gsGameStatus, 0, sizeof gsGameStatus);
        std::memset(&gmMainWork, 0, sizeof gmMainWork);
        gsLanguage = 1;
        objSystemInit(215, 383, 720.0f, 720.0f);
        gmObjSys.flags = GM_SYS_FLAGS_STAGE;
        // The play's layer plan ends with the sprites' layer 6, flushed.
        objSetLayerPlan(0, 6, 1);
    }
    void releaseScreen() override {
        objGraveyardFlush();
        std::memset(&gmObjSys, 0, sizeof gmObjSys);
        gmStartDemoReleaseTextures();
        kyHeapFree(gmStartDemoRes.archive.data);
        std::memset(&gmStartDemoRes, 0, sizeof gmStartDemoRes);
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
};

::testing::AssertionResult near(const std::vector<uint32_t>& pixels, int x, int y,
                                uint32_t expected, int tolerance = 3) {
    return screenPixelNear(pixels, x, y, expected, tolerance);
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
