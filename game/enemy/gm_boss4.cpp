// The zone-4 boss: its data, the module state, the spawner that makes the
// body, its mounted part and its ring balls and pushes the player and the
// body through the scrolling run, and the run camera with its looping window.
#include "game/enemy/gm_boss4.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_scroll_area.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_deco.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_map.h"
#include "game/stage/gm_play_hooks.h"
#include "game/stage/gm_ring.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_trail.h"

// Loads the boss's data, creates its objects and drives the looping run that the fight takes place
// in. gmBoss4Build queues the models, and the spawner polls them until they are ready, makes the
// body, part and balls, and then runs spawnerFight. During the run gmBoss4RunCamera works out the
// speed and the whole-pixel step, runDelta, with any jump back to the loop start included;
// spawnerFight applies that step to the player, the body and the trails. gmBoss4Run is the state
// they share, and gmBoss4Spawner must be set before anything asks gmBoss4IsFinal.
GM_OBJ_MODEL* gmBoss4ModelSet = nullptr;
int32_t gmBoss4ModelCount = 0;
GM_OBJ_WORK* gmBoss4Spawner = nullptr;
// Same values as in gmBoss4RunResetState; the two lists have to be changed together.
GM_BOSS4_RUN gmBoss4Run = {0, 0.0f, 0, 0, 0.0f, 0, 0, 2500, 3972};
GM_BOSS4_RING gmBoss4Ring = {};

namespace {

// One pixel in FX32, which has 12 fraction bits.
constexpr FX32 kPx = 4096;
constexpr int32_t kFinalStage = 16;
constexpr uint32_t kModelOptionB = 4;
constexpr int32_t kEffectCopies = 9;  // registry records of the effect textures
constexpr int32_t kEffectTextureMember = 15;
constexpr float kViewShare = 0.29972595f;

GM_BOSS4_SPAWNER_WORK* spawnerOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_BOSS4_SPAWNER_WORK*>(obj);
}
GM_BOSS4_BODY_WORK* bodyOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_BOSS4_BODY_WORK*>(obj); }

// Gives null both when no archive is loaded and when its contents fail the check, so callers need
// a single test.
void* bossArchive() {
    void* archive = gmStageFiles.bossArchive;
    if (archive == nullptr || !objResCheckArchive(archive, gmStageFiles.bossArchiveSize))
        return nullptr;
    return archive;
}

// The count is tested first, which keeps the loop inside the set. Building is queued, so this can
// fail for some frames and then succeed.
bool setUsable() {
    if (gmBoss4ModelSet == nullptr || gmBoss4ModelCount < GM_BOSS4_MODELS)
        return false;
    for (int32_t i = 0; i < GM_BOSS4_MODELS; ++i)
        if (!(gmBoss4ModelSet[i].flags & GM_MODEL_READY))
            return false;
    return true;
}

// The loop window of the act: stage 16 with the boss, else stage 15's.
void setLoopWindow() {
    // gmBoss4IsFinal needs gmBoss4Spawner, so the spawner has to be registered before this runs.
    // The windows are 1536 px and 1472 px long.
    const bool final = gmBoss4IsFinal() != 0;
    gmBoss4Run.runLoopStart = final ? 11000 : 2500;
    gmBoss4Run.runLoopEnd = final ? 12536 : 3972;
}

OBJ_CAMERA_WORK* stageCamera() { return objCameraGet(0); }

// ---- spawner ----

void spawnerIdle(GM_OBJ_WORK*) {}

// Waits until the children have reported their release through gmBoss4ChildEnded, and only then
// lets the boss data go. Switching to spawnerIdle keeps that release from being repeated.
void spawnerEnd(GM_OBJ_WORK* obj) {
    GM_BOSS4_SPAWNER_WORK* s = spawnerOf(obj);
    if (s->childCount > 0)
        return;
    s->com.eneFlag |= GM_ENE_DESTROYED;
    obj->objFlags |= GM_OBJ_DEAD;
    gmPlayBossDataRelease(3);
    obj->stateProc = spawnerIdle;
}

// The camera's x movement of this frame; a larger jump than 16 px (a loop
// jump) keeps the last value.
float cameraStep() {
    static float last = 0.0f;
    const OBJ_CAMERA_WORK* c = stageCamera();
    if (c == nullptr)
        return last;
    const float dx = c->pos.x - c->prevPos.x;
    // A wrap of the loop moves the camera by more than 1400 px at once; passing that on would make
    // the map layers jump, so the last normal step is used again.
    if (dx >= -16.0f && dx <= 16.0f)
        last = dx;
    return last;
}

// Adds the camera's step and takes the whole-pixel run speed off again, so in a normal frame the
// two cancel: at speed 7.5 both are 7 px and the player advances only by running. On a wrap the
// loop length remains, which moves the player back together with the camera. A dead player gets
// the full step and stays at the same place in the view.
void pushPlayer() {
    GM_OBJ_WORK* po = gmMainWork.player;
    if (po == nullptr)
        return;
    auto* p = reinterpret_cast<GM_PLY_WORK*>(po);
    po->pos.x += gmBoss4Run.runDelta * kPx;
    if (!(p->plyFlags & GM_PLY_FLAG_DEAD)) {
        FX32 push = static_cast<FX32>(gmBoss4Run.runSpeed) * kPx;
        const bool slowJump = p->stateId == GM_PLY_ST_JUMP && po->vel.x < 2 * kPx;
        const bool slowRebound = p->stateId == GM_PLY_ST_HOMING_REBOUND && po->vel.x < 3 * kPx;
        // A slow jump or rebound loses only a quarter of the push: at 7 px that is 1.75 px, so the
        // player is carried forward 5.25 px and does not drop behind in the air.
        if (slowJump || slowRebound)
            push /= 4;
        po->pos.x -= push;
    }
    // The run camera puts the left limit 48 px outside the view, so left + 48 is the view's edge
    // itself.
    const GM_MAP_COLL_INFO& m = gmMainWork.mapColl;
    if (po->pos.x < (m.left + 48) * kPx)
        po->pos.x = (m.left + 48) * kPx;
    if (po->pos.x > m.right * kPx)
        po->pos.x = (m.right - 2) * kPx;
}

// Rounds half away from zero, since a plain cast would cut toward zero: 0.6 px is 2457.6 and
// becomes 2458.
FX32 roundToFx(float px) {
    const float v = px * 4096.0f;
    return static_cast<FX32>(v < 0.0f ? v - 0.5f : v + 0.5f);
}

// Like pushPlayer, but the speed is taken off with its fraction and a fixed advance is added.
// Running at 7.5 px gives 7 - 7.5 + 5 = 4.5 px, less than the camera moves, so the body slips back
// in the view until the limit 50 px from the right edge holds it. Outside the running state the
// advance is 7 px and only the left limit applies.
void pushBody(GM_BOSS4_SPAWNER_WORK* s) {
    if (!gmBoss4IsLive(s->bodyObj))
        return;
    GM_OBJ_WORK* body = s->bodyObj;
    const bool running = gmBoss4Run.runState == GM_BOSS4_RUN_RUNNING;
    body->pos.x += gmBoss4Run.runDelta * kPx;
    body->pos.x -= roundToFx(gmBoss4Run.runSpeed);
    body->pos.x += (running ? 5 : 7) * kPx;
    const GM_MAP_COLL_INFO& m = gmMainWork.mapColl;
    if (body->pos.x < m.left * kPx)
        body->pos.x = m.left * kPx;
    if (running && body->pos.x < (m.right - 50) * kPx)
        body->pos.x = (m.right - 50) * kPx;
    auto* com = reinterpret_cast<GM_ENE_COM_WORK*>(body);
    const GM_OBJ_WORK* po = gmMainWork.player;
    // Beyond 140 px from the player the body cannot be picked as a homing target; the test is
    // repeated each frame so the flag follows the distance.
    if (po != nullptr && std::abs(body->pos.x - po->pos.x) > 140 * kPx)
        com->eneFlag |= GM_ENE_NO_HOMING_TARGET;
    else
        com->eneFlag &= ~GM_ENE_NO_HOMING_TARGET;
}

void spawnerFight(GM_OBJ_WORK* obj) {
    GM_BOSS4_SPAWNER_WORK* s = spawnerOf(obj);
    // The flag stays set, but bodyObj is null after the first pass, so nothing is killed twice.
    // Only in the final stage does the spawner finish here; elsewhere it goes on to push the
    // player through the run.
    if (s->spawnFlag & GM_BOSS4_SPAWN_LEFT) {
        if (gmBoss4IsLive(s->bodyObj))
            s->bodyObj->objFlags |= GM_OBJ_KILL;
        s->bodyObj = nullptr;
        if (gmBoss4IsFinal()) {
            obj->stateProc = spawnerEnd;
            return;
        }
    }
    // The angular speed falls as the ring grows, keeping the balls' speed along the circle
    // constant: 6 degrees at radius 65, 3.9 degrees at radius 100.
    gmBoss4RingMotion(6.0f / (gmBoss4Ring.ringRadius / 65.0f));
    const float dx = cameraStep();
    if (!gmBoss4IsFinal())
        gmMapAddScrollOffset(dx);
    // Once the run has stopped, runDelta and the speed no longer act on the player or the body.
    if (gmBoss4Run.runState == GM_BOSS4_RUN_STOPPING && !(gmBoss4Run.runSpeed > 0.0f))
        return;
    // The run speed is never below zero, so a negative step comes from a jump back in the loop.
    // The trails are shifted by the same amount, or they would stretch across the jump.
    if (gmBoss4Run.runDelta < 0) {
        const ZUS_VECTOR4 offset{static_cast<float>(gmBoss4Run.runDelta), 0.0f, 0.0f, 0.0f};
        kyTrailShiftAll(&offset);
    }
    pushPlayer();
    pushBody(s);
}

// Counts the child only when it was really made; a count for a missing child would never be taken
// back and would keep spawnerEnd waiting.
GM_OBJ_WORK* spawnChild(GM_BOSS4_SPAWNER_WORK* s, uint16_t type, GM_OBJ_WORK* parent) {
    GM_OBJ_WORK* obj = &s->com.obj;
    GM_OBJ_WORK* child = gmEvtSpawnByType(type, obj->pos.x, obj->pos.y, 0, 0, 0, 0, 0, 0);
    if (child == nullptr)
        return nullptr;
    s->childCount += 1;
    child->parent = parent;
    return child;
}

// Repeats every frame until data and models are there. A set that is too small is reported once,
// through named, but the wait goes on; a failed body ends it in spawnerIdle.
void spawnerStart(GM_OBJ_WORK* obj) {
    GM_BOSS4_SPAWNER_WORK* s = spawnerOf(obj);
    if (gmBoss4IsFinal() && !gmPlayBossDataIsLoaded(3))
        return;
    if (gmBoss4ModelSet == nullptr || gmBoss4ModelCount < GM_BOSS4_MODELS) {
        if (!s->named)
            std::fprintf(stderr, "gmBoss4: the boss's model set has %d of its %d models; no boss\n",
                         gmBoss4ModelSet != nullptr ? gmBoss4ModelCount : 0, GM_BOSS4_MODELS);
        s->named = 1;
        return;
    }
    if (!setUsable())
        return;  // still building
    GM_OBJ_WORK* body = spawnChild(s, GM_BOSS4_TYPE_BODY, obj);
    if (body == nullptr) {
        std::fprintf(stderr, "gmBoss4: no body could be made\n");
        obj->stateProc = spawnerIdle;
        return;
    }
    GM_BOSS4_BODY_WORK* b = bodyOf(body);
    GM_OBJ_WORK* part = spawnChild(s, GM_BOSS4_TYPE_PART, body);
    // The balls hang on the body like the part, yet are counted at the spawner, so spawnerEnd
    // waits for them too.
    for (int i = 0; i < 9; ++i)
        spawnChild(s, GM_BOSS4_TYPE_BALL, body);
    gmBoss4Ring.ringCount = 0;
    s->bodyObj = body;
    b->spawnerObj = obj;
    b->animObj[0] = body;
    b->animObj[1] = part;
    // Set after the body's pointers are filled, because the flag announces that the children can
    // be used.
    s->spawnFlag |= GM_BOSS4_SPAWN_READY;
    obj->stateProc = spawnerFight;
}

// The compare leaves the pointer alone if another spawner has registered itself since.
// gmEneRelease comes last, as the work is still needed for the compare.
void spawnerRelease(GS_TASK_HEADER* header) {
    auto* s = static_cast<GM_BOSS4_SPAWNER_WORK*>(gsTaskGetWork(header));
    // A retry rebuilds the stage without a flush: the next boss objects must
    // not read this work once it is freed.
    if (gmBoss4Spawner == &s->com.obj)
        gmBoss4Spawner = nullptr;
    gmEneRelease(header);
}

// ---- run camera ----

int32_t halfView() { return static_cast<int32_t>(gsGameStatus.screenW / 2.0f * kViewShare); }

// Moves scattered rings along with the run, using the step left by the previous camera call. On
// the first frame with rings in the list they get the shift twice and 1 px a frame of extra speed;
// after that each frame takes about 0.1 px off. hadRings resets only when the list is empty, so
// rings that join a list already in motion get no such start.
void ridingRings() {
    static bool hadRings = false;
    GM_RING_MGR_WORK* mgr = gmRingManager;
    if (mgr == nullptr || mgr->scattered.first == nullptr) {
        hadRings = false;
        return;
    }
    const FX32 shift = gmBoss4RunShift();
    for (GM_RING_WORK* r = mgr->scattered.first; r != nullptr; r = r->newer) {
        if (!hadRings) {
            r->x += shift;
            r->vx += 4096;
        }
        r->x += shift;
        r->vx -= 410;
    }
    hadRings = true;
}

void forcedRunning(GM_OBJ_WORK* po, const OBJ_CAMERA_WORK* c) {
    auto* p = reinterpret_cast<GM_PLY_WORK*>(po);
    const int32_t st = gmBoss4Run.runState;
    if (st != GM_BOSS4_RUN_RUNNING && st != GM_BOSS4_RUN_RUNNING_OUT) {
        p->plyFlags &= ~GM_PLY_FLAG_MIN_SPEED;
        return;
    }
    p->plyFlags |= GM_PLY_FLAG_MIN_SPEED;
    // Both additions are above the run speed, and a player at or behind the camera's centre gets
    // the larger one, so they catch up faster: at speed 8 the minimum is 9.4 px instead of 8.6 px.
    const bool cameraLeft = c->pos.x < static_cast<float>(po->pos.x) / 4096.0f;
    p->minSpeed = roundToFx(gmBoss4Run.runSpeed + (cameraLeft ? 0.6f : 1.4f));
    if (st == GM_BOSS4_RUN_RUNNING_OUT) {
        // Renewed each frame while running out; gmBoss4RunCamera sets it to zero again once the
        // run is stopping.
        p->inputLockTimer = 180 * kPx;
        if (p->stateId == GM_PLY_ST_STAND) {
            gmPlyChangeState(po, GM_PLY_ST_WALK);
            po->groundSpeed = roundToFx(gmBoss4Run.runSpeed);
        }
    }
}

}  // namespace

// ---- shared ----

int gmBoss4IsLive(const GM_OBJ_WORK* obj) {
    // Compares addresses while walking the object list and reads nothing through the argument
    // before it is found there, so a pointer kept past its object's release can be passed in.
    if (obj == nullptr)
        return 0;
    for (const GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next)
        if (o == obj)
            return (o->objFlags & GM_OBJ_DEAD) ? 0 : 1;
    return 0;
}

GM_BOSS4_SPAWNER_WORK* gmBoss4LiveSpawner() {
    return gmBoss4IsLive(gmBoss4Spawner) ? spawnerOf(gmBoss4Spawner) : nullptr;
}

void gmBoss4ChildEnded() {
    // A spawner released before its children (the stage ends) is not read.
    if (gmBoss4Spawner == nullptr)
        return;
    // Unlike gmBoss4LiveSpawner this also accepts a spawner already marked dead, as long as it is
    // still in the list.
    for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next)
        if (o == gmBoss4Spawner) {
            spawnerOf(o)->childCount -= 1;
            return;
        }
}

void gmBoss4ChildMade() {
    if (GM_BOSS4_SPAWNER_WORK* s = gmBoss4LiveSpawner())
        s->childCount += 1;
}

int gmBoss4IsFinal() {
    return gmBoss4Spawner != nullptr && gsGameStatus.stageId == kFinalStage ? 1 : 0;
}

void gmBoss4RunResetState() { gmBoss4Run = GM_BOSS4_RUN{0, 0.0f, 0, 0, 0.0f, 0, 0, 2500, 3972}; }

// ---- data ----

void gmBoss4Build() {
    void* archive = bossArchive();
    void* models = archive != nullptr ? gmStageArchiveMember(archive, 0) : nullptr;
    void* textures = archive != nullptr ? gmStageArchiveMember(archive, 1) : nullptr;
    // Cleared before the new build, so a failure leaves no set from an earlier stage behind.
    gmBoss4ModelSet = nullptr;
    gmBoss4ModelCount = 0;
    if (models != nullptr && textures != nullptr) {
        gmBoss4ModelSet = gmStageQueueModelBuild(models, textures, 0, kModelOptionB, nullptr);
        if (gmBoss4ModelSet != nullptr)
            gmBoss4ModelCount = gmStageArchiveCount(models);
    } else {
        std::fprintf(stderr, "gmBoss4Build: the boss archive has no models; no boss set\n");
    }
    gmBoss4RingReset();
    if (archive == nullptr)
        return;
    const auto fill = [archive](int32_t slot, int32_t member) {
        if (GM_RES_SLOT* s = objResSlotAt(slot))
            objResGetByIndex(archive, s, member);
    };
    fill(GM_BOSS4_SLOT_BODY_MOTION, 2);
    fill(GM_BOSS4_SLOT_PART_MOTION, 3);
    fill(GM_BOSS4_SLOT_BOMB_MOTION, 4);
    // Slots 811 to 820 take archive members 5 to 14 in order; member 15 holds the effect textures
    // registered below.
    for (int32_t i = 0; i < 10; ++i)
        fill(GM_BOSS4_SLOT_EFFECT_FIRST + i, 5 + i);
    // The effect textures: nine records of the same archive and texture list.
    if (objResSlotAt(GM_BOSS4_SLOT_EFFECT_TEXTURES) == nullptr ||
        objResSlotAt(GM_BOSS4_SLOT_EFFECT_TEXLIST) == nullptr)
        return;
    for (int32_t i = 0; i < kEffectCopies; ++i)
        gmEffRegisterBossFileSet(archive, kEffectTextureMember, GM_BOSS4_SLOT_EFFECT_TEXTURES,
                                 GM_BOSS4_SLOT_EFFECT_TEXLIST, 0, 0, 0);
}

// Undoes the build. The effect file sets are released before the slots they were registered with,
// and the model set is released with its count before both are cleared.
void gmBoss4Flush() {
    gmEffReleaseBossFileSets();
    for (int32_t slot = GM_BOSS4_SLOT_EFFECT_LAST; slot >= GM_BOSS4_SLOT_EFFECT_FIRST; --slot)
        if (GM_RES_SLOT* s = objResSlotAt(slot))
            objResRelease(s);
    for (int32_t slot = GM_BOSS4_SLOT_BOMB_MOTION; slot >= GM_BOSS4_SLOT_BODY_MOTION; --slot)
        if (GM_RES_SLOT* s = objResSlotAt(slot))
            objResRelease(s);
    if (gmBoss4ModelSet != nullptr)
        gmStageQueueModelRelease(gmBoss4ModelSet, gmBoss4ModelCount);
    gmBoss4ModelSet = nullptr;
    gmBoss4ModelCount = 0;
    gmBoss4Spawner = nullptr;
}

// ---- spawner ----

GM_OBJ_WORK* gmBoss4SpawnerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    gmEffBuildBossCommonSet();
    GM_ENE_COM_WORK* com = gmEneCreate(0x10F6, record, x, y, sizeof(GM_BOSS4_SPAWNER_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_BOSS4_SPAWNER_WORK* s = spawnerOf(obj);
    obj->dispFlags |= GM_DISP_HIDDEN;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->rangeProc = nullptr;
    // Registered before the boss life, the map layers and the loop window are set, since all three
    // depend on gmBoss4IsFinal. Set later, stage 16 would get life 8 and the window starting at
    // 2500.
    gmBoss4Spawner = obj;
    gmBoss4Run.runSpeed = 0.0f;
    gmBoss4Run.runState = GM_BOSS4_RUN_STOPPING;
    gmBoss4Run.runDelta = 0;
    gmBoss4Run.runReset = 0;
    gmBoss4Run.runActive = 0;
    s->bossLife = gmBoss4IsFinal() ? 4 : 8;
    // Outside the final stage the layers' scroll origin is frozen here, and spawnerFight then
    // moves them by the camera's step, which hides the jumps of the loop.
    if (!gmBoss4IsFinal()) {
        if (GM_MAP_MAIN_WORK* map = gmMapMainGetWork()) {
            for (int layer = 0; layer < GM_MAP_LAYERS; ++layer)
                if (map->flags & (GM_MAP_MAIN_LAYER0 << layer))
                    gmMapSetLayerRatio(layer);
            gmMapSetLayerScrollRatios();
            gmMapFreezeScrollOrigin();
        }
    }
    setLoopWindow();
    obj->stateProc = spawnerStart;
    gsTaskSetRelease(spawnerRelease, obj->taskHeader);
    return obj;
}

// ---- run ----

void gmBoss4RunStart(int keepLead) {
    // This value together with runCamX 0 tells gmBoss4RunCamera to take over the camera's present
    // motion on its first call.
    gmBoss4Run.runSpeed = GM_BOSS4_RUN_TAKE_MOTION;
    gmBoss4Run.runState = GM_BOSS4_RUN_RUNNING;
    gmBoss4Run.runCamX = 0;
    objCameraSetRoutine(0, gmBoss4RunCamera);
    gmBoss4Run.runActive = 1;
    if (!keepLead)
        gmBoss4Run.runLead = 0.0f;
}

// Ending a run takes two calls: the first starts the running-out phase, the second the stop.
// Further calls only clear the step.
void gmBoss4RunOut() {
    if (gmBoss4Run.runState == GM_BOSS4_RUN_RUNNING)
        gmBoss4Run.runState = GM_BOSS4_RUN_RUNNING_OUT;
    else if (gmBoss4Run.runState == GM_BOSS4_RUN_RUNNING_OUT)
        gmBoss4Run.runState = GM_BOSS4_RUN_STOPPING;
    gmBoss4Run.runDelta = 0;
}

FX32 gmBoss4RunShift() { return gmBoss4Run.runDelta * kPx; }

void gmBoss4RunCamera(OBJ_CAMERA_WORK* c) {
    if (gmMainWork.flags & GM_MAIN_PAUSED)
        return;
    GM_BOSS4_RUN& r = gmBoss4Run;
    GM_OBJ_WORK* po = gmMainWork.player;
    auto* p = reinterpret_cast<GM_PLY_WORK*>(po);
    // The run starts at the camera's last step, or at the player's when the camera stood still, so
    // that there is no jerk at the start.
    if (r.runSpeed <= GM_BOSS4_RUN_TAKE_MOTION && r.runCamX == 0) {
        r.runSpeed = c->pos.x - c->prevPos.x;
        if (r.runSpeed == 0.0f && po != nullptr)
            r.runSpeed = static_cast<float>(po->frameMove.x) / 4096.0f;
        r.runCamX = static_cast<int32_t>(c->pos.x + r.runSpeed);
    }
    // From rest the top speed of 8 px takes about 80 frames, and stopping from it about 40. The
    // clamp also turns a leftward starting motion into 0.
    if (r.runState == GM_BOSS4_RUN_RUNNING || r.runState == GM_BOSS4_RUN_RUNNING_OUT)
        r.runSpeed += 0.1f;
    else
        r.runSpeed -= 0.2f;
    r.runSpeed = r.runSpeed > 8.0f ? 8.0f : (r.runSpeed < 0.0f ? 0.0f : r.runSpeed);

    GM_MAP_COLL_INFO& m = gmMainWork.mapColl;
    // The end of the run: the whole stage is open again, input is unlocked and the normal follow
    // routine takes the camera back. As the routine is replaced, this happens once per run.
    if (r.runState == GM_BOSS4_RUN_STOPPING && r.runSpeed == 0.0f) {
        m.left = 0;
        m.right = m.pixelWidth;
        c->proc = gmCamFollowPlayer;
        gmGmkScrollAreaSpawnFree(14);
        if (p != nullptr)
            p->inputLockTimer = 0;
        return;
    }
    // While slowing down, the camera keeps the player's next position inside the dead zone. With
    // runCamX 3000 and a margin of 24, a next position of 3030 moves it to 3006.
    if (r.runState == GM_BOSS4_RUN_STOPPING && po != nullptr) {
        p->inputLockTimer = 0;
        const int32_t next = (po->pos.x + po->vel.x) / kPx;
        const int32_t margin = static_cast<int32_t>(c->deadZone.x);
        if (next > r.runCamX + margin)
            r.runCamX = next - margin;
        else if (next < r.runCamX - margin)
            r.runCamX = next + margin;
    }
    // y, the quake, the zoom and the view origin as the standard follow does
    // them (it aims at the player, y measured upward from 6 px); x is the run's.
    const float prevX = c->pos.x;
    gmCamFollowPlayer(c);
    c->prevPos.x = prevX;
    c->pos.x = static_cast<float>(r.runCamX);
    c->follow.x = static_cast<float>(r.runCamX) + r.runLead;
    c->targetPoint.x = c->pos.x;
    gmObjSys.camPos.x =
        static_cast<FX32>((c->pos.x - static_cast<float>(gmObjSys.viewW / 2)) * 4096.0f);
    // Both origins get the same x, so a jump in the loop shows no difference between them.
    gmObjSys.prevCamPos.x = gmObjSys.camPos.x;
    gmCamClampToStage(c);

    // The new x was set at the end of the previous call, so a wrap is noticed here one call later.
    // The view then shows another part of the stage, whose objects have to be spawned.
    if (c->pos.x < prevX && gsGameStatus.stageId >= kFinalStage) {
        if (r.runState == GM_BOSS4_RUN_RUNNING || r.runState == GM_BOSS4_RUN_RUNNING_OUT)
            gmDecoRemoveShutters();
        gmEvtSpawnInView(0);
        gmDecoClearShutterSaves();
    }
    ridingRings();
    // The look-ahead is zero when canvas and screen are equally wide. With a canvas 1.5 times as
    // wide and the player 60 px ahead it is 60 * 0.5 / 30 = 1 px, used on the next call.
    if (po != nullptr && gsGameStatus.screenW > 0.0f)
        r.runLead = static_cast<float>(po->pos.x / kPx - static_cast<int32_t>(c->pos.x)) *
                    (kyCanvas.canvasWidth / gsGameStatus.screenW - 1.0f) / 30.0f;
    if (r.runState != GM_BOSS4_RUN_RUNNING && r.runState != GM_BOSS4_RUN_RUNNING_OUT)
        gmDecoSetShutterMode2();
    if (po != nullptr)
        forcedRunning(po, c);
    // The fraction is dropped, not carried over: a speed of 7.9 moves the camera 7 px.
    r.runDelta = static_cast<int32_t>(r.runSpeed);
    r.runCamX += r.runDelta;
    if (r.runReset) {
        r.runReset = 0;
        r.runDelta = r.runLoopStart - r.runCamX;
        r.runCamX = r.runLoopStart;
    }
    // Moves back by the window's length and keeps the overshoot. In the window 2500 to 3972, a
    // step of 8 from 3970 gives 3978, which becomes 2506 with a runDelta of -1464. A position
    // exactly at the end does not wrap yet.
    if (r.runCamX > r.runLoopEnd) {
        r.runCamX += r.runLoopStart - r.runLoopEnd;
        r.runDelta += r.runLoopStart - r.runLoopEnd;
    }
    const int32_t h = halfView();
    // With a half view of 143 and the camera at 3000 the limits are 2809 and 3143; the extra 48 px
    // on the left are what pushPlayer adds back.
    m.left = r.runCamX - h - 48;
    m.right = r.runCamX + h;
}
