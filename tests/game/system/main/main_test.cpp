// The game main: the scene exit of every play result, the death and its
// outcomes, the end of a play, the pause, the set-up and the teardown.
#include <cstring>
#include <string>
#include <vector>

#include "game/flow/gm_load_wait.h"
#include "game/flow/gm_main.h"
#include "game/include/gm_obj_coll_block.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_pause.h"
#include "game/system/core/gs_save.h"
#include "library/morwell/source/library/ky_pad.h"
#include "tests/game/system/main/main_doubles.h"

namespace {

using GameMain = MainTest;

// Save records behind a case.
enum : int {
    // Single bits, so a case can combine them with | and setRecords tests each on its own.
    STAGE0_RECORD = 0x1,
    BOSS_RECORDS = 0x2,  // stages 3, 7, 11 and 15
    THREE_BOSS_RECORDS = 0x4,
    MESSAGE5_SEEN = 0x8,
};

// A stage counts as played once its record holds a score. The amount is arbitrary, since the tests
// never read it back.
void giveRecord(int stage) {
    gsSaveSetActScore(gsSaveFindActRecord(&gsGameStatus.save, stage), 12340, 0);
}

// Rebuilds the whole save from an initialised block, so the records of one case cannot reach the
// next.
void setRecords(int records) {
    gsSaveInitBlock(&gsGameStatus.save);
    if (records & STAGE0_RECORD)
        giveRecord(0);
    // Both boss bits share stages 3, 7 and 11, and only BOSS_RECORDS goes on to add 15.
    // THREE_BOSS_RECORDS is therefore the near miss: one boss short, which must not open exit 6.
    if (records & (BOSS_RECORDS | THREE_BOSS_RECORDS)) {
        giveRecord(3);
        giveRecord(7);
        giveRecord(11);
    }
    if (records & BOSS_RECORDS)
        giveRecord(15);
    if (records & MESSAGE5_SEEN)
        gsSaveSetMsgSeen(&gsGameStatus.save.progress, 5);
}

// Calls gmMainChooseExit directly on hand-set globals, with no act running. The answer is read
// from the exits the sequencer double recorded.
TEST_F(GameMain, ChooseExitFollowsThePlayResult) {
    struct Case {
        uint32_t flags;
        int mode;
        int stage;
        int records;
        int pauseChoice;
        int exit;
    };
    constexpr uint32_t quit = GM_MAIN_PAUSE_QUIT, clear = GM_MAIN_ACT_CLEARED;
    // The columns follow the fields of Case. For example, a cleared stage 5 in mode 0 with all
    // four boss records gives exit 6. The same row with message 5 seen, in mode 3, or with only
    // three boss records falls back to exit 0. A pause choice of 5 is the double's default and
    // plays no part in the rows without the quit flag.
    const Case cases[] = {
        // Leaving from the pause menu, whatever else is set.
        {quit, 0, 5, 0, GM_PAUSE_STAGE_SELECT, 0},
        {quit, 0, 5, 0, GM_PAUSE_TITLE, 4},
        {quit, 0, 5, 0, GM_PAUSE_RESTART, 1},
        {quit | clear, 1, 16, BOSS_RECORDS, GM_PAUSE_CONTINUE, 1},
        // Time attack.
        {GM_MAIN_RETRY, 1, 4, 0, 5, 1},
        {0, 1, 4, 0, 5, 4},
        {0, 1, 4, STAGE0_RECORD, 5, 0},
        {clear, 1, 4, STAGE0_RECORD | BOSS_RECORDS, 5, 0},
        // A cleared act.
        {clear | GM_MAIN_SPECIAL_RING, 0, 2, BOSS_RECORDS, 5, 3},
        {clear | GM_MAIN_SPECIAL_RING, 0, 16, 0, 5, 3},
        {clear, 0, 16, BOSS_RECORDS, 5, 2},
        {clear, 0, 5, BOSS_RECORDS, 5, 6},
        {clear | GM_MAIN_NEXT_STAGE_WINDOW, 0, 5, BOSS_RECORDS, 5, 6},
        {clear, 3, 5, BOSS_RECORDS, 5, 0},
        {clear, 0, 5, BOSS_RECORDS | MESSAGE5_SEEN, 5, 0},
        {clear, 0, 5, THREE_BOSS_RECORDS, 5, 0},
        {clear | GM_MAIN_NEXT_STAGE_WINDOW, 0, 5, 0, 5, 7},
        {clear, 0, 5, 0, 5, 0},
        // The act was not cleared.
        {GM_MAIN_RETRY, 0, 5, 0, 5, 1},
        {GM_MAIN_GAME_OVER, 0, 5, 0, 5, 4},
        {GM_MAIN_GAME_OVER, 0, 5, STAGE0_RECORD, 5, 0},
    };
    // Every input is assigned outright in each round, the flags included, so no bit left by an
    // earlier row can decide a later one.
    for (const Case& c : cases) {
        setRecords(c.records);
        gmMainWork.flags = c.flags;
        gsGameStatus.playMode = c.mode;
        gsGameStatus.stageId = static_cast<uint16_t>(c.stage);
        doubles.pauseResult = c.pauseChoice;
        doubles.exits.clear();
        gmMainChooseExit();
        // Exactly one exit must be requested per call. The assertion also guards the index below,
        // which would read past an empty vector.
        ASSERT_EQ(doubles.exits.size(), 1u);
        EXPECT_EQ(doubles.exits[0], c.exit)
            << "flags 0x" << std::hex << c.flags << std::dec << " mode " << c.mode << " stage "
            << c.stage << " records " << c.records << " choice " << c.pauseChoice;
    }
}

// The way to the cut-scene stage remembers the act it was entered from once.
TEST_F(GameMain, TheRememberedStageKeepsTheFirstValue) {
    // All boss records with message 5 unseen is the state that leads to exit 6, the branch that
    // stores the stage.
    setRecords(BOSS_RECORDS);
    gmMainWork.flags = GM_MAIN_ACT_CLEARED;
    gsGameStatus.stageId = 9;
    gmMainChooseExit();
    EXPECT_EQ(gsGameStatus.cutsceneStage, 9);
    // A different stage on the second pass: an unconditional store would turn the 9 into 10. Exit
    // 6 is still chosen, so only the remembering happens once, not the way there.
    gsGameStatus.stageId = 10;
    gmMainChooseExit();
    EXPECT_EQ(gsGameStatus.cutsceneStage, 9);
    EXPECT_EQ(doubles.exits, (std::vector<int>{6, 6}));
}

TEST_F(GameMain, DeathWithLivesLeftRestartsTheActAtItsCheckpoint) {
    startAct(5);
    ASSERT_NE(player(), nullptr);
    // The checkpoint time and the play time differ on purpose. After the restart the clock must
    // read 500, and a clock that was merely left alone would read 900.
    gmMainWork.checkpointNo = 2;
    gmMainWork.checkpointTime = 500;
    gmMainWork.playTime = 900;
    // Holds the fade open, so the play cannot end and the frames after the death can be looked at.
    doubles.fadeDone = 0;
    killPlayer();
    // Pins the delay to the frame: nothing may happen during the first 119 frames, and the fade
    // starts on the 120th.
    for (int i = 0; i < 119; ++i)
        frame();
    EXPECT_FALSE(called("fade 1 0 15"));
    frame();
    EXPECT_EQ(callCount("fade 1 0 15"), 1);
    EXPECT_EQ(gmMainWork.lives, 2);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_RETRY);
    EXPECT_TRUE(gsGameStatus.statusFlag & GS_STATUS_CHECKPOINT_RESTART);

    // Acted on once: the timer stops, the play waits for the fade.
    for (int i = 0; i < 30; ++i)
        frame();
    // A timer that kept running, or a death handled again on each frame, would show here as a
    // second fade. It must stay at its end value, and no exit may be requested while the fade is
    // unfinished.
    EXPECT_EQ(callCount("fade 1 0 15"), 1);
    EXPECT_EQ(gmMainWork.deathTimer, GM_MAIN_DEATH_FRAMES);
    EXPECT_TRUE(doubles.exits.empty());

    doubles.fadeDone = 1;
    ASSERT_TRUE(runToNextScene());
    EXPECT_EQ(doubles.exits, std::vector<int>{1});
    // The table has to outlive the unload, because the next start takes it over and leaves this
    // pointer null again, as checked further down.
    EXPECT_NE(gmObjKeptResTable, nullptr) << "the retry keeps the resource table";
    EXPECT_FALSE(called("gmStageBeginStageRelease")) << "the retry keeps the stage data";

    // The next start keeps the work and rebuilds from the loaded data.
    doubles.calls.clear();
    // The calls were cleared just before, so the map lists found next can only have been loaded by
    // this second start.
    gmMainStart();
    EXPECT_TRUE(called("gmEvtLoadMapLists"));
    // The teardown nulls postTask and the set-up fills it again, so a non-null value serves as the
    // sign that the act is ready.
    ASSERT_TRUE(runUntil([] { return gmMainWork.postTask != nullptr; }));
    EXPECT_EQ(gmMainWork.lives, 2);
    EXPECT_EQ(gmMainWork.playTime, 500);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_CHECKPOINT_RESUMED);
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_RETRY);
    EXPECT_EQ(gmObjKeptResTable, nullptr) << "the table was taken over";
    ASSERT_NE(player(), nullptr);
    EXPECT_FALSE(player()->plyFlags & GM_PLY_FLAG_DEAD);
}

// Runs a whole play per case, from start to next scene. Losing the last life beats a time over:
// one life gives screen 0 either way, while two lives with a time over give screen 1 and a retry.
TEST_F(GameMain, DeathOutcomes) {
    struct Case {
        int lives;
        bool timeOver;
        const char* screen;
        bool retry;
    };
    const Case cases[] = {
        {1, false, "gmOverMgrCreate 0", false},
        {1, true, "gmOverMgrCreate 0", false},  // the last life: game over even after a time over
        {2, true, "gmOverMgrCreate 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " lives " + std::to_string(c.lives));
        // Each round begins from a blank work. The lives then come from livesCarried, which is why
        // the count after the death is expected to be one below the case's value.
        std::memset(&gmMainWork, 0, sizeof(gmMainWork));
        gsGameStatus.statusFlag = 0;
        gsGameStatus.livesCarried = c.lives;
        doubles.calls.clear();
        doubles.exits.clear();
        startAct(5);
        gmMainWork.checkpointNo = 1;
        if (c.timeOver) {
            // What the player's timer check does.
            gmMainWork.flags |= GM_MAIN_TIME_OVER;
            // The restart resumes from the checkpoint time, so this 0 is what makes the play time
            // 0 after the retry, instead of 36000.
            gmMainWork.checkpointTime = 0;
            gmMainWork.playTime = 36000;
        }
        killPlayer();
        // The screen opens after the death delay of 120 frames, and the limit of 130 leaves a
        // small margin without hiding a much later opening.
        ASSERT_TRUE(runUntil([&] { return called(c.screen); }, 130));
        // The game-over flag is raised for both screens, the time-over one included. Only the
        // retry flag tells the two outcomes apart.
        EXPECT_TRUE(gmMainWork.flags & GM_MAIN_GAME_OVER);
        EXPECT_EQ(called("gmSoundPlayGameOverJingle"), !c.retry);
        EXPECT_EQ((gmMainWork.flags & GM_MAIN_RETRY) != 0, c.retry);
        EXPECT_EQ(gmMainWork.lives, c.lives - 1);

        // The play ends once the screen has finished.
        for (int i = 0; i < 10; ++i)
            frame();
        // The screen is a double and never finishes by itself, so the play must stay put until the
        // test raises GM_MAIN_OVER_DONE in its place.
        EXPECT_TRUE(doubles.exits.empty());
        gmMainWork.flags |= GM_MAIN_OVER_DONE;
        ASSERT_TRUE(runToNextScene());
        if (!c.retry) {
            EXPECT_EQ(doubles.exits, std::vector<int>{4});
            EXPECT_EQ(gsGameStatus.livesCarried, 3) << "lives of 0 become 3";
            EXPECT_FALSE(gsGameStatus.statusFlag & GS_STATUS_STAGE_LOADED);
            continue;
        }
        EXPECT_EQ(doubles.exits, std::vector<int>{1});
        gmMainStart();
        ASSERT_TRUE(runUntil([] { return gmMainWork.postTask != nullptr; }));
        EXPECT_EQ(gmMainWork.playTime, 0);
        EXPECT_TRUE(gsGameStatus.statusFlag & GS_STATUS_CHECKPOINT_TIME_OVER);
        EXPECT_FALSE(gmMainWork.flags & (GM_MAIN_TIME_OVER | GM_MAIN_GAME_OVER));
        // The retried act is running again, so it is torn down by hand and frames are run until
        // the object manager is gone. The memset at the top of a round must not hit the work of a
        // live act.
        gmMainTeardown();
        objKillAll();
        runUntil([] { return gmObjManagerHeader == nullptr; });
    }
}

TEST_F(GameMain, ADeathInTimeAttackCostsNoLifeAndOpensTheRetryMenu) {
    startAct(4, 1);
    // These flags and the ring count are set beforehand so that the retry has something to clear.
    // Without them the checks at the end would pass even if nothing were reset.
    gsGameStatus.statusFlag |= GS_STATUS_ACT_CLEARED | GS_STATUS_TIME_OUT;
    gsGameStatus.lastRings = 12;
    killPlayer();
    ASSERT_TRUE(runUntil([] { return called("gmClearDemoRetryMenuCreate"); }, 130));
    EXPECT_EQ(gmMainWork.lives, 3);
    EXPECT_FALSE(gmMainWork.flags & (GM_MAIN_RETRY | GM_MAIN_GAME_OVER));

    // The player chose to retry.
    gmMainWork.lives = 2;
    gmMainWork.flags |= GM_MAIN_RETRY | GM_MAIN_RESULT_DONE;
    ASSERT_TRUE(runToNextScene());
    EXPECT_EQ(doubles.exits, std::vector<int>{1});
    EXPECT_EQ(gsGameStatus.livesCarried, 2);
    EXPECT_FALSE(gsGameStatus.statusFlag & (GS_STATUS_ACT_CLEARED | GS_STATUS_TIME_OUT));
    EXPECT_EQ(gsGameStatus.lastRings, 0);
}

TEST_F(GameMain, TheDeathWaitsWhilePaused) {
    startAct(5);
    gmMainWork.flags |= GM_MAIN_PAUSED;
    killPlayer();
    // Well beyond the 120 frames of the death delay. The timer must still be 0 afterwards, so the
    // delay has not even begun to count while paused.
    for (int i = 0; i < 200; ++i)
        frame();
    EXPECT_EQ(gmMainWork.deathTimer, 0);
    EXPECT_EQ(gmMainWork.lives, 3);
}

TEST_F(GameMain, APadPastTheFourthEndsTheActToTheTitleWithASaveReset) {
    startAct(5);
    // Pads count from 0, so 4 is the first value past the fourth pad. It leads to exit 5, distinct
    // from the exit 4 that the pause menu's title choice takes.
    gsCurrentPad = 4;
    ASSERT_TRUE(runToNextScene());
    EXPECT_EQ(doubles.exits, std::vector<int>{5});
    EXPECT_TRUE(called("fade 3 0 1"));
    EXPECT_TRUE(called("gmStageBeginStageRelease")) << "a full unload";
}

TEST_F(GameMain, AClearedActOpensItsResultOnceAndEndsWhenItHasFinished) {
    startAct(5);
    gmMainWork.flags |= GM_MAIN_ACT_CLEARED;
    // The cleared flag stays set through all five frames, so a result opened on each of them would
    // be counted five times.
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(callCount("gmClearDemoCreate"), 1);
    EXPECT_TRUE(gsGameStatus.statusFlag & GS_STATUS_ACT_CLEARED);
    EXPECT_TRUE(doubles.exits.empty());
    // Stands in for the result screen, which is a double and would otherwise keep the play
    // waiting. With no boss records and no next-stage window, the exit is then the plain 0.
    gmMainWork.flags |= GM_MAIN_RESULT_DONE;
    ASSERT_TRUE(runToNextScene());
    EXPECT_EQ(doubles.exits, std::vector<int>{0});
    EXPECT_TRUE(called("gmStageBeginStageRelease")) << "a full unload";
}

// A death after the goal: the clear's exit is taken, and with it the full
// unload (a retry's keeping of the act would leave it held into the next).
TEST_F(GameMain, ADeathAfterTheGoalLeavesByTheClearWithAFullUnload) {
    startAct(5);
    gmMainWork.flags |= GM_MAIN_ACT_CLEARED;
    doubles.fadeDone = 1;
    killPlayer();
    ASSERT_TRUE(runToNextScene());
    // The death did ask for a retry, and the flag is still up. The exit and the unload must both
    // follow the clear regardless, or the kept table and stage data would stay behind.
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_RETRY);
    EXPECT_EQ(doubles.exits, std::vector<int>{0});
    EXPECT_TRUE(called("gmStageBeginStageRelease")) << "a full unload";
    EXPECT_EQ(gmObjKeptResTable, nullptr);
}

TEST_F(GameMain, ADeathAfterTheGoalBeforeTheClearRestartsWithTheGoalUnpassed) {
    // The goal panel spins (or the capsule opens) before the act is cleared:
    // a death then restarts the act at its checkpoint, where the goal lies
    // ahead again, so the transformation and the pause are allowed again.
    startAct(5);
    gmMainWork.checkpointNo = 1;
    gmMainWork.flags |= GM_MAIN_GOAL_PASSED;
    doubles.fadeDone = 1;
    killPlayer();
    ASSERT_TRUE(runToNextScene());
    // Guards the premise: the next start has to be a checkpoint restart for the rest to mean
    // anything.
    ASSERT_TRUE(gsGameStatus.statusFlag & GS_STATUS_CHECKPOINT_RESTART);
    gmMainStart();
    ASSERT_TRUE(runUntil([] { return gmMainWork.postTask != nullptr; }));
    // With the work kept, a missing goal flag can only mean that it was cleared on purpose, not
    // that the whole work was wiped.
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_CHECKPOINT_RESUMED) << "the work was kept";
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_GOAL_PASSED);
}

TEST_F(GameMain, TimerAndFrameCount) {
    startAct(5);
    // One step per frame: 10 becomes 12 after two frames. The frame count moves by the same two.
    gmMainWork.playTime = 10;
    gmMainWork.frameCount = 0;
    gmMainWork.flags |= GM_MAIN_TIMER_ON;
    frame();
    frame();
    EXPECT_EQ(gmMainWork.playTime, 12);
    EXPECT_EQ(gmMainWork.frameCount, 2);

    gsGameStatus.statusFlag |= GS_STATUS_SPECIAL_STAGE;  // counts down to 0
    // Two frames from 1 show the floor: the first reaches 0 and the second must stay there instead
    // of wrapping below it.
    gmMainWork.playTime = 1;
    frame();
    frame();
    EXPECT_EQ(gmMainWork.playTime, 0);
}

TEST_F(GameMain, StartOpensThePauseWhenTheMenuAllows) {
    startAct(5);
    kyPad[0].pressed = KY_PAD_START;
    frame();
    EXPECT_FALSE(called("gmPauseCreate"));
    doubles.pauseCanOpen = 1;
    frame();
    EXPECT_EQ(callCount("gmPauseCreate"), 1);
    // With the button released, the second opening can only come from the suspended flag.
    kyPad[0].pressed = 0;
    gmMainWork.suspended = 1;  // a suspended game opens it too
    frame();
    EXPECT_EQ(callCount("gmPauseCreate"), 2);
}

TEST_F(GameMain, LeavingFromThePauseMenu) {
    // Restarting keeps the stage data and gives the lives back.
    startAct(5);
    gmMainWork.lives = 2;
    gsGameStatus.statusFlag |= GS_STATUS_TIME_OUT;
    doubles.pauseResult = GM_PAUSE_RESTART;
    gmMainWork.flags |= GM_MAIN_PAUSE_QUIT;
    ASSERT_TRUE(runToNextScene());
    EXPECT_EQ(doubles.exits, std::vector<int>{1});
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_PAUSE_QUIT);
    EXPECT_EQ(gsGameStatus.livesCarried, 2);
    EXPECT_FALSE(gsGameStatus.statusFlag & GS_STATUS_TIME_OUT);
    EXPECT_TRUE(gsGameStatus.statusFlag & GS_STATUS_STAGE_LOADED);
    EXPECT_FALSE(called("gmStageBeginStageRelease"));

    // Going to the title unloads everything.
    gmMainStart();
    ASSERT_TRUE(runUntil([] { return gmMainWork.postTask != nullptr; }));
    // Only the exits are cleared. The calls may stay, because the first leaving has just been
    // shown to make no stage release, so one found below belongs to the second.
    doubles.exits.clear();
    doubles.pauseResult = GM_PAUSE_TITLE;
    gmMainWork.flags |= GM_MAIN_PAUSE_QUIT;
    ASSERT_TRUE(runToNextScene());
    EXPECT_EQ(doubles.exits, std::vector<int>{4});
    EXPECT_TRUE(called("gmStageBeginStageRelease"));
    EXPECT_FALSE(gsGameStatus.statusFlag & GS_STATUS_STAGE_LOADED);
}

// The play's layer plan plays every key the map, its layers, the far
// background and the cameras draw on, and flushes the 2D layer 6 last, for
// the act screens' sprites.
TEST_F(GameMain, TheLayerPlanPlaysTheMapsKeysAndFlushesTheSpritesLast) {
    // The layer plan is laid during gmMainStart itself, so no frame is run before reading the
    // calls.
    doubles.calls.clear();
    gmMainStart();
    std::vector<int> keys;
    std::string last;
    for (const std::string& call : doubles.calls) {
        int index = 0, key = 0, flush = 0;
        // Only calls with three numbers after the word layer match; all others are skipped. "layer
        // 13 6 1" reads as index 13, key 6, flush 1.
        if (std::sscanf(call.c_str(), "layer %d %d %d", &index, &key, &flush) == 3) {
            keys.push_back(key);
            last = call;
        }
    }
    ASSERT_EQ(keys.size(), 14u);
    EXPECT_EQ(last, "layer 13 6 1");
    for (int key : {1, 2, 3, 5, 11, 12, 0, 9, 7, 13})
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
}

TEST_F(GameMain, TeardownEndsTheStageInOrder) {
    startAct(5);
    // An open menu gives the teardown something to close, hence gmPauseMenuClose in the expected
    // order.
    gmPauseMenuState = GM_PAUSE_MENU_OPEN;
    // The timer flag is raised beside the screens' flags as a control: it must survive, which
    // shows that the teardown clears chosen bits and not the whole word.
    gmMainWork.flags |= GM_MAIN_SPECIAL_WON | GM_MAIN_ENDING_CTRL | GM_MAIN_CUTSCENE |
                        GM_MAIN_TITLE_CARD | GM_MAIN_TIMER_ON;
    doubles.calls.clear();
    gmMainTeardown();
    const std::vector<std::string> order = {
        "gmPadVibKill",       "gmPlyEfTrailKill",     "gmPlyPostEfKill",     "gmMapKill",
        "gmFixRelease",       "gmPauseMenuClose",     "gmPauseKill",         "gmRingKill",
        "gmSoundExit",        "gmMapFarClearObjects", "gmMapFarRelease",     "gmDecoPostRelease",
        "gmWaterSurfaceKill", "gmEvtMgrKill",         "objEffectServerKill", "gmClearDemoKill",
        "gmOverMgrKill",      "gmMsgRelease",         "gmSpecialCtrlKill",   "gmEndingCtrlKill",
        "gmCutsceneKill",     "gmStartDemoKill",
    };
    // Compares the complete list, so a missing, extra or reordered call fails. A new step in the
    // teardown has to be added here at its place.
    EXPECT_EQ(doubles.calls, order);
    EXPECT_EQ(gmMainWork.preTask, nullptr);
    EXPECT_EQ(gmMainWork.postTask, nullptr);
    EXPECT_EQ(gmMainWork.flags, GM_MAIN_TIMER_ON | GM_MAIN_FRAME_COUNT_ON)
        << "the screens' flags are cleared";
    EXPECT_EQ(gmObjSys.hookFrameBegin, nullptr);
    EXPECT_EQ(gmObjSys.camIndex, -1);
    // The teardown only marks the player dead; the object can still be read because no frame has
    // run since. The kill and the frames below then remove what is left.
    EXPECT_TRUE(player()->obj.objFlags & GM_OBJ_DEAD);
    objKillAll();
    runUntil([] { return gmObjManagerHeader == nullptr; });
}

TEST_F(GameMain, SetUpOfTheStage) {
    startAct(14);
    // Drops the loading calls before the set-up. The comparison runs to the end of the record, so
    // nothing may be called after the last spawn either.
    std::vector<std::string> setUp = callsFrom("gmPadVibCreate");
    const std::vector<std::string> expected = {
        "gmPadVibCreate",
        "light 0 (1.00 1.00 1.00 1.00) 0.80 (-0.678 0.178 -0.713)",
        "light 1 (1.00 1.00 1.00 1.00) 1.00 (-0.678 0.178 -0.713)",
        "gmMapSetupLight",
        "gmGmkGearSetLight",
        "gmGmkSpineSetLight",
        "gmMapMainCreate",
        "gmMapFarCreate",
        "gmDecoInitHolder",
        "gmWaterSurfaceInit",
        "gmPlyEfTrailCreate",
        "gmPlyPostEfCreate",
        "gmFixMgrCreate",
        "gmCamInitStageCameras",
        "gmRingManagerCreate",
        "gmEvtMgrCreate",
        "gmEvtSpawnStart",
        "gmPlyCreate 0 0 0",
        "gmEvtSpawnInView 1",
        "gmStartDemoSetHold 0",
        "gmPlySetWait",
        "gmEvtSpawnByType 376 90",
    };
    EXPECT_EQ(setUp, expected);
    EXPECT_FLOAT_EQ(gmObjSys.env.ambient[0], 0.1f);
    // GM_SYS_NEW_FRAME is masked out, so the check covers only the flags the set-up chose.
    EXPECT_EQ(gmObjSys.flags & ~GM_SYS_NEW_FRAME, GM_SYS_FLAGS_STAGE);
    EXPECT_EQ(gmObjSys.worldScale.x, 0x3333);
    EXPECT_EQ(gmObjSys.hookAfterHit, gmObjRegisterHitRects);
    EXPECT_EQ(gmObjSys.viewW, 383);
    EXPECT_EQ(gmObjSys.viewH, 215);
    EXPECT_EQ(gmObjSys.rangeW, 383);
    EXPECT_EQ(gmObjSys.resCount, GM_RES_SLOT_COUNT);
    EXPECT_EQ(gmMainWork.waterLevel, 0xFFFF);
    EXPECT_EQ(gmMainWork.bossRow, -1);
    // The set-up leaves the timer off and the frame count on, which is why the timer test has to
    // raise GM_MAIN_TIMER_ON itself.
    EXPECT_EQ(gmMainWork.flags & (GM_MAIN_TIMER_ON | GM_MAIN_FRAME_COUNT_ON),
              GM_MAIN_FRAME_COUNT_ON);
    EXPECT_NEAR(gmMainWork.light0.dir[1], 0.178f, 0.001f);

    // The stage start: the effect server and the layer plan.
    std::vector<std::string> start(doubles.calls.begin(), doubles.calls.begin() + 15);
    const std::vector<std::string> plan = {
        "objEffectServerCreate 5",
        "layer 0 1 0",
        "layer 1 2 0",
        "layer 2 3 1",
        "layer 3 5 1",
        "layer 4 11 1",
        "layer 5 12 1",
        "layer 6 0 1",
        "layer 7 9 1",
        "layer 8 4 1",
        "layer 9 8 1",
        "layer 10 7 1",
        "layer 11 13 1",
        "layer 12 10 1",
        "layer 13 6 1",
    };
    EXPECT_EQ(start, plan);
}

TEST_F(GameMain, SetUpOfASpecialStage) {
    startAct(23);
    // Light 1 is set twice: first with the same direction as light 0, then again after the map's
    // light with its own.
    const std::vector<std::string> lights = {
        "light 0 (1.00 1.00 1.00 1.00) 1.00 (-0.577 -0.577 -0.577)",
        "light 1 (1.00 1.00 1.00 1.00) 1.00 (-0.577 -0.577 -0.577)",
        "gmMapSetupLight",
        "light 1 (1.00 1.00 1.00 1.00) 1.00 (-0.348 -0.348 -0.870)",
    };
    std::vector<std::string> setUp = callsFrom(lights[0]);
    // Cuts the record to the four lines of interest. Were there fewer, resize would pad with empty
    // strings and the comparison would fail cleanly.
    setUp.resize(lights.size());
    EXPECT_EQ(setUp, lights);
    // The second direction goes to the light only. The work's copy keeps the first, whose three
    // equal parts of a unit vector are each 1/√3, about 0.577.
    EXPECT_FLOAT_EQ(gmMainWork.light1.dir[2], -0.57735026f) << "the copy keeps the set-up light";
    EXPECT_TRUE(called("gmSpecialCtrlCreate"));
    EXPECT_EQ(callCount("gmSoundPlayStageMusic"), 1) << "played at the set-up, not at the load";
    EXPECT_FALSE(called("gmPlySetWait"));
}

TEST_F(GameMain, FreezeAndHideTouchOnlyLiveObjects) {
    startAct(5);
    GM_OBJ_WORK* enemy = objCreate(0, 0x1500, 0, sizeof(GM_OBJ_WORK));
    GM_OBJ_WORK* gimmick = objCreate(0, 0x1500, 0, sizeof(GM_OBJ_WORK));
    GM_OBJ_WORK* dying = objCreate(0, 0x1500, 0, sizeof(GM_OBJ_WORK));
    enemy->category = 2;
    gimmick->category = 3;
    dying->category = 2;
    // Marked for removal before the freeze, so both calls below must pass over it and leave its
    // display flags at 0.
    dying->objFlags |= GM_OBJ_KILL;
    // The argument is a mask with one bit per category: 1u << 2 picks category 2, and the gimmick
    // of category 3 would need 1u << 3.
    gmFreezeObjectKinds(1u << 2);
    EXPECT_EQ(enemy->moveFlags & 0x2100u, 0x2100u);
    EXPECT_EQ(enemy->objFlags & 0x80082u, 0x80082u);
    EXPECT_TRUE(enemy->dispFlags & GM_DISP_HIDDEN);
    EXPECT_EQ(gimmick->objFlags & 0x80082u, 0u);
    EXPECT_EQ(dying->dispFlags, 0u);
    gmHideAllObjects();
    EXPECT_TRUE(gimmick->dispFlags & GM_DISP_HIDDEN);
    EXPECT_EQ(dying->dispFlags, 0u);
}

TEST_F(GameMain, HitHookRegistersTheRectanglesAndTheBlockInView) {
    startAct(5);
    GM_OBJ_WORK* obj = objCreate(0, 0x1500, 0, sizeof(GM_OBJ_WORK));
    GM_HIT_RECT rects[2] = {};
    objSetHitRectArray(obj, rects, 2);
    GM_OBJ_COLL_BLOCK block = {};
    block.owner = obj;
    obj->collBlock = &block;
    obj->moveAngle = 0x8000;  // upside down: both mirror bits
    gmObjSys.flags |= GM_SYS_RANGE_CHECK;
    // Positions carry 12 fractional bits, hence the shift. With the range check on, an x of 100 is
    // in view and 5000 is not.
    obj->pos = GM_OBJ_VEC{100 << 12, 100 << 12, 0};
    gmObjRegisterHitRects(obj);
    EXPECT_EQ(rects[0].owner, obj);
    EXPECT_EQ(rects[1].flags & (GM_RECT_MIRROR_X | GM_RECT_MIRROR_Y),
              GM_RECT_MIRROR_X | GM_RECT_MIRROR_Y);
    EXPECT_EQ(callCount("gmMapRegisterObjectCollision"), 1);

    obj->pos = GM_OBJ_VEC{5000 << 12, 100 << 12, 0};  // out of view
    gmObjRegisterHitRects(obj);
    // The count is still 1 from the first call, so the block of an object out of view is not
    // registered.
    EXPECT_EQ(callCount("gmMapRegisterObjectCollision"), 1);
    // The rectangles and the block are locals of this test, while the object lives on into the
    // fixture's TearDown. It must let go of them here, or it would point into a dead stack frame.
    obj->collBlock = nullptr;
    obj->rects = nullptr;
    obj->rectCount = 0;
}

}  // namespace
