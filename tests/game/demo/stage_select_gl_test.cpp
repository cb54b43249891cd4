// The stage select on the GL device from the sample archives, read through
// the file layer with the sample sound: list mode on page 0 over the map
// blurred under the overlay, from a save with a best score in act 0 and its
// boss locked. Probed on the 1280 x 720 screen target: a digit of the score
// and the plate where a leading zero would be, the lock, the list cursor's
// edge, and the confirmation window's frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "game/demo/dm_stage_select.h"
#include "game/include/gs_game_status.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/morwell/source/library/ky_sound.h"
#include "library/morwell/source/library/ky_thread.h"
#include "tests/game/screen_gl_fixture.h"
#include "tools/datakit/dk_menu.h"
#include "tools/datakit/dk_sound.h"
#include "tools/datakit/dk_stgslct.h"
#include "tools/datakit/dk_worldmap.h"

namespace {

namespace fs = std::filesystem;

class StageSelectPixels : public ScreenGlTest {
protected:
    void SetUp() override {
        ScreenGlTest::SetUp();
        if (HasFatalFailure())
            return;
        kyAnim2DLayerMode = 0;
        kyCanvas.aspect = 16.0f / 9.0f;
        kyCanvas.screenWidth = 1280.0f;
        kyCanvas.screenHeight = 720.0f;
        previous = fs::current_path();
        dir = fs::temp_directory_path() / ("quarn_stgslct_gl_" + std::to_string(getpid()));
        fs::create_directories(dir);
        ASSERT_TRUE(dkWriteSampleSound(dir.string()));
        fs::current_path(dir);
        ASSERT_TRUE(dkWriteSampleMenus(""));
        ASSERT_TRUE(dkWriteSampleWorldMap(""));
        ASSERT_TRUE(dkWriteSampleStgSlct(""));
        kyFileInit(0, nullptr, 0, 0, 128, 128, 4);
        kySoundInit(nullptr);
        kySoundGetManager()->output->Stop();
        const D3DFORMAT formats[1] = {D3DFMT_A8R8G8B8};
        kyRenderTargetCreate(&kyScreenTarget, 1280, 720, 1, formats, D3DFMT_D24S8, 0x4031);
        std::memset(&gsGameStatus, 0, sizeof gsGameStatus);
        gsGameStatus.seVolume = gsGameStatus.bgmVolume = 1.0f;
        gsSaveInitBlock(&gsGameStatus.save);
        seqBefore = *gsSeqGetState();
        GS_SEQ_STATE* s = gsSeqGetState();
        s->currentId = GS_SCENE_STAGE_SELECT;
        s->previousId = GS_SCENE_GAME_MAIN;
        s->currentEntry = &gsSeqTable[GS_SCENE_STAGE_SELECT];
        gsLanguage = GS_LANG_ENGLISH;
        gsMenuButtons = GS_MENU_BUTTONS{0x1000, 0x2000, 0x1, 0x2, 0x4, 0x8};
        gsCurrentPad = 0;
        gsSoundCreateSePlayers();
        gsTaskMtHeader = nullptr;
        gsTaskMtCreate();
    }
    // A screen still up leaves (as without a pad) and gives everything back
    // before the tasks go.
    void TearDown() override {
        if (dmStgSlctGetWork() != nullptr) {
            gsCurrentPad = 4;
            for (int i = 0; i < 2000 && dmStgSlctGetWork() != nullptr; ++i)
                frame();
            EXPECT_EQ(dmStgSlctGetWork(), nullptr) << "the screen never ended";
        }
        ScreenGlTest::TearDown();
    }
    void releaseScreen() override {
        gsSoundDestroySePlayers();
        gsSoundClearAllBgm();
        kySoundExit();
        kyRenderTargetDestroy(&kyScreenTarget);
        kyFileExit();
        fs::current_path(previous);
        fs::remove_all(dir);
        *gsSeqGetState() = seqBefore;
        gsTaskMtHeader = nullptr;
        gsTaskPauseRequested = gsTaskPauseCurrent = -1;
        gsCurrentPad = -1;
    }

    // A game frame, then the draw thread's pass on the screen target; its
    // pixels (1280 x 720).
    std::vector<uint32_t> frame() {
        kySystemServer();
        kyTaskListRun(kyTaskGetMainList());
        return playScreenTargetFrame();
    }

    fs::path previous, dir;
    GS_SEQ_STATE seqBefore{};
};

// A point of the 960-unit layout on the 1280-wide target.
::testing::AssertionResult near(const std::vector<uint32_t>& pixels, int x, int y,
                                uint32_t expected, int tolerance = 3) {
    return targetPixelNear(pixels, x + 160, y, expected, tolerance);
}

uint32_t screenColour(int part, int time) {
    return dkStgSlctPartColour(DK_STGSLCT_SCREEN, part, time);
}

TEST_F(StageSelectPixels, ListModeShowsTheScoreTheLockTheCursorAndTheWindow) {
    GS_STAGE_RECORD* act0 = &gsGameStatus.save.act[0];
    gsSaveSetActScore(act0, 12340, 0);
    gsSaveSetActTime(act0, 4000, 0);
    for (int n = 0; n < GS_SAVE_MSG_COUNT; ++n)
        gsSaveSetMsgSeen(&gsGameStatus.save.progress, n);
    gsGameStatus.stageId = 0;
    dmStageSelectStart(nullptr);
    DM_STGSLCT_WORK* w = dmStgSlctGetWork();
    ASSERT_NE(w, nullptr);
    auto ready = [&] {
        return w->input != nullptr && w->mode == DM_STGSLCT_LIST_MODE && w->winKind == 0 &&
               urFadeIsDone();
    };
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 3000 && !ready(); ++i)
        pixels = frame();
    ASSERT_TRUE(ready()) << "the list never took input";
    for (int i = 0; i < 4; ++i)
        pixels = frame();
    ASSERT_EQ(pixels.size(), size_t(1280) * 720);
    EXPECT_EQ(w->map.overlay.fade, 16.0f) << "the map is blurred under the overlay";

    // Entry 0 at (170, 160): 12340's last digit (part 33) and, where a
    // leading zero would stand, the plate (part 34).
    const DkStgSlctPartPlace last = dkStgSlctPartPlace(DK_STGSLCT_SCREEN, 33);
    EXPECT_TRUE(near(pixels, 170 + int(last.x), 160 + int(last.y), screenColour(33, 0)))
        << "the units digit";
    const DkStgSlctPartPlace zero = dkStgSlctPartPlace(DK_STGSLCT_SCREEN, 28);
    EXPECT_TRUE(near(pixels, 170 + int(zero.x), 160 + int(zero.y), screenColour(34, 0)))
        << "no leading zero: the plate";
    // The boss (entry 3, y 424) is locked: its label at 17 on a grey plate.
    const DkStgSlctPartPlace label = dkStgSlctPartPlace(DK_STGSLCT_LANG + 1, 7);
    EXPECT_TRUE(near(pixels, 170 + int(label.x), 424 + int(label.y),
                     dkStgSlctPartColour(DK_STGSLCT_LANG + 1, 7, 17)))
        << "the lock's label";
    EXPECT_TRUE(near(pixels, 170 + 120, 424 + 60, screenColour(34, 1))) << "the greyed plate";
    // The cursor's margin left of entry 0.
    EXPECT_TRUE(near(pixels, 170 - 6, 160 + 36, screenColour(13, 0))) << "the list cursor";

    // The confirmation's frame: its left border and its inside.
    kyPad[0].pressed = kyPad[0].repeat = kyPad[0].held = 0x1000;
    frame();
    kyPad[0].pressed = kyPad[0].repeat = kyPad[0].held = 0;
    for (int i = 0; i < 40 && w->winState != DM_STGSLCT_WIN_OPEN; ++i)
        pixels = frame();
    ASSERT_EQ(w->winState, DM_STGSLCT_WIN_OPEN);
    pixels = frame();
    EXPECT_TRUE(near(pixels, 262, 360, DK_MENU_FRAME_BORDER[0])) << "the window's left border";
    EXPECT_TRUE(near(pixels, 300, 290, DK_MENU_FRAME_INSIDE[0])) << "inside the window";
    EXPECT_TRUE(near(pixels, 480, 344, dkStgSlctPartColour(DK_STGSLCT_LANG + 1, 18, 0)))
        << "the confirmation's message";
}

}  // namespace
