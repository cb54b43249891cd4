// The title's flow on the sample archives, the real file layer and the save
// storage in a temporary folder: scene 3 from start to a new game.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/demo/dm_save.h"
#include "game/demo/dm_title.h"
#include "game/demo/dm_top.h"
#include "game/include/gs_game_status.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "library/morwell/source/library/ky_pad.h"
#include "tests/game/screen_fixture.h"
#include "tools/datakit/dk_map.h"
#include "tools/datakit/dk_title.h"

namespace {

bool writeTitleData(const std::string& root) {
    return dkWriteSampleTitle(root) && dkWriteFile(root + DM_TOP_FAR_FILE, dkSampleFarArchive());
}

class TitleFlow : public ScreenTest {
protected:
    static void SetUpTestSuite() { SetUpScreens(writeTitleData); }

    void SetUp() override {
        ScreenTest::SetUp();
        gsSoundCreateSePlayers();
        gsSeqGetState()->currentId = GS_SCENE_TITLE_RESET;
        gsSeqGetState()->currentEntry = &gsSeqTable[GS_SCENE_TITLE_RESET];
        gsSeqGetState()->switchRequested = 0;
        gsSeqGetState()->nextId = -1;
    }

    bool runUntil(const std::function<bool()>& done, int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            frame();
        }
        return done();
    }
    void tap(uint16_t buttons) {
        kyPad[0].pressed = kyPad[0].repeat = kyPad[0].held = buttons;
        frame();
        releasePad();
    }
};

TEST_F(TitleFlow, StartLoadsWritesAFreshSaveAndANewGameLeavesForActZero) {
    dmTitleStartReset(nullptr);
    DM_TITLE_WORK* w = dmTitleGetWork();
    ASSERT_NE(w, nullptr);
    // The opening plays; the prompt shows once it is complete.
    ASSERT_TRUE(runUntil([] { return dmTopIsOpeningDone() != 0; }));
    EXPECT_TRUE(w->titleFlags & DM_TITLE_PROMPT_SHOWN);
    EXPECT_EQ(gsCurrentPad, -1);
    tap(KY_PAD_START);
    EXPECT_EQ(gsCurrentPad, 0);
    EXPECT_TRUE(gsGameStatus.statusFlag & GS_STATUS_MENU_START);
    // 60 frames, the load window, a fresh save written, then the menu.
    ASSERT_TRUE(runUntil([&] { return (w->titleFlags & DM_TITLE_ITEMS_SHOWN) != 0; }));
    EXPECT_TRUE(std::filesystem::exists(savePath()));
    EXPECT_EQ(gsGameStatus.savePresent, 1);
    EXPECT_EQ(w->itemCount, 4);
    EXPECT_EQ(w->sel, 0);
    ASSERT_TRUE(runUntil([] { return dmSaveTaskIsDone() != 0; }));
    tap(0x1000);  // decide: new game
    ASSERT_TRUE(runUntil([] { return dmTitleGetWork() == nullptr; }, 6000));
    EXPECT_EQ(gsSeqGetState()->chosenExit, 0);
    EXPECT_EQ(gsGameStatus.stageId, 0);
    EXPECT_EQ(gsGameStatus.playMode, 0);
    EXPECT_EQ(gsGameStatus.livesCarried, 3);
    EXPECT_TRUE(gsGameStatus.statusFlag & GS_STATUS_MENU_START);
    EXPECT_FALSE(gsGameStatus.statusFlag & GS_STATUS_SPECIAL_STAGE);
    EXPECT_TRUE(dmTopFilesGone());
}

TEST_F(TitleFlow, NoInputForAMinuteLeavesForTheMakerLogo) {
    dmTitleStartReset(nullptr);
    ASSERT_TRUE(runUntil([] { return dmTitleGetWork() == nullptr; }, 5000));
    EXPECT_EQ(gsSeqGetState()->chosenExit, 4);
}

}  // namespace
