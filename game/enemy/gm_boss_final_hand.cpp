// The final boss's hands: the two docked hands in the body's sockets, and
// the flying hands of the hand attack, first-half style (out along the aim
// and straight back) or second-half style (out, up, hover over the player,
// fall, lie on the floor, fly home), which the player can knock back into
// the body.
#include <cmath>

#include "game/enemy/gm_boss_final_data.h"
#include "game/enemy/gm_boss_final_fx.h"
#include "game/enemy/gm_boss_final_link.h"
#include "game/enemy/gm_boss_fx.h"
#include "game/enemy/gm_ene_com.h"
#include "game/enemy/gm_ene_kind.h"
#include "game/gimmick/gm_gmk_animal.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_state.h"
#include "game/stage/gm_evt.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_math.h"

namespace {

constexpr FX32 kPx = GM_BOSS_FINAL_PX;
constexpr int32_t kHandMotionSlot = 823;
constexpr int32_t kHandNode = 3;
constexpr int32_t kSocketItem[2] = {12, 15};  // table indices of the sockets
constexpr int32_t kPoseEntry[2] = {2, 5};     // the arm joint carrying each socket
// How many pushes old the player position is that aim() works from, so the hand lags behind a
// moving player.
constexpr int32_t kTrailDelay = 20;
// Whole units per degree of a 16-bit angle (65536 / 360 is about 182.04), used for turning steps
// where the small error does not matter.
constexpr uint16_t kDeg = 182;

// The cast holds only for objects created with the size of GM_BOSS_FINAL_HAND_WORK, as
// gmBossFinalHandCreate does, because the object is the start of that larger work.
GM_BOSS_FINAL_HAND_WORK* handOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_BOSS_FINAL_HAND_WORK*>(obj);
}
GM_OBJ_WORK* objOf(GM_BOSS_FINAL_HAND_WORK* h) { return &h->com.obj; }
// The body is looked up through the parent link on each call and can come back null, so callers
// test it before use.
GM_BOSS_FINAL_BODY_WORK* bodyOf(GM_BOSS_FINAL_HAND_WORK* h) {
    return gmBossFinalBodyLink(h->com.obj.parent);
}

uint32_t outBit(const GM_BOSS_FINAL_HAND_WORK* h) {
    return h->handIndex == 0 ? GM_BOSS_FINAL_HAND0_OUT : GM_BOSS_FINAL_HAND1_OUT;
}
uint32_t launchBit(const GM_BOSS_FINAL_HAND_WORK* h) {
    // Launch and recall are requests from the body: the hand step that acts on one clears the bit,
    // so that one request starts one flight.
    return h->handIndex == 0 ? GM_BOSS_FINAL_HAND0_LAUNCH : GM_BOSS_FINAL_HAND1_LAUNCH;
}
uint32_t recallBit(const GM_BOSS_FINAL_HAND_WORK* h) {
    return h->handIndex == 0 ? GM_BOSS_FINAL_HAND0_RECALL : GM_BOSS_FINAL_HAND1_RECALL;
}
uint32_t returnedBit(const GM_BOSS_FINAL_HAND_WORK* h) {
    return h->handIndex == 0 ? GM_BOSS_FINAL_HAND0_BACK : GM_BOSS_FINAL_HAND1_BACK;
}

GM_BOSS_FINAL_POS posOf(const GM_OBJ_WORK* obj) {
    return GM_BOSS_FINAL_POS{obj->pos.x, obj->pos.y, obj->pos.z};
}
void stop(GM_OBJ_WORK* obj) {
    obj->vel = GM_OBJ_VEC{};
    obj->accel = GM_OBJ_VEC{};
}

// Active and disabled are kept as opposites, so both flags change together here.
void boxOn(GM_HIT_RECT* r, bool on) {
    if (on) {
        r->flags = (r->flags | GM_RECT_ACTIVE) & ~GM_RECT_DISABLED;
    } else {
        r->flags = (r->flags | GM_RECT_DISABLED) & ~GM_RECT_ACTIVE;
    }
}
void boxesOn(GM_BOSS_FINAL_HAND_WORK* h, bool atk, bool def) {
    boxOn(&h->com.rectAtk, atk);
    boxOn(&h->com.rectDef, def);
}

// The angle of a direction (screen axes, y down).
uint16_t angleTo(int32_t dx, int32_t dy) {
    // Right is 0, down is 0x4000. Negative results of atan2 wrap in the cast: straight up is -90
    // degrees, which becomes about 0xC000.
    return static_cast<uint16_t>(
        zuDoubleToInt(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) *
                      static_cast<double>(ZU_ANGLE_PER_RADIAN)));
}
uint16_t turnToward(uint16_t from, uint16_t to, int32_t step) {
    // Reading the difference as signed 16 bits picks the shorter way round, also across zero: from
    // 0xFF00 to 0x0100 it is 512, and with a step of 182 the result is 0xFFB6.
    int32_t d = static_cast<int16_t>(static_cast<uint16_t>(to - from));
    if (d > step)
        d = step;
    if (d < -step)
        d = -step;
    return static_cast<uint16_t>(from + d);
}
// Turns the hand toward its direction of travel, flipped when it flies back
// wrist first.
void turnToTravel(GM_BOSS_FINAL_HAND_WORK* h, int32_t degrees, bool flipped) {
    GM_OBJ_WORK* obj = objOf(h);
    // A hand at rest has no direction of travel; atan2 would return 0 and pull the hand toward the
    // right.
    if (obj->vel.x == 0 && obj->vel.y == 0)
        return;
    uint16_t want = angleTo(obj->vel.x, obj->vel.y);
    if (flipped)
        want = static_cast<uint16_t>(want + 0x8000);
    obj->angle.z = turnToward(obj->angle.z, want, degrees * kDeg);
}

GM_BOSS_FINAL_POS socketPos(GM_BOSS_FINAL_HAND_WORK* h) {
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(h);
    // Without a body the hand's own position is the target. The arrival test then succeeds at
    // once, so a returning hand still ends in dock().
    return b != nullptr ? gmBossFinalNodePos(b, h->socketItem) : posOf(objOf(h));
}

// ---- socket following ----

void follow(GM_BOSS_FINAL_HAND_WORK* h, bool rotate) {
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(h);
    // With no body or no node matrix the hand stays where it was in this step.
    if (b == nullptr || gmBossFinalNodeMatrix(b, h->socketItem) == nullptr)
        return;
    GM_OBJ_WORK* obj = objOf(h);
    const ZUS_MATRIX* offset = nullptr;
    // The arm joint's entry is passed as an extra offset only while the body has its pose applied.
    if (b->bodyFlag & GM_BOSS_FINAL_POSE_APPLIED) {
        if (GM_NODE_XFORM_ENTRY* e = gmBossFinalEntry(b, kPoseEntry[h->handIndex & 1]))
            offset = &e->mtx;
    }
    gmBossSetObjectToNode(obj, gmBossFinalCapture(b), gmBossFinalItem(b, h->socketItem), offset,
                          rotate ? 1 : 0);
    // Outside foot following, the body's own movement is added on top of the captured socket
    // position; without it the hand would miss that movement.
    if (!gmBossFinalInFootFollow(b)) {
        const GM_BOSS_FINAL_POS moved = gmBossFinalBodyMoved(b);
        obj->pos.x += moved.x;
        obj->pos.y += moved.y;
        obj->pos.z += moved.z;
    }
    // Both hands use one model, so hand 1 gets a half turn about Y. stepRecalled applies the same
    // half turn to its goal rotation.
    if (rotate && h->handIndex == 1 && obj->model != nullptr)
        zuRotateMatrixY(&obj->model->matB, &obj->model->matB, 0x8000);
}

// ---- flights ----

int64_t dot(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    // Widened before multiplying, because fixed-point positions and speeds overflow 32 bits
    // quickly: 100000 * 100000 is already 10000000000.
    return static_cast<int64_t>(ax) * bx + static_cast<int64_t>(ay) * by;
}

// Speed capped: the acceleration stops once the top speed is reached.
void capSpeed(GM_BOSS_FINAL_HAND_WORK* h) {
    GM_OBJ_WORK* obj = objOf(h);
    // The velocity itself is not cut back, so whatever the last acceleration added beyond the top
    // speed stays.
    const double v = std::hypot(static_cast<double>(obj->vel.x), static_cast<double>(obj->vel.y));
    if (v >= static_cast<double>(h->flight.topSpeed))
        obj->accel = GM_OBJ_VEC{};
}

void brake(GM_BOSS_FINAL_HAND_WORK* h) {
    GM_OBJ_WORK* obj = objOf(h);
    const double v = std::hypot(static_cast<double>(obj->vel.x), static_cast<double>(obj->vel.y));
    // The reversed velocity is kept as the braking direction for braked(). At zero speed it is
    // zero as well, and braked() then reports true at once.
    h->flight.brakeX = -obj->vel.x;
    h->flight.brakeY = -obj->vel.y;
    if (v > 0.0) {
        obj->accel.x = zuDoubleToInt(-obj->vel.x / v * kPx);
        obj->accel.y = zuDoubleToInt(-obj->vel.y / v * kPx);
    }
}
bool braked(GM_BOSS_FINAL_HAND_WORK* h) {
    const GM_OBJ_WORK* obj = objOf(h);
    // The product is negative while the hand still moves the old way, and reaches zero or more
    // once it has stopped or turned round.
    return dot(obj->vel.x, obj->vel.y, h->flight.brakeX, h->flight.brakeY) >= 0;
}

void dock(GM_BOSS_FINAL_HAND_WORK* h) {
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(h);
    if (b != nullptr) {
        // Tells the body that this hand is home. The flying hand then removes itself, and clearing
        // the step keeps handMain from running it again.
        b->bodyFlag |= returnedBit(h);
        gmBossFinalDockFlash(b, h->handIndex);
    }
    h->handFlag &= ~GM_BOSS_FINAL_HAND_FLAME;
    boxOn(&h->com.rectAtk, false);
    GM_OBJ_WORK* obj = objOf(h);
    stop(obj);
    obj->objFlags |= GM_OBJ_DEAD;
    h->step = nullptr;
}

bool arrivedAtSocket(GM_BOSS_FINAL_HAND_WORK* h) {
    // The body can move during the flight, so the target is refreshed before the test. The
    // velocity is not aimed again; the hand keeps the line that gmBossFinalHandFly gave it.
    h->flight.target = socketPos(h);
    capSpeed(h);
    return gmBossFinalHandFlightArrived(h) != 0;
}

void aim(GM_BOSS_FINAL_HAND_WORK* h) {
    GM_OBJ_WORK* obj = objOf(h);
    const GM_OBJ_WORK* player = gmBossFinalPlayer();
    if (player == nullptr)
        return;
    // Pushing the newest position first and then reading 20 entries back gives the delayed aim
    // point. secondSocket reads the same entry at launch.
    gmBossFinalTrailPush(&h->trail, player->pos);
    const GM_OBJ_VEC t = gmBossFinalTrailAt(&h->trail, kTrailDelay);
    const uint16_t want = angleTo(t.x - obj->pos.x, t.y - obj->pos.y);
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(h);
    const bool left = b != nullptr && gmBossFinalFacingLeft(&b->com.obj);
    if (left) {
        // With the player in front, the hand turns at most one degree per step toward the aim
        // point. With the player behind, it swings toward the raised limit instead of turning
        // round.
        obj->angle.z = player->pos.x < obj->pos.x ? turnToward(obj->angle.z, want, kDeg)
                                                  : static_cast<uint16_t>(obj->angle.z + kDeg);
        // Limits for facing left: 170 to 210 degrees, which is 10 degrees below to 30 degrees
        // above the horizontal.
        if (obj->angle.z < 30947)
            obj->angle.z = 30947;
        if (obj->angle.z > 38229)
            obj->angle.z = 38229;
    } else {
        obj->angle.z = player->pos.x > obj->pos.x ? turnToward(obj->angle.z, want, kDeg)
                                                  : static_cast<uint16_t>(obj->angle.z - kDeg);
        // The mirrored range for facing right, -30 to 10 degrees, crosses zero, so it is compared
        // as a signed value. Unsigned, -30 degrees would read as 60074 and hit the wrong limit.
        int32_t a = static_cast<int16_t>(obj->angle.z);
        if (a < -5462)
            a = -5462;
        if (a > 1820)
            a = 1820;
        obj->angle.z = static_cast<uint16_t>(a);
    }
}

void launchEffects(GM_BOSS_FINAL_HAND_WORK* h) {
    gmBossFinalHandJet(objOf(h));
    // The flag keeps the flame and its cue from being started twice; the jet above starts with
    // each launch.
    if (h->handFlag & GM_BOSS_FINAL_HAND_FLAME)
        return;
    gmBossFinalCue("FinalBoss07");
    h->handFlag |= GM_BOSS_FINAL_HAND_FLAME;
    gmBossFinalHandFlame(objOf(h), 0);
}

// First half.
void firstBack(GM_BOSS_FINAL_HAND_WORK* h) {
    if (arrivedAtSocket(h))
        dock(h);
}
void firstBrake(GM_BOSS_FINAL_HAND_WORK* h) {
    // Waits until the braking has used up the outward speed, then flies home from rest, up to 10
    // px per step.
    if (!braked(h))
        return;
    GM_OBJ_WORK* obj = objOf(h);
    stop(obj);
    gmBossFinalHandFly(h, kPx / 2, 10 * kPx, socketPos(h), 0);
    // The hand faces away from its travel and comes back wrist first: with the socket straight to
    // the right, the flight angle is 0 and the hand's angle 0x8000.
    obj->angle.z = static_cast<uint16_t>(h->flight.angle + 0x8000);
    h->step = firstBack;
}
void firstOut(GM_BOSS_FINAL_HAND_WORK* h) {
    capSpeed(h);
    if (!gmBossFinalHandFlightArrived(h))
        return;
    // The end of the 192 px reach starts the braking, so the hand still coasts some way beyond it.
    brake(h);
    h->handFlag &= ~GM_BOSS_FINAL_HAND_FLAME;
    if (!(h->handFlag & GM_BOSS_FINAL_HAND_FLAME_BACK)) {
        h->handFlag |= GM_BOSS_FINAL_HAND_FLAME_BACK;
        gmBossFinalHandFlame(objOf(h), 1);
    }
    h->step = firstBrake;
}
GM_BOSS_FINAL_POS alongAim(const GM_OBJ_WORK* obj, int32_t px) {
    // A negative distance gives a point behind the hand, which secondSocket uses to pull it back
    // before launch.
    return GM_BOSS_FINAL_POS{
        obj->pos.x + zuFloatToInt(zuCos(obj->angle.z) * static_cast<float>(px * kPx)),
        obj->pos.y + zuFloatToInt(zuSin(obj->angle.z) * static_cast<float>(px * kPx)), obj->pos.z};
}
void firstSocket(GM_BOSS_FINAL_HAND_WORK* h) {
    // Following comes before aiming, because aim() measures from the position set here. Rotation
    // is left out so that the angle from aim() is not replaced by the socket's.
    follow(h, false);
    aim(h);
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(h);
    if (b == nullptr || !(b->bodyFlag & launchBit(h)))
        return;
    b->bodyFlag &= ~launchBit(h);
    GM_OBJ_WORK* obj = objOf(h);
    // Starts at 10 px per step and accelerates by 1 px up to 12, toward a point 192 px along the
    // aim.
    gmBossFinalHandFly(h, kPx, 12 * kPx, alongAim(obj, 192), 10 * kPx);
    boxOn(&h->com.rectAtk, true);
    launchEffects(h);
    h->step = firstOut;
}

// Second half.
void stepReturn(GM_BOSS_FINAL_HAND_WORK* h) {
    turnToTravel(h, 2, true);
    if (arrivedAtSocket(h))
        dock(h);
}
void flyHome(GM_BOSS_FINAL_HAND_WORK* h, GM_BOSS_FINAL_HAND_STEP next) {
    // Starts from rest toward the socket. The next step decides how fast the hand turns on the
    // way: 2 degrees per step in stepReturn, 5 in stepBounceHome.
    gmBossFinalHandFly(h, 1228, 15 * kPx, socketPos(h), 0);
    h->step = next;
}
void stepGrounded(GM_BOSS_FINAL_HAND_WORK* h) {
    GM_OBJ_WORK* obj = objOf(h);
    // A hit sets the wobble to 10 degrees, and it fades out over 20 steps.
    h->wobble -= 0.5f;
    if (h->wobble < 0.0f)
        h->wobble = 0.0f;
    // A quarter turn per step makes the sine run through -1, 0, 1, 0. After the first hit, w is
    // -9.5 - 10 = -19.5, then 0 - 10 = -10, then 8.5 - 10 = -1.5: the shaking dies away and 10
    // degrees of lean per hit remain.
    h->wobblePhase = static_cast<uint16_t>(h->wobblePhase - 0x4000);
    float w = zuSin(h->wobblePhase) * h->wobble - static_cast<float>(h->hitCount * 10);
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(h);
    // Mirrored on the other side of the body, so the lean keeps the same sense relative to it.
    if (b != nullptr && obj->pos.x < b->com.obj.pos.x)
        w = -w;
    obj->angle.z = static_cast<uint16_t>(h->baseAngle + zuDegreeToAngle(w));
    if (--h->stepTimer > 0)
        return;
    h->handFlag &= ~GM_BOSS_FINAL_HAND_GROUNDED;
    // On the way home the hand can hurt but not be hit: large attack box on, defence box off, no
    // homing target.
    gmBossFinalHandBoxMode(h, 1);
    boxesOn(h, true, false);
    h->com.eneFlag |= GM_ENE_NO_HOMING_TARGET;
    flyHome(h, stepReturn);
}
void stepFall(GM_BOSS_FINAL_HAND_WORK* h) {
    GM_OBJ_WORK* obj = objOf(h);
    obj->angle.x = static_cast<uint16_t>(obj->angle.x + 546);
    // Sways up to 15 degrees either side of straight down. The phase grows by 910, about 5
    // degrees, so one full swing takes about 72 steps.
    obj->angle.z =
        static_cast<uint16_t>(h->baseAngle + zuDegreeToAngle(15.0f * zuSin(h->swayPhase)));
    h->swayPhase = static_cast<uint16_t>(h->swayPhase + 910);
    // Counts 39 down to 0 and starts over. From 0 the first step gives 39, so the fall opens with
    // 20 blinking steps with the large attack box, followed by 20 steps with the large defence
    // box.
    h->blinkCount = h->blinkCount == 0 ? 39 : h->blinkCount - 1;
    if (h->blinkCount >= 20) {
        h->handFlag |= GM_BOSS_FINAL_HAND_BLINK;
        gmBossFinalHandBoxMode(h, 1);
    } else {
        h->handFlag &= ~GM_BOSS_FINAL_HAND_BLINK;
        gmBossFinalHandBoxMode(h, 0);
    }
    // The hover point lies 48 px above the map's top limit, so terrain is ignored until the hand
    // has come down to that limit.
    if (obj->pos.y >= gmMainWork.mapColl.top * kPx)
        obj->moveFlags &= ~GM_MOVE_NO_TERRAIN;
    if (!(obj->moveFlags & GM_MOVE_ON_GROUND))
        return;
    h->handFlag |= GM_BOSS_FINAL_HAND_GROUNDED;
    stop(obj);
    gmBossFinalHandBoxMode(h, 0);
    boxesOn(h, true, true);
    // A hand that touched the player during the fall lies there for 30 steps; one that missed
    // stays open to hits for 300.
    h->stepTimer = (h->handFlag & GM_BOSS_FINAL_HAND_TOUCHED) ? 30 : 300;
    h->blinkCount = 0;
    h->handFlag &= ~GM_BOSS_FINAL_HAND_BLINK;
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(h);
    // The impact is placed at the body's base height, or at the hand's own height when there is no
    // body.
    gmBossFinalHandImpact(obj, b != nullptr ? gmBossFinalBaseY(b) : obj->pos.y);
    gmBossFinalCue("FinalBoss13");
    h->wobble = 0.0f;
    h->wobblePhase = 0;
    h->swayPhase = 0;
    // Just under 90 degrees, which is straight down in screen axes. The base angle must match,
    // because stepGrounded adds its wobble to it.
    obj->angle.z = 0x3FFF;
    h->baseAngle = 0x3FFF;
    h->step = stepGrounded;
}
void stepHover(GM_BOSS_FINAL_HAND_WORK* h) {
    GM_OBJ_WORK* obj = objOf(h);
    // The hand tracks the player's x until the timer reaches 9. For the last nine steps x is
    // fixed, so a player who keeps moving can get out from under it.
    if (h->stepTimer > 9) {
        if (const GM_OBJ_WORK* p = gmBossFinalPlayer())
            obj->pos.x = p->pos.x;
    }
    if (--h->stepTimer > 0)
        return;
    obj->vel.y = 2 * kPx;
    gmBossFinalHandBoxMode(h, 1);
    // The touched flag is cleared here so that the landing judges this fall alone, not a touch
    // during the launch.
    h->handFlag &= ~(GM_BOSS_FINAL_HAND_BLINK | GM_BOSS_FINAL_HAND_TOUCHED);
    boxesOn(h, true, true);
    h->blinkCount = 0;
    h->handFlag |= GM_BOSS_FINAL_HAND_FALL_FX;
    gmBossFinalHandFallEffect(obj);
    // From the fall on the player can home in on the hand; the grounded hand gives this up when it
    // leaves, and knockBack also ends it.
    h->com.eneFlag &= ~GM_ENE_NO_HOMING_TARGET;
    obj->angle.z = 0x3FFF;
    h->baseAngle = 0x3FFF;
    h->swayPhase = 0;
    h->step = stepFall;
}
void stepRise(GM_BOSS_FINAL_HAND_WORK* h) {
    turnToTravel(h, 1, true);
    capSpeed(h);
    if (!gmBossFinalHandFlightArrived(h))
        return;
    // The hand is harmless while it hovers; stepHover turns both boxes on again when it drops.
    boxOn(&h->com.rectAtk, false);
    stop(objOf(h));
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(h);
    // The waiting time depends on the body's remaining life and a random number.
    h->stepTimer = gmBossFinalHoverFrames(gmBossFinalLife(b), gmBossFinalRandom12());
    h->handFlag &= ~GM_BOSS_FINAL_HAND_FLAME;
    h->step = stepHover;
}
GM_BOSS_FINAL_POS aboveTop(const GM_OBJ_WORK* obj) {
    return GM_BOSS_FINAL_POS{obj->pos.x, (gmMainWork.mapColl.top - 48) * kPx, obj->pos.z};
}
void stepCurve(GM_BOSS_FINAL_HAND_WORK* h) {
    GM_OBJ_WORK* obj = objOf(h);
    turnToTravel(h, 5, false);
    // secondOut stored its sideways acceleration in brakeX. The curve is complete when the
    // sideways speed has taken on that same sign.
    const bool turned = h->flight.brakeX > 0 ? obj->vel.x > 0 : obj->vel.x < 0;
    if (!turned)
        return;
    // The upward flight starts with the present vertical speed, so the change from curve to
    // straight rise has no jump in height speed.
    gmBossFinalHandFly(h, kPx / 2, 15 * kPx, aboveTop(obj), std::abs(obj->vel.y));
    h->step = stepRise;
}
void secondOut(GM_BOSS_FINAL_HAND_WORK* h) {
    capSpeed(h);
    if (!gmBossFinalHandFlightArrived(h))
        return;
    GM_OBJ_WORK* obj = objOf(h);
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(h);
    const bool left = b != nullptr && gmBossFinalFacingLeft(&b->com.obj);
    // Up toward the top limit, and toward the body's back.
    obj->accel.y = obj->pos.y > aboveTop(obj).y ? -kPx / 2 : kPx / 2;
    obj->accel.x = left ? kPx / 2 : -kPx / 2;
    // brakeX is borrowed here to tell stepCurve which way the hand should turn; no braking takes
    // place.
    h->flight.brakeX = obj->accel.x;
    h->flight.brakeY = 0;
    h->step = stepCurve;
}
void stepRecalled(GM_BOSS_FINAL_HAND_WORK* h) {
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(h);
    if (b == nullptr)
        return;
    GM_OBJ_WORK* obj = objOf(h);
    follow(h, false);
    // The blend runs from the rotation saved at the recall to the socket's present one in about
    // ten steps of 0.1. The cap keeps the interpolation from running past its goal.
    h->rotT += h->rotSpeed;
    if (h->rotT > 1.0f)
        h->rotT = 1.0f;
    if (const float* m = gmBossFinalNodeMatrix(b, h->socketItem)) {
        ZUS_MATRIX r;
        // The node matrix is 16 floats in a row; index i goes to row i / 4, column i % 4.
        for (int i = 0; i < 16; ++i)
            r.m[i / 4][i % 4] = m[i];
        ZUS_QUATERNION now, q;
        zuMakeQuaternionFromMatrix(&now, &r);
        // The docked hand 1 is shown with this half turn, so the blend has to end on the same
        // pose.
        if (h->handIndex == 1) {
            ZUS_QUATERNION y180, turned;
            zuMakeRotateXYZQuaternion(&y180, 0, static_cast<uint16_t>(0x8000), 0);
            zuMultiplyQuaternion(&turned, &y180, &now);
            now = turned;
        }
        zuSlerpQuaternion(&q, &h->socketRot, &now, h->rotT);
        if (obj->model != nullptr)
            zuMakeQuaternionMatrix(&obj->model->matB, &q);
        obj->dispFlags |= GM_DISP_MATRIX_B;
    }
    // The hand stays in the socket until the body clears the out bit. That bit also hides the
    // docked hand, so one takes over from the other.
    if (!(b->bodyFlag & outBit(h))) {
        obj->objFlags |= GM_OBJ_DEAD;
        h->step = nullptr;
    }
}
void secondSocket(GM_BOSS_FINAL_HAND_WORK* h) {
    follow(h, false);
    aim(h);
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(h);
    if (b == nullptr)
        return;
    GM_OBJ_WORK* obj = objOf(h);
    // Recall is tested before launch, so if both bits are set the hand is recalled and does not
    // fly.
    if (b->bodyFlag & recallBit(h)) {
        b->bodyFlag &= ~recallBit(h);
        if (const float* m = gmBossFinalNodeMatrix(b, h->socketItem)) {
            ZUS_MATRIX r;
            for (int i = 0; i < 16; ++i)
                r.m[i / 4][i % 4] = m[i];
            zuMakeQuaternionFromMatrix(&h->socketRot, &r);
        } else {
            // With no socket matrix to start from, the blend begins at no rotation.
            zuMakeUnitQuaternion(&h->socketRot);
        }
        h->rotT = 0.0f;
        h->rotSpeed = 0.1f;
        // From here the rotation comes from the matrix, so the aiming angle is reset.
        obj->angle = GM_OBJ_ANGLE{};
        h->step = stepRecalled;
        return;
    }
    if (!(b->bodyFlag & launchBit(h)))
        return;
    b->bodyFlag &= ~launchBit(h);
    // The hand is drawn back 10 px before the reach is measured, so the reach and the flight start
    // from the same point.
    const GM_BOSS_FINAL_POS back = alongAim(obj, -10);
    obj->pos.x = back.x;
    obj->pos.y = back.y;
    // Along the aim, as far as the aimed point lies.
    const GM_OBJ_VEC t = gmBossFinalTrailAt(&h->trail, kTrailDelay);
    // The distance is turned into whole pixels, since alongAim multiplies by kPx again. At least
    // 64 px are flown: an aim point 40 px away gives 64, one 150 px away gives 150.
    int32_t reach = static_cast<int32_t>(
        std::hypot(static_cast<double>(t.x - obj->pos.x), static_cast<double>(t.y - obj->pos.y)) /
        kPx);
    if (reach < 64)
        reach = 64;
    gmBossFinalHandFly(h, 6144, 15 * kPx, alongAim(obj, reach), 10 * kPx);
    boxOn(&h->com.rectAtk, true);
    launchEffects(h);
    h->step = secondOut;
}

// Knocked back.
void stepBounceHome(GM_BOSS_FINAL_HAND_WORK* h) {
    turnToTravel(h, 5, true);
    if (arrivedAtSocket(h))
        dock(h);
}
void stepBounced(GM_BOSS_FINAL_HAND_WORK* h) {
    GM_OBJ_WORK* obj = objOf(h);
    obj->angle.z = static_cast<uint16_t>(obj->angle.z + h->spinStep);
    // Stops at the same height above the map's top limit as aboveTop() and keeps spinning there
    // until the body recalls it.
    if (obj->pos.y <= (gmMainWork.mapColl.top - 48) * kPx)
        stop(obj);
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(h);
    if (b == nullptr || !(b->bodyFlag & recallBit(h)))
        return;
    b->bodyFlag &= ~recallBit(h);
    flyHome(h, stepBounceHome);
}
void stepKnocked(GM_BOSS_FINAL_HAND_WORK* h) {
    GM_OBJ_WORK* obj = objOf(h);
    obj->angle.z = static_cast<uint16_t>(obj->angle.z + h->spinStep);
    // The hand can overshoot the marker, so it is put exactly on it. With zero speed the test
    // stays true, and the hand waits there, spinning, for the recall. If its attack box meets the
    // body first, bounceOff takes over.
    if (gmBossFinalHandFlightArrived(h)) {
        stop(obj);
        obj->pos.x = h->flight.target.x;
        obj->pos.y = h->flight.target.y;
    }
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(h);
    if (b != nullptr && (b->bodyFlag & recallBit(h))) {
        b->bodyFlag &= ~recallBit(h);
        flyHome(h, stepBounceHome);
    }
}

// The knocked hand's attack box met something: the body bounces it away.
void bounceOff(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr || other == nullptr || other->owner == nullptr)
        return;
    // The body's own release ends in the common one: read its record directly.
    const auto* com = reinterpret_cast<const GM_ENE_COM_WORK*>(other->owner);
    // Anything but the final boss's body is ignored, and the hand flies on.
    if (other->owner->category != GM_ENE_CLASS_ENEMY || com->mapRec == nullptr ||
        com->mapRec->type != GM_BOSS_FINAL_TYPE_BODY)
        return;
    GM_BOSS_FINAL_HAND_WORK* h = handOf(self->owner);
    GM_OBJ_WORK* obj = objOf(h);
    // With its hit boxes out of play, the hand cannot bounce a second time.
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    h->com.eneFlag |= GM_ENE_NO_HOMING_TARGET;
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_ON_GROUND) | GM_MOVE_IN_AIR;
    boxesOn(h, false, false);
    const bool wasLeft = obj->vel.x < 0;
    // The angle is 255 degrees, so the hand leaves steeply upward: about 1.04 sideways and -3.86
    // vertically, each scaled by 4096. The absolute value and the sign let it keep its former
    // horizontal direction.
    const float c = zuCos(46421), s = zuSin(46421);
    const float vx = std::fabs(c) * 4.0f * (wasLeft ? -1.0f : 1.0f);
    obj->vel.x = zuFloatToInt(vx * 4096.0f);
    obj->vel.y = zuFloatToInt(s * 4.0f * 4096.0f);
    obj->accel = GM_OBJ_VEC{};
    // About 30 degrees per step, turning in the direction of travel.
    h->spinStep = obj->vel.x < 0 ? -5461 : 5461;
    h->bounced = 1;
    h->step = stepBounced;
}

void knockBack(GM_BOSS_FINAL_HAND_WORK* h, GM_OBJ_WORK* player) {
    GM_OBJ_WORK* obj = objOf(h);
    if (player != nullptr) {
        reinterpret_cast<GM_PLY_WORK*>(player)->score += 100;
        gmEffCreateScorePopup(100, obj->pos.x, obj->pos.y, kPx, 0);
    }
    // Clearing the grounded flag also keeps the box timer in handMain from switching the defence
    // box on again in flight.
    h->handFlag &= ~(GM_BOSS_FINAL_HAND_GROUNDED | GM_BOSS_FINAL_HAND_FALL_FX);
    h->com.eneFlag |= GM_ENE_NO_HOMING_TARGET;
    // Terrain is ignored again, so the floor cannot stop the hand on its way.
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_ON_GROUND) | GM_MOVE_IN_AIR | GM_MOVE_NO_TERRAIN;
    GM_HIT_RECT* atk = &h->com.rectAtk;
    // The attack box gets a new group and target mask, and bounceOff replaces touchedPlayer, so
    // its contacts are now checked for the body.
    objHitRectSetGroup(atk, 0, 0x2);
    objHitRectSetAttack(atk, 0x2, 1);
    atk->immuneBits = 0xFFFF;
    atk->onAttack = bounceOff;
    gmBossFinalHandBoxMode(h, 1);
    boxesOn(h, true, false);
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(h);
    // The hand flies to the body's marker if that is still live. Otherwise its own position is the
    // target, the length is 0, and it stays where it is.
    GM_BOSS_FINAL_POS target = posOf(obj);
    if (b != nullptr && gmBossFinalIsLive(b->marker))
        target = posOf(b->marker);
    h->flight.target = target;
    const double dx = static_cast<double>(target.x - obj->pos.x);
    const double dy = static_cast<double>(target.y - obj->pos.y);
    const double len = std::hypot(dx, dy);
    obj->accel = GM_OBJ_VEC{};
    if (len > 0.0) {
        // Constant speed of 12 px per step: a marker 30 px right and 40 px up gives 7.2 and -9.6.
        obj->vel.x = zuDoubleToInt(dx / len * 12.0 * kPx);
        obj->vel.y = zuDoubleToInt(dy / len * 12.0 * kPx);
    } else {
        obj->vel = GM_OBJ_VEC{};
    }
    h->spinStep = obj->vel.x < 0 ? -5461 : 5461;
    h->step = stepKnocked;
}

// The docked hand.
void stepPiece(GM_BOSS_FINAL_HAND_WORK* h) {
    // A broken-off hand tumbles for its 180 steps and then removes itself.
    if (--h->stepTimer <= 0) {
        objOf(h)->objFlags |= GM_OBJ_DEAD;
        h->step = nullptr;
        return;
    }
    ZUS_QUATERNION next;
    zuMultiplyQuaternion(&next, &h->rot, &h->spinRot);
    h->rot = next;
    GM_OBJ_WORK* obj = objOf(h);
    if (obj->model != nullptr) {
        zuMakeQuaternionMatrix(&obj->model->matB, &h->rot);
        obj->dispFlags |= GM_DISP_MATRIX_B;
    }
}
void stepSplit(GM_BOSS_FINAL_HAND_WORK* h) {
    follow(h, true);
    if (--h->stepTimer > 0)
        return;
    GM_OBJ_WORK* obj = objOf(h);
    // Random whole degrees from 0 to 89. On the right of the body this becomes -45 to 44, on the
    // left 135 to 224, so the piece flies away from the body.
    const int32_t a = static_cast<int32_t>((gmEneRandom() >> 16) % 90);
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(h);
    const bool right = b == nullptr || obj->pos.x > b->com.obj.pos.x;
    const auto angle =
        static_cast<uint16_t>(zuDegreeToAngle(static_cast<float>(right ? a - 45 : a + 135)));
    obj->vel.x = zuFloatToInt(zuCos(angle) * 3.0f * 4096.0f);
    obj->vel.y = zuFloatToInt(zuSin(angle) * 3.0f * 4096.0f);
    obj->moveFlags |= GM_MOVE_GRAVITY;
    obj->gravity = 672;
    obj->fallLimit = 15 * kPx;
    gmBossFinalRandomSpin(&h->spinRot);
    // The tumbling starts from the rotation last set on the model, so the piece does not jump when
    // it breaks off.
    if (obj->model != nullptr)
        zuMakeQuaternionFromMatrix(&h->rot, &obj->model->matB);
    else
        zuMakeUnitQuaternion(&h->rot);
    h->stepTimer = 180;
    h->step = stepPiece;
}
void stepDocked(GM_BOSS_FINAL_HAND_WORK* h) {
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(h);
    if (b == nullptr)
        return;  // kept as it is: nothing recovers a hand whose body is gone
    follow(h, true);
    GM_OBJ_WORK* obj = objOf(h);
    // While its flying counterpart is out, the docked hand is hidden and harmless but keeps
    // following the socket, so it is in place when it shows again.
    if (b->bodyFlag & outBit(h)) {
        obj->dispFlags |= GM_DISP_HIDDEN;
        boxOn(&h->com.rectAtk, false);
    } else {
        obj->dispFlags &= ~GM_DISP_HIDDEN;
        boxOn(&h->com.rectAtk, (b->bodyFlag & GM_BOSS_FINAL_DOCKED_ATTACK) != 0);
    }
    if (b->bodyFlag & GM_BOSS_FINAL_SPLIT) {
        // Different delays make the two hands break off one after the other.
        h->stepTimer = h->handIndex == 0 ? 10 : 30;
        boxesOn(h, false, false);
        h->step = stepSplit;
    }
}

// Only records the contact; stepFall reads it on landing to choose how long the hand lies there.
void touchedPlayer(GM_HIT_RECT* self, GM_HIT_RECT*) {
    if (self != nullptr && self->owner != nullptr)
        handOf(self->owner)->handFlag |= GM_BOSS_FINAL_HAND_TOUCHED;
}

void handMain(GM_OBJ_WORK* obj) {
    GM_BOSS_FINAL_HAND_WORK* h = handOf(obj);
    // After a hit on the ground both boxes are off for 10 steps. This timer turns them on again,
    // provided the hand is still grounded.
    if ((h->handFlag & GM_BOSS_FINAL_HAND_GROUNDED) && h->boxFlashTimer > 0 &&
        --h->boxFlashTimer == 0)
        boxesOn(h, true, true);
    if (h->step != nullptr)
        h->step(h);
    // One jet is started per blinking phase: the flag blocks further ones and is cleared when the
    // blinking stops.
    if (h->handFlag & GM_BOSS_FINAL_HAND_BLINK) {
        if (!(h->handFlag & GM_BOSS_FINAL_HAND_FALL_JET)) {
            h->handFlag |= GM_BOSS_FINAL_HAND_FALL_JET;
            gmBossFinalHandFallJet(obj);
        }
    } else {
        h->handFlag &= ~GM_BOSS_FINAL_HAND_FALL_JET;
    }
    // The hit boxes follow the hand's node rather than the object's origin. The captured matrix
    // belongs to the last draw, so the position saved then is subtracted, not the one the step has
    // just changed. Model y points up, hence the minus sign.
    const float* m = gmSnmGetMatrix(&h->capture, kHandNode);
    if (m != nullptr && m[15] != 0.0f) {
        const GM_OBJ_VEC ofs{gmSnmToFx(m[12]) - h->posAtDraw.x, gmSnmToFx(-m[13]) - h->posAtDraw.y,
                             0};
        h->com.rectAtk.offset = ofs;
        h->com.rectDef.offset = ofs;
    }
}

void handDraw(GM_OBJ_WORK* obj) {
    objDrawStandard(obj);
    // Saved after drawing so that it belongs to the same moment as the captured node matrix.
    handOf(obj)->posAtDraw = posOf(obj);
}

void handRelease(GS_TASK_HEADER* header) {
    auto* h = static_cast<GM_BOSS_FINAL_HAND_WORK*>(gsTaskGetWork(header));
    // The capture lies inside the work, so it is released before the common release ends the
    // object.
    gmSnmRelease(&h->capture);
    gmEneRelease(header);
}

void startFlight(GM_OBJ_WORK* hand, GM_BOSS_FINAL_HAND_STEP socketStep) {
    GM_BOSS_FINAL_HAND_WORK* h = handOf(hand);
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(h);
    hand->angle.z = b != nullptr && gmBossFinalFacingLeft(&b->com.obj) ? 0x7FFF : 0;
    // A fixed roll for the flight, about 40 degrees for hand 1 and -15 degrees for hand 0.
    hand->angle.x = static_cast<uint16_t>(hand->angle.x + (h->handIndex == 1 ? 7281 : 62806));
    gmBossFinalHandBoxMode(h, 1);
    boxesOn(h, false, false);
    GM_OBJ_VEC p = hand->pos;
    if (const GM_OBJ_WORK* player = gmBossFinalPlayer())
        p = player->pos;
    // The trail is filled with 21 copies of one position, so reading 20 entries back is valid from
    // the first step and gives a sensible aim.
    gmBossFinalTrailFill(&h->trail, kTrailDelay + 1, p);
    h->docked = 0;
    h->step = socketStep;
}

}  // namespace

void gmBossFinalHandBoxMode(GM_BOSS_FINAL_HAND_WORK* h, int32_t mode) {
    const int16_t big = 20, small = 10;
    // Mode 1 is the dangerous hand, attack box 20 and defence box 10 to each side; any other mode
    // swaps the two sizes.
    const int16_t a = mode == 1 ? big : small;
    const int16_t d = mode == 1 ? small : big;
    // The flags are saved and put back, so a change of size does not alter which boxes are
    // switched on.
    const uint32_t atkFlags = h->com.rectAtk.flags, defFlags = h->com.rectDef.flags;
    objHitRectSet3D(&h->com.rectAtk, -a, -a, -16, a, a, 16);
    objHitRectSet3D(&h->com.rectDef, -d, -d, -16, d, d, 16);
    h->com.rectAtk.flags = atkFlags;
    h->com.rectDef.flags = defFlags;
}

// The direction is taken from the present position, so the hand must be placed before the call.
// For a target 30 px right and 40 px down the length is 50, and speed and acceleration are split
// 0.6 to 0.8.
void gmBossFinalHandFly(GM_BOSS_FINAL_HAND_WORK* h, int32_t accel, int32_t topSpeed,
                        GM_BOSS_FINAL_POS target, int32_t startSpeed) {
    GM_OBJ_WORK* obj = objOf(h);
    h->flight.start = posOf(obj);
    h->flight.target = target;
    h->flight.accel = accel;
    h->flight.topSpeed = topSpeed;
    const double dx = static_cast<double>(target.x - obj->pos.x);
    const double dy = static_cast<double>(target.y - obj->pos.y);
    const double len = std::hypot(dx, dy);
    h->flight.angle = angleTo(target.x - obj->pos.x, target.y - obj->pos.y);
    // Already at the target there is no direction to divide by. The hand is stopped, and the
    // arrival test reports true.
    if (len <= 0.0) {
        stop(obj);
        return;
    }
    obj->vel.x = zuDoubleToInt(dx / len * startSpeed);
    obj->vel.y = zuDoubleToInt(dy / len * startSpeed);
    obj->accel.x = zuDoubleToInt(dx / len * accel);
    obj->accel.y = zuDoubleToInt(dy / len * accel);
}

int gmBossFinalHandFlightArrived(GM_BOSS_FINAL_HAND_WORK* h) {
    const GM_OBJ_WORK* obj = objOf(h);
    // True once the target no longer lies ahead of the motion, so a fast hand that jumps past it
    // still arrives. Zero speed counts as arrived too, so a flight begun at speed 0 needs to have
    // picked up speed before the first test.
    return dot(obj->vel.x, obj->vel.y, h->flight.target.x - obj->pos.x,
               h->flight.target.y - obj->pos.y) <= 0
               ? 1
               : 0;
}

void gmBossFinalHandStartFirstHalf(GM_OBJ_WORK* hand) { startFlight(hand, firstSocket); }
void gmBossFinalHandStartSecondHalf(GM_OBJ_WORK* hand) { startFlight(hand, secondSocket); }

void gmBossFinalHandHit(GM_HIT_RECT* own, GM_HIT_RECT* other) {
    if (own == nullptr || own->owner == nullptr || other == nullptr || other->owner == nullptr)
        return;
    GM_OBJ_WORK* player = other->owner;
    // Only a player in the air can hit the hand; contact from the ground has no effect.
    if (player->category != 1 || (player->moveFlags & GM_MOVE_ON_GROUND))
        return;
    GM_BOSS_FINAL_HAND_WORK* h = handOf(own->owner);
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(h);
    gmBossFinalReboundFromHand(player, own, other, b != nullptr ? &b->com.obj : nullptr);
    // On the ground the first two hits just shake the hand and the third knocks it away. During
    // the fall one hit is enough.
    if (h->handFlag & GM_BOSS_FINAL_HAND_GROUNDED) {
        h->hitCount += 1;
        if (h->hitCount < 3) {
            boxesOn(h, false, false);
            h->boxFlashTimer = 10;
            h->wobble = 10.0f;
            h->wobblePhase = 0;
            gmBossFinalCue("Boss0_01");
            return;
        }
    }
    h->blinkCount = 0;
    h->handFlag &= ~GM_BOSS_FINAL_HAND_BLINK;
    knockBack(h, player);
    gmBossFinalCue("Boss0_01");
}

GM_OBJ_WORK* gmBossFinalHandCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_COM_WORK* com = gmBossFinalPartCreate(
        record, x, y, sizeof(GM_BOSS_FINAL_HAND_WORK), GM_BOSS_FINAL_MODEL_HAND,
        [](GM_OBJ_WORK* o) { return &handOf(o)->model; }, kHandMotionSlot);
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_BOSS_FINAL_HAND_WORK* h = handOf(obj);
    objSetProbeBox(obj, -16, -16, 16, 16);
    obj->moveFlags = (obj->moveFlags & ~GM_MOVE_LIMITS_SOLID & ~GM_MOVE_GRAVITY) |
                     GM_MOVE_NO_TERRAIN | GM_MOVE_IN_AIR;
    obj->dispFlags |= GM_DISP_NO_FACING | GM_DISP_LOOP;
    com->eneFlag |= GM_ENE_NO_HOMING_TARGET;
    gmBossFinalHandBoxMode(h, 1);
    boxesOn(h, false, false);
    // The touch box stays off; contact runs through the attack and defence boxes.
    com->rectTouch.flags = (com->rectTouch.flags | GM_RECT_DISABLED) & ~GM_RECT_ACTIVE;
    com->rectAtk.onAttack = touchedPlayer;
    com->rectDef.onDefend = gmBossFinalHandHit;
    if (obj->model != nullptr)
        objSetMatMotion(obj, 0);
    gmSnmInit(&h->capture, obj, 1);
    gmSnmGetMatrix(&h->capture, kHandNode);
    h->nodeItem = h->capture.slot[kHandNode];
    // Gives handMain a valid reference position before the first draw has taken place.
    h->posAtDraw = posOf(obj);
    h->docked = 1;
    // A new hand begins docked; the two start functions turn it into a flying one.
    h->step = stepDocked;
    obj->stateProc = handMain;
    obj->drawProc = handDraw;
    gsTaskSetRelease(handRelease, obj->taskHeader);
    return obj;
}

GM_OBJ_WORK* gmBossFinalHandSpawn(GM_BOSS_FINAL_BODY_WORK* body, int32_t index) {
    GM_OBJ_WORK* bodyObj = &body->com.obj;
    GM_OBJ_WORK* hand =
        gmEvtSpawnByType(GM_BOSS_FINAL_TYPE_HAND, bodyObj->pos.x, bodyObj->pos.y, 0, 0, 0, 0, 0, 0);
    if (hand == nullptr)
        return nullptr;
    GM_BOSS_FINAL_HAND_WORK* h = handOf(hand);
    // The parent link, the index and the socket are set after creation. Until the parent is there,
    // stepDocked finds no body and does nothing.
    hand->parent = bodyObj;
    hand->objFlags |= GM_OBJ_OUTLIVE_PARENT;
    // Masked to 0 or 1, so the two-entry socket table cannot be overrun.
    h->handIndex = index & 1;
    h->socketItem = kSocketItem[index & 1];
    hand->dispFlags |= GM_DISP_MATRIX_B;
    if (gmBossFinalFacingLeft(bodyObj)) {
        hand->angle.x = 0x7FFF;
        hand->dispFlags |= GM_DISP_MIRROR_X;
    }
    return hand;
}

void gmBossFinalReboundFromHand(GM_OBJ_WORK* po, GM_HIT_RECT* own, GM_HIT_RECT* other,
                                GM_OBJ_WORK* body) {
    GM_PLY_WORK* p = reinterpret_cast<GM_PLY_WORK*>(po);
    gmPlyReboundFromHit(po);
    po->groundSpeed = 0;
    // Read after the common rebound, which may change the state, and kept in a local because it
    // also decides the speeds and lock times below.
    const bool homing = p->stateId == GM_PLY_ST_HOMING_REBOUND;
    if (homing) {
        po->work2 = 0;
        if (p->ctrlLockTimer == 0)
            p->plyFlags &= ~GM_PLY_FLAG_AIR_LOCKED;
        p->plyFlags = (p->plyFlags & ~0xEu) | 0x81u;
        p->stateProc = (p->plyFlags & GM_PLY_FLAG_IN_CART) ? gmPlyCartAirMain : gmPlyAirMain;
    }
    const FX32 v = (homing ? 4 : 3) * kPx;
    int32_t offset = 0;
    // The sideways speed comes from the first case that fits: the side of the overlap, the reverse
    // of this frame's movement, the player's position relative to the body, and last the way the
    // player faces.
    if (gmBossRectOverlapY(own, other, nullptr)) {
        gmBossRectOverlapX(own, other, &offset);
        po->vel.x = offset >= 0 ? v : -v;
    } else if (po->frameMove.x > 0) {
        po->vel.x = -v;
    } else if (po->frameMove.x < 0) {
        po->vel.x = v;
    } else {
        const FX32 bx = body != nullptr ? body->pos.x : po->pos.x;
        if (po->pos.x != bx)
            po->vel.x = po->pos.x < bx ? v : -v;
        else
            po->vel.x = (po->dispFlags & GM_DISP_MIRROR_X) ? v : -v;
    }
    po->vel.y = -4 * kPx;
    // A homing rebound locks control for longer, 12 against 8, while the ordinary one sets a
    // landing timer as well.
    if (homing) {
        p->ctrlLockTimer = 12 * kPx;
    } else {
        p->ctrlLockTimer = 8 * kPx;
        p->landTimer = 10 * kPx;
    }
    p->plyFlags |= GM_PLY_FLAG_AIR_LOCKED;
}
