// The final boss's attack states: the walk with its planted feet, footsteps
// and recoil pose; the stomp from above at the player's trail; the hand
// attack that throws both hands in turn; the stun after a hand came back
// into the body; and the hops, with their turn at a wall.
#include <cmath>

#include "game/enemy/gm_boss_final.h"
#include "game/enemy/gm_boss_final_data.h"
#include "game/enemy/gm_boss_final_fx.h"
#include "game/enemy/gm_boss_final_link.h"
#include "game/enemy/gm_boss_fx.h"
#include "game/include/gm_main_work.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_math.h"

namespace {

constexpr FX32 kPx = GM_BOSS_FINAL_PX;
// The two yaws add up to 0x10000, so as 16-bit angles each is the negative of the other and the
// body turns equally far to either side.
constexpr uint16_t kYawLeft = 0xC001;
constexpr uint16_t kYawRight = 0x3FFF;

GM_OBJ_WORK* objOf(GM_BOSS_FINAL_BODY_WORK* b) { return &b->com.obj; }
bool left(GM_BOSS_FINAL_BODY_WORK* b) { return gmBossFinalFacingLeft(objOf(b)) != 0; }
bool ended(GM_BOSS_FINAL_BODY_WORK* b) { return (objOf(b)->dispFlags & GM_DISP_MOTION_END) != 0; }
bool blending(GM_BOSS_FINAL_BODY_WORK* b) {
    const GM_OBJ_WORK* obj = objOf(b);
    return obj->model != nullptr && (obj->model->flags & GM_MODEL_BLENDING) != 0;
}
// Without a model the frame reads as 0, so a step that waits for frame 10 simply keeps waiting.
float frame(GM_BOSS_FINAL_BODY_WORK* b) {
    const GM_OBJ_WORK* obj = objOf(b);
    return obj->model != nullptr ? obj->model->curFrame : 0.0f;
}
void stop(GM_OBJ_WORK* obj) {
    obj->vel = GM_OBJ_VEC{};
    obj->accel = GM_OBJ_VEC{};
}
// Mirror flag and yaw change together; setting only one would leave the drawn model and the facing
// out of step.
void face(GM_BOSS_FINAL_BODY_WORK* b, bool toLeft) {
    GM_OBJ_WORK* obj = objOf(b);
    if (toLeft) {
        obj->dispFlags |= GM_DISP_MIRROR_X;
        obj->angle.y = kYawLeft;
    } else {
        obj->dispFlags &= ~GM_DISP_MIRROR_X;
        obj->angle.y = kYawRight;
    }
}
// Call this before the new state assigns its own step: the test reads the step left by the state
// just ended. A stomp chosen from hand step 4 therefore gets HOLD back after gmBossFinalHandsLeave
// cleared it, and the turret stays closed across the change.
void holdWhenHandStep(GM_BOSS_FINAL_BODY_WORK* b) {
    if (gmBossFinalIsHandStep(b))
        b->bodyFlag |= GM_BOSS_FINAL_HOLD;
}
void nextChoice(GM_BOSS_FINAL_BODY_WORK* b, bool secondHalf) {
    if (secondHalf)
        gmBossFinalChooseSecondHalf(b);
    else
        gmBossFinalChooseFirstHalf(b);
}
// A row outside the motion table falls back to 0.125, a blend over eight frames.
float rowBlendStep(int32_t row) {
    return row >= 0 && row < GM_BOSS_FINAL_MOTION_ROWS ? gmBossFinalMotionTable[row].blendStep
                                                       : 0.125f;
}
// The map limits are whole pixels while object positions are FX32, so callers either multiply a
// limit by kPx or divide the position by it.
int32_t limitLeft() { return gmMainWork.mapColl.left; }
int32_t limitRight() { return gmMainWork.mapColl.right; }
int32_t limitTop() { return gmMainWork.mapColl.top; }

// ---- foot follow, the planted foot, landings, footsteps, beeps ----

FX32 footRel(GM_BOSS_FINAL_BODY_WORK* b, int32_t foot) {
    const GM_BOSS_FINAL_POS p =
        gmBossFinalNodePos(b, foot == 0 ? GM_BOSS_FINAL_ITEM_FOOT_A : GM_BOSS_FINAL_ITEM_FOOT_B);
    const FX32 rel = p.x - b->posAtDraw2.x;
    return left(b) ? -rel : rel;
}

// One step of the foot follow: the body moves forward by how far the foot
// moved back since the last capture, times the row's blend step.
void followStep(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_BOSS_FINAL_WALK& w = b->walk;
    // The capture runs even with follow off, so the previous and current positions stay one call
    // apart.
    gmBossFinalCaptureFeet(b);
    if (!w.follow)
        return;
    const int32_t f = w.foot & 1;
    const float dx = static_cast<float>(w.footPrevX[f] - w.footX[f]) * rowBlendStep(w.followRow);
    const FX32 move = zuFloatToInt(dx);
    objOf(b)->pos.x += left(b) ? -move : move;
}
// Callers capture the feet just before this and call followStep just after. Both captures then
// read the same pose, so the first follow moves nothing instead of jumping by the distance from an
// old capture.
void followOn(GM_BOSS_FINAL_BODY_WORK* b, int32_t row, int32_t foot) {
    b->walk.follow = 1;
    b->walk.followRow = row;
    b->walk.foot = foot;
}
void followWhileBlending(GM_BOSS_FINAL_BODY_WORK* b) {
    if (blending(b))
        followStep(b);
}

void plant(GM_BOSS_FINAL_BODY_WORK* b, int32_t item) { gmBossFinalPlant(b, item); }
void planted(GM_BOSS_FINAL_BODY_WORK* b) { gmBossFinalPlanted(b); }

void footEffect(GM_BOSS_FINAL_BODY_WORK* b, int32_t row, int32_t foot) {
    gmBossFinalFootDust(b, row, foot);
    gmBossFinalQuake(0, 4, 0);
    gmBossFinalCue("FinalBoss03");
}
// Waits out the countdown, then plays one effect per call until the count is used up. The hop's
// {foot, 6, 1} stays silent for five calls, plays on the sixth, and does nothing after that
// because the count is 0.
void landingHandler(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_BOSS_FINAL_LAND_SHAKE& s = b->hopLandShake;
    if (s.countdown > 0 && --s.countdown > 0)
        return;
    if (s.count == 0)
        return;
    s.count -= 1;
    if (s.foot == 0 || s.foot == 1)
        footEffect(b, 9, s.foot);
}
// One effect per segment: the segment is remembered when it is entered, and frames between
// segments leave the memory alone. The walk starts it at -1 so that the first segment also counts.
void footsteps(GM_BOSS_FINAL_BODY_WORK* b) {
    const int32_t seg =
        gmBossFinalWalkSegment(gmBossFinalStepTable, GM_BOSS_FINAL_STEP_SEGMENTS, frame(b));
    if (seg < 0 || seg == b->walk.stepSegment)
        return;
    b->walk.stepSegment = seg;
    footEffect(b, 8, gmBossFinalStepTable[seg].which);
}

void beepStart(GM_BOSS_FINAL_BODY_WORK* b, float interval) { gmBossFinalBeepStart(b, interval); }
void beeps(GM_BOSS_FINAL_BODY_WORK* b) { gmBossFinalBeeps(b); }

}  // namespace

void gmBossFinalPlant(GM_BOSS_FINAL_BODY_WORK* b, int32_t item) {
    b->walk.lockItem = item;
    // The next gmBossFinalPlanted call only records where the new foot is. Without this reset the
    // body would jump by the distance between the old foot and the new one.
    b->walk.lockStarted = 0;
}

// Keeps the planted foot still in the world by moving the body against the foot's own motion. If
// the foot's offset from the body goes from 30 to 26 pixels, the body moves 4 pixels to the right.
// Both offsets are plain world x differences, so the facing plays no part. A negative lockItem
// turns the lock off.
void gmBossFinalPlanted(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_BOSS_FINAL_WALK& w = b->walk;
    if (w.lockItem < 0)
        return;
    const FX32 cur = gmBossFinalNodePos(b, w.lockItem).x - b->posAtDraw.x;
    if (w.lockStarted)
        objOf(b)->pos.x += w.lockLastX - cur;
    w.lockPrevX = w.lockLastX;
    w.lockLastX = cur;
    w.lockStarted = 1;
}

// The first beep sounds at once and the countdown starts from the whole part of the interval, so
// 60.0 gives 60.
void gmBossFinalBeepStart(GM_BOSS_FINAL_BODY_WORK* b, float interval) {
    b->beep = GM_BOSS_FINAL_BEEP{interval, static_cast<int32_t>(interval), 1};
    gmBossFinalCue(gmBossFinalBeepCue(gmBossFinalAlarmLevel(b)));
}

void gmBossFinalBeeps(GM_BOSS_FINAL_BODY_WORK* b) {
    if (!b->beep.on)
        return;
    // The alarm level is read again on every call, so the pace and the cue follow a change of
    // level while the beeps are running.
    const int32_t level = gmBossFinalAlarmLevel(b);
    if (gmBossFinalBeepStep(&b->beep.interval, &b->beep.countdown, level))
        gmBossFinalCue(gmBossFinalBeepCue(level));
}

namespace {

// ---- the recoil pose ----

void poseKey(GM_BOSS_FINAL_BODY_WORK* b, int32_t k) {
    const GM_BOSS_FINAL_POSE_KEY& key = gmBossFinalPoseTable[k];
    GM_BOSS_FINAL_POSE& p = b->pose;
    for (int j = 0; j < 3; ++j) {
        const GM_BOSS_FINAL_POSE_JOINT& jt = key.joint[j];
        const GM_BOSS_FINAL_POSE_ANGLES mf = gmBossFinalPoseMirror(jt.from);
        const GM_BOSS_FINAL_POSE_ANGLES mt = gmBossFinalPoseMirror(jt.to);
        zuMakeRotateXYZQuaternion(&p.from[j], jt.from.x, jt.from.y, jt.from.z);
        zuMakeRotateXYZQuaternion(&p.to[j], jt.to.x, jt.to.y, jt.to.z);
        zuMakeRotateXYZQuaternion(&p.from[j + 3], mf.x, mf.y, mf.z);
        zuMakeRotateXYZQuaternion(&p.to[j + 3], mt.x, mt.y, mt.z);
    }
    p.hold = key.hold;
    p.speed = key.perFrame;
    p.t = 0.0f;
    p.interpolating = key.perFrame > 0.0f ? 1 : 0;
}
void poseApply(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_BOSS_FINAL_POSE& p = b->pose;
    for (int j = 0; j < 6; ++j) {
        // The entries of both hands are consecutive, so j from 0 to 5 covers hand 0's joints and
        // then hand 1's, matching the order of the pose arrays.
        GM_NODE_XFORM_ENTRY* e = gmBossFinalEntry(b, GM_BOSS_FINAL_ENTRY_HAND0 + j);
        if (e == nullptr)
            continue;
        ZUS_QUATERNION q;
        zuSlerpQuaternion(&q, &p.from[j], &p.to[j], p.t);
        zuMakeQuaternionMatrix(&e->mtx, &q);
    }
}
// Gives the arm joints back to the motion. It leaves POSE_RUNS alone, so callers clear that bit
// themselves.
void poseOff(GM_BOSS_FINAL_BODY_WORK* b) {
    for (int j = 0; j < 6; ++j)
        gmBossFinalEntryOff(b, GM_BOSS_FINAL_ENTRY_HAND0 + j);
    b->bodyFlag &= ~GM_BOSS_FINAL_POSE_APPLIED;
    b->poseIndex = 0;
}

}  // namespace

void gmBossFinalPoseStart(GM_BOSS_FINAL_BODY_WORK* b) {
    for (int j = 0; j < 6; ++j)
        gmBossFinalEntryOn(b, GM_BOSS_FINAL_ENTRY_HAND0 + j);
    b->bodyFlag |= GM_BOSS_FINAL_POSE_APPLIED;
    b->poseIndex = 0;
    poseKey(b, 0);
    // Applied in the same call that switches the entries on, so the arms start from key 0 rather
    // than from whatever matrices the entries held before.
    poseApply(b);
    b->bodyFlag |= GM_BOSS_FINAL_POSE_RUNS | GM_BOSS_FINAL_DOCKED_ATTACK;
}

// Advances the current key and loads the next once it is done; after the last key the overrides go
// off. With a speed of 0.25 a key finishes on its fourth call, with a hold of 3 on its third.
void gmBossFinalPoseStep(GM_BOSS_FINAL_BODY_WORK* b) {
    if (!(b->bodyFlag & GM_BOSS_FINAL_POSE_RUNS))
        return;
    GM_BOSS_FINAL_POSE& p = b->pose;
    bool done;
    if (!p.interpolating) {
        // A pause key applies no matrices, so the arms stay where the previous key left them.
        done = --p.hold <= 0;
    } else {
        p.t += p.speed;
        // The clamp makes the key end exactly on its target rotation and keeps the slerp from
        // running past it.
        if (p.t > 1.0f)
            p.t = 1.0f;
        poseApply(b);
        done = p.t >= 1.0f;
    }
    if (!done)
        return;
    if (++b->poseIndex < GM_BOSS_FINAL_POSE_KEYS) {
        poseKey(b, b->poseIndex);
        return;
    }
    b->bodyFlag &= ~(GM_BOSS_FINAL_POSE_RUNS | GM_BOSS_FINAL_DOCKED_ATTACK);
    poseOff(b);
}

void gmBossFinalCaptureFeet(GM_BOSS_FINAL_BODY_WORK* b) {
    for (int f = 0; f < 2; ++f) {
        b->walk.footPrevX[f] = b->walk.footX[f];
        b->walk.footX[f] = footRel(b, f);
    }
}

// ---- walk (state 2) ----

namespace {

// Answers only on the call in which footstep segment 0, 1, 2 or 3 is entered, so a turn always
// begins on a step. Unlike footsteps(), it also remembers the gaps between segments, which lets
// the same segment count as entered again after a gap.
bool turnCheck(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_BOSS_FINAL_WALK& w = b->walk;
    // Latched until the next walk begins: a player who was behind only for a moment still causes a
    // turn at the next footstep.
    if (gmBossFinalPlayerBehind(b))
        w.turnRequest = 1;
    const int32_t seg =
        gmBossFinalWalkSegment(gmBossFinalStepTable, GM_BOSS_FINAL_STEP_SEGMENTS, frame(b));
    const bool entered = seg != w.turnSegment;
    w.turnSegment = seg;
    if (!entered || seg < 0 || seg > 3)
        return false;
    const int32_t x = objOf(b)->pos.x / kPx;
    // Only the edge ahead counts. With a left limit of 0, a body facing left turns at x 96 or
    // less, but one facing right there walks on.
    const bool nearEdge = left(b) ? x <= limitLeft() + 96 : x >= limitRight() - 96;
    return w.turnRequest || nearEdge;
}

// The next attack is chosen only when the turn's blend is over and a running recoil pose has
// finished, so the pose is not cut off by leaving the state.
void walkTurnStep(GM_BOSS_FINAL_BODY_WORK* b) {
    gmBossFinalPoseStep(b);
    if (blending(b)) {
        followStep(b);
        return;
    }
    if (!(b->bodyFlag & GM_BOSS_FINAL_POSE_RUNS))
        gmBossFinalChooseFirstHalf(b);
}

void toTurn(GM_BOSS_FINAL_BODY_WORK* b, int32_t foot) {
    gmBossFinalSetMotion(3, b, 0);
    gmBossFinalCaptureFeet(b);
    followOn(b, 3, foot);
    followStep(b);
    b->step = walkTurnStep;
}

void walkStep(GM_BOSS_FINAL_BODY_WORK* b) {
    gmBossFinalPoseStep(b);
    footsteps(b);
    // Runs before the segment check below, so the old foot still gets its last correction before
    // another foot is planted.
    planted(b);
    const int32_t seg =
        gmBossFinalWalkSegment(gmBossFinalPlantTable, GM_BOSS_FINAL_PLANT_SEGMENTS, frame(b));
    if (seg >= 0 && seg != b->walk.segment) {
        b->walk.segment = seg;
        plant(b, gmBossFinalPlantTable[seg].which);
    }
    // The walk ends after its last planted segment, but a recoil still running holds the decision
    // back.
    if (seg == GM_BOSS_FINAL_PLANT_SEGMENTS - 1 && ended(b) &&
        !(b->bodyFlag & GM_BOSS_FINAL_POSE_RUNS)) {
        gmBossFinalChooseFirstHalf(b);
        return;
    }
    if (turnCheck(b)) {
        // footsteps() has already stored the segment entered in this frame, so the turn follows
        // the foot that is stepping now.
        const int32_t s = b->walk.stepSegment < 0 ? 0 : b->walk.stepSegment;
        toTurn(b, gmBossFinalStepTable[s].which);
        return;
    }
    // A request that arrives while a pose is running restarts it from key 0. Requests are not
    // taken up during the turn; gmBossFinalWalkLeave drops any that remain.
    if (b->bodyFlag & GM_BOSS_FINAL_RECOIL_REQ) {
        b->bodyFlag &= ~GM_BOSS_FINAL_RECOIL_REQ;
        gmBossFinalPoseStart(b);
    }
}

}  // namespace

void gmBossFinalWalkEnter(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = objOf(b);
    gmBossFinalSetMotion(2, b, 0);
    GM_BOSS_FINAL_WALK& w = b->walk;
    w.segment = 0;
    w.stepSegment = -1;
    w.turnSegment = -1;
    w.turnRequest = 0;
    plant(b, GM_BOSS_FINAL_ITEM_LEG_B);
    gmBossFinalSetBoxRowByHalf(b);
    // While walking, the wall probe is on and the stage limits are solid; gmBossFinalWalkLeave
    // reverses both.
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_NO_WALL_PROBE) | GM_MOVE_LIMITS_SOLID;
    if (gmBossFinalPlayerBehind(b)) {
        // With the player already behind, the body turns before its first step, following the foot
        // opposite to the one named by the first footstep segment.
        toTurn(b, gmBossFinalStepTable[0].which != 1 ? 1 : 0);
        return;
    }
    b->step = walkStep;
}

void gmBossFinalWalkLeave(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = objOf(b);
    b->bodyFlag &= ~(GM_BOSS_FINAL_POSE_RUNS | GM_BOSS_FINAL_HURT_TIMER |
                     GM_BOSS_FINAL_DOCKED_ATTACK | GM_BOSS_FINAL_RECOIL_REQ);
    b->walk.follow = 0;
    // Switches the planted-foot lock off, so a later gmBossFinalPlanted call cannot pull the body
    // towards a foot from this walk.
    b->walk.lockItem = -1;
    b->hurtTimer = 0;
    poseOff(b);
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_LIMITS_SOLID) | GM_MOVE_NO_WALL_PROBE;
    gmBossFinalSetBoxRowByHalf(b);
}

// ---- stomp (states 5 and 6) ----

namespace {

void stompLand(GM_BOSS_FINAL_BODY_WORK* b) {
    if (ended(b))
        nextChoice(b, b->state == GM_BOSS_FINAL_STATE_STOMP2);
}

void stompFall(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = objOf(b);
    // The fall starts above the stage with terrain ignored. Collision returns only once the body
    // is at or below the top limit, so it cannot land on anything higher up.
    if (obj->pos.y >= limitTop() * kPx)
        obj->moveFlags &= ~GM_MOVE_NO_TERRAIN;
    if (!(obj->moveFlags & GM_MOVE_ON_GROUND))
        return;
    stop(obj);
    // stompCrouch switched gravity off for the flight; on the ground it is needed again.
    obj->moveFlags |= GM_MOVE_GRAVITY;
    gmBossFinalCue("FinalBoss06");
    gmBossFinalVibrate(GM_BOSS_FINAL_VIB_STOMP);
    obj->moveFlags &= ~GM_MOVE_IN_AIR;
    gmBossFinalSetMotion(25, b, 0);
    gmBossFinalSetBoxRowByHalf(b);
    gmBossFinalShockWave(b);
    gmBossFinalQuake(0, 8, 0);
    b->step = stompLand;
}

void stompAim(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = objOf(b);
    const GM_OBJ_WORK* player = gmBossFinalPlayer();
    // The last position is stored on the call that finds the timer at 10, and the drop comes on
    // the call that finds it at 1. The final nine calls no longer follow the player, which leaves
    // time to step out of the way.
    if (b->stepTimer > 9 && player != nullptr)
        gmBossFinalTrailPush(&b->playerTrail, player->pos);
    beeps(b);
    if (--b->stepTimer > 0)
        return;
    b->bodyFlag &= ~GM_BOSS_FINAL_RETICLE;
    b->beep.on = 0;
    // The newest entry: where the player stood 10 frames ago.
    FX32 x = gmBossFinalTrailAt(&b->playerTrail, 0).x;
    // Keeps the landing 32 pixels inside the stage: a player 10 pixels from the left limit is
    // answered by a landing at 32.
    const FX32 lo = (limitLeft() + 32) * kPx, hi = (limitRight() - 32) * kPx;
    x = x < lo ? lo : (x > hi ? hi : x);
    obj->pos.x = x;
    gmBossFinalSetMotion(24, b, 0);
    // Within 96 pixels of an edge the body faces inward wherever the player is. Elsewhere it faces
    // the player, and if both have the same x it takes over the player's facing.
    if (x <= (limitLeft() + 96) * kPx)
        face(b, false);
    else if (x >= (limitRight() - 96) * kPx)
        face(b, true);
    else if (player != nullptr && player->pos.x != x)
        face(b, player->pos.x < x);
    else if (player != nullptr)
        face(b, (player->dispFlags & GM_DISP_MIRROR_X) != 0);
    stop(obj);
    obj->vel.y = 3 * kPx;
    obj->accel.y = 409;
    gmBossFinalSetBoxRow(gmBossFinalIsSecondHalf(b) ? 4 : 3, b);
    b->step = stompFall;
}

void stompRise(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = objOf(b);
    if (obj->pos.y <= b->baseY - 128 * kPx)
        b->bodyFlag &= ~GM_BOSS_FINAL_HAND_FX13;
    // y grows downwards, so this waits until the body is 8 pixels above the stage's top limit.
    if (obj->pos.y > (limitTop() - 8) * kPx)
        return;
    b->bodyFlag &= ~(GM_BOSS_FINAL_HAND_FX12 | GM_BOSS_FINAL_HAND_FX13);
    stop(obj);
    gmBossFinalStompReticle(b);
    b->bodyFlag |= GM_BOSS_FINAL_RETICLE;
    const GM_OBJ_WORK* player = gmBossFinalPlayer();
    // Fills all 11 entries at once so the trail is valid before the first push. Without a player
    // it holds the body's own position, and the stomp comes down where it rose.
    gmBossFinalTrailFill(&b->playerTrail, 11, player != nullptr ? player->pos : obj->pos);
    b->stepTimer = 240;
    beepStart(b, 60.0f);
    b->step = stompAim;
}

void stompCrouch(GM_BOSS_FINAL_BODY_WORK* b) {
    if (!ended(b))
        return;
    GM_OBJ_WORK* obj = objOf(b);
    gmBossFinalSetMotion(23, b, 0);
    stop(obj);
    // Terrain is ignored so the body can leave through whatever is above it. ON_GROUND has to be
    // cleared here, because stompFall takes that bit as the landing.
    obj->moveFlags = (obj->moveFlags & ~(GM_MOVE_GRAVITY | GM_MOVE_ON_GROUND)) |
                     GM_MOVE_NO_TERRAIN | GM_MOVE_IN_AIR;
    obj->vel.y = -kPx;
    obj->accel.y = -1228;
    b->step = stompRise;
}

void stompWait(GM_BOSS_FINAL_BODY_WORK* b) {
    if (--b->stepTimer > 0)
        return;
    gmBossFinalSetMotion(22, b, 0);
    b->step = stompCrouch;
}

}  // namespace

void gmBossFinalStompEnter(GM_BOSS_FINAL_BODY_WORK* b) {
    holdWhenHandStep(b);
    gmBossFinalSetMotion(21, b, 0);
    b->stepTimer = 30;
    gmBossFinalSetBoxRowByHalf(b);
    b->bodyFlag |= GM_BOSS_FINAL_HAND_FX12;
    gmBossFinalHandEffect12(b);
    b->bodyFlag |= GM_BOSS_FINAL_HAND_FX13;
    gmBossFinalHandEffect13(b);
    b->step = stompWait;
}

// Restores gravity, terrain collision and the flags whichever step was reached, so the state can
// also be left in mid-air.
void gmBossFinalStompLeave(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = objOf(b);
    b->bodyFlag &= ~(GM_BOSS_FINAL_HOLD | GM_BOSS_FINAL_HAND_FX12 | GM_BOSS_FINAL_HAND_FX13 |
                     GM_BOSS_FINAL_RETICLE);
    b->beep.on = 0;
    obj->moveFlags = (obj->moveFlags | GM_MOVE_GRAVITY) & ~(GM_MOVE_NO_TERRAIN | GM_MOVE_IN_AIR);
    gmBossFinalSetBoxRowByHalf(b);
}

// ---- hand attack (states 8 and 9) ----

namespace {

// The current state picks the hand's routine, so HANDS and HANDS2 share every step of the body. If
// no hand could be made, nothing is started.
void throwHand(GM_BOSS_FINAL_BODY_WORK* b, int32_t index) {
    GM_OBJ_WORK* hand = gmBossFinalHandSpawn(b, index);
    if (hand == nullptr)
        return;
    if (b->state == GM_BOSS_FINAL_STATE_HANDS2)
        gmBossFinalHandStartSecondHalf(hand);
    else
        gmBossFinalHandStartFirstHalf(hand);
}

void handLaunch1(GM_BOSS_FINAL_BODY_WORK* b);

void handWaitLaunch0(GM_BOSS_FINAL_BODY_WORK* b) {
    if (frame(b) < 10.0f)
        return;
    b->bodyFlag &= ~GM_BOSS_FINAL_HOLD;
    // The hand was spawned earlier, in handOut0; this bit is its signal to launch, given once
    // motion 33 reaches frame 10.
    b->bodyFlag |= GM_BOSS_FINAL_HAND0_LAUNCH;
    b->step = gmBossFinalHandStep1;
}

void handWait0(GM_BOSS_FINAL_BODY_WORK* b) {
    if (--b->stepTimer > 0)
        return;
    gmBossFinalSetMotion(33, b, 0);
    b->step = handWaitLaunch0;
}

void handOut0(GM_BOSS_FINAL_BODY_WORK* b) {
    if (!ended(b))
        return;
    b->bodyFlag |= GM_BOSS_FINAL_HAND0_OUT;
    throwHand(b, 0);
    // 0x33300000 is about a fifth of the 32-bit range, so with draws spread evenly over it the
    // short wait of 10 frames comes about one time in five.
    b->stepTimer = gmRandStep() < 0x33300000u ? 10 : 60;
    b->step = handWait0;
}

void handLaunch1(GM_BOSS_FINAL_BODY_WORK* b) {
    if (frame(b) < 10.0f)
        return;
    b->bodyFlag &= ~GM_BOSS_FINAL_HOLD;
    b->bodyFlag |= GM_BOSS_FINAL_HAND1_LAUNCH;
    b->step = gmBossFinalHandStep3;
}

}  // namespace

// Two events move this step on. When the motion ends, hand 1 is brought out while hand 0 is still
// away. When hand 0 is back, the launch of hand 1 begins, and hand 1 is brought out in the same
// call if that has not happened yet.
void gmBossFinalHandStep1(GM_BOSS_FINAL_BODY_WORK* b) {
    if (b->bodyFlag & GM_BOSS_FINAL_HAND0_BACK) {
        b->bodyFlag &= ~(GM_BOSS_FINAL_HAND0_BACK | GM_BOSS_FINAL_HAND0_OUT);
        b->bodyFlag |= GM_BOSS_FINAL_HOLD;
        gmBossFinalSetMotion(34, b, 0);
        b->step = handLaunch1;
    } else if (!ended(b)) {
        return;
    }
    // The step runs every frame after the motion has ended, so this bit keeps hand 1 from being
    // spawned twice.
    if (!(b->bodyFlag & GM_BOSS_FINAL_HAND1_OUT)) {
        b->bodyFlag |= GM_BOSS_FINAL_HAND1_OUT;
        throwHand(b, 1);
    }
}

void gmBossFinalHandStep3(GM_BOSS_FINAL_BODY_WORK* b) {
    if (!(b->bodyFlag & GM_BOSS_FINAL_HAND1_BACK))
        return;
    b->bodyFlag &= ~(GM_BOSS_FINAL_HAND1_BACK | GM_BOSS_FINAL_HAND1_OUT);
    gmBossFinalSetMotion(35, b, 0);
    b->step = gmBossFinalHandStep4;
}

void gmBossFinalHandStep4(GM_BOSS_FINAL_BODY_WORK* b) {
    // Closes the turret again for the end of the attack; the next state's enter routine can carry
    // this over through holdWhenHandStep.
    b->bodyFlag |= GM_BOSS_FINAL_HOLD;
    if (ended(b))
        nextChoice(b, b->state == GM_BOSS_FINAL_STATE_HANDS2);
}

void gmBossFinalHandsEnter(GM_BOSS_FINAL_BODY_WORK* b) {
    holdWhenHandStep(b);
    gmBossFinalSetMotion(32, b, 0);
    gmBossFinalSetBoxRowByHalf(b);
    b->step = handOut0;
}

void gmBossFinalHandsLeave(GM_BOSS_FINAL_BODY_WORK* b) {
    b->bodyFlag &= ~(GM_BOSS_FINAL_HAND0_OUT | GM_BOSS_FINAL_HAND1_OUT | GM_BOSS_FINAL_HOLD |
                     GM_BOSS_FINAL_HAND1_LAUNCH | GM_BOSS_FINAL_HAND0_LAUNCH |
                     GM_BOSS_FINAL_HAND1_RECALL | GM_BOSS_FINAL_HAND0_RECALL);
    gmBossFinalSetBoxRowByHalf(b);
}

// ---- stun ----

namespace {

void stunEnd(GM_BOSS_FINAL_BODY_WORK* b) {
    if (!ended(b))
        return;
    b->bodyFlag &= ~GM_BOSS_FINAL_HOLD;
    gmBossFinalSetBoxRowByHalf(b);
    // The stun goes straight to the second-half choice, whatever state it interrupted.
    gmBossFinalChooseSecondHalf(b);
}
// The return of either hand is enough to end the stun, and both hands then count as no longer out.
void stunRecall(GM_BOSS_FINAL_BODY_WORK* b) {
    const uint32_t back = b->bodyFlag & (GM_BOSS_FINAL_HAND0_BACK | GM_BOSS_FINAL_HAND1_BACK);
    if (back == 0)
        return;
    b->bodyFlag &=
        ~((back & GM_BOSS_FINAL_HAND0_BACK ? GM_BOSS_FINAL_HAND0_BACK : GM_BOSS_FINAL_HAND1_BACK) |
          GM_BOSS_FINAL_HAND0_OUT | GM_BOSS_FINAL_HAND1_OUT);
    gmBossFinalSetMotion(38, b, 0);
    b->step = stunEnd;
}
void stunDazed(GM_BOSS_FINAL_BODY_WORK* b) {
    if (--b->stepTimer > 0)
        return;
    // Both hands are called back after 240 frames in the dazed motion, without checking which of
    // them is out.
    b->bodyFlag |= GM_BOSS_FINAL_HAND0_RECALL | GM_BOSS_FINAL_HAND1_RECALL;
    b->step = stunRecall;
}
void stunHit(GM_BOSS_FINAL_BODY_WORK* b) {
    if (!ended(b))
        return;
    gmBossFinalSetMotion(37, b, 0);
    b->stepTimer = 240;
    b->step = stunDazed;
}

}  // namespace

void gmBossFinalStunEnter(GM_BOSS_FINAL_BODY_WORK* b) {
    holdWhenHandStep(b);
    gmBossFinalSetMotion(36, b, 0);
    // Box row 8 stays in force for the whole stun; stunEnd puts back the row for the current half.
    gmBossFinalSetBoxRow(8, b);
    b->step = stunHit;
}

// ---- hops (states 3 and 4) ----

namespace {

bool backward(GM_BOSS_FINAL_BODY_WORK* b) { return b->state == GM_BOSS_FINAL_STATE_HOP_BACK; }
// The backward hop's motions lie seven rows after the forward ones: row 5 becomes 12 and row 10
// becomes 17.
int32_t hopRow(GM_BOSS_FINAL_BODY_WORK* b, int32_t forward) {
    return backward(b) ? forward + 7 : forward;
}
// An x speed of the hop in pixels, by the facing; backward hops move back at
// three quarters.
void hopSpeedX(GM_BOSS_FINAL_BODY_WORK* b, int32_t px) {
    FX32 v = px * kPx;
    if (backward(b))
        v = gmBossFinalBackHopSpeed(v);
    objOf(b)->vel.x = left(b) ? -v : v;
}
// Only the foot of the current hop can strike: one group's attack box goes on as the other's goes
// off. ACTIVE and DISABLED are always set as opposites.
void groupAttack(GM_BOSS_FINAL_BODY_WORK* b, int32_t group) {
    GM_HIT_RECT* on = group == 0 ? &b->rectA[1] : &b->rectB[1];
    GM_HIT_RECT* off = group == 0 ? &b->rectB[1] : &b->rectA[1];
    on->flags = (on->flags | GM_RECT_ACTIVE) & ~GM_RECT_DISABLED;
    off->flags = (off->flags | GM_RECT_DISABLED) & ~GM_RECT_ACTIVE;
}

void hopJump(GM_BOSS_FINAL_BODY_WORK* b);

void hopSettleEnd(GM_BOSS_FINAL_BODY_WORK* b) {
    landingHandler(b);
    followWhileBlending(b);
    if (--b->stepTimer > 0)
        return;
    gmBossFinalChooseSecondHalf(b);
}

void hopSettle(GM_BOSS_FINAL_BODY_WORK* b) {
    landingHandler(b);
    --b->stepTimer;
    // Moves on when the blend is over or the timer runs out, whichever is first, so a long blend
    // cannot hold up the ending.
    if (blending(b) && b->stepTimer > 0)
        return;
    gmBossFinalSetMotion(20, b, 0);
    gmBossFinalCaptureFeet(b);
    followOn(b, 20, b->hopFoot);
    followStep(b);
    b->stepTimer = 20;
    b->step = hopSettleEnd;
}

void hopNext(GM_BOSS_FINAL_BODY_WORK* b) {
    landingHandler(b);
    if (!ended(b))
        return;
    // The feet take turns. Foot 1 uses rows 5 to 7 and box group 1, foot 0 uses rows 8 to 10 and
    // box group 0; hopLanding and hopJump choose their rows by the same pairing.
    b->hopFoot ^= 1;
    if (b->hopFoot == 0) {
        gmBossFinalSetMotion(hopRow(b, 8), b, 0);
        groupAttack(b, 0);
    } else {
        gmBossFinalSetMotion(hopRow(b, 5), b, 0);
        groupAttack(b, 1);
    }
    hopSpeedX(b, 10);
    b->step = hopJump;
}

void hopLanding(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = objOf(b);
    if (!(obj->moveFlags & GM_MOVE_ON_GROUND))
        return;
    // Movement stops on touching the ground even if the jump motion is still playing; the landing
    // itself waits for the motion's end.
    stop(obj);
    if (!ended(b))
        return;
    b->hopLandShake = GM_BOSS_FINAL_LAND_SHAKE{b->hopFoot, 6, 1};
    gmBossFinalSetMotion(hopRow(b, b->hopFoot == 1 ? 7 : 10), b, 0);
    // The time left is checked only at a landing, so a hop under way is always completed before
    // the body settles.
    if (b->hopTimer > 0) {
        b->step = hopNext;
    } else {
        b->stepTimer = 10;
        b->step = hopSettle;
    }
}

void hopJump(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = objOf(b);
    if (!gmBossMotionFinishedDir(obj, 0.4f))
        return;
    gmBossFinalSetMotion(hopRow(b, b->hopFoot == 1 ? 6 : 9), b, 0);
    hopSpeedX(b, 5);
    obj->vel.y = -2 * kPx;
    // ON_GROUND is cleared by hand, since hopLanding would otherwise take the old bit for a
    // landing in the very next frame.
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_ON_GROUND) | GM_MOVE_GRAVITY | GM_MOVE_IN_AIR;
    b->step = hopLanding;
}

void hopCrouch(GM_BOSS_FINAL_BODY_WORK* b) {
    followWhileBlending(b);
    if (!ended(b))
        return;
    hopSpeedX(b, 10);
    gmBossFinalSetMotion(hopRow(b, 5), b, 0);
    groupAttack(b, 1);
    b->step = hopJump;
}

void hopWallTurn(GM_BOSS_FINAL_BODY_WORK* b) {
    const GM_OBJ_WORK* obj = objOf(b);
    if (!(obj->moveFlags & GM_MOVE_ON_GROUND) || !ended(b))
        return;
    // After hitting a wall in front the body hops backwards, and after one behind it hops
    // forwards, so it moves away without changing its facing here.
    gmBossFinalSetState(b,
                        b->subState == 0 ? GM_BOSS_FINAL_STATE_HOP_BACK : GM_BOSS_FINAL_STATE_HOP);
}

}  // namespace

void gmBossFinalHopEnter(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = objOf(b);
    holdWhenHandStep(b);
    gmBossFinalSetBoxRowByHalf(b);
    // With hop time left the body starts hopping; with none it goes directly to the settling
    // motion and the next choice.
    if (b->hopTimer > 0) {
        if (b->prevState == GM_BOSS_FINAL_STATE_CHANGE) {
            gmBossFinalSetMotion(45, b, 0);
            b->walk.follow = 0;
        } else {
            gmBossFinalSetMotion(backward(b) ? 11 : 4, b, 0);
            gmBossFinalCaptureFeet(b);
            followOn(b, backward(b) ? 11 : 4, b->hopFoot);
            followStep(b);
        }
        obj->moveFlags = (obj->moveFlags & ~GM_MOVE_NO_WALL_PROBE) | GM_MOVE_LIMITS_SOLID;
        // Set only after followOn has copied the old value: the blend follows the foot of the last
        // hop, while the first new hop is foot 1's, as hopCrouch expects.
        b->hopFoot = 1;
        b->step = hopCrouch;
        return;
    }
    gmBossFinalSetMotion(20, b, 0);
    gmBossFinalCaptureFeet(b);
    followOn(b, 20, b->hopFoot);
    followStep(b);
    b->stepTimer = 20;
    b->step = hopSettle;
}

void gmBossFinalHopLeave(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = objOf(b);
    b->bodyFlag &= ~GM_BOSS_FINAL_HOLD;
    b->walk.follow = 0;
    obj->moveFlags =
        (obj->moveFlags & ~(GM_MOVE_LIMITS_SOLID | GM_MOVE_IN_AIR)) | GM_MOVE_NO_WALL_PROBE;
    gmBossFinalSetBoxRowByHalf(b);
}

int gmBossFinalWallTurnCheck(GM_BOSS_FINAL_BODY_WORK* b) {
    // A subState other than -1 means that a turn or a stun is already under way, so touching the
    // wall on later frames does not restart the turn.
    if (b->subState != -1)
        return 0;
    const uint32_t mf = objOf(b)->moveFlags;
    // Only the wall in the direction of travel counts: the front one for forward hops, the back
    // one for backward hops.
    if (b->state == GM_BOSS_FINAL_STATE_HOP && (mf & GM_MOVE_WALL_FRONT)) {
        b->subState = 0;
    } else if (b->state == GM_BOSS_FINAL_STATE_HOP_BACK && (mf & GM_MOVE_WALL_BACK)) {
        b->subState = 1;
    } else {
        return 0;
    }
    gmBossFinalSetMotion(b->subState == 0 ? 18 : 19, b, 0);
    b->step = hopWallTurn;
    return 1;
}
