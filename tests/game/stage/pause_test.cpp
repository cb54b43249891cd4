// The pause menu on the real file layer, sound kit and task list with the
// sample pause files: the module's state word through load, build, open,
// flush and release; the menu's input and confirmation; "GM_PAUSE" over a
// play with its refusals and the options round trip.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "game/demo/dm_option.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/online/dm_rank.h"
#include "game/stage/gm_pause.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_heap.h"
#include "tests/game/screen_fixture.h"
#include "tools/datakit/dk_option.h"
#include "tools/datakit/dk_pause.h"
#include "tools/datakit/dk_stage.h"

namespace {

// The pause files and the options screen's, which the pause opens.
bool writePauseFiles(const std::string& root) {
    // The pause menu is driven here from outside, by pad input and whole frames, through its load,
    // build, open, flush and release steps. Loading, building and flushing take several frames, so
    // the tests wait on the module's state word before the next call. The menu's state is global
    // and outlives a test, so each teardown has to bring it back to empty. The later tests open
    // the menu through the pause task, which also freezes the play and carries out the choice.
    bool ok = dkWriteSampleOptions(root);
    for (const std::string& path : dkPauseFilePaths()) {
        DkBytes bytes;
        // ok is tested last, so after one failure the remaining files are still written and the
        // result stays false.
        ok = dkPauseFile(path, &bytes) && dkWriteFile(root + path, bytes) && ok;
    }
    return ok;
}

class Pause : public ScreenTest {
protected:
    // The files are written once for the whole suite, so a test that moves one has to put it back.
    static void SetUpTestSuite() { SetUpScreens(writePauseFiles); }

    void SetUp() override {
        ScreenTest::SetUp();
        gmMainWork = GM_MAIN_WORK{};
        player_ = GM_PLY_WORK{};
        gmMainWork.player = &player_.obj;
        gsSeqGetState()->currentId = GS_SCENE_GAME_MAIN;
        // As the game main registers them when a play starts.
        gmPauseSetScreenHooks(
            GM_PAUSE_SCREEN_HOOKS{dmOptStart, dmOptIsDone, dmRankStart, dmRankIsDone});
    }
    void TearDown() override {
        // The order matters: the pause task goes first, then the menu is flushed, which takes
        // frames, and only when it is idle can the release work, since a built menu ignores it.
        gmPauseKill();
        gmPauseMenuFlush();
        runUntil([] { return gmPauseMenuIsIdle() != 0; });
        gmPauseMenuRelease();
        gmMainWork = GM_MAIN_WORK{};
        ScreenTest::TearDown();
    }

    // The limit keeps a state that never arrives from hanging the run. The condition is asked once
    // more at the end, so running out of frames returns false.
    bool runUntil(const std::function<bool()>& done, int limit = 3000) {
        for (int i = 0; i < limit && !done(); ++i)
            frame();
        return done();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // One frame with the buttons newly pressed (and repeating), then released.
    void press(uint16_t buttons) {
        kyPad[0].pressed = kyPad[0].repeat = buttons;
        frame();
        releasePad();
    }
    // Holding: repeat only.
    void hold(uint16_t buttons) {
        kyPad[0].repeat = buttons;
        frame();
        releasePad();
    }
    void buildMenu() {
        gmPauseMenuLoad();
        // A build is accepted only from the loaded state, so the files must have arrived first.
        ASSERT_TRUE(runUntil([] { return gmPauseMenuState == GM_PAUSE_MENU_LOADED; }));
        gmPauseMenuBuild();
        ASSERT_TRUE(runUntil([] { return gmPauseMenuState == GM_PAUSE_MENU_READY; }));
    }
    // Opens the menu and runs its opening.
    GM_PAUSE_MENU_WORK* openMenu() {
        gmPauseMenuExecute();
        // Thirty frames let the opening finish, so the buttons a test presses next are taken.
        frames(30);
        return gmPauseMenuGetWork();
    }

    GM_PLY_WORK player_{};
};

TEST_F(Pause, TheStateWordRunsThroughEveryStepAndEachEntryIgnoresOtherStates) {
    EXPECT_EQ(gmPauseMenuState, GM_PAUSE_MENU_EMPTY);
    gmPauseMenuBuild();  // ignored while empty
    EXPECT_EQ(gmPauseMenuState, GM_PAUSE_MENU_EMPTY);
    gmPauseMenuLoad();
    EXPECT_EQ(gmPauseMenuState, GM_PAUSE_MENU_LOADING);
    gmPauseMenuBuild();
    gmPauseMenuRelease();  // loading: releasing is allowed, then loaded again
    EXPECT_EQ(gmPauseMenuState, GM_PAUSE_MENU_EMPTY);
    buildMenu();
    for (int slot = 0; slot < GM_PAUSE_FILE_COUNT; ++slot)
        EXPECT_NE(gmPauseMenuFile(slot), nullptr) << slot;
    gmPauseMenuLoad();     // ignored once loaded
    gmPauseMenuRelease();  // ignored while built
    EXPECT_EQ(gmPauseMenuState, GM_PAUSE_MENU_READY);
    gmPauseMenuExecute();
    EXPECT_EQ(gmPauseMenuState, GM_PAUSE_MENU_OPEN);
    EXPECT_EQ(gmPauseMenuGetResult(), GM_PAUSE_NO_CHOICE);
    // Closing from outside keeps the menu built and ready to open again, and it counts as continue
    // although no item was chosen.
    gmPauseMenuClose();
    EXPECT_EQ(gmPauseMenuState, GM_PAUSE_MENU_READY);
    EXPECT_EQ(gmPauseMenuGetResult(), GM_PAUSE_CONTINUE);
    // Flush from 4 and from 3.
    gmPauseMenuExecute();
    frames(3);
    // After three frames the menu is still opening; a flush must be able to take it down from
    // there as well as from the ready state below.
    gmPauseMenuFlush();
    EXPECT_EQ(gmPauseMenuState, GM_PAUSE_MENU_FLUSHING);
    EXPECT_EQ(gmPauseMenuIsIdle(), 0);
    ASSERT_TRUE(runUntil([] { return gmPauseMenuState == GM_PAUSE_MENU_LOADED; }));
    gmPauseMenuBuild();
    ASSERT_TRUE(runUntil([] { return gmPauseMenuState == GM_PAUSE_MENU_READY; }));
    gmPauseMenuFlush();
    ASSERT_TRUE(runUntil([] { return gmPauseMenuState == GM_PAUSE_MENU_LOADED; }));
    gmPauseMenuExecute();  // refused: not built
    EXPECT_EQ(gmPauseMenuState, GM_PAUSE_MENU_LOADED);
    gmPauseMenuRelease();
    EXPECT_EQ(gmPauseMenuState, GM_PAUSE_MENU_EMPTY);
    EXPECT_EQ(gmPauseMenuHasFiles(), 0);
}

TEST_F(Pause, AMissingFileIsNamedAndTheMenuIsBuiltWithoutIt) {
    const std::filesystem::path file = root() / "G_COM/MENU/G_PAUSE_P.KYA";
    const std::filesystem::path away = root() / "G_PAUSE_P.KYA.away";
    std::filesystem::rename(file, away);
    // The loader names a missing file on stderr, so the capture spans the whole load, which takes
    // many frames.
    testing::internal::CaptureStderr();
    gmPauseMenuLoad();
    const bool loaded = runUntil([] { return gmPauseMenuState == GM_PAUSE_MENU_LOADED; });
    const std::string lines = testing::internal::GetCapturedStderr();
    // The file goes back before the first ASSERT, so a failure here does not leave the other tests
    // without it.
    std::filesystem::rename(away, file);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(gmPauseMenuFile(4), nullptr);
    EXPECT_NE(lines.find("G_COM/MENU/G_PAUSE_P.KYA"), std::string::npos) << lines;
    gmPauseMenuBuild();
    ASSERT_TRUE(runUntil([] { return gmPauseMenuState == GM_PAUSE_MENU_READY; }));
    GM_PAUSE_MENU_WORK* w = openMenu();
    ASSERT_NE(w, nullptr);
    // Only the node that needs the missing file is absent; the rest of the menu is built as usual.
    EXPECT_EQ(w->nodes[23], nullptr);
    EXPECT_NE(w->nodes[0], nullptr);
}

TEST_F(Pause, ARefusedOpenAndANewLoadLeaveNoChoice) {
    buildMenu();
    GM_PAUSE_MENU_WORK* w = openMenu();
    ASSERT_NE(w, nullptr);
    press(KY_PAD_DOWN);  // restart
    press(KY_PAD_A);
    frames(12 + 25 + 9);  // blink, closing, confirmation opening
    // The confirmation starts on no, so left moves to yes before the decision.
    press(KY_PAD_LEFT);
    press(KY_PAD_A);
    // 12 frames of blinking and 9 for the confirmation to close, after which the choice is final.
    frames(12 + 9);
    ASSERT_EQ(gmPauseMenuIsClosed(), 1);
    EXPECT_EQ(gmPauseMenuGetResult(), GM_PAUSE_RESTART);
    gmPauseMenuFlush();
    ASSERT_TRUE(runUntil([] { return gmPauseMenuState == GM_PAUSE_MENU_LOADED; }));
    // The menu is loaded but not built, so the open is refused, yet it still wipes the restart
    // left from before. Otherwise a caller could act on an old choice.
    gmPauseMenuExecute();
    EXPECT_EQ(gmPauseMenuGetResult(), GM_PAUSE_NO_CHOICE);
}

TEST_F(Pause, TheCursorWrapsOnlyOnANewPressAndNoReopensTheMenuOnRestart) {
    buildMenu();
    GM_PAUSE_MENU_WORK* w = openMenu();
    ASSERT_NE(w, nullptr);
    // A held button moves the cursor by repeats but stops at the ends; a new press is needed to go
    // from item 0 round to item 4.
    hold(KY_PAD_UP);
    EXPECT_EQ(w->cursor, 0);
    press(KY_PAD_UP);
    EXPECT_EQ(w->cursor, 4);
    hold(KY_PAD_DOWN);
    EXPECT_EQ(w->cursor, 4);
    press(KY_PAD_DOWN);
    EXPECT_EQ(w->cursor, 0);
    press(KY_PAD_DOWN);
    EXPECT_EQ(w->cursor, 1);

    // Restart, then no: the main menu again, the cursor still on restart.
    for (const uint16_t answer : {uint16_t(KY_PAD_A), uint16_t(KY_PAD_B)}) {
        // The second pass needs no down press: the first one came back to the main menu with the
        // cursor still on restart.
        press(KY_PAD_A);
        frames(12 + 25 + 9);
        ASSERT_EQ(w->choice, 1) << "the confirmation starts on no";
        press(answer);  // decide on no, or cancel
        // Time for the blink, the confirmation's closing and the main menu's opening, so that both
        // answers are checked on a menu that is fully open again.
        frames(12 + 9 + 30);
        EXPECT_EQ(gmPauseMenuIsClosed(), 0);
        EXPECT_EQ(w->result, GM_PAUSE_NO_CHOICE);
        EXPECT_EQ(w->cursor, 1);
    }
}

TEST_F(Pause, AnEmptyFirstRecordSendsTheQuitToTheTitle) {
    for (const bool played : {false, true}) {
        GS_STAGE_RECORD* record = gsSaveFindActRecord(&gsGameStatus.save, 0);
        // Quitting looks at the first act's record: empty leads to the title, and a stored time
        // leads to the stage select.
        gsSaveResetActRecord(record);
        if (played)
            gsSaveSetActTime(record, 4000, 0);
        EXPECT_EQ(gmPauseMenuHasRecord(), played ? 1 : 0);
        // Only the first pass builds. The second finds the menu ready, because closing it with a
        // choice keeps it built.
        if (gmPauseMenuState == GM_PAUSE_MENU_EMPTY)
            buildMenu();
        GM_PAUSE_MENU_WORK* w = openMenu();
        ASSERT_NE(w, nullptr);
        // From item 0 a new press upwards wraps to the last item, the quit.
        press(KY_PAD_UP);  // item 4
        press(KY_PAD_A);
        frames(12 + 25 + 9);
        press(KY_PAD_LEFT);
        EXPECT_EQ(w->choice, 0);
        press(KY_PAD_A);
        frames(12 + 9);
        EXPECT_EQ(gmPauseMenuIsClosed(), 1);
        EXPECT_EQ(gmPauseMenuGetResult(), played ? GM_PAUSE_STAGE_SELECT : GM_PAUSE_TITLE);
    }
}

TEST_F(Pause, PausingIsRefusedByTheFlagBitsAndADeadPlayer) {
    EXPECT_EQ(gmPauseMenuCanOpen(), 1);
    for (int bit = 0; bit < 32; ++bit) {
        gmMainWork.flags = 1u << bit;
        // Each flag is tried alone against the mask of those that forbid the pause. The low byte
        // 0xE8 has bits 3, 5, 6 and 7 set, so bit 3 gives 0 and bit 4 gives 1.
        EXPECT_EQ(gmPauseMenuCanOpen(), (0x11F710E8u >> bit) & 1 ? 0 : 1) << bit;
    }
    gmMainWork.flags = 0;
    player_.plyFlags = GM_PLY_FLAG_DEAD;
    EXPECT_EQ(gmPauseMenuCanOpen(), 0);
    player_.plyFlags = 0;
    // With no player at all the pause is refused too, even though no flag is set.
    gmMainWork.player = nullptr;
    EXPECT_EQ(gmPauseMenuCanOpen(), 0);
}

TEST_F(Pause, ThePauseFreezesThePlayAndContinuingGivesBackItsTimer) {
    buildMenu();
    gmMainWork.flags = GM_MAIN_TIMER_ON;
    gmPauseCreate();
    EXPECT_NE(gmMainWork.pauseTask, nullptr);
    // The play is frozen by the creation itself, before any frame has run: the paused bit is set
    // and the timer's is cleared.
    EXPECT_EQ(gmMainWork.flags & (GM_MAIN_PAUSED | GM_MAIN_TIMER_ON), GM_MAIN_PAUSED);
    EXPECT_EQ(gmPauseMenuCanOpen(), 0);
    frames(30);
    EXPECT_EQ(gmPauseMenuState, GM_PAUSE_MENU_OPEN);
    press(KY_PAD_START);  // cancel: continue
    frames(30);
    EXPECT_EQ(gmMainWork.pauseTask, nullptr);
    // The whole word is compared, so the timer is back and no pause bit is left behind.
    EXPECT_EQ(gmMainWork.flags, GM_MAIN_TIMER_ON);
}

TEST_F(Pause, OptionsFadeOutRunAndFadeBackToTheOpenMenu) {
    buildMenu();
    gmPauseCreate();
    frames(30);
    press(KY_PAD_DOWN);
    press(KY_PAD_DOWN);
    press(KY_PAD_A);
    // Options has no confirmation, so only the blink and the menu's closing are waited for,
    // without the 9 frames that restart needs.
    frames(12 + 25);
    EXPECT_EQ(gmPauseMenuIsClosed(), 1);
    EXPECT_EQ(gmPauseMenuGetResult(), GM_PAUSE_OPTIONS);
    // The fade to black, the options screen (left at once), the fade back,
    // the menu open again.
    ASSERT_TRUE(runUntil([] {
        // Waiting for the input as well as the work makes sure that the screen can read the cancel
        // press, which lasts a single frame.
        const DM_OPT_WORK* options = dmOptGetWork();
        return options != nullptr && options->input != nullptr;
    }));
    EXPECT_NE(gmPauseMenuState, GM_PAUSE_MENU_OPEN) << "the menu waits for the options";
    press(0x2000);  // cancel
    ASSERT_TRUE(runUntil([] { return gmPauseMenuState == GM_PAUSE_MENU_OPEN; }, 400));
    EXPECT_EQ(dmOptIsDone(), 1);
    // The same pause spans the whole trip: its task lives on and the play stays frozen behind the
    // options.
    EXPECT_NE(gmMainWork.pauseTask, nullptr);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_PAUSED);
}

TEST_F(Pause, QuittingSetsTheQuitFlagAfterTheFade) {
    buildMenu();
    gmPauseCreate();
    frames(30);
    press(KY_PAD_DOWN);  // restart
    press(KY_PAD_A);
    frames(12 + 25 + 9);
    press(KY_PAD_LEFT);
    press(KY_PAD_A);
    // The confirmed restart ends the pause task only after its fade, so the flags are checked once
    // the task has gone.
    ASSERT_TRUE(runUntil([] { return gmMainWork.pauseTask == nullptr; }, 200));
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_PAUSE_QUIT);
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_PAUSED);
    // The choice can still be read after the pause task has ended, next to the quit flag that says
    // the play is to be left.
    EXPECT_EQ(gmPauseMenuGetResult(), GM_PAUSE_RESTART);
}

}  // namespace
