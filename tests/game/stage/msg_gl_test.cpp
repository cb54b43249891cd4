// The special stages' message window on the GL device: its textures built
// from the sample message and window archives, the window opened over a
// black screen and probed while it grows and once it is open: the frame
// (textured by the message archive's white, not by the window archive's
// corner), the two parts in their colours, and nothing outside the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_msg.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "tests/game/screen_gl_fixture.h"
#include "tools/datakit/dk_menu.h"
#include "tools/datakit/dk_pause.h"

namespace {

class MessagePixels : public ScreenGlTest {
protected:
    void SetUp() override {
        ScreenGlTest::SetUp();
        if (HasFatalFailure())
            return;
        std::memset(&gmMainWork, 0, sizeof gmMainWork);
        std::memset(&gsGameStatus, 0, sizeof gsGameStatus);
        gsSaveInitBlock(&gsGameStatus.save);
        gsGameStatus.stageId = 21;
        gsLanguage = GS_LANG_ENGLISH;
        gsCurrentPad = 0;
        kyAnim2DLayerMode = 0;
        objSystemInit(215, 383, 720.0f, 720.0f);
        gmObjSys.flags = GM_SYS_FLAGS_STAGE;
        ASSERT_TRUE(dkPauseFile("G_SS/MSG/G_MSG_SS.KYB", &message));
        window = dkWriteMenuArchive(DK_MENU_WIN);
        ASSERT_EQ(kyArcSetupInBlock(message.data(), static_cast<uint32_t>(message.size())), 1);
        ASSERT_EQ(kyArcSetupInBlock(window.data(), static_cast<uint32_t>(window.size())), 1);
    }
    void releaseScreen() override {
        gmMsgRelease();
        for (int i = 0; i < 4; ++i)
            frame();
        gmMsgReleaseStart();
        for (int i = 0; i < 60 && !gmMsgReleaseStep(); ++i)
            frame();
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame();
        objGraveyardFlush();
        std::memset(&gmObjSys, 0, sizeof gmObjSys);
        slot(1053) = GM_STAGE_FILE{};
        slot(1054) = GM_STAGE_FILE{};
        gsTaskResumeAll();
        gsTaskPauseRequested = gsTaskPauseCurrent = -1;
        gsCurrentPad = -1;
    }
    static GM_STAGE_FILE& slot(int32_t n) { return gmStageFiles.gimmick[n - GM_SLOT_GIMMICK]; }
    // The stage build's step for the window's textures.
    void buildTextures() {
        slot(1053) = GM_STAGE_FILE{message.data(), static_cast<uint32_t>(message.size()),
                                   "G_SS/MSG/G_MSG_SS.KYB"};
        slot(1054) = GM_STAGE_FILE{window.data(), static_cast<uint32_t>(window.size()),
                                   "DEMO/CMN/D_CMN_WIN.KYB"};
        gmMsgBuildStart();
        for (int i = 0; i < 60 && !gmMsgBuildStep(); ++i)
            frame();
        ASSERT_EQ(gmMsgBuildStep(), 1);
    }
    std::vector<uint32_t> frame() {
        gsTaskPauseCurrent = gsTaskPauseRequested;
        objPushViewProjection(0, nullptr, 0);
        kyTaskListRun(kyTaskGetMainList());
        std::vector<uint32_t> pixels = gltest::playRecordedFrame();
        kyDrawReqRunAll();
        return pixels;
    }

    DkBytes message, window;
};

// English layout: the frame centred at (480, 360) with an inside of
// 358 x 320 and 32-unit borders; part 0 (300 x 48) at (480, 342), part 1
// (120 x 96) at (480, 490).
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;

TEST_F(MessagePixels, TheWindowGrowsThenShowsItsFrameAndBothParts) {
    buildTextures();
    if (HasFatalFailure())
        return;
    gmMsgMgrCreate();
    ASSERT_NE(gmMsgGetWork(), nullptr);
    // Half way through the fade-in the frame covers the middle only.
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 4; ++i)
        pixels = frame();
    EXPECT_TRUE(screenPixelNear(pixels, 480, 250, kWhite, 8));
    EXPECT_TRUE(screenPixelNear(pixels, 290, 250, kBlack, 8)) << "still inside its final border";
    for (int i = 0; i < 12; ++i)
        pixels = frame();
    ASSERT_EQ(gmMsgGetWork()->factor, 1.0f);
    // The frame's border and its stretched inside take the message
    // archive's white (entry 0); the window archive's corner would be blue
    // inside.
    EXPECT_TRUE(screenPixelNear(pixels, 290, 250, kWhite, 8));
    EXPECT_TRUE(screenPixelNear(pixels, 274, 360, kWhite, 8)) << "the left border";
    EXPECT_TRUE(screenPixelNear(pixels, 660, 540, kWhite, 8)) << "the lower right corner";
    // Message 9 (the default control type) is part 0's second frame.
    EXPECT_TRUE(screenPixelNear(pixels, 400, 342, dkMessageColour(GS_LANG_ENGLISH, 0, 1), 8));
    const uint32_t part1 = pixels[size_t(490 / 2) * kWidth + (480 + 160) / 2] & 0xFFFFFF;
    EXPECT_TRUE(screenPixelNear(pixels, 480, 490, dkMessageColour(GS_LANG_ENGLISH, 1, 0), 8) ||
                screenPixelNear(pixels, 480, 490, dkMessageColour(GS_LANG_ENGLISH, 1, 1), 8))
        << std::hex << part1;
    // Outside the frame the screen stays black.
    EXPECT_TRUE(screenPixelNear(pixels, 200, 360, kBlack, 8));
    EXPECT_TRUE(screenPixelNear(pixels, 480, 120, kBlack, 8));
    EXPECT_TRUE(screenPixelNear(pixels, 480, 600, kBlack, 8));
}

TEST_F(MessagePixels, WithoutItsTexturesTheFrameDrawsUntexturedAndThePartsAreMissing) {
    gmMsgMgrCreate();
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 16; ++i)
        pixels = frame();
    ASSERT_NE(gmMsgGetWork(), nullptr);
    ASSERT_EQ(gmMsgGetWork()->factor, 1.0f);
    EXPECT_TRUE(screenPixelNear(pixels, 290, 250, kWhite, 8));
    EXPECT_TRUE(screenPixelNear(pixels, 400, 342, kWhite, 8)) << "no part drawn over the frame";
    EXPECT_TRUE(screenPixelNear(pixels, 200, 360, kBlack, 8));
}

}  // namespace
