// The player's reactions to objects: the launches, pushes and holds through
// which gimmicks, enemies, bosses and the stage flow act on the player, the
// holder protocol, and the per-frame routines that run each reaction until
// the normal states take over again.
#include <cstdio>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_frame.h"
#include "game/gimmick/gm_gmk_rock.h"
#include "game/gimmick/gm_gmk_trump_road.h"
#include "game/gimmick/gm_gmk_water_slider.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_efx.h"
#include "game/player/gm_ply_local.h"
#include "game/player/gm_ply_state.h"
#include "game/stage/gm_camera.h"
#include "game/system/core/gs_sound.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"

namespace {

// The player's cues go where its effects' cues go (tests listen there).
void cue(const char* name) { gmPlyEfPlayCue(nullptr, name); }

// Positions and timers share one scale, 4096 to a pixel or a frame. A speed of 8192 is therefore 2
// pixels a frame.
constexpr FX32 kPx = 4096;
constexpr FX32 kFrame = 4096;

constexpr int32_t kMotionIdle = 0;
constexpr int32_t kMotionPushStart = 17;
constexpr int32_t kMotionPush = 18;
constexpr int32_t kMotionWalk = 21;
constexpr int32_t kMotionBall = 26;
constexpr int32_t kMotionRoll = 27;
constexpr int32_t kMotionStagger = 34;
constexpr int32_t kMotionJump = 39;
constexpr int32_t kMotionFall = 40;
constexpr int32_t kMotionFallSteep = 42;
constexpr int32_t kMotionFallSteepStart = 43;
constexpr int32_t kMotionRockRide = 60;
constexpr int32_t kMotionBreathe = 63;
constexpr int32_t kMotionRope = 64;
constexpr int32_t kMotionWaterSlide = 66;
constexpr int32_t kMotionPulley = 67;
constexpr int32_t kMotionCannon = 68;
constexpr int32_t kMotionBreatheAir = 69;
constexpr int32_t kMotionCartIdle = 70;
constexpr int32_t kMotionCartRun = 72;
constexpr int32_t kMotionCartRunBack = 73;
constexpr int32_t kMotionCartBoardLand = 78;
constexpr int32_t kMotionEndingPose = 79;
constexpr int32_t kMotionEndingPoseHold = 80;
constexpr int32_t kMotionLaunchUp = 44;
constexpr int32_t kMotionLaunchSide = 47;

constexpr uint32_t kAirborne = GM_MOVE_IN_AIR | GM_MOVE_NO_GROUND_SPEED;  // 0x8010
constexpr FX32 kLaunchNoDrag = 64 * kFrame;
constexpr FX32 kBounceGravity = 4506;  // x 4096: the bounce falls a little faster
constexpr int16_t kSafeDefence = 3;
constexpr FX32 kDashPanelSpeed = 55296;  // 13.5 pixels a frame
constexpr FX32 kDashPanelNoDrag = 12 * kFrame;
constexpr int32_t kDashPanelFrames = 60;
constexpr int32_t kFlipperRollFrames = 60;
constexpr FX32 kCatapultNoDrag = 600 * kFrame;
constexpr FX32 kCannonFallAccel = 672;
constexpr FX32 kPipeFrames = 60 * kFrame;
constexpr FX32 kStopperStep = 8 * kPx;
constexpr FX32 kStopperSnap = kPx / 4;
constexpr FX32 kForceRollSpeed = 2 * kPx;
constexpr FX32 kForceRollBrake = kPx / 2;
constexpr FX32 kCartJumpX = 8 * kPx;
constexpr FX32 kCartJumpLock = 8 * kFrame;
constexpr FX32 kBoardSpeed = 2 * kPx;
constexpr FX32 kBoardAbove = 15 * kPx;
constexpr int32_t kStaggerFrames = 90;
constexpr int32_t kRockPushFrames = 45;
constexpr int32_t kRockPushAt = 15;
constexpr int32_t kRockBackOffFrames = 30;
constexpr FX32 kRockReach = 58 * kPx;
constexpr FX32 kRockJumpX = 12800;  // 3.125 pixels a frame
constexpr FX32 kRockJumpY = -6 * kPx;
constexpr uint16_t kRockPushType = 96;
constexpr FX32 kRockHang = 56 * kPx;
constexpr FX32 kPulleyHang = 40 * kPx;
constexpr FX32 kFlipperReachX = 54 * kPx;
constexpr FX32 kFlipperReachY = 32 * kPx;
constexpr FX32 kCardRoadMotionSpeed = 10240;  // 2.5
// Angles are 16 bits wide with 0x4000 as a quarter turn, so 0xF400 is 0xC00 short of a full turn,
// a tilt of about -16.9 degrees.
constexpr uint16_t kCardRoadSuperTilt = 0xF400;
constexpr FX32 kCardRoadLift = 15 * kPx;
constexpr FX32 kForceSpinBack = 10 * kPx;
constexpr int16_t kCamRideY = -48;
constexpr FX32 kEndingFlyRise = -10240;
constexpr FX32 kEndingFlyAccel = 168;
constexpr uint32_t kDispCardRoad = 0x400000;
constexpr int32_t kCorkscrewGuard = 16;

bool facingLeft(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MIRROR_X) != 0; }
bool onGround(const GM_OBJ_WORK* obj) { return (obj->moveFlags & GM_MOVE_ON_GROUND) != 0; }
bool inAir(const GM_OBJ_WORK* obj) { return (obj->moveFlags & GM_MOVE_IN_AIR) != 0; }
bool motionEnded(const GM_OBJ_WORK* obj) { return (obj->dispFlags & GM_DISP_MOTION_END) != 0; }
bool inCart(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_IN_CART) != 0; }
bool isSuper(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_SUPER) != 0; }
bool isDead(const GM_PLY_WORK* p) { return (p->plyFlags & GM_PLY_FLAG_DEAD) != 0; }
FX32 absFx(FX32 v) { return v < 0 ? -v : v; }
FX32 mulSin(FX32 v, uint16_t a) { return gsFxMul(v, gsFxSin(a)); }
FX32 mulCos(FX32 v, uint16_t a) { return gsFxMul(v, gsFxCos(a)); }
// The limit must not be negative. With a limit of 8192, 10000 gives 8192 and -10000 gives -8192.
FX32 clampFx(FX32 v, FX32 limit) { return v > limit ? limit : v < -limit ? -limit : v; }

void setFacingLeft(GM_OBJ_WORK* obj, bool left) {
    if (left)
        obj->dispFlags |= GM_DISP_MIRROR_X;
    else
        obj->dispFlags &= ~GM_DISP_MIRROR_X;
}

// The loop bit goes off after the change, so the motion plays through once. Routines that wait for
// motionEnded, such as gmPlyBreatheMain and gmPlyCartBoardLandMain, depend on their motion being
// started here and not by loopMotion.
void motion(GM_PLY_WORK* p, int32_t id) {
    gmPlyChangeMotion(&p->obj, id);
    p->obj.dispFlags &= ~GM_DISP_LOOP;
}
void loopMotion(GM_PLY_WORK* p, int32_t id) {
    gmPlyChangeMotion(&p->obj, id);
    p->obj.dispFlags |= GM_DISP_LOOP;
}
// A looping motion set only when another one plays.
void loopMotionUnless(GM_PLY_WORK* p, int32_t id) {
    if (p->motionId != id)
        gmPlyChangeMotion(&p->obj, id);
    p->obj.dispFlags |= GM_DISP_LOOP;
}

// Used where a reaction hands over to an ordinary state. The functions that start a reaction call
// gmPlyChangeState instead and then set the motion and stateProc themselves, or let gmPlyLaunch
// set stateProc.
void enter(GM_PLY_WORK* p, int32_t state) { gmPlyChangeStateAndEnter(&p->obj, state); }
void stand(GM_PLY_WORK* p) { enter(p, GM_PLY_ST_STAND); }

// vel.z and the acceleration are left as they are; a caller that must also stop the acceleration
// uses allSpeedsZero.
void speedsZero(GM_OBJ_WORK* obj) {
    obj->vel.x = 0;
    obj->vel.y = 0;
    obj->groundSpeed = 0;
}
void allSpeedsZero(GM_OBJ_WORK* obj) {
    speedsZero(obj);
    obj->accel = GM_OBJ_VEC{0, 0, 0};
}

void hitRectsOn(GM_OBJ_WORK* obj) { obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS; }
void hitRectsOff(GM_OBJ_WORK* obj) { obj->objFlags |= GM_OBJ_NO_HIT_RECTS; }
// Holds such as the cannon, the steam pipe and the card road raise this to kSafeDefence. The way
// out has to put 0 back, as gmPlyCannonShot, gmPlyPipeExitLaunch and the end of gmPlyCardRoadMain
// do.
void bodyDefence(GM_PLY_WORK* p, int16_t d) { p->rects[0].defPower = d; }
void rollEffects(GM_OBJ_WORK* obj) {
    gmPlyRollEffectOn(obj, 0);
    gmPlyRollSubEffectOn(obj);
}

void emptyMain(GM_PLY_WORK*) {}

// A holder must be a map object: only such a work has the hang fields and
// release bits the player reads.
GM_ENE_COM_WORK* holderWork(GM_OBJ_WORK* obj, const char* reaction) {
    // A null object is refused silently, while an object of another sort is also reported on
    // stderr. Callers test the result before they change any player state, so a refused hold
    // leaves the player as it was.
    if (obj == nullptr)
        return nullptr;
    GM_ENE_COM_WORK* w = gmEneComOf(obj);
    if (w == nullptr)
        std::fprintf(stderr, "%s: the object is not a map object; the player is not held\n",
                     reaction);
    return w;
}

// Sets the routine without changing the state id, so a launch keeps the id its caller chose.
void airRoutine(GM_PLY_WORK* p) { p->stateProc = inCart(p) ? gmPlyCartAirMain : gmPlyAirMain; }

// The unit vector (0, -1, 0) turned by the hang angles (x negated, then y,
// then z) and scaled by the length, y up as the models have it.
GM_OBJ_VEC hangVector(const GM_ENE_HANG& hang) {
    const uint16_t ax = static_cast<uint16_t>(-hang.angle[0]);
    const uint16_t ay = hang.angle[1];
    const uint16_t az = hang.angle[2];
    const FX32 len = hang.length;
    // Around x: (0, -cos, -sin); around y; around z.
    const FX32 y1 = -mulCos(len, ax);
    const FX32 z1 = -mulSin(len, ax);
    const FX32 x2 = mulSin(z1, ay);
    const FX32 z2 = mulCos(z1, ay);
    const FX32 x3 = mulCos(x2, az) - mulSin(y1, az);
    const FX32 y3 = mulSin(x2, az) + mulCos(y1, az);
    // With all three angles zero this is (0, -length, 0). gmPlyFollowHolder adds y to a position
    // that grows downward, so a positive length puts the player above the holder and a negative
    // one below it.
    return GM_OBJ_VEC{x3, y3, z2};
}

}  // namespace

// ---- shared operations ----

void gmPlyLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y, int32_t launchMotion) {
    // Common end of nearly every launch. The speed is given relative to the surface, and a
    // component that is zero after the turn is filled in from the ground speed, so a launch of 0,
    // 0 lets the player leave the ground with the speed it was running at. A dead player is left
    // alone. It sets stateProc to the air routine, so a caller wanting another routine must set it
    // after this call.
    GM_PLY_WORK* p = gmPlyWork(player);
    if (isDead(p))
        return;
    gmPlyClearRide(player);
    if (onGround(player))
        player->vel.x = player->groundSpeed;
    gmPlyLand(player, 0);
    const uint16_t turn =
        inCart(p) ? static_cast<uint16_t>(-p->cartTilt) : static_cast<uint16_t>(player->moveAngle);
    // x and y are turned in place before they are tested. A straight upward launch from a slope
    // can thus come out with a sideways part and take the x branch below.
    objRotateVector(turn, &x, &y);
    // A second launch in mid-air keeps the height at which the player first left the ground.
    if (!inAir(player))
        p->launchY = player->pos.y;
    player->moveFlags = (player->moveFlags & ~GM_MOVE_ON_GROUND) | kAirborne;
    // The copy outlives the reset of groundSpeed below, so vel.y can still be made from the old
    // speed when the launch runs against it.
    const FX32 gs = player->groundSpeed;
    if (x != 0) {
        if (launchMotion)
            motion(p, kMotionLaunchSide);
        player->vel.x = x;
        setFacingLeft(player, x < 0);
        // A ground speed against the launch is dropped; one in the same direction is kept.
        if ((x < 0 && gs > 0) || (x > 0 && gs < 0))
            player->groundSpeed = 0;
        // Sideways launches start with 64 frames without drag. Launchers that do not want this,
        // such as gmPlySeesawLaunch, set the timer to 0 afterwards.
        p->noDragTimer = kLaunchNoDrag;
    } else {
        if (launchMotion)
            loopMotion(p, kMotionLaunchUp);
        // Without a sideways part the run carries on, split along the body angle: at angle 0 a
        // ground speed of 8192 gives vel.x 8192, and at 0x4000 it gives none.
        player->vel.x = mulCos(gs, player->angle.z);
    }
    player->vel.y = y != 0 ? y : mulSin(gs, player->angle.z);
    player->work0 = 0;
    player->work1 = 0;
    p->stateValue = 0;
    // A lock still running from earlier survives the launch, but with the timer at 0 the bit is
    // cleared. Launchers that lock the controls must therefore set the bit and the timer after
    // this call.
    if (p->ctrlLockTimer == 0)
        p->plyFlags &= ~GM_PLY_FLAG_AIR_LOCKED;
    p->plyFlags = (p->plyFlags & ~(GM_PLY_FLAG_AIR_ACTION | 0xCu)) | 0x3u;
    airRoutine(p);
    if (p->plyFlags & GM_PLY_FLAG_UNDER_WATER) {
        // Under water both parts keep three quarters: -16384 becomes -8192 + -4096 = -12288. This
        // comes last so that speeds taken over from the ground are reduced as well.
        player->vel.x = (player->vel.x >> 1) + (player->vel.x >> 2);
        player->vel.y = (player->vel.y >> 1) + (player->vel.y >> 2);
    }
}

namespace {

// The push of gmPlySetPushSpeed and its cart form, which differ in where the
// facing is kept and which angle gives the quadrant.
struct PushFacing {
    bool (*left)(const GM_PLY_WORK*);
    void (*set)(GM_PLY_WORK*, bool);
};

bool bodyFacingLeft(const GM_PLY_WORK* p) { return facingLeft(&p->obj); }
void setBodyFacing(GM_PLY_WORK* p, bool left) { setFacingLeft(&p->obj, left); }
// A cart's direction is kept in its own bit, so turning it does not touch the mirror bit of the
// drawn body.
bool cartFacingLeft(const GM_PLY_WORK* p) {
    return (p->plyFlags2 & GM_PLY_FLAG2_CART_REVERSED) != 0;
}
void setCartFacing(GM_PLY_WORK* p, bool left) {
    if (left)
        p->plyFlags2 |= GM_PLY_FLAG2_CART_REVERSED;
    else
        p->plyFlags2 &= ~GM_PLY_FLAG2_CART_REVERSED;
}

// True when v lies further than current in the direction (left or right).
bool further(FX32 v, FX32 current, bool left) { return left ? v < current : v > current; }

// Gives a speed without slowing a player who is already faster in that direction. In the air h and
// v go to the velocity, while on the ground the body angle decides which of them acts along the
// surface.
void push(GM_PLY_WORK* p, FX32 h, FX32 v, uint16_t angle, const PushFacing& facing) {
    GM_OBJ_WORK* obj = &p->obj;
    if (h < 0)
        facing.set(p, true);
    else if (h > 0)
        facing.set(p, false);
    if (inAir(obj)) {
        // The facing was just set from h, so the test runs in the direction of the push. With h at
        // 0 the old facing counts, and movement against it is stopped: facing left with vel.x
        // 4096, 0 is further left and replaces it.
        if (further(h, obj->vel.x, facing.left(p)))
            obj->vel.x = h;
        // Only the sizes are compared, so a weaker push does not act as a brake even when it
        // points the other way.
        if (absFx(v) > absFx(obj->vel.y))
            obj->vel.y = v;
        return;
    }
    // Adding 0x2000 centres the quadrants on the axes: 0xE000 to 0x1FFF is 0, 0x2000 to 0x5FFF is
    // 1, 0x6000 to 0x9FFF is 2 and the rest is 3. An angle of 0x3000 gives 0x5000 >> 14 = 1, a
    // wall.
    const int quadrant = static_cast<uint16_t>(angle + 0x2000) >> 14;
    if (quadrant == 1 || quadrant == 3) {
        // On a wall the vertical push runs along the surface, and the two walls count ground speed
        // in opposite senses: v of -8192 gives -8192 in quadrant 1 and 8192 in quadrant 3.
        const FX32 along = quadrant == 1 ? v : -v;
        if (further(along, obj->groundSpeed, along < 0))
            obj->groundSpeed = along;
        // The facing follows the speed that came out, not the push, because a faster run the other
        // way may have been replaced or kept. Zero counts as left.
        facing.set(p, obj->groundSpeed <= 0);
        if (absFx(h) > absFx(obj->vel.x))
            obj->vel.x = h;
        return;
    }
    // On floors and ceilings h acts along the surface.
    if (further(h, obj->groundSpeed, facing.left(p)))
        obj->groundSpeed = h;
    if (absFx(v) > absFx(obj->vel.y))
        obj->vel.y = v;
    // An upward part marks the player as in the air. The ground bit is not touched here.
    if (v < 0)
        obj->moveFlags |= GM_MOVE_IN_AIR;
}

}  // namespace

void gmPlySetPushSpeed(GM_OBJ_WORK* player, int32_t h, int32_t v) {
    push(gmPlyWork(player), h, v, player->angle.z, PushFacing{bodyFacingLeft, setBodyFacing});
}

// The cart's surface angle is the sum of both angles, cut to 16 bits so that it wraps at a full
// turn.
void gmPlyCartSetPushSpeed(GM_OBJ_WORK* player, int32_t h, int32_t v) {
    push(gmPlyWork(player), h, v, static_cast<uint16_t>(player->moveAngle + player->angle.z),
         PushFacing{cartFacingLeft, setCartFacing});
}

// Starts a hold that gmPlyFollowHolder then runs each frame. It clears the ride bits, all speeds
// in the plane and userFlags, so a caller has to read the old ground speed before it and set its
// FOLLOW bits, userFlags or own stateProc after it. A repeated call with the same holder does
// nothing, so a hold in progress is not restarted.
void gmPlyAttachToHolder(GM_OBJ_WORK* player, GM_OBJ_WORK* holder, FX32 hang) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (holder == p->holder)
        return;
    gmPlySetPhysics(player);
    gmPlyClearRide(player);
    player->moveFlags = (player->moveFlags & ~0xC0u) | 0xA010u;
    p->plyFlags &= ~GM_PLY_FLAG_RIDE_BITS;
    p->holder = holder;
    player->userFlags = 0;
    player->vel.x = 0;
    player->vel.y = 0;
    player->groundSpeed = 0;
    player->work0 = 0;
    player->work1 = 0;
    p->scriptTargetX = 0;
    p->scriptTargetY = hang;
    p->scriptDir = 0;
    p->stateProc = gmPlyFollowHolder;
}

void gmPlyFollowHolder(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    GM_OBJ_WORK* holder = p->holder;
    GM_ENE_COM_WORK* w = holder != nullptr ? gmEneComOf(holder) : nullptr;
    if (w == nullptr) {
        // Gone, or never a map object.
        gmPlyClearRide(obj);
        return;
    }
    // The holder ends the ride by raising release bits in its own work. They are looked at before
    // the player is moved, so on the frame of release the position stays where the last frame left
    // it.
    const uint32_t release = w->eneFlag & GM_ENE_RELEASE_MASK;
    if (release != 0) {
        // The tests run in this order and a later one overrides an earlier one: the holder's
        // ground speed replaces just vel.x, while the player's own movement replaces the whole
        // velocity. That movement is last frame's, since this frame's has not been worked out yet.
        if (release & GM_ENE_RELEASE_HOLDER_SPEED)
            obj->vel = holder->vel;
        if (release & GM_ENE_RELEASE_HOLDER_GROUND_SPEED)
            obj->vel.x = holder->groundSpeed;
        if (release & GM_ENE_RELEASE_OWN_MOVE)
            obj->vel = obj->frameMove;
        p->holder = nullptr;
        gmPlyClearRide(obj);
        return;
    }
    obj->prevPos = obj->pos;
    // More than one FOLLOW bit may be set. They are applied in turn, so the offset replaces the
    // plain position and the hang replaces both.
    const uint32_t mode = p->plyFlags;
    if (mode & GM_PLY_FLAG_FOLLOW_POS)
        obj->pos = holder->pos;
    if (mode & GM_PLY_FLAG_FOLLOW_OFFSET)
        obj->pos = GM_OBJ_VEC{holder->pos.x + w->hang.offset.x, holder->pos.y + w->hang.offset.y,
                              holder->pos.z + w->hang.offset.z};
    if (mode & GM_PLY_FLAG_FOLLOW_HANG) {
        const GM_OBJ_VEC v = hangVector(w->hang);
        // The vector is y up; the position y down.
        obj->pos = GM_OBJ_VEC{holder->pos.x - v.x, holder->pos.y + v.y, holder->pos.z - v.z};
    }
    if (mode & GM_PLY_FLAG_FOLLOW_ANGLES)
        obj->angle = GM_OBJ_ANGLE{w->hang.angle[0], w->hang.angle[1], w->hang.angle[2]};
    // The difference from the position saved above is what GM_ENE_RELEASE_OWN_MOVE turns into the
    // player's speed on letting go.
    obj->frameMove = GM_OBJ_VEC{obj->pos.x - obj->prevPos.x, obj->pos.y - obj->prevPos.y,
                                obj->pos.z - obj->prevPos.z};
    if (obj->userFlags & 0x1)
        obj->shakeTimer = holder->shakeTimer + kFrame;
    if (obj->moveFlags & GM_MOVE_NO_POST)
        obj->push = GM_OBJ_VEC{0, 0, 0};
}

// ---- launches ----

void gmPlySpringLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y, int32_t stopFirst,
                       int32_t ctrlLock, int32_t cartTilt, int32_t cartFlag) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (isDead(p))
        return;
    const bool cart = inCart(p);
    gmPlyChangeState(player, GM_PLY_ST_SPRING);
    if (stopFirst)
        allSpeedsZero(player);
    // A tilt of -1 means that the spring does not set one. Off the cart the value is ignored.
    const bool tilted = cartTilt != -1 && cart;
    if (tilted) {
        p->cartTilt = static_cast<int16_t>(cartTilt);
        // Cutting the difference to 16 signed bits turns the angle the short way round: from
        // 0xF000 to 0x1000 it adds 0x2000 instead of taking off 0xE000.
        p->cartAngle += static_cast<int16_t>(cartTilt - p->cartAngle);
        gmMainWork.stageAngle = static_cast<uint16_t>(cartTilt);
        gmPlyAttackBoxOn(player);
    }
    // The new tilt has to be in place by now, because gmPlyLaunch turns the speed by it. The cart
    // asks for no launch motion and gets the looping fall below instead.
    gmPlyLaunch(player, x, y, cart ? 0 : 1);
    if (cart) {
        loopMotion(p, kMotionFall);
        setFacingLeft(player, false);
        if (tilted) {
            p->plyFlags3 |= 0x100;
            p->plyFlags2 |= GM_PLY_FLAG2_CART_SPRING;
        }
        if (cartFlag)
            p->plyFlags3 |= 0x20;
    }
    // The lock follows the launch, which would clear the bit while the timer is still 0. A count
    // of 0 or less adds no lock.
    if (ctrlLock > 0) {
        p->ctrlLockTimer = ctrlLock;
        p->plyFlags |= GM_PLY_FLAG_AIR_LOCKED;
    }
    cue(cart ? "Lorry5" : "Spring");
    gmPadVibPulse();
}

void gmPlyUpBumperLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y) {
    // Tested here as well as in gmPlyLaunch, whose own test would come after the state had already
    // changed.
    if (isDead(gmPlyWork(player)))
        return;
    gmPlyChangeState(player, GM_PLY_ST_UP_BUMPER);
    gmPlyLaunch(player, x, y, 1);
    cue("Spring");
}

void gmPlySteamLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y, int32_t lock) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (isDead(p))
        return;
    // A further call while the player is still in the steam keeps the state running and just
    // renews the speed and lock.
    if (p->stateId != GM_PLY_ST_STEAM_LAUNCH)
        gmPlyChangeState(player, GM_PLY_ST_STEAM_LAUNCH);
    // Clearing the speeds first makes each launch give the same result; otherwise a zero x would
    // be filled in from the old ground speed.
    allSpeedsZero(player);
    gmPlyLaunch(player, x, y, 1);
    if (lock > 0) {
        p->plyFlags |= GM_PLY_FLAG_AIR_LOCKED;
        p->ctrlLockTimer = lock;
    }
}

void gmPlySeesawLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (isDead(p))
        return;
    gmPlyChangeState(player, GM_PLY_ST_FALL);
    gmPlyLaunch(player, x, y, 0);
    loopMotion(p, kMotionBall);
    // Takes back the 64 frames without drag that a sideways gmPlyLaunch sets.
    p->noDragTimer = 0;
    p->holder = nullptr;
    gmPlyAttackBoxOn(player);
}

void gmPlyCannonShot(GM_OBJ_WORK* player, int32_t x, int32_t y) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (isDead(p))
        return;
    gmPlyChangeState(player, GM_PLY_ST_CANNON_SHOT);
    gmPlyLaunch(player, x, y, 1);
    loopMotion(p, kMotionCannon);
    // Ends the raised defence that gmPlyEnterCannon set.
    bodyDefence(p, 0);
    gmPlyAttackBoxOn(player);
    gmPlySpinEffectOn(player);
}

void gmPlyForceLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (isDead(p))
        return;
    gmPlyChangeState(player, GM_PLY_ST_FORCE_LAUNCH);
    p->holder = nullptr;
    gmPlyFallSetup(player);
    gmPlyLaunch(player, x, y, 0);
    loopMotionUnless(p, kMotionBall);
    p->noDragTimer = 0;
    gmPlyAttackBoxOn(player);
    gmPlySpinEffectOn(player);
}

void gmPlyCartSpringJump(GM_OBJ_WORK* player, int32_t y) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (isDead(p))
        return;
    gmPlyChangeState(player, GM_PLY_ST_CART_JUMP);
    // The forward speed is fixed at 8 pixels a frame and is turned by the cart's tilt together
    // with y. The 8-frame lock is set after the launch for the reason given there.
    gmPlyLaunch(player, kCartJumpX, y, 0);
    loopMotion(p, kMotionJump);
    p->plyFlags |= GM_PLY_FLAG_AIR_LOCKED;
    p->ctrlLockTimer = kCartJumpLock;
    cue("Spring");
    gmPadVibPulse();
}

void gmPlyPipeExitLaunch(GM_OBJ_WORK* player, int32_t x) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (isDead(p))
        return;
    // Puts back the terrain and gravity that gmPlyEnterSteamPipe switched off.
    player->moveFlags = (player->moveFlags & ~GM_MOVE_NO_TERRAIN) | GM_MOVE_GRAVITY;
    bodyDefence(p, 0);
    gmPlyLaunch(player, x, 0, 1);
    // Replaces the motion the launch picked, and this one does not loop.
    motion(p, kMotionBall);
    gmPlyAttackBoxOn(player);
}

// ---- bounces, flippers, catapults, cannons ----

void gmPlyBounceMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    // work1 holds the frames until the player may steer: with 5, the fifth call clears the lock. A
    // count that starts at 0 is not run down, so this routine then leaves the lock in place.
    // userFlags makes sure the lock is lifted once.
    if (obj->work1 > 0 && --obj->work1 == 0 && obj->userFlags) {
        p->plyFlags &= ~GM_PLY_FLAG_AIR_LOCKED;
        obj->userFlags = 0;
    }
    if (onGround(obj)) {
        p->noDragTimer = 0;
        gmPlyStand(obj);
    }
}

void gmPlyBounceOff(GM_OBJ_WORK* player, int32_t h, int32_t v, int32_t hold, int32_t keepAirAction,
                    int32_t noDragTime) {
    GM_PLY_WORK* p = gmPlyWork(player);
    // These four are read before the landing and the state change, which may alter them; the
    // choices below rest on what the player was doing at the moment of the hit.
    const bool airAction = (p->plyFlags & GM_PLY_FLAG_AIR_ACTION) != 0;
    const bool attackOn = (p->rects[1].flags & GM_RECT_ACTIVE) != 0;
    const int32_t was = p->motionId;
    const bool looped = (player->dispFlags & GM_DISP_LOOP) != 0;
    gmPlyLand(player, 0);
    gmPlyChangeState(player, GM_PLY_ST_BOUNCE);
    gmPlyClearRide(player);
    if (keepAirAction && airAction)
        p->plyFlags |= GM_PLY_FLAG_AIR_ACTION;
    // The listed motions, idle 0 and walk 21 among them, become the looping fall. A roll turns
    // into the jump ball with its spin effect, 43 goes on to its looping form 42, and what is left
    // is started over.
    if (was == 0 || was == 1 || (was >= 8 && was <= 10) || (was >= 19 && was <= 25) || was == 41) {
        loopMotion(p, kMotionFall);
    } else if (was == kMotionRoll) {
        gmPlySpinEffectOn(player);
        loopMotion(p, kMotionJump);
    } else if (was == kMotionFallSteepStart) {
        loopMotion(p, kMotionFallSteep);
    } else {
        // With -1 as the current id, the change below is a change of motion even when it names the
        // one that was playing. A negative old id falls back to 0.
        p->motionId = -1;
        gmPlyChangeMotion(player, was >= 0 ? was : 0);
        if (looped)
            player->dispFlags |= GM_DISP_LOOP;
    }
    hitRectsOn(player);
    p->plyFlags |= GM_PLY_FLAG_AIR_LOCKED;
    player->moveFlags |= 0x8090;
    // 4506 / 4096 is about 1.1, so a gravity of 672 becomes about 739.
    player->gravity = gsFxMul(player->gravity, kBounceGravity);
    player->angle.y = 0;
    // The bits set above include kAirborne, so the push takes its air branch: h and v go to the
    // velocity, and a faster movement along h is kept. groundSpeed is cleared after it.
    gmPlySetPushSpeed(player, h, v);
    player->accel = GM_OBJ_VEC{0, 0, 0};
    player->groundSpeed = 0;
    player->angle.z = 0;
    p->noDragTimer = noDragTime * kFrame;
    player->work1 = hold;
    // Arms the unlocking in gmPlyBounceMain.
    player->userFlags = 1;
    if (attackOn)
        gmPlyAttackBoxOn(player);
    // In depth play the vertical strength goes into z instead, away from the middle: negative z is
    // pushed further negative, while 0 and above go positive.
    if (p->plyFlags2 & GM_PLY_FLAG2_DEPTH_PLAY) {
        const FX32 depth = absFx(v);
        player->vel.z = player->pos.z < 0 ? -depth : depth;
        player->vel.y = 0;
    }
    p->stateProc = gmPlyBounceMain;
}

void gmPlyFlipperShotMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    const GM_OBJ_WORK* f = p->holder;
    // The shot flies on while the player is within 54 pixels sideways and 32 pixels vertically of
    // the flipper. Outside that box, or when the flipper is gone, the normal states take over.
    if (f != nullptr && absFx(obj->pos.x - f->pos.x) <= kFlipperReachX &&
        absFx(obj->pos.y - f->pos.y) <= kFlipperReachY)
        return;
    stand(p);
    // Follows the state change so that gravity is on and the bits set for the flight are off,
    // whatever the flight left.
    obj->moveFlags = (obj->moveFlags & ~0x8100u) | GM_MOVE_GRAVITY;
}

void gmPlyFlipperShot(GM_OBJ_WORK* player, int32_t x, int32_t y, GM_OBJ_WORK* flipper) {
    GM_PLY_WORK* p = gmPlyWork(player);
    // The flipper already holding the player is ignored, so continued contact does not fire the
    // shot again.
    if (flipper == p->holder || holderWork(flipper, "gmPlyFlipperShot") == nullptr)
        return;
    gmPlyLand(player, 0);
    gmPlyChangeState(player, GM_PLY_ST_FLIPPER_SHOT);
    gmPlyClearRide(player);
    if (p->motionId != kMotionJump)
        gmPlySpinEffectOn(player);
    loopMotion(p, kMotionJump);
    p->holder = flipper;
    player->vel = GM_OBJ_VEC{x, y, 0};
    player->accel = GM_OBJ_VEC{0, 0, 0};
    player->moveFlags = (player->moveFlags & ~0x81u) | 0x8110u;
    player->groundSpeed = 0;
    player->angle.z = 0;
    cue("Spin");
    if (x != 0)
        setFacingLeft(player, x < 0);
    p->stateProc = gmPlyFlipperShotMain;
}

namespace {
// In the air the roll leaves as a bounce along the body angle.
bool rollLeavesInAir(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (onGround(obj))
        return false;
    // The ground speed becomes a bounce along the body angle with 5 frames of lock: 8192 at angle
    // 0 gives h 8192 and v 0. gmPlyBounceOff installs its own routine and state, so a caller that
    // gets true must do nothing more.
    const FX32 gs = obj->groundSpeed;
    gmPlyBounceOff(obj, mulCos(gs, obj->angle.z), mulSin(gs, obj->angle.z), 5, 0, 0);
    return true;
}
}  // namespace

void gmPlyFlipperRollMain(GM_PLY_WORK* p) {
    if (rollLeavesInAir(p))
        return;
    // The roll ends after kFlipperRollFrames frames or as soon as it has stopped.
    if (--p->obj.work1 <= 0 || p->obj.groundSpeed == 0)
        stand(p);
}

// There is no count here; this routine ends the roll just by leaving the ground.
void gmPlyCatapultRollMain(GM_PLY_WORK* p) { rollLeavesInAir(p); }

void gmPlyFlipperRoll(int32_t noDragTime, GM_OBJ_WORK* player, int32_t h, int32_t v) {
    GM_PLY_WORK* p = gmPlyWork(player);
    gmPlyLand(player, 0);
    gmPlyChangeState(player, GM_PLY_ST_FLIPPER_ROLL);
    gmPlyClearRide(player);
    if (p->motionId != kMotionRoll) {
        loopMotion(p, kMotionRoll);
        gmPlyRollEffectOn(player, 1);
        gmPlyRollSubEffectOn(player);
    }
    player->dispFlags |= GM_DISP_LOOP;
    // Must precede the push, which otherwise would take its air branch and leave the ground speed
    // alone. The body angle is reset after the push because the push picks its quadrant from it.
    player->moveFlags &= ~GM_MOVE_IN_AIR;
    gmPlySetPushSpeed(player, h, v);
    player->accel = GM_OBJ_VEC{0, 0, 0};
    player->angle.z = 0;
    player->work1 = kFlipperRollFrames;
    p->noDragTimer = noDragTime * kFrame;
    gmPlyAttackBoxOn(player);
    cue("Spin");
    p->stateProc = gmPlyFlipperRollMain;
}

void gmPlyCatapultShot(GM_OBJ_WORK* player, int32_t direction, int32_t vertical) {
    GM_PLY_WORK* p = gmPlyWork(player);
    gmPlyLand(player, 0);
    // A sideways shot gets no push here: it rolls with the ground speed the player already has,
    // and vertical is ignored. With direction 0 the player is put in the air first so that
    // vertical reaches vel.y.
    if (direction != 0) {
        gmPlyChangeState(player, GM_PLY_ST_CATAPULT_ROLL);
        player->moveFlags &= ~GM_MOVE_IN_AIR;
        setFacingLeft(player, direction < 0);
    } else {
        gmPlyChangeState(player, GM_PLY_ST_CATAPULT_SHOT);
        player->moveFlags |= GM_MOVE_IN_AIR | GM_MOVE_GRAVITY;
        gmPlySetPushSpeed(player, 0, vertical);
        player->groundSpeed = 0;
        player->angle.z = 0;
    }
    loopMotion(p, kMotionBall);
    hitRectsOn(player);
    gmPlyAttackBoxOn(player);
    p->noDragTimer = kCatapultNoDrag;
    cue("Catapult");
    gmPlySpinEffectOn(player);
    // The upward shot shares the bounce routine and so ends in standing on landing.
    p->stateProc = direction != 0 ? gmPlyCatapultRollMain : gmPlyBounceMain;
}

void gmPlyHoldInCatapult(GM_OBJ_WORK* player, GM_OBJ_WORK* catapult) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (holderWork(catapult, "gmPlyHoldInCatapult") == nullptr)
        return;
    // Read before the state changes: a player coming from a forced roll keeps the motion it is
    // showing.
    const int32_t from = p->stateId;
    gmPlyChangeState(player, GM_PLY_ST_CATAPULT_HOLD);
    if (from != GM_PLY_ST_FORCE_ROLL && from != GM_PLY_ST_FORCE_ROLL_BRAKE)
        loopMotionUnless(p, kMotionBall);
    player->moveFlags &= ~0x90u;
    speedsZero(player);
    player->angle.z = 0;
    gmPlyRollEffectOn(player, 0);
    p->holder = catapult;
    // Nothing runs while the catapult holds the player; gmPlyCatapultShot sets the next routine.
    p->stateProc = emptyMain;
}

void gmPlyCannonInMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    const GM_OBJ_WORK* cannon = p->holder;
    // With the cannon gone the player falls. A launch of 0, 0 makes the air speed from the ground
    // speed.
    if (cannon == nullptr) {
        enter(p, GM_PLY_ST_FALL);
        gmPlyLaunch(obj, 0, 0, 1);
        return;
    }
    // y grows downward, so this waits while the player is still above the cannon's centre. Once
    // there it is put exactly on the centre with speed, acceleration and gravity at zero, and no
    // routine runs until the cannon fires it.
    if (obj->pos.y < cannon->pos.y)
        return;
    obj->moveFlags &= ~GM_MOVE_GRAVITY;
    obj->pos.y = cannon->pos.y;
    obj->vel.y = 0;
    obj->accel.y = 0;
    // gmPlySetPhysics writes gravity again from the kind's row.
    obj->gravity = 0;
    p->stateProc = nullptr;
}

void gmPlyEnterCannon(GM_OBJ_WORK* player, GM_OBJ_WORK* cannon) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (holderWork(cannon, "gmPlyEnterCannon") == nullptr)
        return;
    gmPlyChangeState(player, GM_PLY_ST_CANNON_IN);
    loopMotion(p, kMotionBall);
    player->moveFlags = (player->moveFlags & ~GM_MOVE_IN_AIR) | GM_MOVE_NO_OBJ_BLOCKS;
    player->pos.x = cannon->pos.x;
    player->groundSpeed = 0;
    player->vel.x = 0;
    // A player standing still or moving up must still sink to the cannon's centre, where
    // gmPlyCannonInMain waits for it. A downward acceleration already present is kept.
    if (player->accel.y <= 0)
        player->accel.y = kCannonFallAccel;
    p->plyFlags3 |= GM_PLY_FLAG3_RIDE_MARKS;
    p->holder = cannon;
    bodyDefence(p, kSafeDefence);
    p->blinkTimer = 0;
    p->stateProc = gmPlyCannonInMain;
}

// ---- panels, slides, ropes, pulleys, bubbles, pipes, stoppers ----

void gmPlyDashPanelMain(GM_PLY_WORK* p) {
    // Ends after 60 frames or when the run is stopped, for instance by a wall. The physics are set
    // again before the player stands.
    if (--p->obj.work1 <= 0 || p->obj.groundSpeed == 0) {
        gmPlySetPhysics(&p->obj);
        stand(p);
    }
}

void gmPlyDashPanelBoost(int32_t direction, GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    const bool cart = inCart(p);
    gmPlyLand(player, 0);
    gmPlyChangeState(player, GM_PLY_ST_DASH_PANEL);
    if (cart) {
        // 1 and 3 are the directions that send a cart backward; this also picks its run motion.
        const bool back = direction == 1 || direction == 3;
        setCartFacing(p, back);
        loopMotion(p, back ? kMotionCartRunBack : kMotionCartRun);
    } else {
        loopMotion(p, kMotionRoll);
    }
    // With the air bit off, the push takes its ground branch, which is what raises groundSpeed.
    player->moveFlags &= ~GM_MOVE_IN_AIR;
    player->work1 = kDashPanelFrames;
    // 0 pushes right, 1 left, and 2 or more upward. On a wall the push turns the upward speed into
    // speed along the surface.
    const FX32 h = direction == 0 ? kDashPanelSpeed : direction == 1 ? -kDashPanelSpeed : 0;
    const FX32 v = direction >= 2 ? -kDashPanelSpeed : 0;
    if (cart)
        gmPlyCartSetPushSpeed(player, h, v);
    else
        gmPlySetPushSpeed(player, h, v);
    p->noDragTimer = kDashPanelNoDrag;
    // Taken after the push, so a player who was already faster than 13.5 pixels a frame carries
    // the higher speed.
    p->carrySpeed = player->groundSpeed;
    gmPlyAttackBoxOn(player);
    cue("Spin");
    if (!cart) {
        rollEffects(player);
        gmPlyTrailStart(player, 1);
    }
    gmPadVibPulse();
    p->stateProc = gmPlyDashPanelMain;
}

namespace {
// Both ways out of the water slide call this, so that the extra matrix does not stay on after the
// slide.
void resetExtraMatrix(GM_PLY_WORK* p) {
    zuMakeUnitMatrix(&p->extraMatrix);
    p->plyFlags2 &= ~GM_PLY_FLAG2_EXTRA_MATRIX;
}
}  // namespace

void gmPlyWaterSlideMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (!onGround(obj)) {
        resetExtraMatrix(p);
        stand(p);
        return;
    }
    if (p->keyPressed & GM_PLY_KEY_JUMP) {
        resetExtraMatrix(p);
        // Halved before the jump state is entered, so the jump starts from the lower speed.
        obj->groundSpeed /= 2;
        enter(p, GM_PLY_ST_JUMP);
    }
}

void gmPlyEnterWaterSlider(GM_OBJ_WORK* player, GM_OBJ_WORK* slider) {
    GM_PLY_WORK* p = gmPlyWork(player);
    // The slider the player is already on is ignored, so its slide is not begun again each time
    // they meet.
    if (slider == p->holder || holderWork(slider, "gmPlyEnterWaterSlider") == nullptr)
        return;
    gmPlyLand(player, 0);
    gmPlyChangeState(player, GM_PLY_ST_WATER_SLIDE);
    gmPlyClearRide(player);
    loopMotion(p, kMotionWaterSlide);
    player->moveFlags &= ~GM_MOVE_IN_AIR;
    p->holder = slider;
    gmGmkWaterSliderStartFx(player);
    p->stateProc = gmPlyWaterSlideMain;
}

void gmPlyGrabRope(GM_OBJ_WORK* player, GM_OBJ_WORK* rope) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (rope == p->holder || holderWork(rope, "gmPlyGrabRope") == nullptr)
        return;
    gmPlyChangeState(player, GM_PLY_ST_ROPE);
    gmPlyClearRide(player);
    loopMotion(p, kMotionRope);
    player->moveFlags &= ~0xC1u;
    p->holder = rope;
    // No routine of its own is set; the held bit and the holder mark the ride.
    p->plyFlags2 |= GM_PLY_FLAG2_HELD;
    p->stateProc = nullptr;
}

void gmPlyGrabPulley(GM_OBJ_WORK* handle, GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (handle == p->holder)
        return;
    GM_ENE_COM_WORK* w = holderWork(handle, "gmPlyGrabPulley");
    if (w == nullptr)
        return;
    // The handle takes over the player's horizontal speed. This has to happen before
    // gmPlyAttachToHolder, which sets the player's speeds to zero.
    handle->vel.x = onGround(player) ? mulCos(player->groundSpeed, player->angle.z) : player->vel.x;
    handle->objFlags &= ~0x40u;
    gmPlyChangeState(player, GM_PLY_ST_PULLEY);
    motion(p, kMotionPulley);
    gmPlyAttachToHolder(player, handle, kPulleyHang);
    w->hang.offset = GM_OBJ_VEC{0, kPulleyHang, 0};
    // The negative length hangs the player below the handle: with zero angles, hangVector gives y
    // = +40 pixels.
    w->hang.length = -kPulleyHang;
    // Set after the attach, which clears the ride bits.
    p->plyFlags |= GM_PLY_FLAG_FOLLOW_HANG | GM_PLY_FLAG_FOLLOW_ANGLES;
    p->plyFlags2 |= GM_PLY_FLAG2_HELD;
    player->moveFlags = (player->moveFlags & ~0x11u) | GM_MOVE_NO_TERRAIN;
    // gmPlyFollowHolder measures its first frame's movement from here, so the jump from the old
    // position to the handle does not count as speed.
    player->pos = GM_OBJ_VEC{handle->pos.x, handle->pos.y + kPulleyHang, handle->pos.z};
}

void gmPlyBreatheMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    gmPlyLand(obj, 0);
    if (!motionEnded(obj))
        return;
    // The ground is tested again at the end, since the player may have begun the breath in the air
    // and finished it on a floor, or the reverse.
    enter(p, onGround(obj) ? GM_PLY_ST_STAND : GM_PLY_ST_FALL);
}

void gmPlyBreatheBubble(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    // Read before the state change so that the motion matches where the bubble was met.
    const bool ground = onGround(player);
    gmPlyChangeState(player, GM_PLY_ST_BREATHE);
    gmPlyClearRide(player);
    motion(p, ground ? kMotionBreathe : kMotionBreatheAir);
    allSpeedsZero(player);
    cue("Breathe");
    p->stateProc = gmPlyBreatheMain;
}

void gmPlyPipeMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    // Counts up to 60 frames and stays there. The motion speeds up from 1 to 3 over that time: at
    // 30 frames it is 1 + 2 * 0.5 = 2.
    if (obj->work1 < kPipeFrames) {
        obj->work1 = objTimerUp(obj->work1);
        if (obj->work1 > kPipeFrames)
            obj->work1 = kPipeFrames;
    }
    if (obj->model != nullptr)
        obj->model->curSpeed =
            1.0f + 2.0f * static_cast<float>(obj->work1) / static_cast<float>(kPipeFrames);
}

void gmPlyEnterSteamPipe(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    gmPlyLand(player, 0);
    gmPlyChangeState(player, GM_PLY_ST_PIPE);
    loopMotion(p, kMotionBall);
    // Terrain, gravity and speed are off for the ride, and nothing in gmPlyPipeMain ends it;
    // gmPlyPipeExitLaunch does.
    player->moveFlags = (player->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_TERRAIN;
    speedsZero(player);
    bodyDefence(p, kSafeDefence);
    p->blinkTimer = 0;
    p->holder = nullptr;
    player->work1 = 0;
    gmPlyPipeEffect(player);
    gmPlyRollEffectOn(player, 0);
    p->stateProc = gmPlyPipeMain;
}

void gmPlyStopperDropMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    const GM_OBJ_WORK* stopper = p->holder;
    // The stopper's work1 is a height in whole pixels, so the position is shifted down to match.
    // With work1 at 100 the player still drops at pixel 100 and is let go at 101. A missing
    // stopper lets go at once.
    if (stopper != nullptr && stopper->work1 >= (obj->pos.y >> 12))
        return;
    enter(p, GM_PLY_ST_FALL);
    // The fall keeps its vertical speed across the state change.
    gmPlyLaunch(obj, 0, obj->vel.y, 0);
    p->holder = nullptr;
    loopMotionUnless(p, kMotionBall);
    hitRectsOn(obj);
}

void gmPlyStopperPullMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    const GM_OBJ_WORK* stopper = p->holder;
    if (stopper == nullptr) {
        obj->moveFlags |= GM_MOVE_IN_AIR | GM_MOVE_GRAVITY;
        p->stateProc = gmPlyStopperDropMain;
        return;
    }
    // Each frame halves the sideways gap, with the sum in 64 bits so that two large positions
    // cannot overflow. Halving whole numbers may stop one unit short, so a gap of a quarter pixel
    // or less is closed outright.
    obj->pos.x = static_cast<FX32>((int64_t{obj->pos.x} + stopper->pos.x) / 2);
    if (absFx(obj->pos.x - stopper->pos.x) <= kStopperSnap)
        obj->pos.x = stopper->pos.x;
    // The height closes at a steady 8 pixels a frame, and the last step lands exactly, which the
    // equality test below needs.
    const FX32 dy = stopper->pos.y - obj->pos.y;
    if (absFx(dy) <= kStopperStep)
        obj->pos.y = stopper->pos.y;
    else
        obj->pos.y += dy > 0 ? kStopperStep : -kStopperStep;
    if (obj->pos.x == stopper->pos.x && obj->pos.y == stopper->pos.y)
        p->stateProc = emptyMain;
}

void gmPlyCatchByStopper(GM_OBJ_WORK* player, GM_OBJ_WORK* stopper) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (holderWork(stopper, "gmPlyCatchByStopper") == nullptr)
        return;
    gmPlyChangeState(player, GM_PLY_ST_STOPPER);
    loopMotion(p, kMotionBall);
    speedsZero(player);
    // The hit boxes stay off through the pull and the hold; gmPlyStopperDropMain turns them on
    // again.
    hitRectsOff(player);
    player->moveFlags = (player->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_IN_AIR;
    p->holder = stopper;
    p->stateProc = gmPlyStopperPullMain;
}

void gmPlyStopperRelease(GM_OBJ_WORK* player) {
    player->moveFlags |= GM_MOVE_IN_AIR | GM_MOVE_GRAVITY;
    // The holder is left set because gmPlyStopperDropMain reads the height for letting go from it.
    gmPlyWork(player)->stateProc = gmPlyStopperDropMain;
}

// ---- rides ----

void gmPlyRideSeesaw(GM_OBJ_WORK* player, GM_OBJ_WORK* seesaw) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (holderWork(seesaw, "gmPlyRideSeesaw") == nullptr)
        return;
    gmPlyChangeState(player, GM_PLY_ST_SEESAW);
    loopMotionUnless(p, kMotionRoll);
    player->moveFlags &= ~0x90u;
    speedsZero(player);
    player->angle.z = 0;
    p->holder = seesaw;
    rollEffects(player);
    // The seesaw moves the player from here on; gmPlySeesawLaunch ends the ride and clears the
    // holder.
    p->stateProc = emptyMain;
}

void gmPlyRideGear(GM_OBJ_WORK* player, GM_OBJ_WORK* gear, int32_t resetCamera) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (holderWork(gear, "gmPlyRideGear") == nullptr)
        return;
    // Kept aside because gmPlyAttachToHolder sets it to zero, while the choice between running and
    // standing motion below needs it.
    const FX32 gs = player->groundSpeed;
    gmPlyLand(player, 0);
    player->angle.z = 0;
    gmPlyChangeState(player, GM_PLY_ST_GEAR_RIDE);
    gmPlyAttachToHolder(player, gear, 0);
    p->plyFlags |= GM_PLY_FLAG_FOLLOW_OFFSET | GM_PLY_FLAG_QUIET_RUN;
    player->moveFlags |= GM_MOVE_ON_GROUND | GM_MOVE_NO_TERRAIN;
    player->userFlags = 1;
    if (resetCamera) {
        p->camTargetX = 0;
        p->camTargetY = kCamRideY;
        gmCamSetQuake(0, 0, 0);
    }
    if (gs != 0) {
        gmPlySetRunMotion(player);
        player->dispFlags |= GM_DISP_LOOP;
    } else if (p->motionId != kMotionIdle) {
        loopMotion(p, kMotionIdle);
    }
    // Replaces gmPlyFollowHolder, which the attach had installed.
    p->stateProc = gmPlyGearRideMain;
}

void gmPlyCardRoadMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (!isSuper(p)) {
        obj->angle.z = 0;
        if (obj->model != nullptr)
            obj->model->curSpeed = 2.5f;
    }
    obj->prevPos = obj->pos;
    // A true result means the road still carries the player. The position is then noted as the
    // base for the speed on leaving.
    if (p->holder != nullptr && gmGmkTrumpRoadAttachPlayer(obj)) {
        p->cardRoadLast = obj->pos;
        return;
    }
    stand(p);
    p->plyFlags &= ~(GM_PLY_FLAG_CARD_ROAD | GM_PLY_FLAG_QUIET_RUN);
    obj->dispFlags &= ~kDispCardRoad;
    hitRectsOn(obj);
    obj->moveFlags = (obj->moveFlags & ~0x101u) | GM_MOVE_GRAVITY;
    obj->angle.z = 0;
    speedsZero(obj);
    // Lifts the player 15 pixels, y being downward.
    obj->pos.y -= kCardRoadLift;
    bodyDefence(p, 0);
    // Set after speedsZero, which would wipe it. The run goes on with the distance moved since the
    // last carried frame: 3 pixels give 12288.
    obj->groundSpeed = obj->pos.x - p->cardRoadLast.x;
}

void gmPlyRideCardRoad(GM_OBJ_WORK* player, GM_OBJ_WORK* road) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (holderWork(road, "gmPlyRideCardRoad") == nullptr)
        return;
    gmPlyChangeState(player, GM_PLY_ST_CARD_ROAD);
    motion(p, kMotionWalk);
    // The super form is tilted; otherwise the motion runs at 2.5 times its speed, when there is a
    // model.
    if (isSuper(p))
        player->angle.z = kCardRoadSuperTilt;
    else if (player->model != nullptr)
        player->model->curSpeed = static_cast<float>(kCardRoadMotionSpeed) / 4096.0f;
    hitRectsOff(player);
    setFacingLeft(player, false);
    player->dispFlags |= GM_DISP_LOOP;
    p->plyFlags |= GM_PLY_FLAG_CARD_ROAD | GM_PLY_FLAG_QUIET_RUN;
    speedsZero(player);
    player->moveFlags = (player->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_TERRAIN;
    bodyDefence(p, kSafeDefence);
    p->holder = road;
    // Gives gmPlyCardRoadMain a valid base even if the road lets go on the first frame.
    p->cardRoadLast = player->pos;
    p->stateProc = gmPlyCardRoadMain;
}

// Unless the player is dead, this runs for one frame, since gmPlyLaunch replaces it with the air
// routine. After gmPlyAttachToHolder has cleared the velocity, the launch draws its speed from the
// ground speed.
void gmPlyRelaunchMain(GM_PLY_WORK* p) { gmPlyLaunch(&p->obj, p->obj.vel.x, p->obj.vel.y, 1); }

void gmPlyRideRollingRock(GM_OBJ_WORK* rock, GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (rock == p->holder)
        return;
    GM_ENE_COM_WORK* w = holderWork(rock, "gmPlyRideRollingRock");
    if (w == nullptr)
        return;
    // True when the rock's centre is above the player's, that is, when the player has come in from
    // below and cannot stand on top.
    const bool falls = rock->pos.y < player->pos.y;
    gmPlyChangeState(player, falls ? GM_PLY_ST_FALL : GM_PLY_ST_ROCK_RIDE);
    loopMotion(p, kMotionRockRide);
    gmPlyAttachToHolder(player, rock, 0);
    w->hang.length = kRockHang;
    p->plyFlags |= GM_PLY_FLAG_FOLLOW_HANG | GM_PLY_FLAG_FOLLOW_ANGLES;
    player->moveFlags |= GM_MOVE_NO_TERRAIN;
    if (!falls) {
        p->camTargetX = 0;
        p->camTargetY = kCamRideY;
    }
    p->plyFlags2 |= GM_PLY_FLAG2_HELD;
    const int64_t dx = int64_t{rock->pos.x} - player->pos.x;
    // The distance from the rock's centre sets the balance speed, added to the rock's own: at 56
    // pixels off it is 3 pixels a frame, at 28 it is 1.5, or 6144. The product is in 64 bits
    // because it would soon overflow 32.
    player->groundSpeed = static_cast<FX32>(dx * (3 * kPx) / kRockHang) + rock->groundSpeed;
    if (rock->groundSpeed != 0)
        setFacingLeft(player, rock->groundSpeed < 0);
    p->stateProc = falls ? gmPlyRelaunchMain : gmPlyRockRideMain;
}

namespace {
// The pusher stays at most 58 pixels from the rock's centre and is drawn
// toward it inside that reach.
void keepNearRock(GM_OBJ_WORK* obj, const GM_OBJ_WORK* rock) {
    // Beyond the reach the player is set back to exactly 58 pixels and stopped. Inside it the pull
    // is 1/64 of the gap: 32 pixels give half a pixel a frame.
    const FX32 d = rock->pos.x - obj->pos.x;
    if (absFx(d) > kRockReach) {
        obj->pos.x = rock->pos.x + (d > 0 ? -kRockReach : kRockReach);
        obj->vel.x = 0;
    } else {
        obj->vel.x = d / 64;
    }
}

bool mapRockOfType(GM_OBJ_WORK* rock, uint16_t type) {
    // Both the work and its map record may be missing; either one makes the answer false, so the
    // rock calls are skipped.
    const GM_ENE_COM_WORK* w = gmEneComOf(rock);
    return w != nullptr && w->mapRec != nullptr && w->mapRec->type == type;
}
}  // namespace

void gmPlyLandThenStandMain(GM_PLY_WORK* p) {
    if (onGround(&p->obj))
        gmPlyStand(&p->obj);
}

void gmPlyRockJumpMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    const GM_OBJ_WORK* rock = p->holder;
    if (rock == nullptr) {
        gmPlyStand(obj);
        return;
    }
    // The jump goes toward the rock's side, carrying the player over it at 3.125 pixels a frame
    // with 6 upward.
    gmPlyLaunch(obj, rock->pos.x < obj->pos.x ? -kRockJumpX : kRockJumpX, kRockJumpY, 1);
    // Comes after the launch, which has just installed the air routine.
    p->stateProc = gmPlyLandThenStandMain;
}

void gmPlyRockBackOffMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (p->holder == nullptr) {
        gmPlyStand(obj);
        return;
    }
    keepNearRock(obj, p->holder);
    // After the 30 frames of waiting the jump follows on the next frame.
    if (--obj->work1 <= 0)
        p->stateProc = gmPlyRockJumpMain;
}

void gmPlyRockPushMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    GM_OBJ_WORK* rock = p->holder;
    if (rock == nullptr) {
        gmPlyStand(obj);
        return;
    }
    keepNearRock(obj, rock);
    // The opening push motion plays once and then gives way to the looping one.
    if (p->motionId == kMotionPushStart && motionEnded(obj))
        loopMotion(p, kMotionPush);
    // The count starts at 45: at 15 the rock is pushed, and at 0 it starts to roll and the player
    // begins to back off. Rocks of other types go through the same timing without the two rock
    // calls.
    --obj->work1;
    if (obj->work1 == kRockPushAt && mapRockOfType(rock, kRockPushType))
        gmGmkRockPush(rock);
    if (obj->work1 > 0)
        return;
    if (mapRockOfType(rock, kRockPushType))
        gmGmkRockStartRoll(rock);
    obj->work1 = kRockBackOffFrames;
    p->stateProc = gmPlyRockBackOffMain;
}

void gmPlyPushRock(GM_OBJ_WORK* player, GM_OBJ_WORK* rock) {
    GM_PLY_WORK* p = gmPlyWork(player);
    // A rock already being pushed is ignored, since a new start would set the count back to 45.
    if (rock == p->holder || holderWork(rock, "gmPlyPushRock") == nullptr)
        return;
    gmPlyClearRide(player);
    gmPlyChangeState(player, GM_PLY_ST_ROCK_PUSH);
    motion(p, kMotionPushStart);
    p->holder = rock;
    allSpeedsZero(player);
    setFacingLeft(player, rock->pos.x < player->pos.x);
    player->work1 = kRockPushFrames;
    p->stateProc = gmPlyRockPushMain;
}

// ---- tanks, the giant ring, forced rolls and spins ----

void gmPlyHoldInTank(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    gmPlyChangeState(player, GM_PLY_ST_TANK_HOLD);
    gmPlyClearRide(player);
    loopMotion(p, kMotionBall);
    player->moveFlags = (player->moveFlags & ~0x81u) | kAirborne;
    allSpeedsZero(player);
    p->stateProc = nullptr;
}

void gmPlyTankFloatMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    const FX32 a = obj->accel.x;
    // The acceleration acts as a brake here. Once the speed is zero or points the same way as the
    // acceleration, the brake has done its work and both are cleared: with -100, a speed of 50
    // becomes -50 and is then set to 0. While the acceleration is 0, as at the start, the speed is
    // left alone.
    if (a != 0 && (obj->vel.x == 0 || (a > 0) == (obj->vel.x > 0))) {
        obj->vel.x = 0;
        obj->accel.x = 0;
    }
    if (onGround(obj))
        gmPlyStand(obj);
}

void gmPlyTankFloat(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    gmPlyChangeState(player, GM_PLY_ST_TANK_FLOAT);
    gmPlyClearRide(player);
    loopMotion(p, kMotionBall);
    player->moveFlags = (player->moveFlags & ~GM_MOVE_ON_GROUND) | kAirborne | GM_MOVE_GRAVITY;
    player->accel = GM_OBJ_VEC{0, 0, 0};
    p->stateProc = gmPlyTankFloatMain;
}

void gmPlyEnterGiantRing(GM_OBJ_WORK* player, FX32 x, FX32 y, FX32) {
    GM_PLY_WORK* p = gmPlyWork(player);
    gmPlyChangeState(player, GM_PLY_ST_GIANT_RING);
    gmPlyClearRide(player);
    // A player already in the ball motion keeps it.
    if (p->motionId != kMotionBall)
        loopMotionUnless(p, kMotionJump);
    player->moveFlags = (player->moveFlags & ~0x81u) | 0xA110u;
    player->pos.x = x;
    player->pos.y = y;
    gmMainWork.flags |= GM_MAIN_SPECIAL_RING;
    p->stateProc = nullptr;
}

namespace {
// A stopped forced roll starts again at 2 pixels a frame the way it faces.
void restartRoll(GM_OBJ_WORK* obj) {
    if (obj->groundSpeed != 0)
        return;
    obj->groundSpeed = facingLeft(obj) ? -kForceRollSpeed : kForceRollSpeed;
    cue("Spin");
}

void forceRollStart(GM_OBJ_WORK* player, int32_t state, uint32_t brake, GM_PLY_PROC main) {
    GM_PLY_WORK* p = gmPlyWork(player);
    // The old motion is read before the state change. The cue sounds just when the player was not
    // yet rolling, so coming back from the air in a ball is silent.
    const int32_t was = p->motionId;
    gmPlyLand(player, 0);
    gmPlyChangeState(player, state);
    gmPlyClearRide(player);
    if (was != kMotionBall && was != kMotionRoll)
        cue("Spin");
    if (was != kMotionBall) {
        loopMotion(p, kMotionBall);
        gmPlyRollEffectOn(player, 0);
    }
    player->dispFlags |= GM_DISP_LOOP;
    player->work1 = player->groundSpeed;
    // Remembers which of the two rolls this is, so that gmPlyForceRollAirMain can resume the same
    // one on landing.
    player->userFlags = brake;
    gmPlyAttackBoxOn(player);
    player->moveFlags |= 0xC1u;
    p->holder = nullptr;
    // Each kind has its own routine; apart from that and the brake mark, both start alike.
    p->stateProc = main;
}

void forceRollAir(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    gmPlyChangeState(player, GM_PLY_ST_FORCE_ROLL_AIR);
    gmPlyFallSetup(player);
    p->stateProc = gmPlyForceRollAirMain;
}
}  // namespace

void gmPlyForceRollMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (!onGround(obj)) {
        forceRollAir(obj);
        return;
    }
    restartRoll(obj);
}

void gmPlyForceRollBrakeMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (!onGround(obj)) {
        forceRollAir(obj);
        // The braking roll gives up its ground speed on leaving the ground; the plain one keeps
        // it.
        obj->groundSpeed = 0;
        return;
    }
    restartRoll(obj);
    const FX32 gs = obj->groundSpeed;
    // The roll is slowed toward 2 pixels a frame but not below, so it does not stop on its own.
    // The decay works on the size, and the sign is put back afterwards: anything under 8192 is
    // raised to 8192, or -8192 when rolling left.
    if (absFx(gs) > kForceRollSpeed) {
        const FX32 slowed = objDecayFx(absFx(gs), kForceRollBrake);
        const FX32 size = slowed < kForceRollSpeed ? kForceRollSpeed : slowed;
        obj->groundSpeed = gs < 0 ? -size : size;
    }
}

void gmPlyForceRollAirMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (!onGround(obj))
        return;
    // The mark set by forceRollStart picks the roll to return to.
    if (obj->userFlags & 0x1)
        gmPlyForceRollBrake(obj);
    else
        gmPlyForceRoll(obj);
}

void gmPlyForceRoll(GM_OBJ_WORK* player) {
    forceRollStart(player, GM_PLY_ST_FORCE_ROLL, 0, gmPlyForceRollMain);
}

void gmPlyForceRollBrake(GM_OBJ_WORK* player) {
    forceRollStart(player, GM_PLY_ST_FORCE_ROLL_BRAKE, 1, gmPlyForceRollBrakeMain);
}

void gmPlyForceSpinMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    // The bit is used up on each run and must be set again before the next one. If nobody renews
    // it, the forced spin is over and an ordinary roll follows.
    if (!(p->plyFlags2 & GM_PLY_FLAG2_FORCE_SPIN)) {
        enter(p, GM_PLY_ST_ROLL);
        return;
    }
    p->plyFlags2 &= ~GM_PLY_FLAG2_FORCE_SPIN;
    if (!onGround(obj)) {
        // Back toward the surface it left.
        const uint16_t a = static_cast<uint16_t>(obj->angle.z - 0x4000);
        obj->pos.x += mulCos(kForceSpinBack, a);
        obj->pos.y += mulSin(kForceSpinBack, a);
        speedsZero(obj);
        obj->moveFlags &= ~kAirborne;
    }
    restartRoll(obj);
}

void gmPlyForceSpin(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    const int32_t was = p->motionId;
    gmPlyChangeState(player, GM_PLY_ST_FORCE_SPIN);
    if (was != kMotionBall && was != kMotionRoll)
        cue("Spin");
    loopMotionUnless(p, kMotionRoll);
    player->moveFlags &= ~GM_MOVE_IN_AIR;
    rollEffects(player);
    // Without this the first run of gmPlyForceSpinMain would end the spin.
    p->plyFlags2 |= GM_PLY_FLAG2_FORCE_SPIN;
    p->stateProc = gmPlyForceSpinMain;
}

// ---- corkscrew, cart, scripted poses ----

void gmPlyStartCorkscrew(FX32 gateX, GM_OBJ_WORK* player, GM_OBJ_WORK* gate, FX32 gateY,
                         uint32_t dirBits) {
    // Bit 0 set means the player runs through the gate to the left.
    const int32_t direction = static_cast<int32_t>(dirBits);
    GM_PLY_WORK* p = gmPlyWork(player);
    if (gmPlyIsOnCorkscrew(player) || holderWork(gate, "gmPlyStartCorkscrew") == nullptr)
        return;
    gmPlyChangeState(player, GM_PLY_ST_CORKSCREW);
    gmPlySetRunMotion(player);
    player->dispFlags |= GM_DISP_LOOP;
    player->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_IN_AIR;
    p->plyFlags2 |= GM_PLY_FLAG2_HELD | GM_PLY_FLAG2_NO_DOWNHILL;
    p->holder = gate;
    player->work0 = direction;
    p->scriptTargetX = gateX;
    // How far the player is already past the gate in its running direction. With the gate at 100
    // pixels and the player at 103 going right, work1 is 3 pixels; short of the gate it is 0. The
    // 64-bit difference cannot overflow.
    const int64_t past =
        (direction & 0x1) ? int64_t{gateX} - player->pos.x : int64_t{player->pos.x} - gateX;
    player->work1 = past > 0 ? static_cast<int32_t>(past) : 0;
    // The box entry is in whole pixels, so it is scaled before it is taken from the gate's height.
    p->scriptTargetY = gateY - player->probeBox[3] * 4096;
    p->stateValue = kCorkscrewGuard;
    p->stateProc = gmPlyCorkscrewMain;
}

void gmPlyCartBoardLandMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    if (!motionEnded(obj))
        return;
    // gmPlyCartBoardMain switched gravity off for the landing motion.
    obj->moveFlags |= GM_MOVE_GRAVITY;
    GM_OBJ_WORK* cart = p->holder;
    // The cart's terrain box becomes the rider's.
    const int16_t* box = cart != nullptr ? cart->probeBox : obj->probeBox;
    gmPlyEnterCart(obj, cart, box[0], box[1], box[2], box[3]);
}

void gmPlyCartBoardMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    const GM_OBJ_WORK* cart = p->holder;
    if (cart == nullptr) {
        stand(p);
        return;
    }
    // The player must face right in the cart; the turning bit keeps a turn in progress from being
    // started again.
    if (facingLeft(obj) && !(p->plyFlags & GM_PLY_FLAG_TURNING))
        gmPlyStartTableTurn(obj);
    // The speed is the remaining gap, held to 2 pixels a frame, so the last step meets the cart's
    // x without overshooting.
    obj->vel.x = clampFx(cart->pos.x - obj->pos.x, kBoardSpeed);
    // Looks at where this frame's fall would end. Stopping before the move keeps the player from
    // sinking past the point 15 pixels above the cart, where it is then placed exactly.
    if (int64_t{obj->pos.y} + obj->vel.y < int64_t{cart->pos.y} - kBoardAbove)
        return;
    // Drops a turn that has not finished, so the landing motion starts straight.
    p->plyFlags &= ~(GM_PLY_FLAG_TURNING | GM_PLY_FLAG_TURN_DONE_MOTION);
    p->turnAngle = 0;
    motion(p, kMotionCartBoardLand);
    obj->moveFlags &= ~GM_MOVE_GRAVITY;
    speedsZero(obj);
    obj->pos.x = cart->pos.x;
    obj->pos.y = cart->pos.y - kBoardAbove;
    p->stateProc = gmPlyCartBoardLandMain;
}

void gmPlyBoardCart(GM_OBJ_WORK* player, GM_OBJ_WORK* cart) {
    GM_PLY_WORK* p = gmPlyWork(player);
    if (holderWork(cart, "gmPlyBoardCart") == nullptr)
        return;
    gmPlyChangeState(player, GM_PLY_ST_CART_BOARD);
    gmPlyClearRide(player);
    loopMotion(p, kMotionFall);
    p->holder = cart;
    player->groundSpeed = 0;
    player->vel.x = clampFx(cart->pos.x - player->pos.x, kBoardSpeed);
    p->stateProc = gmPlyCartBoardMain;
}

void gmPlySetWait(GM_OBJ_WORK* player) {
    // A null player is accepted and ignored, as in the cutscene and ending calls below.
    if (player == nullptr)
        return;
    GM_PLY_WORK* p = gmPlyWork(player);
    gmPlyChangeState(player, GM_PLY_ST_WAIT);
    gmPlyClearRide(player);
    loopMotion(p, inCart(p) ? kMotionCartIdle : kMotionIdle);
    p->stateProc = nullptr;
}

void gmPlyStaggerMain(GM_PLY_WORK* p) {
    GM_OBJ_WORK* obj = &p->obj;
    // work1 runs down from 90. The extra movement bit must go before the player stands, or it
    // would stay on in the normal state.
    if (--obj->work1 > 0)
        return;
    gmPlyLand(obj, 0);
    obj->moveFlags &= ~GM_MOVE_NO_POST;
    stand(p);
}

void gmPlyStagger(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    gmPlyChangeState(player, GM_PLY_ST_STAGGER);
    loopMotionUnless(p, kMotionStagger);
    player->moveFlags |= 0xA000u;
    allSpeedsZero(player);
    player->work1 = kStaggerFrames;
    p->stateProc = gmPlyStaggerMain;
}

void gmPlyHoldByBoss(GM_OBJ_WORK* player) {
    GM_PLY_WORK* p = gmPlyWork(player);
    gmPlyChangeState(player, GM_PLY_ST_HELD);
    loopMotionUnless(p, kMotionJump);
    player->moveFlags = (player->moveFlags & ~0x81u) | 0xA110u;
    // With no routine the player stays held until another reaction or state is set.
    p->stateProc = nullptr;
}

void gmPlyEnterCutscene(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    gmPlyChangeState(player, GM_PLY_ST_CUTSCENE);
    gmPlyClearRide(player);
    gmPlyLand(player, 0);
    gmPlyWork(player)->stateProc = emptyMain;
}

void gmPlyEndingPoseMain(GM_PLY_WORK* p) {
    // The pose plays once and then its hold loops. Testing the id keeps the hold from being
    // restarted.
    if (p->motionId == kMotionEndingPose && motionEnded(&p->obj))
        loopMotion(p, kMotionEndingPoseHold);
}

void gmPlySetEndingPose(GM_OBJ_WORK* player) {
    if (player == nullptr)
        return;
    GM_PLY_WORK* p = gmPlyWork(player);
    gmPlyChangeState(player, GM_PLY_ST_ENDING_POSE);
    motion(p, kMotionEndingPose);
    allSpeedsZero(player);
    p->stateProc = gmPlyEndingPoseMain;
}

void gmPlySetEndingFly(GM_OBJ_WORK* player, int32_t flag) {
    if (player == nullptr)
        return;
    GM_PLY_WORK* p = gmPlyWork(player);
    gmPlyChangeState(player, GM_PLY_ST_ENDING_FLY);
    loopMotion(p, kMotionJump);
    player->moveFlags |= 0x8110u;
    player->angle.y = 0x4000;
    // The flight rises at 2.5 pixels a frame against a downward 168: 10240 / 168 is about 61, so
    // with that added each frame the climb ends after some 61 frames.
    player->vel.y = kEndingFlyRise;
    player->accel.y = kEndingFlyAccel;
    player->work0 = 0;
    player->userFlags = static_cast<uint32_t>(flag);
    p->stateProc = gmPlyEndingFlyMain;
}
