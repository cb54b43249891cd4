// The rolling gear: its set-up and settling on the rail, the one step that
// moves and turns it between home and limit, the carry of the player on or
// against it, and its states from the ride through the crank of a wheel to
// the unwinding and the way home.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_gear.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_math.h"

namespace {

constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr uint32_t kDispFlags = 0x1000100;  // the turn matrix, no own rotation
constexpr uint32_t kMoveSet = 0x2C0;        // ground motion, gravity, no object blocks
// Timers hold frames times 4096, the same scale as the frame step, so a step of 4096 takes off
// exactly one frame: 180 * 4096 lasts 180 frames at normal speed.
constexpr FX32 kRideFrames = 180 * 4096;
constexpr FX32 kWaitFrames = 60 * 4096;
constexpr FX32 kOneFrame = 4096;
constexpr FX32 kMaxHomeSpeed = 4 * kPx;
constexpr FX32 kCrankSpeed = 4 * kPx;
// Compared with the highest speed of one way home. From rest that speed grows by 512 a frame at
// normal speed, so 0x3800 (14336) needs 28 frames of free rolling.
constexpr int32_t kShakeSpeed = 0x3800;
constexpr FX32 kShakeFrames = 16 * 4096;
constexpr int32_t kFinishedTurn = 1365;  // the model turned by 2730, half a tooth
constexpr uint32_t kRectFlagsClear = 0x10300;
constexpr float kPulseFrames = 60.0f;
constexpr uint16_t kPlayerClass = 1;

GM_GMK_GEAR_WORK* work(GM_OBJ_WORK* obj) { return gmGmkGearWork(obj); }
GM_PLY_WORK* ply(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_PLY_WORK*>(obj); }

FX32 frameStep() { return gmObjSys.frameStep; }

void disable(GM_HIT_RECT& r) { r.flags |= GM_RECT_DISABLED; }
void enable(GM_HIT_RECT& r) { r.flags &= ~GM_RECT_DISABLED; }
bool disabled(const GM_HIT_RECT& r) { return (r.flags & GM_RECT_DISABLED) != 0; }

// 1 frame when the sensor is disabled, else 0.
void sensorTimerFromSensor(GM_GMK_GEAR_WORK* w) {
    // A disabled sensor must get a timer above 0, since runSensorTimer returns at once on 0 and
    // would leave it off.
    w->sensorTimer = disabled(w->gmk.com.rectTouch) ? kOneFrame : 0;
}

// The sensor timer of idle, home, coast and unwind: at 0 the boxes are on
// again (in unwind the sensor only).
void runSensorTimer(GM_GMK_GEAR_WORK* w, bool sensorOnly) {
    // 0 means that no timer is running, not that one has just run out.
    if (w->sensorTimer == 0)
        return;
    w->sensorTimer -= frameStep();
    if (w->sensorTimer > 0)
        return;
    w->sensorTimer = 0;
    enable(w->gmk.com.rectTouch);
    // The unwinding gear keeps its first box off, so that the attack box of the wheel cannot
    // engage it again.
    if (!sensorOnly)
        enable(w->gmk.com.rectDef);
}

void speedsZero(GM_OBJ_WORK* obj) {
    obj->vel = GM_OBJ_VEC{};
    obj->frameMove = GM_OBJ_VEC{};
    obj->groundSpeed = 0;
}

// The coordinate along the rail and its spawn and limit values.
FX32 along(const GM_GMK_GEAR_WORK* w, const GM_OBJ_WORK* obj) {
    // Positions, home and limit must be read on the same axis: y on a vertical rail, x otherwise.
    // Step and the states subtract and compare them directly.
    return gmGmkGearVertical(w) ? obj->pos.y : obj->pos.x;
}
FX32 home(const GM_GMK_GEAR_WORK* w) {
    return gmGmkGearVertical(w) ? w->gmk.com.spawnY : w->gmk.com.spawnX;
}
FX32 limit(const GM_GMK_GEAR_WORK* w) { return gmGmkGearVertical(w) ? w->limitY : w->limitX; }

// The step argument that gives a ground speed a along the rail.
FX32 stepFor(const GM_GMK_GEAR_WORK* w, FX32 a) { return gmGmkGearVertical(w) ? -a : a; }

// The tilt falls toward 0 by 64 a frame at normal speed.
void tiltDown(GM_GMK_GEAR_WORK* w) {
    // With a frame step of 4096 a tilt of 100 goes to 36 and then to 0. The last part is cut to 0
    // so that the tilt cannot swing over to the other sign.
    const int32_t d = 64 * frameStep() / 4096;
    int32_t t = w->tilt;
    if (t > 0)
        t = t > d ? t - d : 0;
    else if (t < 0)
        t = -t > d ? t + d : 0;
    w->tilt = static_cast<int16_t>(t);
}

// Drops the gear's own link only; the holder field of the player is not touched here.
void forgetRider(GM_GMK_GEAR_WORK* w) { w->gmk.com.attachObj = nullptr; }

GM_OBJ_WORK* rider(GM_GMK_GEAR_WORK* w) { return w->gmk.com.attachObj; }

// A rider that is held by this gear.
bool heldByMe(GM_OBJ_WORK* gear, GM_OBJ_WORK* p) {
    // The category is tested before the cast, because only a player object has the holder field
    // that is read after it.
    return p != nullptr && p->category == kPlayerClass && ply(p)->holder == gear;
}

// 8d: no wheel (or its link lost) — the rider is let go and the gear is done.
void noWheel(GM_OBJ_WORK* gear, bool noRangeCheckOff) {
    GM_GMK_GEAR_WORK* w = work(gear);
    gear->objFlags |= GM_OBJ_NO_HIT_RECTS;
    if (noRangeCheckOff)
        gear->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
    gear->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    w->gmk.com.eneFlag |= GM_ENE_RELEASE_PLAIN;
    forgetRider(w);
    gear->stateProc = gmGmkGearDone;
}

// Leaves the ride timer as it stands, so the coast counts down what the ride left of it. The
// sensor timer of one frame brings both boxes back, which lets a player mount the gear while it
// still rolls.
void setCoast(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = work(gear);
    gear->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    forgetRider(w);
    w->sensorTimer = kOneFrame;
    gear->stateProc = gmGmkGearCoast;
}

}  // namespace

// The sensor goes off while somebody rides, but the first box must be on: through it the gear
// learns its limit from the stop mark and its wheel from the wheel's attack box.
void gmGmkGearStartRide(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = work(gear);
    gear->userFlags &= ~GM_GMK_GEAR_CRANKING;
    disable(w->gmk.com.rectTouch);
    enable(w->gmk.com.rectDef);
    gear->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    gear->moveFlags &= ~GM_MOVE_NO_POST;
    w->rideTimer = kRideFrames;
    gear->stateProc = gmGmkGearRide;
}

// Must run while the rider is still linked, as the rocking starts from the rider's ground speed;
// without a rider it starts from 0. The hit boxes stay off for the whole wound state.
void gmGmkGearSetWound(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = work(gear);
    GM_OBJ_WORK* p = rider(w);
    gear->objFlags |= GM_OBJ_NO_HIT_RECTS;
    gear->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    gear->userFlags = (gear->userFlags & ~GM_GMK_GEAR_CRANKING) | GM_GMK_GEAR_WOUND;
    w->woundCounter = 0;
    w->rockSpeed = p != nullptr ? p->groundSpeed : 0;
    gear->work1 = w->rockSpeed;
    w->woundSub = 0;
    gear->work0 = 0;
    gear->stateProc = gmGmkGearWound;
}

// Takes back the flags that the wound and waiting states set, so that the gear collides and can be
// ridden again. Only the first box stays off, until a new ride or the idle state enables it.
void gmGmkGearSetUnwind(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = work(gear);
    gear->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    gear->moveFlags &= ~(GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN);
    w->gmk.com.eneFlag &= ~GM_ENE_RELEASE_MASK;
    gear->userFlags &= ~GM_GMK_GEAR_CRANKING;
    disable(w->gmk.com.rectDef);
    sensorTimerFromSensor(w);
    gear->stateProc = gmGmkGearUnwind;
}

namespace {

// The two hit-registration runs of the settling go through the default
// terrain hook of the object system.
void collideOnce(GM_OBJ_WORK* obj) {
    if (gmObjSys.hookCollide != nullptr)
        gmObjSys.hookCollide(obj);
}

// Finds the resting place with two short collision runs: one presses the gear onto the rail, the
// other moves it half a pixel away from the limit, against a wall behind it. Speeds are cleared
// after each run so that no probe motion is left over.
void settle(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = work(gear);
    const bool vert = gmGmkGearVertical(w);
    const bool low = gmGmkGearLimitLow(w);
    constexpr FX32 kHalf = kPx / 2;
    gear->prevPos = gear->pos;
    gear->moveFlags |= GM_MOVE_ON_GROUND;
    if (vert) {
        // The previous position lies half a pixel before the spawn point and the new one half a
        // pixel behind it, so the run covers one pixel toward the rail. A vertical rail is sought
        // toward larger x, a horizontal one downward.
        gear->prevPos.x = gear->pos.x - kHalf;
        gear->pos.x += kHalf;
        gear->moveFlags &= ~GM_MOVE_GRAVITY;
        gear->userFlags |= GM_GMK_GEAR_VERTICAL;
        // A quarter of the 65536 turn. Gravity is off for a vertical rail, because it would pull
        // along the rail and not onto it.
        gear->angle.z = 0x4000;
        gear->frameMove.x = gear->vel.x = kPx;
    } else {
        gear->prevPos.y = gear->pos.y - kHalf;
        gear->pos.y += kHalf;
        gear->userFlags &= ~GM_GMK_GEAR_VERTICAL;
        gear->frameMove.y = gear->vel.y = kPx;
    }
    collideOnce(gear);
    const GM_OBJ_VEC s = gear->pos;
    gear->prevPos = s;
    gear->moveFlags |= GM_MOVE_ON_GROUND;
    speedsZero(gear);
    FX32* prev = vert ? &gear->prevPos.y : &gear->prevPos.x;
    FX32* move = vert ? &gear->frameMove.y : &gear->frameMove.x;
    FX32* vel = vert ? &gear->vel.y : &gear->vel.x;
    const FX32 at = vert ? s.y : s.x;
    if (low) {
        *prev = at - kHalf;
        // With the limit at the low end the probe moves toward larger coordinates. Mirroring makes
        // that side the back, so the one test for a wall behind serves both directions; the flag
        // is cleared again after the run.
        gear->dispFlags |= GM_DISP_MIRROR_X;
        *move = *vel = kHalf;
    } else {
        *prev = at + kHalf;
        *move = *vel = -kHalf;
    }
    collideOnce(gear);
    // Without a wall behind it the gear returns to the place found by the first run.
    if (!(gear->moveFlags & GM_MOVE_WALL_BACK))
        gear->pos = s;
    // Until a stop mark reports its place, the limit is the far end of the number range on the
    // limit's side, so the gear is not stopped before it has met its mark.
    w->limitX = w->limitY = low ? 0 : 0x7FFFFFFF;
    gear->dispFlags &= ~GM_DISP_MIRROR_X;
    gear->prevPos = gear->pos;
    gear->moveFlags |= GM_MOVE_ON_GROUND;
    speedsZero(gear);
}

// The first box deals no damage and only receives. Its immunity 0xFFF7 leaves out the single bit
// 0x8, which is the attack kind that the stop mark and the wheel carry. The sensor is a small box
// above the centre, 32 wide and 24 high.
void setBoxes(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = work(gear);
    GM_HIT_RECT& first = w->gmk.com.rectDef;
    objHitRectSet3D(&first, -80, -80, -16, 80, 80, 16);
    first.atkPower = 0;
    first.defPower = 0;
    first.atkBits = 0;
    first.immuneBits = 0xFFF7;
    first.flags &= ~kRectFlagsClear;
    first.flags |= GM_RECT_STAYS | GM_RECT_ACTIVE;
    first.onDefend = gmGmkGearOnHit;
    gmGmkSetContactBox(&w->gmk.com.rectTouch, -16, -72, 16, -48, gmGmkGearOnRide, false);
}

// A rolling gear made finished by its stop mark: half a tooth turned, no
// boxes, done.
void finishedSetup(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = work(gear);
    // Both angles get the same value, so no turn is seen. The matrix set here equals the one that
    // the done state builds from tilt 0 and twice the angle, 2730.
    w->turnAngle = w->prevTurnAngle = kFinishedTurn;
    if (gear->model != nullptr)
        zuMakeRotateZMatrix(&gear->model->matB, static_cast<ANGLE16>(2 * kFinishedTurn));
    gear->objFlags |= GM_OBJ_NO_HIT_RECTS;
    gear->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    w->gmk.com.eneFlag |= GM_ENE_RELEASE_PLAIN;
    forgetRider(w);
    gear->stateProc = gmGmkGearDone;
}

// d = the drive toward target by step, not beyond it (a speed beyond it is
// left alone).
FX32 driveToward(FX32 v, FX32 target, FX32 step) {
    // With target 1000 and step 256 a speed of 900 becomes 1000, while 1200 stays 1200. A negative
    // target mirrors this.
    if (target > 0)
        return v >= target ? v : (v + step > target ? target : v + step);
    return v <= target ? v : (v - step < target ? target : v - step);
}

bool holdsTowardLimit(GM_GMK_GEAR_WORK* w, GM_OBJ_WORK* p) {
    return gmGmkGearVertical(w) ? gmPlyIsRightHeld(p) != 0 : gmPlyIsLeftHeld(p) != 0;
}

}  // namespace

// A nonzero extra makes the gear finished: it takes its boxes and flags but is not settled on the
// rail and gets no limit. Otherwise it is settled first and then goes idle, since idle clears the
// speeds once more.
void gmGmkGearRollSetup(GM_OBJ_WORK* gear, int32_t extra) {
    GM_GMK_GEAR_WORK* w = work(gear);
    GM_OBJ_COLL_BLOCK& b = w->gmk.com.collBlock;
    gear->drawProc = gmGmkGearDraw;
    b.cells = gmGmkGearData.member[16];
    b.cellAngles = gmGmkGearData.member[17];
    gear->objFlags &= ~GM_OBJ_COLL_LAYER1;
    gear->dispFlags |= kDispFlags;
    gear->moveFlags &= ~GM_MOVE_NO_TERRAIN;
    gear->moveFlags |= kMoveSet;
    if (gmGmkGearFlags(w) & 0x8)
        gear->userFlags |= GM_GMK_GEAR_SLOW;
    setBoxes(gear);
    objSetProbeBox(gear, -8, -8, 8, 8);
    if (extra != 0) {
        finishedSetup(gear);
        return;
    }
    settle(gear);
    gmGmkGearSetIdle(gear);
}

void gmGmkGearDraw(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = work(gear);
    objDrawStandard(gear);
    if (gear->model == nullptr)
        return;
    // The second and third model lie at their own depths. Only the first model is turned by the
    // states, so its matrix is copied at each draw; the position is offset in a copy and the gear
    // stays where it is.
    const struct {
        GM_OBJ_MODEL* model;
        FX32 dz;
    } layers[] = {{&w->second, 192 * kPx}, {&w->third, 128 * kPx}};
    for (const auto& l : layers) {
        l.model->matB = gear->model->matB;
        GM_OBJ_VEC at = gear->pos;
        at.z += l.dz;
        objDrawModel(&gear->scale, l.model, &at, &gear->angle, &gear->dispFlags);
    }
}

// An object that is not a rolling gear is never at a limit. The test includes the limit itself,
// because gmGmkGearStep shortens the last move to end exactly there.
int gmGmkGearAtLimit(GM_OBJ_WORK* obj) {
    GM_GMK_GEAR_WORK* w = gmGmkGearRolling(obj);
    if (w == nullptr)
        return 0;
    const FX32 c = along(w, obj);
    return (gmGmkGearLimitLow(w) ? c <= limit(w) : c >= limit(w)) ? 1 : 0;
}

// Starts the cranking for the wheel's hit routine. With the hit boxes off the wheel cannot engage
// the gear a second time. The crank state reads the wheel link, which gmGmkGearOnHit sets and not
// this function.
void gmGmkGearEngage(GM_OBJ_WORK* gear, int32_t dx, int32_t dy) {
    GM_GMK_GEAR_WORK* w = work(gear);
    gear->objFlags |= GM_OBJ_NO_HIT_RECTS;
    gear->userFlags |= GM_GMK_GEAR_CRANKING;
    GM_OBJ_WORK* p = rider(w);
    if (p != nullptr && p->category == kPlayerClass) {
        ply(p)->camTargetX = static_cast<int16_t>(ply(p)->camTargetX + dx);
        ply(p)->camTargetY = static_cast<int16_t>(ply(p)->camTargetY + dy);
    }
    gear->stateProc = gmGmkGearCrank;
}

// Sets only the ground speed and leaves the move itself to the object system. Positive steps go
// toward larger x, or toward smaller y on a vertical rail. The move is cut to the way left: at
// 5000 with a low limit of 2000, a step of -4000 on a horizontal rail gives -3000.
void gmGmkGearStep(FX32 step, GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = work(gear);
    const bool vert = gmGmkGearVertical(w);
    // The sums are made in 64 bits, because the limit can be 0x7FFFFFFF and the distance to it
    // would overflow from a negative position.
    int64_t a = vert ? -static_cast<int64_t>(step) : step;
    const int64_t c = along(w, gear);
    const int64_t h = static_cast<int64_t>(home(w)) - c;
    const int64_t l = static_cast<int64_t>(limit(w)) - c;
    if (gmGmkGearLimitLow(w)) {
        if (a < 0)
            a = a < l ? l : a;
        else
            a = a > h ? h : a;
    } else {
        if (a <= 0)
            a = a < h ? h : a;
        else
            a = a > l ? l : a;
    }
    // A step of 0 takes the branch toward home, so a gear that lies beyond home gets a speed back
    // to it even then.
    gear->groundSpeed = static_cast<FX32>(a);
    // Gravity is off on a vertical rail; this pixel toward larger x presses the moving gear
    // against it instead.
    if (vert && a != 0)
        gear->vel.x += kPx;

    // Taken from the uncut step, so the gear goes on turning when it stands at its limit; this is
    // what winds the wheel. A step of 16384 gives -512, and the model turns by twice that, -1024
    // of 65536.
    w->turnStep = static_cast<int16_t>((-step) >> 5);
    w->prevTurnAngle = w->turnAngle;
    w->turnAngle = static_cast<uint16_t>(w->turnAngle + w->turnStep);
    if (gear->model != nullptr)
        zuMakeRotateZMatrix(&gear->model->matB, static_cast<ANGLE16>(w->tilt + 2 * w->turnAngle));
    // With a rider of its own the gear carries nobody through its collision block. Otherwise a
    // player standing on the block comes before one who only touches it, and a player held by
    // something is left alone.
    if (w->turnAngle == w->prevTurnAngle || rider(w) != nullptr)
        return;
    GM_OBJ_COLL_BLOCK& b = w->gmk.com.collBlock;
    GM_OBJ_WORK* p = b.rider != nullptr ? b.rider : b.toucher;
    if (p == nullptr || p->category != kPlayerClass || ply(p)->holder != nullptr)
        return;
    // The 16-bit difference survives the wrap of the angle: from 65500 to 20 it is 56 and not
    // -65480.
    const auto d = static_cast<int16_t>(w->turnAngle - w->prevTurnAngle);
    gmGmkGearCarry(p, gear, 2 * d);
}

// Turns the player's offset from the gear's centre by minus the angle and adds the difference to
// the player's push. With the player 80 above the centre, an angle of 1024 turns the offset from
// -90 to about -95.6 degrees, which moves the player some 7.8 to the left before the widening by
// 1.25.
void gmGmkGearCarry(GM_OBJ_WORK* player, GM_OBJ_WORK* gear, int32_t angle) {
    const FX32 exFx = player->pos.x - gear->pos.x;
    const FX32 eyFx = player->pos.y - gear->pos.y;
    const float ex = static_cast<float>(exFx) / 4096.0f;
    const float ey = static_cast<float>(eyFx) / 4096.0f;
    const float r = zuSqrtSigned(ex * ex + ey * ey);
    const auto e = static_cast<int32_t>(std::atan2(ey, ex) * 65536.0f / 6.2831855f);
    const auto turned = static_cast<ANGLE16>(static_cast<uint16_t>(e - angle));
    const auto x = static_cast<FX32>(r * zuCos(turned) * 4096.0f);
    const auto y = static_cast<FX32>(r * zuSin(turned) * 4096.0f);
    auto dX = static_cast<FX32>(std::lround(1.25 * static_cast<double>(x - exFx)));
    // The sideways push is at least 4096 either way. A smaller one goes right if it was positive
    // or the player runs right, and left otherwise, even when it was exactly 0.
    if (std::abs(dX) < 4096)
        dX = (dX > 0 || player->groundSpeed > 0) ? 4096 : -4096;
    const FX32 dY = y - eyFx;
    // A player standing on the gear gets the full push. What follows is for a player who stands on
    // nothing else and has this gear at the side.
    if (player->rideObj == gear) {
        player->push.x += dX;
        player->push.y += dY;
        return;
    }
    if (player->rideObj != nullptr || player->sideObj != gear)
        return;
    const FX32 gs = player->groundSpeed;
    const bool below = player->pos.y > gear->pos.y;
    // A player running faster than 0x8000 to the left below the centre, or to the right at or
    // above it, with the matching turn, only loses the ground and gets no push.
    if ((angle > 0 && gs < -0x8000 && below) || (angle < 0 && gs > 0x8000 && !below)) {
        player->moveFlags &= ~GM_MOVE_ON_GROUND;
        return;
    }
    const bool right = player->pos.x > gear->pos.x;
    // A player on the ground whose side of the gear and turn match, and who does not run toward
    // the gear, is pushed off with twice the sideways carry plus the gear's own move in this
    // frame.
    if ((player->moveFlags & GM_MOVE_ON_GROUND) &&
        ((angle < 0 && gs >= 0 && right) || (angle > 0 && gs <= 0 && !right))) {
        player->push.y += dY;
        player->push.x += 2 * (dX + gear->frameMove.x);
        player->moveFlags &= ~GM_MOVE_ON_GROUND;
    }
}

void gmGmkGearOnHit(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* gear = self->owner;
    GM_OBJ_WORK* by = other->owner;
    if (gear == nullptr || by == nullptr)
        return;
    GM_GMK_GEAR_WORK* w = work(gear);
    const uint16_t type = gmGmkGearType(by);
    // Both coordinates are stored, though only the one along the rail is read later. Objects of
    // other gear types change nothing.
    if (type == GM_GMK_GEAR_STOP) {
        w->limitX = by->pos.x;
        w->limitY = by->pos.y;
        w->stopMark = by;
    } else if (type == GM_GMK_GEAR_WHEEL) {
        w->wheel = by;
    }
}

// Puts a player on the gear. The player must be on the ground, not already held by this gear, not
// in one of the excluded states, and close to the middle.
void gmGmkGearOnRide(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* gear = self->owner;
    GM_OBJ_WORK* p = gmGmkContactPlayer(self, other);
    if (gear == nullptr || p == nullptr)
        return;
    GM_GMK_GEAR_WORK* w = work(gear);
    GM_PLY_WORK* pw = ply(p);
    if (!(p->moveFlags & GM_MOVE_ON_GROUND) || pw->holder == gear)
        return;
    if (pw->stateId == GM_PLY_ST_STAND || (pw->stateId >= 3 && pw->stateId <= 8))
        return;
    const int64_t d = static_cast<int64_t>(p->pos.x) - gear->pos.x;
    const int64_t before = static_cast<int64_t>(p->prevPos.x) - gear->pos.x;
    // A fast player can pass the middle between two frames. From 10 pixels left to 6 pixels right
    // the distance is over 4, but the change of side still counts.
    const bool crossed = (d >= 0) != (before >= 0);
    if (std::llabs(d) > 4 * kPx && !crossed)
        return;
    GM_ENE_HANG& hang = w->gmk.com.hang;
    // The rider hangs so that the bottom of the probe box is 64 pixels above the gear's centre:
    // with a bottom of 13 the offset is -77 pixels. The depth difference at mounting is kept.
    hang.offset = GM_OBJ_VEC{0, -(p->probeBox[3] * kPx) - 64 * kPx, p->pos.z - gear->pos.z};
    w->gmk.com.eneFlag &= ~GM_ENE_RELEASE_MASK;
    gmPlyRideGear(p, gear, (gmGmkGearFlags(w) & 0x4) ? 0 : 1);
    // The link must be set before the ride starts. At its first step the ride lets the gear coast
    // unless the linked player has this gear as holder.
    w->gmk.com.attachObj = p;
    gmGmkGearStartRide(gear);
}

void gmGmkGearSetIdle(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = work(gear);
    // While the sensor timer runs, the boxes are left to the idle state, which enables them when
    // it ends. With no timer nothing else would do it, for example for the first box after an
    // unwinding.
    if (w->sensorTimer == 0) {
        enable(w->gmk.com.rectDef);
        enable(w->gmk.com.rectTouch);
    }
    gear->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
    speedsZero(gear);
    gear->accel = GM_OBJ_VEC{};
    // The next ride may give its one pad pulse again.
    w->rumbleGiven = 0;
    gear->stateProc = gmGmkGearIdle;
}

void gmGmkGearIdle(GM_OBJ_WORK* gear) { runSensorTimer(work(gear), false); }

void gmGmkGearRide(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = work(gear);
    GM_OBJ_WORK* p = rider(w);
    if (!heldByMe(gear, p)) {
        setCoast(gear);
        return;
    }
    // The gear rolls against the rider's run, hence the minus sign.
    gmGmkGearStep(-p->groundSpeed, gear);
    // The ground speed after the step is tested, so running against the end of the rail gives no
    // pulse until the gear really moves.
    if (gear->groundSpeed != 0 && !w->rumbleGiven) {
        w->rumbleGiven = 1;
        gmPadVibPulse(kPulseFrames);
    }
    // Every frame in which the rider runs restarts the wait. After 180 frames of standing still
    // the rider is released and the gear rolls home.
    if (p->groundSpeed != 0) {
        w->rideTimer = kRideFrames;
        return;
    }
    w->rideTimer = objTimerDown(w->rideTimer);
    if (w->rideTimer == 0) {
        w->gmk.com.eneFlag |= GM_ENE_RELEASE_PLAIN;
        forgetRider(w);
        gmGmkGearStartHome(gear);
    }
}

void gmGmkGearCoast(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = work(gear);
    runSensorTimer(w, false);
    // At normal speed the gear loses 1024 a frame, so a speed of 16384 is gone after 16 frames.
    const FX32 d = frameStep() / 4;
    FX32 a = gear->groundSpeed;
    if (a > 0)
        a = a > d ? a - d : 0;
    else if (a < 0)
        a = -a > d ? a + d : 0;
    gmGmkGearStep(stepFor(w, a), gear);
    // Read after the step, which may have cut the speed to 0 at an end of the rail. The ride timer
    // runs only while the gear stands.
    if (gear->groundSpeed != 0)
        return;
    w->rideTimer = objTimerDown(w->rideTimer);
    if (w->rideTimer == 0)
        gmGmkGearStartHome(gear);
}

void gmGmkGearStartHome(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = work(gear);
    sensorTimerFromSensor(w);
    if (along(w, gear) == home(w)) {
        gmGmkGearSetIdle(gear);
        return;
    }
    // The shake on arrival is judged by the speed of this way home alone.
    w->maxReturnSpeed = 0;
    gear->stateProc = gmGmkGearHome;
}

// Speeds up toward home by an eighth of the frame step, up to kMaxHomeSpeed. The position is read
// before the step, so the arrival is noticed in the frame after the move that reached home.
void gmGmkGearHome(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = work(gear);
    runSensorTimer(w, false);
    const FX32 c = along(w, gear);
    const bool up = home(w) > c;  // home lies toward larger coordinates
    const FX32 d = frameStep() / 8;
    FX32 a = gear->groundSpeed;
    a = up ? (a + d > kMaxHomeSpeed ? kMaxHomeSpeed : a + d)
           : (a - d < -kMaxHomeSpeed ? -kMaxHomeSpeed : a - d);
    gmGmkGearStep(stepFor(w, a), gear);
    const int32_t m = std::abs(gear->groundSpeed);
    if (m > w->maxReturnSpeed)
        w->maxReturnSpeed = m;
    // A wall on the way counts as arrival, so a blocked gear goes idle where it stands.
    const bool wall = (gear->moveFlags & (up ? GM_MOVE_WALL_FRONT : GM_MOVE_WALL_BACK)) != 0;
    if (!(up ? c >= home(w) : c <= home(w)) && !wall)
        return;
    if (w->maxReturnSpeed >= kShakeSpeed)
        gear->shakeTimer = kShakeFrames;
    // Cancels the speed and turn that the step above set in the arrival frame.
    gmGmkGearStep(0, gear);
    gmGmkGearSetIdle(gear);
}

void gmGmkGearCrank(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = work(gear);
    GM_OBJ_WORK* p = rider(w);
    GM_GMK_GEAR_WORK* wheel = w->wheel != nullptr ? work(w->wheel) : nullptr;
    if (wheel == nullptr) {
        noWheel(gear, false);
        return;
    }
    // The wheel is wound down. The step of 0 stops the turn before the rocking starts; a wheel
    // with parameter 3 at 0 never unwinds, so the gear is marked finished, which its stop mark
    // watches for.
    if (wheel->progress <= 0) {
        gmGmkGearStep(0, gear);
        if (gmGmkGearParam(wheel, 3) == 0)
            gmGmkGearSetFinished(w);
        gmGmkGearSetWound(gear);
        return;
    }
    // With no rider, or a dead one, the hit boxes come back and the gear coasts.
    if (p == nullptr || (p->category == kPlayerClass && (ply(p)->plyFlags & GM_PLY_FLAG_DEAD))) {
        gear->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
        w->sensorTimer = kOneFrame;
        forgetRider(w);
        gear->stateProc = gmGmkGearCoast;
        return;
    }
    // The rider is driven to run in the direction that rolls the gear toward its limit. The gear
    // cannot move further there, but its turn goes on and winds the wheel.
    const bool plus = gmGmkGearVertical(w) != gmGmkGearLimitLow(w);
    p->groundSpeed =
        driveToward(p->groundSpeed, plus ? kCrankSpeed : -kCrankSpeed, 256 * frameStep() / 4096);
    gmGmkGearStep(-p->groundSpeed, gear);
}

void gmGmkGearWound(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = work(gear);
    GM_OBJ_WORK* p = rider(w);
    // Once the player is off, parameter 3 of the wheel decides: nonzero waits 60 frames and then
    // unwinds, while zero or no wheel ends in the finished state.
    if (!heldByMe(gear, p)) {
        gear->userFlags &= ~GM_GMK_GEAR_WOUND;
        gear->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
        w->gmk.com.eneFlag |= GM_ENE_RELEASE_PLAIN;
        forgetRider(w);
        GM_GMK_GEAR_WORK* wheel = w->wheel != nullptr ? work(w->wheel) : nullptr;
        if (wheel != nullptr && gmGmkGearParam(wheel, 3) != 0) {
            gear->objFlags |= GM_OBJ_NO_HIT_RECTS | GM_OBJ_NO_RANGE_CHECK;
            gear->work1 = kWaitFrames;
            gear->stateProc = gmGmkGearWait;
        } else {
            gmGmkGearSetFinished(w);
            gear->objFlags |= GM_OBJ_NO_HIT_RECTS;
            gear->stateProc = gmGmkGearDone;
        }
        return;
    }
    const bool vert = gmGmkGearVertical(w);
    const int32_t b = vert ? -96 : 96;
    int32_t s = w->rockSpeed;
    const int32_t t = w->tilt;
    // The rocking runs in phases and changes speed per call, not by the frame step. Phase 0 damps
    // the speed left from cranking; 1 to 4 swing to and fro while the direction is held; 5 to 7
    // bring the tilt back to rest. Braking phases end within 128 of 0, a band wider than their
    // steps of 144 or 96, so the speed cannot jump over it.
    switch (w->woundSub) {
        case 0:
            s = s * 9 / 10;
            if (std::abs(s) <= 128) {
                w->woundSub = 1;
                s = 0;
                w->woundCounter = 0;
                w->savedTilt = w->tilt;
            }
            break;
        case 1: {
            s += vert ? -144 : 144;
            const int32_t past = t - w->savedTilt / 2;
            // Once the tilt has passed half its starting value the counter runs on by itself, and
            // braking begins two calls later.
            if (w->woundCounter > 0 || (vert ? past < 0 : past > 0)) {
                ++w->woundCounter;
                if (w->woundCounter >= 3)
                    w->woundSub = 2;
            }
            break;
        }
        case 2:
            s += vert ? 144 : -144;
            if (std::abs(s) <= 128) {
                s = 0;
                w->woundSub = static_cast<int16_t>(holdsTowardLimit(w, p) ? 3 : 5);
            }
            break;
        case 3:
            s -= b;
            // 1820 of 65536 is about 10 degrees; beyond it the swing is braked and then turns back
            // through phase 1.
            if (std::abs(t) > 1820)
                w->woundSub = 4;
            break;
        case 4:
            s += b;
            if (std::abs(s) <= 128) {
                s = 0;
                w->woundCounter = 0;
                w->woundSub = 1;
                w->savedTilt = w->tilt;
            }
            break;
        case 5:
            s -= b;
            if (std::abs(t) < 310)
                w->woundSub = 6;
            break;
        case 6:
            s += b;
            if (std::abs(s) <= 128) {
                w->tilt = static_cast<int16_t>(w->tilt / 2);
                s = 0;
                w->woundSub = 7;
            }
            break;
        default:
            // The halving rounds toward 0, so a tilt of 1 or -1 ends at 0.
            if (w->tilt != 0)
                w->tilt = static_cast<int16_t>(w->tilt / 2);
            if (holdsTowardLimit(w, p)) {
                w->tilt = 0;
                w->woundSub = 3;
            }
            break;
    }
    w->rockSpeed = s;
    // The shift rounds down: a speed of 100 adds 3 to the tilt, but -100 takes off 4.
    w->tilt = static_cast<int16_t>(w->tilt + (s >> 5));
    gear->work1 = s;
    gear->work0 = w->woundSub;
    // The step of 0 keeps the gear in place and rebuilds the model matrix with the new tilt.
    gmGmkGearStep(0, gear);
}

void gmGmkGearWait(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = work(gear);
    if (w->wheel == nullptr) {
        noWheel(gear, true);
        return;
    }
    // Anyone standing on the gear restarts the 60 frames, so it does not unwind under them.
    if (w->gmk.com.collBlock.rider != nullptr)
        gear->work1 = kWaitFrames;
    else
        gear->work1 = objTimerDown(gear->work1);
    tiltDown(w);
    gmGmkGearStep(0, gear);
    if (gear->work1 == 0)
        gmGmkGearSetUnwind(gear);
}

void gmGmkGearUnwind(GM_OBJ_WORK* gear) {
    GM_GMK_GEAR_WORK* w = work(gear);
    runSensorTimer(w, true);
    if (w->wheel == nullptr) {
        noWheel(gear, true);
        return;
    }
    GM_GMK_GEAR_WORK* wheel = work(w->wheel);
    // The step of -32 * r becomes a turn of exactly r in gmGmkGearStep. The sign is chosen so that
    // the meshing wheel gains its unwind rate with each step.
    if (wheel->progress < 0x10000) {
        int32_t r = wheel->unwindRate;
        if (gmGmkGearVertical(w) != gmGmkGearLimitLow(w))
            r = -r;
        gmGmkGearStep(-32 * r, gear);
        // The step would also roll the gear toward home; without a ground speed it turns on the
        // spot until the wheel is full.
        gear->groundSpeed = 0;
        return;
    }
    gmGmkGearStep(0, gear);
    gmGmkGearStartHome(gear);
}

// No state follows from here. The tilt runs out to 0, and the step of 0 keeps the model matrix up
// to date.
void gmGmkGearDone(GM_OBJ_WORK* gear) {
    tiltDown(work(gear));
    gmGmkGearStep(0, gear);
}
