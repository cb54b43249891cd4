/*
 * Carries a play through loading, rebuilding for a retry and unloading, and loads and releases the
 * boss data in between. Each job is a task whose main routine is one step: it polls its condition,
 * returns while that is unmet, and otherwise does its work and installs the next step with
 * gsTaskSetMain. The unload and the retry of the final stage share one set of boss-data steps,
 * parameterised by a table of routines. The flags and row number in gmMainWork tell these chains
 * whether boss data is loading, loaded or being released.
 */
#include "game/flow/gm_load_wait.h"

#include <cstdio>

#include "game/demo/dm_loading.h"
#include "game/flow/gm_clear_demo.h"
#include "game/flow/gm_main.h"
#include "game/flow/gm_over.h"
#include "game/flow/gm_start_demo.h"
#include "game/flow/gs_game.h"
#include "game/gimmick/gm_gimmick.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_fix.h"
#include "game/stage/gm_map.h"
#include "game/stage/gm_pause.h"
#include "game/stage/gm_ring.h"
#include "game/stage/gm_sound_stage.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_stage_name.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"

// The load and the rebuild share gmLoadWaitTask, and the unload and the retry share
// gmUnloadWaitTask, so each pointer stands for whichever of its two tasks was created last.
GS_TASK_HEADER* gmLoadWaitTask = nullptr;
GS_TASK_HEADER* gmUnloadWaitTask = nullptr;
GS_TASK_HEADER* gmBossLoadTask = nullptr;
GS_TASK_HEADER* gmBossReleaseTask = nullptr;

namespace {

// The wait tasks run under every pause level: group 0 (mask 1), pause
// level 0xFFFF; the boss-data tasks in group 5 (mask 0x20).
constexpr int kWaitGroup = 0;
constexpr int kBossGroup = 5;
constexpr int kAlways = 1;

constexpr int16_t kStageFinal = 16;
constexpr int16_t kStageEnding = 28;
constexpr int16_t kStageCutscene = 29;

// The first word handed to the stage loader.
struct GM_LOAD_WAIT_WORK {
    int32_t loadArg;
};

GS_GAME_STATUS& status() { return gsGameStatus; }

bool isSpecialStage() { return (status().statusFlag & GS_STATUS_SPECIAL_STAGE) != 0; }

// Special stages, the ending stage and the cut-scene stage show the loading
// screen; every other act opens with its title card.
bool showsLoadingScreen() {
    return isSpecialStage() || status().playMode == 2 || status().playMode == 3;
}

bool bossRowLoaded() { return gmBossDataIsLoaded(-1) != 0; }
// Raised by gmBossDataLoad and lowered by bossLoadStepBuild; the releasing flag is likewise raised
// by gmBossDataRelease and lowered by bossReleaseStepDone.
bool bossRowLoading() { return (gmMainWork.flags & GM_MAIN_BOSS_LOADING) != 0; }
bool bossRowReleasing() { return (gmMainWork.flags & GM_MAIN_BOSS_RELEASING) != 0; }

GM_BOSS_DATA_WORK* bossWork(GS_TASK_HEADER* header) {
    return static_cast<GM_BOSS_DATA_WORK*>(gsTaskGetWork(header));
}

// Each release routine forgets its own header only: a later task of the same
// kind may have taken the pointer over.
void forget(GS_TASK_HEADER** place, GS_TASK_HEADER* header) {
    if (*place == header)
        *place = nullptr;
}
void loadWaitRelease(GS_TASK_HEADER* header) { forget(&gmLoadWaitTask, header); }
void unloadWaitRelease(GS_TASK_HEADER* header) { forget(&gmUnloadWaitTask, header); }
void bossLoadRelease(GS_TASK_HEADER* header) { forget(&gmBossLoadTask, header); }
void bossReleaseRelease(GS_TASK_HEADER* header) { forget(&gmBossReleaseTask, header); }

void killBossLoad() { gsTaskKill(gmBossLoadTask); }
void killBossRelease() { gsTaskKill(gmBossReleaseTask); }

GS_TASK_HEADER* createWait(const char* name, GS_TASK_PROC first, GS_TASK_PROC release,
                           size_t workSize) {
    GS_TASK_HEADER* header = gsTaskCreate(name, kWaitGroup, first, release, kAlways,
                                          GS_PAUSE_ALWAYS, GM_LOAD_WAIT_PRIORITY, workSize);
    // A failed creation is logged and handed on as null, which the callers store as the task
    // pointer.
    if (header == nullptr)
        std::fprintf(stderr, "%s: no task\n", name);
    return header;
}

void keepResourcesAndEndObjects() {
    // Raised before the kill, so the flag is already in force while the objects end.
    gmObjSys.flags |= GM_SYS_KEEP_RES_TABLE;
    objKillAll();
}

// Frees the slot data the play's objects loaded themselves; the stage files'
// own members (bit 15) go with the files.
void freeHeapOwnedSlots() {
    GM_RES_SLOT* table = gmObjSys.resTable;
    for (int32_t i = 0; table != nullptr && i < gmObjSys.resCount; ++i) {
        GM_RES_SLOT& slot = table[i];
        if (slot.data == nullptr || (slot.refs & GM_RES_ARCHIVE_OWNED))
            continue;
        // The memory is handed over for a later free, but the slot is emptied at once, so another
        // pass over the table skips it.
        kyDrawFreeLater(slot.data, kyHeapFree);
        slot.data = nullptr;
    }
}

// ---- GM_LOAD_WAIT ----

void loadStepWaitScreen(GS_TASK_HEADER* header) {
    // Stages with a title card do not wait here and are set up on the first run of this step.
    if (showsLoadingScreen() && !dmLoadingIsEnded())
        return;
    gmMainSetup();
    gsTaskKill(header);
}

void loadStepWaitBuilds(GS_TASK_HEADER* header) {
    // The common parts are tested in turn; the stage build steps every frame.
    const bool common = gmPlyModelIsReady() && gmRingModelIsReady() && gmFixTexturesReady() &&
                        gmClearDemoTexturesReady() && gmOverTexturesReady() &&
                        gmPauseMenuIsReady() && gmEffStepCommonSetBuild();
    // Kept out of the && chain above, which stops at its first unready part: while the ring model
    // is not ready, for example, the effect set's build is not stepped, but the stage build still
    // is.
    const bool stage = gmStageStepBuilds() != 0;
    if (!common || !stage)
        return;
    gmLoadKill();
    // Stays set for the whole play; gmUnloadFinish clears it.
    status().statusFlag |= GS_STATUS_STAGE_LOADED;
    // Tells the loading screen that it may end; the next step then waits until it has.
    dmLoadingSetDone();
    gsTaskSetMain(loadStepWaitScreen, header);
}

void loadStepWaitFiles(GS_TASK_HEADER* header) {
    // Two loads run side by side, the pause menu's and the stage's, and both must have finished.
    if (!gmPauseMenuHasFiles() || gmLoadGetStatus() != GM_LOAD_FINISHED)
        return;
    // The files are registered before the first build is requested. The builds started below go on
    // over several frames, and loadStepWaitBuilds polls them.
    gmStageRegisterLoadedFiles();
    gmPlyModelBuild();
    gmFixLoadTextures();
    gmClearDemoLoadTextures();
    gmOverLoadTextures();
    gmPauseMenuBuild();
    gmEffRequestCommonSetBuild();
    gmRingBuildModel();
    gmStageBuildModels();
    gsTaskSetMain(loadStepWaitBuilds, header);
}

void loadStepWaitBanks(GS_TASK_HEADER* header) {
    if (!gmSoundBanksReady())
        return;
    gmSoundInit();
    const int32_t stage = status().stageId;
    // The ending stage starts its music itself, from gm_ending.cpp, once its start delay is over.
    if (stage != kStageEnding && stage != kStageCutscene && !isSpecialStage())
        gmSoundPlayStageMusic();
    gmPauseMenuLoad();
    const GM_LOAD_WAIT_WORK* work = static_cast<GM_LOAD_WAIT_WORK*>(gsTaskGetWork(header));
    // A player kind of -1 becomes the row 0xFFFF, which loads no player files.
    gmMainWork.loadPlayerRow = static_cast<uint16_t>(status().playerKind);
    // The row is kept in gmMainWork rather than in a local, so the address given to the loader
    // stays valid after this step returns.
    gmLoadCreate(work->loadArg, status().stageId, &gmMainWork.loadPlayerRow);
    gsTaskSetMain(loadStepWaitFiles, header);
}

// ---- GM_REBUILD_WAIT ----

void rebuildMain(GS_TASK_HEADER* header) {
    // A retry has no files to wait for, so the set-up happens on the task's first run.
    gmMainSetup();
    gsTaskKill(header);
}

// ---- the boss-data rows of the unload steps ----

// How the unload and the retry go on around the final stage's boss data:
// the steps that wait for a loading row and for the release, and what they
// do once no row is left (the retry ends its objects keeping the resources).
struct BossSteps {
    GS_TASK_PROC waitLoaded;
    GS_TASK_PROC waitReleased;
    // May be null, in which case bossStepsDone goes straight to the next step.
    void (*whenIdle)();
    GS_TASK_PROC next;
};

void bossStepsDone(GS_TASK_HEADER* header, const BossSteps& steps) {
    if (steps.whenIdle != nullptr)
        steps.whenIdle();
    gsTaskSetMain(steps.next, header);
}

// gmBossDataRelease raises the releasing flag and creates the release task, so the step installed
// here has something to wait for.
void releaseLoadedRow(GS_TASK_HEADER* header, const BossSteps& steps) {
    killBossLoad();
    gmBossDataRelease(gmMainWork.bossRow);
    gsTaskSetMain(steps.waitReleased, header);
}

// Once the objects are gone: a loaded row is released, a loading one awaited
// and then released, a releasing one awaited.
void bossStepFirst(GS_TASK_HEADER* header, const BossSteps& steps) {
    if (!objListIsEmpty())
        return;
    // A row already being released fails this test, which keeps it from being released twice; it
    // is awaited further down.
    if (bossRowLoaded() && !bossRowReleasing()) {
        releaseLoadedRow(header, steps);
    } else if (bossRowLoading()) {
        gsTaskSetMain(steps.waitLoaded, header);
    } else if (bossRowReleasing()) {
        killBossLoad();
        gsTaskSetMain(steps.waitReleased, header);
    } else {
        // A finished release task does not end by itself but idles, so it is killed here before
        // going on.
        killBossRelease();
        bossStepsDone(header, steps);
    }
}

void bossStepWaitLoaded(GS_TASK_HEADER* header, const BossSteps& steps) {
    // The load's last step stores the row in gmMainWork.bossRow as it lowers the loading flag, so
    // the release gets the row that was just loaded.
    if (bossRowLoaded() && !bossRowReleasing())
        releaseLoadedRow(header, steps);
}

void bossStepWaitReleased(GS_TASK_HEADER* header, const BossSteps& steps) {
    // Nothing is killed before the data is idle, since the release task is what steps the release.
    if (!gmBossDataIdle())
        return;
    killBossRelease();
    bossStepsDone(header, steps);
}

// ---- GM_UNLOAD_WAIT ----

void unloadStepFree(GS_TASK_HEADER* header) {
    // Both release steps run every frame.
    const int common = gmStageStepCommonReleases();
    const int zone = gmStageStepZoneReleases();
    if (!common || !zone)
        return;
    // Reached when both releases report done, so the files are freed after the models and sets
    // that were built from them.
    freeHeapOwnedSlots();
    objKillAll();
    gmStageFreeCommonFiles();
    gmStageFreeStageFiles();
    gmPauseMenuRelease();
    gsTaskSetMain(gmUnloadFinish, header);
}

void unloadStepRelease(GS_TASK_HEADER* header) {
    if (!objListIsEmpty())
        return;
    gsSoundReset();
    // The queue is cleared before the releases begin. Model releases are queued too, as releaseSet
    // in gm_cutscene_obj.cpp shows, so clearing it afterwards could drop them.
    gmStageClearModelQueue();
    gmStageBeginStageRelease();
    gmStageBeginCommonRelease();
    gmSoundReleaseBanks();
    gsTaskSetMain(unloadStepFree, header);
}

// Declared ahead because the table below names these steps and the steps pass on the table.
void unloadBossWaitLoaded(GS_TASK_HEADER* header);
void unloadBossWaitReleased(GS_TASK_HEADER* header);

constexpr BossSteps kUnloadBossSteps = {unloadBossWaitLoaded, unloadBossWaitReleased, nullptr,
                                        unloadStepRelease};

// A task's main routine receives just its header, so these small wrappers supply the table.
void unloadBossWaitLoaded(GS_TASK_HEADER* header) { bossStepWaitLoaded(header, kUnloadBossSteps); }
void unloadBossWaitReleased(GS_TASK_HEADER* header) {
    bossStepWaitReleased(header, kUnloadBossSteps);
}

void unloadBossFirst(GS_TASK_HEADER* header) {
    if (!objListIsEmpty())
        return;
    // Runs once: with the object list empty, bossStepFirst installs another step in each of its
    // branches.
    gsSoundReset();
    bossStepFirst(header, kUnloadBossSteps);
}

// ---- GM_UNLOAD_OBJ_WAIT ----

void retryStepNext(GS_TASK_HEADER* header) {
    // An empty list is not enough; the object system must also have finished winding down before
    // the map lists go.
    if (!objListIsEmpty() || objIsWindingDown())
        return;
    // gmRebuildWaitCreate loads these lists again for the next try.
    gmEvtReleaseMapLists();
    gsTaskKill(header);
    gsSeqRequestNext();
}

void retryBossWaitLoaded(GS_TASK_HEADER* header);
void retryBossWaitReleased(GS_TASK_HEADER* header);

// Unlike the unload, the retry ends the objects itself once no boss row is left, and then waits
// for them in retryStepNext.
constexpr BossSteps kRetryBossSteps = {retryBossWaitLoaded, retryBossWaitReleased,
                                       keepResourcesAndEndObjects, retryStepNext};

void retryBossWaitLoaded(GS_TASK_HEADER* header) { bossStepWaitLoaded(header, kRetryBossSteps); }
void retryBossWaitReleased(GS_TASK_HEADER* header) {
    bossStepWaitReleased(header, kRetryBossSteps);
}
void retryBossFirst(GS_TASK_HEADER* header) { bossStepFirst(header, kRetryBossSteps); }

// ---- GM_LOAD_BBM and GM_RELEASEBBM ----

void bossLoadStepBuild(GS_TASK_HEADER* header) {
    // Every build step runs every frame.
    const int models = gmStageStepModelBuilds();
    const int zone = gmEffStepZoneSetBuild();
    const int enemy = gmEffStepEnemySetBuild();
    const int common = gmEffStepBossCommonBuild();
    const int files = gmEffStepBossFileSetBuild();
    // The results are gathered first and tested together, so a slow build does not hold up the
    // stepping of the others.
    if (!models || !zone || !enemy || !common || !files)
        return;
    GM_BOSS_DATA_WORK* work = bossWork(header);
    work->done = 1;
    gmMainWork.flags &= ~GM_MAIN_BOSS_LOADING;
    // The work belongs to the task, so the row is copied out before the kill.
    gmMainWork.bossRow = work->row;
    gsTaskKill(header);
}

void bossLoadStepFiles(GS_TASK_HEADER* header) {
    if (gmLoadGetStatus() != GM_LOAD_FINISHED)
        return;
    gmLoadKill();
    gmStageRegisterEnemyFiles();
    // The file sets are reset before the row's own routine runs, so the reset cannot undo what
    // that routine sets up.
    gmEffResetBossFileSets();
    const GM_STAGE_PROC registerRow = gmBossDataBuildTable[bossWork(header)->row];
    // A row may have no routine of its own; the builds are then simply polled.
    if (registerRow != nullptr)
        registerRow();
    gsTaskSetMain(bossLoadStepBuild, header);
}

void bossReleaseStepDone(GS_TASK_HEADER* header) {
    bossWork(header)->done = 1;
    gmMainWork.flags &= ~GM_MAIN_BOSS_RELEASING;
    // -1 means that no row is loaded. bossLoadStepBuild puts a row number back when the next load
    // completes.
    gmMainWork.bossRow = -1;
    // Idles until an unload step or the next load kills it.
    gsTaskSetMain(nullptr, header);
}

void bossReleaseStepFree(GS_TASK_HEADER* header) {
    const int models = gmStageStepModelReleases();
    const int zone = gmEffStepZoneSetRelease();
    const int files = gmEffStepBossFileSetRelease();
    if (!models || !zone || !files)
        return;
    // The enemy files are freed after the models and effect sets have reported their release done.
    gmStageFreeEnemyFiles();
    gsTaskSetMain(bossReleaseStepDone, header);
}

// Guards the direct indexing of the build and release tables: valid rows run from 0 to
// GM_BOSS_ROW_COUNT - 1, so a bossRow of -1 is refused and logged.
bool validBossRow(int32_t row, const char* who) {
    if (row >= 0 && row < GM_BOSS_ROW_COUNT)
        return true;
    std::fprintf(stderr, "%s: boss-data row %d does not exist\n", who, row);
    return false;
}

GS_TASK_HEADER* createBossTask(const char* name, GS_TASK_PROC first, GS_TASK_PROC release,
                               int32_t row) {
    GS_TASK_HEADER* header =
        gsTaskCreate(name, kBossGroup, first, release, kAlways, GS_PAUSE_ALWAYS,
                     GM_BOSS_DATA_PRIORITY, sizeof(GM_BOSS_DATA_WORK));
    if (header == nullptr) {
        std::fprintf(stderr, "%s: no task\n", name);
        return nullptr;
    }
    // bossLoadStepFiles uses this row to pick its build routine, so it is stored before the task
    // first runs.
    bossWork(header)->row = row;
    return header;
}

}  // namespace

void gmLoadWaitCreate() {
    // Whichever opening is chosen starts before any waiting, so it is on its way while the files
    // load.
    if (showsLoadingScreen()) {
        dmLoadingStart();
    } else {
        gmStartDemoCreate();
        gmMainWork.flags |= GM_MAIN_TITLE_CARD;
        // The card is held because loading has yet to happen; gmRebuildWaitCreate creates its card
        // without a hold.
        gmStartDemoSetHold(1);
    }
    // Starts the sound banks, which the task's first step waits for.
    gmSoundLoadBanks();
    gmLoadWaitTask =
        createWait("GM_LOAD_WAIT", loadStepWaitBanks, loadWaitRelease, sizeof(GM_LOAD_WAIT_WORK));
}

void gmRebuildWaitCreate() {
    gmLoadWaitTask = createWait("GM_REBUILD_WAIT", rebuildMain, loadWaitRelease, 0);
    gmSoundInit();
    if (!isSpecialStage())
        gmSoundPlayStageMusic();
    // Restores what the retry gave up or the last try changed: the map lists are loaded again and
    // the gimmicks' shared tables are cleared before the play is set up.
    gmEvtLoadMapLists();
    gmMapSetupBlockData();
    gmGmkSwitchClearTable();
    gmGmkPPillarClearGroups();
    if (status().stageId == 9)
        gmGmkDynamiteClearTable();
    gmGmkTpTurnReset();
    if (!showsLoadingScreen()) {
        gmStartDemoCreate();
        gmMainWork.flags |= GM_MAIN_TITLE_CARD;
    }
}

void gmUnloadWaitCreate() {
    // Stage 16 goes through the boss-data steps first; other stages start directly with the
    // release.
    const bool finalStage = status().stageId == kStageFinal;
    gmUnloadWaitTask = createWait(
        "GM_UNLOAD_WAIT", finalStage ? unloadBossFirst : unloadStepRelease, unloadWaitRelease, 0);
}

void gmUnloadObjWaitCreate() {
    // The same choice as for the unload: stage 16 first settles its boss data, and other stages
    // only wait for their objects to go.
    const bool finalStage = status().stageId == kStageFinal;
    gmUnloadWaitTask = createWait("GM_UNLOAD_OBJ_WAIT", finalStage ? retryBossFirst : retryStepNext,
                                  unloadWaitRelease, 0);
}

void gmUnloadFinish(GS_TASK_HEADER* header) {
    GS_GAME_STATUS copy = status();
    gsWriteKillReport(&copy);
    // While objects are still winding down the step returns and is run again, so nothing below
    // happens until they are gone.
    if (objIsWindingDown())
        return;
    status().statusFlag &= ~GS_STATUS_STAGE_LOADED;
    gsTaskKill(header);
    // Running out of lives carries 3 into the next play: 5 lives left carry 5, 0 lives carry 3.
    status().livesCarried = gmMainWork.lives != 0 ? gmMainWork.lives : 3;
    // Clearing stage 16 in play mode 0 turns the status into stage 28 in play mode 2 with player
    // kind 0. This is done before the sequence moves on, so the next play starts as the ending.
    // Any other result leaves stage and mode as they are.
    if (status().playMode == 0 && (status().statusFlag & GS_STATUS_ACT_CLEARED) &&
        status().stageId == kStageFinal) {
        status().stageId = kStageEnding;
        status().playerKind = 0;
        status().playMode = 2;
        gsClearPlayProgress();
    }
    gsSeqRequestNext();
}

void gmBossDataLoad(int32_t row) {
    // A row that is already loaded needs nothing, so a repeated request returns here.
    if (!validBossRow(row, "gmBossDataLoad") || gmBossDataIsLoaded(row))
        return;
    // One load at a time: a second touch of the trigger while its row loads
    // would start a second loader and lose the first task.
    if (bossRowLoading())
        return;
    // The task of an earlier release may still be idling; it is ended before the new load begins.
    if (gmBossDataIdle())
        killBossRelease();
    // Starts the loader whose status bossLoadStepFiles polls, so it comes before the task is
    // created.
    gmLoadBbCreate(row);
    gmBossLoadTask = createBossTask("GM_LOAD_BBM", bossLoadStepFiles, bossLoadRelease, row);
    gmMainWork.flags |= GM_MAIN_BOSS_LOADING;
}

void gmBossDataRelease(int32_t row) {
    if (!validBossRow(row, "gmBossDataRelease"))
        return;
    // Cleared before the row's routine runs, for the same reason as in unloadStepRelease: releases
    // may go through the model queue themselves.
    gmStageClearModelQueue();
    const GM_STAGE_PROC releaseRow = gmBossDataReleaseTable[row];
    if (releaseRow != nullptr)
        releaseRow();
    // The release only begins here. The task steps it to its end, and callers wait for
    // gmBossDataIdle, as bossStepWaitReleased does.
    gmBossReleaseTask =
        createBossTask("GM_RELEASEBBM", bossReleaseStepFree, bossReleaseRelease, row);
    gmMainWork.flags |= GM_MAIN_BOSS_RELEASING;
}
