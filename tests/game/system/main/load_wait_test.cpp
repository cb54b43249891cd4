// The load, rebuild and unload waits and the final stage's boss-data rows,
// against a recording stage loader.
#include <cstring>
#include <string>
#include <vector>

#include <algorithm>

#include "game/flow/gm_load_wait.h"
#include "game/flow/gm_main.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_pause.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_task.h"
#include "library/morwell/source/library/ky_heap.h"
#include "tests/game/system/main/main_doubles.h"

namespace {

using LoadWait = MainTest;

// The calls from `from` on, up to (not with) `to`.
std::vector<std::string> between(const std::string& from, const std::string& to) {
    // When `from` was not called, callsFrom returns the whole log. When `to` is not found, nothing
    // is cut, so the tests pass "nothing" to read on to the end of the log.
    std::vector<std::string> part = callsFrom(from);
    for (size_t i = 0; i < part.size(); ++i) {
        if (part[i] == to) {
            part.resize(i);
            break;
        }
    }
    return part;
}

// Leaves the running act from the pause menu with a choice.
void leaveFromPause(int choice) {
    // The pause double hands this choice back from gmPauseMenuGetResult, and the flag tells the
    // game main that the pause was left by quitting.
    doubles.pauseResult = choice;
    gmMainWork.flags |= GM_MAIN_PAUSE_QUIT;
}

TEST_F(LoadWait, LoadWaitDrivesTheStageLoadStepByStep) {
    gsGameStatus.stageId = 5;
    gsGameStatus.playerKind = -1;  // no player files either
    // These four switches hold back the sound banks, the loader, the pause menu's files and the
    // shared builds. The test opens them one at a time, so each wait is seen by itself.
    doubles.banksReady = 0;
    doubles.loaderFinishesAtOnce = 0;
    doubles.pauseStateAfterLoad = GM_PAUSE_MENU_LOADING;
    doubles.commonReady = 0;
    gmMainStart();
    EXPECT_EQ(between("gmStartDemoCreate", "nothing"),
              (std::vector<std::string>{"gmStartDemoCreate", "gmStartDemoSetHold 1",
                                        "gmSoundLoadBanks"}));
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_TITLE_CARD);
    ASSERT_NE(gmLoadWaitTask, nullptr);
    EXPECT_EQ(gmLoadWaitTask->pauseLevel, 0xFFFF);

    // Several frames pass with the gate shut, so a step that failed to wait would show up in the
    // log.
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_FALSE(called("gmSoundInit")) << "waits for the sound banks";
    doubles.banksReady = 1;
    frame();
    EXPECT_EQ(between("gmSoundInit", "nothing"),
              (std::vector<std::string>{"gmSoundInit", "gmSoundPlayStageMusic", "gmPauseMenuLoad",
                                        "gmLoadCreate 0 5 65535"}));

    // Both the loader and the pause menu's files.
    doubles.loaderStatus = GM_LOAD_FINISHED;
    frame();
    frame();
    // The loader keeps the row's pointer while it runs: it points into the
    // game main's record, not into a frame of the call that created it.
    ASSERT_NE(doubles.loaderRow, nullptr);
    // The row is the player kind as an unsigned 16-bit number: -1 becomes 0xFFFF, the 65535 in the
    // logged gmLoadCreate call.
    EXPECT_EQ(*doubles.loaderRow, 0xFFFF);
    const auto* row = reinterpret_cast<const char*>(doubles.loaderRow);
    const auto* record = reinterpret_cast<const char*>(&gmMainWork);
    EXPECT_TRUE(row >= record && row < record + sizeof gmMainWork);
    EXPECT_FALSE(called("gmStageRegisterLoadedFiles")) << "the pause menu's files are loading";
    // The double doesn't finish loading by itself, so the test moves the pause menu's state on by
    // hand.
    gmPauseMenuState = GM_PAUSE_MENU_LOADED;
    frame();
    EXPECT_EQ(between("gmStageRegisterLoadedFiles", "nothing"),
              (std::vector<std::string>{
                  "gmStageRegisterLoadedFiles", "gmPlyModelBuild", "gmFixLoadTextures",
                  "gmClearDemoLoadTextures", "gmOverLoadTextures", "gmPauseMenuBuild",
                  "gmEffRequestCommonSetBuild", "gmRingBuildModel", "gmStageBuildModels"}));

    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_FALSE(called("gmLoadKill")) << "the builds are not ready";
    doubles.commonReady = 1;
    // The shared builds are ready now and the stage's own are not, which shows that the wait needs
    // both.
    doubles.stageBuilt = 0;
    frame();
    EXPECT_FALSE(called("gmLoadKill"));
    doubles.stageBuilt = 1;
    frame();
    EXPECT_EQ(between("gmLoadKill", "nothing"),
              (std::vector<std::string>{"gmLoadKill", "dmLoadingSetDone"}));
    EXPECT_TRUE(gsGameStatus.statusFlag & GS_STATUS_STAGE_LOADED);
    EXPECT_EQ(gmMainWork.postTask, nullptr) << "the set-up is the next step";
    // The load ends in one frame and the set-up follows in the next, so postTask is still null
    // just above and set just below.
    frame();
    EXPECT_NE(gmMainWork.postTask, nullptr);
    EXPECT_EQ(gmLoadWaitTask, nullptr);
    EXPECT_FALSE(called("gmPlyCreate 0 0 0")) << "player kind -1 creates no player";
}

TEST_F(LoadWait, SpecialStagesShowTheLoadingScreenUntilItHasEnded) {
    gsGameStatus.stageId = 22;
    gsGameStatus.statusFlag |= GS_STATUS_SPECIAL_STAGE;
    gsGameStatus.playerKind = 2;
    // Keeps the loading screen up after the load is done, so the set-up has a second thing to wait
    // for.
    doubles.loadingEnded = 0;
    gmMainStart();
    EXPECT_TRUE(called("dmLoadingStart"));
    EXPECT_FALSE(called("gmStartDemoCreate"));
    ASSERT_TRUE(runUntil([] { return called("dmLoadingSetDone"); }));
    EXPECT_FALSE(called("gmSoundPlayStageMusic")) << "a special stage plays it at its set-up";
    // dmLoadingSetDone has been called by now, but the set-up must hold until dmLoadingIsEnded
    // answers 1.
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(gmMainWork.postTask, nullptr);
    doubles.loadingEnded = 1;
    frame();
    EXPECT_NE(gmMainWork.postTask, nullptr);
    EXPECT_TRUE(called("gmLoadCreate 0 22 2"));
}

TEST_F(LoadWait, RebuildResetsThePlayStateAndShowsTheCardWithoutHold) {
    // With this flag already set, gmMainStart takes the rebuild path and creates no loader.
    gsGameStatus.statusFlag |= GS_STATUS_STAGE_LOADED;
    gsGameStatus.stageId = 9;
    gmMainStart();
    // No frame has run yet: these calls come from gmMainStart itself.
    EXPECT_EQ(between("gmSoundInit", "nothing"),
              (std::vector<std::string>{"gmSoundInit", "gmSoundPlayStageMusic", "gmEvtLoadMapLists",
                                        "gmMapSetupBlockData", "gmGmkSwitchClearTable",
                                        "gmGmkPPillarClearGroups", "gmGmkDynamiteClearTable",
                                        "gmGmkTpTurnReset", "gmStartDemoCreate"}));
    EXPECT_FALSE(called("gmStartDemoSetHold 1"));
    // Calls are matched with their arguments. Stage 9 with the player kind of 0 that SetUp leaves
    // would be logged as exactly this text.
    EXPECT_FALSE(called("gmLoadCreate 0 9 0"));
    frame();
    EXPECT_NE(gmMainWork.postTask, nullptr) << "set up on the first frame";
    EXPECT_EQ(gmLoadWaitTask, nullptr);
}

TEST_F(LoadWait, FullUnloadReleasesEverythingAndReportsTheKills) {
    startAct(5);
    GM_RES_SLOT* table = gmObjSys.resTable;
    ASSERT_NE(table, nullptr);
    // Static memory, not a heap block, so the unload must not pass it to the heap. Slot 11 points
    // at it with the top bit set beside a count of one, and slot 10 holds a real heap block with a
    // plain count of one.
    static char archiveMember[16];
    table[10].data = kyHeapAlloc(64, KY_HEAP_MODE_LOW);
    table[10].refs = 1;
    table[11].data = archiveMember;
    table[11].refs = 0x8001;
    bool checked = false;
    std::vector<int> reportFrames;
    // The hook runs inside each logged call, which lets the test look at the table and add an
    // object in the middle of the unload.
    doubles.onCall = [&](const std::string& call) {
        if (call == "gmStageClearModelQueue") {
            // An object made after the list was empty ends with the
            // manager's wind-down, over three frames.
            GM_OBJ_WORK* late = objCreate(0, 0x1500, 0, sizeof(GM_OBJ_WORK));
            late->objFlags |= GM_OBJ_NO_RANGE_CHECK;
            late->work0 = 3;
            // Returns 1 while work0 is 3, 2 and 1, then 0, so the object asks to wait three times
            // before it may go.
            late->releaseWaitProc = [](GM_OBJ_WORK* obj) { return obj->work0-- > 0 ? 1 : 0; };
            late->releaseProc = [](GM_OBJ_WORK*) { return 1; };
        }
        if (call == "gsWriteKillReport")
            reportFrames.push_back(frames);
        if (call != "gmStageFreeCommonFiles")
            return;
        // Proves that the hook got here. Without it the two table checks could be skipped
        // unnoticed.
        checked = true;
        EXPECT_EQ(table[10].data, nullptr) << "freed and forgotten";
        EXPECT_EQ(table[11].data, archiveMember) << "goes with its archive";
    };
    // Both the common and the zone release steps answer with this switch, so the unload stops
    // before it frees files.
    doubles.releasesDone = 0;
    leaveFromPause(GM_PAUSE_TITLE);
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_TRUE(called("gmStageBeginCommonRelease"));
    EXPECT_FALSE(called("gmStageFreeCommonFiles")) << "waits for the releases";
    doubles.releasesDone = 1;
    ASSERT_TRUE(runToNextScene());
    EXPECT_TRUE(checked);
    EXPECT_EQ(between("gsSoundReset", "gsWriteKillReport"),
              (std::vector<std::string>{"gsSoundReset", "gmStageClearModelQueue",
                                        "gmStageBeginStageRelease", "gmStageBeginCommonRelease",
                                        "gmSoundReleaseBanks", "gmStageFreeCommonFiles",
                                        "gmStageFreeStageFiles", "gmPauseMenuRelease"}));
    // Once a frame while the object manager winds down, once more when it
    // has ended.
    ASSERT_GE(reportFrames.size(), 3u);
    // Neighbouring entries must differ by exactly one: a skipped frame or two reports in one frame
    // would fail.
    for (size_t i = 1; i < reportFrames.size(); ++i)
        EXPECT_EQ(reportFrames[i], reportFrames[i - 1] + 1);
    EXPECT_EQ(doubles.calls.back(), "next scene");
    EXPECT_EQ(gmObjManagerHeader, nullptr);
    EXPECT_FALSE(gsGameStatus.statusFlag & GS_STATUS_STAGE_LOADED);
}

TEST_F(LoadWait, ANormalClearOfTheFinalStageLeadsToTheEndingStage) {
    startAct(16);
    // Starts away from zero, so the reset checked at the end can be seen.
    gsGameStatus.lastRings = 40;
    gmMainWork.flags |= GM_MAIN_ACT_CLEARED;
    // The act's clear gets a frame of its own before the result is reported done.
    frame();
    gmMainWork.flags |= GM_MAIN_RESULT_DONE;
    ASSERT_TRUE(runToNextScene());
    EXPECT_EQ(doubles.exits, std::vector<int>{2});
    // The scene change itself moves the status from stage 16 to 28, and the player kind, play
    // mode, cleared flag and rings are set for that stage too.
    EXPECT_EQ(gsGameStatus.stageId, 28);
    EXPECT_EQ(gsGameStatus.playerKind, 0);
    EXPECT_EQ(gsGameStatus.playMode, 2);
    EXPECT_FALSE(gsGameStatus.statusFlag & GS_STATUS_ACT_CLEARED);
    EXPECT_EQ(gsGameStatus.lastRings, 0);
}

TEST_F(LoadWait, TimeAttackClearOfTheFinalStageStaysThere) {
    // The second argument is the play mode. With 1 the same two flags as in the test before leave
    // the stage at 16.
    startAct(16, 1);
    gmMainWork.flags |= GM_MAIN_ACT_CLEARED;
    frame();
    gmMainWork.flags |= GM_MAIN_RESULT_DONE;
    ASSERT_TRUE(runToNextScene());
    EXPECT_EQ(gsGameStatus.stageId, 16);
    EXPECT_EQ(gsGameStatus.playMode, 1);
}

TEST_F(LoadWait, BossRowLoadsRegistersAndBuilds) {
    startAct(16);
    doubles.loaderFinishesAtOnce = 0;
    doubles.bossBuildsDone = 0;
    // Drops the calls of the act's start, so the counts and order below belong to the boss row.
    doubles.calls.clear();
    gmBossDataLoad(4);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_BOSS_LOADING);
    ASSERT_NE(gmBossLoadTask, nullptr);
    gmBossDataLoad(4);  // touched again while it loads
    gmBossDataLoad(5);  // no such row
    // Neither the repeated row nor row 5 starts a loader: the valid rows are 0 to 4.
    EXPECT_EQ(callCount("gmLoadBbCreate 4"), 1);
    EXPECT_FALSE(called("gmLoadBbCreate 5"));

    frame();
    EXPECT_FALSE(called("register row 4"));
    doubles.loaderStatus = GM_LOAD_FINISHED;
    frame();
    // One frame after the loader finishes, it is killed first, and then the files and the row are
    // registered.
    EXPECT_EQ(between("gmLoadKill", "nothing"),
              (std::vector<std::string>{"gmLoadKill", "gmStageRegisterEnemyFiles",
                                        "gmEffResetBossFileSets", "register row 4"}));
    frame();
    // The row number stays -1 while the builds run, so bossRow tells a finished row from one on
    // its way.
    EXPECT_EQ(gmMainWork.bossRow, -1);
    doubles.bossBuildsDone = 1;
    frame();
    EXPECT_EQ(gmMainWork.bossRow, 4);
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_BOSS_LOADING);
    EXPECT_EQ(gmBossLoadTask, nullptr);
    EXPECT_TRUE(gmBossDataIsLoaded(4));
    // A row of -1 stands for none and counts as loaded, so a caller that needs no row doesn't
    // wait.
    EXPECT_TRUE(gmBossDataIsLoaded(-1));
    EXPECT_FALSE(gmBossDataIsLoaded(3));

    gmBossDataLoad(4);  // already loaded
    EXPECT_EQ(callCount("gmLoadBbCreate 4"), 1);

    // The release idles once done, until something kills it.
    gmBossDataRelease(4);
    EXPECT_TRUE(called("release row 4"));
    // The row stops counting as loaded as soon as its release begins, before a frame has run.
    EXPECT_FALSE(gmBossDataIsLoaded(4)) << "releasing";
    frame();
    frame();
    EXPECT_TRUE(gmBossDataIdle());
    EXPECT_TRUE(called("gmStageFreeEnemyFiles"));
    // The task is still there with its work marked done, although gmBossDataIdle already answers
    // yes.
    ASSERT_NE(gmBossReleaseTask, nullptr);
    EXPECT_EQ(static_cast<GM_BOSS_DATA_WORK*>(gmBossReleaseTask->work)->done, 1);
    doubles.loaderFinishesAtOnce = 1;
    gmBossDataLoad(2);  // the next load ends it
    EXPECT_EQ(gmBossReleaseTask, nullptr);
    ASSERT_TRUE(runUntil([] { return gmMainWork.bossRow == 2; }));
    // The table in the doubles has a null entry for row 2, so this load must finish without
    // calling through it.
    EXPECT_FALSE(called("register row 2")) << "row 2 has no register routine";
}

TEST_F(LoadWait, RetryingTheFinalStageReleasesItsBossRowBeforeEndingTheObjects) {
    startAct(16);
    gmBossDataLoad(4);
    ASSERT_TRUE(runUntil([] { return gmMainWork.bossRow == 4; }));
    bool managerRan = false;
    doubles.onCall = [&](const std::string& call) {
        // Looked at while the release is being called. The object manager must exist and must not
        // have begun to wind down.
        if (call == "release row 4")
            managerRan = gmObjManagerHeader != nullptr && !objIsWindingDown();
    };
    // Holds the release open, so that going on to the next scene too early would be noticed.
    doubles.bossReleasesDone = 0;
    leaveFromPause(GM_PAUSE_RESTART);
    ASSERT_TRUE(runUntil([] { return called("release row 4"); }));
    EXPECT_TRUE(managerRan) << "the objects end only after the release";
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(doubles.nextRequests, 0) << "waits for the release";
    doubles.bossReleasesDone = 1;
    ASSERT_TRUE(runToNextScene());
    EXPECT_EQ(gmMainWork.bossRow, -1);
    // A restart keeps the table for the next start of the act. MainTest::TearDown frees it here,
    // as no further act is started.
    EXPECT_NE(gmObjKeptResTable, nullptr) << "the resource table is kept";
    // The stage's files stay loaded for a restart, while the map lists are released.
    EXPECT_FALSE(called("gmStageBeginStageRelease"));
    EXPECT_TRUE(called("gmEvtReleaseMapLists"));
}

TEST_F(LoadWait, LeavingTheFinalStageWhileABossRowLoadsWaitsAndReleasesIt) {
    startAct(16);
    doubles.loaderFinishesAtOnce = 0;
    gmBossDataLoad(4);
    leaveFromPause(GM_PAUSE_TITLE);
    // The exit was chosen while the loader is still busy. For ten frames neither the row nor the
    // stage may be released.
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_FALSE(called("release row 4"));
    EXPECT_FALSE(called("gmStageBeginStageRelease"));
    // Once loading ends, the row still goes through its registration, and its release follows from
    // there.
    doubles.loaderStatus = GM_LOAD_FINISHED;
    ASSERT_TRUE(runToNextScene());
    const std::vector<std::string> order = callsFrom("register row 4");
    auto at = [&](const char* name) {
        // Gives the position of a name's first call. The list starts at the registration, which is
        // therefore at 0.
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    EXPECT_LT(at("register row 4"), at("release row 4"));
    EXPECT_LT(at("release row 4"), at("gmStageFreeEnemyFiles"));
    EXPECT_LT(at("gmStageFreeEnemyFiles"), at("gmStageBeginStageRelease"));
    EXPECT_EQ(gmMainWork.bossRow, -1);
}

}  // namespace
