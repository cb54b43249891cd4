// The player's states 0-28: their entry routines and per-frame routines (the
// mine cart's own for stand, walk, crouch, fall and jump), the kinds' entry
// tables, the fall set-up and the air routines, and the scripted control
// that the stage flow, the goal, the capsule and the final boss use.
#include <cmath>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_efx.h"
#include "game/player/gm_ply_local.h"
#include "game/player/gm_ply_state.h"
#include "game/stage/gm_pad_vib.h"
#include "game/stage/gm_stage_zone.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"
#include "library/morwell/source/library/ky_effobj.h"
#include "library/zu/zu_math.h"

namespace {

// Times and lengths share one scale, 4096 for one frame or one pixel. 32 * kFrame is thus 131072,
// and such values belong with objTimerDown. The loop counts and kAirDashFrames below are whole
// numbers stepped by one. work1 holds either sort depending on the state, so check which one a
// state uses before changing its value.
constexpr int32_t kFrame = 4096;
constexpr FX32 kPixel = 4096;

// Motion ids.
constexpr int32_t kMotionIdle = 0;
constexpr int32_t kMotionTurn = 8;
constexpr int32_t kMotionTurnFromRun = 9;
constexpr int32_t kMotionTurnFromBrake = 10;
constexpr int32_t kMotionLookUpStart = 11;
constexpr int32_t kMotionLookUp = 12;
constexpr int32_t kMotionLookUpEnd = 13;
constexpr int32_t kMotionCrouchStart = 14;
constexpr int32_t kMotionCrouch = 15;
constexpr int32_t kMotionCrouchEnd = 16;
constexpr int32_t kMotionPushStart = 17;
constexpr int32_t kMotionPush = 18;
// Motions 23 to 25 must stay consecutive, because turnEntry recognises a brake by testing this
// range.
constexpr int32_t kMotionBrake = 23;
constexpr int32_t kMotionBraking = 24;
constexpr int32_t kMotionBrakeEnd = 25;
constexpr int32_t kMotionRoll = 27;
constexpr int32_t kMotionCharge = 28;
constexpr int32_t kMotionChargeStart = 29;
constexpr int32_t kMotionSpinDash = 30;
constexpr int32_t kMotionHoming = 31;
constexpr int32_t kMotionRebound = 32;
constexpr int32_t kMotionHurt = 36;
constexpr int32_t kMotionDying = 37;
constexpr int32_t kMotionDead = 38;
constexpr int32_t kMotionJump = 39;
constexpr int32_t kMotionFall = 40;
constexpr int32_t kMotionFallSteep = 42;
constexpr int32_t kMotionTransform = 50;
constexpr int32_t kMotionTransformHold = 51;
constexpr int32_t kMotionTransformFlash = 52;
constexpr int32_t kMotionTransformed = 53;
constexpr int32_t kMotionVictory = 54;
constexpr int32_t kMotionVictoryHold = 55;
constexpr int32_t kMotionCartIdle = 70;
constexpr int32_t kMotionCartIdleBack = 71;
constexpr int32_t kMotionCartRun = 72;
constexpr int32_t kMotionCartRunBack = 73;
constexpr int32_t kMotionCartBoard = 74;

// plyFlags 0x1 and 0x4 in the air: a launch (no braked rise), and the rise
// braked because the jump button was let go.
constexpr uint32_t kLaunchMark = GM_PLY_FLAG_FOLLOW_POS;
constexpr uint32_t kRiseBraked = GM_PLY_FLAG_FOLLOW_HANG;
// The mask covers 0x2, 0x4 and 0x8, so clearing it drops kRiseBraked (0x4) and leaves kLaunchMark
// (0x1) as it was.
constexpr uint32_t kAirMarks = 0xE;  // 0x2-0x8

// Movement flags of the states.
constexpr uint32_t kAirborne = GM_MOVE_IN_AIR | GM_MOVE_NO_GROUND_SPEED;  // 0x8010
// clearDemoEntry assigns this value whole instead of adding it, so a movement flag outside the
// mask is dropped there.
constexpr uint32_t kClearDemoMove = 0x3F40;
constexpr uint32_t kFrozenMove = GM_MOVE_NO_TERRAIN | GM_MOVE_NO_POST;      // 0x2100
constexpr uint32_t kDeadMove = GM_MOVE_NO_TERRAIN | GM_MOVE_NO_OBJ_BLOCKS;  // 0x300
// Both cart values contain kAirborne (0x8010) and 0x4000; the fall adds 0x80 to that.
constexpr uint32_t kCartFallMove = 0xC090;
constexpr uint32_t kCartJumpMove = 0xC010;

constexpr int16_t kSafeDefence = 3;  // the body rectangle's defence while scripted
constexpr int32_t kIdleLoops = 8;
constexpr int32_t kLookAroundLoops = 10;
constexpr int32_t kYawnLoops = 3;
constexpr int32_t kFootstepMask = 0x3F;
constexpr FX32 kCartReverseFrames = 60 * kFrame;
constexpr FX32 kChargeCrouchSpeed = 4096;  // a crouch below this stands still

// 8 pixels a frame, the release speed with no charge; spinDashMain adds half the charge to it.
constexpr FX32 kSpinDashBase = 0x8000;
// Raw FX32 no-drag times, less than one frame: drag stays off for this frame
// only, as designed (they are not frame counts).
constexpr FX32 kSpinDashNoDrag = 72;
constexpr FX32 kJumpFromRollNoDrag = 20;
constexpr FX32 kAirDashNoDrag = 8;

constexpr FX32 kHomingSpeed = 61440;  // 15 pixels a frame
constexpr FX32 kHomingFrames = 32 * kFrame;
constexpr FX32 kHomingLockFrames = 24 * kFrame;
constexpr FX32 kHomingSearchFrames = 64 * kFrame;
constexpr FX32 kReboundSpeed = -5 * kPixel;
constexpr FX32 kReboundSpeedWater = -15360;  // -3.75 pixels a frame
constexpr int32_t kAirDashFrames = 20;       // whole frames
// 4 pixels a frame, against 1 pixel while GM_PLY_FLAG_MIN_SPEED is set.
constexpr FX32 kAirDashBoost = 16384;
constexpr FX32 kAirDashBoostForced = 4096;
constexpr FX32 kHurtRise = -3 * kPixel;
constexpr FX32 kHurtBack = 6144;           // 1.5 pixels a frame
constexpr FX32 kHurtForward = 6 * kPixel;  // in a forced-speed section
constexpr FX32 kDeadDepth = 240 * kPixel;
constexpr FX32 kTransformFrames = 145 * kFrame;
constexpr FX32 kTransformLift = 3 * kPixel;
constexpr FX32 kSuperRingFrames = 60 * kFrame;
constexpr FX32 kVictoryFrames = 60 * kFrame;
constexpr int32_t kClearRunAccel = 512;
constexpr int32_t kClearRunFrames = 100;
constexpr uint16_t kClearDemoThreshold = 192;
constexpr FX32 kReboundHitSpeed = -4 * kPixel;
constexpr int32_t kScriptWalkMargin = 24;  // pixels above the target's y
constexpr int32_t kScriptWalkReach = 64;   // pixels
constexpr int32_t kScriptRunBeyond = 128;  // pixels past the view's right edge
constexpr int32_t kStickFull = 32767;

// Pad vibration requests of the states: duration, strength.
constexpr float kVibSpinDashFrames = 30.0f;
constexpr uint16_t kVibSpinDash = 0x2000;
constexpr float kVibHurtFrames = 60.0f;
constexpr float kVibDeadFrames = 90.0f;
constexpr uint16_t kVibHit = 0x8000;
constexpr float kVibCartLandFrames = 30.0f;
constexpr uint16_t kVibCartLand = 0x4000;

constexpr int32_t kScreenPresetHoming = 0;
constexpr int32_t kScreenPresetTransform = 2;
constexpr int kZoneWater = 2;

bool facingLeft(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MIRROR_X) != 0; }
FX32 absFx(FX32 v) { return v < 0 ? -v : v; }
bool onGround(const GM_OBJ_WORK* obj) { return (obj->moveFlags & GM_MOVE_ON_GROUND) != 0; }
bool motionEnded(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MOTION_END) != 0; }
bool inCart(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_IN_CART) != 0; }
bool isSuper(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_SUPER) != 0; }
bool isDead(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_DEAD) != 0; }
bool specialStage() { return (gsGameStatus.statusFlag & GS_STATUS_SPECIAL_STAGE) != 0; }
bool underWater(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_UNDER_WATER) != 0; }
bool jumpHeld(const GM_PLY_WORK* p) { return (p->keyHeld & GM_PLY_KEY_JUMP) != 0; }
bool rightHeld(GM_PLY_WORK* p) { return gmPlyIsRightHeld(&p->obj) != 0; }
bool leftHeld(GM_PLY_WORK* p) { return gmPlyIsLeftHeld(&p->obj) != 0; }
// False when neither direction is held, so letting go of the stick counts as no longer pulling
// back; brakeMain relies on this to end the braking.
bool againstFacing(GM_PLY_WORK* p) { return facingLeft(&p->obj) ? rightHeld(p) : leftHeld(p); }

// v x the table sine (or cosine) of an angle, with a 64-bit product.
FX32 mulSin(FX32 v, uint16_t angle) { return gsFxMul(v, gsFxSin(angle)); }
FX32 mulCos(FX32 v, uint16_t angle) { return gsFxMul(v, gsFxCos(angle)); }

// The loop flag is written after gmPlyChangeMotion, so the choice made here is the one that
// stands. The same holds for loopMotion.
void motion(GM_PLY_WORK* p, int32_t id) {
    gmPlyChangeMotion(&p->obj, id);
    p->obj.dispFlags &= ~GM_DISP_LOOP;
}
void loopMotion(GM_PLY_WORK* p, int32_t id) {
    gmPlyChangeMotion(&p->obj, id);
    p->obj.dispFlags |= GM_DISP_LOOP;
}
// Treat p as changed once this returns. The callers do so: spinDashMain reads stateId again, and
// airDashMain puts back speeds it had copied.
void enter(GM_PLY_WORK* p, int32_t state) { gmPlyChangeStateAndEnter(&p->obj, state); }
// Takes off the in-air bit and nothing else: GM_MOVE_ON_GROUND is not set here and
// GM_MOVE_NO_GROUND_SPEED is not cleared.
void landed(GM_PLY_WORK* p) { p->obj.moveFlags &= ~GM_MOVE_IN_AIR; }
// Gravity stays as it was unless it is passed in extra, as reboundEntry does.
void setAirborne(GM_OBJ_WORK* obj, uint32_t extra = 0) {
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_ON_GROUND) | kAirborne | extra;
}
// In the air work1 is the gravity delay read by airStep, so zeroing it means that no delay is
// pending and that airStep will not switch gravity on.
void clearCounters(GM_PLY_WORK* p) {
    p->obj.work0 = 0;
    p->obj.work1 = 0;
    p->stateValue = 0;
}
void bodyDefence(GM_PLY_WORK* p, int16_t defence) { p->rects[0].defPower = defence; }

// A vibration written into the pad-vibration record: when the option is on
// and the running one is not stronger. Nothing while the task is missing.
void vibrate(float duration, uint16_t strength) {
    // A request of equal strength passes and restarts the timing, while a weaker one is dropped:
    // the cart's landing (0x4000) cannot cut into a hit (0x8000) whose priority still stands in
    // the record.
    GM_PAD_VIB_WORK* vib = gmPadVibGetWork();
    if (vib == nullptr || !(gsGameStatus.statusFlag & GS_STATUS_SAVE_IN_USE) ||
        vib->priority > strength)
        return;
    vib->type = 1;
    vib->duration = duration;
    vib->ramp = 0.0f;
    vib->period = 0.0f;
    vib->left = strength;
    vib->right = strength;
    vib->flags &= ~1u;
    vib->elapsed = 0.0f;
    vib->priority = strength;
}

void screenEffect(int32_t preset) {
    KY_EFFOBJ_PARAM record{};
    gmPlyRequestScreenEffect(preset, &record);
}

// ---- 0 stand ----

// The idle steps the stand and the cart stand share, at the end of a cycle:
// motions 2, 4 and 6 lead to the looping 3, 5 and 7; motion 3 after 10 loops
// to 4.
void idleStep(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    // The step is id + 1, so callers may pass only motions whose successor is the wanted loop.
    // Motion 4 is started without looping, and at its end this branch leads on to 5.
    if (p->motionId != 3) {
        obj->work0 = 0;
        loopMotion(p, p->motionId + 1);
    } else if (++obj->work0 >= kLookAroundLoops) {
        obj->work0 = 0;
        motion(p, 4);
    }
}

// Acts only on frames that report a motion's end, so work0 counts loops and not frames. Idle plays
// 8 times, then comes 2, then 3 for 10 loops, 4, 5 for 3 loops, 6 and last 7, which has no case
// and goes on looping. The super player goes from idle to 4 and stays in 5.
void standMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    // Repeated on each frame for as long as the transformation is the previous state, so that no
    // speed builds up while the player stands there.
    if (p->prevStateId == GM_PLY_ST_TRANSFORM) {
        obj->vel.x = 0;
        obj->vel.y = 0;
    }
    if (!motionEnded(obj))
        return;
    switch (p->motionId) {
        case kMotionIdle:
            if (++obj->work0 >= kIdleLoops) {
                obj->work0 = 0;
                if (facingLeft(obj))
                    gmPlyStartBodyTurn(obj);
                motion(p, isSuper(p) ? 4 : 2);
            }
            break;
        case 2:
        case 3:
        case 4:
        case 6: idleStep(p); break;
        case 5:
            if (!isSuper(p) && ++obj->work0 >= kYawnLoops) {
                obj->work0 = 0;
                motion(p, 6);
            }
            break;
        default: break;
    }
}

// In the special stage this turns on the spin effect and leaves motion, flags and stateProc alone.
// Elsewhere a ground speed other than 0 passes straight on to the walk, so the set-up below is for
// a player at rest. That makes stand the common exit of other states: they enter it without having
// to test the speed themselves.
void standEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (specialStage()) {
        gmPlySpinEffectOn(obj);
        return;
    }
    if (obj->groundSpeed != 0) {
        // The finished turn motion is replaced before the walk's entry chooses its run motion.
        if (p->prevStateId == GM_PLY_ST_TURN)
            gmPlyChangeMotion(obj, kMotionIdle);
        enter(p, GM_PLY_ST_WALK);
        return;
    }
    loopMotion(p, kMotionIdle);
    landed(p);
    obj->work0 = 0;
    obj->work1 = 0;
    p->stateProc = standMain;
}

int32_t cartIdleMotion(const GM_PLY_WORK* p) {
    return (p->plyFlags2 & GM_PLY_FLAG2_CART_REVERSED) ? kMotionCartIdleBack : kMotionCartIdle;
}

// Follows the same idle chain as standMain but starts from the cart's own idle motions. Motion 5
// has no case here, so the cart's chain ends in that loop.
void cartStandMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (!motionEnded(obj))
        return;
    switch (p->motionId) {
        case kMotionCartBoard: loopMotion(p, cartIdleMotion(p)); break;
        case 2:
        case 3:
        case 4:
        case 6: idleStep(p); break;
        case kMotionCartIdle:
        case kMotionCartIdleBack:
            if (++obj->work0 >= kIdleLoops) {
                obj->work0 = 0;
                motion(p, 2);
            }
            break;
        default: break;
    }
}

void cartStandEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (obj->groundSpeed != 0) {
        enter(p, GM_PLY_ST_WALK);
        return;
    }
    // With GM_MOVE_WAS_ON_GROUND set, an idle or boarding motion already playing is left to run.
    // Otherwise the cart has just come down: it faces forward again and plays the boarding motion,
    // and cartStandMain changes to the idle when that ends.
    if (obj->moveFlags & GM_MOVE_WAS_ON_GROUND) {
        if (p->motionId != kMotionIdle && p->motionId != kMotionCartBoard)
            loopMotion(p, cartIdleMotion(p));
    } else {
        p->plyFlags2 &= ~GM_PLY_FLAG2_CART_REVERSED;
        motion(p, kMotionCartBoard);
    }
    landed(p);
    obj->work0 = 0;
    obj->work1 = 0;
    p->stateProc = cartStandMain;
}

// ---- 1 walk ----

void walkMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    const bool left = facingLeft(obj);
    // Holding toward the way the player moves while facing the other way.
    if ((!left && obj->groundSpeed < 0 && leftHeld(p)) ||
        (left && obj->groundSpeed > 0 && rightHeld(p)))
        gmPlyStartBodyTurn(obj);
    gmPlyUpdateRunMotion(obj);
    ++obj->work1;
    // True when work1 is 1, 65, 129 and so on, one effect in 64 frames, and left out while the
    // player rides an object.
    if ((obj->work1 & kFootstepMask) == 1 && obj->rideObj == nullptr)
        gmPlyLandEffect(obj);
}

void walkEntry(GM_PLY_WORK* p) {
    gmPlySetRunMotion(&p->obj);
    landed(p);
    p->obj.work0 = 0;
    p->stateProc = walkMain;
}

int32_t cartRunMotion(const GM_PLY_WORK* p) {
    return (p->plyFlags2 & GM_PLY_FLAG2_CART_REVERSED) ? kMotionCartRunBack : kMotionCartRun;
}

void cartWalkMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    // The boarding motion plays to its end before the direction matters; then the sign of the
    // speed picks the forward or backward run, with 0 counting as forward.
    if (p->motionId == kMotionCartBoard) {
        if (motionEnded(obj)) {
            if (obj->groundSpeed < 0)
                p->plyFlags2 |= GM_PLY_FLAG2_CART_REVERSED;
            else
                p->plyFlags2 &= ~GM_PLY_FLAG2_CART_REVERSED;
            loopMotion(p, cartRunMotion(p));
        }
        return;
    }
    // Rolling backward does not flip the cart at once: cartReverseTimer, loaded with 60 frames,
    // has to run out first. A frame with a speed of 0 or more reloads it, so a short slip back on
    // a slope shows no change. Going forward again clears the reversed flag immediately.
    if (obj->groundSpeed < 0 && p->motionId == kMotionCartRun) {
        p->cartReverseTimer = objTimerDown(p->cartReverseTimer);
        if (p->cartReverseTimer == 0)
            p->plyFlags2 |= GM_PLY_FLAG2_CART_REVERSED;
    } else {
        p->cartReverseTimer = kCartReverseFrames;
        if (obj->groundSpeed > 0 && p->motionId == kMotionCartRunBack)
            p->plyFlags2 &= ~GM_PLY_FLAG2_CART_REVERSED;
    }
    const int32_t wanted = cartRunMotion(p);
    if (p->motionId != wanted &&
        (p->motionId == kMotionCartRun || p->motionId == kMotionCartRunBack)) {
        // The frame is carried across the change so the run cycle goes on from the same point
        // instead of starting over. The model may be null, hence both tests.
        const float frame = obj->model != nullptr ? obj->model->curFrame : 0.0f;
        loopMotion(p, wanted);
        if (obj->model != nullptr)
            obj->model->curFrame = frame;
    }
}

void cartWalkEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (obj->moveFlags & GM_MOVE_WAS_ON_GROUND) {
        if (p->motionId != kMotionCartRun && p->motionId != kMotionCartRunBack)
            loopMotion(p, cartRunMotion(p));
    } else {
        motion(p, kMotionCartBoard);
    }
    landed(p);
    obj->work1 = 0;
    p->cartReverseTimer = kCartReverseFrames;
    p->stateProc = cartWalkMain;
}

// ---- 2 turn ----

constexpr uint32_t kTurnBits =
    GM_PLY_FLAG_TURNING | GM_PLY_FLAG_TURN_PENDING | GM_PLY_FLAG_TURN_DONE_MOTION;

// Keeps the state until the motion ends, then clears the turn bits, flips the facing and enters
// stand, which goes on to the walk if the player still has ground speed.
void turnMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (!motionEnded(obj))
        return;
    p->plyFlags &= ~kTurnBits;
    gmPlyTurnAround(obj);
    p->turnAngle = 0;
    enter(p, GM_PLY_ST_STAND);
}

void turnEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (p->prevStateId == GM_PLY_ST_TURN) {
        // Holding the old facing again cancels the turn: the change of state
        // showed the new facing, this turns back.
        p->plyFlags &= ~kTurnBits;
        gmPlyTurnAround(obj);
        enter(p, GM_PLY_ST_STAND);
        return;
    }
    // The interrupted motion decides how the turn looks: 23 to 25 give the turn out of a brake, 20
    // to 22 the turn out of a run, and other motions the plain turn, which is the one branch that
    // also calls gmPlyStartPendingTurn.
    const int32_t m = p->motionId;
    if (m >= kMotionBrake && m <= kMotionBrakeEnd) {
        motion(p, kMotionTurnFromBrake);
    } else if (m >= 20 && m <= 22) {
        motion(p, kMotionTurnFromRun);
    } else {
        motion(p, kMotionTurn);
        gmPlyStartPendingTurn(obj);
    }
    landed(p);
    p->stateProc = turnMain;
}

// ---- 3-5 look up ----

// With a ground speed the walk; otherwise at the end of motion `id` the state
// `next`.
void walkOrNextAtEnd(GM_PLY_WORK* p, int32_t id, int32_t next) {
    // Speed has priority over the motion's end. The id is compared as well, so that the end of
    // some other motion does not move the state on.
    if (p->obj.groundSpeed != 0)
        enter(p, GM_PLY_ST_WALK);
    else if (motionEnded(&p->obj) && p->motionId == id)
        enter(p, next);
}

void lookUpStartMain(GM_PLY_WORK* p) { walkOrNextAtEnd(p, kMotionLookUpStart, GM_PLY_ST_LOOKUP); }

void lookUpStartEntry(GM_PLY_WORK* p) {
    motion(p, kMotionLookUpStart);
    landed(p);
    p->stateProc = lookUpStartMain;
}

// Does not read the up key; from here a ground speed is the one way out of the look up.
void lookUpMain(GM_PLY_WORK* p) {
    if (p->obj.groundSpeed != 0)
        enter(p, GM_PLY_ST_WALK);
}

void lookUpEntry(GM_PLY_WORK* p) {
    loopMotion(p, kMotionLookUp);
    p->stateProc = lookUpMain;
}

// The end motions of look up and crouch: state 0 when they end.
void standAtMotionEnd(GM_PLY_WORK* p) {
    if (motionEnded(&p->obj))
        enter(p, GM_PLY_ST_STAND);
}

void lookUpEndEntry(GM_PLY_WORK* p) {
    motion(p, kMotionLookUpEnd);
    p->stateProc = standAtMotionEnd;
}

// ---- 6-8 crouch ----

void crouchMain(GM_PLY_WORK* p) {
    // Serves states 6 and 7, so stateId tells them apart: the start waits for its motion to end,
    // and the crouch watches the speed.
    GM_OBJ_WORK* obj = &p->obj;
    if (p->stateId == GM_PLY_ST_CROUCH_START) {
        if (motionEnded(obj) && p->motionId == kMotionCrouchStart)
            enter(p, GM_PLY_ST_CROUCH);
        return;
    }
    if (obj->groundSpeed != 0) {
        // Walls do not stop the speed on this frame (the last step clears it).
        obj->moveFlags |= GM_MOVE_NO_WALL_STOP;
        enter(p, GM_PLY_ST_ROLL);
    }
}

void crouchStartEntry(GM_PLY_WORK* p) {
    motion(p, kMotionCrouchStart);
    p->stateProc = crouchMain;
}

void crouchEntry(GM_PLY_WORK* p) {
    loopMotion(p, kMotionCrouch);
    // A speed of 3000 becomes 0 and the player stays crouched. A speed of 5000 is kept, and
    // crouchMain then turns the crouch into a roll.
    if (absFx(p->obj.groundSpeed) < kChargeCrouchSpeed)
        p->obj.groundSpeed = 0;
    p->stateProc = crouchMain;
}

void crouchEndEntry(GM_PLY_WORK* p) {
    motion(p, kMotionCrouchEnd);
    p->stateProc = standAtMotionEnd;
}

void cartCrouchMain(GM_PLY_WORK* p) { walkOrNextAtEnd(p, kMotionCrouchStart, GM_PLY_ST_CROUCH); }

// Entry of both the cart's crouch states. A slow cart stops and loops the crouch at once. A faster
// one plays the start motion and keeps its speed, and cartCrouchMain sends it back to the walk
// while any ground speed remains.
void cartCrouchEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (absFx(obj->groundSpeed) < kChargeCrouchSpeed) {
        obj->groundSpeed = 0;
        loopMotion(p, kMotionCrouch);
    } else {
        motion(p, kMotionCrouchStart);
    }
    p->stateProc = cartCrouchMain;
}

// ---- 9 brake ----

void brakeMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    // Letting go, or holding the facing direction, ends the braking from either earlier motion.
    // The end motion is left out of the test, or it would be restarted on each frame and never
    // finish.
    if (p->motionId != kMotionBrakeEnd && !againstFacing(p)) {
        motion(p, kMotionBrakeEnd);
        return;
    }
    switch (p->motionId) {
        case kMotionBrake:
            if (motionEnded(obj))
                loopMotion(p, kMotionBraking);
            break;
        // By now the held direction is known to be against the facing, so what is left to test is
        // the slide. Facing right with left held, a speed of 2000 keeps braking, while 0 or -500
        // starts the turn.
        case kMotionBraking:
            // Holding against the way the player moves keeps braking.
            if (!((obj->groundSpeed > 0 && leftHeld(p)) || (obj->groundSpeed < 0 && rightHeld(p))))
                enter(p, GM_PLY_ST_TURN);
            break;
        case kMotionBrakeEnd:
            if (motionEnded(obj))
                enter(p, obj->groundSpeed != 0 ? GM_PLY_ST_WALK : GM_PLY_ST_STAND);
            break;
        default: break;
    }
}

void brakeEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    motion(p, kMotionBrake);
    gsSoundPlaySe(nullptr, "Brake");
    gmPlyBrakeDustEffect(obj);
    gmPlyBrakeSmokeEffect(obj);
    p->stateProc = brakeMain;
}

// ---- 10 roll ----

void rollEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    loopMotion(p, kMotionRoll);
    landed(p);
    // The roll has no per-frame routine. Its movers, checks and transitions come from row 10 of
    // the attribute table, and null keeps the previous state's routine from running on.
    p->stateProc = nullptr;
    gmPlyAttackBoxOn(obj);
    if (p->prevStateId != GM_PLY_ST_FORCE_SPIN)
        gsSoundPlaySe(nullptr, "Spin");
    gmPlyRollEffectOn(obj, 0);
    gmPlyRollSubEffectOn(obj);
    gmPlyRollDustEffect(obj);
    gmPlyRollStartEffect(obj);
    if (isSuper(p))
        gmPlySuperFacingEffect(obj);
}

// ---- 11, 12 spin dash ----

void spinDashMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    obj->work1 = objTimerDown(obj->work1);
    // The charge motion lasts as long as its effect object. Once that is gone, state 11 moves on
    // to 12, and state 12 changes to the looping spin. The charge start motion, used when there
    // was no effect object, moves on by its own end instead.
    if (p->motionId == kMotionCharge && p->chargeEffectObj == nullptr) {
        if (p->stateId == GM_PLY_ST_SPINDASH_START)
            enter(p, GM_PLY_ST_SPINDASH);
        else
            loopMotion(p, kMotionSpinDash);
    } else if (p->motionId == kMotionChargeStart && motionEnded(obj)) {
        enter(p, GM_PLY_ST_SPINDASH);
    }
    // An enter above may already have led to another state, and the release below must not act on
    // that one.
    if (p->stateId != GM_PLY_ST_SPINDASH_START && p->stateId != GM_PLY_ST_SPINDASH)
        return;
    const bool down = (p->keyHeld & GM_PLY_KEY_DOWN) != 0;
    if (!down || obj->groundSpeed != 0) {
        // Released: off in the facing direction at the charge's speed.
        p->noDragTimer = kSpinDashNoDrag;
        // A charge of 0x4000 gives 0x8000 + 0x2000 = 0xA000, which is 10 pixels a frame.
        FX32 speed = kSpinDashBase + p->spinCharge / 2;
        if (facingLeft(obj))
            speed = -speed;
        // A ground speed that is already larger wins, with its own sign, so the release cannot
        // slow the player down or turn a faster slide round.
        if (absFx(obj->groundSpeed) > absFx(speed))
            speed = obj->groundSpeed;
        obj->groundSpeed = speed;
        // Zero tells spinDashStartEntry that the next charge begins anew at spinStart.
        p->spinCharge = 0;
        obj->moveFlags |= GM_MOVE_NO_WALL_STOP;
        enter(p, GM_PLY_ST_ROLL);
        gmPlySpeedLineEffect(obj);
        if (isSuper(p))
            gmPlySuperFacingEffect(obj);
        vibrate(kVibSpinDashFrames, kVibSpinDash);
        return;
    }
    if (p->keyHeld & GM_PLY_KEY_UP)
        enter(p, GM_PLY_ST_STAND);
}

void spinDashBox(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    // The size is set after gmPlyAttackBoxOn, so the size given here stands. The super box is 64
    // by 64 pixels and the normal one 32 by 32; both have their lower edge at 13, so the larger
    // one grows upward and sideways.
    gmPlyAttackBoxOn(obj);
    if (isSuper(p))
        objHitRectSet3D(&p->rects[1], -32, -51, -500, 32, 13, 500);
    else
        objHitRectSet3D(&p->rects[1], -16, -19, -500, 16, 13, 500);
}

// Depends on motions 28, 29 and 30 being consecutive.
bool chargeMotion(int32_t m) { return m >= kMotionCharge && m <= kMotionSpinDash; }

void spinDashStartEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    // Read before motion() changes the id. A player already in a charge motion keeps the running
    // effect, so repeated presses do not start another.
    const bool charging = chargeMotion(p->motionId);
    if (!charging)
        gmPlyChargeEffectOn(obj);
    // Tested after gmPlyChargeEffectOn had its chance to create the object. Without one, motion 29
    // is used, since spinDashMain ends motion 28 by the object's absence.
    motion(p, p->chargeEffectObj == nullptr ? kMotionChargeStart : kMotionCharge);
    // The first entry loads spinStart; entering state 11 again while a charge is held adds
    // spinStep, scaled by the frame step. The limit that follows applies to both cases.
    if (p->spinCharge == 0)
        p->spinCharge = p->spinStart;
    else
        p->spinCharge += gsFxMul(p->spinStep, gmObjSys.frameStep);
    if (p->spinCharge > p->spinMax)
        p->spinCharge = p->spinMax;
    obj->vel = GM_OBJ_VEC{0, 0, 0};
    obj->groundSpeed = 0;
    landed(p);
    spinDashBox(p);
    gsSoundPlaySe(nullptr, "Dash1");
    gsSoundPlaySe(nullptr, "Dash2");
    if (p->prevStateId != GM_PLY_ST_SPINDASH_START)
        gmPlySuperDashBurst(obj);
    p->stateProc = spinDashMain;
}

void spinDashEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (!chargeMotion(p->motionId))
        gmPlyChargeEffectOn(obj);
    loopMotion(p, kMotionSpinDash);
    spinDashBox(p);
    gmPlySpinDashDustEffect(obj);
    p->stateProc = spinDashMain;
}

// ---- 13-15 teeter ----

void teeterEntry(GM_PLY_WORK* p, int32_t id) {
    loopMotion(p, id);
    landed(p);
    // Nothing is done per frame: the motion loops until a check or transition of the state's
    // attribute row leads away.
    p->stateProc = nullptr;
    gmPlyTeeterEffect(&p->obj);
}
void teeterAEntry(GM_PLY_WORK* p) { teeterEntry(p, 33); }
void teeterBEntry(GM_PLY_WORK* p) { teeterEntry(p, 34); }
void teeterCEntry(GM_PLY_WORK* p) { teeterEntry(p, 35); }

// ---- 16 fall, 17 jump ----

void fallEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (!specialStage()) {
        // A super player in motion 21 or 22 goes on with it in the air. A fall out of the stopper
        // state keeps its motion too.
        const bool keep = isSuper(p) && (p->motionId == 21 || p->motionId == 22);
        if (!keep && p->prevStateId != GM_PLY_ST_STOPPER) {
            // The subtraction wraps at 16 bits, so one comparison covers both sides of level.
            // Angle 0 becomes 0xE000 and 0xF000 becomes 0xD000, both flat; 0x2000 becomes 0 and
            // 0xE000 becomes 0xC000, both steep. Flat therefore means less than 45 degrees either
            // way.
            const bool flat = static_cast<uint16_t>(obj->angle.z - 0x2000) > 0xC000;
            gmPlyChangeMotion(obj, flat ? kMotionFall : kMotionFallSteep);
        }
    }
    gmPlyFallSetup(obj);
}

void cartFallEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (p->motionId != kMotionFall)
        gmPlyChangeMotion(obj, kMotionFall);
    obj->dispFlags |= GM_DISP_LOOP;
    p->plyFlags2 &= ~(GM_PLY_FLAG2_CART_SWAY | 0x80000000u);
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_ON_GROUND) | kCartFallMove;
    // The cart's direction of travel is put together from the move angle, the body angle and the
    // tilt; the cast wraps the sum to one full turn. cartJump uses the same sum.
    const uint16_t a = static_cast<uint16_t>(obj->moveAngle - p->cartTilt + obj->angle.z);
    obj->vel.x = mulCos(obj->groundSpeed, a);
    obj->vel.y = mulSin(obj->groundSpeed, a);
    // Without the launch mark airStep would take the jump button not being held as a released jump
    // and brake the rise.
    p->plyFlags = (p->plyFlags & ~kAirMarks) | kLaunchMark;
    clearCounters(p);
    p->stateProc = gmPlyCartAirMain;
}

// The take-off angle: on a gentle slope the jump leans back into it.
uint16_t takeOffAngle(const GM_OBJ_WORK* obj, uint16_t angle) {
    // The test picks bands of angles and not a range from 0 upward. For 0x2000, a is 0x2100: bit
    // 0x2000 is set and the low 12 bits are 256, so with a positive speed the result is 0x2000 -
    // 1152 = 0x1B80, about 6 degrees flatter. The mirrored 0xE000 with a negative speed gives
    // 0xE480. For 0x1000 the bit is clear and the angle comes back unchanged.
    const uint16_t a = static_cast<uint16_t>(angle + 256);
    if ((a & 0x2000) && (a & 0xFFF) <= 1024) {
        if (obj->groundSpeed > 0 && angle < 0x8000)
            return static_cast<uint16_t>(angle - 1152);
        if (obj->groundSpeed < 0 && angle > 0x8000)
            return static_cast<uint16_t>(angle + 1152);
    }
    return angle;
}

void jumpTakeOff(GM_PLY_WORK* p, uint16_t body) {
    GM_OBJ_WORK* obj = &p->obj;
    // The adjusted angle steers the ground speed alone, while the jump itself pushes at right
    // angles to the body. On level ground this gives vel.x = groundSpeed and vel.y = -jumpSpeed,
    // negative being up. On a body angle of 0x4000 the jump speed goes wholly into vel.x.
    const uint16_t t = takeOffAngle(obj, body);
    obj->vel.x = mulCos(obj->groundSpeed, t) + mulSin(p->jumpSpeed, body);
    obj->vel.y = mulSin(obj->groundSpeed, t) - mulCos(p->jumpSpeed, body);
}

// The jump's entry; `cue` plays the jump sound (a rebound passes false).
void jump(GM_PLY_WORK* p, bool cue) {
    GM_OBJ_WORK* obj = &p->obj;
    loopMotion(p, kMotionJump);
    obj->moveFlags = (obj->moveFlags & ~(GM_MOVE_ON_GROUND | GM_MOVE_WAS_ON_GROUND)) | kAirborne;
    jumpTakeOff(p, obj->angle.z);
    p->plyFlags &= ~(GM_PLY_FLAG_RIDE_BITS | GM_PLY_FLAG_AIR_ACTION);
    // While ctrlLockTimer is running the lock stays, so a jump does not cut it short.
    if (p->ctrlLockTimer == 0)
        p->plyFlags &= ~GM_PLY_FLAG_AIR_LOCKED;
    clearCounters(p);
    // The 72 left by a spin dash is cut to 20 on a jump out of the roll; a smaller rest is kept.
    if (p->prevStateId == GM_PLY_ST_ROLL && p->noDragTimer > kJumpFromRollNoDrag)
        p->noDragTimer = kJumpFromRollNoDrag;
    gmPlyAttackBoxOn(obj);
    if (cue)
        gsSoundPlaySe(nullptr, "Jump");
    gmPlyJumpEffect(obj);
    gmPlySpinEffectOn(obj);
    // Unlike the fall, the jump sets no launch mark of its own, which lets airStep shorten the
    // rise when the button is released.
    p->stateProc = gmPlyAirMain;
}

void jumpEntry(GM_PLY_WORK* p) { jump(p, true); }

void cartJump(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (p->motionId != kMotionFall)
        gmPlyChangeMotion(obj, kMotionFall);
    obj->dispFlags |= GM_DISP_LOOP;
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_ON_GROUND) | kCartJumpMove;
    jumpTakeOff(p, static_cast<uint16_t>(obj->moveAngle + obj->angle.z - p->cartTilt));
    p->plyFlags &= ~(GM_PLY_FLAG_RIDE_BITS | GM_PLY_FLAG_AIR_ACTION);
    if (p->ctrlLockTimer == 0)
        p->plyFlags &= ~GM_PLY_FLAG_AIR_LOCKED;
    clearCounters(p);
    gmPlyAttackBoxOn(obj);
    p->stateProc = gmPlyCartAirMain;
}

// The sound is played here and not in cartJump, so gmPlyReboundFromHit can use cartJump silently.
void cartJumpEntry(GM_PLY_WORK* p) {
    cartJump(p);
    gsSoundPlaySe(nullptr, "Lorry3");
}

// ---- 18 push ----

void pushMain(GM_PLY_WORK* p) {
    if (p->motionId == kMotionPushStart && motionEnded(&p->obj))
        loopMotion(p, kMotionPush);
}

void pushEntry(GM_PLY_WORK* p) {
    motion(p, kMotionPushStart);
    p->stateProc = pushMain;
}

// ---- 19 homing, 20 rebound, 21 air dash ----

// The target's position moved to the centre of its first rectangle.
void aimPoint(const GM_OBJ_WORK* target, FX32* x, FX32* y) {
    *x = target->pos.x;
    *y = target->pos.y;
    // A target without rectangles is aimed at by its bare position.
    if (target->rects == nullptr || target->rectCount == 0)
        return;
    const GM_HIT_RECT& r = target->rects[0];
    // Half the sum times 4096, done in one step: edges of -8 and 24 give 16 * 2048 = 32768, which
    // is 8 pixels.
    FX32 cx = (static_cast<FX32>(r.x0) + r.x1) * 2048;
    FX32 cy = (static_cast<FX32>(r.y0) + r.y1) * 2048;
    // The rectangle is stored for the unmirrored target, so its centre changes sides along with
    // the mirror flags.
    if (target->dispFlags & GM_DISP_MIRROR_X)
        cx = -cx;
    if (target->dispFlags & GM_DISP_MIRROR_Y)
        cy = -cy;
    *x += cx;
    *y += cy;
}

void homingMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    // Tested before the countdown: the call that brings the timer to 0 still steers, and the fall
    // begins on the next one.
    if (obj->work1 == 0) {
        enter(p, GM_PLY_ST_FALL);
        return;
    }
    obj->work1 = objTimerDown(obj->work1);
    if (onGround(obj)) {
        gmPlyStand(obj);
        return;
    }
    // With no target this routine leaves the velocity alone, so the player flies straight on until
    // the timer or the ground ends the state.
    GM_OBJ_WORK* target = p->homingLocked;
    if (target == nullptr)
        return;
    FX32 ax, ay;
    aimPoint(target, &ax, &ay);
    // Whole pixels are enough here, because only the direction is taken from the distance; the
    // speed is a constant 15 pixels a frame.
    const float dx = static_cast<float>((ax >> 12) - (obj->pos.x >> 12));
    const float dy = static_cast<float>((ay >> 12) - (obj->pos.y >> 12));
    const uint16_t direction =
        static_cast<uint16_t>(-zuFloatToInt(std::atan2(dy, dx) * ZU_ANGLE_PER_RADIAN));
    // The two negations cancel, so d is the move angle plus the angle to the target. With a move
    // angle of 0 and the target straight below, atan2 gives a quarter turn, direction is 0xC000
    // and d is 0x4000: vel.x is 0 and vel.y is the full speed downward.
    const uint16_t d = static_cast<uint16_t>(obj->moveAngle - direction);
    obj->vel.x = mulCos(kHomingSpeed, d);
    obj->vel.y = mulSin(kHomingSpeed, d);
    if (obj->vel.x < 0)
        obj->dispFlags |= GM_DISP_MIRROR_X;
    else if (obj->vel.x > 0)
        obj->dispFlags &= ~GM_DISP_MIRROR_X;
    // A wall ends the flight only above 1/16 pixel a frame sideways, so a wall beside the player
    // does not stop a nearly vertical approach.
    if (absFx(obj->vel.x) > 256 && (obj->moveFlags & (GM_MOVE_WALL_FRONT | GM_MOVE_WALL_BACK)))
        gmPlyStand(obj);
}

void airDashEntry(GM_PLY_WORK* p);

void homingEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (p->homingLocked == nullptr) {
        enter(p, GM_PLY_ST_AIR_DASH);
        return;
    }
    motion(p, kMotionHoming);
    p->plyFlags |= GM_PLY_FLAG_AIR_ACTION;
    p->plyFlags2 &= ~(0x1u | 0x2u | 0x800u | 0x2000000u);
    // Gravity is off so that the path is set by homingMain alone. gmPlyFallSetup and reboundEntry,
    // the airborne ways out, switch it on again.
    obj->moveFlags = (obj->moveFlags & ~(GM_MOVE_ON_GROUND | GM_MOVE_GRAVITY)) | kAirborne;
    obj->angle.z = 0;
    obj->work1 = kHomingFrames;
    p->homingLockTimer = kHomingLockFrames;
    p->homingSearchTimer = kHomingSearchFrames;
    gmPlyAttackBoxOn(obj);
    gmPlyHomingEffect(obj);
    screenEffect(kScreenPresetHoming);
    gsSoundPlaySe(nullptr, "Homing");
    p->stateProc = homingMain;
}

void reboundMain(GM_PLY_WORK* p) {
    if (onGround(&p->obj))
        gmPlyStand(&p->obj);
    else if (p->obj.vel.y >= 0)
        enter(p, GM_PLY_ST_FALL);
}

void reboundEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    motion(p, kMotionRebound);
    // Drops the mark that homingEntry set, so the air action does not count as used after the hit.
    p->plyFlags &= ~(GM_PLY_FLAG_AIR_ACTION | GM_PLY_FLAG_RIDE_BITS);
    obj->dispFlags |= GM_DISP_LOOP;
    setAirborne(obj, GM_MOVE_GRAVITY);
    obj->vel.x = 0;
    obj->vel.y = underWater(p) ? kReboundSpeedWater : kReboundSpeed;
    clearCounters(p);
    gmPlyJumpEffect(obj);
    p->stateProc = reboundMain;
}

void airDashMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (onGround(obj)) {
        p->plyFlags &= ~GM_PLY_FLAG_AIR_LOCKED;
        gmPlyStand(obj);
        return;
    }
    if (obj->work1 > 0)
        --obj->work1;
    if (obj->work1 == 0) {
        p->plyFlags &= ~GM_PLY_FLAG_AIR_LOCKED;
        // The fall keeps the dash's speeds.
        const GM_OBJ_VEC vel = obj->vel;
        enter(p, GM_PLY_ST_FALL);
        obj->vel = vel;
    }
}

void airDashEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    loopMotion(p, kMotionJump);
    p->plyFlags |= GM_PLY_FLAG_AIR_LOCKED | GM_PLY_FLAG_AIR_ACTION;
    p->plyFlags2 &= ~(0x1u | 0x2u | 0x800u | 0x2000000u);
    setAirborne(obj);
    obj->angle.z = 0;
    obj->vel.y = 0;
    // Both angles lie 0x800, or 11.25 degrees, off level, and their sine is negative, so
    // subtracting it below points the dash slightly downward. The full boost of 16384 adds about
    // 16069 sideways and 3196 down.
    const uint16_t a = facingLeft(obj) ? 0x8800 : 0xF800;
    const FX32 boost = (p->plyFlags & GM_PLY_FLAG_MIN_SPEED) ? kAirDashBoostForced : kAirDashBoost;
    obj->vel.x += mulCos(boost, a);
    obj->vel.y -= mulSin(boost, a);
    obj->work1 = kAirDashFrames;
    p->noDragTimer = kAirDashNoDrag;
    gmPlyAttackBoxOn(obj);
    gmPlySpeedLineEffect(obj);
    p->stateProc = airDashMain;
}

// ---- 22 hurt, 23 dead ----

void hurtMain(GM_PLY_WORK* p) {
    if (!onGround(&p->obj))
        return;
    // Cleared on landing and not earlier, so the hit mark stays up for the whole throw.
    p->rects[0].flags &= ~GM_RECT_WAS_HIT;
    gmPlyStand(&p->obj);
}

void hurtEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    const bool left = facingLeft(obj);
    gmPlyResetMovement(obj);
    obj->vel.y = kHurtRise;
    obj->groundSpeed = 0;
    // The throw goes against the facing: to the right when facing left, otherwise to the left. In
    // a forced-speed section a player facing right is thrown forward instead.
    if ((p->plyFlags & GM_PLY_FLAG_MIN_SPEED) && !left)
        obj->vel.x = kHurtForward;
    else
        obj->vel.x = left ? kHurtBack : -kHurtBack;
    loopMotion(p, kMotionHurt);
    setAirborne(obj);
    p->blinkTimer = p->hurtBlinkTime;
    bodyDefence(p, kSafeDefence);
    vibrate(kVibHurtFrames, kVibHit);
    p->stateProc = hurtMain;
}

void deadMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (p->motionId == kMotionDying && motionEnded(obj))
        gmPlyChangeMotion(obj, kMotionDead);
    // 1024 per call makes a full turn in 64 calls; the cast wraps the angle.
    if (inCart(p))
        obj->angle.z = static_cast<uint16_t>(obj->angle.z + 1024);
}

void deadEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    // A second kill, or one after the goal lock, leaves everything below untouched, so the toss
    // and the cry are not repeated.
    if (p->plyFlags & (GM_PLY_FLAG_DEAD | GM_PLY_FLAG_GOAL_LOCK))
        return;
    if (p->plyFlags & GM_PLY_FLAG_CARD_ROAD) {
        p->plyFlags &= ~GM_PLY_FLAG_CARD_ROAD;
        obj->dispFlags &= ~(GM_DISP_NO_FACING | GM_DISP_MATRIX_A);
    }
    if (isSuper(p))
        gmPlyUntransform(obj);
    gmPlyResetMovement(obj);
    // The body is tossed up at jump speed, and kDeadMove takes terrain and object blocks out of
    // the movement so that neither holds it.
    obj->vel.y = -p->jumpSpeed;
    obj->moveFlags |= kDeadMove;
    obj->dispFlags &= ~GM_DISP_MIRROR_X;
    obj->vel.x = 0;
    obj->groundSpeed = 0;
    obj->angle.z = 0;
    obj->pos.z = kDeadDepth;
    if (inCart(p)) {
        p->plyFlags2 |= GM_PLY_FLAG2_CART_SPRING;
        p->cartTilt = static_cast<int16_t>(gmMainWork.stageAngle);
        obj->angle = GM_OBJ_ANGLE{0, 0, 0};
        // 0x340 includes the two bits of kDeadMove, which are put straight back, so the net effect
        // is that 0x40 is cleared.
        obj->moveFlags = (obj->moveFlags & ~0x340u) | kDeadMove;
    }
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    p->plyFlags = (p->plyFlags & ~GM_PLY_FLAG_SHIELD) | GM_PLY_FLAG_DEAD;
    // Drowning has its own cry.
    gsSoundPlaySe(nullptr, underWater(p) ? "Damage3" : "Damage1");
    motion(p, kMotionDying);
    landed(p);
    obj->work1 = 0;
    p->airTimer = 0;
    vibrate(kVibDeadFrames, kVibHit);
    p->stateProc = deadMain;
}

// ---- 24 transform ----

void transformMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    obj->work1 = objTimerDown(obj->work1);
    const FX32 t = obj->work1;
    if (p->motionId == kMotionTransform && motionEnded(obj))
        loopMotion(p, kMotionTransformHold);
    // work1 runs down from 145 frames. This window is 70 frames before the end and exactly one
    // frame (4096) wide, so a timer falling by 4096 a call meets it once.
    if (t >= 0x46000 && t <= 0x46FFF) {
        loopMotion(p, kMotionTransformFlash);
        screenEffect(kScreenPresetTransform);
    }
    // 60 frames before the end the player becomes super. The isSuper test keeps a smaller time
    // step from doing it twice within the window.
    if (t - 0x3C000 >= 0 && t - 0x3C000 < 4096 && !isSuper(p)) {
        const float frame = obj->model != nullptr ? obj->model->curFrame : 0.0f;
        gmPlyChangeMotion(obj, kMotionTransformed);
        if (obj->model != nullptr)
            obj->model->curFrame = frame;
        gmPlyTransform(obj);
        // Set again after gmPlyTransform, so the player stays suspended and without hit rectangles
        // for the remaining 60 frames whatever that call did to the flags.
        obj->moveFlags &= ~GM_MOVE_GRAVITY;
        obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
        if (inCart(p))
            obj->moveFlags |= kFrozenMove;
    }
    if (t != 0)
        return;
    // Gives back what the entry took away: hit rectangles, gravity and, for the cart, terrain and
    // post movement. A new suspension in transformEntry needs its counterpart here.
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    obj->moveFlags = (obj->moveFlags & ~kFrozenMove) | GM_MOVE_GRAVITY;
    p->superRingTimer = kSuperRingFrames;
    if (inCart(p)) {
        p->plyFlags2 &= ~GM_PLY_FLAG2_CART_TRANSFORM;
        obj->pos.z = 0;
    }
    enter(p, GM_PLY_ST_STAND);
}

void transformEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (p->plyFlags & (GM_PLY_FLAG_DEAD | GM_PLY_FLAG_GOAL_LOCK))
        return;
    // These three are read before gmPlyResetMovement and the lines after it overwrite flags and
    // angles. The first decides on the lift; the angles are put back for the cart.
    const bool wasAirborne = (obj->moveFlags & GM_MOVE_IN_AIR) != 0;
    const uint16_t body = obj->angle.z;
    const uint16_t ground = obj->moveAngle;
    gmPlyResetMovement(obj);
    obj->moveFlags &= ~GM_MOVE_GRAVITY;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    if (inCart(p))
        obj->moveFlags |= kFrozenMove;
    if (!wasAirborne) {
        // Lifted off the surface along the body's up direction.
        const uint16_t up = static_cast<uint16_t>(0x14000 - body);
        // up is a quarter turn minus the body angle, the same direction a jump pushes in. With
        // body 0 the player moves 3 pixels straight up; with 0x2000 it moves about 2.1 pixels
        // right and 2.1 up.
        obj->pos.x += mulCos(kTransformLift, up);
        obj->pos.y -= mulSin(kTransformLift, up);
    }
    obj->moveFlags = (obj->moveFlags & ~0xFu) | GM_MOVE_IN_AIR;
    obj->vel = GM_OBJ_VEC{0, 0, 0};
    obj->groundSpeed = 0;
    obj->angle.z = 0;
    if (inCart(p)) {
        p->plyFlags2 |= GM_PLY_FLAG2_CART_TRANSFORM;
        // The cart keeps its slant during the transformation, where a player on foot is set
        // upright. The depth of -8 pixels is undone by transformMain at the end.
        obj->angle.z = body;
        obj->moveAngle = ground;
        obj->pos.z = -8 * kPixel;
    }
    motion(p, kMotionTransform);
    obj->work1 = kTransformFrames;
    gmPlySideEffect(obj);
    p->stateProc = transformMain;
}

// ---- 25 victory, 26 halt ----

void victoryMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    // work1 marks two phases: while it runs the player idles for 60 frames, and the call that
    // brings it to 0 starts the victory motion. Afterwards it stays 0, and the lines below change
    // to the held pose.
    if (obj->work1 != 0) {
        obj->work1 = objTimerDown(obj->work1);
        if (obj->work1 == 0) {
            if (facingLeft(obj))
                gmPlyStartBodyTurn(obj);
            motion(p, kMotionVictory);
        }
        return;
    }
    if (p->motionId == kMotionVictory && motionEnded(obj))
        loopMotion(p, kMotionVictoryHold);
}

void victoryEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (isDead(p))
        return;
    gmPlyResetMovement(obj);
    p->plyFlags |= GM_PLY_FLAG_SCRIPTED;
    bodyDefence(p, kSafeDefence);
    p->airTimer = 0;
    loopMotion(p, kMotionIdle);
    obj->work1 = kVictoryFrames;
    p->stateProc = victoryMain;
}

// Empty, but it takes the place of the previous state's routine, which would otherwise go on
// running.
void haltMain(GM_PLY_WORK*) {}

void haltEntry(GM_PLY_WORK* p) {
    if (isDead(p))
        return;
    gmPlyResetMovement(&p->obj);
    p->plyFlags |= GM_PLY_FLAG_SCRIPTED;
    // An idle already playing is not restarted, which would show as a jump in the motion.
    if (p->motionId != kMotionIdle)
        loopMotion(p, kMotionIdle);
    p->stateProc = haltMain;
}

// ---- 27 clear demo, 28 clear run ----

void clearDemoMain(GM_PLY_WORK* p) {
    if (p->motionId == 4 && motionEnded(&p->obj))
        loopMotion(p, 5);
    // Written on each call and not just at the entry, so the air timer and the defence hold for as
    // long as the state lasts.
    p->airTimer = 0;
    bodyDefence(p, kSafeDefence);
}

void clearDemoEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (inCart(p))
        gmPlyLeaveCart(obj);
    gmPlySetPhysics(obj);
    obj->dispFlags &= ~(GM_DISP_MIRROR_X | GM_DISP_MIRROR_Y);
    obj->angle = GM_OBJ_ANGLE{0, 0, 0};
    obj->groundSpeed = 0;
    obj->vel = GM_OBJ_VEC{0, 0, 0};
    motion(p, 4);
    p->plyFlags &= ~GM_PLY_FLAG_SCRIPT_RUN;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    bodyDefence(p, kSafeDefence);
    obj->moveAngle = 0;
    p->airTimer = 0;
    p->blinkTimer = 0;
    p->cartAngle = 0;
    p->cartTilt = 0;
    // This angle belongs to the stage and not to the player. It is levelled together with the
    // player's own angles, so other code reading gmMainWork sees the change as well.
    gmMainWork.stageAngle = 0;
    obj->moveFlags = kClearDemoMove;
    // GM_PLY_FLAG_SCRIPT_RUN has to be clear here, because clearRunMain takes it as the sign that
    // its run motion has already been set.
    p->plyFlags =
        (p->plyFlags & ~(GM_PLY_FLAG_SCRIPT_STOP | GM_PLY_FLAG_SCRIPT_RUN)) | GM_PLY_FLAG_SCRIPTED;
    obj->groundMode = kClearDemoThreshold;
    p->stateProc = clearDemoMain;
}

void clearRunMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    p->airTimer = 0;
    bodyDefence(p, kSafeDefence);
    // An eighth of a pixel a frame per call; over the 100 calls this adds 51200, or 12.5 pixels a
    // frame.
    obj->groundSpeed += kClearRunAccel;
    // The scripted run takes over once: the run motion for the speed reached.
    if (!(p->plyFlags & GM_PLY_FLAG_SCRIPT_RUN) && obj->groundSpeed > p->speed45 - kClearRunAccel) {
        // Done once, just before the speed reaches speed45; the flag set next keeps the motion
        // from being chosen again.
        gmPlySetRunMotion(obj);
        p->plyFlags |= GM_PLY_FLAG_SCRIPT_RUN;
    }
    // After 100 calls the range check is taken off, and clearing stateProc ends the acceleration
    // while the player keeps the speed reached.
    if (++obj->work1 >= kClearRunFrames) {
        obj->moveFlags &= ~(GM_MOVE_NO_POST | GM_MOVE_NO_WALL_PROBE);
        obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
        p->stateProc = nullptr;
    }
}

void clearRunEntry(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    p->plyFlags |= GM_PLY_FLAG_QUIET_RUN;
    gmPlyGroundMove(obj);
    gmPlySetRunMotion(obj);
    obj->work1 = 0;
    p->stateProc = clearRunMain;
}

// ---- the kinds' entry tables ----

struct EntryTable {
    // The struct is there because a function cannot return a bare array, and the tables are built
    // by constexpr functions.
    GM_PLY_PROC entries[GM_PLY_STATE_COUNT];
};

constexpr EntryTable makeNormalTable() {
    // The braces set each slot to null. The states from 29 on are not filled in here, so a lookup
    // in these tables has to allow for null, as gmPlyStandEntry does.
    EntryTable t{};
    t.entries[GM_PLY_ST_STAND] = standEntry;
    t.entries[GM_PLY_ST_WALK] = walkEntry;
    t.entries[GM_PLY_ST_TURN] = turnEntry;
    t.entries[GM_PLY_ST_LOOKUP_START] = lookUpStartEntry;
    t.entries[GM_PLY_ST_LOOKUP] = lookUpEntry;
    t.entries[GM_PLY_ST_LOOKUP_END] = lookUpEndEntry;
    t.entries[GM_PLY_ST_CROUCH_START] = crouchStartEntry;
    t.entries[GM_PLY_ST_CROUCH] = crouchEntry;
    t.entries[GM_PLY_ST_CROUCH_END] = crouchEndEntry;
    t.entries[GM_PLY_ST_BRAKE] = brakeEntry;
    t.entries[GM_PLY_ST_ROLL] = rollEntry;
    t.entries[GM_PLY_ST_SPINDASH_START] = spinDashStartEntry;
    t.entries[GM_PLY_ST_SPINDASH] = spinDashEntry;
    t.entries[GM_PLY_ST_TEETER_A] = teeterAEntry;
    t.entries[GM_PLY_ST_TEETER_B] = teeterBEntry;
    t.entries[GM_PLY_ST_TEETER_C] = teeterCEntry;
    t.entries[GM_PLY_ST_FALL] = fallEntry;
    t.entries[GM_PLY_ST_JUMP] = jumpEntry;
    t.entries[GM_PLY_ST_PUSH] = pushEntry;
    t.entries[GM_PLY_ST_HOMING] = homingEntry;
    t.entries[GM_PLY_ST_HOMING_REBOUND] = reboundEntry;
    t.entries[GM_PLY_ST_AIR_DASH] = airDashEntry;
    t.entries[GM_PLY_ST_HURT] = hurtEntry;
    t.entries[GM_PLY_ST_DEAD] = deadEntry;
    t.entries[GM_PLY_ST_TRANSFORM] = transformEntry;
    t.entries[GM_PLY_ST_VICTORY] = victoryEntry;
    t.entries[GM_PLY_ST_HALT] = haltEntry;
    t.entries[GM_PLY_ST_CLEAR_DEMO] = clearDemoEntry;
    t.entries[GM_PLY_ST_CLEAR_RUN] = clearRunEntry;
    return t;
}

constexpr EntryTable makeCartTable() {
    // Starts from the normal entries, so a change to a normal state reaches the cart too unless it
    // is replaced below.
    EntryTable t = makeNormalTable();
    t.entries[GM_PLY_ST_STAND] = cartStandEntry;
    t.entries[GM_PLY_ST_WALK] = cartWalkEntry;
    t.entries[GM_PLY_ST_CROUCH_START] = cartCrouchEntry;
    t.entries[GM_PLY_ST_CROUCH] = cartCrouchEntry;
    t.entries[GM_PLY_ST_CROUCH_END] = crouchEndEntry;
    t.entries[GM_PLY_ST_FALL] = cartFallEntry;
    t.entries[GM_PLY_ST_JUMP] = cartJumpEntry;
    return t;
}

constexpr EntryTable kNormalTable = makeNormalTable();
// Has the same entries as the normal table; standEntry and fallEntry test specialStage()
// themselves.
constexpr EntryTable kSpecialTable = makeNormalTable();
constexpr EntryTable kCartTable = makeCartTable();

}  // namespace

// By kind: 0 and 1 (3 and 4 with them), 2, and the mine cart's 5 and 6.
const GM_PLY_PROC* const gmPlyStateTables[GM_PLY_KIND_COUNT] = {
    kNormalTable.entries, kNormalTable.entries, kSpecialTable.entries, kNormalTable.entries,
    kNormalTable.entries, kCartTable.entries,   kCartTable.entries,
};

// ---- shared pieces ----

void gmPlyFallSetup(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    player->dispFlags |= GM_DISP_LOOP;
    player->moveFlags = (player->moveFlags & ~GM_MOVE_ON_GROUND) | kAirborne | GM_MOVE_GRAVITY;
    // The travel direction is the body angle corrected by the previous ground mode and by the
    // stage's own turn, wrapped to 16 bits.
    const uint16_t a =
        static_cast<uint16_t>(player->angle.z + p->prevGroundMode2 - gmMainWork.stageAngle);
    // Turns the speed along the surface into an air velocity: 4096 at 0x2000 gives about 2896 to
    // the right and 2896 down. groundSpeed must still hold the speed when this is called, and it
    // is 0 afterwards. A caller that wants other speeds has to set vel after this call.
    player->vel.x = mulCos(player->groundSpeed, a);
    player->vel.y = mulSin(player->groundSpeed, a);
    player->groundSpeed = 0;
    clearCounters(p);
    p->plyFlags = (p->plyFlags & ~kAirMarks) | kLaunchMark;
    p->stateProc = gmPlyAirMain;
}

// The air routine's steps before the landing: gravity after its delay, the
// variable jump height and the fall motions.
void airStep(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    // Taken before the extra braking below, so the motion change for 44 judges the speed the frame
    // began with.
    const FX32 v = obj->vel.y;
    // A delay of 0 means none was asked for, and the gravity flag is then left as it is.
    if (obj->work1 != 0) {
        obj->work1 = objTimerDown(obj->work1);
        if (obj->work1 == 0)
            obj->moveFlags |= GM_MOVE_GRAVITY;
    }
    // A released jump button brakes the rise twice as hard.
    if (!(p->plyFlags & (kLaunchMark | kRiseBraked)) && !jumpHeld(p) && v < -1024)
        p->plyFlags |= kRiseBraked;
    // Adds one more gravity step per call while the player still rises. The mark stays set, so
    // pressing jump again does not win the height back, and a launch never gets it.
    if ((p->plyFlags & kRiseBraked) && obj->vel.y < 0)
        obj->vel.y += gsFxMul(obj->gravity, gmObjSys.frameStep);
    switch (p->motionId) {
        case 44:
            if (v > 1024)
                gmPlyChangeMotion(obj, 45);
            break;
        case 45:
            if (motionEnded(obj))
                loopMotion(p, 46);
            break;
        case 47:
            // The held motion that follows also sets GM_DISP_NO_FACING.
            if (motionEnded(obj)) {
                loopMotion(p, 48);
                obj->dispFlags |= GM_DISP_NO_FACING;
            }
            break;
        default: break;
    }
}

void gmPlyAirMain(GM_PLY_WORK* p) {
    airStep(p);
    if (onGround(&p->obj))
        gmPlyStand(&p->obj);
}

void gmPlyCartAirMain(GM_PLY_WORK* p) {
    airStep(p);
    if (!onGround(&p->obj))
        return;
    // Played once for each landing, because gmPlyStand leaves the air routine.
    gsSoundPlaySe(nullptr, "Lorry4");
    vibrate(kVibCartLandFrames, kVibCartLand);
    gmPlyStand(&p->obj);
}

void gmPlyStand(GM_OBJ_WORK* player) {
    // Landing comes first, so the stand's entry sees the landed player; it passes on to the walk
    // if there is ground speed.
    gmPlyLand(player, 0);
    gmPlyChangeStateAndEnter(player, GM_PLY_ST_STAND);
}

void gmPlyStandEntry(GM_OBJ_WORK* player) {
    // Runs the stand entry of the player's own table without changing the state id first. A player
    // with no table, or with an empty slot, is left alone.
    const GM_PLY_PROC entry = gmPlyWork(player)->stateEntry != nullptr
                                  ? gmPlyWork(player)->stateEntry[GM_PLY_ST_STAND]
                                  : nullptr;
    if (entry != nullptr)
        entry(gmPlyWork(player));
}

void gmPlyStartTransform(GM_OBJ_WORK* player) {
    gmPlyChangeStateAndEnter(player, GM_PLY_ST_TRANSFORM);
}

void gmPlyKill(GM_OBJ_WORK* player) { gmPlyChangeStateAndEnter(player, GM_PLY_ST_DEAD); }

void gmPlyReboundFromHit(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    // A homing attack has a rebound state of its own. For other hits the player has to be in the
    // air, or nothing happens.
    if (p->stateId == GM_PLY_ST_HOMING) {
        gmPlyChangeStateAndEnter(player, GM_PLY_ST_HOMING_REBOUND);
        return;
    }
    if (!(player->moveFlags & GM_MOVE_IN_AIR))
        return;
    const FX32 gs = player->groundSpeed;
    const FX32 vx = player->vel.x;
    gmPlyResetMovement(player);
    // Put back before the jump, because jumpTakeOff reads it after gmPlyResetMovement has run.
    player->groundSpeed = gs;
    // The state is changed without its entry, since the entry would play the jump sound; jump or
    // cartJump is then called directly.
    gmPlyChangeState(player, GM_PLY_ST_JUMP);
    if (inCart(p))
        cartJump(p);
    else
        jump(p, false);
    player->work0 = 0;
    if (p->ctrlLockTimer == 0)
        p->plyFlags &= ~GM_PLY_FLAG_AIR_LOCKED;
    // The launch mark makes the height independent of the jump button.
    p->plyFlags = (p->plyFlags & ~(kAirMarks | GM_PLY_FLAG_AIR_ACTION)) | kLaunchMark;
    p->stateProc = inCart(p) ? gmPlyCartAirMain : gmPlyAirMain;
    // The take-off speeds worked out by the jump are replaced: the sideways speed from before the
    // hit is kept, and the rise is a fixed 4 pixels a frame.
    player->vel.x = vx;
    player->groundSpeed = gs;
    player->vel.y = kReboundHitSpeed;
}

// ---- scripted control ----

void gmPlyFreeze(GM_OBJ_WORK* player, int32_t x, int32_t flag) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (isDead(p))
        return;
    // The speed must be 0 before stand is entered below, or the stand's entry would pass on to the
    // walk.
    player->groundSpeed = 0;
    player->vel.x = 0;
    gmPlyLand(player, 0);
    p->plyFlags |= GM_PLY_FLAG_SCRIPT_STOP | GM_PLY_FLAG_SCRIPTED;
    if (flag) {
        p->plyFlags |= GM_PLY_FLAG_GOAL_LOCK;
        bodyDefence(p, kSafeDefence);
    }
    p->scriptTargetX = x;
    gmPlyChangeStateAndEnter(player, GM_PLY_ST_STAND);
}

void gmPlyScriptedStop(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (isDead(p))
        return;
    // Left of the target the player is driven by a pretended full push to the right. At or past it
    // no input is given, and once vel.x is 0 the halt begins. A player who ends up past the target
    // is not brought back.
    if (player->pos.x < p->scriptTargetX) {
        p->keyHeld |= GM_PLY_KEY_RIGHT;
        p->analogX[1] = kStickFull;
        return;
    }
    if (player->vel.x != 0)
        return;
    p->plyFlags &= ~GM_PLY_FLAG_SCRIPT_STOP;
    gmPlyChangeStateAndEnter(player, GM_PLY_ST_HALT);
}

void gmPlyAutoWalkTo(GM_OBJ_WORK* player, FX32 x, FX32 y) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (isDead(p))
        return;
    gmPlyResetMovement(player);
    p->plyFlags |= GM_PLY_FLAG_GOAL_LOCK | GM_PLY_FLAG_SCRIPT_WALK | GM_PLY_FLAG_SCRIPTED;
    bodyDefence(p, kSafeDefence);
    p->scriptTargetX = x;
    p->scriptTargetY = y;
    // The side is fixed when the walk starts, so it does not flip if the player crosses x later.
    p->scriptDir = player->pos.x < x ? 1 : 0;
    gmPlyChangeStateAndEnter(player, GM_PLY_ST_STAND);
}

void gmPlyScriptedWalk(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (isDead(p))
        return;
    p->plyFlags |= GM_PLY_FLAG_SCRIPTED;
    bodyDefence(p, kSafeDefence);
    p->airTimer = 0;
    // With a target y of 100 pixels the walk is over once the player stands at 76 or lower, y
    // growing downward. Being above that means still standing on something the player has to step
    // off. The 64-bit subtraction cannot overflow near the ends of the range.
    if (onGround(player) &&
        int64_t{player->pos.y} >= int64_t{p->scriptTargetY} - kScriptWalkMargin * kPixel) {
        // GM_PLY_FLAG_SCRIPTED is cleared and set in one go, so the net effect is that the walk
        // flag goes and scripted control stays for the victory.
        p->plyFlags = (p->plyFlags & ~(GM_PLY_FLAG_SCRIPT_WALK | GM_PLY_FLAG_SCRIPTED)) |
                      GM_PLY_FLAG_SCRIPTED;
        gmPlyChangeStateAndEnter(player, GM_PLY_ST_VICTORY);
        return;
    }
    // In the air and more than 64 pixels from the target no more input is given, which keeps the
    // player from drifting ever further away. On the ground the distance does not matter.
    const int64_t distance = int64_t{player->pos.x} - p->scriptTargetX;
    if (!onGround(player) &&
        (distance > kScriptWalkReach * kPixel || distance < -int64_t{kScriptWalkReach} * kPixel))
        return;
    // The player steps off to the side it stands on.
    if (p->scriptDir == 1) {
        p->keyHeld |= GM_PLY_KEY_LEFT;
        p->analogX[1] = -kStickFull;
    } else {
        p->keyHeld |= GM_PLY_KEY_RIGHT;
        p->analogX[1] = kStickFull;
    }
}

void gmPlyGoalLock(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (isDead(p) || (gmMainWork.flags & GM_MAIN_SPECIAL_RING))
        return;
    // Saved because gmPlyResetMovement may alter it; the bit is put back below, so a standing
    // player stays on the ground and one in the air stays airborne.
    const uint32_t ground = player->moveFlags & GM_MOVE_ON_GROUND;
    gmPlyResetMovement(player);
    // A spin dash being charged is broken off, as it would otherwise wait for a release.
    if (p->stateId == GM_PLY_ST_SPINDASH_START || p->stateId == GM_PLY_ST_SPINDASH)
        gmPlyChangeStateAndEnter(player, GM_PLY_ST_STAND);
    p->plyFlags |= GM_PLY_FLAG_GOAL_LOCK | GM_PLY_FLAG_SCRIPTED | GM_PLY_FLAG_SCRIPT_RUN;
    player->moveFlags =
        (player->moveFlags & ~(GM_MOVE_ON_GROUND | GM_MOVE_LIMITS_SOLID | GM_MOVE_NO_WALL_PROBE)) |
        ground;
    bodyDefence(p, kSafeDefence);
    p->blinkTimer = 0;
}

void gmPlyScriptedRunRight(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (isDead(p) || (gmMainWork.flags & GM_MAIN_SPECIAL_RING))
        return;
    p->plyFlags |= GM_PLY_FLAG_SCRIPTED;
    bodyDefence(p, kSafeDefence);
    p->blinkTimer = 0;
    p->airTimer = 0;
    // Right is held until the player is 128 pixels past the view's right edge.
    const OBJ_CAMERA_WORK* camera = objCameraGet(0);
    // The minus here and the one in the next line cancel: with the camera at 1000 and a view 480
    // wide, the limit is 1000 + 240 + 128 = 1368 pixels. Without a camera the view's centre counts
    // as 0.
    const int64_t cameraX = camera != nullptr ? zuFloatToInt(camera->pos.x * -4096.0f) : 0;
    const int64_t until = int64_t{gmObjSys.viewW / 2 + kScriptRunBeyond} * kPixel - cameraX;
    // The limit is worked out anew on each call, so it moves along with the camera.
    if (player->pos.x < until) {
        p->keyHeld |= GM_PLY_KEY_RIGHT;
        p->analogX[1] = kStickFull;
    }
}
