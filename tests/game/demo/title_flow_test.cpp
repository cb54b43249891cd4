// The title's flow on the sample archives, the real file layer and the save
// storage in a temporary folder, with the pad driven by hand and the cues
// noted: press start and the save load, each menu item to its exit, the
// dialogs, the menu input, the prompt's blink, the return to the title, the
// lost pad and the release of the backdrop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/demo/dm_save.h"
#include "game/demo/dm_snd_bgm.h"
#include "game/demo/dm_title.h"
#include "game/demo/dm_top.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_stage_build.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "library/morwell/source/library/ky_pad.h"
#include "platform/cri/cri_au.h"
#include "tests/game/cue_notes.h"
#include "tests/game/screen_fixture.h"
#include "tools/datakit/dk_map.h"
#include "tools/datakit/dk_title.h"

namespace {

constexpr uint16_t kDecide = 0x1000, kCancel = 0x2000, kUp = 0x1, kDown = 0x2, kLeft = 0x4;

bool writeTitleData(const std::string& root) {
    return dkWriteSampleTitle(root) && dkWriteFile(root + DM_TOP_FAR_FILE, dkSampleFarArchive());
}

class TitleFlow : public ScreenTest {
protected:
    static void SetUpTestSuite() { SetUpScreens(writeTitleData); }

    void SetUp() override {
        ScreenTest::SetUp();
        gsSoundCreateSePlayers();
        cueRecord = GS_SE_PLAYER{};
        cueRecord.player = &notes;
        scene(GS_SCENE_TITLE_RESET, GS_SCENE_STUDIO_LOGO);
    }

    void TearDown() override {
        // A title still up leaves as without a pad and gives everything back.
        if (DM_TITLE_WORK* w = dmTitleGetWork()) {
            w->titleFlags |= DM_TITLE_LEAVE_NO_PAD;
            gsCurrentPad = 4;
            runUntil([] { return dmTitleGetWork() == nullptr; }, 3000);
        }
        EXPECT_EQ(dmTitleGetWork(), nullptr);
        EXPECT_TRUE(dmTopFilesGone());
        if (gsSound.seDefault == &cueRecord)
            gsSound.seDefault = seDefault;
        ScreenTest::TearDown();
    }

    static void scene(int16_t current, int16_t previous) {
        GS_SEQ_STATE* s = gsSeqGetState();
        s->currentId = current;
        s->currentEntry = &gsSeqTable[current];
        s->previousId = previous;
        s->switchRequested = 0;
        s->nextId = -1;
        s->chosenExit = -1;
    }

    // A frame with the cue notes as the default player (the sound banks'
    // set-up makes its own the default again).
    void frame() {
        if (gsSound.seDefault != &cueRecord) {
            seDefault = gsSound.seDefault;
            gsSound.seDefault = &cueRecord;
        }
        ScreenTest::frame();
    }

    bool runUntil(const std::function<bool()>& done, int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            frame();
        }
        return done();
    }
    static void press(uint16_t buttons) {
        kyPad[0].pressed = kyPad[0].repeat = kyPad[0].held = buttons;
    }
    static void hold(uint16_t buttons) {
        kyPad[0].pressed = 0;
        kyPad[0].repeat = kyPad[0].held = buttons;
    }
    void tap(uint16_t buttons) {
        press(buttons);
        frame();
        releasePad();
    }
    int count(const char* cue) const {
        return static_cast<int>(std::count(notes.cues.begin(), notes.cues.end(), cue));
    }

    static DM_TITLE_WORK* work() { return dmTitleGetWork(); }
    static bool inMenu() {
        const DM_TITLE_WORK* w = work();
        return w != nullptr && w->input == dmTitleMenuInput && w->dlgPending == 0 &&
               !(w->titleFlags & DM_TITLE_DLG_FRAME);
    }
    static bool dialogAnswering() {
        const DM_TITLE_WORK* w = work();
        return w != nullptr && w->input == dmTitleDialogInput;
    }

    // A save block with or without a record on the first act, the save file
    // present or not, then the title as a return from `previous`.
    void returnToTitle(bool progress, bool saved, int16_t previous = GS_SCENE_STAGE_SELECT) {
        gsSaveInitBlock(&gsGameStatus.save);
        if (progress)
            gsSaveSetActTime(&gsSaveGetActRecords()[0], 1800, 0);
        gsGameStatus.savePresent = saved ? 1 : 0;
        gsGameStatus.saveSnapshot = gsGameStatus.save;
        scene(GS_SCENE_TITLE, previous);
        dmTitleStartReturn(nullptr);
        ASSERT_TRUE(runUntil(inMenu)) << "the menu never came up";
    }
    // Leaves with the item at the cursor; the exit taken.
    int chooseAndLeave() {
        tap(kDecide);
        if (!runUntil([] { return work() == nullptr; }, 3000))
            return -100;
        return gsSeqGetState()->chosenExit;
    }
    void moveTo(int32_t sel) {
        while (work()->sel != sel) {
            tap(work()->sel < sel ? kDown : kUp);
            runUntil([] { return !(work()->titleFlags & DM_TITLE_CURSOR_MOVING); });
        }
    }

    CueNotes notes;
    GS_SE_PLAYER cueRecord{};
    GS_SE_PLAYER* seDefault = nullptr;
};

TEST_F(TitleFlow, StartLoadsWritesAFreshSaveAndANewGameLeavesForActZero) {
    dmTitleStartReset(nullptr);
    DM_TITLE_WORK* w = work();
    ASSERT_NE(w, nullptr);
    // The opening plays; the prompt shows once it is complete.
    ASSERT_TRUE(runUntil([] { return dmTopIsOpeningDone() != 0; }));
    EXPECT_TRUE(w->titleFlags & DM_TITLE_PROMPT_SHOWN);
    EXPECT_EQ(gsCurrentPad, -1);
    kyPad[2].pressed = KY_PAD_START;  // any pad: it becomes the current one
    frame();
    releasePad();
    EXPECT_EQ(gsCurrentPad, 2);
    EXPECT_TRUE(gsGameStatus.statusFlag & GS_STATUS_MENU_START);
    EXPECT_EQ(count("Ok"), 1);
    gsCurrentPad = 0;
    // 60 frames, the load window, a fresh save written, then the menu.
    ASSERT_TRUE(runUntil(inMenu));
    EXPECT_TRUE(std::filesystem::exists(savePath()));
    EXPECT_EQ(gsGameStatus.savePresent, 1);
    EXPECT_EQ(w->itemCount, 4);
    EXPECT_EQ(w->sel, 0);
    EXPECT_EQ(count("Window"), 2) << "the load and the write windows";
    ASSERT_TRUE(runUntil([] { return dmSaveTaskIsDone() != 0; }));
    EXPECT_EQ(chooseAndLeave(), 0);
    EXPECT_EQ(gsGameStatus.stageId, 0);
    EXPECT_EQ(gsGameStatus.playMode, 0);
    EXPECT_EQ(gsGameStatus.playerKind, 0);
    EXPECT_EQ(gsGameStatus.livesCarried, 3);
    EXPECT_TRUE(gsGameStatus.statusFlag & GS_STATUS_MENU_START);
    EXPECT_FALSE(gsGameStatus.statusFlag & GS_STATUS_SPECIAL_STAGE);
    // Both model sets and the textures went back.
    EXPECT_EQ(dmTop.files.setA, nullptr);
    EXPECT_EQ(dmTop.files.setB, nullptr);
    EXPECT_EQ(gmModelQueue.count, 0);
}

TEST_F(TitleFlow, ASaveWithProgressOpensFiveItemsOnContinue) {
    // The save file holds a record on the first act and 7 lives.
    gsSaveInitBlock(&gsGameStatus.save);
    gsSaveSetActTime(&gsSaveGetActRecords()[0], 1800, 0);
    gsSaveSetLives(&gsGameStatus.save.progress, 7);
    dmSaveTaskStart(DM_SAVE_WRITE_ALWAYS, 1, 0);
    ASSERT_TRUE(runUntil([] { return dmSaveTaskIsDone() != 0; }));
    ASSERT_TRUE(std::filesystem::exists(savePath()));
    scene(GS_SCENE_TITLE_RESET, GS_SCENE_STUDIO_LOGO);
    dmTitleStartReset(nullptr);
    ASSERT_TRUE(runUntil([] { return dmTopIsOpeningDone() != 0; }));
    tap(KY_PAD_START);
    ASSERT_TRUE(runUntil(inMenu));
    EXPECT_EQ(work()->itemCount, 5);
    EXPECT_EQ(work()->sel, 1);
    EXPECT_EQ(gsGameStatus.livesCarried, 7);
    EXPECT_TRUE(gsGameStatus.statusFlag & GS_STATUS_SAVE_IN_USE);
    EXPECT_EQ(chooseAndLeave(), 1);
}

TEST_F(TitleFlow, EachItemLeadsToItsScene) {
    struct Case {
        bool progress;
        int32_t sel;
        int exit;
    };
    const Case cases[] = {
        {true, 1, 1},  {true, 2, 2},  {true, 3, 3},  // continue, options, ranking
        {false, 1, 2}, {false, 2, 3},                // without continue the items move up
    };
    for (const Case& c : cases) {
        returnToTitle(c.progress, true);
        moveTo(c.sel);
        EXPECT_EQ(chooseAndLeave(), c.exit) << c.progress << " " << c.sel;
    }
}

TEST_F(TitleFlow, ContinueWithoutProgressStartsANewGameWithTheLivesKept) {
    returnToTitle(true, true);
    gsGameStatus.livesCarried = 6;
    tap(kDecide);
    // The record goes while the title leaves: the exit sees no progress.
    gsSaveResetActRecord(&gsSaveGetActRecords()[0]);
    ASSERT_TRUE(runUntil([] { return work() == nullptr; }));
    EXPECT_EQ(gsSeqGetState()->chosenExit, 0);
    EXPECT_EQ(gsGameStatus.livesCarried, 6);
    EXPECT_EQ(gsGameStatus.stageId, 0);
    EXPECT_TRUE(gsGameStatus.statusFlag & GS_STATUS_MENU_START);
}

// The test hook QUARN_TEST_START_STAGE: a new game starts in the act it
// names, in a special stage 21-27 set up as the special-stage entry does
// (its status flag, the ball), or with 28 in the ending (its play mode,
// entered by the final stage's scene 9); anything else is refused with one
// line.
TEST_F(TitleFlow, TheStartStageHookPicksTheNewGamesActAndRefusesTheRest) {
    const struct {
        const char* value;  // nullptr: not set
        uint16_t stage;
        bool refused;
    } cases[] = {
        {nullptr, 0, false}, {"3", 3, false},
        {"20", 20, false},   {"0", 0, false},
        {"21", 21, false},   {"-1", 0, true},
        {"abc", 0, true},    {"3x", 0, true},
        {"", 0, true},       {"99999999999999999999", 0, true},
        {"28", 28, false},   {"27", 27, false},
        {"29", 0, true},
    };
    for (const auto& c : cases) {
        if (c.value != nullptr)
            setenv("QUARN_TEST_START_STAGE", c.value, 1);
        else
            unsetenv("QUARN_TEST_START_STAGE");
        returnToTitle(false, true);
        moveTo(0);
        testing::internal::CaptureStderr();
        const int exit = chooseAndLeave();
        const std::string log = testing::internal::GetCapturedStderr();
        unsetenv("QUARN_TEST_START_STAGE");
        const std::string name = c.value != nullptr ? c.value : "(unset)";
        EXPECT_EQ(exit, 0) << name;
        EXPECT_EQ(gsGameStatus.stageId, c.stage) << name;
        const bool special = c.stage >= 21 && c.stage <= 27;
        EXPECT_EQ((gsGameStatus.statusFlag & GS_STATUS_SPECIAL_STAGE) != 0, special) << name;
        EXPECT_EQ(gsGameStatus.playerKind, special ? 2 : 0) << name;
        const bool ending = c.stage == 28;
        EXPECT_EQ(gsGameStatus.playMode, ending ? 2 : 0) << name;
        if (ending) {
            EXPECT_EQ(gsSeqGetState()->nextId, 9) << name;
        }
        const size_t at = log.find("QUARN_TEST_START_STAGE: ");
        EXPECT_EQ(at != std::string::npos, c.refused) << name << ": " << log;
        if (c.refused) {
            EXPECT_EQ(log.find("QUARN_TEST_START_STAGE", at + 1), std::string::npos) << log;
        }
    }
}

TEST_F(TitleFlow, QuitWithASaveFileEndsAfterTheFadeWithoutAsking) {
    returnToTitle(true, true);
    moveTo(4);
    tap(kDecide);
    int frames = 1;
    while (work()->state != nullptr && frames < 400) {
        EXPECT_FALSE(work()->titleFlags & DM_TITLE_DLG_FRAME) << frames;
        frame();
        ++frames;
    }
    // 60 frames of the chosen item, then more than 60 with the 32-frame fade.
    EXPECT_GE(frames, 122);
    EXPECT_LT(frames, 140);
    EXPECT_EQ(count("Window"), 0);
}

TEST_F(TitleFlow, DialogsAnswerAsAskedAndLeaveTheirResultBits) {
    // Kind 0 (a save file, progress): decide at once answers no.
    returnToTitle(true, true);
    moveTo(0);
    tap(kDecide);
    ASSERT_TRUE(runUntil(dialogAnswering));
    EXPECT_EQ(work()->dlgKind, DM_TITLE_DLG_RESET);
    EXPECT_EQ(work()->dlgChoice, 1) << "opens on no";
    const int oks = count("Ok");
    tap(kDecide);
    EXPECT_EQ(count("Ok"), oks + 1);
    ASSERT_TRUE(runUntil(inMenu));
    EXPECT_TRUE(gsSaveActRecordHasResult(&gsSaveGetActRecords()[0])) << "no resets nothing";

    // Kind 0 yes asks kind 1 before anything is reset; yes there resets
    // the block, saves it and starts the new game.
    tap(kDecide);
    ASSERT_TRUE(runUntil(dialogAnswering));
    tap(kLeft);
    tap(kDecide);
    ASSERT_TRUE(runUntil([] { return dialogAnswering() && work()->dlgKind == 1; }));
    EXPECT_TRUE(gsSaveActRecordHasResult(&gsSaveGetActRecords()[0])) << "reset too early";
    tap(kLeft);
    tap(kDecide);
    ASSERT_TRUE(runUntil([] { return work() == nullptr; }));
    EXPECT_EQ(gsSeqGetState()->chosenExit, 0);
    EXPECT_FALSE(gsSaveActRecordHasResult(&gsSaveGetActRecords()[0]));
    EXPECT_EQ(gsGameStatus.livesCarried, 3);
}

TEST_F(TitleFlow, KindThreeIsAskedAgainAfterAReturnToTheMenu) {
    returnToTitle(true, false);
    moveTo(0);
    for (int round = 0; round < 2; ++round) {
        tap(kDecide);
        ASSERT_TRUE(runUntil(dialogAnswering)) << round;
        EXPECT_EQ(work()->dlgKind, DM_TITLE_DLG_NEW_UNSAVED);
        tap(kCancel);
        ASSERT_TRUE(runUntil(inMenu)) << round;
        EXPECT_FALSE(work()->titleFlags & (DM_TITLE_DLG_NO | DM_TITLE_OVERWRITE_YES));
    }
}

TEST_F(TitleFlow, CancelWithChangedVolumesAndNoSaveFileAsksKindTwo) {
    returnToTitle(false, false);
    gsSaveSetBgmVolume(gsSaveGetOptionWord(), 50);
    tap(kCancel);
    ASSERT_TRUE(runUntil(dialogAnswering));
    EXPECT_EQ(work()->dlgKind, DM_TITLE_DLG_DISCARD);
    // Yes: the menu closes and the title is back at press start.
    tap(kLeft);
    tap(kDecide);
    ASSERT_TRUE(runUntil([] { return work()->input == dmTitleStartWatch; }));
    EXPECT_EQ(gsCurrentPad, -1);
    EXPECT_TRUE(work()->titleFlags & DM_TITLE_PROMPT_SHOWN);
}

TEST_F(TitleFlow, HeldDirectionsStopAtTheEndsAndAFreshPressWraps) {
    returnToTitle(true, true);
    moveTo(0);
    hold(kDown);
    for (int i = 0; i < 80; ++i)
        frame();
    EXPECT_EQ(work()->sel, 4) << "held down stops at the last item";
    releasePad();
    runUntil([] { return !(work()->titleFlags & DM_TITLE_CURSOR_MOVING); });
    EXPECT_EQ(work()->cursorY, 372.0f + 200.0f);
    tap(kDown);
    EXPECT_EQ(work()->sel, 0) << "a fresh press wraps";
    // The cursor eases back over 8 frames.
    for (int i = 0; i < 7; ++i)
        frame();
    EXPECT_TRUE(work()->titleFlags & DM_TITLE_CURSOR_MOVING);
    frame();
    EXPECT_EQ(work()->cursorY, 372.0f);
    // In a dialog a held left selects yes once, with one cue.
    tap(kDecide);
    ASSERT_TRUE(runUntil(dialogAnswering));
    const int cursols = count("Cursol");
    hold(kLeft);
    for (int i = 0; i < 20; ++i)
        frame();
    releasePad();
    EXPECT_EQ(work()->dlgChoice, 0);
    EXPECT_EQ(count("Cursol"), cursols + 1);
    tap(kCancel);
    ASSERT_TRUE(runUntil(inMenu));
}

TEST_F(TitleFlow, ThePromptBlinksFortyFramesShownAndThirtyHidden) {
    dmTitleStartReset(nullptr);
    ASSERT_TRUE(runUntil([] { return dmTopIsOpeningDone() != 0; }));
    std::vector<int> runs;
    bool shown = true;
    int length = 0;
    ASSERT_TRUE(work()->titleFlags & DM_TITLE_PROMPT_VISIBLE) << "starts shown";
    for (int i = 0; i < 160; ++i) {
        frame();
        const bool now = (work()->titleFlags & DM_TITLE_PROMPT_VISIBLE) != 0;
        ++length;
        if (now != shown) {
            runs.push_back(length);
            length = 0;
            shown = now;
        }
    }
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(runs[1], 30);
    EXPECT_EQ(runs[2], 40);
}

TEST_F(TitleFlow, AReturnShowsTheWholeOpeningWithTheLogoUnderTheMenu) {
    returnToTitle(true, true, GS_SCENE_OPTIONS);
    EXPECT_EQ(work()->sel, 2) << "back from the options with progress";
    const DM_TOP_MGR* m = dmTopGetMgr();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->flags & DM_TOP_SHOWN_ALL, DM_TOP_SHOWN_ALL);
    EXPECT_TRUE(m->flags & DM_TOP_MENU_HIDES);
    EXPECT_TRUE(m->flags & DM_TOP_OPENING_DONE);
}

TEST_F(TitleFlow, ALostPadInTheMenuReturnsToSceneThree) {
    returnToTitle(true, true);
    gsCurrentPad = 4;
    ASSERT_TRUE(runUntil([] { return work() == nullptr; }));
    EXPECT_EQ(gsSeqGetState()->chosenExit, 5);
    EXPECT_EQ(dmSndBgmPlayerIsEnded(), 1) << "the music player was shut down";
}

TEST_F(TitleFlow, NoInputForAMinuteLeavesForTheMakerLogo) {
    dmTitleStartReset(nullptr);
    ASSERT_TRUE(runUntil([] { return work() == nullptr; }, 5000));
    EXPECT_EQ(gsSeqGetState()->chosenExit, 4);
}

}  // namespace
