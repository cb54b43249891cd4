// The save window on the GL device from the sample menu archives, read
// through the file layer: once fully open with frame texture 0 and once with
// texture 1 (the frame style), each with the save message, checked at probe
// pixels on the frame's border, its inside, the message and outside.
#include <gtest/gtest.h>

#include <vector>

#include "game/demo/dm_save.h"
#include "tests/game/screen_gl_fixture.h"
#include "tools/datakit/dk_menu.h"

namespace {

class SaveWindowPixels : public ScreenGlFilesTest {
protected:
    SaveWindowPixels() : ScreenGlFilesTest("quarn_save_gl") {}
    void writeData() override { ASSERT_TRUE(dkWriteSampleMenus("")); }
    void SetUp() override {
        ScreenGlFilesTest::SetUp();
        gsSeqGetState()->currentId = GS_SCENE_TITLE;
    }
    // The title runs its layer under the window it opened.
    void callerDraw() override {
        kyDrawPushCallbackData(urDrawLayerSorted, 0x8000, kTitleLayerKey);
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
};

::testing::AssertionResult near(const std::vector<uint32_t>& pixels, int x, int y,
                                uint32_t expected, int tolerance = 4) {
    return screenPixelNear(pixels, x, y, expected, tolerance);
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
