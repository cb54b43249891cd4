// The zone-1 boss: its data, the spawner, and the body's state machine with
// its movement pieces, hit handling, defeat and escape.
#include "game/enemy/gm_boss1.h"
#include "game/enemy/gm_boss_bounce.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/enemy/gm_boss_link.h"
#include "game/enemy/gm_ene_com.h"
#include "game/enemy/gm_ene_kind.h"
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
#include "library/zu/zu_math.h"

// Runs the boss fight as a chain of callbacks. Build queues the models; the spawner waits until
// they are ready, makes body, weapon and rider, and keeps the life and child counts. Each frame
// bodyMain calls the body's current stateRoutine, and gmBoss1SetState swaps it through the exit
// and entry tables. States and hit callbacks mostly raise bits in bodyFlag, which bodyMain turns
// into effects, flashes or the defeat state. The end runs back the same way: the escape sets FLOWN
// on the spawner, which then kills the body.
GM_OBJ_MODEL* gmBoss1ModelSet = nullptr;
// Non-zero only while gmBoss1ModelSet is set. It is also the count handed back on release, so the
// two must change together.
int32_t gmBoss1ModelCount = 0;

namespace {

// Positions and speeds are fixed point with 12 fraction bits: 4096 is one pixel, so a speed of
// 4096 is one pixel a frame.
constexpr FX32 kPx = 4096;
constexpr int32_t kFinalStage = 16;
constexpr FX32 kFinalDrop = 3456 * kPx;  // 0xD80000
constexpr uint32_t kModelOptionB = 4;
constexpr int32_t kMotionTable = 64;
constexpr int32_t kMatMotionTable = 16;
constexpr float kBlendStep = 0.125f;
constexpr int32_t kEffectCopies = 3;  // registry records of the effect models

// Angles are 16 bits with 0x10000 as a full circle. 0x2AAA is 60 degrees and 0xD555 is 300, the
// mirror image about yaw 0; the profile pair below is 90 and 270 degrees.
constexpr uint16_t kYawRight = 0x2AAA;
constexpr uint16_t kYawLeft = 0xD555;
constexpr uint16_t kProfileRight = 0x3FFF;
constexpr uint16_t kProfileLeft = 0xBFFF;

// Body nodes and their capture items (request order).
enum : int32_t { kItemWeapon = 0, kItemRider = 1, kItemEffects = 2, kItemTurn = 3 };
// Indexed by the item enum above. bodyStart fills captureIdx in this same order, so an entry moved
// here must move in the enum too.
constexpr int32_t kBodyNodes[GM_BOSS1_BODY_ITEMS] = {13, 11, 2, 9};

constexpr uint16_t kPlayerClass = 1;

// The casts rely on the object being the first part of the work, and on the caller knowing which
// kind of work it holds; nothing is checked at run time.
GM_BOSS1_BODY_WORK* bodyOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_BOSS1_BODY_WORK*>(obj); }
GM_BOSS1_SPAWNER_WORK* spawnerOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_BOSS1_SPAWNER_WORK*>(obj);
}

int32_t left() { return gmMainWork.mapColl.left; }
int32_t right() { return gmMainWork.mapColl.right; }
// The fight is laid out as pixel offsets from the left map limit, so it follows the limits
// wherever the scroll area puts them. With a left limit of 1000, leftPlus(144) is pixel 1144.
FX32 leftPlus(int32_t px) { return (left() + px) * kPx; }

bool facingLeft(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MIRROR_X) != 0; }
void speedsZero(GM_OBJ_WORK* obj) {
    obj->vel = GM_OBJ_VEC{};
    obj->accel = GM_OBJ_VEC{};
}
// Snaps the yaw at once, with no easing. gmBoss1TurnStart reads targetYaw as its starting angle,
// so a call before it also sets where the turn begins.
void yawByFacing(GM_BOSS1_BODY_WORK* b) {
    b->targetYaw = facingLeft(&b->com.obj) ? kYawLeft : kYawRight;
}
void cue(const char* name) { gsSoundPlaySe(nullptr, name); }
void vibrate(uint16_t strength, float frames) {
    gmPadVibStart(1, strength, strength, strength, frames, 0.0f, 0.0f, 0.0f);
}

// The box spans 24 pixels to each side and 24 up; only the lower edge varies. With bottom 16 it is
// 40 pixels tall (advance, dash, turn to the player), with 24 it is 48 (lunges and the resting
// size).
void boxDef(GM_BOSS1_BODY_WORK* b, int16_t bottom) {
    GM_HIT_RECT* r = &b->com.rectDef;
    objHitRectSet3DActive(r, -24, -24, -16, 24, bottom, 16);
    r->offset = GM_OBJ_VEC{};
}
// Clearing the disabled flag is needed because gmBoss1BodyCreate and boxAtkOff both leave it set.
void boxAtkOn(GM_BOSS1_BODY_WORK* b) {
    GM_HIT_RECT* r = &b->com.rectAtk;
    objHitRectSet3DActive(r, -16, -16, -16, 16, 16, 16);
    r->offset = GM_OBJ_VEC{};
    r->flags &= ~GM_RECT_DISABLED;
}
void boxAtkOff(GM_BOSS1_BODY_WORK* b) {
    GM_HIT_RECT* r = &b->com.rectAtk;
    objHitRectSet3D(r, 0, 0, -16, 0, 0, 16);
    r->offset = GM_OBJ_VEC{};
    r->flags |= GM_RECT_DISABLED;
}

// The spawner, read only while it lives.
GM_BOSS1_SPAWNER_WORK* liveSpawner(GM_OBJ_WORK* spawner) {
    return gmBoss1IsLive(spawner) ? spawnerOf(spawner) : nullptr;
}

// ---- data ----

void* bossArchive() {
    void* archive = gmStageFiles.bossArchive;
    if (archive == nullptr || !objResCheckArchive(archive, gmStageFiles.bossArchiveSize))
        return nullptr;
    return archive;
}

// ---- the model of a boss object ----

// The object's own record from the set's record n with the motions of the
// slot (an archive or one motion file), blend step 0.125.
void attachBossModel(GM_OBJ_WORK* obj, GM_OBJ_MODEL* record, int32_t n, int32_t motionSlot) {
    objAttachModel(obj, record, &gmBoss1ModelSet[n]);
    GM_RES_SLOT* motions = objResSlotAt(motionSlot);
    if (motions != nullptr && motions->data != nullptr)
        objModelLoadMotion(motions, obj->model, 0, 1, nullptr, 0, nullptr, kMotionTable,
                           kMatMotionTable);
    obj->model->blendStep = kBlendStep;
}

// The build is only queued by gmBoss1Build, so a non-null set is not enough: each of the three
// records must carry the ready flag before an object may attach to it.
bool setUsable() {
    if (gmBoss1ModelSet == nullptr || gmBoss1ModelCount < GM_BOSS1_ANIM_OBJS)
        return false;
    for (int32_t i = 0; i < GM_BOSS1_ANIM_OBJS; ++i)
        if (!(gmBoss1ModelSet[i].flags & GM_MODEL_READY))
            return false;
    return true;
}

// ---- spawner ----

void spawnerIdle(GM_OBJ_WORK*) {}

// Final stage only. The boss data is released after the last child has reported its end through
// gmBoss1ChildEnded, because body, weapon and rider use its models until then.
void spawnerFinalEnd(GM_OBJ_WORK* obj) {
    GM_BOSS1_SPAWNER_WORK* s = spawnerOf(obj);
    if (s->childCount > 0)
        return;
    s->com.eneFlag |= GM_ENE_DESTROYED;
    obj->objFlags |= GM_OBJ_DEAD;
    gmPlayBossDataRelease(0);
    gmGmkScrollAreaSpawnFree(14);
    obj->stateProc = spawnerIdle;
}

// FLOWN comes from escapeFlee. The body is killed from here rather than by its own routine, and
// the pointer is dropped in the same step so that it is not used again.
void spawnerEndWait(GM_OBJ_WORK* obj) {
    GM_BOSS1_SPAWNER_WORK* s = spawnerOf(obj);
    if (!(s->spawnFlag & GM_BOSS1_SPAWN_FLOWN))
        return;
    if (gmBoss1IsLive(s->bodyObj))
        s->bodyObj->objFlags |= GM_OBJ_KILL;
    s->bodyObj = nullptr;
    obj->stateProc = gmBoss1InFinalStage() ? spawnerFinalEnd : spawnerIdle;
}

// Sets LINKED once all three animObj entries are filled. bodyStart holds the body back until it
// sees that bit, so the state machine doesn't start on a half-built boss.
void spawnerLinkWait(GM_OBJ_WORK* obj) {
    GM_BOSS1_SPAWNER_WORK* s = spawnerOf(obj);
    if (!gmBoss1IsLive(s->bodyObj))
        return;
    GM_BOSS1_BODY_WORK* b = bodyOf(s->bodyObj);
    for (GM_OBJ_WORK* part : b->animObj)
        if (part == nullptr)
            return;
    s->spawnFlag |= GM_BOSS1_SPAWN_LINKED;
    obj->stateProc = spawnerEndWait;
}

// Hands over the counter that gmBoss1ChildEnded lowers again and spawnerFinalEnd waits on.
GM_OBJ_WORK* spawnChild(GM_BOSS1_SPAWNER_WORK* s, uint16_t type) {
    return gmBossSpawnChild(&s->com.obj, &s->childCount, type);
}

// Runs each frame until the boss exists. In the final stage it first waits for the boss data, then
// in either stage for the model set and its ready flags.
void spawnerStart(GM_OBJ_WORK* obj) {
    GM_BOSS1_SPAWNER_WORK* s = spawnerOf(obj);
    if (gmBoss1InFinalStage() && !gmPlayBossDataIsLoaded(0))
        return;
    if (gmBoss1ModelSet == nullptr || gmBoss1ModelCount < GM_BOSS1_ANIM_OBJS) {
        // The named flag limits the message to one; the spawner stays in this step and looks again
        // each frame.
        if (!s->named)
            std::fprintf(stderr, "gmBoss1: the boss's model set has %d of its 3 models; no boss\n",
                         gmBoss1ModelSet != nullptr ? gmBoss1ModelCount : 0);
        s->named = 1;
        return;
    }
    if (!setUsable())
        return;  // still building
    GM_OBJ_WORK* body = spawnChild(s, GM_BOSS1_TYPE_BODY);
    if (body == nullptr) {
        std::fprintf(stderr, "gmBoss1: no body could be made\n");
        obj->stateProc = spawnerIdle;
        return;
    }
    GM_OBJ_WORK* weapon = spawnChild(s, GM_BOSS1_TYPE_WEAPON);
    GM_OBJ_WORK* rider = spawnChild(s, GM_BOSS1_TYPE_RIDER);
    GM_BOSS1_BODY_WORK* b = bodyOf(body);
    // The body has the spawner as parent, while weapon and rider have the body as parent and keep
    // the spawner in a field of their own, where the life and child counts can be reached.
    body->parent = obj;
    b->spawner = obj;
    // Slot order is fixed: 0 body, 1 weapon, 2 rider. gmBoss1MotionTable rows, speedHold and
    // gmBoss1SetMotionRow use the same index.
    b->animObj[0] = body;
    if (weapon != nullptr) {
        weapon->parent = body;
        reinterpret_cast<GM_BOSS1_WEAPON_WORK*>(weapon)->spawner = obj;
        b->animObj[1] = weapon;
    }
    if (rider != nullptr) {
        rider->parent = body;
        reinterpret_cast<GM_BOSS1_RIDER_WORK*>(rider)->spawner = obj;
        b->animObj[2] = rider;
    }
    s->bodyObj = body;
    obj->stateProc = spawnerLinkWait;
}

// ---- body: states ----

void stateNone(GM_BOSS1_BODY_WORK*) {}
void stateRoutineOf(GM_BOSS1_BODY_WORK* b, void (*routine)(GM_OBJ_WORK*)) {
    b->stateRoutine = routine;
}

// May be null, as may its model, so callers test both before touching the motion.
GM_OBJ_WORK* weaponOf(GM_BOSS1_BODY_WORK* b) { return b->animObj[1]; }

// State 1: arrival.
void arrivalSlide(GM_OBJ_WORK* obj);
// Last step of the arrival: ten frames of standing still, then the display state.
void arrivalPause(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    if (--b->stepTimer <= 0)
        gmBoss1SetState(b, 2);
}
// Moves left at one pixel a frame until the body is at or past left+192, then sets the position
// exactly so that overshoot doesn't carry into later states.
void arrivalSlide(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    if (obj->pos.x > leftPlus(192))
        return;
    // Both bits go: JET ends a jet that is burning, REQ_JET cancels one that bodyMain has not made
    // yet.
    b->bodyFlag &= ~(GM_BOSS1_JET | GM_BOSS1_REQ_JET);
    speedsZero(obj);
    obj->pos.x = leftPlus(192);
    b->stepTimer = 10;
    stateRoutineOf(b, arrivalPause);
}
// Sinks at one pixel a frame. From the creation height of -60 to the hover height of 174 that is
// 234 frames.
void arrivalDescend(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    if (obj->pos.y < b->hoverY)
        return;
    b->bodyFlag |= GM_BOSS1_REQ_JET;
    speedsZero(obj);
    obj->pos.y = b->hoverY;
    obj->vel.x = -kPx;
    stateRoutineOf(b, arrivalSlide);
}
// Second half of the wait: the descent starts when the scroll-area flag drops again, so the slide
// measures from map limits that have settled.
void arrivalLimitsStop(GM_OBJ_WORK* obj) {
    if (gmMainWork.flags & GM_MAIN_SCROLL_AREA)
        return;
    obj->vel.y = kPx;
    stateRoutineOf(bodyOf(obj), arrivalDescend);
}
// First half of the wait: the flag must be seen set before its clearing means anything. Without
// this step the body would descend at once, before the scroll area began to move the limits.
void arrivalLimitsMove(GM_OBJ_WORK* obj) {
    if (gmMainWork.flags & GM_MAIN_SCROLL_AREA)
        stateRoutineOf(bodyOf(obj), arrivalLimitsStop);
}
// Hit rectangles, homing and the weapon are switched off for the arrival, and exit1 undoes all of
// them. A bit added here needs its match there.
void enter1(GM_BOSS1_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    b->bodyFlag |= GM_BOSS1_WEAPON_NO_HIT | GM_BOSS1_WEAPON_HIDDEN;
    gmBoss1SetMotionRow(b, 0, 1);
    b->com.eneFlag |= GM_ENE_NO_HOMING_TARGET;
    speedsZero(obj);
    yawByFacing(b);
    b->turnFrom = 0;
    b->turnProgress = 0;
    stateRoutineOf(b, arrivalLimitsMove);
}
void exit1(GM_BOSS1_BODY_WORK* b) {
    b->bodyFlag &=
        ~(GM_BOSS1_JET | GM_BOSS1_REQ_JET | GM_BOSS1_WEAPON_NO_HIT | GM_BOSS1_WEAPON_HIDDEN);
    b->com.eneFlag &= ~GM_ENE_NO_HOMING_TARGET;
    b->com.obj.objFlags &= ~GM_OBJ_NO_HIT_RECTS;
}

// State 2: display.
void displayStep(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    if (b->stepTimer > 0 && --b->stepTimer == 0)
        b->bodyFlag &= ~GM_BOSS1_WEAPON_NO_HIT;
    if (obj->dispFlags & GM_DISP_MOTION_END)
        gmBoss1SetState(b, 3);
}
// exit1 has just cleared the no-hit and no-homing bits, so they are set again here; the weapon is
// made visible after its motion row has been chosen.
void enter2(GM_BOSS1_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    b->bodyFlag |= GM_BOSS1_WEAPON_NO_HIT;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    gmBoss1SetMotionRow(b, 2, 0);
    b->bodyFlag &= ~GM_BOSS1_WEAPON_HIDDEN;
    b->com.eneFlag |= GM_ENE_NO_HOMING_TARGET;
    speedsZero(obj);
    b->stepTimer = 95;
    cue("Boss1_01");
    stateRoutineOf(b, displayStep);
}
void exit2(GM_BOSS1_BODY_WORK* b) {
    b->com.eneFlag &= ~GM_ENE_NO_HOMING_TARGET;
    b->bodyFlag &= ~GM_BOSS1_WEAPON_NO_HIT;
    b->com.obj.objFlags &= ~GM_OBJ_NO_HIT_RECTS;
}

// State 3: advance.
constexpr FX32 kAdvanceCap = 0x1CCB;
// Accelerates left up to the cap. The speed is then held at -7372, which is 1.8 pixels a frame,
// until the body reaches the left dash station at left+144.
void advanceStep(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    yawByFacing(b);
    if (std::abs(obj->vel.x) > kAdvanceCap) {
        obj->vel.x = -(kAdvanceCap + 1);
        obj->accel.x = 0;
    }
    if (obj->pos.x <= leftPlus(144)) {
        obj->pos.x = leftPlus(144);
        speedsZero(obj);
        gmBoss1SetState(b, 4);
        // Must come after gmBoss1SetState: entering state 4 picks a motion row, and that writes
        // the weapon's blend step from the table. The 0.01 set here replaces it and makes for a
        // much slower blend.
        if (GM_OBJ_WORK* w = weaponOf(b); w != nullptr && w->model != nullptr)
            w->model->blendStep = 0.01f;
    }
}
void enter3(GM_BOSS1_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    boxDef(b, 16);
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    gmBoss1SetMotionRow(b, 3, 0);
    // Also placed after the row change, so the weapon's motion starts from frame 160 of the row
    // just chosen.
    if (GM_OBJ_WORK* w = weaponOf(b); w != nullptr && w->model != nullptr)
        w->model->curFrame = 160.0f;
    gmBoss1FaceBySide(b);
    b->bodyFlag |= GM_BOSS1_REQ_JET;
    obj->vel.x = 0;
    obj->accel.x = -81;
    stateRoutineOf(b, advanceStep);
}
// Shared exit of the advance and dash states: drops the jet, burning or only requested, and
// restores the taller defence box.
void exitJetAndBox(GM_BOSS1_BODY_WORK* b) {
    b->bodyFlag &= ~(GM_BOSS1_JET | GM_BOSS1_REQ_JET);
    boxDef(b, 24);
}

// State 4: dashes.
void dashStep(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    yawByFacing(b);
    GM_BOSS1_SPAWNER_WORK* s = liveSpawner(b->spawner);
    if (s != nullptr && s->bossLife < 4) {
        if (!gmBoss1InFinalStage())
            gmSoundPlayBoss2Music();
        gmBoss1SetState(b, 5);
        return;
    }
    // Entering state 4 from state 4 is intended: exit and entry both run, which starts the next
    // sway and turn from the other side.
    if (gmBoss1StationStep(b))
        gmBoss1SetState(b, 4);
}
// Both pieces are stepped before the test, so neither stalls while the other finishes. The sway is
// the longer: it reports done on call 73, the 40-frame turn on call 41. Both may be called again
// after they are done.
void windUpStep(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    const int swayDone = gmBoss1SwayStep(b);
    const int turnDone = gmBoss1TurnStep(b);
    if (!swayDone || !turnDone)
        return;
    gmBoss1FaceBySide(b);
    b->dashLen = 56;
    b->dashCount = 0;
    // Takes the first step of the dash in this same frame, leaving dashCount at 1 when dashStep
    // takes over.
    gmBoss1StationStep(b);
    b->bodyFlag |= GM_BOSS1_REQ_JET;
    cue("Boss1_02");
    stateRoutineOf(b, dashStep);
}
// Start of each dash, also when one dash follows another. The body picks its side, turns to it and
// sways before dashStep runs.
void enter4(GM_BOSS1_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    boxDef(b, 16);
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    // The facing is read before gmBoss1FaceBySide changes it, so it is that of the dash just
    // ended. After a dash to the left the row is restarted; after one to the right a row already
    // playing goes on.
    gmBoss1SetMotionRow(b, 4, facingLeft(obj) ? 1 : 0);
    gmBoss1FaceBySide(b);
    // Toward 0xD555 the short way through the front is negative.
    if (facingLeft(obj))
        gmBoss1TurnStart(b, kYawLeft, 40, 0);
    else
        gmBoss1TurnStart(b, kYawRight, 40, 1);
    speedsZero(obj);
    gmBoss1SwayStart(b);
    b->bodyFlag &= ~(GM_BOSS1_JET | GM_BOSS1_REQ_JET);
    stateRoutineOf(b, windUpStep);
}

// State 5: lunges.
void cueRepeat(GM_BOSS1_BODY_WORK* b) {
    if (!b->cueActive)
        return;
    if (--b->cueTimer > 0)
        return;
    b->cueActive = 0;
    if (b->cueLeft > 0) {
        b->cueLeft -= 1;
        cue("Boss1_03");
        b->cueTimer = 15;
        b->cueActive = 1;
    }
}
void cueStart(GM_BOSS1_BODY_WORK* b, int32_t timer, int32_t left) {
    b->cueTimer = timer;
    b->cueActive = 1;
    b->cueLeft = left;
}
void lungeStep(GM_OBJ_WORK* obj);
// Entered from the pose and again after each return, so the lunges repeat until the last hit.
// Defence hits don't cost life from here until the slam clears INVINCIBLE.
void startLunge(GM_BOSS1_BODY_WORK* b) {
    boxDef(b, 24);
    boxAtkOn(b);
    b->bodyFlag |= GM_BOSS1_WEAPON_RIGID | GM_BOSS1_INVINCIBLE;
    gmBoss1SetMotionRow(b, 7, 0);
    gmBoss1LungeStart(b);
    cue("Boss1_04");
    stateRoutineOf(b, lungeStep);
}
// The arc is done on call 61 and the turn on call 91, so the body hangs at its end point for the
// last 30 frames while it finishes turning.
void returnStep(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    const int turnDone = gmBoss1TurnStep(b);
    const int arcDone = gmBoss1ArcStep(b);
    if (turnDone && arcDone)
        startLunge(b);
}
// Stays at the slam point with the attack box on until the motion ends, then sets up the flight to
// the other side. Hits cost life during this step and the return.
void recoveryStep(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    cueRepeat(b);
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    boxAtkOff(b);
    gmBoss1SetMotionRow(b, 9, 0);
    // Start point and start yaw are saved before the facing is flipped; the arc and the turn are
    // both measured from them.
    b->arcFrom = obj->pos;
    b->turnFrom = b->targetYaw;
    if (!facingLeft(obj)) {
        b->arcTo = GM_OBJ_VEC{leftPlus(256), b->hoverY, obj->pos.z};
        obj->dispFlags |= GM_DISP_MIRROR_X;
        // From 0x3FFF to 0xBFFF this is +0x8000, half a circle. The other branch subtracts 0x10000
        // and gets -0x8000, so the body turns back the way it came, through 0x8000.
        b->turnDelta = static_cast<uint16_t>(kProfileLeft - b->turnFrom);
    } else {
        b->arcTo = GM_OBJ_VEC{leftPlus(128), b->hoverY, obj->pos.z};
        obj->dispFlags &= ~GM_DISP_MIRROR_X;
        b->turnDelta = static_cast<uint16_t>(kProfileRight - b->turnFrom) - 0x10000;
    }
    b->turnProgress = 0;
    b->turnPhase = 0;
    // 0x16C is 364, the step gmBoss1TurnStart would compute for 90 frames: 180 / 90 * 182.04, cut
    // to a whole number.
    b->turnStep = 0x16C;
    b->arcPhase = 0;
    stateRoutineOf(b, returnStep);
}
// Needs both the arrival and the end of the motion. Once arrived the speed is zero, so
// gmBoss1LungeStep goes on reporting arrival while the motion plays out.
void lungeStep(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    const int arrived = gmBoss1LungeStep(b);
    if (!arrived || !(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    boxDef(b, 24);
    boxAtkOn(b);
    // The slam ends the protected part of the lunge and asks for the shockwave with a bit.
    b->bodyFlag = (b->bodyFlag & ~GM_BOSS1_INVINCIBLE) | GM_BOSS1_REQ_SHOCKWAVE;
    gmCamSetQuake(0, 16 * kPx, 0);
    cue("Boss1_05");
    vibrate(0x4000, 30.0f);
    gmBoss1SetMotionRow(b, 8, 0);
    if (GM_OBJ_WORK* w = weaponOf(b); w != nullptr && w->model != nullptr) {
        w->model->curSpeed = 0.0f;
        b->speedHold[1] = GM_BOSS1_SPEED_HOLD{1, 1};
    }
    cueStart(b, 70, 2);
    stateRoutineOf(b, recoveryStep);
}
bool weaponBlendsOut(GM_BOSS1_BODY_WORK* b) {
    GM_OBJ_WORK* w = weaponOf(b);
    return w != nullptr &&
           (reinterpret_cast<GM_BOSS1_WEAPON_WORK*>(w)->partFlag & GM_BOSS1_WEAPON_OWN_BLEND);
}
// Keeps RIGID off while the weapon's own blend is still running, then sets it, which makes
// turnNode9 stop overriding node 9. A boss without a weapon goes rigid at once.
void poseStep(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    cueRepeat(b);
    if (!weaponBlendsOut(b))
        b->bodyFlag |= GM_BOSS1_WEAPON_RIGID;
    if (obj->dispFlags & GM_DISP_MOTION_END)
        startLunge(b);
}
void turnToPlayerStep(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    if (!gmBoss1TurnStep(b))
        return;
    gmBoss1SetMotionRow(b, 6, 0);
    cueStart(b, 110, 3);
    stateRoutineOf(b, poseStep);
}
// yawByFacing comes before the facing is changed, so the turn starts from the side the body really
// faced. With no player the body turns to the right.
void enter5(GM_BOSS1_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    gmBoss1SetMotionRow(b, 5, 0);
    speedsZero(obj);
    yawByFacing(b);
    boxDef(b, 16);
    const GM_OBJ_WORK* player = gmMainWork.player;
    if (player != nullptr && player->pos.x < obj->pos.x) {
        obj->dispFlags |= GM_DISP_MIRROR_X;
        // From 0xD555 to 0xBFFF the negative way is only -5462, 30 degrees; from 0x2AAA it is 150
        // degrees back through 0.
        gmBoss1TurnStart(b, kProfileLeft, 30, 0);
    } else {
        obj->dispFlags &= ~GM_DISP_MIRROR_X;
        gmBoss1TurnStart(b, kProfileRight, 30, 1);
    }
    stateRoutineOf(b, turnToPlayerStep);
}
// Also runs when the last hit lands during a lunge, so the attack box doesn't outlive the fight.
// bodyMain puts RIGID back afterwards.
void exit5(GM_BOSS1_BODY_WORK* b) {
    b->bodyFlag &= ~(GM_BOSS1_WEAPON_RIGID | GM_BOSS1_INVINCIBLE);
    boxAtkOff(b);
    boxDef(b, 24);
}

// State 7: defeat.
void defeatEnd(GM_OBJ_WORK* obj) { gmBoss1SetState(bodyOf(obj), 8); }
void defeatSmoke(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    if (b->stepTimer > 0 && --b->stepTimer > 0)
        return;
    if (obj->model != nullptr) {
        obj->model->drawState.texOffset[0] = {2, 0.5f, 0.0f};
        obj->model->drawFlagsA |= GM_BOSS1_DRAW_TEX_OFFSET;
        obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
    }
    b->bodyFlag |= GM_BOSS1_REQ_RIDER_TEXTURE;
    gmBoss1NodeEffect(b, 5, 0.0f, 0.0f, -32.0f);
    gmBoss1NodeEffect(b, 3, 0.0f, 0.0f, -32.0f);
    gmBoss1NodeEffect(b, 2, -8.0f, 4.0f, 28.0f);
    gmBoss1NodeEffect(b, 2, 16.0f, 16.0f, 0.0f);
    gmBoss1NodeEffect(b, 2, -40.0f, 0.0f, 0.0f);
    stateRoutineOf(b, defeatEnd);
}
// Accepts a null effect, so the result of a create call can be passed straight in.
void moveEffectZ(GM_OBJ_WORK* fx, float dz) {
    if (fx != nullptr && fx->effect != nullptr)
        fx->effect->offset.z += dz;
}
// 120 frames of small bursts from gmBoss1DebrisStep, then the break-up with its flash, vibration
// and 1000 points. The timer is reloaded for the 40 frames up to the smoke.
void defeatExplode(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    gmBoss1DebrisStep(&b->debris);
    if (--b->stepTimer > 0)
        return;
    b->bodyFlag |= GM_BOSS1_REQ_BREAK;
    cue("Boss0_03");
    gmBoss1ScreenFlash();
    vibrate(0x4000, 120.0f);
    moveEffectZ(gmEffCreate(8, obj), 32.0f);
    if (GM_OBJ_WORK* p = gmMainWork.player)
        reinterpret_cast<GM_PLY_WORK*>(p)->score += 1000;
    b->stepTimer = 40;
    stateRoutineOf(b, defeatSmoke);
}
void defeatWait(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    if (--b->stepTimer > 0)
        return;
    // Centres the bursts on where the body stands now, over an area of 80 by 80 pixels. The
    // initialiser is positional, so it depends on the field order of GM_BOSS1_DEBRIS.
    b->debris = GM_BOSS1_DEBRIS{obj, 0, 0, 10, 10, obj->pos.x, obj->pos.y, 80 * kPx, 80 * kPx};
    b->stepTimer = 120;
    stateRoutineOf(b, defeatExplode);
}
// First of the timed defeat steps: 40 frames of stillness, 120 of bursts and 40 more until the
// smoke, with the motion held throughout. enter8 releases the hold.
void enter7(GM_BOSS1_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    obj->dispFlags |= GM_DISP_HOLD;
    b->bodyFlag |= GM_BOSS1_DEFEATED;
    b->com.eneFlag |= GM_ENE_NO_HOMING_TARGET;
    speedsZero(obj);
    b->stepTimer = 40;
    gmSoundStartAfterBossMusic();
    stateRoutineOf(b, defeatWait);
}

// State 8: escape.
void escapeFlee(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    const int over = gmBoss1FleeStep(b);
    const bool pastRight = obj->pos.x >= (right() - 32) * kPx;
    if (pastRight && !(b->bodyFlag & GM_BOSS1_ESCAPE_EFFECT)) {
        if (GM_OBJ_WORK* fx = gmEffCreateBossEffect(1, obj))
            fx->parentOffset.x = -16 * kPx;
        // Set even when the effect could not be created, so the scroll area is freed once and the
        // escape can still end.
        b->bodyFlag |= GM_BOSS1_ESCAPE_EFFECT;
        if (!gmBoss1InFinalStage())
            gmGmkScrollAreaSpawnFree(4);
    }
    bool done = over != 0 && (b->bodyFlag & GM_BOSS1_ESCAPE_EFFECT);
    if (gmBoss1InFinalStage())
        done = over != 0 || obj->pos.x >= (right() + 96) * kPx;
    if (!done)
        return;
    if (GM_BOSS1_SPAWNER_WORK* s = liveSpawner(b->spawner))
        s->spawnFlag |= GM_BOSS1_SPAWN_FLOWN;
    // A null routine makes bodyMain skip the state step; the body then waits for spawnerEndWait to
    // kill it.
    b->stateRoutine = nullptr;
}
void escapeTurn(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    if (!gmBoss1TurnStep(b))
        return;
    speedsZero(obj);
    obj->accel.x = facingLeft(obj) ? -0x199 : 0x199;
    obj->accel.y = -0x66;
    stateRoutineOf(b, escapeFlee);
}
void enter8(GM_BOSS1_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    obj->dispFlags &= ~GM_DISP_HOLD;
    gmBoss1SetMotionRow(b, 12, 0);
    b->bodyFlag |= GM_BOSS1_REQ_RIDER_SMOKE;
    // Chooses the shorter way round. From 0xBFFF the difference to 0x2AAA is 38229, at least
    // 0x7FFF, so the body turns +27307; from 0x3FFF it is 5461 and the body turns -5461.
    const int positive = ((b->targetYaw - kYawRight) & 0xFFFF) >= 0x7FFF;
    gmBoss1TurnStart(b, kYawRight, 90, positive);
    stateRoutineOf(b, escapeTurn);
}

using StateProc = void (*)(GM_BOSS1_BODY_WORK*);
// Entry and exit tables are indexed by state number and must stay the same length as the 0 to 8
// range that gmBoss1SetState accepts. State 0 has neither step; state 6 does nothing.
constexpr StateProc kEntry[9] = {nullptr, enter1,    enter2, enter3, enter4,
                                 enter5,  stateNone, enter7, enter8};
constexpr StateProc kExit[9] = {nullptr, exit1,     exit2,     exitJetAndBox, exitJetAndBox,
                                exit5,   stateNone, stateNone, stateNone};

// ---- body: routines ----

void restoreSpeedHolds(GM_BOSS1_BODY_WORK* b) {
    for (int i = 0; i < GM_BOSS1_ANIM_OBJS; ++i) {
        GM_BOSS1_SPEED_HOLD& h = b->speedHold[i];
        if (!h.active || --h.countdown > 0)
            continue;
        h.active = 0;
        GM_OBJ_WORK* o = b->animObj[i];
        if (o != nullptr && o->model != nullptr && b->motionIdx >= 0 &&
            b->motionIdx < GM_BOSS1_MOTION_ROWS)
            o->model->curSpeed = gmBoss1MotionTable[b->motionIdx][i].speed;
    }
}

// The jet: at node 2, stopping once the jet bit is clear, gone when it ends.
void jetMain(GM_OBJ_WORK* fx) {
    GM_OBJ_WORK* parent = fx->parent;
    if (parent != nullptr) {
        GM_BOSS1_BODY_WORK* b = bodyOf(parent);
        const float* m = gmSnmGetMatrix(&b->snm, kBodyNodes[kItemEffects]);
        // The jet follows the node only when its matrix has a non-zero last element, as a usable
        // transform does; otherwise it stays where it was.
        if (m != nullptr && m[15] != 0.0f)
            gmBossSetEffectToNode(fx, &b->snm.capture, b->captureIdx[kItemEffects], nullptr);
        if (!(b->bodyFlag & GM_BOSS1_JET))
            objEffectStop(fx);
    }
    if (fx->dispFlags & GM_DISP_MOTION_END)
        fx->objFlags |= GM_OBJ_DEAD;
}

// Replaces the matrix of node 9 with the captured one, turned by what the body's yaw lacks to
// 0x3FFF. At yaw 0x2AAA that is 0x1555, or 30 degrees. While RIGID is set the override is off and
// the node follows the motion.
void turnNode9(GM_BOSS1_BODY_WORK* b) {
    if (b->xformIdx < 0 || b->xformIdx >= b->xform.count)
        return;
    GM_NODE_XFORM_ENTRY& e = b->xform.entries[b->xformIdx];
    if (b->bodyFlag & GM_BOSS1_WEAPON_RIGID) {
        e.enabled = 0;
        return;
    }
    const int32_t item = b->captureIdx[kItemTurn];
    if (item < 0 || item >= b->snm.capture.count)
        return;
    ZUS_MATRIX m;
    std::memcpy(&m, b->snm.capture.items[item].mtx, sizeof(m));
    zuRotateMatrixY(&e.mtx, &m, static_cast<ANGLE16>(kProfileRight - b->com.obj.angle.y));
    e.mode = GM_NODE_XFORM_REPLACE;
    e.enabled = 1;
}

// The order matters: state first, then the requests it raised, then the yaw. angle.y must be
// copied from targetYaw before turnNode9, which computes its turn from it.
void bodyMain(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    if (b->defOffTimer > 0)
        b->defOffTimer -= 1;
    else
        b->com.rectDef.flags &= ~GM_RECT_DISABLED;
    if (b->bodyFlag & GM_BOSS1_LAST_HIT) {
        b->bodyFlag &= ~(GM_BOSS1_LAST_HIT | GM_BOSS1_HIT_PENDING);
        // gmBoss1SetState runs the old state's exit, and exit5 clears RIGID. Saving the bit keeps
        // the weapon in its pose if the boss falls during a lunge.
        const uint32_t rigid = b->bodyFlag & GM_BOSS1_WEAPON_RIGID;
        gmBoss1SetState(b, 7);
        b->bodyFlag = (b->bodyFlag & ~GM_BOSS1_WEAPON_RIGID) | rigid;
    } else if (b->stateRoutine != nullptr) {
        b->stateRoutine(obj);
    }
    restoreSpeedHolds(b);
    if (b->bodyFlag & GM_BOSS1_REQ_JET) {
        // The request becomes the state bit before the effect is made, since jetMain stops the jet
        // as soon as it finds JET clear.
        b->bodyFlag = (b->bodyFlag & ~GM_BOSS1_REQ_JET) | GM_BOSS1_JET;
        if (GM_OBJ_WORK* fx = gmBoss1NodeEffect(b, 4, 0.0f, 0.0f, -30.0f))
            fx->stateProc = jetMain;
    }
    if (b->bodyFlag & GM_BOSS1_HIT_PENDING) {
        b->bodyFlag = (b->bodyFlag & ~GM_BOSS1_HIT_PENDING) | GM_BOSS1_REQ_RIDER_REACT;
        gmBossFogFlashStart(&b->blink, obj, 32.0f);
    }
    gmBossFogFlashStep(&b->blink, obj);
    obj->angle.y = b->targetYaw;
    turnNode9(b);
}

void bodyStart(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    GM_BOSS1_SPAWNER_WORK* s = liveSpawner(b->spawner);
    if (s == nullptr || !(s->spawnFlag & GM_BOSS1_SPAWN_LINKED))
        return;
    gmSnmInit(&b->snm, obj, GM_BOSS1_BODY_ITEMS);
    for (int i = 0; i < GM_BOSS1_BODY_ITEMS; ++i) {
        // The matrix is asked for here only to have the node registered for capture; the slot read
        // on the next line is the index that request was given.
        gmSnmGetMatrix(&b->snm, kBodyNodes[i]);
        b->captureIdx[i] = b->snm.slot[kBodyNodes[i]];
    }
    b->xformIdx = -1;
    // If the table can't be made, xformIdx stays -1 and turnNode9 returns early, so the fight runs
    // without the node override.
    if (gmBossNodeXformTableInit(&b->xform, 1)) {
        gmBossNodeXformInstall(obj);
        b->xformIdx = gmBossNodeXformTableAdd(&b->xform, 9);
    }
    obj->stateProc = bodyMain;
    gmBoss1SetState(b, 1);
}

// Reports the end to the spawner first. The model's override pointers are cleared before their
// table is released, and gmEneRelease comes last because the lines above still use the work.
void bodyRelease(GS_TASK_HEADER* header) {
    auto* b = static_cast<GM_BOSS1_BODY_WORK*>(gsTaskGetWork(header));
    gmBoss1ChildEnded(b->spawner);
    GM_OBJ_WORK* obj = &b->com.obj;
    gmSnmRelease(&b->snm);
    if (obj->model != nullptr) {
        obj->model->nodeXform = nullptr;
        obj->model->nodeXformData = nullptr;
    }
    gmBossNodeXformTableRelease(&b->xform);
    gmEneRelease(header);
}

}  // namespace

// ---- shared ----

int gmBoss1IsLive(const GM_OBJ_WORK* obj) { return gmBossIsLive(obj); }

// Lowers the count raised when the child was made. spawnerFinalEnd depends on each child calling
// this once.
void gmBoss1ChildEnded(GM_OBJ_WORK* spawner) {
    // A spawner released before its children (the stage ends) is not read.
    if (gmBossIsListed(spawner))
        spawnerOf(spawner)->childCount -= 1;
}

int gmBoss1InFinalStage() { return gsGameStatus.stageId == kFinalStage ? 1 : 0; }
// Turns a height in the zone's own pixels into a stage position. The hover height 174 stays 174 in
// zone 1 and becomes 174 + 3456 = 3630 in the final stage.
FX32 gmBoss1Height(int32_t pixels) {
    return pixels * kPx + (gmBoss1InFinalStage() ? kFinalDrop : 0);
}

// ---- data ----

void gmBoss1Build() {
    void* archive = bossArchive();
    void* models = archive != nullptr ? gmStageArchiveMember(archive, 0) : nullptr;
    void* textures = archive != nullptr ? gmStageArchiveMember(archive, 1) : nullptr;
    gmBoss1ModelSet = nullptr;
    gmBoss1ModelCount = 0;
    if (models != nullptr && textures != nullptr) {
        gmBoss1ModelSet = gmStageQueueModelBuild(models, textures, 0, kModelOptionB, nullptr);
        if (gmBoss1ModelSet != nullptr)
            gmBoss1ModelCount = gmStageArchiveCount(models);
    } else {
        std::fprintf(stderr, "gmBoss1Build: the boss archive has no models; no boss set\n");
    }
    if (archive == nullptr)
        return;
    for (int32_t i = 0; i < 6; ++i)
        if (GM_RES_SLOT* slot = objResSlotAt(GM_BOSS1_SLOT_BODY_MOTION + i))
            objResGetByIndex(archive, slot, 2 + i);
    // The effect models: three records of the same archive and texture list.
    if (objResSlotAt(GM_BOSS1_SLOT_EFFECT_MODELS) == nullptr ||
        objResSlotAt(GM_BOSS1_SLOT_EFFECT_TEXLIST) == nullptr)
        return;
    for (int32_t i = 0; i < kEffectCopies; ++i)
        gmEffRegisterBossFileSet(archive, 8, GM_BOSS1_SLOT_EFFECT_MODELS,
                                 GM_BOSS1_SLOT_EFFECT_TEXLIST, 0, 0, 0);
}

// Undoes the build: effect file sets before the slots they were registered with, slots in reverse,
// then the models. Clearing pointer and count makes setUsable fail until the next build.
void gmBoss1Flush() {
    gmEffReleaseBossFileSets();
    for (int32_t slot = GM_BOSS1_SLOT_SHOCKWAVE_FINAL; slot >= GM_BOSS1_SLOT_BODY_MOTION; --slot)
        if (GM_RES_SLOT* s = objResSlotAt(slot))
            objResRelease(s);
    if (gmBoss1ModelSet != nullptr)
        gmStageQueueModelRelease(gmBoss1ModelSet, gmBoss1ModelCount);
    gmBoss1ModelSet = nullptr;
    gmBoss1ModelCount = 0;
}

// ---- spawner ----

GM_OBJ_WORK* gmBoss1SpawnerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_COM_WORK* com =
        gmEneCreate(GM_ENE_PRIORITY, record, x, y, sizeof(GM_BOSS1_SPAWNER_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_BOSS1_SPAWNER_WORK* s = spawnerOf(obj);
    obj->dispFlags |= GM_DISP_HIDDEN;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->rangeProc = nullptr;
    s->bossLife = gmBoss1InFinalStage() ? 4 : 8;
    obj->stateProc = spawnerStart;
    return obj;
}

// ---- body ----

GM_OBJ_WORK* gmBoss1BodyCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32, int32_t) {
    if (!setUsable())
        return nullptr;
    GM_ENE_COM_WORK* com =
        gmEneCreate(GM_ENE_PRIORITY, record, x, gmBoss1Height(-60), sizeof(GM_BOSS1_BODY_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_BOSS1_BODY_WORK* b = bodyOf(obj);
    obj->pos.z = 0;
    b->hoverY = gmBoss1Height(174);
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->rangeProc = nullptr;
    obj->dispFlags |= 0x400005;
    obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
    com->eneFlag |= GM_ENE_NO_HOMING_TARGET;
    // The fight doesn't count on this value. gmBoss1BodyDefend leads to gmBoss1TakeHit, which
    // lowers the spawner's bossLife.
    com->hitPoints = 1;
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_MAP;
    boxDef(b, 24);
    com->rectDef.onDefend = gmBoss1BodyDefend;
    com->rectAtk.flags |= GM_RECT_DISABLED;
    attachBossModel(obj, &b->model, 0, GM_BOSS1_SLOT_BODY_MOTION);
    // -1 marks "none yet": the first motion row then differs from motionIdx, and turnNode9 skips
    // an index below 0.
    b->motionIdx = -1;
    b->xformIdx = -1;
    for (int32_t& i : b->captureIdx)
        i = -1;
    b->state = 0;
    b->stateRoutine = nullptr;
    obj->stateProc = bodyStart;
    obj->drawProc = gmBoss1BodyDraw;
    gsTaskSetRelease(bodyRelease, obj->taskHeader);
    return obj;
}

// The node overrides are published before the model is drawn, so the draw uses the ones bodyMain
// worked out.
void gmBoss1BodyDraw(GM_OBJ_WORK* obj) {
    gmBossNodeXformPublish(obj, &bodyOf(obj)->xform);
    objDrawStandard(obj);
}

// Runs the old exit, then the new entry; the entry installs the routine that bodyMain calls from
// the next frame. The exit runs while b->state still holds the old number. Numbers outside 0 to 8
// are ignored.
void gmBoss1SetState(GM_BOSS1_BODY_WORK* b, int32_t n) {
    if (n < 0 || n > 8)
        return;
    if (StateProc exit = kExit[b->state])
        exit(b);
    b->prevState = b->state;
    b->state = n;
    if (StateProc entry = kEntry[n])
        entry(b);
}

// Gives body, weapon and rider the motions of one row. Without force a row already set is left
// alone, so its motion is not restarted.
void gmBoss1SetMotionRow(GM_BOSS1_BODY_WORK* b, int32_t row, int force) {
    if (row < 0 || row >= GM_BOSS1_MOTION_ROWS || (!force && row == b->motionIdx))
        return;
    b->motionIdx = row;
    for (int i = 0; i < GM_BOSS1_ANIM_OBJS; ++i) {
        GM_OBJ_WORK* o = b->animObj[i];
        if (o == nullptr || o->model == nullptr)
            continue;
        const GM_BOSS_MOTION_REC& r = gmBoss1MotionTable[row][i];
        if (i == 2) {
            // Recorded even when the rider is busy with a motion of its own, so the row's choice
            // is not lost while OWN_MOTION is set.
            b->riderMotion = r.motion;
            if (reinterpret_cast<GM_BOSS1_RIDER_WORK*>(o)->partFlag & GM_BOSS1_RIDER_OWN_MOTION)
                continue;
        }
        // With keep set the current motion runs on, and only speed, blend step and perhaps the
        // loop flag change.
        if (!r.keep)
            objChangeMotion(o, r.motion, r.loop, r.blend != 0);
        else if (i == 0 && r.loop)
            o->dispFlags |= GM_DISP_LOOP;
        if (i == 1 && r.blend && r.hold) {
            reinterpret_cast<GM_BOSS1_WEAPON_WORK*>(o)->partFlag |= GM_BOSS1_WEAPON_OWN_BLEND;
            if (r.loop)
                o->dispFlags |= GM_DISP_LOOP;
        }
        o->model->curSpeed = r.speed;
        o->model->blendStep = r.blendStep;
    }
}

// In the right half the body faces left, otherwise right. With limits 0 and 320 the border is
// pixel 160, and standing exactly on it counts as the right half.
void gmBoss1FaceBySide(GM_BOSS1_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    if (obj->pos.x >= (left() + right()) / 2 * kPx)
        obj->dispFlags |= GM_DISP_MIRROR_X;
    else
        obj->dispFlags &= ~GM_DISP_MIRROR_X;
}

// ---- movement pieces ----

void gmBoss1TurnStart(GM_BOSS1_BODY_WORK* b, uint16_t target, int32_t frames, int positive) {
    b->turnFrom = b->targetYaw;
    b->turnProgress = 0;
    const int32_t diff = (target - b->turnFrom) & 0xFFFF;
    b->turnDelta = positive ? diff : diff - 0x10000;
    // A negative turn of more than half a circle (toward the yaw the body
    // already has, or just past it) takes the shorter way: never a full spin.
    if (b->turnDelta < -0x8000)
        b->turnDelta = diff;
    b->turnPhase = 0;
    b->turnStep = frames > 0 ? static_cast<int32_t>(180.0f / frames * 182.04443f) : 0x8000;
}

// Eases in and out along a half cosine. With step 819 and delta -21845, call 20 is near the middle
// at about -10920. Call 40 reaches phase 32760, still short of the end, so call 41 sets the exact
// delta and returns 1.
int gmBoss1TurnStep(GM_BOSS1_BODY_WORK* b) {
    int done = 0;
    b->turnPhase += b->turnStep;
    if (b->turnPhase > 0x7FFE) {
        b->turnPhase = 0x7FFF;
        b->turnProgress = b->turnDelta;
        done = 1;
    } else {
        b->turnProgress = static_cast<int32_t>((1.0f - zuCos(b->turnPhase)) *
                                               static_cast<float>(b->turnDelta) / 2.0f);
    }
    b->targetYaw = static_cast<uint16_t>(b->turnFrom + b->turnProgress);
    return done;
}

// Dashes 96 pixels between left+144 and left+240. The cosine is taken from 30 to 150 degrees, so
// the body starts and stops with some speed. With dashLen 56 the angle step is 390; count 28 is
// about halfway and call 57 puts the body exactly on the far station.
int gmBoss1StationStep(GM_BOSS1_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    const FX32 from = facingLeft(obj) ? leftPlus(240) : leftPlus(144);
    const FX32 to = facingLeft(obj) ? leftPlus(144) : leftPlus(240);
    if (b->dashLen <= 0 || b->dashCount >= b->dashLen) {
        obj->pos.x = to;
        return 1;
    }
    b->dashCount += 1;
    const ANGLE16 a = (21845 / b->dashLen) * b->dashCount + 5461;
    const float c30 = zuCos(5461);
    const float c150 = zuCos(27306);
    const float t = (c30 - zuCos(a)) / (c30 - c150);
    obj->pos.x = from + static_cast<FX32>(t * static_cast<float>(to - from));
    return 0;
}

// Sets up 72 steps of 455, together 32760 or just under half a circle, so the sway goes out once
// and comes back.
void gmBoss1SwayStart(GM_BOSS1_BODY_WORK* b) {
    b->swayBase = facingLeft(&b->com.obj) ? leftPlus(240) : leftPlus(144);
    b->swayPhase = 0;
    b->swayStep = static_cast<int32_t>(455.59723f);
    b->swayCount = 72;
}

// Pulls back away from the coming dash. Facing left, the body moves from left+240 to about
// left+272 at step 36 and returns; call 73 sets the base position and reports done.
int gmBoss1SwayStep(GM_BOSS1_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    if (b->swayCount <= 0) {
        obj->pos.x = b->swayBase;
        return 1;
    }
    b->swayCount -= 1;
    b->swayPhase = (b->swayPhase + b->swayStep) & 0xFFFF;
    const FX32 offset = static_cast<FX32>(zuSin(b->swayPhase) * 4096.0f) * 32;
    obj->pos.x = facingLeft(obj) ? b->swayBase + offset : b->swayBase - offset;
    return 0;
}

// Both accelerations are the distance divided by the same 39 * 32, which keeps the path straight.
// From the hover height the 52 pixels down give 212992 / 39 / 32 = 170 a frame.
void gmBoss1LungeStart(GM_BOSS1_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    b->slamPoint =
        GM_OBJ_VEC{facingLeft(obj) ? leftPlus(176) : leftPlus(208), gmBoss1Height(226), 0};
    speedsZero(obj);
    obj->accel.x = (b->slamPoint.x - obj->pos.x) / 39 / 32;
    obj->accel.y = (b->slamPoint.y - obj->pos.y) / 39 / 32;
}

// The dot product of speed and remaining way is positive while the body still approaches. At or
// past the target it is zero or less, and the body is snapped to the point. A zero speed also
// counts as arrived.
int gmBoss1LungeStep(GM_BOSS1_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    // In 64 bits: the products of a long lunge pass the 32-bit range.
    const int64_t dot = static_cast<int64_t>(obj->vel.x) * (b->slamPoint.x - obj->pos.x) +
                        static_cast<int64_t>(obj->vel.y) * (b->slamPoint.y - obj->pos.y);
    if (dot > 0)
        return 0;
    speedsZero(obj);
    obj->pos = b->slamPoint;
    return 1;
}

// Straight line with a half-cosine ease over 61 calls: 60 * 546 = 32760 falls just short, and the
// next call sets the end point. It leaves z alone.
int gmBoss1ArcStep(GM_BOSS1_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    b->arcPhase += 546;
    if (b->arcPhase > 0x7FFE) {
        b->arcPhase = 0x7FFF;
        obj->pos.x = b->arcTo.x;
        obj->pos.y = b->arcTo.y;
        return 1;
    }
    // The weight runs from 0 to 4096; at call 30 the phase is 16380 and the weight about 2048,
    // half the way.
    const float f = (4096.0f - zuCos(b->arcPhase) * 4096.0f) / 2.0f;
    const auto along = [f](FX32 from, FX32 to) {
        const float v = f * static_cast<float>(to - from) / 4096.0f;
        // Rounds half away from zero, so paths to the left and right are symmetric.
        return from + static_cast<FX32>(v < 0.0f ? v - 0.5f : v + 0.5f);
    };
    obj->pos.x = along(b->arcFrom.x, b->arcTo.x);
    obj->pos.y = along(b->arcFrom.y, b->arcTo.y);
    return 0;
}

int gmBoss1FleeStep(GM_BOSS1_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    // Once the horizontal speed passes 0x1332 it is fixed at about 1.2 pixels right and 0.3 up a
    // frame, and the acceleration ends.
    if (std::abs(obj->vel.x) > 0x1332) {
        obj->vel.x = 0x1333;
        obj->vel.y = -0x4CC;
        obj->accel.x = 0;
        obj->accel.y = 0;
    }
    const FX32 edge = (gmMainWork.mapColl.pixelWidth + 64) * kPx;
    if (obj->pos.y < 0 || obj->pos.x >= edge) {
        speedsZero(obj);
        return 1;
    }
    return 0;
}

// Makes one burst when the countdown is at 0, at a random point of the rectangle: a fraction of 0
// gives the left or top edge, 0.5 the centre. The next wait is drawn between shortest and longest.
void gmBoss1DebrisStep(GM_BOSS1_DEBRIS* d) {
    if (d->countdown > 0) {
        d->countdown -= 1;
        return;
    }
    const auto fraction = []() { return static_cast<float>(gmRandStep() >> 20) / 4096.0f; };
    const float fx = fraction();
    const float fy = fraction();
    const FX32 x = d->centreX + static_cast<FX32>(fx * static_cast<float>(d->width)) - d->width / 2;
    const FX32 y =
        d->centreY + static_cast<FX32>(fy * static_cast<float>(d->height)) - d->height / 2;
    if (GM_OBJ_WORK* fx7 = gmEffCreate(7, nullptr)) {
        fx7->pos.x = x;
        fx7->pos.y = y;
        fx7->pos.z = (d->owner != nullptr ? d->owner->pos.z : 0) + 32 * kPx;
    }
    cue("Boss0_02");
    d->countdown = d->shortest +
                   static_cast<int32_t>(fraction() * static_cast<float>(d->longest - d->shortest));
}

// ---- hits ----

void gmBoss1BodyDefend(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr || other == nullptr || other->owner == nullptr ||
        other->owner->category != kPlayerClass)
        return;
    GM_BOSS1_BODY_WORK* b = bodyOf(self->owner);
    GM_OBJ_WORK* obj = &b->com.obj;
    GM_OBJ_WORK* po = other->owner;
    gmBossBouncePlayer(po, obj,
                       GM_BOSS_BOUNCE{4 * kPx, 3 * kPx, 5 * kPx, 4 * kPx, GM_PLY_FLAG_AIR_LOCKED});
    // Shuts the defence box so that one contact counts once. bodyMain counts the timer down over
    // ten calls and opens the box on the eleventh.
    b->com.rectDef.flags |= GM_RECT_DISABLED;
    b->defOffTimer = 10;
    cue("Boss0_01");
    vibrate(0x2000, 30.0f);
    moveEffectZ(gmEffCreateBossEffect(0, obj), 32.0f);
    if (!(b->bodyFlag & GM_BOSS1_INVINCIBLE))
        gmBoss1TakeHit(b);
}

// Without a live spawner there is no life to lower and the hit is dropped. The outcome is left as
// a bit for bodyMain, so the state doesn't change in the middle of hit handling.
void gmBoss1TakeHit(GM_BOSS1_BODY_WORK* b) {
    GM_BOSS1_SPAWNER_WORK* s = liveSpawner(b->spawner);
    if (s == nullptr)
        return;
    if (s->bossLife != 0)
        s->bossLife -= 1;
    if (s->bossLife > 0) {
        b->bodyFlag |= GM_BOSS1_HIT_PENDING;
        return;
    }
    gmPlayAchieveCheckGroup(2);
    b->bodyFlag |= GM_BOSS1_LAST_HIT;
    // Takes effect at once, so no further hit lands before bodyMain enters state 7.
    b->com.obj.objFlags |= GM_OBJ_NO_HIT_RECTS;
}
