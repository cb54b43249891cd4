// The zone-3 boss: its data, the spawner, and the body's state machine with
// the chase, the arena entry, the centre-and-attack cycle of pillar
// patterns, the hit handling, the defeat and the escape.
#include "game/enemy/gm_boss3.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/enemy/gm_boss_link.h"
#include "game/enemy/gm_boss_node.h"
#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_pillar_f.h"
#include "game/gimmick/gm_gmk_scroll_area.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_state.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_map.h"
#include "game/stage/gm_pad_vib.h"
#include "game/stage/gm_play_hooks.h"
#include "game/stage/gm_sound_stage.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"
#include "library/zu/zu_math.h"

// Builds the boss's models and runs the boss from spawn to escape. The spawner waits for the
// models, makes body and part, links them, and keeps the life count. The body then goes through
// states with gmBoss3SetState, which calls the old state's exit and the new state's entry; the
// entry installs a stateRoutine, and routines hand over to one another. gmBoss3BodyDefend only
// records hits as bits in bodyFlag, and bodyMain turns them into a flash or the defeat state. At
// the end of the escape the body sets GM_BOSS3_SPAWN_FLOWN, and the spawner removes it.
GM_OBJ_MODEL* gmBoss3ModelSet = nullptr;
int32_t gmBoss3ModelCount = 0;

namespace {

constexpr FX32 kPx = 4096;
constexpr int32_t kFinalStage = 16;
constexpr uint32_t kModelOptionB = 4;
constexpr int32_t kMotionTable = 64;
constexpr int32_t kMatMotionTable = 16;
// One eighth per step, so a blend takes eight steps.
constexpr float kBlendStep = 0.125f;
// In units of 65536 to a turn, 0x2AAA is 60 degrees and 0xD555 is 300, which is -60: the two
// facings mirror each other around yaw 0.
constexpr uint16_t kYawRight = 0x2AAA;
constexpr uint16_t kYawLeft = 0xD555;
constexpr float kTurnFrames = 60.0f;
constexpr uint16_t kPlayerClass = 1;
// Request and running bit are cleared together, so a request still pending cannot start the effect
// after the stop.
constexpr uint32_t kTravelBits = GM_BOSS3_TRAVEL | GM_BOSS3_REQ_TRAVEL;

GM_BOSS3_BODY_WORK* bodyOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_BOSS3_BODY_WORK*>(obj); }
GM_BOSS3_SPAWNER_WORK* spawnerOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_BOSS3_SPAWNER_WORK*>(obj);
}
GM_BOSS3_SPAWNER_WORK* liveSpawner(GM_OBJ_WORK* spawner) {
    return gmBoss3IsLive(spawner) ? spawnerOf(spawner) : nullptr;
}

bool facingLeft(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MIRROR_X) != 0; }
void speedsZero(GM_OBJ_WORK* obj) {
    obj->vel = GM_OBJ_VEC{};
    obj->accel = GM_OBJ_VEC{};
}
void yawByFacing(GM_BOSS3_BODY_WORK* b) {
    b->targetYaw = facingLeft(&b->com.obj) ? kYawLeft : kYawRight;
}
void cue(const char* name) { gsSoundPlaySe(nullptr, name); }
void vibrate(uint16_t priority, uint16_t level, float frames) {
    gmPadVibStart(1, priority, level, level, frames, 0.0f, 0.0f, 0.0f);
}
// Only asks for the travel state; bodyMain makes the effect and turns the request into
// GM_BOSS3_TRAVEL.
void travelOn(GM_BOSS3_BODY_WORK* b) { b->bodyFlag |= GM_BOSS3_REQ_TRAVEL; }
void travelOff(GM_BOSS3_BODY_WORK* b) { b->bodyFlag &= ~kTravelBits; }
void routine(GM_BOSS3_BODY_WORK* b, GM_OBJ_PROC proc) { b->stateRoutine = proc; }
GM_OBJ_WORK* pillars() { return gmBoss3FindPillarCtrl(); }

// True only when both the count and the ready flag of each needed model are right. The build is
// queued, so a set that exists may still be unfinished.
bool setUsable() {
    if (gmBoss3ModelSet == nullptr || gmBoss3ModelCount < GM_BOSS3_ANIM_OBJS)
        return false;
    for (int32_t i = 0; i < GM_BOSS3_ANIM_OBJS; ++i)
        if (!(gmBoss3ModelSet[i].flags & GM_MODEL_READY))
            return false;
    return true;
}

void* bossArchive() {
    void* archive = gmStageFiles.bossArchive;
    if (archive == nullptr || !objResCheckArchive(archive, gmStageFiles.bossArchiveSize))
        return nullptr;
    return archive;
}

// The captured node 2, null until the model has drawn once.
bool nodeCaptured(GM_BOSS3_BODY_WORK* b) {
    const float* m = gmSnmGetMatrix(&b->snm, GM_BOSS3_NODE);
    return m != nullptr && m[15] != 0.0f;
}

// ---- effects on node 2 ----

void placeOnNode(GM_OBJ_WORK* fx) {
    GM_OBJ_WORK* parent = fx->parent;
    if (parent == nullptr)
        return;
    GM_BOSS3_BODY_WORK* b = bodyOf(parent);
    if (nodeCaptured(b))
        gmBossSetEffectToNode(fx, &b->snm.capture, b->captureIdx, nullptr);
}
void nodeEffectMain(GM_OBJ_WORK* fx) {
    placeOnNode(fx);
    if (fx->dispFlags & GM_DISP_MOTION_END)
        fx->objFlags |= GM_OBJ_DEAD;
}
// The travel effect stops emitting once the body's travel bit is clear.
void travelEffectMain(GM_OBJ_WORK* fx) {
    placeOnNode(fx);
    // The bit must be set before the effect is made, as nodeEffect runs this procedure once during
    // creation and would otherwise stop it there.
    if (fx->parent != nullptr && !(bodyOf(fx->parent)->bodyFlag & GM_BOSS3_TRAVEL))
        objEffectStop(fx);
    if (fx->dispFlags & GM_DISP_MOTION_END)
        fx->objFlags |= GM_OBJ_DEAD;
}
GM_OBJ_WORK* nodeEffect(GM_BOSS3_BODY_WORK* b, int32_t kind, float dz, GM_OBJ_PROC main) {
    GM_OBJ_WORK* fx = gmEffCreateBossEffect(kind, &b->com.obj);
    if (fx == nullptr)
        return nullptr;
    // The procedure places the effect on the node, so the ordinary parent follow is turned off.
    fx->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
    if (fx->effect != nullptr)
        fx->effect->offset.z += dz;
    fx->stateProc = main;
    // Run once here so the effect is already on its node before its first regular run.
    main(fx);
    return fx;
}
void moveEffectZ(GM_OBJ_WORK* fx, float dz) {
    if (fx != nullptr && fx->effect != nullptr)
        fx->effect->offset.z += dz;
}

// ---- spawner ----

void spawnerIdle(GM_OBJ_WORK*) {}

void spawnerFinalEnd(GM_OBJ_WORK* obj) {
    GM_BOSS3_SPAWNER_WORK* s = spawnerOf(obj);
    // The boss data goes only after the last counted child has been released, since the children
    // may still use it.
    if (s->childCount > 0)
        return;
    s->com.eneFlag |= GM_ENE_DESTROYED;
    obj->objFlags |= GM_OBJ_DEAD;
    gmPlayBossDataRelease(2);
    gmGmkScrollAreaSpawnFree(14);
    if (GM_OBJ_WORK* ctrl = pillars())
        gmBoss3LowerExitShutter(ctrl);
    obj->stateProc = spawnerIdle;
}

// The body reports its flight off screen through the flag and the spawner does the removal. In the
// final stage it goes on to release the data; elsewhere it just stays idle.
void spawnerEndWait(GM_OBJ_WORK* obj) {
    GM_BOSS3_SPAWNER_WORK* s = spawnerOf(obj);
    if (!(s->spawnFlag & GM_BOSS3_SPAWN_FLOWN))
        return;
    if (gmBoss3IsLive(s->bodyObj))
        s->bodyObj->objFlags |= GM_OBJ_KILL;
    s->bodyObj = nullptr;
    obj->stateProc = gmBoss3InFinalStage() ? spawnerFinalEnd : spawnerIdle;
}

void spawnerLinkWait(GM_OBJ_WORK* obj) {
    GM_BOSS3_SPAWNER_WORK* s = spawnerOf(obj);
    if (!gmBoss3IsLive(s->bodyObj))
        return;
    // Both animation slots must be filled. gmBoss3SetMotion drives body and part together, so the
    // body is held in bodyStart until this passes.
    for (GM_OBJ_WORK* o : bodyOf(s->bodyObj)->animObj)
        if (o == nullptr)
            return;
    s->spawnFlag |= GM_BOSS3_SPAWN_LINKED;
    obj->stateProc = spawnerEndWait;
}

GM_OBJ_WORK* spawnChild(GM_BOSS3_SPAWNER_WORK* s, uint16_t type) {
    return gmBossSpawnChild(&s->com.obj, &s->childCount, type);
}

void spawnerStart(GM_OBJ_WORK* obj) {
    GM_BOSS3_SPAWNER_WORK* s = spawnerOf(obj);
    // In the final stage the boss's data is loaded separately, so the spawner tries again on each
    // run until it is there.
    if (gmBoss3InFinalStage() && !gmPlayBossDataIsLoaded(2))
        return;
    if (gmBoss3ModelSet == nullptr || gmBoss3ModelCount < GM_BOSS3_ANIM_OBJS) {
        // The test is repeated on each run, so named keeps the message from being printed more
        // than once.
        if (!s->named)
            std::fprintf(stderr, "gmBoss3: the boss's model set has %d of its 2 models; no boss\n",
                         gmBoss3ModelSet != nullptr ? gmBoss3ModelCount : 0);
        s->named = 1;
        return;
    }
    if (!setUsable())
        return;  // still building
    // The body comes first because the part takes it as its parent.
    GM_OBJ_WORK* body = spawnChild(s, GM_BOSS3_TYPE_BODY);
    if (body == nullptr) {
        std::fprintf(stderr, "gmBoss3: no body could be made\n");
        // A failed creation is not tried again.
        obj->stateProc = spawnerIdle;
        return;
    }
    GM_BOSS3_BODY_WORK* b = bodyOf(body);
    body->parent = obj;
    b->spawner = obj;
    // Slot 0 is the body and slot 1 the part, the order of the columns in a motion row and of the
    // bits in the skip mask.
    b->animObj[0] = body;
    s->bodyObj = body;
    if (GM_OBJ_WORK* part = spawnChild(s, GM_BOSS3_TYPE_PART)) {
        part->parent = body;
        reinterpret_cast<GM_BOSS3_PART_WORK*>(part)->spawner = obj;
        b->animObj[1] = part;
    }
    obj->stateProc = spawnerLinkWait;
}

// ---- body: states ----

using StateProc = void (*)(GM_BOSS3_BODY_WORK*);

// Turns only when the target lies behind the body; a target at the same x keeps the facing.
void faceTargetStart(GM_BOSS3_BODY_WORK* b, FX32 targetX) {
    GM_OBJ_WORK* obj = &b->com.obj;
    if (facingLeft(obj) && targetX > obj->pos.x)
        gmBoss3TurnStart(b, 1);
    else if (!facingLeft(obj) && targetX < obj->pos.x)
        gmBoss3TurnStart(b, 0);
}
void moveBy(GM_BOSS3_BODY_WORK* b, int32_t px) {
    GM_OBJ_WORK* obj = &b->com.obj;
    gmBoss3MoveStart(b, GM_OBJ_VEC{obj->pos.x + px * kPx, obj->pos.y, obj->pos.z});
}
bool moveAndTurnDone(GM_BOSS3_BODY_WORK* b) {
    // Both steps are called before either result is tested. Joined in one condition, a running
    // turn would keep the move from advancing.
    const int32_t turnLeft = gmBoss3TurnStep(b);
    const int32_t moveLeft = gmBoss3MoveStep(b);
    return turnLeft <= 0 && moveLeft <= 0;
}
bool motionEnded(GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MOTION_END) != 0; }
// Counts first, then tests: 180 gives true on the 180th call, and a start value of zero or less
// gives true on the first.
bool countedDown(GM_BOSS3_BODY_WORK* b) { return --b->countdown <= 0; }

// State 1: intro.
void introLeave(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    gmBoss3TurnStep(b);
    // The body must be 64 beyond the view before the chase begins, so the change of state is not
    // seen.
    if (!objIsOutOfView(obj->pos.x, obj->pos.y, 64, obj->viewLeft, obj->viewTop, obj->viewRight,
                        obj->viewBottom))
        return;
    gmGmkScrollAreaSpawnFree(4);
    gmBoss3SetState(b, 2);
}
void introCount(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    yawByFacing(b);
    if (!countedDown(b))
        return;
    gmBoss3SetMotion(b, 1, 0);
    obj->moveFlags &= ~GM_MOVE_NO_POST;
    // The motion, the travel request and the turn start together; introLeave then has to step the
    // turn on each run.
    travelOn(b);
    gmBoss3TurnStart(b, 1);
    routine(b, introLeave);
}
// The 180-run count does not start until the scroll area is active, however long that takes.
void introWait(GM_OBJ_WORK* obj) {
    if (gmMainWork.flags & GM_MAIN_SCROLL_AREA)
        routine(bodyOf(obj), introCount);
}
void enter1(GM_BOSS3_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    // The boss cannot be hit or targeted during the intro; exit1 takes back both this and the
    // homing flag.
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    gmBoss3SetMotion(b, 0, 1);
    yawByFacing(b);
    b->com.eneFlag |= GM_ENE_NO_HOMING_TARGET;
    b->countdown = 180;
    routine(b, introWait);
}
void exit1(GM_BOSS3_BODY_WORK* b) {
    b->com.obj.objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    b->com.eneFlag &= ~GM_ENE_NO_HOMING_TARGET;
}

// State 2: chase.
void chaseStep(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    // A speed of 0 (a waypoint holds the body) keeps the facing.
    if ((!facingLeft(obj) && obj->vel.x < 0) || (facingLeft(obj) && obj->vel.x > 0))
        gmBoss3TurnStart(b, facingLeft(obj) ? 1 : 0);
    // gmBoss3TurnStart flips the facing flag at once, so the condition above is false on the next
    // run and the turn is not started over.
    gmBoss3TurnStep(b);
    // The user word is the signal to end the chase and go into the arena.
    if (obj->userFlags != 0)
        gmBoss3SetState(b, 3);
}
void enter2(GM_BOSS3_BODY_WORK* b) {
    gmBoss3SetMotion(b, 1, 0);
    travelOn(b);
    routine(b, chaseStep);
}
void exitTravel(GM_BOSS3_BODY_WORK* b) { travelOff(b); }

// State 3: arena entry.
void arenaClose(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    if (!motionEnded(obj))
        return;
    if (GM_OBJ_WORK* ctrl = pillars())
        gmGmkShutterFClearHold(ctrl);
    gmBoss3SetState(b, 4);
    // Takes back the wide span and the zoom that arenaWait sets on narrow screens. It runs on wide
    // screens too, where the zoom target is simply 1.0.
    gmMapWideSpanOff();
    gmCamSetZoom(1.0f, 0.0045f);
}
// The shutters are raised only after the turn, and arenaClose waits for motion 2 to end before it
// goes on to the attack state.
void arenaTurn(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    if (gmBoss3TurnStep(b) > 0)
        return;
    gmBoss3SetMotion(b, 2, 0);
    if (GM_OBJ_WORK* ctrl = pillars())
        gmGmkShutterFRaise(ctrl);
    routine(b, arenaClose);
}
void arenaWait(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    // The view test comes before the count, so the 120 runs pass only while the body is in view.
    if (objIsOutOfView(obj->pos.x, obj->pos.y, 0, obj->viewLeft, obj->viewTop, obj->viewRight,
                       obj->viewBottom))
        return;
    if (!countedDown(b))
        return;
    if (gsGameStatus.screenW < 1280.0f) {
        gmMapWideSpanOn();
        gmCamSetZoom(0.73f, 0.0045f);
    }
    gmBoss3TurnStart(b, 0);
    gmBoss3SetMotion(b, 1, 0);
    if (!gmBoss3InFinalStage())
        gmSoundPlayBoss2Music();
    routine(b, arenaTurn);
}
// Also the first state in the final stage, where intro and chase are skipped. Facing, yaw and move
// flags are therefore set here and not taken over from an earlier state.
void enter3(GM_BOSS3_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    obj->dispFlags &= ~GM_DISP_MIRROR_X;
    b->targetYaw = kYawRight;
    gmBoss3SetMotion(b, 1, 0);
    obj->moveFlags &= ~GM_MOVE_NO_POST;
    travelOff(b);
    b->countdown = 120;
    // Replaces gmBoss3ChaseMove: from here on the speed is no longer scaled by the boss's life.
    obj->postProc = objMoveStep;
    routine(b, arenaWait);
}

// State 4: centre and attack.
float pillarFactor() { return gmBoss3InFinalStage() ? 53.333f : 80.0f; }
// Runs between calling the pattern and the next step; the final stage has the shorter wait, like
// its smaller pillar factor.
int32_t pillarWait() { return gmBoss3InFinalStage() ? 150 : 240; }
void rowUp(GM_BOSS3_BODY_WORK* b) { gmBoss3SetMotion(b, facingLeft(&b->com.obj) ? 6 : 7, 0); }

// Last link of the attack cycle. Setting state 4 from within state 4 is intended: exit and entry
// run again, and the boss returns to the centre for a new pattern.
void attackRest(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    if (!countedDown(b))
        return;
    gmGmkPillarFRemoveAll(pillars());
    gmBoss3SetState(b, 4);
}
void attackHold(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    if (!countedDown(b))
        return;
    gmGmkPillarFResetAll(pillars());
    // Leaves 30 runs between resetting the pillars and removing them in attackRest.
    b->countdown = 30;
    routine(b, attackRest);
}
void attackSecondStep(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    if (!moveAndTurnDone(b))
        return;
    rowUp(b);
    travelOff(b);
    b->countdown = gmBoss3PillarWaitAfterStep(b->pattern, pillarFactor(), zuFloatToInt(b->moveLen),
                                              pillarWait());
    routine(b, attackHold);
}
void attackWait(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    if (!countedDown(b))
        return;
    const int32_t step = gmBoss3SecondStep[b->pattern];
    // A pattern with a zero second step stays where it is and goes straight to the hold.
    if (step != 0) {
        moveBy(b, step);
        travelOn(b);
        gmBoss3SetMotion(b, 1, 0);
        routine(b, attackSecondStep);
        return;
    }
    b->countdown = gmBoss3PillarWaitNoStep(b->pattern, pillarFactor());
    rowUp(b);
    routine(b, attackHold);
}
void attackCall(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    if (!motionEnded(obj))
        return;
    // The pillars start only once the calling motion has ended.
    gmGmkPillarFSetPattern(pillars(), b->pattern);
    rowUp(b);
    b->countdown = pillarWait();
    routine(b, attackWait);
}
void attackFirstStep(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    if (!moveAndTurnDone(b))
        return;
    gmBoss3SetMotion(b, 5, 0);
    travelOff(b);
    routine(b, attackCall);
}
// Picks the pattern for this round and stores it in b->pattern, which the later routines use for
// steps and waits. A zero first step skips attackFirstStep.
void attackChoose(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    if (!motionEnded(obj))
        return;
    const GM_BOSS3_SPAWNER_WORK* s = liveSpawner(b->spawner);
    // Bits 16 to 31 of the random value, modulo 100, give a draw from 0 to 99 for the weight
    // table.
    const int32_t r = static_cast<int32_t>(((gmRandStep() >> 16) & 0xFFFF) % 100);
    // Without a live spawner the life counts as 8, the full value of an ordinary stage.
    b->pattern = gmBoss3PickPattern(s != nullptr ? s->bossLife : 8, r);
    const int32_t step = gmBoss3FirstStep[b->pattern];
    if (step == 0) {
        gmBoss3SetMotion(b, 5, 0);
        routine(b, attackCall);
        return;
    }
    moveBy(b, step);
    travelOn(b);
    gmBoss3SetMotion(b, 1, 0);
    routine(b, attackFirstStep);
}
void centreArrive(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    if (!moveAndTurnDone(b))
        return;
    gmBoss3SetMotion(b, facingLeft(obj) ? 3 : 4, 0);
    travelOff(b);
    routine(b, attackChoose);
}
void enter4(GM_BOSS3_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    gmBoss3SetMotion(b, 1, 0);
    const GM_MAP_COLL_INFO& c = gmMainWork.mapColl;
    // Whole-pixel centre of the map's collision range: left 100 and right 421 give 100 + 160 =
    // 260.
    const int32_t centre = c.left + (c.right - c.left) / 2;
    gmBoss3MoveStart(b, GM_OBJ_VEC{centre * kPx, obj->pos.y, obj->pos.z});
    travelOn(b);
    routine(b, centreArrive);
}

// State 5: defeat.
void defeatEnd(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    // The flash started in defeatExplode needs a step on each run, so both later defeat routines
    // call this.
    gmBossFlashStep(&b->flash);
    if (countedDown(b))
        gmBoss3SetState(b, 6);
}
void defeatSmoke(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    gmBossFlashStep(&b->flash);
    if (!countedDown(b))
        return;
    // The defeated texture: its read shifted by half its width.
    if (obj->model != nullptr) {
        obj->model->drawState.texOffset[0] = {2, 0.5f, 0.0f};
        obj->model->drawFlagsA |= GM_BOSS3_DRAW_TEX_OFFSET;
        obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
    }
    // Passes the texture change on to the part, which is a separate object.
    b->bodyFlag |= GM_BOSS3_REQ_TEXTURE;
    nodeEffect(b, 5, -32.0f, nodeEffectMain);
    nodeEffect(b, 3, -32.0f, nodeEffectMain);
    b->countdown = 120;
    routine(b, defeatEnd);
}
void defeatExplode(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    // Throws small explosions throughout the 120 runs before the large one.
    gmBoss3DebrisStep(&b->debris);
    if (!countedDown(b))
        return;
    b->bodyFlag |= GM_BOSS3_EXPLODED;
    cue("Boss0_03");
    vibrate(0x4000, 0x4000, 120.0f);
    // Started here and stepped by the next two routines; bodyRelease removes its fade object if
    // one is still live.
    gmBossFlashStart(&b->flash, 4.0f, 5.0f, 30.0f);
    moveEffectZ(gmEffCreate(8, obj), 32.0f);
    if (GM_OBJ_WORK* p = gmMainWork.player)
        reinterpret_cast<GM_PLY_WORK*>(p)->score += 1000;
    b->countdown = 40;
    routine(b, defeatSmoke);
}
void defeatWait(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    if (!countedDown(b))
        return;
    // A countdown of 0 makes the first explosion come on the first step. Later ones follow at
    // intervals drawn from 10 up to 30, within an 80 by 80 pixel area around the body's position
    // at this moment.
    b->debris = GM_BOSS3_DEBRIS{obj, 0, 10, 30, obj->pos.x, obj->pos.y, 80 * kPx, 80 * kPx};
    b->countdown = 120;
    routine(b, defeatExplode);
}
void enter5(GM_BOSS3_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    // With hits off and the speeds at zero, the body hangs frozen through the 40, 120, 40 and 120
    // runs of the defeat.
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    obj->dispFlags |= GM_DISP_HOLD;
    b->com.eneFlag |= GM_ENE_NO_HOMING_TARGET;
    speedsZero(obj);
    b->countdown = 40;
    // The pillars are reset at once but removed only in exit5, when the defeat is over.
    gmGmkPillarFResetAll(pillars());
    gmSoundStartAfterBossMusic();
    routine(b, defeatWait);
}
void exit5(GM_BOSS3_BODY_WORK* b) {
    b->com.obj.dispFlags &= ~GM_DISP_HOLD;
    // enter6 sets this bit again directly afterwards. The no-homing flag from enter5 is not taken
    // back, so it holds through the escape.
    b->com.obj.objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    gmGmkPillarFRemoveAll(pillars());
}

// State 6: escape.
void escapeSpeed(GM_OBJ_WORK* obj) {
    // 6144 is 1.5 pixels and -1228 about -0.3. Both are written again on each run, so the escape
    // speed stays constant.
    obj->vel.x = 6144;
    obj->vel.y = -1228;
    obj->accel = GM_OBJ_VEC{};
}
void escapeFly(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    escapeSpeed(obj);
    gmBoss3TurnStep(b);
    // Flight ends 64 pixels past the right edge of the map. The spawner then kills the body, which
    // has no routine left to run.
    if (obj->pos.x < (gmMainWork.mapColl.right + 64) * kPx)
        return;
    if (GM_BOSS3_SPAWNER_WORK* s = liveSpawner(b->spawner))
        s->spawnFlag |= GM_BOSS3_SPAWN_FLOWN;
    b->stateRoutine = nullptr;
}
void escapeTurn(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    escapeSpeed(obj);
    if (gmBoss3TurnStep(b) > 0)
        return;
    // In the final stage this is left to spawnerFinalEnd, which lowers the exit shutter after the
    // children are gone.
    if (!gmBoss3InFinalStage()) {
        gmGmkScrollAreaSpawnFree(4);
        if (GM_OBJ_WORK* ctrl = pillars())
            gmBoss3LowerExitShutter(ctrl);
    }
    gmEffCreateBossEffect(1, obj);
    routine(b, escapeFly);
}
void enter6(GM_BOSS3_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    speedsZero(obj);
    if (facingLeft(obj))
        gmBoss3TurnStart(b, 1);
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    // An assignment, not an added bit: the earlier move flags are all dropped, and neither map nor
    // terrain stops the flight.
    obj->moveFlags = GM_MOVE_NO_MAP | GM_MOVE_NO_TERRAIN;
    yawByFacing(b);
    gmBoss3SetMotion(b, 8, 1);
    b->bodyFlag |= GM_BOSS3_REQ_ESCAPE;
    routine(b, escapeTurn);
}
void exit6(GM_BOSS3_BODY_WORK* b) { b->com.obj.objFlags &= ~GM_OBJ_NO_HIT_RECTS; }

// Indexed by state number. State 0 is the time before the first gmBoss3SetState, so it has neither
// entry nor exit.
constexpr StateProc kEntry[7] = {nullptr, enter1, enter2, enter3, enter4, enter5, enter6};
constexpr StateProc kExit[7] = {nullptr, exit1, exitTravel, exitTravel, exitTravel, exit5, exit6};

// ---- body: routines ----

void bodyMain(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    // Two separate times after a hit: the defence box returns after about 10 runs, while invTimer
    // blocks damage for about 120. In between, the player still bounces off without taking life
    // from the boss.
    if (b->defOffTimer > 0)
        b->defOffTimer -= 1;
    else
        b->com.rectDef.flags &= ~GM_RECT_DISABLED;
    if (b->invTimer > 0)
        b->invTimer -= 1;
    else
        b->bodyFlag &= ~GM_BOSS3_INVINCIBLE;
    if (b->stateRoutine != nullptr)
        b->stateRoutine(obj);
    if ((b->bodyFlag & GM_BOSS3_REQ_TRAVEL) && !(b->bodyFlag & GM_BOSS3_TRAVEL)) {
        // The running bit is set before the effect is made, because travelEffectMain runs inside
        // nodeEffect and checks it.
        b->bodyFlag = (b->bodyFlag & ~GM_BOSS3_REQ_TRAVEL) | GM_BOSS3_TRAVEL;
        nodeEffect(b, 4, -30.0f, travelEffectMain);
    }
    // Read after the state routine, so a defeat overrides any state it chose. A hit pending at the
    // same time is dropped, and the return skips the ordinary hit flash.
    if (b->bodyFlag & GM_BOSS3_DEFEAT_PENDING) {
        b->bodyFlag &= ~(GM_BOSS3_DEFEAT_PENDING | GM_BOSS3_HIT_PENDING);
        gmBoss3SetState(b, 5);
        return;
    }
    if (b->bodyFlag & GM_BOSS3_HIT_PENDING) {
        // The hit is passed on to the part as a request while the body starts its own flash.
        b->bodyFlag = (b->bodyFlag & ~GM_BOSS3_HIT_PENDING) | GM_BOSS3_REQ_PART_HIT;
        gmBossFogFlashStart(&b->blink, obj, 32.0f);
    }
    gmBossFogFlashStep(&b->blink, obj);
    // The yaw is written from targetYaw on each run, so other code must change targetYaw; a value
    // put in angle.y would be lost.
    obj->angle.y = b->targetYaw;
}

void bodyStart(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    GM_BOSS3_SPAWNER_WORK* s = liveSpawner(b->spawner);
    // The link flag means that both animation slots are filled, which the first gmBoss3SetMotion
    // relies on.
    if (s == nullptr || !(s->spawnFlag & GM_BOSS3_SPAWN_LINKED))
        return;
    gmSnmInit(&b->snm, obj, 1);
    gmSnmGetMatrix(&b->snm, GM_BOSS3_NODE);
    // Read after the node has been requested; until then captureIdx holds the -1 from creation.
    b->captureIdx = b->snm.slot[GM_BOSS3_NODE];
    obj->stateProc = bodyMain;
    // The final stage starts with the arena entry, without intro and chase.
    gmBoss3SetState(b, gmBoss3InFinalStage() ? 3 : 1);
}

void bodyRelease(GS_TASK_HEADER* header) {
    auto* b = static_cast<GM_BOSS3_BODY_WORK*>(gsTaskGetWork(header));
    GM_OBJ_WORK* obj = &b->com.obj;
    if (gmBoss3IsLive(b->flash.fadeObj))
        b->flash.fadeObj->objFlags |= GM_OBJ_KILL;
    b->flash = GM_BOSS_FLASH{};
    gmSnmRelease(&b->snm);
    if (obj->model != nullptr) {
        // The model must not keep pointers into the capture data that was just released.
        obj->model->nodeXform = nullptr;
        obj->model->nodeXformData = nullptr;
    }
    // The count is dropped while the spawner link is still set, and gmEneRelease comes last
    // because b lies in the work of this task.
    gmBoss3ChildEnded(b->spawner);
    b->spawner = nullptr;
    gmEneRelease(header);
}

}  // namespace

// ---- shared ----

int gmBoss3IsLive(const GM_OBJ_WORK* obj) { return gmBossIsLive(obj); }

void gmBoss3ChildEnded(GM_OBJ_WORK* spawner) {
    // A spawner released before its children (the stage ends) is not read.
    if (gmBossIsListed(spawner))
        spawnerOf(spawner)->childCount -= 1;
}

int gmBoss3InFinalStage() { return gsGameStatus.stageId == kFinalStage ? 1 : 0; }

// The arena's own search also makes sure the object is a controller before
// its work is read.
GM_OBJ_WORK* gmBoss3FindPillarCtrl() { return gmGmkPillarFFindController(); }

void gmBoss3LowerExitShutter(GM_OBJ_WORK* controller) {
    if (controller == nullptr)
        return;
    auto* c = reinterpret_cast<GM_GMK_PILLAR_CTRL_WORK*>(controller);
    // The bit goes into the map record as well as to the object, so it is set even when the
    // shutter is not live at this moment.
    if (GM_MAP_EVENT_REC* r = c->com.mapRec)
        gmEvtRecSetLastByte(r, gmEvtRecLastByte(r) | 0x1);
    if (gmBoss3IsLive(c->shutter[1]))
        gmGmkShutterFLower(c->shutter[1]);
}

// ---- data ----

void gmBoss3Build() {
    void* archive = bossArchive();
    // Archive members: 0 models, 1 textures, 2 and 3 the motions of body and part.
    void* models = archive != nullptr ? gmStageArchiveMember(archive, 0) : nullptr;
    void* textures = archive != nullptr ? gmStageArchiveMember(archive, 1) : nullptr;
    gmBoss3ModelSet = nullptr;
    gmBoss3ModelCount = 0;
    if (models != nullptr && textures != nullptr) {
        // This only queues the build. gmBoss3ModelSet may be set long before its models are ready,
        // which is why users go through setUsable.
        gmBoss3ModelSet = gmStageQueueModelBuild(models, textures, 0, kModelOptionB, nullptr);
        if (gmBoss3ModelSet != nullptr)
            gmBoss3ModelCount = gmStageArchiveCount(models);
    } else {
        std::fprintf(stderr, "gmBoss3Build: the boss archive has no models; no boss set\n");
    }
    if (archive == nullptr)
        return;
    // The two motion slots follow each other, so slot i takes member 2 + i.
    for (int32_t i = 0; i < 2; ++i)
        if (GM_RES_SLOT* slot = objResSlotAt(GM_BOSS3_SLOT_BODY_MOTION + i))
            objResGetByIndex(archive, slot, 2 + i);
}

void gmBoss3Flush() {
    gmEffReleaseBossFileSets();
    for (int32_t slot = GM_BOSS3_SLOT_PART_MOTION; slot >= GM_BOSS3_SLOT_BODY_MOTION; --slot)
        if (GM_RES_SLOT* s = objResSlotAt(slot))
            objResRelease(s);
    if (gmBoss3ModelSet != nullptr)
        gmStageQueueModelRelease(gmBoss3ModelSet, gmBoss3ModelCount);
    // Clearing pointer and count makes setUsable fail, so no new body can use the released set.
    gmBoss3ModelSet = nullptr;
    gmBoss3ModelCount = 0;
}

// ---- spawner ----

GM_OBJ_WORK* gmBoss3SpawnerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_COM_WORK* com =
        gmEneCreate(GM_ENE_PRIORITY, record, x, y, sizeof(GM_BOSS3_SPAWNER_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    // The spawner is hidden and takes no part in range checks, so it stays to manage the boss
    // wherever the view is.
    obj->dispFlags |= GM_DISP_HIDDEN;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->rangeProc = nullptr;
    com->eneFlag |= GM_ENE_NO_HOMING_TARGET;
    // The final stage starts with 4 hits, so its patterns come from the third band of weights at
    // once.
    spawnerOf(obj)->bossLife = gmBoss3InFinalStage() ? 4 : 8;
    obj->stateProc = spawnerStart;
    return obj;
}

// ---- body ----

GM_OBJ_WORK* gmBoss3BodyCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    // Makes the read of gmBoss3ModelSet[0] below valid: the set exists and is ready.
    if (!setUsable())
        return nullptr;
    GM_ENE_COM_WORK* com = gmEneCreate(GM_ENE_PRIORITY, record, x, y, sizeof(GM_BOSS3_BODY_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    objAttachModel(obj, &b->model, &gmBoss3ModelSet[0]);
    GM_RES_SLOT* motions = objResSlotAt(GM_BOSS3_SLOT_BODY_MOTION);
    if (motions != nullptr && motions->data != nullptr)
        objModelLoadMotion(motions, obj->model, 0, 1, nullptr, 0, nullptr, kMotionTable,
                           kMatMotionTable);
    obj->model->blendStep = kBlendStep;

    objHitRectSet3DActive(&com->rectDef, -28, -28, -16, 28, 24, 16);
    com->rectDef.offset = GM_OBJ_VEC{};
    com->rectDef.flags |= GM_RECT_CONTACT;
    // Contact with this box is the way the boss loses life.
    com->rectDef.onDefend = gmBoss3BodyDefend;
    objHitRectSet3DActive(&com->rectAtk, -8, -8, -16, 8, 8, 16);
    com->rectAtk.offset = GM_OBJ_VEC{};
    com->rectAtk.flags |= GM_RECT_CONTACT;
    objHitRectSet3D(&com->rectTouch, -24, -24, -16, 24, 24, 16);
    com->rectTouch.offset = GM_OBJ_VEC{};
    objHitRectSetGroup(&com->rectTouch, 1, 3);
    com->rectTouch.flags = (com->rectTouch.flags & ~GM_RECT_ACTIVE) | GM_RECT_CONTACT;

    obj->dispFlags |= 0x400005;
    obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->rangeProc = nullptr;
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_GRAVITY) | 0xF210;
    obj->pos.z = 160 * kPx;
    // No row has this number, so the first gmBoss3SetMotion takes effect even without force.
    b->motionIdx = -1;
    b->captureIdx = -1;
    b->state = 0;
    b->stateRoutine = nullptr;
    obj->stateProc = bodyStart;
    obj->drawProc = objDrawStandard;
    // The chase movement is installed first; enter3 swaps it for the plain step.
    obj->postProc = gmBoss3ChaseMove;
    // Replaces the release hook, so bodyRelease must itself end with gmEneRelease.
    gsTaskSetRelease(bodyRelease, obj->taskHeader);
    return obj;
}

void gmBoss3SetState(GM_BOSS3_BODY_WORK* b, int32_t n) {
    if (n < 0 || n > 6)
        return;
    // The exit runs before the entry, so flags that both touch end as the new state wants them.
    // The same state may be set again, and an n outside 0 to 6 changes nothing.
    if (StateProc exit = kExit[b->state])
        exit(b);
    b->prevState = b->state;
    b->state = n;
    if (StateProc entry = kEntry[n])
        entry(b);
}

void gmBoss3SetMotion(GM_BOSS3_BODY_WORK* b, int32_t row, int force) {
    // The row already playing is not restarted unless force is set, so routines may ask for the
    // same motion again at no cost.
    if (row < 0 || row >= GM_BOSS3_MOTION_ROWS || (!force && row == b->motionIdx))
        return;
    b->motionIdx = row;
    // Bit 1 stands for animObj[1]. A part that plays its own motion is left out, while motionIdx
    // still records the row for the body.
    uint32_t skip = 0;
    if (GM_OBJ_WORK* part = b->animObj[1];
        part != nullptr &&
        (reinterpret_cast<GM_BOSS3_PART_WORK*>(part)->partFlag & GM_BOSS3_PART_OWN_MOTION))
        skip |= 0x2;
    gmBossApplyMotionPair(b->animObj, gmBoss3MotionTable[row], skip);
}

// ---- tables ----

int32_t gmBoss3PickPattern(int32_t life, int32_t r) {
    // Life 7 and up gives band 0, 5 and 6 band 1, 3 and 4 band 2, and 2 or less band 3.
    const int32_t band = life >= 7 ? 0 : (life >= 5 ? 1 : (life >= 3 ? 2 : 3));
    int32_t sum = 0;
    for (int32_t p = 0; p < GM_BOSS3_PATTERNS; ++p) {
        // Running total of the weights: with 30 and 70, draws 0 to 29 take the first pattern and
        // 30 to 99 the second. Pattern 0 is the fallback if the total does not exceed r.
        sum += gmBoss3PatternWeights[band][p];
        if (sum > r)
            return p;
    }
    return 0;
}

int32_t gmBoss3ChaseFactor(int32_t life, int doubled) {
    // Fixed-point factor with 4096 as 1.0, growing by 0.2 for each hit taken. Life 8 gives 4096;
    // life 5 gives 1.6, rounded to 6554, or 13108 when doubled.
    const float k = 4096.0f * (1.0f + 0.2f * static_cast<float>(8 - life));
    int32_t v = zuFloatToInt(k < 0.0f ? k - 0.5f : k + 0.5f);
    return doubled ? v * 2 : v;
}

int32_t gmBoss3PillarWaitNoStep(int32_t pattern, float k) {
    // With 3 units and k = 80 this is 240 + 50 - 120 = 170 runs. A low unit count can go below
    // zero, and the hold then ends on its first check.
    return zuFloatToInt(static_cast<float>(gmBoss3PillarUnits[pattern]) * k + 50.0f) - 120;
}

int32_t gmBoss3PillarWaitAfterStep(int32_t pattern, float k, int32_t moveLen, int32_t wait) {
    // With 3 units, k = 80, a length of 64 and a wait of 240: 290 - 64 - 240 + 120 = 106.
    return zuFloatToInt(static_cast<float>(gmBoss3PillarUnits[pattern]) * k + 50.0f) - moveLen -
           wait + 120;
}

// ---- movement ----

void gmBoss3TurnStart(GM_BOSS3_BODY_WORK* b, int faceRight) {
    GM_OBJ_WORK* obj = &b->com.obj;
    // Starts from the present yaw, so a turn begun in the middle of another does not jump.
    b->turnFrom = b->targetYaw;
    b->turnTime = 0.0f;
    b->turnLen = kTurnFrames;
    if (faceRight) {
        // The unsigned wrap makes the change positive: from 0xD555 to 0x2AAA it is 21845, or 120
        // degrees, passing through yaw 0.
        b->turnDelta = static_cast<uint16_t>(kYawRight - b->turnFrom);
        obj->dispFlags &= ~GM_DISP_MIRROR_X;
    } else {
        // Forced negative, so the way back also passes through yaw 0: from 0x2AAA it is 43691 -
        // 65536 = -21845. Starting at kYawLeft would give a full turn, so callers start a left
        // turn only while the body faces right.
        b->turnDelta = ((kYawLeft - b->turnFrom) & 0xFFFF) - 0x10000;
        obj->dispFlags |= GM_DISP_MIRROR_X;
    }
}

int32_t gmBoss3TurnStep(GM_BOSS3_BODY_WORK* b) {
    // A length of 0 means no turn is running, so callers may step at any time and get 0 for done.
    if (b->turnLen < 1.0f)
        return 0;
    b->turnTime += 1.0f;
    if (b->turnTime < b->turnLen) {
        // Cosine easing: 32768 is half a turn, so f goes from 0 to 1, slow at both ends. After 30
        // of 60 runs it is 0.5, half of the change.
        const float f = (1.0f - zuCos(zuFloatToInt(32768.0f * b->turnTime / b->turnLen))) / 2.0f;
        b->targetYaw =
            static_cast<uint16_t>(b->turnFrom + zuFloatToInt(f * static_cast<float>(b->turnDelta)));
        return zuFloatToInt(b->turnLen - b->turnTime);
    }
    // The last step sets the exact end value, so no rounding error is left.
    b->targetYaw = static_cast<uint16_t>(b->turnFrom + b->turnDelta);
    b->turnLen = 0.0f;
    return 0;
}

void gmBoss3MoveStart(GM_BOSS3_BODY_WORK* b, const GM_OBJ_VEC& target) {
    GM_OBJ_WORK* obj = &b->com.obj;
    faceTargetStart(b, target.x);
    b->moveFrom = obj->pos;
    b->moveTo = target;
    b->moveTime = 0.0f;
    // One run per pixel of horizontal distance, so 96 pixels take 96 runs. The minimum of 1
    // matters for a target straight above or at the present spot, as gmBoss3MoveStep takes
    // anything less for no move.
    const float len = std::fabs(static_cast<float>(target.x - obj->pos.x) / 4096.0f);
    b->moveLen = len < 1.0f ? 1.0f : len;
}

int32_t gmBoss3MoveStep(GM_BOSS3_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    if (b->moveLen < 1.0f)
        return 0;
    b->moveTime += 1.0f;
    if (b->moveTime >= b->moveLen) {
        // Lands exactly on the target, and the zero length below marks the move as finished.
        obj->pos = b->moveTo;
        b->moveLen = 0.0f;
        return 0;
    }
    // The same easing as in gmBoss3TurnStep, applied to each axis from the start point and not
    // added up, so errors do not grow.
    const float f = (1.0f - zuCos(zuFloatToInt(32768.0f * b->moveTime / b->moveLen))) / 2.0f;
    const auto along = [f](FX32 from, FX32 to) {
        return from + zuFloatToInt(f * static_cast<float>(to - from));
    };
    obj->pos.x = along(b->moveFrom.x, b->moveTo.x);
    obj->pos.y = along(b->moveFrom.y, b->moveTo.y);
    obj->pos.z = along(b->moveFrom.z, b->moveTo.z);
    return zuFloatToInt(b->moveLen - b->moveTime);
}

void gmBoss3ChaseMove(GM_OBJ_WORK* obj) {
    GM_BOSS3_BODY_WORK* b = bodyOf(obj);
    const GM_BOSS3_SPAWNER_WORK* s = liveSpawner(b->spawner);
    const GM_OBJ_WORK* p = gmMainWork.player;
    // The speed doubles only while the player's y is smaller than the body's and the body is
    // moving towards the player.
    bool doubled = false;
    if (p != nullptr && p->pos.y < obj->pos.y)
        doubled =
            (obj->vel.x > 0 && obj->pos.x < p->pos.x) || (obj->vel.x < 0 && p->pos.x < obj->pos.x);
    const int32_t k = gmBoss3ChaseFactor(s != nullptr ? s->bossLife : 8, doubled);
    // The unscaled speed is kept and put back after the step. Otherwise the factor would apply
    // again on each run and the speed would grow without end.
    const FX32 vx = obj->vel.x;
    const FX32 vy = obj->vel.y;
    obj->vel.x = gsFxMul(vx, k);
    obj->vel.y = gsFxMul(vy, k);
    objMoveStep(obj);
    obj->vel.x = vx;
    obj->vel.y = vy;
}

void gmBoss3DebrisStep(GM_BOSS3_DEBRIS* d) {
    if (d->countdown > 0) {
        d->countdown -= 1;
        return;
    }
    const auto draw12 = []() {
        // A draw from 0 to 4095, read below as a fraction of 4096.
        return static_cast<int64_t>((static_cast<uint16_t>(gmRandStep() >> 16)) >> 4);
    };
    const int64_t ux = draw12();
    const int64_t uy = draw12();
    cue("Boss0_02");
    if (GM_OBJ_WORK* fx = gmEffCreate(7, nullptr)) {
        // For a width of 80 pixels the offset goes from -40 to just under +40 around the centre;
        // adding 2048 rounds to the nearest unit.
        fx->pos.x = d->centreX - d->width / 2 + static_cast<FX32>((ux * d->width + 2048) >> 12);
        fx->pos.y = d->centreY - d->height / 2 + static_cast<FX32>((uy * d->height + 2048) >> 12);
        fx->pos.z = (d->owner != nullptr ? d->owner->pos.z : 0) + 32 * kPx;
    }
    const int64_t u = draw12();
    // With 10 and 30 the largest draw gives 10 + 19, so the interval is 10 to 29.
    d->countdown = d->shortest + static_cast<int32_t>((u * (d->longest - d->shortest)) >> 12);
}

// ---- hits ----

void gmBoss3BodyDefend(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    // Anything but the player is ignored, so the cast to GM_PLY_WORK below holds.
    if (self == nullptr || self->owner == nullptr || other == nullptr || other->owner == nullptr ||
        other->owner->category != kPlayerClass)
        return;
    GM_BOSS3_BODY_WORK* b = bodyOf(self->owner);
    GM_OBJ_WORK* obj = &b->com.obj;
    GM_OBJ_WORK* po = other->owner;
    GM_PLY_WORK* p = reinterpret_cast<GM_PLY_WORK*>(po);
    gmPlyReboundFromHit(po);
    po->work2 = 0;
    if (p->ctrlLockTimer == 0)
        p->plyFlags &= ~GM_PLY_FLAG_AIR_LOCKED;
    p->plyFlags = (p->plyFlags & ~0xEu) | 0x81u;
    p->stateProc = (p->plyFlags & GM_PLY_FLAG_IN_CART) ? gmPlyCartAirMain : gmPlyAirMain;
    // A homing attack is thrown back harder: 0x3000 is 3 pixels on both axes, against 0.5 and
    // about 0.3 otherwise.
    const bool homing = p->stateId == GM_PLY_ST_HOMING_REBOUND;
    const FX32 sx = homing ? 0x3000 : 2048;
    const FX32 sy = homing ? 0x3000 : 1228;
    po->groundSpeed = 0;
    // Sideways the player goes against the last movement, and to the negative side when there was
    // none; vertically, away from the body's centre.
    po->vel.x = po->frameMove.x < 0 ? sx : -sx;
    po->vel.y = obj->pos.y < po->pos.y ? sy : -sy;
    p->plyFlags |= GM_PLY_FLAG_AIR_LOCKED;
    p->ctrlLockTimer = 0x19000;

    // Done before the invincibility test, so a contact without damage also rests the box and the
    // rebound does not repeat on each run.
    b->com.rectDef.flags |= GM_RECT_DISABLED;
    b->defOffTimer = 10;
    if (b->bodyFlag & GM_BOSS3_INVINCIBLE)
        return;
    // Only the bits are set here; bodyMain acts on them, so the state does not change in the
    // middle of hit handling.
    if (GM_BOSS3_SPAWNER_WORK* s = liveSpawner(b->spawner)) {
        s->bossLife -= 1;
        if (s->bossLife <= 0) {
            b->bodyFlag |= GM_BOSS3_DEFEAT_PENDING;
            gmPlayAchieveCheckGroup(2);
        } else {
            b->bodyFlag |= GM_BOSS3_HIT_PENDING;
        }
    }
    cue("Boss0_01");
    moveEffectZ(gmEffCreateBossEffect(0, obj), 32.0f);
    vibrate(0x1FFF, 0x2000, 30.0f);
    b->bodyFlag |= GM_BOSS3_INVINCIBLE;
    // Longer than the 10 runs the box is off, so a quick second contact costs no life.
    b->invTimer = 120;
}
