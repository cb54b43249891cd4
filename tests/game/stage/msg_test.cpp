// The special stages' message window over the real task list and object
// system, without its textures: when it shows, the title card it waits for,
// the locked first frames, the closing that gives the play back and the seen
// mark.
#include <gtest/gtest.h>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sprite.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_msg.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_lang.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_task.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_kya.h"
#include "tests/game/stage/stage_harness.h"
#include "tools/datakit/dk_pause.h"

namespace {

// These tests run the message window's manager on the harness's object system and task list, with
// buttons faked through kyPad. A test sets the stage number and status flags, creates the manager
// and reads its work back through gmMsgGetWork. The window, the play's flags and the pause request
// are shared globals, so each test starts from known values and the teardown puts them back.
class Message : public StageHarness {
protected:
    void SetUp() override {
        StageHarness::SetUp();
        kyAnim2DInit();
        gsGameStatus.stageId = 21;
        gsSaveInitBlock(&gsGameStatus.save);
        gsMenuButtons = GS_MENU_BUTTONS{0x1000, 0x2000, 0x1, 0x2, 0x4, 0x8};
        // Both bits start set, so a test can see the opening window clear them and the closing one
        // give them back.
        gmMainWork.flags = GM_MAIN_TIMER_ON | GM_MAIN_FRAME_COUNT_ON;
        gsCurrentPad = 0;
        kyPad[0] = KY_PAD{};
    }
    void TearDown() override {
        // The window is released while the object system and the animation library are still up. A
        // test may already have closed it, so this call also runs with no window left.
        gmMsgRelease();
        gsTaskResumeAll();
        gsTaskPauseRequested = gsTaskPauseCurrent = -1;
        gmMainWork = GM_MAIN_WORK{};
        kyPad[0] = KY_PAD{};
        gsCurrentPad = -1;
        StageHarness::TearDown();
        kyAnim2DTerm();
    }
    // A game frame as the system task starts it: the requested pause level
    // becomes the current one.
    void step(uint16_t pressed = 0) {
        gsTaskPauseCurrent = gsTaskPauseRequested;
        kyPad[0].pressed = pressed;
        frame();
        // The press lasts one frame, so calling step(0x1000) repeatedly gives a new press each
        // time, not a held button.
        kyPad[0].pressed = 0;
    }
    // gmMainWork.player may point into this member, so the teardown clears gmMainWork before the
    // fixture goes away.
    GM_PLY_WORK player_{};
};

TEST_F(Message, ItShowsInSpecialStagesUntilSeenAndNotAfterACheckpointRestart) {
    struct Case {
        uint16_t stage;
        uint32_t status;
        int seen;  // message number marked seen, 0 none
        int shows;
    };
    // Without GS_STATUS_OPTION_BIT9 the message is number 9, with it number 8. In the second row 9
    // is seen but 8 is the one due, so the window still shows. Stages 20 and 28 lie just outside
    // the range 21 to 27.
    const Case cases[] = {
        {21, 0, 0, 1},
        {27, GS_STATUS_OPTION_BIT9, 9, 1},  // the other control type's message
        {21, GS_STATUS_CHECKPOINT_RESTART, 0, 0},
        {24, 0, 9, 0},
        {24, GS_STATUS_OPTION_BIT9, 8, 0},
        {20, 0, 0, 0},
        {28, 0, 0, 0},
    };
    for (const Case& c : cases) {
        gsGameStatus.stageId = c.stage;
        gsGameStatus.statusFlag = c.status;
        // A fresh save for each row keeps one row's seen mark out of the next.
        gsSaveInitBlock(&gsGameStatus.save);
        if (c.seen != 0)
            gsSaveSetMsgSeen(&gsGameStatus.save.progress, c.seen);
        EXPECT_EQ(gmMsgShouldShow(), c.shows) << c.stage << " " << c.status;
    }
}

TEST_F(Message, TheWindowWaitsForTheTitleCardIgnoresEarlyPressesAndGivesThePlayBack) {
    // Any state other than 0 would do: closing the window must put the player back to state 0,
    // which is checked at the end.
    player_.stateId = 5;
    gmMainWork.player = &player_.obj;
    gmMainWork.flags |= GM_MAIN_TITLE_CARD;
    gmMsgMgrCreate();
    GM_MSG_WORK* w = gmMsgGetWork();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_MESSAGE);
    step();
    step();
    // Creating the manager raises only the message flag. While the title card is up the window
    // stays shut and the play's timer keeps running.
    EXPECT_FALSE(w->flags & GM_MSG_OPEN);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_TIMER_ON);
    gmMainWork.flags &= ~GM_MAIN_TITLE_CARD;
    step();
    ASSERT_TRUE(w->flags & GM_MSG_OPEN);
    EXPECT_FALSE(gmMainWork.flags & (GM_MAIN_TIMER_ON | GM_MAIN_FRAME_COUNT_ON));
    EXPECT_EQ(gmObjSys.freezeOwner, 2);
    EXPECT_EQ(gsTaskPauseRequested, GS_PAUSE_MENU);
    for (int i = 0; i < 8; ++i)
        step();
    EXPECT_EQ(w->factor, 1.0f);
    ASSERT_NE(w->parts[0], nullptr);
    EXPECT_FALSE(w->parts[0]->dispFlags & GM_DISP_HIDDEN);
    // The first 30 frames shown ignore the button.
    for (int i = 0; i < 30; ++i)
        step(0x1000);
    // None of the 30 early presses is remembered: the window still waits, and it takes one more
    // new press to start the fade out.
    EXPECT_EQ(w->step, gmMsgWaitButton);
    step(0x1000);
    EXPECT_EQ(w->step, gmMsgFadeOut);
    for (int i = 0; i < 8; ++i)
        step();
    EXPECT_EQ(gmMsgGetWork(), nullptr);
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_MESSAGE);
    EXPECT_EQ(gmMainWork.flags & (GM_MAIN_TIMER_ON | GM_MAIN_FRAME_COUNT_ON),
              GM_MAIN_TIMER_ON | GM_MAIN_FRAME_COUNT_ON);
    EXPECT_EQ(gsTaskPauseRequested, GS_PAUSE_NONE);
    EXPECT_EQ(gmObjSys.freezeOwner, -1);
    EXPECT_EQ(player_.stateId, 0);
    // The lock is 8 in fixed point, where 4096 is one unit, as in the parts' positions.
    EXPECT_EQ(player_.inputLockTimer, 8 * 4096);
    // The window was lost without the gem: the message stays unseen.
    EXPECT_EQ(gmMsgShouldShow(), 1);
}

TEST_F(Message, TheSeenMarkNeedsTheGemOfThisSpecialStage) {
    for (const bool won : {false, true}) {
        gsSaveInitBlock(&gsGameStatus.save);
        gmMsgMgrCreate();
        // The flag is set after the creation and just before the release, so it is the release
        // that reads it and writes the seen mark.
        gmMainWork.flags = won ? uint32_t{GM_MAIN_SPECIAL_WON} : 0u;
        gmMsgRelease();
        EXPECT_EQ(gsSaveIsMsgSeen(gsGameStatus.save.progress, 9), won ? 1 : 0);
        EXPECT_EQ(gmMsgShouldShow(), won ? 0 : 1);
    }
}

TEST_F(Message, ThePartsShowTheLanguagesAnimationAndTheControlTypesFrame) {
    // The KYA handlers are registered before the archive is set up, because the setup needs them
    // to relocate the animations inside it.
    kyArcRegisterType("KYA", kyKyaRelocate, kyKyaRelocateInBlock);
    DkBytes archive;
    ASSERT_TRUE(dkPauseFile("G_SS/MSG/G_MSG_SS.KYB", &archive));
    GM_STAGE_FILE& slot = gmStageFiles.gimmick[1053 - GM_SLOT_GIMMICK];
    // The slot points into the local archive's bytes without owning them, so it is emptied before
    // the test returns.
    slot = GM_STAGE_FILE{archive.data(), static_cast<uint32_t>(archive.size()),
                         "G_SS/MSG/G_MSG_SS.KYB"};
    ASSERT_EQ(kyArcSetupInBlock(slot.data, slot.size), 1);
    gsLanguage = GS_LANG_FRENCH;
    for (const uint32_t control : {0u, uint32_t{GS_STATUS_OPTION_BIT9}}) {
        gsGameStatus.statusFlag = control;
        gmMsgMgrCreate();
        GM_MSG_WORK* w = gmMsgGetWork();
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->parts[0], nullptr);
        ASSERT_NE(w->parts[0]->sprite, nullptr);
        // The sprite's time picks the frame: 1 for the default control type, 0 with the option bit
        // set.
        EXPECT_EQ(w->parts[0]->sprite->time, control ? 0.0f : 1.0f);
        // The French row: part 1 at (480, 490).
        EXPECT_EQ(w->parts[1]->pos.y, 490 * 4096);
        gmMsgRelease();
        frames(2);
    }
    slot = GM_STAGE_FILE{};
    gsLanguage = GS_LANG_ENGLISH;
}

}  // namespace
