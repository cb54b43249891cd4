// The options screen and the name-entry keyboard on the GL device, from the
// sample archives: the sound window open with BGM 7 and SE 3 (a lit and an
// unlit gauge cell of each row and both digits), and the keyboard with a
// typed name (its glyph and the insertion mark behind it).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/demo/dm_option.h"
#include "game/include/gs_game_status.h"
#include "game/online/dm_username.h"
#include "game/stage/gm_act_screen.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_app.h"
#include "tests/game/screen_gl_fixture.h"
#include "tools/datakit/dk_menu.h"
#include "tools/datakit/dk_option.h"

namespace {

constexpr uint16_t kDown = 0x2, kDecide = 0x1000, kCancel = 0x2000;

class OptionPixels : public ScreenGlFilesTest {
protected:
    OptionPixels() : ScreenGlFilesTest("quarn_option_gl") {}
    void writeData() override {
        ASSERT_TRUE(dkWriteSampleMenus(""));
        ASSERT_TRUE(dkWriteSampleOptions(""));
    }
    void SetUp() override {
        ScreenGlFilesTest::SetUp();
        if (HasFatalFailure())
            return;
        gsGameStatus.screenW = 1280.0f;
        gsGameStatus.screenH = 720.0f;
        gsMenuButtons = GS_MENU_BUTTONS{0x1000, 0x2000, 0x1, 0x2, 0x4, 0x8};
        // The 2D primitives take canvas units: the canvas is the device's half size.
        canvas = kyCanvas;
        kyCanvas.canvasWidth = float(kWidth);
        kyCanvas.canvasHeight = float(kHeight);
    }
    void releaseFiles() override {
        gsTaskPauseRequested = gsTaskPauseCurrent = -1;
        kyCanvas = canvas;
    }
    bool runUntil(const std::function<bool()>& done, int limit = 2000) {
        for (int i = 0; i < limit && !done(); ++i)
            frame();
        return done();
    }
    std::vector<uint32_t> pressFrame(uint16_t bits) {
        kyPad[0].pressed = kyPad[0].repeat = bits;
        std::vector<uint32_t> pixels = frame();
        kyPad[0].pressed = kyPad[0].repeat = 0;
        return pixels;
    }

    KY_CANVAS canvas{};
};

TEST_F(OptionPixels, TheSoundWindowShowsBothVolumes) {
    // Opened from a paused act: the screen's own players, no menu music.
    GS_SEQ_STATE* seq = gsSeqGetState();
    seq->currentId = GS_SCENE_GAME_MAIN;
    seq->previousId = GS_SCENE_STAGE_SELECT;
    uint32_t* option = gsSaveGetOptionWord();
    *option = (*option & ~0x1FEu) | (7u << 1) | (3u << 5);  // BGM 7, SE 3
    dmOptStart();
    DM_OPT_WORK* w = dmOptGetWork();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(runUntil([w] { return w->input != nullptr && w->subDraw != nullptr; }))
        << "the menu never came";
    pressFrame(kDown);
    pressFrame(kDown);
    pressFrame(kDecide);
    ASSERT_TRUE(runUntil([w] { return w->windowShown != 0; }));
    ASSERT_EQ(w->bgmVolume, 7);
    ASSERT_EQ(w->seVolume, 3);
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 3; ++i)
        pixels = frame();
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    // The window's rows at y 322 (BGM) and 400 (SE); gauge cell k centred at
    // x 380 + 24 k, 48 wide, so x 512 lies on cells 5 and 6 and x 560 on 7
    // and 8; x 416 on cells 1 and 2, x 464 on 3 and 4.
    const uint32_t lit = dkOptionPartColour(DK_OPTION_MAIN, 5, 0);
    const uint32_t unlit = dkOptionPartColour(DK_OPTION_MAIN, 5, 1);
    EXPECT_TRUE(screenPixelNear(pixels, 512, 322, lit, 6)) << "BGM cell 6 lit";
    EXPECT_TRUE(screenPixelNear(pixels, 560, 322, unlit, 6)) << "BGM cell 7 unlit";
    EXPECT_TRUE(screenPixelNear(pixels, 416, 400, lit, 6)) << "SE cell 2 lit";
    EXPECT_TRUE(screenPixelNear(pixels, 464, 400, unlit, 6)) << "SE cell 3 unlit";
    // The digits at x 660: the BGM row's part 6 at time 7, the SE row's part
    // 7 at time 3.
    EXPECT_TRUE(screenPixelNear(pixels, 672, 322, dkOptionPartColour(DK_OPTION_MAIN, 6, 7), 6));
    EXPECT_TRUE(screenPixelNear(pixels, 672, 400, dkOptionPartColour(DK_OPTION_MAIN, 7, 3), 6));
    // Closed and left: the screen gives its textures back.
    pressFrame(kCancel);
    ASSERT_TRUE(runUntil([w] { return w->input != nullptr && w->windowShown == 0; }));
    pressFrame(kCancel);
    EXPECT_TRUE(runUntil([] { return dmOptIsDone() != 0; }));
    urFadeEnd();
    frame();
}

TEST_F(OptionPixels, TheKeyboardShowsATypedNameAndItsMark) {
    GM_ACT_ARCHIVE files[2] = {};
    const int which[2] = {DK_OPTION_USER, int(DK_OPTION_USER_LANG) + int(GS_LANG_ENGLISH)};
    std::string names[2];
    std::vector<DkBytes> bytes(2);
    for (int i = 0; i < 2; ++i) {
        bytes[size_t(i)] = dkWriteOptionArchive(which[i]);
        names[i] = dkOptionArchivePath(which[i]);
        files[i].name = names[i].c_str();
        files[i].data = kyHeapAlloc(bytes[size_t(i)].size(), 0);
        ASSERT_NE(files[i].data, nullptr);
        std::memcpy(files[i].data, bytes[size_t(i)].data(), bytes[size_t(i)].size());
        files[i].size = static_cast<uint32_t>(bytes[size_t(i)].size());
    }
    dmUserNameBuildTextures(files);
    ASSERT_TRUE(runUntil([] { return dmUserNameIsBuildDone() != 0; }));
    // The keyboard's one caller, the name menu, is started by nothing in the
    // game, so no caller's layer mode is there to copy: it draws in batches.
    kyAnim2DLayerMode = 0;
    DM_USERNAME_WORK* w = dmUserNameCreate();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 12; ++i)
        frame();
    // Key 0 types code 1 behind the default name's five codes.
    ASSERT_EQ(w->key, 0);
    ASSERT_EQ(w->textPos, 5);
    pressFrame(kDecide);
    ASSERT_EQ(w->name[5], 1);
    ASSERT_EQ(w->textPos, 6);
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 3; ++i)
        pixels = frame();
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    // Glyph i at (300 + 40 i, 160), 32 x 36, in the colour of its code; the
    // mark at the insertion point, 24 below the glyphs' line.
    EXPECT_TRUE(screenPixelNear(
        pixels, 500, 160, dkOptionPartColour(DK_OPTION_USER, DK_OPTION_USER_GLYPH_PART, 1), 6))
        << "the typed glyph";
    EXPECT_TRUE(screenPixelNear(
        pixels, 300, 160, dkOptionPartColour(DK_OPTION_USER, DK_OPTION_USER_GLYPH_PART, 17), 6))
        << "the default name's first glyph";
    EXPECT_TRUE(screenPixelNear(pixels, 540, 184, dkOptionPartColour(DK_OPTION_USER, 55, 0), 6))
        << "the mark behind the typed glyph";
    EXPECT_TRUE(screenPixelNear(pixels, 540, 160, 0x000000, 6)) << "no seventh glyph";
    EXPECT_TRUE(screenPixelNear(pixels, 500, 184, 0x000000, 6)) << "no mark under the glyph";
    dmUserNameKill();
    frame();
    dmUserNameFlushTextures();
    runUntil([] { return dmUserNameIsFlushDone() != 0; });
    for (GM_ACT_ARCHIVE& f : files)
        kyHeapFree(f.data);
}

}  // namespace
