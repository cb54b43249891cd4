/*
 * Runs one play of a stage from its start to the choice of the next scene. gmMainStart sizes the
 * view, builds the object system and hands over to a load or rebuild wait; gmMainSetup then
 * creates the managers, the player and the per-frame tasks. From there gmMainPostMain judges each
 * frame whether the play goes on, pauses, shows its result or ends. An ending selects the exit
 * first, then tears the play down and starts one of the two unload waits. The flags in gmMainWork
 * drive these decisions, while gsGameStatus carries what must outlive the play, such as the
 * checkpoint restart and the lives.
 */
#include "game/flow/gm_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/demo/dm_option.h"
#include "game/enemy/gm_boss.h"
#include "game/flow/gm_clear_demo.h"
#include "game/flow/gm_cutscene.h"
#include "game/flow/gm_ending.h"
#include "game/flow/gm_load_wait.h"
#include "game/flow/gm_over.h"
#include "game/flow/gm_sstage.h"
#include "game/flow/gm_start_demo.h"
#include "game/flow/gs_game.h"
#include "game/gimmick/gm_gimmick.h"
#include "game/include/gm_obj_coll_block.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/online/dm_rank.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_deco.h"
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
#include "game/stage/gm_stage_zone.h"
#include "game/stage/gm_water.h"
#include "game/system/core/gs_save.h"
#include "game/system/core/gs_seq.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_effobj.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/morwell/source/library/ky_trail.h"
#include "library/zu/zu_matrix.h"
#include "platform/crt/crt.h"

// A checkpoint restart keeps this work as it stands; any other start zeroes it in gmMainWorkInit.
GM_MAIN_WORK gmMainWork;
uint32_t gmRandSeed = 0;

// A linear congruential step that relies on unsigned wrap at 32 bits; from state 0 it gives
// 1013904223. Multiplier and increment are both odd, so the lowest bit merely alternates: callers
// should draw from the higher bits.
uint32_t gmRandStep() {
    gmRandSeed = gmRandSeed * 1663525u + 1013904223u;
    return gmRandSeed;
}

namespace {

// The view of a play is this share of the screen, in pixels.
constexpr float kViewScale = 0.29972595f;

// The layer keys of the end-of-frame plan's entries 0-13; the 2D layer is
// flushed after every entry but the first two.
constexpr int32_t kLayerPlan[14] = {1, 2, 3, 5, 11, 12, 0, 9, 4, 8, 7, 13, 10, 6};

// Every set-up clears these, a restart at a checkpoint (which keeps the work)
// too: there the goal lies ahead again, so its pass is cleared with them.
constexpr uint32_t kSetupClearedFlags =
    0x3FE | GM_MAIN_STAGE_HELD | GM_MAIN_SUPER_USED | GM_MAIN_GOAL_PASSED | GM_MAIN_BOSS_LOADING |
    GM_MAIN_BOSS_RELEASING | GM_MAIN_SUPER_AT_GOAL | GM_MAIN_CHECKPOINT_RESUMED;

constexpr uint32_t kFreezeObjFlags = 0x80082;
constexpr uint32_t kFreezeMoveFlags = GM_MOVE_NO_TERRAIN | GM_MOVE_NO_POST;

constexpr int16_t kStageFinal = 16;

GS_GAME_STATUS& status() { return gsGameStatus; }

bool isSpecialStage() { return (status().statusFlag & GS_STATUS_SPECIAL_STAGE) != 0; }

bool isTimeAttack() { return status().playMode == 1; }

bool isLive(const GM_OBJ_WORK* obj) { return !(obj->objFlags & (GM_OBJ_DEAD | GM_OBJ_KILL)); }

// A play without a player (playerKind -1) never counts as dead. The cast relies on the object work
// lying at the start of the player work.
bool playerIsDead() {
    const GM_OBJ_WORK* player = gmMainWork.player;
    return player != nullptr &&
           (reinterpret_cast<const GM_PLY_WORK*>(player)->plyFlags & GM_PLY_FLAG_DEAD);
}

void emptyFrameHook() {}
void emptyObjHook(GM_OBJ_WORK*) {}

// The terrain step of objects without their own.
void defaultCollide(GM_OBJ_WORK* obj) {
    // Last frame's contacts are dropped first, so an object that has moved off another does not
    // keep pointing at it.
    obj->rideObj = nullptr;
    obj->sideObj = nullptr;
    objCollideStep(obj);
}

// The direction is normalised before use, so callers may pass any non-zero length: (-1, -1, -1)
// becomes about -0.577 on each axis. A null copy sets the light alone. The copy holds direction
// and colour but not the intensity.
void setLight(int slot, GM_MAIN_LIGHT* copy, float intensity, const ZUS_VECTOR& dir) {
    static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    ZUS_VECTOR unit;
    zuNormalizeVector(&unit, &dir);
    const float d[3] = {unit.x, unit.y, unit.z};
    objSetLight(slot, kWhite, intensity, d);
    if (copy != nullptr) {
        std::memcpy(copy->dir, d, sizeof(copy->dir));
        std::memcpy(copy->colour, kWhite, sizeof(copy->colour));
    }
}

// The next-stage window shows over a cleared screen of the stage's colour.
void setClearColourTask(KY_TCB* task) {
    const uintptr_t* words = static_cast<const uintptr_t*>(kyTaskGetWork(task));
    const uint8_t white[4] = {255, 255, 255, 255};
    const uint8_t black[4] = {0, 0, 0, 255};
    kyDrawSetClearColor(words[0] != 0 ? white : black);
}

// A missing record and a record without a result count the same.
bool stageZeroHasNoRecord() {
    const GS_STAGE_RECORD* record = gsSaveFindActRecord(&status().save, 0);
    return record == nullptr || !gsSaveActRecordHasResult(record);
}

// Gives the lives back and forgets the play's progress before the act
// starts again with its data kept.
void clearProgressForRestart() {
    // With the checkpoint flag gone, the next gmMainStart zeroes gmMainWork, so the lives have to
    // travel through livesCarried. This runs after leaveForRetry, whose teardown leaves the lives
    // in the work untouched.
    status().statusFlag &= ~(GS_STATUS_ACT_CLEARED | GS_STATUS_CHECKPOINT_RESTART |
                             GS_STATUS_TIME_OUT | GS_STATUS_CHECKPOINT_TIME_OVER);
    status().livesCarried = gmMainWork.lives;
    status().lastRings = 0;
    status().lastScore = 0;
    status().lastClearTime = 0;
}

// Ends the play keeping the stage data: every stage but the final one keeps
// its resource table and ends its objects now; the final stage releases its
// boss data first.
void leaveForRetry() {
    gmMainTeardown();
    if (status().stageId != kStageFinal) {
        gmObjSys.flags |= GM_SYS_KEEP_RES_TABLE;
        objKillAll();
    }
    gmUnloadObjWaitCreate();
}

void leaveForGood() {
    gmMainTeardown();
    gmUnloadWaitCreate();
}

// The death, once the player has lain dead for 120 frames.
void actOnDeath() {
    GM_MAIN_WORK& w = gmMainWork;
    // A time attack takes no life; the play stays up behind the retry menu until
    // GM_MAIN_RESULT_DONE is set.
    if (isTimeAttack()) {
        gmClearDemoRetryMenuCreate();
        return;
    }
    // The last life ends the game: 1 becomes 0 and the game-over screen starts, while 3 becomes 2
    // and the act is retried. The clamp below keeps a count that was already 0 from going
    // negative.
    w.lives -= 1;
    if (w.lives <= 0) {
        w.lives = 0;
        w.flags |= GM_MAIN_GAME_OVER;
        gmOverMgrCreate(0);
        gmSoundPlayGameOverJingle();
        return;
    }
    // This flag makes gmMainStart skip gmMainWorkInit, so the lives, the checkpoint number and its
    // time survive into the next set-up.
    status().statusFlag |= GS_STATUS_CHECKPOINT_RESTART;
    w.flags |= GM_MAIN_RETRY;
    // A time over with lives left shows its own screen, and playEnds then waits for
    // GM_MAIN_OVER_DONE. Other deaths just fade out, and playEnds waits for that fade.
    if (w.flags & GM_MAIN_TIME_OVER) {
        w.flags |= GM_MAIN_GAME_OVER;
        gmOverMgrCreate(1);
    } else {
        urFadeStartPreset(1, 0, 15.0f);
    }
}

// Tells whether the play may be left now. A flag such as GM_MAIN_RETRY or GM_MAIN_ACT_CLEARED is
// not enough by itself: the fade or screen that belongs to it has to finish first.
bool playEnds() {
    const uint32_t f = gmMainWork.flags;
    if (isTimeAttack())
        return (f & GM_MAIN_RESULT_DONE) != 0;
    if (f & GM_MAIN_OVER_DONE)
        return true;
    // The time-over case is kept out because no fade is started for it; a finished fade from
    // earlier would otherwise cut its screen short.
    if (!(f & (GM_MAIN_OVER_DONE | GM_MAIN_TIME_OVER)) && (f & GM_MAIN_RETRY) && urFadeIsDone())
        return true;
    return (f & GM_MAIN_ACT_CLEARED) && (f & GM_MAIN_RESULT_DONE);
}

// With QUARN_TEST_PLAY_TRACE naming a file, every frame of a stage but the
// paused ones appends one line of the play's state to it (frame since the
// set-up, play flags, time, lives, the player's position, state, rings and
// score, the camera, in a special stage the maze's rotation, then for each
// live boss body its type, life and state),
// so that two runs of one script can be compared line by line.
FILE* playTraceFile = nullptr;
// Counts written lines, not elapsed frames, so a pause leaves no gap in the numbering.
int32_t playTraceFrame = 0;

void playTraceStart() {
    const char* path = std::getenv("QUARN_TEST_PLAY_TRACE");
    if (path == nullptr)
        return;
    // The file stays open across plays; each further set-up adds a new "stage" line and numbers
    // its frames from 0 again.
    if (playTraceFile == nullptr)
        playTraceFile = std::fopen(path, "a");
    if (playTraceFile == nullptr)
        return;
    playTraceFrame = 0;
    std::fprintf(playTraceFile, "stage %d\n", status().stageId);
    std::fflush(playTraceFile);
}

void playTraceLine() {
    const GM_MAIN_WORK& w = gmMainWork;
    // Frames under the pause menu hold the play still and last as long as
    // its loads take: they are left out.
    if (playTraceFile == nullptr || (w.flags & GM_MAIN_PAUSED))
        return;
    std::fprintf(playTraceFile, "%d fl %08x t %d l %d", playTraceFrame++, w.flags, w.playTime,
                 w.lives);
    if (const auto* p = reinterpret_cast<const GM_PLY_WORK*>(w.player))
        std::fprintf(playTraceFile, " p %d %d st %d r %d s %d", p->obj.pos.x, p->obj.pos.y,
                     p->stateId, p->rings, p->score);
    ZUS_VECTOR cam = {};
    objCameraGetPosition(&cam, 0);
    std::fprintf(playTraceFile, " c %.2f %.2f", cam.x, cam.y);
    if (isSpecialStage())
        std::fprintf(playTraceFile, " a %u", static_cast<unsigned>(w.stageAngle));
    GM_BOSS_BODY_STATUS bodies[4];
    const int count = gmBossLiveBodies(bodies, 4);
    for (int i = 0; i < count; ++i)
        std::fprintf(playTraceFile, " boss %d life %d state %d at %d %d", bodies[i].type,
                     bodies[i].life, bodies[i].state, bodies[i].x, bodies[i].y);
    // Hand positions follow the bodies, up to four of them, so a line's length varies with what is
    // alive.
    FX32 hands[4][2];
    const int handCount = gmBossLiveHands(hands, 4);
    for (int i = 0; i < handCount; ++i)
        std::fprintf(playTraceFile, " hand %d %d", hands[i][0], hands[i][1]);
    std::fputc('\n', playTraceFile);
    // Flushing each line keeps the trace complete up to the last frame if the program stops
    // abruptly.
    std::fflush(playTraceFile);
}

}  // namespace

// An id out of range gives 0, which callers cannot tell from a real zone 0; gmMainSetupLights
// would light such a stage as zone 0.
int32_t gmMainStageZone(int32_t stageId) {
    if (stageId < 0 || stageId >= GM_STAGE_COUNT)
        return 0;
    return gmStageZoneKind[stageId];
}

namespace {

// QUARN_TEST_PLAY_SEED=N: each act's set-up restarts the C library's random
// numbers from N before the play's random state is drawn, so that a test's
// play does not depend on how many numbers the screens before it drew while
// their files loaded.
void restartRandomForTests() {
    const char* seed = std::getenv("QUARN_TEST_PLAY_SEED");
    if (seed == nullptr)
        return;
    char* end = nullptr;
    const unsigned long value = std::strtoul(seed, &end, 10);
    // The whole text must be a number: "12a" stops at the "a" and is refused rather than read as
    // 12. A refused value leaves the random numbers running as they were.
    if (end == seed || *end != '\0') {
        std::fprintf(stderr, "QUARN_TEST_PLAY_SEED: \"%s\" is not a number; not used\n", seed);
        return;
    }
    srand(static_cast<unsigned>(value));
}

}  // namespace

void gmMainWorkInit() {
    std::memset(&gmMainWork, 0, sizeof(gmMainWork));
    // A play needs at least one life, so a carried count of 0 starts with 1.
    gmMainWork.lives = status().livesCarried > 0 ? status().livesCarried : 1;
    restartRandomForTests();
    // Must follow the test restart above, or the seed would not depend on it. The product is
    // truncated: a rand() of 16384 gives 16383.5 and so 16383. With a RAND_MAX of 2^31 - 1 the
    // result still fits 32 bits.
    gmRandSeed = static_cast<uint32_t>(static_cast<float>(rand()) * (1.0f / 32768.0f) * 32767.0f);
}

void gmMainStart() {
    gsScreenHandOverClear();
    if (!(status().statusFlag & GS_STATUS_CHECKPOINT_RESTART))
        gmMainWorkInit();

    const float screenW = status().screenW;
    const float screenH = status().screenH;
    // The casts drop the fraction: a screen of 1920 by 1080 gives a view of 575 by 323.
    const int16_t viewH = static_cast<int16_t>(screenH * kViewScale);
    const int16_t viewW = static_cast<int16_t>(screenW * kViewScale);
    objSetTerrainHooks(
        GM_OBJ_TERRAIN_HOOKS{gmMapObjectCollide, gmMapCommitCollisionList, gmMapForgetCollInfo});
    gmPauseSetScreenHooks(
        GM_PAUSE_SCREEN_HOOKS{dmOptStart, dmOptIsDone, dmRankStart, dmRankIsDone});
    objSystemInit(viewH, viewW, screenH, screenH);
    gmObjSys.rangeW = viewW;
    gmObjSys.rangeH = viewH;
    objResTableCreate(GM_RES_SLOT_COUNT);

    objEffectServerCreate(5);
    kyTrailInit();
    kyEffObjInit();

    for (int i = 0; i < 14; ++i)
        objSetLayerPlan(i, kLayerPlan[i], i >= 2 ? 1 : 0);
    kyAnim2DResetHighWater();

    // Both waits lead to the same gmMainSetup; they differ only in whether the stage's data have
    // to be read again.
    if (status().statusFlag & GS_STATUS_STAGE_LOADED)
        gmRebuildWaitCreate();
    else
        gmLoadWaitCreate();
}

void gmMainSetupLights() {
    const int32_t stage = status().stageId;
    const int32_t zone = gmMainStageZone(stage);
    float* ambient = gmObjSys.env.ambient;
    if (stage == 2 || stage == 3 || stage == 29) {
        ambient[0] = 1.0f;
        ambient[1] = 0.0f;
        ambient[2] = 0.0f;
    } else {
        // Stage 14 is kept dark: its ambient drops to 0.1 here and its first light to 0.8 below,
        // while the second light stays at full strength.
        const float a = stage == 14 ? 0.1f : 0.8f;
        ambient[0] = ambient[1] = ambient[2] = a;
    }

    const ZUS_VECTOR dir = zone == 3 ? ZUS_VECTOR{-0.95f, 0.25f, -1.0f} : ZUS_VECTOR{-1, -1, -1};
    setLight(0, &gmMainWork.light0, stage == 14 ? 0.8f : 1.0f, dir);
    setLight(1, &gmMainWork.light1, 1.0f, dir);

    gmMapSetupLight();
    switch (zone) {
        case 0: gmGmkBreakLandSetLights(); break;
        case 3:
            gmGmkGearSetLight();
            gmGmkSpineSetLight();
            break;
        case 4:
            gmBossFinalSetLight();
            gmDecoSetupLight();
            break;
        // This replaces the second light set above. With no copy passed, gmMainWork.light1 keeps
        // the earlier direction.
        case 5: setLight(1, nullptr, 1.0f, ZUS_VECTOR{-0.4f, -0.4f, -1.0f}); break;
        default: break;
    }
}

// Builds the play once the stage data are in memory. Flags and counters are reset first, then come
// tasks, object hooks and lights, then the state resumed from a checkpoint, and only then the
// managers, the player and the controller for the kind of play.
void gmMainSetup() {
    GM_MAIN_WORK& w = gmMainWork;
    gsSeqTrace("stage %d set up", status().stageId);
    playTraceStart();
    gmPadVibCreate();
    // Read before the flags are cleared, since the checkpoint branch further down still needs to
    // know how the last play ended.
    const bool timeOver = (w.flags & GM_MAIN_TIME_OVER) != 0;
    if (timeOver)
        w.playTime = 0;
    w.flags &= ~kSetupClearedFlags;
    w.deathTimer = 0;
    w.stageAngle = 0;
    // -1 means that no boss row is held, which gmBossDataIdle and gmBossDataIsLoaded rely on.
    w.bossRow = -1;

    // The work keeps both handles so that gmMainTeardown can end the tasks. This one is created
    // without a main function; the other runs gmMainPostMain every frame.
    w.preTask = gsTaskCreate("GM_MAIN_PRE", 5, nullptr, nullptr, 0, 0, GM_MAIN_PRE_PRIORITY, 0);
    w.postTask =
        gsTaskCreate("GM_MAIN_POST", 5, gmMainPostMain, nullptr, 0, 0, GM_MAIN_POST_PRIORITY, 0);

    gmObjSys.worldScale = GM_OBJ_VEC{0x3333, 0x3333, 0x3333};
    gmObjSys.flags = GM_SYS_FLAGS_STAGE;
    gmObjSys.hookFrameBegin = emptyFrameHook;
    gmObjSys.hookFrameEnd = nullptr;
    gmObjSys.hookCollide = defaultCollide;
    gmObjSys.hookBeforeMove = emptyObjHook;
    gmObjSys.hookAfterLast = emptyObjHook;
    gmObjSys.hookAfterHit = gmObjRegisterHitRects;

    gmMainSetupLights();

    if (status().statusFlag & GS_STATUS_CHECKPOINT_RESTART) {
        w.playTime = w.checkpointTime;
        // Checkpoint number 0 means a restart from the beginning, so earlier hits are forgotten.
        // From a later checkpoint hitTaken stays as it was.
        if (w.checkpointNo == 0) {
            w.flags &= ~GM_MAIN_CHECKPOINT_RESUMED;
            w.hitTaken = 0;
        } else {
            w.flags |= GM_MAIN_CHECKPOINT_RESUMED;
            if (timeOver)
                status().statusFlag |= GS_STATUS_CHECKPOINT_TIME_OVER;
        }
    }

    gmMapMainCreate();
    gmMapFarCreate();
    gmDecoInitHolder();
    gmWaterSurfaceInit();
    w.waterLevel = 0xFFFF;

    gmPlyEfTrailCreate();
    gmPlyPostEfCreate();
    gmFixMgrCreate();
    gmCamInitStageCameras();
    gmRingManagerCreate();
    gmEvtMgrCreate();
    gmEvtSpawnStart();
    // Kind -1 makes a play without a player, which is why users of w.player test it for null.
    if (status().playerKind != -1)
        w.player = gmPlyCreate(status().playerKind, gsCurrentPad, 0);
    gmEvtSpawnInView(1);

    if (isSpecialStage())
        gmSoundPlayStageMusic();
    // The play clock stands still until GM_MAIN_TIMER_ON is set again, while the frame count runs
    // from the first frame.
    w.flags &= ~GM_MAIN_TIMER_ON;
    w.flags |= GM_MAIN_FRAME_COUNT_ON;

    if (isSpecialStage()) {
        gmSpecialCtrlCreate();
    } else if (status().playMode == 2) {
        gmEndingCtrlCreate();
    } else if (status().playMode == 3) {
        gmCutsceneCreate();
    } else {
        // While the title card is up the player is put into its wait state.
        if (w.flags & GM_MAIN_TITLE_CARD) {
            gmStartDemoSetHold(0);
            if (w.player != nullptr)
                gmPlySetWait(w.player);
        }
        if (status().stageId == 14)
            gmEvtSpawnByType(376, 0, 0, 0, 90, 0, 0, 0, 0);
    }
}

// The order of the checks matters: a death is counted first, then the end of the play is tested,
// and only a play that goes on reaches the clock and the pause. Each branch that leaves returns or
// comes last, because the teardown kills this very task and the stage's managers with it.
void gmMainPostMain(GS_TASK_HEADER*) {
    GM_MAIN_WORK& w = gmMainWork;
    // Traced before anything below changes the state, so a line shows the time and lives as they
    // were before this frame's count.
    playTraceLine();

    if (playerIsDead() && w.deathTimer < GM_MAIN_DEATH_FRAMES && !(w.flags & GM_MAIN_PAUSED)) {
        if (w.deathTimer == 0)
            gsSeqTrace("player: dead");
        // Once the timer reaches the limit the condition above fails, so actOnDeath runs once per
        // death; the next set-up puts the timer back to 0. A paused frame does not count.
        w.deathTimer = objTimerUp(w.deathTimer);
        if (w.deathTimer >= GM_MAIN_DEATH_FRAMES)
            actOnDeath();
    }

    if (playEnds()) {
        // The exit has to be selected before either leave function, because the unload task they
        // start requests the next scene.
        gmMainChooseExit();
        // A death after the goal leaves by the clear's exit, not the retry:
        // the act is then released in full, as every way to another act is.
        const bool retry =
            (w.flags & GM_MAIN_RETRY) && (isTimeAttack() || !(w.flags & GM_MAIN_ACT_CLEARED));
        if (retry) {
            leaveForRetry();
            // A time attack begins again from nothing. An ordinary retry keeps its checkpoint flag
            // and work, so it must not be cleared here.
            if (isTimeAttack())
                clearProgressForRestart();
        } else {
            leaveForGood();
        }
        return;
    }

    // A pad number past the last pad ends the play at once through exit 5. A negative number does
    // not: it goes on below as a pad with nothing pressed.
    if (gsCurrentPad >= KY_PAD_COUNT) {
        gsSeqSelectExit(5);
        urFadeStartPreset(3, 0, 1.0f);
        leaveForGood();
        return;
    }

    // GM_MAIN_ACT_CLEARED stays set while the result is shown, so the second flag keeps the result
    // from being created again every frame.
    if ((w.flags & GM_MAIN_ACT_CLEARED) && !(w.flags & GM_MAIN_RESULT_STARTED)) {
        status().statusFlag |= GS_STATUS_ACT_CLEARED;
        gmClearDemoCreate();
        w.flags |= GM_MAIN_RESULT_STARTED;
    }

    // An ordinary stage counts its time up; a special stage counts the time left down and stops at
    // 0.
    if (w.flags & GM_MAIN_TIMER_ON) {
        if (!isSpecialStage())
            w.playTime += 1;
        else if (w.playTime > 0)
            w.playTime -= 1;
    }
    if (w.flags & GM_MAIN_FRAME_COUNT_ON)
        w.frameCount += 1;

    // The lower bound is tested here and the upper one was ruled out above, so the index stays
    // inside kyPad.
    const uint16_t pressed = gsCurrentPad >= 0 ? kyPad[gsCurrentPad].pressed : 0;
    // A suspended program opens the pause menu just as the start button does, and only when the
    // menu may open.
    if (((pressed & KY_PAD_START) || w.suspended) && gmPauseMenuCanOpen()) {
        gmPauseCreate();
        return;
    }

    if (w.flags & GM_MAIN_PAUSE_QUIT) {
        // GM_MAIN_PAUSE_QUIT must still be set here, since gmMainChooseExit uses it to decide that
        // the menu's choice counts. The menu's result is also read before the teardown closes the
        // menu.
        gmMainChooseExit();
        w.flags &= ~GM_MAIN_PAUSE_QUIT;
        if (gmPauseMenuGetResult() == GM_PAUSE_RESTART) {
            leaveForRetry();
            clearProgressForRestart();
        } else {
            leaveForGood();
        }
    }
}

// Gives 1 when stages 3, 7, 11 and 15 all have a result and message 5 is still unseen. Once that
// message is marked as seen the answer stays 0, so gmMainChooseExit no longer takes exit 6.
int gmMainAllBossActsCleared() {
    GS_SAVE_DATA* save = &status().save;
    if (gsSaveIsMsgSeen(save->progress, 5))
        return 0;
    static constexpr int32_t kBossActs[] = {3, 7, 11, 15};
    for (int32_t stage : kBossActs) {
        const GS_STAGE_RECORD* record = gsSaveFindActRecord(save, stage);
        if (record == nullptr || !gsSaveActRecordHasResult(record))
            return 0;
    }
    return 1;
}

// The first matching case wins: a quit from the pause menu outranks everything, then come time
// attack, a cleared act, a retry and finally a lost game. A cleared act that meets none of the
// inner cases keeps exit 0.
void gmMainChooseExit() {
    const uint32_t f = gmMainWork.flags;
    const int32_t stage = status().stageId;
    int exit = 0;
    if (f & GM_MAIN_PAUSE_QUIT) {
        const int32_t choice = gmPauseMenuGetResult();
        // Any choice other than stage select or title, the restart included, runs the act again
        // through exit 1.
        exit = choice == GM_PAUSE_STAGE_SELECT ? 0 : choice == GM_PAUSE_TITLE ? 4 : 1;
    } else if (isTimeAttack()) {
        exit = (f & GM_MAIN_RETRY) ? 1 : stageZeroHasNoRecord() ? 4 : 0;
    } else if (f & GM_MAIN_ACT_CLEARED) {
        if (f & GM_MAIN_SPECIAL_RING) {
            exit = 3;
        } else if (stage == kStageFinal) {
            exit = 2;
        } else if (status().playMode != 3 && gmMainAllBossActsCleared()) {
            exit = 6;
            // 0xFFFF marks the field as unset, and a stage already stored is kept. Clearing stage
            // 7 as the last missing boss act stores 7 and takes exit 6.
            if (status().cutsceneStage == 0xFFFF)
                status().cutsceneStage = static_cast<uint16_t>(stage);
        } else if (f & GM_MAIN_NEXT_STAGE_WINDOW) {
            exit = 7;
            kyDrawPushCallbackData(setClearColourTask, 0, isSpecialStage() ? 1 : 0);
        }
    } else if (f & GM_MAIN_RETRY) {
        exit = 1;
    } else {
        // Reached after a game over: a player with no result on stage 0 gets exit 4, others exit
        // 0.
        exit = stageZeroHasNoRecord() ? 4 : 0;
    }
    gsSeqSelectExit(exit);
}

// Ends everything gmMainSetup created, but not the stage data, which the unload task started next
// deals with. Lives, checkpoint values and the retry and clear flags stay in the work, because a
// checkpoint restart and clearProgressForRestart read them afterwards.
void gmMainTeardown() {
    GM_MAIN_WORK& w = gmMainWork;
    gmPadVibKill();
    // Skipped when the play ends because the pad number lies past the last pad.
    if (gsCurrentPad < KY_PAD_COUNT) {
        kyPadVibrate(gsCurrentPad, 0, 0);
        kyPadSetVibrationEnabled(gsCurrentPad, 0);
    }
    gsTaskKill(w.preTask);
    // The handles are cleared because the work may be kept for a restart and would otherwise hold
    // pointers to dead tasks.
    w.preTask = nullptr;
    gsTaskKill(w.postTask);
    w.postTask = nullptr;
    kyTrailKillGroup(1);
    gmPlyEfTrailKill();
    kyEffObjReset();
    gmPlyPostEfKill();
    gmObjSys.hookFrameBegin = nullptr;
    objMarkAllDead();
    objCameraKill();
    gmMapKill();
    gmFixRelease();
    if (gmPauseMenuState == GM_PAUSE_MENU_OPEN)
        gmPauseMenuClose();
    gmPauseKill();
    gmRingKill();
    gmSoundExit();
    gmMapFarClearObjects();
    gmMapFarRelease();
    gmDecoPostRelease();
    gmWaterSurfaceKill();
    gmEvtMgrKill();
    objEffectServerKill();
    gmClearDemoKill();
    gmOverMgrKill();
    gmMsgRelease();
    gmSpecialCtrlKill();
    // These flags go with their controllers, as a work kept for a restart would carry them into
    // the next play.
    w.flags &= ~(GM_MAIN_SPECIAL_WON | GM_MAIN_SPECIAL_GOAL | GM_MAIN_SPECIAL_TIME_UP);
    gmEndingCtrlKill();
    w.flags &= ~GM_MAIN_ENDING_CTRL;
    gmCutsceneKill();
    w.flags &= ~GM_MAIN_CUTSCENE;
    gmStartDemoKill();
    w.flags &= ~GM_MAIN_TITLE_CARD;
}

int gmBossDataIdle() {
    return gmMainWork.bossRow == -1 && !(gmMainWork.flags & GM_MAIN_BOSS_LOADING) ? 1 : 0;
}

// Row -1 asks for any row. With row 2 held, asking for 2 or -1 gives 1 and asking for 3 gives 0. A
// row being released no longer counts, even while bossRow still names it.
int gmBossDataIsLoaded(int32_t row) {
    const GM_MAIN_WORK& w = gmMainWork;
    if (w.bossRow == -1 || (w.flags & GM_MAIN_BOSS_RELEASING))
        return 0;
    return row == -1 || row == w.bossRow ? 1 : 0;
}

// Bit n of the mask selects category n, so 0x6 freezes and hides categories 1 and 2. Categories
// above 30 are passed over, which keeps the shift in range and leaves bit 31 without effect.
void gmFreezeObjectKinds(uint32_t mask) {
    for (GM_OBJ_WORK* obj = gmObjSys.head; obj != nullptr; obj = obj->next) {
        if (!isLive(obj) || obj->category > 30 || !((mask >> obj->category) & 1))
            continue;
        obj->moveFlags |= kFreezeMoveFlags;
        obj->dispFlags |= GM_DISP_HIDDEN;
        obj->objFlags |= kFreezeObjFlags;
    }
}

// Only the drawing stops; unlike gmFreezeObjectKinds this leaves the movement and object flags
// alone.
void gmHideAllObjects() {
    for (GM_OBJ_WORK* obj = gmObjSys.head; obj != nullptr; obj = obj->next) {
        if (isLive(obj))
            obj->dispFlags |= GM_DISP_HIDDEN;
    }
}

// Set as hookAfterHit by gmMainSetup. Hit rectangles are registered wherever the object is, but
// its collision block only when the block has an owner and the object is within its view margins,
// so a block far off the screen is not solid.
void gmObjRegisterHitRects(GM_OBJ_WORK* obj) {
    for (uint32_t i = 0; obj->rects != nullptr && i < obj->rectCount; ++i)
        objHitRectRegisterOwned(&obj->rects[i], obj);
    GM_OBJ_COLL_BLOCK* block = obj->collBlock;
    if (block != nullptr && block->owner != nullptr &&
        !objIsOutOfView(obj->pos.x, obj->pos.y, obj->viewMargin, obj->viewLeft, obj->viewTop,
                        obj->viewRight, obj->viewBottom))
        gmMapRegisterObjectCollision(block);
}
