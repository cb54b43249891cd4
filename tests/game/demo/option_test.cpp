// The options screen on the sample archives, from the title and from a
// paused act, as flow tables: the menu's wrap, the sound window's volumes at
// their limits and above them in the save, the leave with and without the
// save window, the pause level while open, a lost pad.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/demo/dm_manual.h"
#include "game/demo/dm_option.h"
#include "game/demo/dm_save.h"
#include "game/demo/dm_snd_bgm.h"
#include "game/demo/dm_staff_roll.h"
#include "game/include/gs_game_status.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "tests/game/cue_notes.h"
#include "tests/game/screen_fixture.h"
#include "tools/datakit/dk_option.h"
#include "tools/datakit/dk_staff.h"

namespace {

constexpr uint16_t kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8, kDecide = 0x1000,
                   kCancel = 0x2000;

// The options' archives and the staff roll's list and font.
bool writeOptionsAndStaff(const std::string& root) {
    return dkWriteSampleOptions(root) && dkWriteSampleStaff(root);
}

class Options : public ScreenTest {
protected:
    static void SetUpTestSuite() { SetUpScreens(writeOptionsAndStaff); }
    void SetUp() override {
        ScreenTest::SetUp();
        gsSoundCreateSePlayers();
        gsTaskMtHeader = nullptr;
        gsTaskMtCreate();
    }
    void TearDown() override {
        if (!dmOptIsDone()) {
            gsCurrentPad = 4;
            runUntil([] { return dmOptIsDone() != 0; });
        }
        EXPECT_EQ(dmOptIsDone(), 1);
        urFadeEnd();
        frame();
        cueCapture.detach();
        gsSoundDestroySePlayers();
        gsSoundClearAllBgm();
        ScreenTest::TearDown();
        gsTaskMtHeader = nullptr;
        gsTaskPauseRequested = gsTaskPauseCurrent = -1;
    }
    static void setScenes(int16_t current, int16_t previous) {
        GS_SEQ_STATE* s = gsSeqGetState();
        s->currentId = current;
        s->previousId = previous;
        s->currentEntry = &gsSeqTable[current];
        s->nextId = -1;
        s->switchRequested = 0;
    }
    bool runUntil(const std::function<bool()>& done, int limit = 2000) {
        for (int i = 0; i < limit && !done(); ++i)
            frame();
        return done();
    }
    // Starts the screen and runs it to its menu.
    DM_OPT_WORK* open() {
        dmOptStart();
        DM_OPT_WORK* w = dmOptGetWork();
        EXPECT_NE(w, nullptr);
        EXPECT_TRUE(runUntil([w] { return w->input != nullptr && w->subDraw != nullptr; }))
            << "the menu never came";
        // The cues of the default player from here on (the music player's
        // start set the sound up before).
        cueCapture.attach();
        notes.cues.clear();
        return w;
    }
    // From the menu into the sound window.
    void openSound(DM_OPT_WORK* w) {
        pressFrame(kDown);
        pressFrame(kDown);
        pressFrame(kDecide);
        EXPECT_TRUE(runUntil([w] { return w->windowShown != 0; }));
        notes.cues.clear();
    }
    DefaultCueNotes cueCapture;
    CueNotes& notes = cueCapture.notes;
};

TEST_F(Options, TheMenuWrapsOnlyOnAFreshPress) {
    setScenes(GS_SCENE_OPTIONS, GS_SCENE_TITLE);
    DM_OPT_WORK* w = open();
    repeatFrame(kUp);
    EXPECT_EQ(w->item, 0) << "holding up at item 0 stops";
    pressFrame(kUp);
    EXPECT_EQ(w->item, 3);
    repeatFrame(kDown);
    EXPECT_EQ(w->item, 3);
    pressFrame(kDown);
    EXPECT_EQ(w->item, 0);
    EXPECT_EQ(notes.cues, (std::vector<std::string>{"Cursol", "Cursol"}));
    for (int i = 0; i < 8; ++i)
        frame();
    EXPECT_EQ(w->cursorY, 200.0f);
}

TEST_F(Options, VolumesStayWithinTheirLimits) {
    setScenes(GS_SCENE_OPTIONS, GS_SCENE_TITLE);
    uint32_t* option = gsSaveGetOptionWord();
    *option = (*option & ~0x1FEu) | (0u << 1) | (15u << 5);  // BGM 0, SE 15
    DM_OPT_WORK* w = open();
    openSound(w);
    EXPECT_EQ(w->bgmVolume, 0);
    EXPECT_EQ(w->seVolume, 10) << "above 10 in the save shows as 10";
    repeatFrame(kLeft);
    EXPECT_EQ(w->bgmVolume, 0);
    EXPECT_TRUE(notes.cues.empty()) << "held at the limit: nothing";
    pressFrame(kLeft);
    EXPECT_EQ(w->bgmVolume, 0);
    EXPECT_EQ(notes.cues, (std::vector<std::string>{"Cursol"})) << "a new press still plays";
    pressFrame(kRight);
    EXPECT_EQ(w->bgmVolume, 1);
    EXPECT_FLOAT_EQ(gsGameStatus.bgmVolume, 0.1f) << "applied at once";
    pressFrame(kCancel);
    EXPECT_EQ(gsSaveGetBgmLevel(*option), 1);
    EXPECT_EQ(gsSaveGetSeLevel(*option), 10) << "stored as 10";
}

TEST_F(Options, LeavingFromTheTitleWritesTheCappedCountersAndSavesOnlyAChange) {
    const struct {
        bool changed;
        bool saveWindow;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changed ? "changed" : "unchanged");
        setScenes(GS_SCENE_OPTIONS, GS_SCENE_TITLE);
        gsGameStatus.livesCarried = c.changed ? 1500 : gsSaveGetLives(gsGameStatus.save.progress);
        gsGameStatus.enemyKills = gsSaveGetKillCount(gsGameStatus.save.progress);
        gsGameStatus.savePresent = 1;
        gsGameStatus.saveSnapshot = gsGameStatus.save;
        DM_OPT_WORK* w = open();
        (void)w;
        pressFrame(kCancel);
        bool sawWindow = false;
        runUntil([&] {
            sawWindow = sawWindow || dmSaveTaskIsBusy();
            return dmOptIsDone() != 0;
        });
        EXPECT_EQ(dmOptIsDone(), 1);
        EXPECT_EQ(sawWindow, c.saveWindow);
        if (c.changed) {
            EXPECT_EQ(gsSaveGetLives(gsGameStatus.save.progress), 1000);
        }
        EXPECT_EQ(gsSeqGetState()->nextId, GS_SCENE_TITLE);
        runUntil([] { return dmSaveTaskIsDone() != 0; });
    }
}

TEST_F(Options, FromThePauseItNeverSavesNorSwitchesAndHoldsPauseLevel2) {
    setScenes(GS_SCENE_GAME_MAIN, GS_SCENE_STAGE_SELECT);
    gsGameStatus.livesCarried = 1500;
    gsGameStatus.savePresent = 1;
    DM_OPT_WORK* w = open();
    (void)w;
    EXPECT_EQ(gsTaskPauseRequested, 2);
    pressFrame(kCancel);
    bool sawWindow = false;
    runUntil([&] {
        sawWindow = sawWindow || dmSaveTaskIsBusy();
        return dmOptIsDone() != 0;
    });
    EXPECT_FALSE(sawWindow);
    EXPECT_EQ(gsSeqGetState()->nextId, -1);
    EXPECT_EQ(gsTaskPauseRequested, -1);
    EXPECT_TRUE(urFadeIsDone());
}

TEST_F(Options, ALostPadFromTheTitleReturnsToScene3WithoutSaving) {
    setScenes(GS_SCENE_OPTIONS, GS_SCENE_TITLE);
    gsGameStatus.livesCarried = 1500;
    gsGameStatus.savePresent = 1;
    gsGameStatus.saveSnapshot = gsGameStatus.save;
    open();
    gsCurrentPad = -1;
    bool sawWindow = false;
    runUntil([&] {
        sawWindow = sawWindow || dmSaveTaskIsBusy();
        return dmOptIsDone() != 0;
    });
    EXPECT_EQ(dmOptIsDone(), 1);
    EXPECT_FALSE(sawWindow);
    EXPECT_EQ(gsSeqGetState()->nextId, GS_SCENE_TITLE_RESET);
    gsCurrentPad = 0;
}

// From the title, items 0 and 3 leave the menu through a fade for their
// screen and come back to it through a fade; the staff roll stops the menu
// music and starts it again, the manual leaves it playing.
TEST_F(Options, TheManualAndTheStaffRollRoundTripsComeBackToTheMenu) {
    struct Case {
        int item;
        bool musicStops;
    };
    for (const Case c : {Case{0, false}, Case{3, true}}) {
        SCOPED_TRACE(c.item);
        setScenes(GS_SCENE_OPTIONS, GS_SCENE_TITLE);
        DM_OPT_WORK* w = open();
        EXPECT_EQ(dmSndBgmRequest, DM_SONG_MENU);
        while (w->item != c.item)
            pressFrame(kDown);
        // The music request, read every frame of the round trip.
        bool stopped = false;
        const auto step = [&] {
            frame();
            stopped = stopped || dmSndBgmRequest != DM_SONG_MENU;
        };
        kyPad[0].pressed = kyPad[0].repeat = kDecide;
        step();
        releasePad();
        EXPECT_EQ(w->input, nullptr) << "the menu is left";
        // The fade out runs to its end before the screen starts.
        const auto other = [&] { return c.item == 0 ? dmManualIsDone() : dmStaffRollIsDone(); };
        int frames = 0;
        for (; other() && frames < 200; ++frames)
            step();
        ASSERT_FALSE(other()) << "the screen never started";
        EXPECT_GE(frames, 32);
        EXPECT_TRUE(urFadeIsDone());
        // Closed by its own buttons (cancel in the manual; decide, pressed
        // now and then, ends the roll).
        for (frames = 0; !other() && frames < 3000; ++frames) {
            if (frames % 8 == 0)
                kyPad[0].pressed = c.item == 0 ? kCancel : kDecide;
            step();
            releasePad();
        }
        ASSERT_TRUE(other());
        for (frames = 0; w->input == nullptr && frames < 200; ++frames)
            step();
        EXPECT_NE(w->input, nullptr) << "back to the menu";
        EXPECT_TRUE(urFadeIsDone());
        EXPECT_EQ(stopped, c.musicStops);
        EXPECT_EQ(dmSndBgmRequest, DM_SONG_MENU) << "the menu music plays";
        EXPECT_EQ(w->item, c.item);
        EXPECT_EQ(dmOptIsDone(), 0);
        pressFrame(kCancel);
        EXPECT_TRUE(runUntil([] { return dmOptIsDone() != 0; }));
        EXPECT_EQ(gsSeqGetState()->nextId, GS_SCENE_TITLE);
        runUntil([] { return dmSaveTaskIsDone() != 0; });
        urFadeEnd();
        frame();
    }
}

TEST(OptionValues, ClampAndWraps) {
    EXPECT_EQ(dmOptClampVolume(0, -1), 0);
    EXPECT_EQ(dmOptClampVolume(10, 1), 10);
    EXPECT_EQ(dmOptClampVolume(5, 1), 6);
    EXPECT_EQ(dmOptWrap2(0, -1), 1);
    EXPECT_EQ(dmOptWrap2(1, 1), 0);
    EXPECT_EQ(dmOptWrap4(0, -1), 3);
    EXPECT_EQ(dmOptWrap4(3, 1), 0);
    EXPECT_EQ(dmOptWrap4(1, 1), 2);
}

}  // namespace
