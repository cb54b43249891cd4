// The ranking screen on the GL device from the sample archives: a time board
// of ten seeded rows with the player's own row, opened over a paused play
// (so no menu music is waited for), probed at a rank digit and a hidden
// leading zero, a name glyph, the time separator and the own-row mark.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <vector>

#include "game/online/dm_rank.h"
#include "game/online/dm_rank_sys.h"
#include "game/online/gs_lb.h"
#include "game/online/gs_steam_testhooks.h"
#include "game/system/core/gs_task.h"
#include "platform/steam/steam_layer.h"
#include "tests/game/screen_gl_fixture.h"
#include "tools/datakit/dk_menu.h"
#include "tools/datakit/dk_rank.h"

namespace {

class RankPixels : public ScreenGlFilesTest {
protected:
    RankPixels() : ScreenGlFilesTest("quarn_rank_gl") {}
    void writeData() override {
        ASSERT_TRUE(dkWriteSampleMenus(""));
        ASSERT_TRUE(dkWriteSampleRank(""));
    }
    void SetUp() override {
        ScreenGlFilesTest::SetUp();
        if (HasFatalFailure())
            return;
        setenv("QUARN_STEAM_STORE", (dir / "online.db").c_str(), 1);
        steamTestReset();
        gsSteamTestReset();
        gsGameStatus.stageId = 5;
        gsGameStatus.playMode = 1;
        GS_SEQ_STATE* s = gsSeqGetState();
        s->currentId = GS_SCENE_GAME_MAIN;
        s->previousId = GS_SCENE_STAGE_SELECT;
        s->currentEntry = &gsSeqTable[GS_SCENE_GAME_MAIN];
        gsMenuButtons = GS_MENU_BUTTONS{0x1000, 0x2000, 0x1, 0x2, 0x4, 0x8};
    }
    void releaseFiles() override {
        dmRankSysDelete();
        gsLbManagerDelete();
        rankTaskCell = nullptr;
        gsTaskPauseRequested = -1;
        gsSteamTestReset();
        steamTestReset();
        unsetenv("QUARN_STEAM_STORE");
    }
};

TEST_F(RankPixels, ATimeBoardShowsItsRowsAndMarksTheOwnRow) {
    ASSERT_TRUE(SteamAPI_Init());
    const int boardNo = dmRankBoardNo(5, DM_RANK_KIND_TIME, 0);
    for (int i = 0; i < 9; ++i) {
        const std::string name = "player" + std::to_string(i);
        ASSERT_TRUE(steamTestAddUser(100 + i, name.c_str(), false));
        ASSERT_TRUE(steamTestUploadAs(100 + i, boardNo, 1000 + 100 * i, 0));
    }
    ASSERT_TRUE(steamTestUploadAs(STEAM_LOCAL_USER_ID, boardNo, 1350, 0));  // fifth

    dmRankStart(nullptr);
    std::vector<uint32_t> shown;
    for (int i = 0; i < 2000 && shown.empty(); ++i) {
        std::vector<uint32_t> pixels = frame();
        const DM_RANK_WORK* w = dmRankGetWork();
        if (w != nullptr && (w->showFlags & DM_RANK_SHOW_ROWS) && w->inputRoutine != nullptr)
            shown = std::move(pixels);
    }
    ASSERT_EQ(shown.size(), size_t(kWidth) * kHeight) << "the board never showed its rows";
    const DM_RANK_WORK* w = dmRankGetWork();
    ASSERT_EQ(w->visibleRows, 10);
    ASSERT_EQ(w->ownRow, 4);

    auto rowY = [](int row) { return int(DK_RANK_ROW_Y + DK_RANK_ROW_PITCH * row); };
    const int unitsX = int(DK_RANK_RANK_X + DK_RANK_DIGIT_STEP * 6);
    // Row 2 is rank 3: its units digit, and the band where its tens would be.
    EXPECT_TRUE(screenPixelNear(shown, unitsX, rowY(2), dkRankPartColour(DK_RANK_MAIN, 54, 3)))
        << "rank digit";
    EXPECT_TRUE(screenPixelNear(shown, unitsX - int(DK_RANK_DIGIT_STEP), rowY(2),
                                dkRankPartColour(DK_RANK_MAIN, 6, 0)))
        << "no leading zero: the row's band";
    EXPECT_TRUE(screenPixelNear(shown, int(DK_RANK_GLYPH_X), rowY(0),
                                dkRankPartColour(DK_RANK_MAIN, 55, 'p' + 1)))
        << "the first glyph of player0";
    EXPECT_TRUE(screenPixelNear(shown, int(DK_RANK_VALUE_X + DK_RANK_DIGIT_STEP), rowY(7),
                                dkRankPartColour(DK_RANK_MAIN, 72, 0)))
        << "the time separator";
    EXPECT_TRUE(
        screenPixelNear(shown, int(DK_RANK_OWN_X), rowY(4), dkRankPartColour(DK_RANK_MAIN, 12, 0)))
        << "the own-row mark";
    EXPECT_TRUE(
        screenPixelNear(shown, int(DK_RANK_OWN_X), rowY(3), dkRankPartColour(DK_RANK_MAIN, 5, 0)))
        << "no mark on another row: its band";

    // Cancel leaves the board and the screen, which gives its textures back.
    kyPad[0].pressed = 0x2000;
    frame();
    kyPad[0].pressed = 0;
    for (int i = 0; i < 500 && !dmRankIsDone(); ++i)
        frame();
    EXPECT_EQ(dmRankIsDone(), 1);
}

}  // namespace
