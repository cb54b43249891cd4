// The staff roll and the studio logo on the GL device, from the sample font
// and logo archives and a small credits table, read through the file layer:
// a glyph, a picture line and the backdrop of a shown page, and a part of
// the held studio logo, checked at probe pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/demo/dm_logo.h"
#include "game/demo/dm_staff_roll.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_app.h"
#include "tests/game/screen_gl_fixture.h"
#include "tools/datakit/dk_logo.h"
#include "tools/datakit/dk_staff.h"

namespace {

class StartupPixels : public ScreenGlFilesTest {
protected:
    StartupPixels() : ScreenGlFilesTest("quarn_staff_gl") {}
    void writeData() override {
        ASSERT_TRUE(dkWriteSampleLogos(""));
        ASSERT_TRUE(dkWriteSampleStaff(""));
        // One line of text over one picture line (texture 1, red).
        ASSERT_TRUE(
            dkWriteFile(DK_STAFF_LIST_PATH, dkWriteYsd({{200, -1, -1, {{1, "A"}, {4, ""}}}})));
    }
    void SetUp() override {
        ScreenGlFilesTest::SetUp();
        gsGameStatus.screenW = 1280.0f;
        gsGameStatus.screenH = 720.0f;
        gsSeqGetState()->currentId = GS_SCENE_OPTIONS;
    }
};

::testing::AssertionResult near(const std::vector<uint32_t>& pixels, int x, int y,
                                uint32_t expected, int tolerance = 4) {
    return screenPixelNear(pixels, x, y, expected, tolerance);
}

TEST_F(StartupPixels, AStaffRollPageShowsItsGlyphPictureLineAndBackdrop) {
    // The 2D primitives take canvas units: the canvas is the device's half size.
    const KY_CANVAS canvas = kyCanvas;
    kyCanvas.canvasWidth = float(kWidth);
    kyCanvas.canvasHeight = float(kHeight);
    dmStaffRollStart();
    std::vector<uint32_t> shown;
    for (int i = 0; i < 2000 && shown.empty(); ++i) {
        std::vector<uint32_t> pixels = frame();
        const DM_STAFF_ROLL_WORK* work = dmStaffRollGetWork();
        if (work != nullptr && work->textAlpha == 255 && work->lineCount == 2)
            shown = frame();
    }
    ASSERT_EQ(shown.size(), size_t(kWidth) * kHeight) << "the page never showed";
    // Lines 32 + 64 high centred: "A" from y 312, the picture line from 344.
    // "A" (advance 18) starts at 480 - 9 on the layout; its glyph block is
    // inset by 4 in its 32-unit cell.
    EXPECT_TRUE(near(shown, 471 + 16, 312 + 16, 0xFFFFFF)) << "the glyph";
    EXPECT_TRUE(near(shown, 471 + 1, 312 + 1, 0x000000)) << "the glyph cell's clear margin";
    EXPECT_TRUE(near(shown, 480, 376, DK_STAFF_PICTURE_COLOUR[0])) << "the picture line";
    EXPECT_TRUE(near(shown, 100, 600, 0x000000)) << "the backdrop";
    // Taken down: the pad is lost, the roll ends.
    gsCurrentPad = -1;
    for (int i = 0; i < 400 && !dmStaffRollIsDone(); ++i)
        frame();
    EXPECT_EQ(dmStaffRollIsDone(), 1);
    urFadeEnd();
    frame();
    kyCanvas = canvas;
}

TEST_F(StartupPixels, TheHeldStudioLogoShowsItsParts) {
    static GS_SEQ_ENTRY table[GS_SEQ_SCENE_COUNT];
    std::copy(std::begin(gsSeqTable), std::end(gsSeqTable), table);
    table[GS_SCENE_TITLE_RESET].start = nullptr;
    gsSeqCreate();
    gsSeqGetState()->table = table;
    gsSeqSetNext(GS_SCENE_STUDIO_LOGO);
    std::vector<uint32_t> held;
    for (int i = 0; i < 2000 && held.empty(); ++i) {
        frame();
        const DM_LOGO_WORK* work = dmLogoWork(DM_LOGO_STUDIO);
        if (work != nullptr && work->counter == 60)
            held = frame();
    }
    ASSERT_EQ(held.size(), size_t(kWidth) * kHeight) << "the logo never held";
    for (int part = 0; part < 2; ++part) {
        float x, y, w, h;
        dkLogoPartRect(part, &x, &y, &w, &h);
        EXPECT_TRUE(
            near(held, int(x), int(y), dkLogoPartColour("DEMO/LOGO/D_LOGO_VELKO.KYB", part)))
            << "part " << part;
    }
    // Cut short and run to its end: the textures go back.
    kyPad[0].pressed = 0x10;
    frame();
    kyPad[0].pressed = 0;
    const DM_LOGO_MODULE* m = dmLogoModule(DM_LOGO_STUDIO);
    for (int i = 0; i < 400 && (m->main != nullptr || m->built); ++i)
        frame();
    EXPECT_EQ(m->built, 0);
    urFadeEnd();
    frame();
}

}  // namespace
