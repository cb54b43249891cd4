// The title's menu on the GL device from the sample archives, read through
// the file layer with the sample sound: five items with item 1 selected over
// the backdrop, checked at the cursor, a plain and the selected item, the
// menu frame and a pixel of the backdrop's models.
#include <gtest/gtest.h>

#include <vector>

#include "game/demo/dm_title.h"
#include "game/demo/dm_top.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_map.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_sound.h"
#include "tests/game/screen_gl_fixture.h"
#include "tools/datakit/dk_map.h"
#include "tools/datakit/dk_menu.h"
#include "tools/datakit/dk_sound.h"
#include "tools/datakit/dk_title.h"

namespace {

class TitlePixels : public ScreenGlFilesTest {
protected:
    TitlePixels() : ScreenGlFilesTest("quarn_title_gl") {}
    void writeData() override {
        ASSERT_TRUE(dkWriteSampleMenus(""));
        ASSERT_TRUE(dkWriteSampleTitle(""));
        ASSERT_TRUE(dkWriteFile(DM_TOP_FAR_FILE, dkSampleFarArchive()));
        ASSERT_TRUE(dkWriteSampleSound("."));
    }
    void SetUp() override {
        ScreenGlFilesTest::SetUp();
        if (HasFatalFailure())
            return;
        // The game's own draw buffers: the objects' frame records need them.
        kyDrawListTerm();
        kyDrawTerm();
        kyDrawInit(131072, 1048576, 3145728);
        kyDrawListInit(0);
        kySoundInit(nullptr);
        gsSoundCreateSePlayers();
        kyCanvas.aspect = 16.0f / 9.0f;
        gsGameStatus.screenW = 1280.0f;
        gsGameStatus.screenH = 720.0f;
        gsGameStatus.seVolume = gsGameStatus.bgmVolume = 1.0f;
    }
    // A frame, then the shader programs its models asked for.
    std::vector<uint32_t> frame() {
        std::vector<uint32_t> pixels = ScreenGlFilesTest::frame();
        compilePendingShaders();
        return pixels;
    }
    // The title leaves as without a pad and gives everything back.
    void leave() {
        if (DM_TITLE_WORK* w = dmTitleGetWork()) {
            w->titleFlags |= DM_TITLE_LEAVE_NO_PAD;
            gsCurrentPad = 4;
        }
        for (int i = 0; i < 3000 && dmTitleGetWork() != nullptr; ++i)
            frame();
        EXPECT_EQ(dmTitleGetWork(), nullptr);
    }
    void releaseFiles() override {
        gmMapReleaseScreenCopyNow();
        kySoundExit();
    }
};

::testing::AssertionResult near(const std::vector<uint32_t>& pixels, int x, int y,
                                uint32_t expected, int tolerance = 4) {
    return screenPixelNear(pixels, x, y, expected, tolerance);
}

TEST_F(TitlePixels, TheMenuWithFiveItemsOverTheBackdrop) {
    gsSaveSetActTime(&gsSaveGetActRecords()[0], 1800, 0);
    gsGameStatus.savePresent = 1;
    GS_SEQ_STATE* s = gsSeqGetState();
    s->currentId = GS_SCENE_TITLE;
    s->currentEntry = &gsSeqTable[GS_SCENE_TITLE];
    s->previousId = GS_SCENE_STAGE_SELECT;
    dmTitleStartReturn(nullptr);
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 3000; ++i) {
        pixels = frame();
        const DM_TITLE_WORK* w = dmTitleGetWork();
        if (w != nullptr && w->input == dmTitleMenuInput && i > 200)
            break;
    }
    const DM_TITLE_WORK* w = dmTitleGetWork();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->itemCount, 5);
    ASSERT_EQ(w->sel, 1);
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    const int lang = int{DK_TITLE_LANG} + GS_LANG_ENGLISH;
    EXPECT_TRUE(near(pixels, 264, 422, dkTitlePartColour(DK_TITLE_MAIN, 0, 1))) << "the cursor";
    EXPECT_TRUE(near(pixels, 480, 372, dkTitlePartColour(lang, 0, 1))) << "item 0, plain";
    EXPECT_TRUE(near(pixels, 540, 422, dkTitlePartColour(lang, 3, 0))) << "item 1, selected";
    EXPECT_TRUE(near(pixels, 480, 522, dkTitlePartColour(lang, 6, 1))) << "item 3, plain";
    // The frame's border above the items, its inside beside them.
    EXPECT_TRUE(near(pixels, 300, 480 - 114 - 24, DK_MENU_FRAME_BORDER[0])) << "frame border";
    EXPECT_TRUE(near(pixels, 300, 560, DK_MENU_FRAME_INSIDE[0])) << "frame inside";
    // Left of the menu the backdrop's fogged hills (the test clears black):
    // green over red, far from the clear and from the menu's colours.
    const uint32_t hill = pixels[size_t(520 / 2) * kWidth + size_t((100 + 160) / 2)] & 0xFFFFFF;
    EXPECT_GT(hill >> 8 & 0xFF, hill >> 16 & 0xFF) << std::hex << hill;
    EXPECT_GT(hill >> 8 & 0xFF, 0x80u) << std::hex << hill;
    EXPECT_TRUE(near(pixels, 40, 20, 0x000000, 0)) << "above the backdrop";
    leave();
}

}  // namespace
