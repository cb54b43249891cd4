/*
 * Replaces the modules around the game main with small doubles and provides the fixture its tests
 * run on. Many doubles write their name and arguments to `doubles.calls`, while the ready and done
 * queries return switches that a test sets in the same record. A test starts an act, steps it with
 * frame(), opens switches and compares the log. The task list, the heap and the object layer come
 * from elsewhere and are really run, so SetUp and TearDown must bring their global state back
 * between tests.
 */
#include "tests/game/system/main/main_doubles.h"

#include <algorithm>
#include <cstring>

#include "game/demo/dm_loading.h"
#include "game/demo/dm_option.h"
#include "game/enemy/gm_boss.h"
#include "game/flow/gm_clear_demo.h"
#include "game/flow/gm_cutscene.h"
#include "game/flow/gm_ending.h"
#include "game/flow/gm_load_wait.h"
#include "game/flow/gm_main.h"
#include "game/flow/gm_over.h"
#include "game/flow/gm_sstage.h"
#include "game/flow/gm_start_demo.h"
#include "game/gimmick/gm_gimmick.h"
#include "game/online/dm_rank.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_deco.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_fix.h"
#include "game/stage/gm_map.h"
#include "game/stage/gm_map_coll.h"
#include "game/stage/gm_map_far.h"
#include "game/stage/gm_map_obj.h"
#include "game/stage/gm_msg.h"
#include "game/stage/gm_pad_vib.h"
#include "game/stage/gm_pause.h"
#include "game/stage/gm_ring.h"
#include "game/stage/gm_sound_stage.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/stage/gm_water.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_stage_name.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_obj_draw.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/morwell/source/library/ky_task.h"

// One global record shared by the doubles and the tests. MainTest::SetUp replaces it with a fresh
// one.
MainDoubles doubles;

namespace {

// The call is logged before the hook runs, so a hook finds its own call as the last entry. It runs
// inside the double, before the double returns to the game code.
void note(const std::string& call) {
    doubles.calls.push_back(call);
    if (doubles.onCall)
        doubles.onCall(call);
}

std::string number(int n) { return std::to_string(n); }

void playerRelease(GS_TASK_HEADER* header) {
    auto* ply = static_cast<GM_PLY_WORK*>(gsTaskGetWork(header));
    // The entry is cleared if it still points at this object, so a newer player in the same slot
    // is left alone. This comes before objRelease, as the player number is read from the object's
    // own work.
    if (gmMainWork.playerTable[ply->playerNo] == &ply->obj)
        gmMainWork.playerTable[ply->playerNo] = nullptr;
    objRelease(header);
}

}  // namespace

std::vector<std::string> callsFrom(const std::string& from) {
    auto it = std::find(doubles.calls.begin(), doubles.calls.end(), from);
    // A name that was not called gives the whole log, so a failed comparison prints what was
    // called instead of an empty list.
    if (it == doubles.calls.end())
        it = doubles.calls.begin();
    return {it, doubles.calls.end()};
}

bool called(const std::string& name) { return callCount(name) > 0; }

// Compares whole entries, arguments included: after "gmLoadCreate 0 5 65535" was logged, asking
// for "gmLoadCreate" counts 0.
int callCount(const std::string& name) {
    return static_cast<int>(std::count(doubles.calls.begin(), doubles.calls.end(), name));
}

// The sequencer.
void gsSeqCreate() {}
void gsSeqTrace(const char*, ...) {}
void gsSeqSelectExit(int exit) {
    // Kept as a number besides the log entry, so a test can compare the list of exits directly.
    doubles.exits.push_back(exit);
    note("exit " + number(exit));
}
void gsSeqRequestNext() {
    // Raised before the note, so a hook on "next scene" sees the new count. runToNextScene waits
    // for this counter to rise.
    doubles.nextRequests++;
    note("next scene");
}

// The screens.
void urFadeStartPreset(int code, int keep, float frames) {
    // The frame count loses its fraction in the log: 30.5 would be written as 30.
    note("fade " + number(code) + " " + number(keep) + " " + number(static_cast<int>(frames)));
}
int urFadeIsDone() { return doubles.fadeDone; }
void dmLoadingStart() { note("dmLoadingStart"); }
void dmLoadingSetDone() { note("dmLoadingSetDone"); }
int dmLoadingIsEnded() { return doubles.loadingEnded; }

// The act screens.
void gmStartDemoCreate() { note("gmStartDemoCreate"); }
void gmStartDemoSetHold(int hold) { note("gmStartDemoSetHold " + number(hold)); }
void gmStartDemoKill() { note("gmStartDemoKill"); }
void gmOverMgrCreate(int kind) { note("gmOverMgrCreate " + number(kind)); }
void gmOverMgrKill() { note("gmOverMgrKill"); }
void gmOverLoadTextures() { note("gmOverLoadTextures"); }
// commonReady answers here and for the clear demo, ring, fix, pause menu, common effect and player
// model queries. One switch therefore opens them together.
int gmOverTexturesReady() { return doubles.commonReady; }
void gmClearDemoCreate() { note("gmClearDemoCreate"); }
void gmClearDemoRetryMenuCreate() { note("gmClearDemoRetryMenuCreate"); }
void gmClearDemoKill() { note("gmClearDemoKill"); }
void gmClearDemoLoadTextures() { note("gmClearDemoLoadTextures"); }
int gmClearDemoTexturesReady() { return doubles.commonReady; }
void gmSpecialCtrlCreate() { note("gmSpecialCtrlCreate"); }
void gmSpecialCtrlKill() { note("gmSpecialCtrlKill"); }
void gmEndingCtrlCreate() { note("gmEndingCtrlCreate"); }
void gmEndingCtrlKill() { note("gmEndingCtrlKill"); }
void gmCutsceneCreate() { note("gmCutsceneCreate"); }
void gmCutsceneKill() { note("gmCutsceneKill"); }
void gsWriteKillReport(const GS_GAME_STATUS*) {
    // Counted apart from the log, so the number of reports can be read without searching the
    // calls.
    doubles.killReports++;
    note("gsWriteKillReport");
}

// Stage sound.
GM_SOUND_STAGE gmSoundStage;
void gmSoundLoadBanks() { note("gmSoundLoadBanks"); }
int gmSoundBanksReady() { return doubles.banksReady; }
void gmSoundReleaseBanks() { note("gmSoundReleaseBanks"); }
void gmSoundInit() { note("gmSoundInit"); }
void gmSoundExit() { note("gmSoundExit"); }
void gmSoundPlayStageMusic() { note("gmSoundPlayStageMusic"); }
void gmSoundPlayGameOverJingle() { note("gmSoundPlayGameOverJingle"); }
void gsSoundReset() { note("gsSoundReset"); }
// What the game status's start-up calls of the sound control.
GS_SOUND_CONTROL gsSound;
void gsSoundClearAllBgm() {}
void gsSoundCreateSePlayers() {}
void gsSoundOff() {}

// Object drawing.
void objPushViewProjection(int, OBJ_CAMERA_WORK*, uint32_t) {}
void* objDrawPushCallback(uint32_t, void (*)(void*), const void*, uint32_t) { return nullptr; }
void objDrawEnvInit() {}
const KY_RENDER_STATE* objDrawGetDefaultState() {
    // Zero-initialised and static, so the pointer handed out stays valid for the rest of the
    // program.
    static const KY_RENDER_STATE state{};
    return &state;
}
void objFlush2D() {}
void objPushFrameEnd() {}
void objSetLayerPlan(int index, int32_t key, int flush) {
    // The order of the arguments is index, key, flush, so a test can check a whole layer plan as
    // text.
    note("layer " + number(index) + " " + number(key) + " " + number(flush));
}
void objSetLight(int slot, const float* colour, float intensity, const float* dir) {
    char text[160];
    // Reads four floats of colour and three of direction, and rounds them so that small float
    // differences don't change the text. Slot 1 in white at full intensity, pointing down, gives
    // "light 1 (1.00 1.00 1.00 1.00) 1.00 (0.000 -1.000 0.000)". snprintf cuts a longer text to
    // fit the array.
    std::snprintf(text, sizeof(text), "light %d (%.2f %.2f %.2f %.2f) %.2f (%.3f %.3f %.3f)", slot,
                  colour[0], colour[1], colour[2], colour[3], intensity, dir[0], dir[1], dir[2]);
    note(text);
}
void objEffectServerCreate(int group) { note("objEffectServerCreate " + number(group)); }
void objEffectServerKill() { note("objEffectServerKill"); }

// The stage world.
GM_MAP_COLL_INFO* gmMapCollInfo = nullptr;
GS_TASK_HEADER* objCameraTask = nullptr;
OBJ_CAMERA_TABLE* objCameraTable = nullptr;
// There is no camera in these tests, so code that asks for one gets null.
OBJ_CAMERA_WORK* objCameraGet(int) { return nullptr; }
void objCameraGetPosition(ZUS_VECTOR*, int) {}
void gmCamInitStageCameras() { note("gmCamInitStageCameras"); }
void gmMapRegisterObjectCollision(GM_OBJ_COLL_BLOCK*) { note("gmMapRegisterObjectCollision"); }
void gmMapCommitCollisionList() {}
// Drops the pointer and frees nothing, as the doubles don't allocate a collision record.
void gmMapForgetCollInfo() { gmMapCollInfo = nullptr; }
// Clears the result, so nothing from an earlier frame stays in the object. No map is looked at.
void gmMapObjectCollide(GM_OBJ_WORK* obj) { obj->collResult = 0; }
void gmMapMainCreate() { note("gmMapMainCreate"); }
void gmMapKill() { note("gmMapKill"); }
void gmMapSetupBlockData() { note("gmMapSetupBlockData"); }
void gmMapSetupLight() { note("gmMapSetupLight"); }
void gmMapFarCreate() { note("gmMapFarCreate"); }
void gmMapFarRelease() { note("gmMapFarRelease"); }
void gmMapFarClearObjects() { note("gmMapFarClearObjects"); }
void gmEvtMgrCreate() { note("gmEvtMgrCreate"); }
void gmEvtMgrKill() { note("gmEvtMgrKill"); }
void gmEvtSpawnStart() { note("gmEvtSpawnStart"); }
void gmEvtSpawnInView(int32_t mode) { note("gmEvtSpawnInView " + number(mode)); }
GM_OBJ_WORK* gmEvtSpawnByType(uint16_t type, FX32, FX32, uint16_t, uint8_t p0, uint8_t, uint8_t,
                              uint8_t, FX32) {
    // The type and the first parameter are logged; the position, flags and other parameters are
    // ignored. The null below tells the caller that no object was made.
    note("gmEvtSpawnByType " + number(type) + " " + number(p0));
    return nullptr;
}
void gmEvtLoadMapLists() { note("gmEvtLoadMapLists"); }
void gmEvtReleaseMapLists() { note("gmEvtReleaseMapLists"); }
void gmWaterSurfaceInit() {
    note("gmWaterSurfaceInit");
    // SetUp zeroes gmMainWork, so after this call the water level is 0xFFFF instead of 0.
    gmMainWork.waterLevel = 0xFFFF;
}
void gmWaterSurfaceKill() { note("gmWaterSurfaceKill"); }
void gmRingManagerCreate() { note("gmRingManagerCreate"); }
void gmRingKill() { note("gmRingKill"); }
void gmRingBuildModel() { note("gmRingBuildModel"); }
int gmRingModelIsReady() { return doubles.commonReady; }
void gmPadVibCreate() { note("gmPadVibCreate"); }
void gmPadVibKill() { note("gmPadVibKill"); }
void gmMsgRelease() { note("gmMsgRelease"); }
void gmFixMgrCreate() { note("gmFixMgrCreate"); }
void gmFixRelease() { note("gmFixRelease"); }
void gmFixLoadTextures() { note("gmFixLoadTextures"); }
int gmFixTexturesReady() { return doubles.commonReady; }
// The game code reads this state directly. SetUp sets it to empty, gmPauseMenuLoad moves it to
// whatever the test chose, and a test may then set it by hand to end the loading.
int32_t gmPauseMenuState = GM_PAUSE_MENU_EMPTY;
void gmPauseSetScreenHooks(const GM_PAUSE_SCREEN_HOOKS&) {}
// The screens the pause opens, which the game main registers for it.
void dmOptStart() {}
int dmOptIsDone() { return 1; }
void dmRankStart(void*) {}
int dmRankIsDone() { return 1; }
void gmPauseMenuLoad() {
    note("gmPauseMenuLoad");
    // With the state left at loading, a test can hold the load wait here after the loader has
    // finished.
    gmPauseMenuState = doubles.pauseStateAfterLoad;
}
void gmPauseMenuBuild() { note("gmPauseMenuBuild"); }
int gmPauseMenuIsReady() { return doubles.commonReady; }
int gmPauseMenuHasFiles() {
    // Any state other than empty or loading counts as having files.
    return gmPauseMenuState != GM_PAUSE_MENU_LOADING && gmPauseMenuState != GM_PAUSE_MENU_EMPTY;
}
void gmPauseMenuRelease() { note("gmPauseMenuRelease"); }
int32_t gmPauseMenuGetResult() { return doubles.pauseResult; }
void gmPauseMenuClose() { note("gmPauseMenuClose"); }
int gmPauseMenuCanOpen() { return doubles.pauseCanOpen; }
void gmPauseCreate() { note("gmPauseCreate"); }
void gmPauseKill() { note("gmPauseKill"); }
void gmEffRequestCommonSetBuild() { note("gmEffRequestCommonSetBuild"); }
int gmEffStepCommonSetBuild() { return doubles.commonReady; }
// bossBuildsDone answers for the zone, enemy, boss common and boss file set builds and for the
// model builds. A boss row therefore becomes ready in one go.
int gmEffStepZoneSetBuild() { return doubles.bossBuildsDone; }
int gmEffStepEnemySetBuild() { return doubles.bossBuildsDone; }
int gmEffStepBossCommonBuild() { return doubles.bossBuildsDone; }
// The counterpart for releases, shared with the boss file sets and the model releases.
int gmEffStepZoneSetRelease() { return doubles.bossReleasesDone; }
int gmEffStepBossFileSetBuild() { return doubles.bossBuildsDone; }
int gmEffStepBossFileSetRelease() { return doubles.bossReleasesDone; }
void gmEffResetBossFileSets() { note("gmEffResetBossFileSets"); }
void gmDecoInitHolder() { note("gmDecoInitHolder"); }
void gmDecoPostRelease() { note("gmDecoPostRelease"); }
void gmDecoSetupLight() { note("gmDecoSetupLight"); }
void gmLoadCreate(int32_t mode, uint16_t stage, const uint16_t* row) {
    // The row is read through its pointer here, so it must not be null.
    note("gmLoadCreate " + number(mode) + " " + number(stage) + " " + number(*row));
    // Keeps the pointer and not the number, so a test can check later that what it points at is
    // still there.
    doubles.loaderRow = row;
    doubles.loaderStatus = doubles.loaderFinishesAtOnce ? GM_LOAD_FINISHED : GM_LOAD_LOADING;
}
void gmLoadBbCreate(int32_t row) {
    note("gmLoadBbCreate " + number(row));
    // Shares the status with gmLoadCreate, so gmLoadGetStatus speaks for whichever loader was
    // started last. loaderRow is left as it was.
    doubles.loaderStatus = doubles.loaderFinishesAtOnce ? GM_LOAD_FINISHED : GM_LOAD_LOADING;
}
void gmLoadKill() {
    note("gmLoadKill");
    // A killed loader no longer reports finished, so a later wait can't take the old result for
    // its own.
    doubles.loaderStatus = GM_LOAD_NONE;
}
int gmLoadGetStatus() { return doubles.loaderStatus; }
void gmStageFreeCommonFiles() { note("gmStageFreeCommonFiles"); }
void gmStageFreeStageFiles() { note("gmStageFreeStageFiles"); }
void gmStageFreeEnemyFiles() { note("gmStageFreeEnemyFiles"); }
void gmStageRegisterLoadedFiles() { note("gmStageRegisterLoadedFiles"); }
void gmStageRegisterEnemyFiles() { note("gmStageRegisterEnemyFiles"); }
void gmStageClearModelQueue() { note("gmStageClearModelQueue"); }
int gmStageStepModelBuilds() { return doubles.bossBuildsDone; }
int gmStageStepModelReleases() { return doubles.bossReleasesDone; }
void gmStageBuildModels() { note("gmStageBuildModels"); }
int gmStageStepBuilds() { return doubles.stageBuilt; }
void gmStageBeginStageRelease() { note("gmStageBeginStageRelease"); }
void gmStageBeginCommonRelease() { note("gmStageBeginCommonRelease"); }
// The common and zone steps share releasesDone, so a test holds or lets go of both at once.
int gmStageStepCommonReleases() { return doubles.releasesDone; }
int gmStageStepZoneReleases() { return doubles.releasesDone; }

// The bosses' rows: row 2 has no register routine.
namespace {
void registerRow0() { note("register row 0"); }
void registerRow4() { note("register row 4"); }
void releaseRow0() { note("release row 0"); }
void releaseRow4() { note("release row 4"); }
}  // namespace
// Rows 0, 1 and 3 share one routine, so loading row 1 or 3 logs "register row 0". Row 4 has an
// entry of its own that tests can tell apart.
const GM_STAGE_PROC gmBossDataBuildTable[GM_BOSS_ROW_COUNT] = {registerRow0, registerRow0, nullptr,
                                                               registerRow0, registerRow4};
// Laid out like the build table, with the same null at row 2, so a caller has to check for null
// before it calls.
const GM_STAGE_PROC gmBossDataReleaseTable[GM_BOSS_ROW_COUNT] = {releaseRow0, releaseRow0, nullptr,
                                                                 releaseRow0, releaseRow4};
void gmBossFinalSetLight() { note("gmBossFinalSetLight"); }
int gmBossLiveBodies(GM_BOSS_BODY_STATUS*, int) { return 0; }
int gmBossLiveHands(FX32 (*)[2], int) { return 0; }

// The gimmicks.
void gmGmkBreakLandSetLights() { note("gmGmkBreakLandSetLights"); }
void gmGmkGearSetLight() { note("gmGmkGearSetLight"); }
void gmGmkSpineSetLight() { note("gmGmkSpineSetLight"); }
void gmGmkTpTurnReset() { note("gmGmkTpTurnReset"); }
void gmGmkSwitchClearTable() { note("gmGmkSwitchClearTable"); }
void gmGmkPPillarClearGroups() { note("gmGmkPPillarClearGroups"); }
void gmGmkDynamiteClearTable() { note("gmGmkDynamiteClearTable"); }

// The player: a real object that leaves the player table when it ends.
GM_OBJ_WORK* gmPlyCreate(int32_t kind, int32_t pad, int32_t playerNo) {
    // Logged before the switch is looked at, so a test sees the request even when no player is
    // made.
    note("gmPlyCreate " + number(kind) + " " + number(pad) + " " + number(playerNo));
    if (!doubles.createPlayer)
        return nullptr;
    // Allocated with the size of the player's work and not of a plain object, because the cast
    // below treats the same block as a GM_PLY_WORK.
    GM_OBJ_WORK* obj = objCreate(0, 0x1100, 0, sizeof(GM_PLY_WORK));
    if (obj == nullptr)
        return nullptr;
    obj->category = 1;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    auto* ply = reinterpret_cast<GM_PLY_WORK*>(obj);
    ply->kind = static_cast<uint8_t>(kind);
    // playerRelease finds the table entry through this number, so it has to be set before the
    // object can end.
    ply->playerNo = static_cast<uint8_t>(playerNo);
    // Takes the place of the object's own release routine. playerRelease therefore calls
    // objRelease itself, or the object's own clean-up would be left out.
    gsTaskSetRelease(playerRelease, obj->taskHeader);
    return obj;
}
void gmPlySetWait(GM_OBJ_WORK*) { note("gmPlySetWait"); }
void gmPlyEfTrailCreate() { note("gmPlyEfTrailCreate"); }
void gmPlyEfTrailKill() { note("gmPlyEfTrailKill"); }
void gmPlyPostEfCreate() { note("gmPlyPostEfCreate"); }
void gmPlyPostEfKill() { note("gmPlyPostEfKill"); }
void gmPlyModelBuild() { note("gmPlyModelBuild"); }
int gmPlyModelIsReady() { return doubles.commonReady; }

// The fixture.

void MainTest::SetUpTestSuite() {
    // The suite set-up runs for each suite built on this fixture and again on repeats, while the
    // heap and the main list are to be made once per process.
    static bool ready = false;
    if (!ready) {
        // 4 << 20 is 4,194,304 bytes.
        kyHeapInit(4 << 20);
        kyTaskListCreate(256, 64);  // the first list is the main list
        ready = true;
    }
}

void MainTest::SetUp() {
    // Taken before the test does anything, as the base for the comparison at the end of TearDown.
    allocsBefore = kyHeapGetAllocCount();
    // Puts the switches back to their defaults, empties the log and drops the onCall hook, which
    // may still refer to local variables of the test before.
    doubles = MainDoubles{};
    std::memset(&gsGameStatus, 0, sizeof(gsGameStatus));
    gsGameStatus.screenW = 1280.0f;
    gsGameStatus.screenH = 720.0f;
    gsGameStatus.livesCarried = 3;
    gsGameStatus.cutsceneStage = 0xFFFF;
    // Has to follow the memset above, which would wipe the save block again.
    gsSaveInitBlock(&gsGameStatus.save);
    std::memset(&gmMainWork, 0, sizeof(gmMainWork));
    gmPauseMenuState = GM_PAUSE_MENU_EMPTY;
    gsCurrentPad = 0;
    // Clears the current pad, so no button held in one test reaches the next.
    kyPad[0] = KY_PAD{};
}

void MainTest::TearDown() {
    KY_TASK_LIST* list = kyTaskGetMainList();
    kyTaskKillByGroup(list, 0, 0, 2);  // every task that has a group bit
    // The killed tasks get one more run before the list is reset, and the checks on the task
    // pointers come after it.
    kyTaskListRun(list);
    kyTaskListReset(list);
    // A restart keeps the resource table beyond the end of its act. The test has no next act to
    // take it over, so it is freed here and the pointer and count are cleared.
    if (gmObjKeptResTable != nullptr)
        kyHeapFree(gmObjKeptResTable);
    gmObjKeptResTable = nullptr;
    gmObjKeptResCount = 0;
    // Frees what the draw layer still holds, which would otherwise show up in the allocation count
    // below.
    kyDrawFreeAllNow();
    std::memset(&gmObjSys, 0, sizeof(gmObjSys));
    objHitRectReset();
    // Tasks that end must clear their global pointers. One left set would carry over into the next
    // test.
    EXPECT_EQ(gmLoadWaitTask, nullptr);
    EXPECT_EQ(gmUnloadWaitTask, nullptr);
    EXPECT_EQ(gmBossLoadTask, nullptr);
    EXPECT_EQ(gmBossReleaseTask, nullptr);
    EXPECT_EQ(kyHeapGetAllocCount(), allocsBefore) << "a block was not freed";
}

void MainTest::frame() {
    kyTaskListExecute(kyTaskGetMainList());
    // Raised after the tasks have run, so a hook called during a frame sees the number of frames
    // finished before it.
    frames++;
}

void MainTest::startAct(int stage, int playMode) {
    gsGameStatus.stageId = static_cast<uint16_t>(stage);
    gsGameStatus.playMode = playMode;
    // Both ends are included: stage 21 and stage 27 get the flag, stage 28 doesn't. The flag has
    // to be set before gmMainStart runs.
    if (stage >= 21 && stage <= 27)
        gsGameStatus.statusFlag |= GS_STATUS_SPECIAL_STAGE;
    gmMainStart();
    // postTask becomes set when the act's set-up is done, so the test goes on with a running act.
    ASSERT_TRUE(runUntil([] { return gmMainWork.postTask != nullptr; })) << "no set-up";
}

bool MainTest::runToNextScene(int max) {
    // Compares with the count at the call, so a request made earlier doesn't end the wait: from 1
    // it waits for 2.
    const int before = doubles.nextRequests;
    return runUntil([&] { return doubles.nextRequests > before; }, max);
}
