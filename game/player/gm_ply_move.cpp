// The player's movement: the ground and air movers (normal, forced-speed and
// mine cart), rolling friction, the angle step, the landing, the cart and
// special-stage move steps, and the post-state slot that runs what the
// state's attribute row chooses.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_local.h"
#include "game/player/gm_ply_table.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"

namespace {

constexpr FX32 kPixel = 4096;
constexpr int32_t kStickSpan = 8192;   // the stick share that gives the full top speed
constexpr int32_t kFadeFactor = 3968;  // the fade leaves 1/32 of the acceleration at the limit
constexpr FX32 kForcedRaise = 1024;
constexpr FX32 kForcedRunLow = 34406;  // 8.4 to 8.7 pixels a frame
constexpr FX32 kForcedRunHigh = 35635;
constexpr FX32 kForcedLimit = 0x9800;
constexpr FX32 kForcedCarryRaise = 0x2000;
constexpr FX32 kForcedRightMargin = 8192;
constexpr FX32 kForcedFloorMargin = 4096;
constexpr FX32 kCartAirPush = 0x6000;
constexpr FX32 kCartUphillFloor = 0xA000;  // 10 pixels a frame
constexpr int32_t kCartSlopeMin = 256;
constexpr int32_t kUprightStep = 512;
constexpr int32_t kTiltStep = 1024;
constexpr FX32 kDepthReturn = 4 * kPixel;
constexpr FX32 kDepthSpeedReturn = 512;
constexpr int64_t kForcedViewBehind = 1008;  // pixels
constexpr int64_t kForcedViewAhead = 16;

GM_PLY_WORK* work(GM_OBJ_WORK* player) { return gmPlyWork(player); }

bool inCart(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_IN_CART) != 0; }
bool forcedSpeed(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_MIN_SPEED) != 0; }
bool underWater(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_UNDER_WATER) != 0; }
bool specialStage() { return (gsGameStatus.statusFlag & GS_STATUS_SPECIAL_STAGE) != 0; }
bool facingLeft(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MIRROR_X) != 0; }
bool onGround(const GM_OBJ_WORK* obj) { return (obj->moveFlags & GM_MOVE_ON_GROUND) != 0; }

FX32 magnitude(FX32 v) { return v < 0 ? -v : v; }
FX32 clampTo(FX32 v, FX32 limit) { return v > limit ? limit : (v < -limit ? -limit : v); }
// sin(angle) x value with the product in 64 bits.
FX32 sinTimes(uint16_t angle, FX32 value) { return gsFxMul(gsFxSin(angle), value); }
FX32 cosTimes(uint16_t angle, FX32 value) { return gsFxMul(gsFxCos(angle), value); }

// Which way the stick or pad steers this frame.
struct Steer {
    bool right;
    bool left;
};
Steer steer(GM_OBJ_WORK* player) {
    return Steer{gmPlyIsRightHeld(player) != 0, gmPlyIsLeftHeld(player) != 0};
}

// The ground limit from the top speed: scaled by the stick while a direction
// is held, eased down by the friction when it falls below the current limit,
// then raised on a downhill slope (the raise is not kept in speedLimit).
FX32 groundLimit(GM_PLY_WORK* p, const Steer& s, FX32 top, FX32 friction) {
    GM_OBJ_WORK* obj = &p->obj;
    FX32 limit = top;
    if (s.right || s.left) {
        const int64_t share = std::min<int64_t>(std::llabs(p->analogX[1]), kStickSpan);
        limit = static_cast<FX32>(int64_t{top} * share / kStickSpan);
    }
    if (limit < p->speedLimit) {
        limit = p->speedLimit - friction;
        if (limit < 0)
            limit = 0;
    }
    p->speedLimit = limit;
    if (obj->angle.z != 0) {
        const FX32 raise = sinTimes(obj->angle.z, p->slopeGain);
        if (raise > 0)
            limit += raise;
    }
    return limit;
}

// A speed gained from a slope, a spring or a landing stays the limit until
// the player drops below it. True when the carried speed is the limit.
bool applyCarry(GM_PLY_WORK* p, FX32 speed, FX32* limit) {
    const FX32 size = magnitude(speed);
    if (p->carrySpeed < *limit || size < *limit)
        return false;
    if (size < p->carrySpeed)
        p->carrySpeed = size;
    *limit = p->carrySpeed;
    return true;
}

}  // namespace

// The acceleration above a fade start F shrinks toward 1/32 of itself at
// the limit. A limit at or below F (the stick eased it there) takes the
// full fade, as one at F does, so the fade never amplifies.
int32_t gmPlyFadeAccel(int32_t accel, FX32 speed, FX32 fadeStart, FX32 limit) {
    const FX32 size = magnitude(speed);
    if (size <= fadeStart)
        return accel;
    int64_t g = kFadeFactor;
    if (limit > fadeStart) {
        const int64_t ratio = std::min<int64_t>(4096, gsFxDiv(size - fadeStart, limit - fadeStart));
        g = ratio * kFadeFactor / 4096;
    }
    // The reduced acceleration itself is truncated toward zero.
    return static_cast<int32_t>(int64_t{accel} * (4096 - g) / 4096);
}

namespace {

// Steps 4 and 5 of both ground movers: accelerate toward the held direction
// (braking first against it), or without input clamp, and slow down unless
// the ground is steep.
void groundInput(GM_PLY_WORK* p, const Steer& s, int32_t accel, int32_t friction, FX32 limit) {
    GM_OBJ_WORK* obj = &p->obj;
    if (s.right) {
        if (obj->groundSpeed < 0)
            obj->groundSpeed = objDecayFx(obj->groundSpeed, friction);
        obj->groundSpeed = objAccelFx(obj->groundSpeed, accel, limit);
        return;
    }
    if (s.left) {
        if (obj->groundSpeed > 0)
            obj->groundSpeed = objDecayFx(obj->groundSpeed, friction);
        obj->groundSpeed = objAccelFx(obj->groundSpeed, -accel, limit);
        return;
    }
    obj->vel.x = clampTo(obj->vel.x, limit);
    obj->groundSpeed = clampTo(obj->groundSpeed, limit);
    p->reactCounter = 0;
    const uint16_t steep = static_cast<uint16_t>((obj->angle.z + 0x2000) & 0xFF00);
    if (steep <= 0x4000)
        obj->groundSpeed = objDecayFx(obj->groundSpeed, friction);
    if (forcedSpeed(p) && !facingLeft(obj) && p->stateId == GM_PLY_ST_WALK) {
        FX32 floor = p->minSpeed - kForcedFloorMargin;
        if (floor < 0)
            floor = 0;
        if (obj->groundSpeed < floor)
            obj->groundSpeed = floor;
    }
}

void normalGroundMove(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    const Steer s = steer(obj);
    int32_t a = p->accel;
    int32_t f = p->decel;
    FX32 limit = groundLimit(p, s, p->topSpeed, f);
    if (p->noDragTimer != 0)
        f = 0;
    else
        a = gmPlyFadeAccel(a, obj->groundSpeed, p->speed40, limit);
    if (underWater(p)) {
        a >>= 1;
        f >>= 1;
    }
    applyCarry(p, obj->groundSpeed, &limit);
    if (forcedSpeed(p) && s.right && limit > p->minSpeed + kForcedRightMargin)
        limit = p->minSpeed + kForcedRightMargin;
    groundInput(p, s, a, f, limit);
}

void forcedGroundMove(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    const Steer s = steer(obj);
    int32_t a = p->accel;
    int32_t f = p->decel;
    if (s.right) {
        if (obj->groundSpeed <= p->speed40)
            a >>= 2;
        if (obj->groundSpeed < p->minSpeed + kForcedRaise)
            obj->groundSpeed = p->minSpeed + kForcedRaise;
        if (obj->groundSpeed < kForcedRunLow)
            obj->groundSpeed = kForcedRunLow;
        if (obj->groundSpeed > kForcedRunHigh)
            obj->groundSpeed = kForcedRunHigh;
    }
    FX32 limit = groundLimit(p, s, kForcedLimit, f);
    a = gmPlyFadeAccel(a, obj->groundSpeed, p->speed40, limit);
    if (underWater(p)) {
        a >>= 1;
        f >>= 1;
    }
    // A carried speed keeps a margin above itself in these sections.
    if (applyCarry(p, obj->groundSpeed, &limit))
        limit = p->carrySpeed + kForcedCarryRaise;
    groundInput(p, s, a, f, limit);
}

void cartGroundMove(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    int32_t a = p->accel;
    if (underWater(p))
        a >>= 1;
    FX32 limit = p->topSpeed;
    const FX32 raise = sinTimes(obj->angle.z, p->slopeGain);
    if (raise > 0)
        limit += raise;
    applyCarry(p, obj->groundSpeed, &limit);
    // The cart drives on by itself.
    if (obj->groundSpeed < limit) {
        obj->groundSpeed = objAccelFx(obj->groundSpeed, a, limit);
    } else {
        obj->vel.x = clampTo(obj->vel.x, limit);
        obj->groundSpeed = clampTo(obj->groundSpeed, limit);
    }
}

// The air drag and acceleration of this frame, shared by the air movers.
struct AirRates {
    int32_t accel;
    int32_t drag;
    FX32 top;
};
AirRates airRates(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    AirRates r{p->airAccel, p->airDecel, p->airTopSpeed};
    const uint16_t body = obj->angle.z;
    if ((static_cast<uint16_t>(body + 0x2000) & 0xC000) != 0 || body == 0xE000)
        r.drag >>= 2;
    if (p->noDragTimer != 0) {
        r.drag = 0;
        r.accel >>= 2;
    } else {
        r.accel = gmPlyFadeAccel(r.accel, obj->vel.x, p->speed30, r.top);
    }
    if (underWater(p)) {
        r.accel >>= 1;
        r.drag >>= 1;
    }
    return r;
}

void normalAirMove(GM_PLY_WORK* p, bool forced) {
    GM_OBJ_WORK* obj = &p->obj;
    p->carrySpeed = 0;
    const Steer s = steer(obj);
    AirRates r = airRates(p);
    if (s.right || s.left) {
        const int sign = s.right ? 1 : -1;
        if (forced && s.right)
            r.accel = 0;
        if (sign * obj->vel.x < 0)
            obj->vel.x = objDecayFx(obj->vel.x, r.drag);
        // In a forced-speed section the ground speed brakes only against
        // the held direction.
        if (!forced || sign * obj->groundSpeed < 0)
            obj->groundSpeed = objDecayFx(obj->groundSpeed, p->airDecel);
        obj->vel.x = objAccelFx(obj->vel.x, sign * r.accel, r.top);
        return;
    }
    obj->vel.x = clampTo(obj->vel.x, r.top);
    obj->groundSpeed = clampTo(obj->groundSpeed, r.top);
    p->reactCounter = 0;
    obj->vel.x = objDecayFx(obj->vel.x, r.drag);
    obj->groundSpeed = objDecayFx(obj->groundSpeed, p->airDecel);
}

FX32 threeQuarters(FX32 v) { return (v >> 1) + (v >> 2); }

void cartAirMove(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    const AirRates r = airRates(p);
    if (p->plyFlags3 & GM_PLY_FLAG3_CART_CREST) {
        obj->vel.x = clampTo(obj->vel.x, r.top);
        obj->groundSpeed = clampTo(obj->groundSpeed, r.top);
        obj->vel.x = objDecayFx(obj->vel.x, threeQuarters(r.drag));
        obj->groundSpeed = objDecayFx(obj->groundSpeed, threeQuarters(p->airDecel));
        return;
    }
    const FX32 before = obj->vel.x;
    if (obj->vel.x > kCartAirPush) {
        obj->vel.x = objDecayFx(obj->vel.x, r.drag);
        obj->groundSpeed = objDecayFx(obj->groundSpeed, p->airDecel);
    }
    // The cart is pushed forward in the air, but the drag never takes it
    // below the push speed.
    if (obj->vel.x < kCartAirPush) {
        if (before >= kCartAirPush)
            obj->vel.x = kCartAirPush;
        else
            obj->vel.x = objAccelFx(obj->vel.x, r.accel, r.top);
    }
}

// The forced speed of a scrolling section, while the player is inside the
// view's band.
void applyForcedSpeed(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (!forcedSpeed(p) || (p->plyFlags & GM_PLY_FLAG_DEAD))
        return;
    const int64_t x = obj->pos.x;
    const int64_t origin = gmObjSys.camPos.x;
    if (x <= origin - kForcedViewBehind * kPixel || x > origin + kForcedViewAhead * kPixel)
        return;
    if (!onGround(obj)) {
        if (obj->vel.x < p->minSpeed)
            obj->vel.x = p->minSpeed;
        if (facingLeft(obj))
            gmPlyStartBodyTurn(obj);
        return;
    }
    if (obj->groundSpeed < p->minSpeed)
        obj->groundSpeed = p->minSpeed;
    if (p->stateId >= GM_PLY_ST_LOOKUP_START && p->stateId <= GM_PLY_ST_LOOKUP_END)
        gmPlyChangeStateAndEnter(obj, GM_PLY_ST_STAND);
    if (!facingLeft(obj))
        return;
    if (p->stateId == GM_PLY_ST_ROLL) {
        gmPlyTurnAround(obj);
        gmPlyChangeStateAndEnter(obj, GM_PLY_ST_STAND);
    } else if (p->stateId >= GM_PLY_ST_CROUCH_START && p->stateId <= GM_PLY_ST_CROUCH_END) {
        gmPlyStartBodyTurn(obj);
    } else {
        gmPlyChangeStateAndEnter(obj, GM_PLY_ST_TURN);
    }
}

// The slope accelerations of the two player move steps (the object system's
// standard step otherwise).
// The maze ball: weaker on slopes at low speed, stronger when fast, and it
// stops on flat ground.
void specialSlope(GM_OBJ_WORK* obj) {
    const int16_t tilt = static_cast<int16_t>(obj->angle.z);
    if (std::abs(int32_t{tilt}) < obj->groundMode) {
        obj->groundSpeed = 0;
        return;
    }
    FX32 factor = obj->slopeFactor;
    const FX32 size = magnitude(obj->groundSpeed);
    if (size <= 8191)
        factor >>= 1;
    else if (size > 0x3FFF)
        factor *= 2;
    obj->groundSpeed =
        objAccelFx(obj->groundSpeed, sinTimes(obj->angle.z, factor), obj->speedLimit);
}

// The cart: stronger when fast and against the motion, never weaker than
// 256, and uphill it never drops below 10 pixels a frame.
void cartSlope(GM_OBJ_WORK* obj) {
    FX32 factor = obj->slopeFactor;
    if (magnitude(obj->groundSpeed) > 0x3FFF)
        factor *= 2;
    FX32 a = sinTimes(obj->angle.z, factor);
    if ((a < 0 && obj->groundSpeed > 0) || (a > 0 && obj->groundSpeed < 0))
        a *= 2;
    const FX32 slopeSign = sinTimes(obj->angle.z, 4096);
    if (slopeSign > 0 && a < kCartSlopeMin)
        a = kCartSlopeMin;
    else if (slopeSign < 0 && a > -kCartSlopeMin)
        a = -kCartSlopeMin;
    obj->groundSpeed = objAccelFx(obj->groundSpeed, a, obj->speedLimit);
    if (a < 0 && obj->groundSpeed < kCartUphillFloor)
        obj->groundSpeed = kCartUphillFloor;
}

}  // namespace

// ---- the movers the attribute rows choose ----

void gmPlyGroundMove(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = work(player);
    if (forcedSpeed(p))
        forcedGroundMove(p);
    else if (inCart(p))
        cartGroundMove(p);
    else
        normalGroundMove(p);
}

void gmPlyAirMove(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = work(player);
    if (p->plyFlags & GM_PLY_FLAG_AIR_LOCKED)
        return;
    if (forcedSpeed(p))
        normalAirMove(p, true);
    else if (inCart(p))
        cartAirMove(p);
    else
        normalAirMove(p, false);
}

void gmPlyRollFriction(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = work(player);
    gmPlyAccelLimitByKind(player);
    if (p->noDragTimer != 0)
        return;
    const Steer s = steer(player);
    const bool withMotion =
        (s.right && player->groundSpeed > 0) || (s.left && player->groundSpeed < 0);
    player->groundSpeed =
        objDecayFx(player->groundSpeed, withMotion ? p->rollDecel / 2 : p->rollDecel * 2);
}

void gmPlyForceRollMove(GM_OBJ_WORK*) {}

void gmPlyAngleStep(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = work(player);
    uint16_t upright = 0;
    if (inCart(p) || specialStage())
        upright = static_cast<uint16_t>(p->cartTilt - player->moveAngle);
    player->angle.z = objApproachAngle(player->angle.z, upright, kUprightStep);
    if (p->plyFlags2 & GM_PLY_FLAG2_CART_TRANSFORM)
        return;
    player->pos.z = objDecayFx(player->pos.z, kDepthReturn) & ~0xFFF;
    player->vel.z = objDecayFx(player->vel.z, kDepthSpeedReturn);
    player->angle.x = objApproachAngle(player->angle.x, 0, kTiltStep);
}

void gmPlySpecialMoveStep(GM_OBJ_WORK* player) {
    // The ball keeps the slope at rest too, as at its creation: a state
    // reset sets the at-rest bit again, and a ball stopped on a tilted floor
    // (after a bounce, or when the maze was level) would never roll off.
    player->moveFlags &= ~GM_MOVE_SLOPE_NOT_AT_REST;
    objMoveStepWith(player, specialSlope, static_cast<uint16_t>(work(player)->cartTilt));
}

void gmPlyCartMoveStep(GM_OBJ_WORK* player) {
    objMoveStepWith(player, cartSlope, gmMainWork.stageAngle);
}

// ---- the landing ----

void gmPlyLand(GM_OBJ_WORK* player, int32_t mode) {
    GM_PLY_WORK* p = work(player);
    const uint16_t angle = static_cast<uint16_t>(mode);
    gmPlySetPhysics(player);
    p->plyFlags2 &= ~GM_PLY_FLAG2_CART_SPRING;
    p->plyFlags3 &= ~(0x20u | 0x100u);
    p->plyFlags &= ~(GM_PLY_FLAG_AIR_LOCKED | GM_PLY_FLAG_AIR_ACTION);
    player->dispFlags &= ~GM_DISP_HIDDEN;
    player->moveFlags =
        (player->moveFlags & ~(GM_MOVE_IN_AIR | GM_MOVE_NO_GROUND_SPEED)) | GM_MOVE_GRAVITY;
    p->ctrlLockTimer = 0;
    p->enemyChain = 0;

    if (!(p->plyFlags2 & GM_PLY_FLAG2_LAND_REQUEST) && (player->landFlags & 0x1))
        player->angle.z = 0;

    const uint16_t world = inCart(p) ? gmMainWork.stageAngle : 0;
    if (angle == 0) {
        if (magnitude(player->groundSpeed) < magnitude(player->vel.x))
            player->groundSpeed = player->vel.x;
        uint16_t g = player->angle.z;
        if (inCart(p))
            g = static_cast<uint16_t>(player->moveAngle + player->angle.z - world);
        player->groundSpeed += sinTimes(g, magnitude(player->vel.x));
    } else {
        const uint16_t a = static_cast<uint16_t>(angle - world);
        FX32 mx = player->frameMove.x;
        FX32 my = player->frameMove.y;
        if (inCart(p) && (p->plyFlags3 & GM_PLY_FLAG3_CART_CREST)) {
            mx >>= 1;
            my >>= 1;
        }
        player->groundSpeed += cosTimes(a, mx) + sinTimes(a, my);
        if (player->moveAngle >= 0x6001 && player->moveAngle <= 0x9FFF)
            player->groundSpeed = -player->groundSpeed;
    }

    p->plyFlags3 &= ~GM_PLY_FLAG3_CART_CREST;
    const FX32 size = magnitude(player->groundSpeed);
    p->carrySpeed = size < player->speedLimit ? size : player->speedLimit;
    player->vel.x = 0;
    player->vel.y = 0;
    if (angle != 0)
        player->angle.z = angle;
    player->angle.x = 0;
    if (inCart(p))
        player->moveFlags &= ~GM_MOVE_NO_WALL_STOP;
}

// ---- the post-state slot ----

void gmPlyStateDispatch(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = work(player);
    const uint32_t bits = gmPlyStateRow(p->stateAttrTable, p->stateId).moveBits;
    if (bits & GM_PLY_ATTR_GROUND_MOVER)
        gmPlyGroundMove(player);
    if (bits & GM_PLY_ATTR_AIR_MOVER)
        gmPlyAirMove(player);
    if (p->ctrlLockTimer != 0) {
        p->ctrlLockTimer = objTimerDown(p->ctrlLockTimer);
        if (p->ctrlLockTimer == 0)
            p->plyFlags &= ~GM_PLY_FLAG_AIR_LOCKED;
    }
    if (bits & GM_PLY_ATTR_ROLL_FRICTION)
        gmPlyRollFriction(player);
    if (bits & GM_PLY_ATTR_FORCE_ROLL)
        gmPlyForceRollMove(player);
    if (bits & GM_PLY_ATTR_ANGLE_STEP)
        gmPlyAngleStep(player);
    applyForcedSpeed(p);
    if (inCart(p))
        gmPlyCartMoveStep(player);
    else if (specialStage() && !(p->plyFlags & GM_PLY_FLAG_CLEAR_DEMO))
        gmPlySpecialMoveStep(player);
    else
        objMoveStep(player);
}
