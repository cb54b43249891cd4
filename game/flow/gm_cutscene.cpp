/*
 * Plays a timed scene on its own stage, moving the player, a ship, a rocket and the camera from
 * one frame task. gmCutsceneStart sets the game status and enters the game main; gmCutsceneCreate
 * makes the task, whose script is a chain of step functions that each wait out a count, act and
 * name their successor. Steps hand ongoing work to two per-frame procedures: the player's in the
 * global gmCutscenePlyStep and the camera's in the work's camMove. A finish procedure, set by the
 * last step or by the start button, fades to black and then raises the flags that end the act.
 */
#include "game/flow/gm_cutscene.h"

#include "game/flow/gm_main.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_act_screen.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_fix.h"
#include "game/stage/gm_map_far.h"
#include "game/stage/gm_sound_stage.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/core/ur_fade.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_pad.h"

// Shared by the script steps, which fill it, and mainProc, which runs its proc each frame.
// Changing the proc leaves the other fields alone, so the rocket pointer stored by step0 is still
// there for step15.
GM_CUTSCENE_PLY_STEP gmCutscenePlyStep;

namespace {

constexpr uint32_t kPriority = 0x4810;
constexpr uint16_t kPauseLevel = 2;
constexpr uint16_t kStageCutscene = 29;
constexpr uint16_t kButtonStart = 0x10;
constexpr int32_t kBottomMargin = 64;
constexpr uint32_t kActive = 0x1;

GS_TASK_HEADER* task = nullptr;

// Positions and speeds hold 4096 units to a pixel, with y growing downwards: px(-4) as a speed is
// 16384 units upwards a frame.
constexpr FX32 px(int32_t pixels) { return pixels * 4096; }

GM_CUTSCENE_WORK* work(GS_TASK_HEADER* header) {
    return static_cast<GM_CUTSCENE_WORK*>(gsTaskGetWork(header));
}

GM_OBJ_WORK* playerObj() { return gmMainWork.player; }
GM_PLY_WORK* player() { return reinterpret_cast<GM_PLY_WORK*>(gmMainWork.player); }

// False without a player too, so code behind this test may use player() unchecked. The player
// procedures rely on that.
bool inCutsceneState() {
    const GM_PLY_WORK* p = player();
    return p != nullptr && p->stateId == GM_PLY_ST_CUTSCENE;
}

bool motionEnded(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MOTION_END) != 0; }

// The loop flag is written both ways after the change, so a looping motion does not pass its loop
// on to a one-shot one.
void motion(int32_t id, bool loop) {
    GM_OBJ_WORK* obj = playerObj();
    gmPlyChangeMotion(obj, id);
    if (loop)
        obj->dispFlags |= GM_DISP_LOOP;
    else
        obj->dispFlags &= ~GM_DISP_LOOP;
}

// ---- the player's parts of the steps ----

// A chain of motions, each started at the end of the one before; the last
// loops.
void plyChain(GM_CUTSCENE_PLY_STEP* step) {
    const GM_OBJ_WORK* obj = playerObj();
    // A negative next entry means the last motion is already playing, so the index stops before
    // the -1. With {92, 93, 94, 89, -1} it stops at 3, where 89 loops.
    if (step->chain == nullptr || step->chain[step->chainIndex + 1] < 0 || !motionEnded(obj))
        return;
    step->chainIndex += 1;
    motion(step->chain[step->chainIndex], step->chain[step->chainIndex + 1] < 0);
}

// A chain needs at least one motion before its -1. With a single one, as in {22, -1}, chain[1] is
// already negative and the motion loops from the start.
void startChain(const int16_t* chain) {
    GM_CUTSCENE_PLY_STEP& step = gmCutscenePlyStep;
    step.flags = kActive;
    step.proc = plyChain;
    step.chain = chain;
    step.chainIndex = 0;
    motion(chain[0], chain[1] < 0);
}

// A run at a ground speed for the countdown, then standing.
void plyRun(GM_CUTSCENE_PLY_STEP* step) {
    // The chain advances during the run as well, so the motions change while the speed is being
    // held.
    plyChain(step);
    GM_OBJ_WORK* obj = playerObj();
    if (step->word > 0) {
        obj->groundSpeed = step->speed;
        step->word -= 1;
    } else {
        obj->groundSpeed = 0;
    }
}

void startRun(const int16_t* chain, FX32 speed, int32_t frames) {
    startChain(chain);
    GM_CUTSCENE_PLY_STEP& step = gmCutscenePlyStep;
    step.proc = plyRun;
    step.speed = speed;
    step.word = frames;
    GM_OBJ_WORK* obj = playerObj();
    obj->moveFlags |= GM_MOVE_GROUND_MOTION;
    obj->groundSpeed = speed;
}

// The brake slides on by 10923 a frame for its countdown: 23, then 24 to its
// end, 25 once the slide is over, then standing.
void plyBrake(GM_CUTSCENE_PLY_STEP* step) {
    GM_PLY_WORK* p = player();
    GM_OBJ_WORK* obj = &p->obj;
    if (step->word > 0) {
        // 10923 is about 2.67 pixels; over the 30 frames that step1 asks for, the slide covers
        // about 80.
        obj->pos.x += 10923;
        step->word -= 1;
        if (p->motionId == 23 && motionEnded(obj))
            motion(24, false);
        // Tested after the change to 24, so on the last frame of the slide 25 wins, whichever
        // motion was playing.
        if (step->word == 0)
            motion(25, false);
    } else if (p->motionId == 25 && motionEnded(obj)) {
        motion(0, true);
    }
}

// The jump: 26, then 42 once it ends while falling.
void plyJump(GM_CUTSCENE_PLY_STEP*) {
    GM_PLY_WORK* p = player();
    if (p->motionId == 26 && motionEnded(&p->obj) && p->obj.vel.y > 0)
        motion(42, true);
}

// On the rocket: the cue after 90 frames, then 87 and 88 in turn; the
// rocket's climb stops above y = -200.
void plyRocket(GM_CUTSCENE_PLY_STEP* step) {
    GM_PLY_WORK* p = player();
    // The word stays at 0 after the cue and fails the first test from then on, so the sound plays
    // once.
    if (step->word > 0 && --step->word == 0)
        gsSoundPlaySe(nullptr, "Rocket");
    // Both motions are started without looping, because it is the end of one that starts the
    // other.
    if ((p->motionId == 87 || p->motionId == 88) && motionEnded(&p->obj))
        motion(p->motionId == 88 ? 87 : 88, false);
    GM_OBJ_WORK* rocket = step->rocket;
    if (rocket != nullptr && rocket->pos.y < px(-200)) {
        rocket->vel.y = 0;
        rocket->accel.y = 0;
        rocket->work1 = 0;
    }
}

// Leaves chain, speed and rocket as they were; plyRocket needs the rocket to survive this call.
void setPlyStep(GM_CUTSCENE_PLY_PROC proc, int32_t word) {
    gmCutscenePlyStep.flags = kActive;
    gmCutscenePlyStep.proc = proc;
    gmCutscenePlyStep.word = word;
}

// ---- the script ----

constexpr int16_t kRunChain[] = {22, -1};
constexpr int16_t kChain2[] = {92, 93, 94, 89, -1};
constexpr int16_t kChain4[] = {95, 96, 89, -1};
constexpr int16_t kChain5[] = {99, 100, 89, -1};
constexpr int16_t kChain7[] = {97, 98, -1};
constexpr int16_t kChain8[] = {19, 20, 21, -1};
constexpr int16_t kChain9[] = {90, 91, -1};

// Counts the step's frames; true in the frame the count reaches 0.
bool due(GM_CUTSCENE_WORK* w) {
    if (w->count > 0)
        w->count -= 1;
    return w->count <= 0;
}

void next(GM_CUTSCENE_WORK* w, GM_CUTSCENE_STEP step, int32_t frames) {
    w->step = step;
    w->count = frames;
}

// Casts the object pointer back to the whole ship, which holds only while the object is the ship's
// first member. Callers check w->ship for null first.
GM_CUTSCENE_SHIP* ship(GM_CUTSCENE_WORK* w) { return reinterpret_cast<GM_CUTSCENE_SHIP*>(w->ship); }

void shipBlend(GM_CUTSCENE_WORK* w, int32_t shipMotion, int32_t partMotion);

void step17(GM_CUTSCENE_WORK* w) {
    if (!due(w))
        return;
    gmCamOffsetDrift(&w->camMove);
    // Ends the script, but the player's procedure and the drift go on under the fade. The finish
    // procedure has its turn before the step in mainProc, so the fade starts on the next frame.
    w->step = nullptr;
    w->finish = gmCutsceneFinish;
}

// The lift-off shake: every 5th frame of the last 120, weaker each time.
void step16(GM_CUTSCENE_WORK* w) {
    if (!due(w)) {
        // From a count of 150 the first shake comes at 115, since 120 itself fails the test, and
        // the last at 5: 23 shakes, from 8192 down to 6388.
        if (w->count < 120 && w->count % 5 == 0) {
            gmCamSetQuake(0, w->camMove.shake, 0);
            w->camMove.shake -= 82;
        }
        return;
    }
    gmCamMoveTo(0, &w->camMove, px(4370), px(150), 0, 0, px(-500), -123, 140);
    next(w, step17, 140);
}

void step15(GM_CUTSCENE_WORK* w) {
    if (!due(w))
        return;
    GM_OBJ_WORK* obj = playerObj();
    GM_OBJ_WORK* rocket = gmCutscenePlyStep.rocket;
    motion(88, false);
    setPlyStep(plyRocket, 90);
    if (rocket != nullptr) {
        rocket->dispFlags &= ~GM_DISP_HIDDEN;
        // The rocket takes the player's position before the player becomes its child; from then on
        // the rocket carries the player, held at the parent offset.
        rocket->pos = obj->pos;
        rocket->accel.x = 4;
        rocket->accel.y = -123;
        rocket->work1 = -0x8000;
        obj->parent = rocket;
        obj->objFlags |= GM_OBJ_FOLLOW_PARENT;
        obj->parentOffset = GM_OBJ_VEC{px(31), px(-30), px(4)};
        obj->angle.y = 0x8000;
        static constexpr int32_t kKinds[4] = {4, 4, 5, 6};
        static constexpr GM_OBJ_VEC kOffsets[4] = {
            {px(25), 0, 0}, {px(-25), 0, 0}, {0, 0, 0}, {0, px(-16), 0}};
        for (int i = 0; i < 4; ++i)
            gmCutsceneRocketFlame(rocket, kKinds[i], kOffsets[i]);
    }
    w->camMove.shake = 8192;
    next(w, step16, 150);
}

void step14(GM_CUTSCENE_WORK* w) {
    if (!due(w))
        return;
    GM_OBJ_WORK* obj = playerObj();
    gmPlyLand(obj, 0);
    motion(26, false);
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_ON_GROUND) | 0x8090;
    // Starts the jump by hand, 2 pixels right and 4 up a frame. plyJump waits for the vertical
    // speed to turn positive before it changes the motion.
    obj->vel.x = px(2);
    obj->vel.y = px(-4);
    gsSoundPlaySe(nullptr, "Jump");
    gmPlyJumpEffect(obj);
    gmPlySpinEffectOn(obj);
    setPlyStep(plyJump, 0);
    next(w, step15, 80);
}

void step13(GM_CUTSCENE_WORK* w) {
    if (!due(w))
        return;
    startRun(kChain8, 8192, 30);
    // The 260 frames span the waits of the next three steps, 30 + 80 + 150, so this path ends just
    // before step16 starts another.
    gmCamMoveTo(0, &w->camMove, px(4370), px(1068), 0, 0, 0, 0, 260);
    next(w, step14, 30);
}

void step12(GM_CUTSCENE_WORK* w) {
    if (!due(w))
        return;
    // Starts from wherever the drift of step11 left the offset and brings it back to 0, replacing
    // the drift's procedure.
    gmCamMoveTo(205, &w->camMove, px(4190), px(1068), 205, 0, 0, -614, 40);
    next(w, step13, 60);
}

void step11(GM_CUTSCENE_WORK* w) {
    if (!due(w))
        return;
    gmCamOffsetDrift(&w->camMove);
    next(w, step12, 60);
}

void step10(GM_CUTSCENE_WORK* w) {
    if (!due(w))
        return;
    gmCamMoveTo(41, &w->camMove, px(4800), px(268), 0, px(45), px(-500), -152, 135);
    next(w, step11, 135);
}

void step9(GM_CUTSCENE_WORK* w) {
    if (!due(w))
        return;
    startChain(kChain9);
    if (GM_OBJ_WORK* s = w->ship) {
        gmCutsceneShipPath(s, s->pos.x, s->pos.y, px(4900), px(118), 164, -164, 135);
        gmCutsceneShipEffect(s, 4);
    }
    next(w, step10, 5);
}

void step8(GM_CUTSCENE_WORK* w) {
    if (!due(w))
        return;
    startRun(kChain8, 5461, 30);
    next(w, step9, 30);
}

void step7(GM_CUTSCENE_WORK* w) {
    if (!due(w))
        return;
    startChain(kChain7);
    if (w->ship != nullptr)
        gmCutsceneShipMove(w->ship, px(4270), px(1053), 40, 318);
    next(w, step8, 20);
}

void step6(GM_CUTSCENE_WORK* w) {
    if (!due(w))
        return;
    if (GM_OBJ_WORK* s = w->ship) {
        shipBlend(w, 10, 14);
        gmCutsceneShipMove(s, s->pos.x, s->pos.y, 80, 45);
        ship(w)->endMotion = 1;
    }
    next(w, step7, 80);
}

void step5(GM_CUTSCENE_WORK* w) {
    if (!due(w))
        return;
    startChain(kChain5);
    if (w->ship != nullptr) {
        shipBlend(w, 0, 0);
        gmCutsceneShipMove(w->ship, px(4180), px(1043), 80, 204);
        ship(w)->bob = 1;
    }
    next(w, step6, 80);
}

void step4(GM_CUTSCENE_WORK* w) {
    if (!due(w))
        return;
    startChain(kChain4);
    next(w, step5, 60);
}

void step3(GM_CUTSCENE_WORK* w) {
    if (!due(w))
        return;
    if (w->ship != nullptr) {
        shipBlend(w, 9, 13);
        gmCutsceneShipMove(w->ship, px(4280), px(1018), 120, -15);
        ship(w)->endMotion = 1;
    }
    next(w, step4, 120);
}

void step2(GM_CUTSCENE_WORK* w) {
    if (!due(w))
        return;
    startChain(kChain2);
    gmCutscenePlyStep.word = 100;
    next(w, step3, 100);
}

void step1(GM_CUTSCENE_WORK* w) {
    if (!due(w))
        return;
    GM_OBJ_WORK* obj = playerObj();
    gmPlyLand(obj, 0);
    motion(23, false);
    gsSoundPlaySe(nullptr, "Brake");
    gmPlyBrakeDustEffect(obj);
    gmPlyBrakeSmokeEffect(obj);
    // Cleared here because plyRun would do so only on the frame after its countdown, and this step
    // replaces it on that very frame.
    obj->groundSpeed = 0;
    setPlyStep(plyBrake, 30);
    if (w->ship != nullptr)
        gmCutsceneShipMove(w->ship, px(4280), px(1038), 110, -281);
    next(w, step2, 30);
}

// The super form's glow does not follow the player while the player's flag
// 0x40000 holds it in place.
void superGlowState(GM_OBJ_WORK* glow) {
    const GM_PLY_WORK* p = player();
    if (p == nullptr)
        return;
    if (p->plyFlags & 0x40000)
        glow->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
    else
        glow->objFlags |= GM_OBJ_FOLLOW_PARENT;
}

void emptyPlayerState(GM_PLY_WORK*) {}

void step0(GM_CUTSCENE_WORK* w) {
    // A skip in this very frame has started the closing fade already; the
    // opening fade would take its place and the play would end on white.
    if (w->finish == nullptr)
        urFadeStart(0, 1, 255, 255, 255, 255, 255, 255, 255, 0, 60.0f);
    // The reset comes before the rocket is stored; the other way round it would wipe the pointer.
    gmCutscenePlyStep = {};
    gmCutscenePlyStep.rocket = gmCutsceneRocketCreate();
    GM_PLY_WORK* p = player();
    if (p != nullptr) {
        GM_OBJ_WORK* obj = &p->obj;
        gmPlyChangeState(obj, GM_PLY_ST_CUTSCENE);
        gmPlyClearRide(obj);
        gmPlyLand(obj, 0);
        obj->moveFlags |= 0x80000;
        // Set after the state change so that it replaces whatever procedure that installed. The
        // player's own state logic then does nothing, and gmCutscenePlyStep alone drives the
        // scene.
        p->stateProc = emptyPlayerState;
        gmPlyTopSpeedEffect(obj);
        gmPlyTopSpeedDustEffect(obj);
        gmPlyTopSpeedTrailEffect(obj);
        if (p->plyFlags & GM_PLY_FLAG_SUPER) {
            if (GM_OBJ_WORK* glow = gmEffCreate(3, obj))
                glow->stateProc = superGlowState;
        }
        obj->pos.x = px(3240);
        obj->pos.y = px(1138);
        startRun(kRunChain, 19275, 170);
        w->ship = gmCutsceneShipCreate(obj->pos.x, obj->pos.y);
    }
    if (w->ship != nullptr) {
        gmCutsceneShipPath(w->ship, px(3540), px(1018), px(4250), px(1018), 0, 0, 150);
        gmCutsceneShipEffect(w->ship, 0);
    }
    // Must precede gmCamMoveTo, which works out its speed from the current position: from x = 3470
    // to 4190 in 170 frames is about 4.2 pixels a frame.
    gmCamMoveInit(&w->camMove);
    gmCamMoveTo(0, &w->camMove, px(4190), px(1068), 0, 0, 0, 0, 170);
    gmSoundPlayStageMusic();
    next(w, step1, 170);
}

void shipBlend(GM_CUTSCENE_WORK* w, int32_t shipMotion, int32_t partMotion) {
    GM_CUTSCENE_SHIP* s = ship(w);
    gmCutsceneObjMotion(&s->obj, shipMotion, true);
    gmCutsceneObjMotion(s->part, partMotion, true);
}

bool startPressed() {
    for (const KY_PAD& pad : kyPad) {
        if (pad.repeat & kButtonStart)
            return true;
    }
    return false;
}

// Keeps the player above the map's bottom.
void keepAboveBottom() {
    GM_OBJ_WORK* obj = playerObj();
    if (obj == nullptr)
        return;
    // With a map 1280 pixels high the limit is y = 1216; a player below it is put back there and
    // stopped.
    const FX32 bottom = px(gmMainWork.mapColl.pixelHeight - kBottomMargin);
    if (obj->pos.y > bottom) {
        obj->pos.y = bottom;
        obj->vel.x = obj->vel.y = 0;
    }
}

void mainProc(GS_TASK_HEADER* header) {
    GM_CUTSCENE_WORK* w = work(header);
    // The null test keeps a second press from restarting a fade that is already running.
    if (startPressed() && w->finish == nullptr)
        w->finish = gmCutsceneFinish;
    if (w->finish != nullptr)
        w->finish(w);
    if (w->step != nullptr)
        w->step(w);
    // Runs after the step, so a procedure takes effect in the same frame the script sets it.
    if (inCutsceneState() && gmCutscenePlyStep.proc != nullptr)
        gmCutscenePlyStep.proc(&gmCutscenePlyStep);
    keepAboveBottom();
    OBJ_CAMERA_WORK* camera = objCameraGet(0);
    // Asked again here because step0 puts the player into the state during this same frame. Once
    // the player leaves the state, the path stops and the camera is let go.
    if (inCutsceneState()) {
        if (camera != nullptr)
            camera->flags |= OBJ_CAMERA_HOLD;
        if ((w->camMove.flags & kActive) && w->camMove.proc != nullptr)
            w->camMove.proc(&w->camMove);
    } else if (camera != nullptr) {
        camera->flags &= ~OBJ_CAMERA_HOLD;
    }
}

void release(GS_TASK_HEADER* header) {
    // Clears the pointer only if it still refers to this task, so that the end of an old task
    // cannot drop a newer one.
    if (task == header)
        task = nullptr;
}

}  // namespace

void gmCutsceneStart(void*) {
    GS_GAME_STATUS& s = gsGameStatus;
    s.statusFlag &= ~(GS_STATUS_ACT_CLEARED | GS_STATUS_CHECKPOINT_RESTART | GS_STATUS_TIME_OUT |
                      GS_STATUS_STAGE_LOADED | GS_STATUS_CHECKPOINT_TIME_OVER);
    s.lastRings = s.lastScore = s.lastClearTime = 0;
    s.stageId = kStageCutscene;
    s.playerKind = 0;
    s.playMode = 3;
    // Carried around gmMainStart so that this one flag survives whatever the start does to the
    // flags.
    const uint32_t kept = gmMainWork.flags & GM_MAIN_NEXT_STAGE_WINDOW;
    gmMainStart();
    gmMainWork.flags |= kept;
}

void gmCutsceneCreate() {
    gmMainWork.flags |= GM_MAIN_CUTSCENE;
    if (GM_FIX_WORK* hud = gmFixGetWork())
        hud->flags |= GM_FIX_HIDDEN;
    task = gmActTaskCreate("CUTSCENE_MAIN", mainProc, release, kPauseLevel, kPriority,
                           sizeof(GM_CUTSCENE_WORK));
    if (task == nullptr)
        return;
    work(task)->step = step0;
}

void gmCutsceneKill() {
    GS_TASK_HEADER* header = task;
    task = nullptr;
    gsTaskKill(header);
    gmMainWork.flags &= ~GM_MAIN_CUTSCENE;
}

GM_CUTSCENE_WORK* gmCutsceneWork() { return task != nullptr ? work(task) : nullptr; }

void gmCutsceneFinish(GM_CUTSCENE_WORK* w) {
    // Black from alpha 0 to 255 over 32 frames. Swapping the procedure right away makes this call
    // happen once per fade.
    urFadeStart(0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 32.0f);
    w->finish = gmCutsceneWaitFade;
}

void gmCutsceneWaitFade(GM_CUTSCENE_WORK*) {
    // Raises both flags itself, the same way after a full play and after a skip. It stays
    // installed and repeats this each frame, which changes nothing further.
    if (urFadeIsDone())
        gmMainWork.flags |= GM_MAIN_ACT_CLEARED | GM_MAIN_RESULT_DONE;
}

// ---- camera paths ----

void gmCamMoveInit(GM_CAM_MOVE* move) {
    *move = {};
    move->pos.x = px(3470);
    move->pos.y = px(1068);
    // The warp adds the eye's 50 in front of the plane again.
    const OBJ_CAMERA_WORK* camera = objCameraGet(0);
    move->pos.z = camera != nullptr ? zuFloatToInt((camera->pos.z - 50.0f) * 4096.0f) : 0;
}

void gmCamMoveTo(FX32 accX, GM_CAM_MOVE* move, FX32 x, FX32 y, FX32 accY, FX32 offsetX,
                 FX32 offsetY, FX32 offsetAccY, int32_t frames) {
    // Guards the divisions below; the move already in progress is left untouched.
    if (frames <= 0)
        return;
    const FX32 h = frames * 4096;
    // gmCamMoveStep adds the acceleration before it moves, so n frames add acc * n(n + 1) / 2.
    // Taking that off the distance leaves what the starting speed must cover. For step16, 140
    // frames give t = 9870, and -123 * 9870 is about -296 pixels of the -500 wanted, so the speed
    // supplies the other -204.
    const int32_t t = frames * (frames + 1) / 2;
    move->acc = GM_OBJ_VEC{accX, accY, 0};
    move->vel.x = gsFxDiv(x - accX * t - move->pos.x, h);
    move->vel.y = gsFxDiv(y - accY * t - move->pos.y, h);
    move->vel.z = 0;
    move->offsetAcc[0] = 0;
    move->offsetAcc[1] = offsetAccY;
    move->offsetVel.x = gsFxDiv(offsetX - move->offset.x, h);
    move->offsetVel.y = gsFxDiv(offsetY - offsetAccY * t - move->offset.y, h);
    move->offsetVel.z = 0;
    move->flags |= kActive;
    move->frames = frames;
    move->proc = gmCamMoveStep;
}

// The velocity changes before the position, as the sum in gmCamMoveTo assumes; swapping them would
// miss the target. Nothing snaps to the target at the end, so any rounding of the speeds remains.
void gmCamMoveStep(GM_CAM_MOVE* move) {
    move->vel.x += move->acc.x;
    move->vel.y += move->acc.y;
    move->vel.z += move->acc.z;
    move->pos.x += move->vel.x;
    move->pos.y += move->vel.y;
    move->pos.z += move->vel.z;
    gmCamWarpTo(move->pos.x, move->pos.y, move->pos.z);
    gmCamOffsetStep(move);
    move->frames -= 1;
    if (move->frames > 0)
        return;
    // Clearing the flag stops mainProc from calling the path again. Position and offset are kept,
    // as the next path starts from them.
    move->flags &= ~kActive;
    move->vel = move->acc = GM_OBJ_VEC{0, 0, 0};
    move->offsetVel = GM_OBJ_VEC{0, 0, 0};
    move->offsetAcc[0] = move->offsetAcc[1] = 0;
}

void gmCamOffsetStep(GM_CAM_MOVE* move) {
    move->offsetVel.x += move->offsetAcc[0];
    move->offsetVel.y += move->offsetAcc[1];
    move->offset.x += move->offsetVel.x;
    move->offset.y += move->offsetVel.y;
    move->offset.z += move->offsetVel.z;
    if (GM_MAP_FAR_HOLDER* far = gmMapFarHolder) {
        far->offsetX = static_cast<float>(move->offset.x) / 4096.0f;
        // The sign flips because offsets here grow downwards: an offset of px(-500) becomes +500
        // for the far map.
        far->offsetY = -static_cast<float>(move->offset.y) / 4096.0f;
        far->offsetZ = static_cast<float>(move->offset.z) / 4096.0f;
    }
}

// Has no frame count and runs until gmCamMoveTo installs another procedure. At about a tenth of a
// pixel a frame, the 60 frames of step11 take the offset from 45 pixels to about 39.
void gmCamOffsetDrift(GM_CAM_MOVE* move) {
    move->flags |= kActive;
    move->offsetAcc[0] = move->offsetAcc[1] = 0;
    move->offsetVel.x = -409;
    move->offsetVel.y = 0;
    move->proc = gmCamOffsetStep;
}
