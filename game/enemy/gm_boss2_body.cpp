// The zone-2 boss body: creation, the main routine, the claw box, hits, the
// twelve states and the movement pieces (eased moves and turns, the claw,
// the aim, the swing and the mash of a held player, the routes, the
// explosion scatter and the claw's break).
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/enemy/gm_boss1.h"
#include "game/enemy/gm_boss2.h"
#include "game/enemy/gm_boss_bounce.h"
#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_scroll_area.h"
#include "game/gimmick/gm_gmk_shutter.h"
#include "game/gimmick/gm_gmk_spine.h"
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
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_math.h"

namespace {

// Drives the boss body through a table of numbered states and supplies the motion helpers they
// share. bodyStart waits for the spawner's LINKED flag, hooks up node capture and node transforms,
// and enters state 1; from then on bodyMain runs the current step routine each frame and
// afterwards acts on the request bits in bodyFlag. gmBoss2SetState calls the old state's exit and
// the new state's entry, and the entry installs its step routine with both step counters at zero.
// Hits lower the spawner's bossLife and leave a request bit, so the change to the defeat state
// happens in bodyMain and not inside the collision callback.
constexpr FX32 kPx = 4096;
constexpr int32_t kMotionTable = 64;
constexpr int32_t kMatMotionTable = 16;
// 65536 / 360: turns degrees into the 16-bit angles used throughout.
constexpr float kDegree = 182.04443f;

// 0x2AAA is 60 degrees and 0xD555 is 300, the same angle on the other side of 0. The profile yaws
// below are 90 and 270 degrees.
constexpr uint16_t kYawRight = 0x2AAA;
constexpr uint16_t kYawLeft = 0xD555;
constexpr uint16_t kProfileRight = 0x3FFF;
constexpr uint16_t kProfileLeft = 0xBFFF;
// 20 degrees, so a dash turns the body over once in 18 frames.
constexpr uint16_t kSpin = 0xE38;
constexpr uint16_t kPlayerClass = 1;
constexpr int32_t kStates = 13;
// The order fixes the capture item numbers. Node n from 3 to 15 must stay at index n - 1, for
// example node 6 at index 5, because gmBoss2ClawBreak looks nodes up that way.
constexpr int32_t kBodyNodes[GM_BOSS2_BODY_ITEMS] = {2, 20, 3,  4,  5,  6,  7, 8,
                                                     9, 10, 11, 12, 13, 14, 15};

GM_BOSS2_BODY_WORK* bodyOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_BOSS2_BODY_WORK*>(obj); }
// Gives null once the spawner is gone; callers then skip the life and flag work instead of reading
// released memory.
GM_BOSS2_SPAWNER_WORK* liveSpawner(GM_OBJ_WORK* spawner) {
    return gmBoss1IsLive(spawner) ? reinterpret_cast<GM_BOSS2_SPAWNER_WORK*>(spawner) : nullptr;
}

const GM_MAP_COLL_INFO& limits() { return gmMainWork.mapColl; }
// The limits are in pixels and are halved before scaling. With left 100 and right 740 the centre
// is pixel 420, times 4096.
FX32 centreX() { return ((limits().right - limits().left) / 2 + limits().left) * kPx; }
FX32 centreY() { return ((limits().bottom - limits().top) / 2 + limits().top) * kPx; }

bool facingLeft(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MIRROR_X) != 0; }
void speedsZero(GM_OBJ_WORK* obj) {
    obj->vel = GM_OBJ_VEC{};
    obj->accel = GM_OBJ_VEC{};
}
void yawByFacing(GM_BOSS2_BODY_WORK* b) {
    b->targetYaw = facingLeft(&b->com.obj) ? kYawLeft : kYawRight;
}
bool motionEnded(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MOTION_END) != 0; }
void cue(const char* name) { gsSoundPlaySe(nullptr, name); }
void vibrate(uint16_t strength, float frames) {
    gmPadVibStart(1, strength, strength, strength, frames, 0.0f, 0.0f, 0.0f);
}
void moveEffectZ(GM_OBJ_WORK* fx, float dz) {
    if (fx != nullptr && fx->effect != nullptr)
        fx->effect->offset.z += dz;
}
// Half is added away from zero by sign, so 1.6 and -1.6 are treated alike in both directions.
int32_t roundToInt(float v) { return zuFloatToInt(v < 0.0f ? v - 0.5f : v + 0.5f); }
GM_PLY_WORK* playerWork() { return reinterpret_cast<GM_PLY_WORK*>(gmMainWork.player); }
// A missing player counts as dead, which makes the holding code let go instead of following a null
// pointer.
bool playerDead() {
    const GM_PLY_WORK* p = playerWork();
    return p == nullptr || (p->plyFlags & GM_PLY_FLAG_DEAD);
}

// The captured matrix of a capture item, null until the model has drawn.
const float* capturedItem(GM_BOSS2_BODY_WORK* b, int32_t item) {
    // captureIdx is -1 until bodyStart fills it, and the index is also held against the capture
    // count before the matrix is read.
    const int32_t i = item >= 0 && item < GM_BOSS2_BODY_ITEMS ? b->captureIdx[item] : -1;
    if (i < 0 || i >= b->snm.capture.count)
        return nullptr;
    const float* m = b->snm.capture.items[i].mtx;
    return m[15] != 0.0f ? m : nullptr;
}

// Each entry function ends with this call. It swaps the step routine and restarts the counters but
// runs no exit code; leaving a state goes through gmBoss2SetState.
void state(GM_BOSS2_BODY_WORK* b, GM_OBJ_PROC routine) {
    b->stateRoutine = routine;
    b->stepNo = 0;
    b->stepTimer = 0;
}
// The timer restarts with the step, so the frame limits in the step routines count from the start
// of their own step.
void nextStep(GM_BOSS2_BODY_WORK* b) {
    b->stepNo += 1;
    b->stepTimer = 0;
}

// ---- boxes ----

void clearGrabRect(GM_BOSS2_BODY_WORK* b) {
    // Disarms the box and wipes its contact bits and callbacks, so a contact from one use cannot
    // show up in the next. The same box serves as the catching claw in state 3 and as a damaging
    // box in state 9, and both set it up afresh.
    GM_HIT_RECT& g = b->grabRect;
    g.flags &= ~(GM_RECT_ACTIVE | GM_RECT_WAS_HIT | GM_RECT_HAS_HIT | GM_RECT_HIT_PENDING);
    g.onAttack = nullptr;
    g.onDefend = nullptr;
    g.atkPower = 0;
    g.defPower = 0;
    g.atkBits = 0;
    g.immuneBits = 0;
}
void touchedPlayer(GM_HIT_RECT* self, GM_HIT_RECT*) {
    if (self != nullptr && self->owner != nullptr)
        bodyOf(self->owner)->bodyFlag |= GM_BOSS2_PLAYER_TOUCHED;
}
void rectOn(GM_HIT_RECT* r) { r->flags = (r->flags | GM_RECT_ACTIVE) & ~GM_RECT_DISABLED; }
void rectOff(GM_HIT_RECT* r) { r->flags &= ~GM_RECT_ACTIVE; }
// Makes a square box around the body: 8 gives -8 to 8 for the hover, 36 gives -36 to 36 for the
// dash.
void atkBox(GM_BOSS2_BODY_WORK* b, int16_t half) {
    GM_HIT_RECT* r = &b->com.rectAtk;
    objHitRectSet3DActive(r, -half, -half, -16, half, half, 16);
    r->offset = GM_OBJ_VEC{};
    r->flags &= ~GM_RECT_DISABLED;
}

// The catch: the claw box met the player's body.
void catchPlayer(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr || other == nullptr || other->owner == nullptr ||
        other->owner->category != kPlayerClass)
        return;
    GM_BOSS2_BODY_WORK* b = bodyOf(self->owner);
    // Disarmed at the first contact so that one reach catches once. The HOLDING bit set below is
    // what stops the claw's descent in grabStep.
    self->flags &= ~GM_RECT_ACTIVE;
    gmPlyHoldByBoss(other->owner);
    b->bodyFlag |= GM_BOSS2_HOLDING | GM_BOSS2_PLAYER_TOUCHED;
}

// ---- the held player ----

void holdPlayer(GM_BOSS2_BODY_WORK* b) {
    // Called each frame of the hold to pin the player to the claw node. It drops the hold if the
    // player has died, and leaves the player alone while node 3 has no captured matrix.
    if (!(b->bodyFlag & GM_BOSS2_HOLDING))
        return;
    if (playerDead()) {
        b->bodyFlag &= ~GM_BOSS2_HOLDING;
        return;
    }
    if (capturedItem(b, GM_BOSS2_ITEM_CLAW) == nullptr)
        return;
    GM_OBJ_WORK* po = gmMainWork.player;
    gmBossSetObjectToNode(po, &b->snm.capture, b->captureIdx[GM_BOSS2_ITEM_CLAW], nullptr, 1);
    // The longer the claw, the lower the player hangs: 40 px below the node at length 0, 100 px at
    // -60.
    po->pos.y += roundToInt(40.0f - b->clawLen) * kPx;
}

// The hold bit goes first, even with no player to release. The flag and speed changes come after
// the fall state is entered, so they have the last word: terrain collision is on again and the
// player starts the fall from rest.
void releasePlayer(GM_BOSS2_BODY_WORK* b) {
    b->bodyFlag &= ~GM_BOSS2_HOLDING;
    GM_PLY_WORK* p = playerWork();
    if (p == nullptr)
        return;
    GM_OBJ_WORK* po = &p->obj;
    gmPlyChangeStateAndEnter(po, GM_PLY_ST_FALL);
    p->plyFlags |= 0xA0;
    po->moveFlags &= ~(GM_MOVE_NO_TERRAIN | GM_MOVE_NO_POST);
    po->vel.x = po->vel.y = 0;
    po->accel.x = po->accel.y = 0;
}

// ---- needles and shutters ----

void needlesUp() { gmGmkNeedleRaise(); }
void needlesDown() { gmGmkNeedleLower(); }

// ---- states ----

// Turn-around at a side: the other facing, a 60-frame turn, a new pass.
void turnAround(GM_BOSS2_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    // The facing flips before the test, so the yaw chosen is the new side's. Clearing PASS_USED
    // below allows one grab or bomb on the next pass, and clearing JET lets the next patrol entry
    // start a new jet effect.
    obj->dispFlags ^= GM_DISP_MIRROR_X;
    if (facingLeft(obj))
        gmBoss2TurnStart(b, kYawLeft, 60, 0);
    else
        gmBoss2TurnStart(b, kYawRight, 60, 1);
    b->bodyFlag &= ~(GM_BOSS2_REQ_JET | GM_BOSS2_PASS_USED | GM_BOSS2_JET);
}
void easeToSide(GM_BOSS2_BODY_WORK* b) {
    // The turning point lies 85 px inside the edge the body now faces, so the facing must be up to
    // date when this is called.
    const FX32 x =
        facingLeft(&b->com.obj) ? (limits().left + 85) * kPx : (limits().right - 85) * kPx;
    gmBoss2EaseToX(b, x);
}
// Step 3 of the patrols: to the side, the turn-around, then `again`.
void passStep(GM_BOSS2_BODY_WORK* b, int32_t again) {
    // The turn begins when 60 frames of the slide remain and itself takes 60 frames, so both
    // finish together. A slide shorter than that starts its turn on the first frame. Entering the
    // same state again then sets up the slide to the other side.
    if (b->stepNo == 0) {
        if (gmBoss2EaseStep(b) <= 60) {
            turnAround(b);
            nextStep(b);
        }
        return;
    }
    gmBoss2EaseStep(b);
    if (gmBoss2TurnStep(b) == 0)
        gmBoss2SetState(b, again);
}

// State 1: arrival.
void arrivalStep(GM_OBJ_WORK* obj) {
    // Step 0 waits until the scroll area is active. Step 1 needs 180 frames with the body in view;
    // frames out of view are not counted but do not reset the timer either. The start shutter is
    // raised right before the patrol begins.
    GM_BOSS2_BODY_WORK* b = bodyOf(obj);
    if (b->stepNo == 0) {
        if (gmMainWork.flags & GM_MAIN_SCROLL_AREA)
            nextStep(b);
        return;
    }
    if (objIsOutOfView(obj->pos.x, obj->pos.y, 0, 0, 0, 0, 0))
        return;
    if (++b->stepTimer < 180)
        return;
    if (GM_OBJ_WORK* shutter = gmBoss2FindStartShutter())
        gmGmkShutterRaise(shutter);
    gmBoss2SetState(b, 2);
}
// The body can be neither hit nor homed in on during the arrival. exit1 takes both flags off
// again, so they must stay paired.
void enter1(GM_BOSS2_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    gmBoss2SetMotionRow(b, 0, 1);
    speedsZero(obj);
    yawByFacing(b);
    b->com.eneFlag |= GM_ENE_NO_HOMING_TARGET;
    state(b, arrivalStep);
}
void exit1(GM_BOSS2_BODY_WORK* b) {
    b->com.obj.objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    b->bodyFlag &= ~GM_BOSS2_PASS_USED;
    b->com.eneFlag &= ~GM_ENE_NO_HOMING_TARGET;
}

// State 2: patrol.
void patrolStep(GM_OBJ_WORK* obj) {
    // The phase check comes before the grab check, so a due phase change is not put off by another
    // grab. yawByFacing may run every frame, because a running turn works from its stored turnFrom
    // and overwrites targetYaw later in passStep.
    GM_BOSS2_BODY_WORK* b = bodyOf(obj);
    yawByFacing(b);
    if (GM_BOSS2_SPAWNER_WORK* s = liveSpawner(b->spawner)) {
        const bool phase = gmBoss2InFinalStage() ? s->bossLife <= 3 : s->bossLife < 6;
        if (phase) {
            gmBoss2SetState(b, 5);
            return;
        }
    }
    if (gmBoss2CanGrab(b)) {
        gmBoss2SetState(b, 3);
        return;
    }
    passStep(b, 2);
}
// The motion row is not forced, so back-to-back patrols keep the motion running without a restart.
void enter2(GM_BOSS2_BODY_WORK* b) {
    gmBoss2SetMotionRow(b, 1, 0);
    b->bodyFlag |= GM_BOSS2_REQ_JET;
    easeToSide(b);
    state(b, patrolStep);
}
void exitJet(GM_BOSS2_BODY_WORK* b) { b->bodyFlag &= ~(GM_BOSS2_REQ_JET | GM_BOSS2_JET); }

// State 3: grab.
void grabStep(GM_OBJ_WORK* obj) {
    // Wind-up, a 5-frame pause that ends with arming the box, the descent, the closing, the
    // swinging lift, then either the carry state with a player still held or 10 frames of rest and
    // the patrol.
    GM_BOSS2_BODY_WORK* b = bodyOf(obj);
    switch (b->stepNo) {
        case 0:
            if (motionEnded(obj)) {
                gmBoss2SetMotionRow(b, 3, 0);
                nextStep(b);
            }
            return;
        case 1: {
            if (++b->stepTimer < 5)
                return;
            gmBoss2SetMotionRow(b, 5, 0);
            GM_HIT_RECT& g = b->grabRect;
            g.atkPower = 0;
            g.onAttack = nullptr;
            // The catch arrives through onDefend, and the box has no attack power. Old contact
            // bits are cleared as it is armed, so a catch needs a new contact.
            g.onDefend = catchPlayer;
            g.atkBits = 0;
            g.immuneBits = 0xFFFE;
            g.flags = (g.flags | GM_RECT_ACTIVE) &
                      ~(GM_RECT_WAS_HIT | GM_RECT_HAS_HIT | GM_RECT_HIT_PENDING);
            gsSoundPlaySe(b->sePlayer, "Boss2_01");
            nextStep(b);
            return;
        }
        case 2:
            // 6 px a frame takes the claw from 0 to its limit of -60 in 10 frames; a catch ends
            // the descent early.
            b->clawLen -= 6.0f;
            gmBoss2SetClaw(b, b->clawLen);
            if ((b->bodyFlag & GM_BOSS2_HOLDING) || b->clawLen <= -60.0f) {
                gsSoundStopSe(b->sePlayer, 0);
                cue("Boss2_02");
                nextStep(b);
            }
            return;
        case 3:
            holdPlayer(b);
            if (motionEnded(obj)) {
                gmBoss2SetMotionRow(b, 6, 0);
                // After a miss the box is of no more use. After a catch it keeps its setup until
                // the carry state's exit, or the last step here, clears it.
                if (!(b->bodyFlag & GM_BOSS2_HOLDING))
                    clearGrabRect(b);
                nextStep(b);
            }
            return;
        case 4:
            // At 1 px a frame the lift from -60 takes 60 frames. It ends when the body also hangs
            // straight, so the length may run past 0 during a swing and is set back to 0 below.
            b->clawLen += 1.0f;
            gmBoss2SetClaw(b, b->clawLen);
            gmBoss2SwingStep(b);
            obj->angle.x =
                static_cast<uint16_t>(roundToInt(static_cast<float>(b->swingAngle) * kDegree));
            if (playerDead())
                b->bodyFlag &= ~GM_BOSS2_HOLDING;
            if (b->bodyFlag & GM_BOSS2_HOLDING) {
                gmBoss2MashStep(b);
                holdPlayer(b);
                // The tenth counted press frees the player. The hold bit is then off, and the end
                // of the lift leads to the rest step instead of the carry.
                if (b->mashCount > 9)
                    releasePlayer(b);
            }
            if (b->clawLen >= 0.0f && obj->angle.x == 0) {
                b->clawLen = 0.0f;
                gmBoss2SetClaw(b, 0.0f);
                if (b->bodyFlag & GM_BOSS2_HOLDING)
                    gmBoss2SetState(b, 4);
                else
                    nextStep(b);
            }
            return;
        default:
            if (++b->stepTimer < 10)
                return;
            gmBoss2SetState(b, 2);
            clearGrabRect(b);
            return;
    }
}
void enter3(GM_BOSS2_BODY_WORK* b) {
    gmBoss2SetMotionRow(b, 2, 0);
    exitJet(b);
    speedsZero(&b->com.obj);
    state(b, grabStep);
}
// Runs on every way out of the grab, so the next state starts with the claw up and no presses
// counted. PASS_USED blocks another grab until the next turn-around.
void exit3(GM_BOSS2_BODY_WORK* b) {
    b->clawLen = 0.0f;
    gmBoss2SetClaw(b, 0.0f);
    b->bodyFlag |= GM_BOSS2_PASS_USED;
    b->mashCount = 0;
}

// State 4: carry.
void carryStep(GM_OBJ_WORK* obj) {
    // Flies the held player to the arena centre, waits 40 frames, lets go and returns to the
    // patrol when the motion ends. enter4 has raised the needles, so the release happens over
    // them.
    GM_BOSS2_BODY_WORK* b = bodyOf(obj);
    holdPlayer(b);
    switch (b->stepNo) {
        case 0: {
            // Both steps are called before either result is tested, since each call advances its
            // own timer.
            const int32_t turn = gmBoss2TurnStep(b);
            const int32_t move = gmBoss2EaseStep(b);
            if (turn == 0 && move == 0) {
                exitJet(b);
                gmBoss2SetMotionRow(b, 8, 0);
                nextStep(b);
            }
            return;
        }
        case 1:
            if (++b->stepTimer < 40)
                return;
            if (playerDead())
                b->bodyFlag &= ~GM_BOSS2_HOLDING;
            if (b->bodyFlag & GM_BOSS2_HOLDING)
                releasePlayer(b);
            nextStep(b);
            return;
        default:
            if (motionEnded(obj))
                gmBoss2SetState(b, 2);
            return;
    }
}
void enter4(GM_BOSS2_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    gmBoss2SetMotionRow(b, 7, 0);
    gmBoss2EaseToX(b, centreX());
    yawByFacing(b);
    // With the centre at 420 px, a body at 600 facing left has it ahead and needs no turn; facing
    // right, it flips and turns for 60 frames.
    const bool ahead = facingLeft(obj) ? centreX() < obj->pos.x : centreX() >= obj->pos.x;
    // A zero length makes gmBoss2TurnStep report 0 at once. Without it, carryStep could replay the
    // previous turn when none is needed here.
    b->turnLen = 0.0f;
    if (!ahead) {
        obj->dispFlags ^= GM_DISP_MIRROR_X;
        if (facingLeft(obj))
            gmBoss2TurnStart(b, kYawLeft, 60, 0);
        else
            gmBoss2TurnStart(b, kYawRight, 60, 1);
    }
    b->bodyFlag |= GM_BOSS2_REQ_JET;
    needlesUp();
    state(b, carryStep);
}
// Drops the hold bit, the claw box and the needles together, so whatever ends the carry leaves
// none of them behind.
void exit4(GM_BOSS2_BODY_WORK* b) {
    b->bodyFlag &= ~(GM_BOSS2_REQ_JET | GM_BOSS2_HOLDING | GM_BOSS2_JET);
    clearGrabRect(b);
    needlesDown();
}

// State 5: phase change.
void phaseStep(GM_OBJ_WORK* obj) {
    GM_BOSS2_BODY_WORK* b = bodyOf(obj);
    if (b->stepNo == 0) {
        if (!motionEnded(obj))
            return;
        // Filled in by hand because gmBoss2EaseToX keeps the height: this move goes straight up
        // 100 px in 60 frames.
        b->easeFrom = obj->pos;
        b->easeTo = GM_OBJ_VEC{obj->pos.x, obj->pos.y - 100 * kPx, obj->pos.z};
        b->easeTime = 0.0f;
        b->easeLen = 60.0f;
        // 0.0046667 is 0.28 / 60: the change from 1.0 to 0.72 spread over the 60 frames of the
        // rise. The defeat sets zoom and map span back.
        gmCamSetZoom(0.72f, 0.0046667f);
        gmMapWideSpanOn();
        nextStep(b);
        return;
    }
    if (gmBoss2EaseStep(b) == 0)
        gmBoss2SetState(b, 6);
}
void enter5(GM_BOSS2_BODY_WORK* b) {
    gmBoss2SetMotionRow(b, 17, 1);
    exitJet(b);
    state(b, phaseStep);
}
void exit5(GM_BOSS2_BODY_WORK* b) {
    b->bodyFlag &= ~(GM_BOSS2_REQ_JET | GM_BOSS2_PASS_USED | GM_BOSS2_JET);
}

// State 6: patrol, phase 2.
void patrol2Step(GM_OBJ_WORK* obj) {
    // The final stage passes straight on to the rage. Elsewhere a life of 3 or less stops the pass
    // where it is and waits for the motion to end. Otherwise the grab test is reused to decide
    // when a bomb is dropped.
    GM_BOSS2_BODY_WORK* b = bodyOf(obj);
    yawByFacing(b);
    if (gmBoss2InFinalStage()) {
        gmBoss2SetState(b, 8);
        return;
    }
    GM_BOSS2_SPAWNER_WORK* s = liveSpawner(b->spawner);
    if (s != nullptr && s->bossLife <= 3) {
        if (motionEnded(obj))
            gmBoss2SetState(b, 8);
        return;
    }
    if (gmBoss2CanGrab(b)) {
        gmBoss2SetState(b, 7);
        return;
    }
    passStep(b, 6);
}
void enter6(GM_BOSS2_BODY_WORK* b) {
    gmBoss2SetMotionRow(b, 9, 0);
    b->bodyFlag |= GM_BOSS2_REQ_JET;
    easeToSide(b);
    state(b, patrol2Step);
}

// State 7: bomb.
void bombRelease(GS_TASK_HEADER* header) {
    auto* w = static_cast<GM_BOSS2_BOMB_WORK*>(gsTaskGetWork(header));
    gmBoss2ChildEnded(w->spawner);
    gmEneRelease(header);
}
// A failed spawn does not stall the state: the steps that follow run on the body's motion alone.
void bombStep(GM_OBJ_WORK* obj) {
    GM_BOSS2_BODY_WORK* b = bodyOf(obj);
    switch (b->stepNo) {
        case 0:
            if (GM_OBJ_WORK* bomb = gmEvtSpawnByType(GM_BOSS2_TYPE_BOMB, obj->pos.x, obj->pos.y, 0,
                                                     0, 0, 0, 0, 0)) {
                bomb->parent = obj;
                reinterpret_cast<GM_BOSS2_BOMB_WORK*>(bomb)->spawner = b->spawner;
                // The bomb was spawned outside the spawner's helper, so it is counted by hand.
                // bombRelease takes it off again; counting without that release would keep the
                // final stage's data loaded.
                gmBoss2ChildMade(b->spawner);
                gsTaskSetRelease(bombRelease, bomb->taskHeader);
            }
            nextStep(b);
            return;
        case 1:
            if (motionEnded(obj)) {
                b->bodyFlag |= GM_BOSS2_REQ_BOMB_FALL;
                nextStep(b);
            }
            return;
        default:
            if (motionEnded(obj))
                gmBoss2SetState(b, 6);
            return;
    }
}
void enter7(GM_BOSS2_BODY_WORK* b) {
    gmBoss2SetMotionRow(b, 10, 0);
    exitJet(b);
    speedsZero(&b->com.obj);
    state(b, bombStep);
}
void exit7(GM_BOSS2_BODY_WORK* b) { b->bodyFlag |= GM_BOSS2_PASS_USED; }

// State 8: rage.
void rageStep(GM_OBJ_WORK* obj) {
    // The effects and the sound start on frame 119 of the motion, and the state then lasts until
    // the motion ends.
    GM_BOSS2_BODY_WORK* b = bodyOf(obj);
    if (b->stepNo == 0) {
        if (++b->stepTimer < 119)
            return;
        gmBoss2RageEffects(b);
        gsSoundPlaySe(b->sePlayer, "FinalBoss11");
        nextStep(b);
        return;
    }
    if (motionEnded(obj))
        gmBoss2SetState(b, 9);
}
void enter8(GM_BOSS2_BODY_WORK* b) {
    gmBoss2SetMotionRow(b, 12, 1);
    // The touch box was created inactive; this is where it comes into play.
    rectOn(&b->com.rectTouch);
    speedsZero(&b->com.obj);
    if (!gmBoss2InFinalStage())
        gmSoundPlayBoss2Music();
    state(b, rageStep);
}
void exit8(GM_BOSS2_BODY_WORK* b) { b->bodyFlag &= ~GM_BOSS2_PASS_USED; }

// State 9: hover.
void hoverStep(GM_OBJ_WORK* obj) {
    GM_BOSS2_BODY_WORK* b = bodyOf(obj);
    // Hovers for 240 frames on a timer of its own, which is zeroed before leaving so the next
    // hover gets its full length. In the final stage the needles raised by enter9 go down at frame
    // 120, half-way.
    b->hoverTimer += 1;
    if (b->hoverTimer == 120 && gmBoss2InFinalStage())
        needlesDown();
    if (b->hoverTimer > 239) {
        b->hoverTimer = 0;
        gmBoss2SetState(b, 10);
    }
}
// The defence box comes back on here after a dash has turned it off. The claw box is armed as a
// damaging box with no catch callback, so touching it hurts without starting a hold; while it is
// armed, gmBoss2BodyDefend also turns touches from below into plain bounces.
void enter9(GM_BOSS2_BODY_WORK* b) {
    speedsZero(&b->com.obj);
    yawByFacing(b);
    gmBoss2SetMotionRow(b, 15, 0);
    atkBox(b, 8);
    rectOn(&b->com.rectDef);
    GM_HIT_RECT& g = b->grabRect;
    g.atkBits = 0x2;
    g.atkPower = 1;
    g.immuneBits = 0xFFFF;
    g.defPower = 0;
    g.onDefend = nullptr;
    g.onAttack = touchedPlayer;
    g.flags =
        (g.flags | GM_RECT_ACTIVE) & ~(GM_RECT_WAS_HIT | GM_RECT_HAS_HIT | GM_RECT_HIT_PENDING);
    if (gmBoss2InFinalStage())
        needlesUp();
    state(b, hoverStep);
}
void exit9(GM_BOSS2_BODY_WORK* b) { b->com.obj.moveFlags |= GM_MOVE_NO_MAP; }

// State 10: route dash.
float dashSpeed() { return gmBoss2InFinalStage() ? 7.5f : 5.0f; }
// Table points are in steps of 32 px from the arena centre: (3, -2) lies 96 px to the right of it
// and 64 px above.
GM_OBJ_VEC waypointAt(const GM_BOSS2_BODY_WORK* b, int32_t k) {
    const GM_BOSS2_POINT& p = gmBoss2Route[b->routeSet][b->routeRow][k];
    return GM_OBJ_VEC{centreX() + 32 * p.x * kPx, centreY() + 32 * p.y * kPx, 0};
}
void aimAtWaypoint(GM_BOSS2_BODY_WORK* b) {
    const GM_OBJ_VEC p = waypointAt(b, b->waypoint);
    gmBoss2AimAt(b, p.x, p.y, dashSpeed());
}
// The spin follows the facing, and the yaw is set to full profile so that the body rolls in the
// plane of the screen.
void spinOn(GM_BOSS2_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    if (facingLeft(obj)) {
        obj->angle.z = static_cast<uint16_t>(obj->angle.z - kSpin);
        b->targetYaw = kProfileLeft;
    } else {
        obj->angle.z = static_cast<uint16_t>(obj->angle.z + kSpin);
        b->targetYaw = kProfileRight;
    }
}
void routeStep(GM_OBJ_WORK* obj) {
    // Two motions lead in, the second ending with the choice of route and a turn if needed; then
    // come launch, flight from waypoint to waypoint, and braking. The brake step always hands back
    // to the hover.
    GM_BOSS2_BODY_WORK* b = bodyOf(obj);
    switch (b->stepNo) {
        case 0:
            if (motionEnded(obj)) {
                gmBoss2SetMotionRow(b, 16, 0);
                nextStep(b);
            }
            return;
        case 1: {
            if (!motionEnded(obj))
                return;
            gmBoss2ChooseRoute(b);
            const FX32 first = waypointAt(b, b->waypoint).x;
            // The first waypoint decides the facing: if it lies behind the body, a 20-frame turn
            // is started. Otherwise the zero turnLen set below lets step 2 go on after its own
            // 10-frame minimum.
            const bool behind = facingLeft(obj) ? first >= obj->pos.x : first <= obj->pos.x;
            b->turnLen = 0.0f;
            if (behind) {
                obj->dispFlags ^= GM_DISP_MIRROR_X;
                if (facingLeft(obj))
                    gmBoss2TurnStart(b, kYawLeft, 20, 0);
                else
                    gmBoss2TurnStart(b, kYawRight, 20, 1);
            }
            gmBoss2SetMotionRow(b, 14, 0);
            nextStep(b);
            return;
        }
        case 2: {
            const int32_t left = gmBoss2TurnStep(b);
            if (++b->stepTimer <= 9 || left != 0)
                return;
            aimAtWaypoint(b);
            atkBox(b, 36);
            // This clears ACTIVE, whereas bodyMain restores just the DISABLED bit, so the body
            // stays out of reach of hits for the whole dash until enter9 turns the box on.
            rectOff(&b->com.rectDef);
            clearGrabRect(b);
            gmBoss2SetMotionRow(b, 14, 0);
            // The flag keeps the effects from being made twice in one dash; it is cleared at the
            // last waypoint.
            if (!(b->bodyFlag & GM_BOSS2_ROUTE_EFFECTS)) {
                b->bodyFlag |= GM_BOSS2_ROUTE_EFFECTS;
                gmBoss2RouteEffects(b);
            }
            b->bodyFlag |= GM_BOSS2_RIDER_HIDDEN;
            obj->userFlags |= GM_BOSS2_USER_DASHING;
            nextStep(b);
            return;
        }
        case 3: {
            // Aimed again every frame, so rounding in the speeds cannot make the flight miss its
            // waypoint.
            aimAtWaypoint(b);
            spinOn(b);
            const GM_OBJ_VEC p = waypointAt(b, b->waypoint);
            const FX32 dx = std::abs(p.x - obj->pos.x);
            const FX32 dy = std::abs(p.y - obj->pos.y);
            if (b->waypoint == gmBoss2LastWaypoint(b->routeSet, b->routeRow)) {
                // The last point has a wider window than the 8 px used on the way, because the
                // braking that follows still carries the body on. At 7.5 px a frame the body
                // cannot jump over the 16 px span of the smaller window.
                if (dx <= 64 * kPx && dy <= 64 * kPx) {
                    b->bodyFlag &= ~GM_BOSS2_ROUTE_EFFECTS;
                    gmBoss2RouteEndEffect(b);
                    obj->userFlags &= ~GM_BOSS2_USER_DASHING;
                    obj->work1 = 50;
                    nextStep(b);
                }
            } else if (dx <= 8 * kPx && dy <= 8 * kPx) {
                b->waypoint += 1;
                aimAtWaypoint(b);
                gsSoundPlaySe(b->sePlayer, "Boss2_05");
            }
            return;
        }
        default: {
            // Within one spin step of upright on either side the roll snaps to 0 and then stays
            // there; further away it keeps turning until it gets that close.
            if (obj->angle.z < kSpin || obj->angle.z > 0xF1C7) {
                obj->angle.z = 0;
                yawByFacing(b);
            } else {
                spinOn(b);
            }
            // Each frame takes 2 / n of the speed away, with n falling from 50: the first frame
            // keeps 48/50, and n = 2 takes all that is left. The body therefore coasts to a stop
            // before the state changes at 0.
            const int32_t k = roundToInt(2.0f / static_cast<float>(obj->work1) * 4096.0f);
            obj->vel.x -=
                roundToInt(static_cast<float>(obj->vel.x) * static_cast<float>(k) / 4096.0f);
            obj->vel.y -=
                roundToInt(static_cast<float>(obj->vel.y) * static_cast<float>(k) / 4096.0f);
            obj->work1 -= 1;
            if (obj->work1 <= 0) {
                yawByFacing(b);
                obj->angle.z = 0;
                speedsZero(obj);
                gmBoss2SetState(b, 9);
            }
            return;
        }
    }
}
void enter10(GM_BOSS2_BODY_WORK* b) {
    speedsZero(&b->com.obj);
    gmBoss2SetMotionRow(b, 15, 0);
    b->com.obj.userFlags &= ~GM_BOSS2_USER_DASHING;
    state(b, routeStep);
}
// The dash mark and the hidden rider are undone here as well as in the steps, so leaving part-way
// cannot leave either behind.
void exit10(GM_BOSS2_BODY_WORK* b) {
    b->com.obj.moveFlags |= GM_MOVE_NO_MAP;
    b->bodyFlag &= ~GM_BOSS2_RIDER_HIDDEN;
    b->com.obj.userFlags &= ~GM_BOSS2_USER_DASHING;
}

// State 11: defeat.
void defeatStep(GM_OBJ_WORK* obj) {
    // A pause of 40 frames, 120 frames of scattered explosions, the fall, the landing flash, the
    // claw breaking apart, and 120 more frames before the escape. Hits stay off through all of it.
    GM_BOSS2_BODY_WORK* b = bodyOf(obj);
    switch (b->stepNo) {
        case 0:
            if (++b->stepTimer < 40)
                return;
            // A countdown of 0 makes the first explosion go off at once; later ones follow 10 to
            // 30 frames apart in an 80 by 80 px area around the body.
            b->debris = GM_BOSS2_DEBRIS{obj, 0, 10, 30, obj->pos.x, obj->pos.y, 80 * kPx, 80 * kPx};
            nextStep(b);
            return;
        case 1:
            if (++b->stepTimer < 120) {
                gmBoss2DebrisStep(&b->debris);
                return;
            }
            obj->moveFlags |= GM_MOVE_GRAVITY;
            nextStep(b);
            return;
        case 2: {
            // The fall stops 150 px above the bottom limit. Gravity and speed are cleared
            // together, otherwise the body would sink on.
            if (obj->pos.y < (limits().bottom - 150) * kPx)
                return;
            obj->moveFlags &= ~GM_MOVE_GRAVITY;
            speedsZero(obj);
            cue("Boss0_03");
            vibrate(0x4000, 120.0f);
            gmBossFlashStart(&b->flash, 4.0f, 5.0f, 30.0f);
            moveEffectZ(gmEffCreate(8, obj), 32.0f);
            if (GM_PLY_WORK* p = playerWork())
                p->score += 1000;
            nextStep(b);
            return;
        }
        case 3:
            gmBossFlashStep(&b->flash);
            if (++b->stepTimer < 40)
                return;
            if (obj->model != nullptr) {
                obj->model->drawState.texOffset[0] = {2, 0.5f, 0.0f};
                obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
            }
            b->bodyFlag |= GM_BOSS2_REQ_RIDER_TEXTURE;
            gmBoss2NodeEffect(b, 5, -32.0f);
            gmBoss2NodeEffect(b, 3, -32.0f);
            gmBoss2ClawBreak(b);
            // 0.0023333 is 0.28 / 120, half the rate used when zooming out, to go back from 0.72
            // to 1.0.
            gmCamSetZoom(1.0f, 0.0023333f);
            gmMapWideSpanOff();
            nextStep(b);
            return;
        default:
            gmBossFlashStep(&b->flash);
            if (++b->stepTimer >= 120)
                gmBoss2SetState(b, 12);
            return;
    }
}
// Can follow any state, so it clears up for all of them: a held player is let go, the looping
// sound stops, and the needles go down in case the hit fell during a hover.
void enter11(GM_BOSS2_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    obj->dispFlags |= GM_DISP_HOLD;
    b->com.eneFlag |= GM_ENE_NO_HOMING_TARGET;
    b->bodyFlag &= ~(GM_BOSS2_RAGE_EFFECTS | GM_BOSS2_ROUTE_EFFECTS);
    // A player held when the last hit lands is let go (it would stay held).
    if (b->bodyFlag & GM_BOSS2_HOLDING)
        releasePlayer(b);
    speedsZero(obj);
    gsSoundStopSe(b->sePlayer, 0);
    needlesDown();
    if (gsGameStatus.stageId < 16)
        gmSoundStartAfterBossMusic();
    state(b, defeatStep);
}
void exit11(GM_BOSS2_BODY_WORK* b) {
    b->com.obj.dispFlags &= ~GM_DISP_HOLD;
    b->com.obj.objFlags &= ~GM_OBJ_NO_HIT_RECTS;
}

// State 12: escape.
void escapeSpeed(GM_OBJ_WORK* obj) {
    obj->vel.x = 0;
    // -0x1999 is -6553 / 4096, about 1.6 px a frame upwards.
    obj->vel.y = -0x1999;
    obj->accel = GM_OBJ_VEC{};
}
// The speed is written anew each frame, so nothing else can slow the rise. At 192 px below the top
// limit the exit opens, once, guarded by stepNo; in the final stage the spawner does that later.
// At 64 px above the limit FLOWN is raised and the routine ends, and the spawner removes the body.
void escapeStep(GM_OBJ_WORK* obj) {
    GM_BOSS2_BODY_WORK* b = bodyOf(obj);
    escapeSpeed(obj);
    if (b->stepNo == 0 && obj->pos.y <= (limits().top + 192) * kPx) {
        if (!gmBoss2InFinalStage()) {
            gmGmkScrollAreaSpawnFree(4);
            if (GM_OBJ_WORK* shutter = gmBoss2FindEndShutter())
                gmGmkShutterLower(shutter);
        }
        gmEffCreateBossEffect(1, obj);
        nextStep(b);
    }
    if (obj->pos.y <= (limits().top - 64) * kPx) {
        if (GM_BOSS2_SPAWNER_WORK* s = liveSpawner(b->spawner))
            s->spawnFlag |= GM_BOSS2_SPAWN_FLOWN;
        b->stateRoutine = nullptr;
    }
}
void enter12(GM_BOSS2_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    // exit11 has just taken this flag off, so it has to be set again for the flight.
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN | GM_MOVE_NO_MAP;
    yawByFacing(b);
    gmBoss2SetMotionRow(b, 18, 1);
    b->bodyFlag |= GM_BOSS2_REQ_RIDER_SMOKE;
    // The rise starts with this frame's movement.
    escapeSpeed(obj);
    state(b, escapeStep);
}
void exit12(GM_BOSS2_BODY_WORK* b) { b->com.obj.objFlags &= ~GM_OBJ_NO_HIT_RECTS; }

using StateProc = void (*)(GM_BOSS2_BODY_WORK*);
// Indexed by state number, and both tables must have an entry for every state. State 0 is the time
// before the first gmBoss2SetState and has neither entry nor exit.
constexpr StateProc kEntry[kStates] = {nullptr, enter1, enter2, enter3,  enter4,  enter5, enter6,
                                       enter7,  enter8, enter9, enter10, enter11, enter12};
constexpr StateProc kExit[kStates] = {nullptr, exit1, exitJet, exit3,  exit4,  exit5, exitJet,
                                      exit7,   exit8, exit9,   exit10, exit11, exit12};

// ---- routines ----

void bodyMain(GM_OBJ_WORK* obj) {
    // The order matters: timers first, then the state's step, then the requests that step or the
    // last collision pass left behind.
    GM_BOSS2_BODY_WORK* b = bodyOf(obj);
    // The two timers are separate: 10 frames without a defence box after a touch, and 90 frames
    // after a hit in which touches cost no life.
    if (b->defOffTimer != 0)
        b->defOffTimer -= 1;
    else
        b->com.rectDef.flags &= ~GM_RECT_DISABLED;
    if (b->invTimer != 0)
        b->invTimer -= 1;
    else
        b->bodyFlag &= ~GM_BOSS2_INVINCIBLE;
    if (b->stateRoutine != nullptr)
        b->stateRoutine(obj);
    // REQ_JET becomes JET as the effect is made, so repeated requests during one pass do not stack
    // effects.
    if ((b->bodyFlag & GM_BOSS2_REQ_JET) && !(b->bodyFlag & GM_BOSS2_JET)) {
        b->bodyFlag = (b->bodyFlag & ~GM_BOSS2_REQ_JET) | GM_BOSS2_JET;
        gmBoss2JetEffect(b);
    }
    // Checked before the ordinary hit, and both bits are dropped, so the last hit starts no blink
    // and no hurt reaction.
    if (b->bodyFlag & GM_BOSS2_REQ_DEFEAT) {
        b->bodyFlag &= ~(GM_BOSS2_REQ_DEFEAT | GM_BOSS2_REQ_HIT);
        gmBoss2SetState(b, 11);
        return;
    }
    if (b->bodyFlag & GM_BOSS2_REQ_HIT) {
        b->bodyFlag = (b->bodyFlag & ~GM_BOSS2_REQ_HIT) | GM_BOSS2_REQ_RIDER_HURT;
        gmBossFogFlashStart(&b->blink, obj, 32.0f);
    }
    gmBossFogFlashStep(&b->blink, obj);
    // The states and turn steps write targetYaw; it reaches the object here, after they have run.
    obj->angle.y = b->targetYaw;
}

// The claw box is not one of the common work's boxes, so it has to be handed to the collision pass
// separately, and just while armed.
void bodyHitCheck(GM_OBJ_WORK* obj) {
    GM_HIT_RECT* grab = &bodyOf(obj)->grabRect;
    if (grab->flags & GM_RECT_ACTIVE)
        objHitRectRegisterOwned(grab, obj);
}

// Waits for LINKED because the first motion row is applied to body and rider together. If the
// transform table cannot be made, xformIdx stays at -1 and the claw code skips every node.
void bodyStart(GM_OBJ_WORK* obj) {
    GM_BOSS2_BODY_WORK* b = bodyOf(obj);
    GM_BOSS2_SPAWNER_WORK* s = liveSpawner(b->spawner);
    if (s == nullptr || !(s->spawnFlag & GM_BOSS2_SPAWN_LINKED))
        return;
    gmSnmInit(&b->snm, obj, GM_BOSS2_BODY_ITEMS);
    for (int i = 0; i < GM_BOSS2_BODY_ITEMS; ++i) {
        gmSnmGetMatrix(&b->snm, kBodyNodes[i]);
        b->captureIdx[i] = b->snm.slot[kBodyNodes[i]];
    }
    if (gmBossNodeXformTableInit(&b->xform, GM_BOSS2_CLAW_NODES)) {
        gmBossNodeXformInstall(obj);
        for (int i = 0; i < GM_BOSS2_CLAW_NODES; ++i)
            b->xformIdx[i] = gmBossNodeXformTableAdd(&b->xform, 3 + i);
    }
    obj->stateProc = bodyMain;
    gmBoss2SetState(b, 1);
}

// The model's hooks are cleared before the transform table they refer to is released. The spawner
// is told while its pointer can still be read, and the common release comes last.
void bodyRelease(GS_TASK_HEADER* header) {
    auto* b = static_cast<GM_BOSS2_BODY_WORK*>(gsTaskGetWork(header));
    GM_OBJ_WORK* obj = &b->com.obj;
    gmSnmRelease(&b->snm);
    if (obj->model != nullptr) {
        obj->model->nodeXform = nullptr;
        obj->model->nodeXformData = nullptr;
    }
    gmBossNodeXformTableRelease(&b->xform);
    if (b->sePlayer != nullptr) {
        gsSoundStopSe(b->sePlayer, 0);
        gsSoundReleaseSe(b->sePlayer);
        b->sePlayer = nullptr;
    }
    gmBoss2ChildEnded(b->spawner);
    b->spawner = nullptr;
    gmEneRelease(header);
}

// A claw piece: its matrix from its position, gone after 100 frames.
void pieceMatrix(GM_BOSS_NODE_CTRL* c) {
    // The cast holds because gmBoss2ClawBreak creates these controls with the size of
    // GM_BOSS2_PIECE.
    gmBossNodeCtrlMatrix(c);
    auto* p = reinterpret_cast<GM_BOSS2_PIECE*>(c);
    if (++p->pieceTimer >= 100)
        c->eff.obj.objFlags |= GM_OBJ_DEAD;
}

}  // namespace

// ---- creation ----

GM_OBJ_WORK* gmBoss2BodyCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    // Refused until all models are built, since the attach below indexes the set directly.
    if (!gmBoss2SetUsable())
        return nullptr;
    GM_ENE_COM_WORK* com = gmEneCreate(GM_ENE_PRIORITY, record, x, y, sizeof(GM_BOSS2_BODY_WORK));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_BOSS2_BODY_WORK* b = bodyOf(obj);
    gmBoss2AttachModel(obj, &b->model, 1, GM_BOSS2_SLOT_BODY_MOTION);
    GM_RES_SLOT* mat = objResSlotAt(GM_BOSS2_SLOT_BODY_MATERIAL);
    if (mat != nullptr && mat->data != nullptr) {
        objModelLoadMatMotion(nullptr, obj->model, 0, mat, nullptr, 0, kMotionTable,
                              kMatMotionTable);
        objSetMatMotion(obj, 0);
        obj->model->matFrame = 0.0f;
    }
    obj->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_MOTION_END);
    com->hitPoints = 1;

    GM_HIT_RECT* touch = &com->rectTouch;
    objHitRectSet3D(touch, -16, -16, -16, 16, 16, 16);
    touch->offset = GM_OBJ_VEC{};
    objHitRectSetGroup(touch, 1, 3);
    // Left inactive on purpose; the touch box takes no part before the rage state turns it on.
    touch->flags = (touch->flags | GM_RECT_CONTACT) & ~GM_RECT_ACTIVE;
    GM_HIT_RECT* atk = &com->rectAtk;
    atk->flags |= GM_RECT_CONTACT;
    // Zero width and height until atkBox gives it a size for the hover or the dash.
    objHitRectSet3DActive(atk, 0, 0, -16, 0, 0, 16);
    atk->offset = GM_OBJ_VEC{};
    GM_HIT_RECT* def = &com->rectDef;
    objHitRectSet3DActive(def, -26, -26, -16, 26, 26, 16);
    def->offset = GM_OBJ_VEC{};
    def->flags |= GM_RECT_CONTACT;
    def->onDefend = gmBoss2BodyDefend;
    GM_HIT_RECT* grab = &b->grabRect;
    *grab = GM_HIT_RECT{};
    objHitRectSetGroup(grab, 1, 1);
    grab->flags |= GM_RECT_CONTACT;
    // The box callbacks find the body through owner. It is set after the box has been reset, which
    // would wipe it.
    grab->owner = obj;
    b->clawLen = 0.0f;

    obj->dispFlags |= 0x400005;
    obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->rangeProc = nullptr;
    objSetProbeBox(obj, -24, -24, 24, 24);
    obj->pos.z = 32 * kPx;
    obj->moveFlags = (obj->moveFlags & ~(GM_MOVE_GRAVITY | GM_MOVE_NO_TERRAIN)) | 0xC010;
    b->sePlayer = gsSoundAllocSe();
    // -1 matches no row, so the first request always applies its motion. The index arrays below
    // use -1 for "not hooked up yet", and must hold it before gmBoss2SetClaw reads them.
    b->motionIdx = -1;
    for (int32_t& i : b->captureIdx)
        i = -1;
    for (int32_t& i : b->xformIdx)
        i = -1;
    gmBoss2SetClaw(b, 0.0f);
    b->state = 0;
    b->prevState = 0;
    obj->stateProc = bodyStart;
    obj->drawProc = gmBoss2BodyDraw;
    obj->hitCheckProc = bodyHitCheck;
    gsTaskSetRelease(bodyRelease, obj->taskHeader);
    return obj;
}

// The node transforms are published right before the draw, so the claw is drawn with this frame's
// lengths.
void gmBoss2BodyDraw(GM_OBJ_WORK* obj) {
    gmBossNodeXformPublish(obj, &bodyOf(obj)->xform);
    objDrawStandard(obj);
}

// ---- hits ----

void gmBoss2BodyDefend(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr || other == nullptr || other->owner == nullptr ||
        other->owner->category != kPlayerClass)
        return;
    GM_BOSS2_BODY_WORK* b = bodyOf(self->owner);
    GM_OBJ_WORK* obj = &b->com.obj;
    GM_OBJ_WORK* po = other->owner;
    // The bounce comes before any test of invincibility, so the player is thrown back even when
    // the touch costs no life.
    gmBossBouncePlayer(po, obj, GM_BOSS_BOUNCE{5 * kPx, 4 * kPx, 5 * kPx, 4 * kPx, 0xA1});

    // Off for 10 frames, so that one contact is not taken as several while the player moves away.
    b->com.rectDef.flags |= GM_RECT_DISABLED;
    b->defOffTimer = 10;
    // While the claw box is armed a touch from below only bounces.
    if (!(b->grabRect.flags & GM_RECT_ACTIVE) || po->pos.y <= obj->pos.y)
        gmBoss2TakeHit(b);
}

// With one life left the hit asks for the defeat, otherwise for the hurt reaction; both are
// requests that bodyMain picks up. Without a live spawner no life is taken, but the sound, effect
// and invincible time still follow.
void gmBoss2TakeHit(GM_BOSS2_BODY_WORK* b) {
    if (b->bodyFlag & GM_BOSS2_INVINCIBLE)
        return;
    GM_OBJ_WORK* obj = &b->com.obj;
    if (GM_BOSS2_SPAWNER_WORK* s = liveSpawner(b->spawner)) {
        s->bossLife -= 1;
        if (s->bossLife < 1) {
            b->bodyFlag |= GM_BOSS2_REQ_DEFEAT;
            gmPlayAchieveCheckGroup(2);
        } else {
            b->bodyFlag |= GM_BOSS2_REQ_HIT;
        }
    }
    cue("Boss0_01");
    moveEffectZ(gmEffCreateBossEffect(0, obj), 32.0f);
    vibrate(0x2000, 30.0f);
    b->bodyFlag |= GM_BOSS2_INVINCIBLE;
    b->invTimer = 90;
}

// ---- states and motions ----

void gmBoss2SetState(GM_BOSS2_BODY_WORK* b, int32_t n) {
    // Numbers outside 1 to 12 are ignored. The exit runs while state still names the old one, then
    // the new number is stored before its entry runs. Asking for the current state is allowed and
    // restarts it, which the patrols rely on.
    if (n < 1 || n >= kStates)
        return;
    if (StateProc exit = kExit[b->state])
        exit(b);
    b->prevState = b->state;
    b->state = n;
    if (StateProc entry = kEntry[n])
        entry(b);
}

void gmBoss2SetMotionRow(GM_BOSS2_BODY_WORK* b, int32_t row, int force) {
    if (row < 0 || row >= GM_BOSS2_MOTION_ROWS || (!force && row == b->motionIdx))
        return;
    b->motionIdx = row;
    // The rider keeps a reaction of its own.
    const GM_OBJ_WORK* rider = b->animObj[1];
    // Bit 1 of the mask stands for animObj[1], so a rider busy with its own reaction keeps it
    // while the body changes row.
    const bool own =
        rider != nullptr &&
        (reinterpret_cast<const GM_BOSS2_RIDER_WORK*>(rider)->partFlag & GM_BOSS2_RIDER_OWN_MOTION);
    gmBossApplyMotionPair(b->animObj, gmBoss2MotionTable[row], own ? 0x2u : 0u);
}

// ---- movement pieces ----

int32_t gmBoss2EaseStep(GM_BOSS2_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    // Half a cosine wave gives a slow start and a slow end: with a length of 60, frame 30 is at 90
    // degrees and exactly half-way, and returns 30. The last frame writes the target itself, so
    // rounding leaves no remainder.
    b->easeTime += 1.0f;
    if (b->easeTime < b->easeLen) {
        const ANGLE16 a = zuFloatToInt(b->easeTime / b->easeLen * 180.0f * kDegree);
        const float f = (1.0f - zuCos(a)) / 2.0f;
        const auto along = [f](FX32 from, FX32 to) {
            return from + zuFloatToInt(static_cast<float>(to - from) * f);
        };
        obj->pos.x = along(b->easeFrom.x, b->easeTo.x);
        obj->pos.y = along(b->easeFrom.y, b->easeTo.y);
        obj->pos.z = along(b->easeFrom.z, b->easeTo.z);
        return zuFloatToInt(b->easeLen - b->easeTime);
    }
    obj->pos = b->easeTo;
    return 0;
}

void gmBoss2EaseToX(GM_BOSS2_BODY_WORK* b, FX32 x) {
    GM_OBJ_WORK* obj = &b->com.obj;
    b->easeFrom = obj->pos;
    b->easeTo = GM_OBJ_VEC{x, obj->pos.y, obj->pos.z};
    b->easeTime = 0.0f;
    // 4915 is 1.2 px in 1/4096 units, the average speed: 600 px takes 500 frames. The minimum of 1
    // covers a body already at its target.
    const float len = static_cast<float>(std::abs(x - obj->pos.x) / 4915);
    b->easeLen = len < 1.0f ? 1.0f : len;
}

// The caller picks the direction. From 0x2AAA to 0xD555 the difference is 43691; with positive at
// 0 it becomes -21845, which is 120 degrees back through yaw 0 and not the long way round.
void gmBoss2TurnStart(GM_BOSS2_BODY_WORK* b, uint16_t target, int32_t frames, int positive) {
    b->turnFrom = b->targetYaw;
    const int32_t diff = (target - b->turnFrom) & 0xFFFF;
    b->turnDelta = positive ? diff : diff - 0x10000;
    b->turnTime = 0.0f;
    b->turnLen = static_cast<float>(frames);
}

// A length below 1 means no turn was set up and reports it as finished. The curve is the same half
// cosine as the eased move, always measured from turnFrom.
int32_t gmBoss2TurnStep(GM_BOSS2_BODY_WORK* b) {
    if (b->turnLen < 1.0f)
        return 0;
    b->turnTime += 1.0f;
    if (b->turnTime < b->turnLen) {
        const ANGLE16 a = zuFloatToInt(b->turnTime / b->turnLen * 180.0f * kDegree);
        b->targetYaw =
            static_cast<uint16_t>(b->turnFrom + zuFloatToInt(static_cast<float>(b->turnDelta) *
                                                             0.5f * (1.0f - zuCos(a))));
        return zuFloatToInt(b->turnLen - b->turnTime);
    }
    b->targetYaw = static_cast<uint16_t>(b->turnFrom + b->turnDelta);
    return 0;
}

void gmBoss2SetClaw(GM_BOSS2_BODY_WORK* b, float length) {
    // The claw box follows the claw.
    GM_HIT_RECT& g = b->grabRect;
    // At length 0 the box spans 24 to 40 below the body, at -60 it spans 84 to 100. The active bit
    // is saved and put back, so resizing neither arms nor disarms the claw.
    const int16_t top = static_cast<int16_t>(zuFloatToInt(24.0f - length));
    const int16_t bottom = static_cast<int16_t>(zuFloatToInt(40.0f - length));
    const uint32_t active = g.flags & GM_RECT_ACTIVE;
    objHitRectSet3D(&g, -40, top < bottom ? top : bottom, -16, 40, top < bottom ? bottom : top, 16);
    g.flags = (g.flags & ~GM_RECT_ACTIVE) | active;
    g.offset = GM_OBJ_VEC{};

    // Node 3's scale along y reads 0 until the model has drawn: the chain
    // then stays as it is drawn.
    const float* m = capturedItem(b, GM_BOSS2_ITEM_CLAW);
    const float s = m != nullptr ? m[5] : 0.0f;
    for (int i = 0; i < GM_BOSS2_CLAW_NODES; ++i) {
        const int32_t idx = b->xformIdx[i];
        if (idx < 0 || idx >= b->xform.count)
            continue;
        GM_NODE_XFORM_ENTRY& e = b->xform.entries[idx];
        zuMakeUnitMatrix(&e.mtx);
        // Node 3 alone is moved, and the other claw nodes get a unit matrix. Dividing by the
        // node's own scale makes the shift come out as length after that scale is applied.
        if (i == 0 && s != 0.0f)
            e.mtx.m[3][1] = length / s;
        e.enabled = 1;
        e.mode = GM_NODE_XFORM_AFTER;
        e.xflag = GM_NODE_XFORM_PARENT_FRAME;
    }
}

// The player must be level with or below the body and within 8 px to either side, and the pass
// must be unused. Both the grab and the bomb depend on this test.
int gmBoss2CanGrab(GM_BOSS2_BODY_WORK* b) {
    const GM_OBJ_WORK* po = gmMainWork.player;
    const GM_OBJ_WORK* obj = &b->com.obj;
    if (po == nullptr || (b->bodyFlag & GM_BOSS2_PASS_USED) || obj->pos.y > po->pos.y)
        return 0;
    return std::abs(po->pos.x - obj->pos.x) <= 8 * kPx ? 1 : 0;
}

void gmBoss2AimAt(GM_BOSS2_BODY_WORK* b, FX32 x, FX32 y, float speed) {
    GM_OBJ_WORK* obj = &b->com.obj;
    // Each axis is capped at 500 px on its own, so a target 800 px across and 400 down is aimed at
    // as 500 and 400. On the target itself the old speed is kept, which avoids dividing by zero.
    const auto clamp = [](float v) { return v < -500.0f ? -500.0f : (v > 500.0f ? 500.0f : v); };
    const float dx = clamp(static_cast<float>(x - obj->pos.x) / 4096.0f);
    const float dy = clamp(static_cast<float>(y - obj->pos.y) / 4096.0f);
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d == 0.0f)
        return;
    obj->vel.x = roundToInt(speed * dx / d * 4096.0f);
    obj->vel.y = roundToInt(speed * dy / d * 4096.0f);
}

// With a speed of 2 the angle goes 2, 4, 6, back through 0 to -6 and home again. The second pass
// through 0, on frame 12, stops the swing; the lift in grabStep waits for that.
void gmBoss2SwingStep(GM_BOSS2_BODY_WORK* b) {
    b->swingAngle += b->swingSpeed;
    if (std::abs(b->swingAngle) >= 6)
        b->swingSpeed = -b->swingSpeed;
    else if (std::abs(b->swingAngle) < std::abs(b->swingSpeed))
        b->swingPasses += 1;
    if (b->swingPasses > 1) {
        b->swingAngle = 0;
        b->swingSpeed = 0;
        b->swingPasses = 0;
    }
}

// Every newly pressed key in the mask counts, so two in one frame add 2. A press also starts a
// swing if the body hangs still, but does not disturb one already running.
void gmBoss2MashStep(GM_BOSS2_BODY_WORK* b) {
    const GM_PLY_WORK* p = playerWork();
    if (p == nullptr)
        return;
    const uint32_t pressed = p->keyPressed & 0xF00Fu;
    for (uint32_t bit = 0; bit < 16; ++bit)
        if (pressed & (1u << bit))
            b->mashCount += 1;
    if (pressed != 0 && b->swingSpeed == 0)
        b->swingSpeed = 2;
}

int32_t gmBoss2LastWaypoint(int32_t set, int32_t row) {
    const GM_BOSS2_POINT* r = gmBoss2Route[set][row];
    const GM_BOSS2_POINT& last = r[GM_BOSS2_ROUTE_POINTS - 1];
    for (int32_t k = GM_BOSS2_ROUTE_POINTS - 2; k >= 0; --k)
        if (r[k].x != last.x && r[k].y != last.y)
            return k + 1;
    return 0;
}

// The next set is the one whose first row begins where the current route ends, so the flight goes
// on from where the body is; all rows of a set need the same start for that. Set 0 is the
// fallback. The row is random, and waypoint 1 is the first target because point 0 is the starting
// place.
void gmBoss2ChooseRoute(GM_BOSS2_BODY_WORK* b) {
    const GM_BOSS2_POINT& end = gmBoss2Route[b->routeSet][b->routeRow][GM_BOSS2_ROUTE_POINTS - 1];
    int32_t next = 0;
    for (int32_t s = 0; s < GM_BOSS2_ROUTE_SETS; ++s)
        if (gmBoss2Route[s][0][0].x == end.x && gmBoss2Route[s][0][0].y == end.y) {
            next = s;
            break;
        }
    b->routeSet = next;
    b->routeRow = static_cast<int32_t>((gmRandStep() >> 16) % 3);
    b->waypoint = 1;
}

void gmBoss2DebrisStep(GM_BOSS2_DEBRIS* d) {
    if (d->countdown != 0) {
        d->countdown -= 1;
        return;
    }
    cue("Boss0_02");
    const float fx = static_cast<float>(gmRandStep() >> 20) / 4096.0f;
    const float fy = static_cast<float>(gmRandStep() >> 20) / 4096.0f;
    if (GM_OBJ_WORK* fx7 = gmEffCreate(7, nullptr)) {
        fx7->pos.x = d->centreX - d->width / 2 + roundToInt(fx * static_cast<float>(d->width));
        fx7->pos.y = d->centreY - d->height / 2 + roundToInt(fy * static_cast<float>(d->height));
        fx7->pos.z = (d->owner != nullptr ? d->owner->pos.z : 0) + 32 * kPx;
    }
    // A 12-bit random value scaled between the limits: with 10 and 30, a value of 2048 gives 20
    // frames and 4095 gives 29.
    const int32_t r = static_cast<int32_t>(gmRandStep() >> 20);
    d->countdown = d->shortest + ((r * (d->longest - d->shortest)) >> 12);
}

void gmBoss2ClawBreak(GM_BOSS2_BODY_WORK* b) {
    GM_OBJ_WORK* obj = &b->com.obj;
    GM_OBJ_VEC lead{};
    // Nodes 6 to 15 become loose pieces, while 3 to 5 stay on the body. A node without a transform
    // entry, or whose control cannot be made, is skipped.
    for (int32_t node = 6; node <= 15; ++node) {
        const int32_t entry = b->xformIdx[node - 3];
        if (entry < 0 || entry >= b->xform.count)
            continue;
        GM_BOSS_NODE_CTRL* c =
            gmBossNodeCtrlCreateSized(obj, &b->xform, entry, sizeof(GM_BOSS2_PIECE));
        if (c == nullptr)
            continue;
        GM_OBJ_WORK* piece = &c->eff.obj;
        // The piece stops following the body, and its node switches to REPLACE so that it is drawn
        // from the piece's own matrix. The capture fields must be set before
        // gmBossNodeCtrlFromCapture, which takes the starting place from them.
        piece->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
        c->capHook = &b->snm.capture;
        c->capItem = b->captureIdx[node - 1];
        GM_NODE_XFORM_ENTRY& e = b->xform.entries[entry];
        e.mode = GM_NODE_XFORM_REPLACE;
        e.xflag &= ~GM_NODE_XFORM_PARENT_FRAME;
        gmBossNodeCtrlFromCapture(c);
        piece->moveFlags |= GM_MOVE_GRAVITY;
        c->enable = 1;
        c->mtxFunc = pieceMatrix;
        // Nodes 7, 8 follow node 6's piece, 10, 11 node 9's.
        if (node == 7 || node == 8 || node == 10 || node == 11) {
            piece->vel = lead;
            continue;
        }
        // 45 to 74 degrees off the vertical: the plus nodes fly at 135 to 164 degrees, up and to
        // the left, the others at 16 to 45, up and to the right. The sine is negated because y
        // grows downwards, and the speed is 1 px a frame before gravity.
        const int32_t a = 45 + static_cast<int32_t>((gmRandStep() >> 16) % 30);
        const bool plus = node == 9 || node == 13 || node == 15;
        const ANGLE16 angle = zuFloatToInt(static_cast<float>(plus ? 90 + a : 90 - a) * kDegree);
        piece->vel.x = zuFloatToInt(zuCos(angle) * 4096.0f);
        piece->vel.y = zuFloatToInt(-zuSin(angle) * 4096.0f);
        lead = piece->vel;
    }
}
