// The states that shape the final boss's fight as a whole: the change to
// the second half, the last attack from above that breaks the floor, and the
// defeat with its explosions, break-up into pieces and fall; with the small
// tools they use (delayed shakes and cues, the facing turn, the motion speed
// ramp, the model shake).
#include <cmath>

#include "game/enemy/gm_boss1.h"
#include "game/enemy/gm_boss_final.h"
#include "game/enemy/gm_boss_final_data.h"
#include "game/enemy/gm_boss_final_fx.h"
#include "game/enemy/gm_boss_final_link.h"
#include "game/enemy/gm_ene_kind.h"
#include "game/gimmick/gm_gmk_scroll_area.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_deco.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_math.h"

namespace {

constexpr FX32 kPx = GM_BOSS_FINAL_PX;
// The two yaws are exact negatives, each one unit short of a quarter turn (0x4000). The difference
// between them therefore stays below half a turn, and a turn from either side to the other passes
// through 0. With full quarters it would be 0x8000 both ways, and both turns would go round in the
// same direction.
constexpr uint16_t kYawLeft = 0xC001;
constexpr uint16_t kYawRight = 0x3FFF;

GM_OBJ_WORK* objOf(GM_BOSS_FINAL_BODY_WORK* b) { return &b->com.obj; }
bool left(GM_BOSS_FINAL_BODY_WORK* b) { return gmBossFinalFacingLeft(objOf(b)) != 0; }
bool ended(GM_BOSS_FINAL_BODY_WORK* b) { return (objOf(b)->dispFlags & GM_DISP_MOTION_END) != 0; }
void stop(GM_OBJ_WORK* obj) {
    obj->vel = GM_OBJ_VEC{};
    obj->accel = GM_OBJ_VEC{};
}
// Decrements before testing, so a timer of 90 is up on the 90th call, and a timer of 0 or 1 on the
// first.
bool countDown(GM_BOSS_FINAL_BODY_WORK* b) { return --b->stepTimer <= 0; }
// The resting step: the state does nothing more by itself and waits for other code to change it.
void none(GM_BOSS_FINAL_BODY_WORK*) {}
// Takes the yaw from the mirror flag, so the body ends square to its side even when a turn was cut
// short or aimed elsewhere, and drops the data of that turn.
void exactFacing(GM_BOSS_FINAL_BODY_WORK* b) {
    objOf(b)->angle.y = left(b) ? kYawLeft : kYawRight;
    b->turnFrom = b->turnDelta = 0;
    b->turnT = 0.0f;
}

// ---- delayed objects ----

struct Delayed {
    // Must stay the first member, because the object pointer and the Delayed pointer are cast into
    // each other.
    GM_OBJ_WORK obj;
    int32_t delay;
    int32_t preset;
    const char* cue;
};

// Fires once and then marks itself dead, whatever it did. Delays of 0 and 1 both fire on the first
// run, and a cue takes precedence over a preset.
void delayedMain(GM_OBJ_WORK* obj) {
    auto* d = reinterpret_cast<Delayed*>(obj);
    if (--d->delay > 0)
        return;
    if (d->cue != nullptr) {
        gmBossFinalCue(d->cue);
    } else if (d->preset >= 0 && d->preset < GM_BOSS_FINAL_CAM_SHAKES) {
        const int32_t* s = gmBossFinalCamShake[d->preset];
        gmBossFinalQuake(s[0], s[1], s[2]);
    }
    obj->objFlags |= GM_OBJ_DEAD;
}

Delayed* delayed(int32_t delay) {
    GM_OBJ_WORK* obj = objCreate(3, 0x1A00, 0, sizeof(Delayed));
    if (obj == nullptr)
        return nullptr;
    obj->category = 5;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK | GM_OBJ_NO_HIT_RECTS;
    obj->dispFlags |= GM_DISP_HIDDEN;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN | GM_MOVE_NO_POST;
    obj->gravity = 672;
    obj->fallLimit = 61440;
    auto* d = reinterpret_cast<Delayed*>(obj);
    d->delay = delay;
    // 0 is a real preset, so -1 stands for none until the caller names one.
    d->preset = -1;
    obj->stateProc = delayedMain;
    return d;
}

}  // namespace

void gmBossFinalDelayedShake(int32_t preset, int32_t delay) {
    if (Delayed* d = delayed(delay))
        d->preset = preset;
}

// Only the pointer is kept, so the name must outlive the delay; string literals do.
void gmBossFinalDelayedSe(const char* name, int32_t delay) {
    if (Delayed* d = delayed(delay))
        d->cue = name;
}

void gmBossFinalTurnTo(GM_BOSS_FINAL_BODY_WORK* b, uint16_t target) {
    b->turnFrom = objOf(b)->angle.y;
    // The cast to a signed 16-bit value picks the shortest way round. From 0xC001 to 0x3FFF the
    // difference wraps to +32766, so the yaw climbs through 0 instead of going the long way.
    b->turnDelta = static_cast<int16_t>(static_cast<uint16_t>(target - b->turnFrom));
    b->turnT = 0.0f;
}

void gmBossFinalTurn(GM_BOSS_FINAL_BODY_WORK* b, int32_t kind) {
    int32_t target = kind == 0 ? 13653 : (kind == 1 ? 0x3FFF : 0);
    // Facing left, 13653 becomes -13653, which the 16-bit cast stores as 51883, the same angle on
    // the other side.
    if (left(b))
        target = -target;
    gmBossFinalTurnTo(b, static_cast<uint16_t>(target));
}

int gmBossFinalTurnStep(GM_BOSS_FINAL_BODY_WORK* b) {
    b->turnT += 0.1f;
    if (b->turnT > 1.0f)
        b->turnT = 1.0f;
    // The yaw is worked out from the start angle each time, not added up, so rounding does not
    // build up and the frame with `turnT` at 1 lands on the target.
    objOf(b)->angle.y = static_cast<uint16_t>(
        b->turnFrom + zuFloatToInt(static_cast<float>(b->turnDelta) * b->turnT));
    return b->turnT >= 1.0f ? 1 : 0;
}

int gmBossFinalSpeedRampStep(GM_BOSS_FINAL_BODY_WORK* b) {
    b->speedRampStep += 0.00005f;
    b->speedRamp += b->speedRampStep;
    if (b->speedRamp > 1.0f)
        b->speedRamp = 1.0f;
    if (GM_OBJ_MODEL* m = objOf(b)->model)
        m->curSpeed = (1.0f - b->speedRamp) * b->savedSpeed + b->speedRamp * 2.0f;
    return b->speedRamp >= 1.0f ? 1 : 0;
}

void gmBossFinalModelShakeStart(GM_BOSS_FINAL_BODY_WORK* b, int32_t delay) {
    b->shakeTimer = delay;
    b->shakeIndex = 0;
    // Zero arms the shake; a value of 1 means it is over and makes the step return at once.
    b->shakeT = 0.0f;
}

void gmBossFinalModelShakeStep(GM_BOSS_FINAL_BODY_WORK* b) {
    if (b->shakeTimer > 0) {
        --b->shakeTimer;
        return;
    }
    if (b->shakeT >= 1.0f)
        return;
    b->shakeT += 0.0125f;
    if (b->shakeT > 1.0f)
        b->shakeT = 1.0f;
    // The strength falls from 8 toward 0. The last pass has `shakeT` clamped to exactly 1, so it
    // writes a zero offset and leaves the model where it belongs.
    const float k = (1.0f - b->shakeT) * 8.0f;
    const int32_t* s = gmBossFinalShakeTable[b->shakeIndex];
    b->shakeIndex = (b->shakeIndex + 1) % GM_BOSS_FINAL_SHAKE_STEPS;
    GM_OBJ_WORK* obj = objOf(b);
    obj->drawOffset.x = zuFloatToInt(static_cast<float>(s[0]) * k);
    obj->drawOffset.y = zuFloatToInt(static_cast<float>(s[1]) * k);
}

// ---- the change to the second half (state 10) ----

namespace {

// The lock runs before the end test here and in the two steps below, so the foot is also held on
// the frame in which the step changes.
void changeLast(GM_BOSS_FINAL_BODY_WORK* b) {
    gmBossFinalPlanted(b);
    if (ended(b))
        gmBossFinalChooseSecondHalf(b);
}
void changeLegA(GM_BOSS_FINAL_BODY_WORK* b) {
    gmBossFinalPlanted(b);
    if (!ended(b))
        return;
    gmBossFinalSetMotion(45, b, 0);
    // Motion 45 moves the planted foot from leg B, which held through motion 44, to leg A.
    gmBossFinalPlant(b, GM_BOSS_FINAL_ITEM_LEG_A);
    b->step = changeLast;
}
void changeQuarter(GM_BOSS_FINAL_BODY_WORK* b) {
    gmBossFinalPlanted(b);
    if (!gmBossFinalTurnStep(b))
        return;
    // Ends the turn on the exact side yaw and clears its data before the next motion plays.
    exactFacing(b);
    b->step = changeLegA;
}
void changeStamp(GM_BOSS_FINAL_BODY_WORK* b) {
    if (!countDown(b))
        return;
    gmBossFinalSetMotion(44, b, 0);
    // Dust, shake and cue share the delay of 45 frames so that they come together during motion
    // 44. They run as objects of their own and still fire if the state is left before then.
    gmBossFinalDelayedFootDust(b, 0, 45);
    gmBossFinalDelayedShake(2, 45);
    gmBossFinalDelayedSe("FinalBoss03", 45);
    // The body stands at 75 degrees from changeAlarm's turn, so this covers the remaining 15:
    // facing right, from 13653 to 16383, a difference of 2730.
    gmBossFinalTurnTo(b, static_cast<uint16_t>(left(b) ? -0x3FFF : 0x3FFF));
    gmBossFinalPlant(b, GM_BOSS_FINAL_ITEM_LEG_B);
    b->step = changeQuarter;
}
void changeRoar(GM_BOSS_FINAL_BODY_WORK* b) {
    if (!ended(b))
        return;
    gmBossFinalFlameBursts(b);
    gmBossFinalSetMotion(43, b, 0);
    b->stepTimer = 120;
    b->step = changeStamp;
}
void changeWait(GM_BOSS_FINAL_BODY_WORK* b) {
    if (!countDown(b))
        return;
    gmBossFinalSetMotion(42, b, 0);
    b->step = changeRoar;
}
void changeTurn(GM_BOSS_FINAL_BODY_WORK* b) {
    if (!gmBossFinalTurnStep(b))
        return;
    gmBossFinalFlameBursts(b);
    b->stepTimer = 60;
    b->step = changeWait;
}
void changeAlarm(GM_BOSS_FINAL_BODY_WORK* b) {
    // The timer set by changeSmoke is not touched while the ramp runs, so its 60 frames begin only
    // once the motion has reached full speed.
    if (b->speedRamp < 1.0f) {
        gmBossFinalSpeedRampStep(b);
        return;
    }
    if (!countDown(b))
        return;
    if (GM_BOSS_FINAL_SPAWNER_WORK* s = gmBossFinalSpawnerOf(b)) {
        gmBossFinalAlarmStart(s);
        s->alarmLevel = 0;
    }
    gmDecoSetChannel2();
    gmBossFinalSetMotion(41, b, 0);
    gmBossFinalCue("FinalBoss08");
    gmBossFinalTurn(b, 0);
    // Ends the effect request that changeSmoke raised, so it covers just the speed-up and the wait
    // after it.
    b->bodyFlag &= ~GM_BOSS_FINAL_FX7;
    // From here the body has its normal boxes again in place of row 9, which was set on entry.
    gmBossFinalSetBoxRowByHalf(b);
    b->step = changeTurn;
}
void changeSmoke(GM_BOSS_FINAL_BODY_WORK* b) {
    if (!countDown(b))
        return;
    gmBossFinalSetMotion(40, b, 0);
    b->speedRamp = b->speedRampStep = 0.0f;
    // Read after the motion change, so the ramp starts from the speed that motion 40 really has.
    b->savedSpeed = objOf(b)->model != nullptr ? objOf(b)->model->curSpeed : 1.0f;
    b->bodyFlag |= GM_BOSS_FINAL_FX7;
    gmBossFinalSteam(b);
    b->stepTimer = 60;
    b->step = changeAlarm;
}

}  // namespace

// Starts the chain changeSmoke, changeAlarm, changeTurn, changeWait, changeRoar, changeStamp,
// changeQuarter, changeLegA, changeLast. Each step waits for a timer, a turn or the end of a
// motion, sets up what the next one waits for, and then replaces `b->step`; the last one chooses
// the first state of the second half.
void gmBossFinalChangeEnter(GM_BOSS_FINAL_BODY_WORK* b) {
    gmBossFinalSetMotion(39, b, 0);
    gmBossFinalSetBoxRow(9, b);
    gmBossFinalCockpitSmoke(b);
    gmBossFinalCockpitSparks(b);
    b->stepTimer = 90;
    b->step = changeSmoke;
}

// Repeats what changeQuarter and changeAlarm do, so the facing and the boxes are also right when
// the state is left before either has run.
void gmBossFinalChangeLeave(GM_BOSS_FINAL_BODY_WORK* b) {
    exactFacing(b);
    gmBossFinalSetBoxRowByHalf(b);
}

// ---- the last attack (state 7) ----

namespace {

FX32 arenaCentre() {
    const GM_MAP_COLL_INFO& l = gmMainWork.mapColl;
    // The map's edges are in pixels; the middle is found first and then scaled to FX32.
    return (l.left + (l.right - l.left) / 2) * kPx;
}

void lastBreak(GM_BOSS_FINAL_BODY_WORK* b) {
    // The model shake outlasts a single step: 26 frames of delay and about 80 of fading can run on
    // from lastShake into this one.
    gmBossFinalModelShakeStep(b);
    if (!countDown(b))
        return;
    GM_OBJ_WORK* obj = objOf(b);
    gmBossFinalVibStop();
    gmBossFinalSetMotion(31, b, 0);
    stop(obj);
    // With gravity on and terrain off, the body falls through the floor as the spawner is told to
    // break it.
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_ON_GROUND) | GM_MOVE_GRAVITY | GM_MOVE_NO_TERRAIN;
    gmBossFinalSetBoxRow(7, b);
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    b->bodyFlag |= GM_BOSS_FINAL_STEP_ONLY | GM_BOSS_FINAL_NO_TARGET;
    gmBossFinalSetSpawnFlag(b, GM_BOSS_FINAL_SPAWN_FLOOR_BREAK);
    gmGmkScrollAreaSpawnFree(8);
    // Nothing here ends the fall; the body keeps dropping until the state is left.
    b->step = none;
}
void lastShake(GM_BOSS_FINAL_BODY_WORK* b) {
    gmBossFinalModelShakeStep(b);
    if (!ended(b))
        return;
    gmBossFinalSetSpawnFlag(b, GM_BOSS_FINAL_SPAWN_FLOOR_SHAKE);
    b->stepTimer = 120;
    b->step = lastBreak;
}
void lastFall(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = objOf(b);
    // Terrain stays off until the body has come down to the map's top edge. Only after that can
    // the ground flag, which the rest of this step waits for, be set by a landing.
    if (obj->pos.y >= gmMainWork.mapColl.top * kPx)
        obj->moveFlags &= ~GM_MOVE_NO_TERRAIN;
    if (!(obj->moveFlags & GM_MOVE_ON_GROUND))
        return;
    stop(obj);
    obj->moveFlags |= GM_MOVE_GRAVITY;
    b->bodyFlag &= ~GM_BOSS_FINAL_RETICLE;
    obj->moveFlags &= ~GM_MOVE_IN_AIR;
    gmBossFinalSetMotion(30, b, 0);
    gmBossFinalCrashBox(b);
    // The camera shake and the model shake use the same 26 frames, so both start together during
    // motion 30.
    gmBossFinalDelayedShake(5, 26);
    gmBossFinalModelShakeStart(b, 26);
    gmBossFinalSetBoxRow(6, b);
    // Jets off without their off effects.
    b->bodyFlag &= ~GM_BOSS_FINAL_JETS_REQ;
    // The loop sound is stopped only if the jets were on, so this test must come before the flag
    // is cleared below.
    if ((b->bodyFlag & GM_BOSS_FINAL_JETS_ON) && b->seAlloc != nullptr)
        gsSoundStopSe(b->seAlloc, 30);
    b->bodyFlag &= ~GM_BOSS_FINAL_JETS_ON;
    gmBossFinalShockWave(b);
    gmBossFinalCrashDust(b);
    // Only a player standing on the ground is staggered; one in the air at the impact escapes it.
    if (GM_OBJ_WORK* p = gmBossFinalPlayer(); p != nullptr && (p->moveFlags & GM_MOVE_ON_GROUND))
        gmPlyStagger(p);
    gmBossFinalQuake(0, 8, 0);
    gmBossFinalVibrate(GM_BOSS_FINAL_VIB_CRASH);
    gmBossFinalDelayedSe("FinalBoss18", 14);
    b->step = lastShake;
}
void lastAim(GM_BOSS_FINAL_BODY_WORK* b) {
    gmBossFinalBeeps(b);
    if (!countDown(b))
        return;
    GM_OBJ_WORK* obj = objOf(b);
    b->beep.on = 0;
    obj->dispFlags |= GM_DISP_MIRROR_X;
    obj->angle.y = kYawLeft;
    // The sideways move happens while the body is above the map, so the jump in x is not seen. It
    // uses the offset that placed the reticle in lastRise, so the body comes down where the
    // warning was.
    obj->pos.x = arenaCentre() + b->dropOfsX;
    gmBossFinalSetMotion(29, b, 0);
    stop(obj);
    // y runs down: the fall starts at 3 pixels a frame and gains about 0.1 (409 / 4096) each
    // frame.
    obj->vel.y = 3 * kPx;
    obj->accel.y = 409;
    gmBossFinalSetBoxRow(5, b);
    gmBossFinalCue("FinalBoss17");
    if (GM_BOSS_FINAL_SPAWNER_WORK* s = gmBossFinalSpawnerOf(b))
        gmBossFinalRestoreCamOffsets(s);
    b->step = lastFall;
}
void lastRise(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = objOf(b);
    if (obj->pos.y <= b->baseY - 128 * kPx)
        b->bodyFlag &= ~GM_BOSS_FINAL_HAND_FX13;
    // Smaller y is higher: the rise goes on until the body is 8 pixels above the map's top edge.
    if (obj->pos.y > (gmMainWork.mapColl.top - 8) * kPx)
        return;
    stop(obj);
    gmBossFinalSetSpawnFlag(b, GM_BOSS_FINAL_SPAWN_LAST_TOP);
    b->bodyFlag &= ~(GM_BOSS_FINAL_HAND_FX12 | GM_BOSS_FINAL_HAND_FX13);
    // lastAim counts these 300 frames, the time the player has to read the reticle and the beeps.
    b->stepTimer = 300;
    gmBossFinalSweepReticle(b, arenaCentre() + b->dropOfsX);
    b->bodyFlag |= GM_BOSS_FINAL_RETICLE;
    gmBossFinalBeepStart(b, 75.0f);
    b->step = lastAim;
}
void lastLift(GM_BOSS_FINAL_BODY_WORK* b) {
    if (!ended(b))
        return;
    GM_OBJ_WORK* obj = objOf(b);
    gmBossFinalSetMotion(28, b, 0);
    stop(obj);
    // Gravity and terrain are both off for the rise, so the upward acceleration set below acts
    // alone and nothing overhead stops the body.
    obj->moveFlags = (obj->moveFlags & ~(GM_MOVE_GRAVITY | GM_MOVE_ON_GROUND)) |
                     GM_MOVE_NO_TERRAIN | GM_MOVE_IN_AIR;
    obj->accel.y = -409;
    if (GM_BOSS_FINAL_SPAWNER_WORK* s = gmBossFinalSpawnerOf(b))
        gmBossFinalSaveCamOffsets(s, 0, 92);
    b->step = lastRise;
}
void lastDrop(GM_BOSS_FINAL_BODY_WORK* b) {
    if (!ended(b))
        return;
    // Chosen once and stored, because the play time keeps running and the reticle and the drop
    // must agree on the place.
    b->dropOfsX = gmBossFinalDropOffset(gmMainWork.playTime);
    gmBossFinalSetMotion(27, b, 0);
    b->step = lastLift;
}

}  // namespace

// Digits 0 to 2 give the centre, 4, 6 and 8 the left, 3, 5, 7 and 9 the right. A play time of 1234
// ends in 4 and gives -256 pixels (-1048576); 36000 is capped to 35999, ends in 9 and gives +256.
// A negative time counts as 0.
FX32 gmBossFinalDropOffset(int32_t playTime) {
    const int32_t t = playTime > 35999 ? 35999 : (playTime < 0 ? 0 : playTime);
    const int32_t d = t % 10;
    if (d <= 2)
        return 0;
    return (d % 2 == 0 ? -256 : 256) * kPx;
}

// Starts the chain lastDrop, lastLift, lastRise, lastAim, lastFall, lastShake, lastBreak: the body
// climbs out of the map, waits above it while the reticle shows, crashes down, and then falls
// through the breaking floor.
void gmBossFinalLastEnter(GM_BOSS_FINAL_BODY_WORK* b) {
    if (GM_BOSS_FINAL_SPAWNER_WORK* s = gmBossFinalSpawnerOf(b))
        s->alarmLevel = 1;
    b->bodyFlag |= GM_BOSS_FINAL_LAST_BLOW | GM_BOSS_FINAL_HOLD;
    gmBossFinalSetMotion(26, b, 0);
    gmBossFinalSetBoxRowByHalf(b);
    b->bodyFlag |= GM_BOSS_FINAL_HAND_FX12;
    gmBossFinalHandEffect12(b);
    b->bodyFlag |= GM_BOSS_FINAL_HAND_FX13;
    gmBossFinalHandEffect13(b);
    b->step = lastDrop;
}

// Can follow any of the steps, so it ends the vibration, beeps, hand effects and camera shift that
// a cut-short attack would leave on, and gives back the gravity and terrain that the rise took
// away.
void gmBossFinalLastLeave(GM_BOSS_FINAL_BODY_WORK* b) {
    GM_OBJ_WORK* obj = objOf(b);
    b->bodyFlag &= ~GM_BOSS_FINAL_NO_TARGET;
    gmBossFinalVibStop();
    b->bodyFlag &= ~(GM_BOSS_FINAL_HOLD | GM_BOSS_FINAL_HAND_FX13);
    obj->moveFlags = (obj->moveFlags & ~(GM_MOVE_NO_TERRAIN | GM_MOVE_IN_AIR)) | GM_MOVE_GRAVITY;
    if (GM_BOSS_FINAL_SPAWNER_WORK* s = gmBossFinalSpawnerOf(b))
        gmBossFinalRestoreCamOffsets(s);
    b->bodyFlag &= ~GM_BOSS_FINAL_HAND_FX12;
    b->beep.on = 0;
    gmBossFinalSetBoxRowByHalf(b);
}

// ---- the defeat (state 11) ----

namespace {

struct Piece {
    // Must stay the first member: pieceOf casts the controller to the whole piece, which works
    // only for controllers created with the size of Piece.
    GM_BOSS_NODE_CTRL ctrl;
    // Frames until the piece breaks loose; `timer` then counts its frames of flight.
    int32_t delay;
    int32_t timer;
    ZUS_QUATERNION spin;
    // The body can go before its pieces do, so this link is tested for life before it is read.
    GM_OBJ_WORK* body;
};
Piece* pieceOf(GM_BOSS_NODE_CTRL* c) { return reinterpret_cast<Piece*>(c); }

void pieceFly(GM_BOSS_NODE_CTRL* c) {
    Piece* p = pieceOf(c);
    ZUS_QUATERNION next;
    // Adds one frame of spin. The product goes to a local first, so the output does not overlap an
    // operand that is still being read.
    zuMultiplyQuaternion(&next, &c->rot, &p->spin);
    c->rot = next;
    gmBossNodeCtrlMatrix(c);
    if (--p->timer <= 0)
        c->eff.obj.objFlags |= GM_OBJ_DEAD;
}
void pieceWait(GM_BOSS_NODE_CTRL* c) {
    Piece* p = pieceOf(c);
    if (--p->delay > 0)
        return;
    // Must come before the direction is chosen, since it places the object at the captured node
    // and the side test reads that position.
    gmBossNodeCtrlFromCapture(c);
    GM_OBJ_WORK* obj = &c->eff.obj;
    const int32_t a = static_cast<int32_t>((gmRandStep() >> 16) % 90);
    const bool right = gmBossFinalIsLive(p->body) && obj->pos.x > p->body->pos.x;
    const auto angle =
        static_cast<uint16_t>(zuDegreeToAngle(static_cast<float>(right ? a - 45 : a + 135)));
    obj->vel.x = zuFloatToInt(zuCos(angle) * 3.0f * 4096.0f);
    obj->vel.y = zuFloatToInt(zuSin(angle) * 3.0f * 4096.0f);
    obj->moveFlags |= GM_MOVE_GRAVITY;
    obj->gravity = 672;
    obj->fallLimit = 15 * kPx;
    c->enable = 1;
    // The piece lives for 180 frames of flight and then pieceFly marks it dead.
    p->timer = 180;
    if (GM_OBJ_WORK* fx = gmEffCreate(7, nullptr))
        fx->pos = GM_OBJ_VEC{obj->pos.x, obj->pos.y, obj->pos.z + 64 * kPx};
    c->mtxFunc = pieceFly;
}

// `entries` runs parallel to the break table. The result is -1 both for a node missing from the
// table and for one whose entry could not be added.
int32_t breakEntryOf(int32_t node, const int32_t* entries) {
    for (int i = 0; i < GM_BOSS_FINAL_BREAK_ENTRIES; ++i)
        if (gmBossFinalBreakTable[i].node == node)
            return entries[i];
    return -1;
}

// Works in two passes: first every break node gets an override entry, then the piece table looks
// its entries up by node. A node whose entry could not be added is skipped in both passes, so it
// simply yields no piece.
void split(GM_BOSS_FINAL_BODY_WORK* b) {
    int32_t entries[GM_BOSS_FINAL_BREAK_ENTRIES];
    for (int i = 0; i < GM_BOSS_FINAL_BREAK_ENTRIES; ++i) {
        const GM_BOSS_FINAL_BREAK_ENTRY& e = gmBossFinalBreakTable[i];
        entries[i] = gmBossNodeXformTableAdd(&b->xform, e.node);
        if (entries[i] < 0)
            continue;
        GM_NODE_XFORM_ENTRY& x = b->xform.entries[entries[i]];
        zuMakeUnitMatrix(&x.mtx);
        x.enabled = 1;
        x.mode = e.mode;
        x.xflag = e.xflag;
    }
    for (const GM_BOSS_FINAL_PIECE& piece : gmBossFinalPieceTable) {
        const int32_t entry = breakEntryOf(piece.node, entries);
        if (entry < 0)
            continue;
        // The first pass switched this entry on. It goes off again for nodes that get a piece,
        // while break nodes without one keep the identity override.
        b->xform.entries[entry].enabled = 0;
        GM_BOSS_NODE_CTRL* c = gmBossNodeCtrlCreateSized(objOf(b), &b->xform, entry, sizeof(Piece));
        if (c == nullptr)
            continue;
        Piece* p = pieceOf(c);
        c->capHook = &b->snm.capture;
        c->capItem = gmBossFinalItem(b, piece.capItem);
        p->delay = piece.delay;
        p->body = objOf(b);
        // The piece must not be carried along by the body once it flies, so it stops following its
        // parent.
        c->eff.obj.objFlags &= ~GM_OBJ_FOLLOW_PARENT;
        c->eff.obj.moveFlags |= 0x1200;
        gmBossFinalRandomSpin(&p->spin);
        c->mtxFunc = pieceWait;
    }
}

void defeatFall(GM_BOSS_FINAL_BODY_WORK* b) {
    gmBossFinalEmitterRun(&b->emitter);
    GM_OBJ_WORK* obj = objOf(b);
    const bool ground = (obj->moveFlags & GM_MOVE_ON_GROUND) != 0;
    if (b->bounceCount != 0 && ground) {
        // Counts 8 down to 1 on the ground, one step a frame: the phase moves 60 degrees (10922)
        // each time and the height shrinks with n. At n = 8 the offset is 0, at n = 7 it is sin 60
        // * 1.75, about 1.5 pixels.
        const int32_t n = b->bounceCount;
        obj->drawOffset.y = zuFloatToInt(zuSin(static_cast<uint16_t>((8 - n) * 10922)) *
                                         static_cast<float>(n) * 0.25f * 4096.0f);
        b->bounceCount -= 1;
    }
    // FELL makes the landing burst, cue, flash and vibration happen once, although the body stays
    // on the ground.
    if (ground && !(b->bodyFlag & GM_BOSS_FINAL_FELL)) {
        GM_OBJ_WORK* at = gmBossFinalIsLive(b->marker) ? b->marker : obj;
        if (GM_OBJ_WORK* fx = gmEffCreate(8, nullptr))
            fx->pos = GM_OBJ_VEC{at->pos.x, at->pos.y, at->pos.z + 64 * kPx};
        b->bodyFlag |= GM_BOSS_FINAL_FELL;
        gmBossFinalCue("Boss0_03");
        gmBoss1ScreenFlash();
        gmBossFinalVibrate(GM_BOSS_FINAL_VIB_FALL);
    }
    const GM_OBJ_WORK* m = gmBossFinalIsLive(b->marker) ? b->marker : obj;
    const GM_OBJ_WORK* player = gmBossFinalPlayer();
    // The count drops only on the ground, so the end cannot come before the landing. The wreck
    // must also be out of view with the player level with it or to its right, that is, past it.
    if (b->bounceCount == 0 && objIsOutOfView(m->pos.x, b->baseY, 80, 0, 0, 0, 0) &&
        player != nullptr && player->pos.x >= m->pos.x) {
        b->step = none;
        gmBossFinalSetSpawnFlag(b, GM_BOSS_FINAL_SPAWN_FALLEN);
    }
}
void defeatDrop(GM_BOSS_FINAL_BODY_WORK* b) {
    gmBossFinalEmitterRun(&b->emitter);
    if (!countDown(b))
        return;
    GM_OBJ_WORK* obj = objOf(b);
    objSetProbeBox(obj, -32, -128, 32, -32);
    // The ground flag is cleared so that defeatFall reacts to a new landing, not to the ground the
    // body stood on before.
    obj->moveFlags = (obj->moveFlags & ~(GM_MOVE_ON_GROUND | GM_MOVE_NO_TERRAIN)) |
                     GM_MOVE_GRAVITY | GM_MOVE_IN_AIR;
    b->bounceCount = 8;
    b->bodyFlag |= GM_BOSS_FINAL_FALLING;
    b->step = defeatFall;
}
void defeatBurst(GM_BOSS_FINAL_BODY_WORK* b) {
    // Each defeat step runs the emitter first, so the explosions go on through the waits until
    // defeatFall ends.
    gmBossFinalEmitterRun(&b->emitter);
    if (!countDown(b))
        return;
    split(b);
    b->bodyFlag |= GM_BOSS_FINAL_SPLIT;
    b->stepTimer = 90;
    b->step = defeatDrop;
}

}  // namespace

// Starts the chain: 40 frames of explosions, the split into pieces in defeatBurst, 90 more frames
// in defeatDrop, and then defeatFall, which raises the FALLEN flag on the spawner. The score and
// the DEFEATED flag are given on entry, before any of this plays.
void gmBossFinalDefeatEnter(GM_BOSS_FINAL_BODY_WORK* b) {
    gmBossFinalSetSpawnFlag(b, GM_BOSS_FINAL_SPAWN_DEFEATED);
    if (GM_OBJ_WORK* p = gmBossFinalPlayer())
        reinterpret_cast<GM_PLY_WORK*>(p)->score += 1000;
    b->bodyFlag |= GM_BOSS_FINAL_NO_TARGET | GM_BOSS_FINAL_HOLD;
    gmBossFinalSetBoxRow(10, b);
    gmBossFinalEmitterSet(&b->emitter, b->marker, 1, 10, 10, 0.5f, 0, 0, 160 * kPx, 160 * kPx);
    b->stepTimer = 40;
    b->step = defeatBurst;
}
