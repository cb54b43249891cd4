// The mine cart: standing, boarding, riding behind its rider (wheels, motion
// mapping, sparks, rolling cue), running alone, thrown, the crash with its
// skid and wobble, and its draw with the wheels on the captured axles.
#include "game/gimmick/gm_gmk_truck.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "game/system/object/gs_fx.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/zu/zu_node.h"
#include "platform/cri/cri_au.h"

// Runs a mine cart by swapping the object's stateProc: none while it stands, boarding once onBoard
// has taken a rider, then riding, which copies the rider's position and angle. From riding it
// passes to thrown when the rider is gone, or to freeRun when the rider has left the cart; onCrash
// leads through crash to skid and, at a buffer stop, on to wobble. Sparks and the rolling cue take
// their speed from mover, so they carry on when the cart loses its rider. Drawing the body fills
// the node matrices by which wheels, sparks and glow are placed, so the body is drawn before the
// wheels.
GM_GMK_FAMILY gmGmkTruckFamily = {"gmGmkTruck", {}, false};

namespace {

constexpr int32_t kModelSlot = 1004;
constexpr int32_t kTextureSlot = 1005;
constexpr int32_t kMotionSlot = 1006;
constexpr int32_t kThirdZone = 2;
constexpr int32_t kGlowEffect = 21;
constexpr int32_t kSparkSlow = 38;
constexpr int32_t kSparkFast = 37;
// Node indices in the order captureNodes stores their matrices: entries 0 and 1 place the wheels
// and sparks, entry 2 the glow, so the order must not change.
constexpr int32_t kCaptured[3] = {2, 3, 6};
constexpr int kLightSlot = 1;  // the models' light bit 0x2
constexpr uint16_t kPlayerClass = 1;
constexpr uint16_t kBufferStop = 298;
constexpr uint16_t kInvisibleEnd = 299;
// Speeds are FX32 with 4096 as 1.0: sparks need 1.0, turn into the fast kind at 8.0, and a cart
// running alone is held to 10.0.
constexpr FX32 kSparkFrom = 0x1000;
constexpr FX32 kSparkFastFrom = 0x8000;
constexpr FX32 kAloneLimit = 0xA000;
constexpr FX32 kDeadZ = 15 * GM_GMK_PIXEL;

GM_GMK_TRUCK_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_TRUCK_WORK*>(obj); }
GM_PLY_WORK* ply(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_PLY_WORK*>(obj); }

// The reference reaches into the work itself, so a dead rider is cleared from the cart as well as
// hidden from the caller. Code that follows the rider should fetch it here rather than read the
// field.
GM_OBJ_WORK* liveRider(GM_OBJ_WORK* cart) {
    GM_OBJ_WORK*& r = work(cart)->rider;
    if (r != nullptr && (r->objFlags & GM_OBJ_DEAD))
        r = nullptr;
    return r;
}

// What the sparks and the cue follow: the rider while there is one.
const GM_OBJ_WORK* mover(GM_OBJ_WORK* cart) {
    const GM_OBJ_WORK* r = liveRider(cart);
    return r != nullptr ? r : cart;
}

// Moves v by d towards 0 and stops there instead of crossing over: with d = 0x100, 0x180 gives
// 0x80, and both 0x80 and -0x80 give 0. It expects d not to be negative.
FX32 towardZero(FX32 v, FX32 d) {
    if (v > 0)
        return v > d ? v - d : 0;
    return v < -d ? v + d : 0;
}

// Records the motion beside the blend, because riding and gmGmkTruckMotionFor decide by that
// field. Calling objBlendMotion directly would leave the two out of step.
void blend(GM_OBJ_WORK* cart, int32_t motion, bool restart) {
    work(cart)->motion = motion;
    objBlendMotion(cart, motion);
    if (restart)
        cart->dispFlags |= GM_DISP_LOOP;
}

// ---- sparks ----

void makeSpark(GM_OBJ_WORK* cart, int axle, int32_t kind);

// Retires a spark that has given up its slot. A hidden one is killed at once, while a visible one
// is stopped and left to gmEffMainDieAtEnd; either way sparkRoutine no longer runs for it, so it
// can't be exchanged twice.
void sparkEnd(GM_OBJ_WORK* spark) {
    if (spark->dispFlags & GM_DISP_HIDDEN)
        spark->objFlags |= GM_OBJ_KILL;
    else
        objEffectStop(spark);
    spark->stateProc = gmEffMainDieAtEnd;
}

// Keeps a spark matched to the speed: the slow kind lasts from 1.0 up to just under 8.0, the fast
// kind from 8.0. At 0.5 a fast spark first becomes a slow one, whose own next pass then ends it
// without a successor.
void sparkRoutine(GM_OBJ_WORK* spark) {
    GM_OBJ_WORK* cart = spark->parent;
    if (cart == nullptr || (cart->objFlags & GM_OBJ_DEAD)) {
        spark->objFlags |= GM_OBJ_KILL;
        return;
    }
    // The slot is not cleared here; truckMove does that when it sees the dead flag, after which
    // makeMissingSparks can fill it again.
    if (spark->dispFlags & GM_DISP_MOTION_END) {
        spark->objFlags |= GM_OBJ_DEAD;
        return;
    }
    const GM_OBJ_WORK* m = mover(cart);
    // In the air a spark is hidden rather than ended, so it shows again as soon as the mover is
    // back on the ground.
    if (m->moveFlags & GM_MOVE_ON_GROUND)
        spark->dispFlags &= ~GM_DISP_HIDDEN;
    else
        spark->dispFlags |= GM_DISP_HIDDEN;
    const FX32 gs = std::abs(m->groundSpeed);
    const int axle = spark->work1;
    GM_OBJ_WORK*& slot = work(cart)->sparks[axle];
    // The slot is emptied only if it still holds this spark, and before makeSpark, which writes
    // the successor into the same slot. Clearing it afterwards would lose the new spark.
    if (spark->work0 == kSparkFast && gs < kSparkFastFrom) {
        if (slot == spark)
            slot = nullptr;
        sparkEnd(spark);
        makeSpark(cart, axle, kSparkSlow);
    } else if (spark->work0 == kSparkSlow && (gs < kSparkFrom || gs >= kSparkFastFrom)) {
        if (slot == spark)
            slot = nullptr;
        sparkEnd(spark);
        if (gs >= kSparkFastFrom)
            makeSpark(cart, axle, kSparkFast);
    }
}

// Places the spark on its axle at draw time, from the matrix captured when the cart's body was
// last drawn.
void sparkDraw(GM_OBJ_WORK* spark) {
    GM_OBJ_WORK* cart = spark->parent;
    if (cart != nullptr && !(cart->objFlags & GM_OBJ_DEAD)) {
        const ZUS_MATRIX& n = work(cart)->nodes[spark->work1 & 1];
        // The matrix translation is float with y pointing the other way from object space, hence
        // the negated y and the factor 4096 into FX32.
        spark->pos =
            GM_OBJ_VEC{static_cast<FX32>(n._41 * 4096.0f), static_cast<FX32>(-n._42 * 4096.0f),
                       static_cast<FX32>(n._43 * 4096.0f)};
        const bool back = mover(cart)->groundSpeed < 0;
        if (back)
            spark->dispFlags |= GM_DISP_MIRROR_X;
        else
            spark->dispFlags &= ~GM_DISP_MIRROR_X;
        // 0x800 is 11.25 degrees of a 65536-step turn. On a level cart going forward the angle
        // becomes -11.25 degrees and the offset about (-1.8, 8.8) on a circle of radius 9; going
        // backward, x changes sign.
        const uint16_t a = back ? static_cast<uint16_t>(cart->angle.z + 0x800)
                                : static_cast<uint16_t>(-0x800 - cart->angle.z);
        const float r = static_cast<float>(a) * (6.2831853f / 65536.0f);
        gmEffSetOffsetFloat(spark, std::sin(r) * 9.0f, std::cos(r) * 9.0f, 0.0f);
        gmEffSetRotation(spark, 0, 0, static_cast<uint16_t>(0x2000 + cart->angle.z));
    }
    objDrawStandard(spark);
}

// Overwrites the axle's slot without looking, so callers empty or test it first. If no effect can
// be created the slot stays as it was, and makeMissingSparks tries again on a later pass.
void makeSpark(GM_OBJ_WORK* cart, int axle, int32_t kind) {
    GM_OBJ_WORK* spark = gmEffCreateZoneEffect(kind, cart, kThirdZone);
    if (spark == nullptr)
        return;
    spark->objFlags |= GM_OBJ_KEEP_HIDDEN | GM_OBJ_NO_RANGE_CHECK;
    spark->work0 = kind;
    spark->work1 = axle;
    spark->stateProc = sparkRoutine;
    spark->drawProc = sparkDraw;
    work(cart)->sparks[axle] = spark;
}

// Fills empty slots with the slow kind whatever the speed; from 8.0 up, sparkRoutine exchanges it
// for the fast one on its own pass.
void makeMissingSparks(GM_OBJ_WORK* cart) {
    const GM_OBJ_WORK* m = mover(cart);
    if (!(m->moveFlags & GM_MOVE_ON_GROUND) || std::abs(m->groundSpeed) < kSparkFrom)
        return;
    for (int axle = 0; axle < 2; ++axle)
        if (work(cart)->sparks[axle] == nullptr)
            makeSpark(cart, axle, kSparkSlow);
}

// ---- sound ----

void soundUpdate(GM_OBJ_WORK* cart, bool withVolume) {
    GS_SE_PLAYER* se = work(cart)->se;
    if (se == nullptr)
        return;
    const GM_OBJ_WORK* m = mover(cart);
    if (se->player != nullptr)
        se->player->SetControlByName(
            "Speed",
            gmGmkTruckSpeedControl(m->groundSpeed, (m->moveFlags & GM_MOVE_ON_GROUND) != 0),
            nullptr);
    if (!withVolume || objCameraTable == nullptr)
        return;
    const int32_t c = gmObjSys.camIndex;
    if (c < 0 || c >= OBJ_CAMERA_SLOTS || objCameraTable->slots[c] == nullptr)
        return;
    const OBJ_CAMERA_WORK* cam = objCameraTable->slots[c];
    // Both distances are in pixels. The camera's y runs opposite to the cart's, so adding gives
    // the difference: a cart at y 100 and a camera at -100 are 0 apart.
    const float dx = static_cast<float>(cart->pos.x) / 4096.0f - cam->pos.x;
    const float dy = static_cast<float>(cart->pos.y) / 4096.0f + cam->pos.y;
    se->volume = gmGmkTruckDistanceVolume(dx, dy);
}

// The sum is cut to 16 bits, so the angle wraps cleanly after a full turn and a backward step
// works as a large forward one.
void wheelTurn(GM_GMK_TRUCK_WORK* w) {
    w->wheelAngle = static_cast<uint16_t>(w->wheelAngle + gmGmkTruckWheelStep(w->wheelSpeed));
}

void resetDrawMatrix(GM_OBJ_WORK* cart) {
    GM_GMK_TRUCK_WORK* w = work(cart);
    if (cart->model != nullptr)
        zuMakeTranslateMatrix(&cart->model->matB, w->offset[0], w->offset[1], w->offset[2]);
}

// ---- states ----

void riding(GM_OBJ_WORK* cart);
void freeRun(GM_OBJ_WORK* cart);
void skid(GM_OBJ_WORK* cart);

// Takes over the rider's speeds as the cart goes on alone.
void takeRiderSpeeds(GM_OBJ_WORK* cart, const GM_OBJ_WORK* r) {
    cart->vel = r != nullptr ? r->vel : GM_OBJ_VEC{0, 0, 0};
    cart->groundSpeed = r != nullptr ? r->groundSpeed : 0;
}

// Releases the cart to move by itself. The rider's speeds and collision layer are copied so that
// it carries on along the same track, and the stateProc set here can be replaced by the caller, as
// crash does.
void runAlone(GM_OBJ_WORK* cart, const GM_OBJ_WORK* r) {
    work(cart)->rider = nullptr;
    takeRiderSpeeds(cart, r);
    if (r != nullptr)
        cart->objFlags =
            (cart->objFlags & ~GM_OBJ_COLL_LAYER1) | (r->objFlags & GM_OBJ_COLL_LAYER1);
    cart->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
    cart->objFlags |= GM_OBJ_NO_HIT_RECTS;
    cart->moveFlags &= ~0x8A100u;
    cart->moveFlags |= GM_MOVE_GRAVITY | GM_MOVE_GROUND_MOTION;
    // In the air the flag is passed on, and freeRun does the landing later. On the ground the
    // larger of the two speeds becomes groundSpeed and vel.x is zeroed, so the motion isn't
    // counted twice: vel.x 0x3000 with groundSpeed 0x2000 leaves 0x3000 and 0.
    if (r != nullptr && (r->moveFlags & GM_MOVE_IN_AIR)) {
        cart->moveFlags |= GM_MOVE_IN_AIR;
    } else {
        if (cart->vel.x > cart->groundSpeed)
            cart->groundSpeed = cart->vel.x;
        cart->vel.x = 0;
        blend(cart, 0, true);
    }
    cart->stateProc = freeRun;
}

// Sends the cart tumbling out of the stage, ignoring terrain. Without a rider to copy from, it
// starts at rest and moves by the acceleration set below.
void thrown(GM_OBJ_WORK* cart, const GM_OBJ_WORK* r) {
    work(cart)->rider = nullptr;
    takeRiderSpeeds(cart, r);
    const ANGLE16 g = gmMainWork.gravityAngle;
    objRotateVector(g, &cart->vel.x, &cart->vel.y);
    // Multiplies by 0x1200 / 0x1000 = 1.125, with 0x800 for rounding; the 64-bit product keeps
    // large speeds from overflowing.
    cart->vel.x = static_cast<FX32>((static_cast<int64_t>(cart->vel.x) * 0x1200 + 0x800) >> 12);
    cart->vel.y = static_cast<FX32>((static_cast<int64_t>(cart->vel.y) * 0x1200 + 0x800) >> 12);
    // Gravity becomes a plain acceleration turned to the stage's current gravity angle, which is
    // why GM_MOVE_GRAVITY is cleared below; with both, the cart would be pulled twice.
    cart->accel = GM_OBJ_VEC{0, cart->gravity, 0};
    objRotateVector(g, &cart->accel.x, &cart->accel.y);
    cart->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
    cart->objFlags |= GM_OBJ_NO_HIT_RECTS;
    cart->moveFlags &= ~(GM_MOVE_NO_POST | GM_MOVE_GRAVITY);
    cart->moveFlags |= GM_MOVE_IN_AIR | GM_MOVE_NO_TERRAIN;
    cart->pos.z = kDeadZ;
    cart->stateProc = [](GM_OBJ_WORK* c) {
        // 0x400 is 5.625 degrees, so a full turn takes 64 calls.
        c->angle.z = static_cast<uint16_t>(c->angle.z + 0x400);
    };
}

// One step behind the rider: first the checks that end the ride, then position and angle, wheels,
// body motion, sparks and cue. When the ride ends, the new state is run in the same call so that
// no step is lost.
void riding(GM_OBJ_WORK* cart) {
    GM_GMK_TRUCK_WORK* w = work(cart);
    GM_OBJ_WORK* r = liveRider(cart);
    if (r == nullptr) {
        thrown(cart, nullptr);
        cart->stateProc(cart);
        return;
    }
    GM_PLY_WORK* p = ply(r);
    if (!(p->plyFlags & GM_PLY_FLAG_IN_CART)) {
        runAlone(cart, r);
        cart->stateProc(cart);
        return;
    }
    if (p->plyFlags & GM_PLY_FLAG_DEAD)
        cart->pos.z = kDeadZ;
    // The old position has to be saved before the rider's is copied over it, since frameMove is
    // the difference of the two.
    cart->prevPos = cart->pos;
    cart->pos.x = r->pos.x;
    cart->pos.y = r->pos.y;
    cart->frameMove = GM_OBJ_VEC{cart->pos.x - cart->prevPos.x, cart->pos.y - cart->prevPos.y, 0};
    cart->angle.x = r->angle.x;
    cart->angle.y = r->angle.y;
    cart->angle.z = static_cast<uint16_t>(r->angle.z + r->moveAngle);
    cart->dispFlags &= ~GM_DISP_HOLD;
    cart->shakeTimer = r->shakeTimer;

    const bool onGround = r->moveFlags & GM_MOVE_ON_GROUND;
    // In the air the wheels keep their last speed and let it decay, because groundSpeed says
    // nothing about them there.
    w->wheelSpeed = onGround ? r->groundSpeed : objDecayFx(w->wheelSpeed, 128);
    wheelTurn(w);

    const int32_t m = p->motionId;
    // The end flag counts only for motion 2, where it decides what follows the landing; the end of
    // another motion is ignored.
    const bool ended = w->motion == 2 && (cart->dispFlags & GM_DISP_MOTION_END);
    const int32_t next =
        gmGmkTruckMotionFor(m, onGround, (r->moveFlags & GM_MOVE_WAS_ON_GROUND) != 0,
                            r->groundSpeed != 0, w->motion, ended);
    // A repeated choice is skipped, as blending again on each step would restart the motion.
    // Motion 2 goes without the loop flag because its end has to be noticed.
    if (next >= 0 && next != w->motion)
        blend(cart, next, next != 2);
    // The cart normally copies the rider's frame so that both bodies move in step. Motion 3, and
    // motion 2 while the rider is in 11 to 16, run on their own frames instead.
    const bool own = w->motion == 3 || (m >= 11 && m <= 16 && w->motion == 2);
    if (!own && cart->model != nullptr && r->model != nullptr)
        cart->model->curFrame = r->model->curFrame;
    resetDrawMatrix(cart);
    makeMissingSparks(cart);
    soundUpdate(cart, (p->plyFlags & GM_PLY_FLAG_GOAL_LOCK) != 0);
}

// Waits for the rider to reach motion 78, plays the cart's motion 4 and, at its end, holds the
// pose and hands over to riding. A rider who dies meanwhile is dealt with there: the cart is then
// thrown.
void boarding(GM_OBJ_WORK* cart) {
    GM_GMK_TRUCK_WORK* w = work(cart);
    GM_OBJ_WORK* r = liveRider(cart);
    if (w->motion != 4 && r != nullptr && ply(r)->motionId == 78) {
        blend(cart, 4, false);
        cart->dispFlags &= ~GM_DISP_HOLD;
    }
    if (w->motion == 4 && (cart->dispFlags & GM_DISP_MOTION_END)) {
        cart->dispFlags |= GM_DISP_HOLD;
        cart->stateProc = riding;
        if (w->se != nullptr)
            gsSoundPlaySe(w->se, "Lorry");
    }
}

// Drives the cart in the +x direction, through groundSpeed on the ground and vel.x in the air.
void freeRun(GM_OBJ_WORK* cart) {
    GM_GMK_TRUCK_WORK* w = work(cart);
    const bool onGround = cart->moveFlags & GM_MOVE_ON_GROUND;
    // Ground contact with the air flag still set marks the landing step. Clearing the flag makes
    // the speed transfer, the blend and the landing sound happen once per fall.
    if (onGround && (cart->moveFlags & GM_MOVE_IN_AIR)) {
        if (cart->vel.x > cart->groundSpeed)
            cart->groundSpeed = cart->vel.x;
        cart->moveFlags &= ~GM_MOVE_IN_AIR;
        cart->vel.x = 0;
        blend(cart, 0, true);
        gsSoundPlaySe(w->se, "Lorry4");
    }
    // One thirty-second of the frame step, rounded: a step of 0x1000 gives 0x80, so the limit of
    // 0xA000 is reached from rest after 320 steps.
    const FX32 a = (gmObjSys.frameStep + 16) >> 5;
    if (onGround) {
        cart->groundSpeed += a;
        if (cart->groundSpeed > kAloneLimit)
            cart->groundSpeed = kAloneLimit;
        w->wheelSpeed = cart->groundSpeed;
    } else {
        cart->vel.x += a;
        if (cart->vel.x > kAloneLimit)
            cart->vel.x = kAloneLimit;
        w->wheelSpeed = towardZero(w->wheelSpeed, a);
    }
    wheelTurn(w);
    makeMissingSparks(cart);
    soundUpdate(cart, true);
}

// Undoes the null owner set in onBoard, which had kept the ridden cart from being solid.
void restoreBlockOwner(GM_OBJ_WORK* cart) { work(cart)->gmk.com.collBlock.owner = cart; }

// The crash's timer; at 0 the cart is solid again.
void crashTimer(GM_OBJ_WORK* cart) {
    GM_GMK_TRUCK_WORK* w = work(cart);
    if (w->timer > 0) {
        w->timer = objTimerDown(w->timer);
        if (w->timer <= 0)
            restoreBlockOwner(cart);
    }
}

// Rocks the body once over 16 calls: the tilt grows by 0x300 per call to 0x1800 (33.75 degrees) at
// the eighth and falls back to 0 at the sixteenth.
void wobble(GM_OBJ_WORK* cart) {
    crashTimer(cart);
    const int32_t n = ++cart->work0;
    int32_t a = n <= 7 ? n * 0x300 : (16 - n) * 0x300;
    if (a < 0)
        a = 0;
    if (cart->model != nullptr) {
        ZUS_MATRIX m;
        // The opposite shifts of 8 around the rotation put the turning axis 8 units away from the
        // model's origin instead of through it.
        zuMakeTranslateMatrix(&m, 0.0f, -8.0f, 0.0f);
        zuRotateMatrixX(&m, &m, static_cast<ANGLE16>(a));
        zuTranslateMatrix(&cart->model->matB, &m, 0.0f, 8.0f, 0.0f);
    }
    // The block owner is restored here as well, so the cart ends up solid even if the crash timer
    // has not run out.
    if (n >= 16) {
        cart->dispFlags &= ~GM_DISP_MATRIX_B;
        restoreBlockOwner(cart);
        cart->stateProc = nullptr;
    }
}

// Brakes both speeds to a stop, then starts the wobble. The timer runs first, so it counts down
// even while GM_MOVE_NO_POST holds the braking back.
void skid(GM_OBJ_WORK* cart) {
    crashTimer(cart);
    if (cart->moveFlags & GM_MOVE_NO_POST)
        return;
    // One sixteenth of the frame step, rounded: a step of 0x1000 takes off 0x100, so a speed of
    // 0xA000 is gone after 160 steps.
    const FX32 d = (gmObjSys.frameStep + 8) >> 4;
    cart->vel.x = towardZero(cart->vel.x, d);
    cart->groundSpeed = towardZero(cart->groundSpeed, d);
    // An invisible end leaves GM_MOVE_NO_TERRAIN set, which keeps that cart out of the wobble; it
    // has no ground to settle on.
    if (cart->vel.x == 0 && cart->groundSpeed == 0 && !(cart->moveFlags & GM_MOVE_NO_TERRAIN)) {
        cart->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
        cart->vel = cart->accel = cart->frameMove = GM_OBJ_VEC{0, 0, 0};
        cart->groundSpeed = 0;
        blend(cart, 3, false);
        // The wobble writes its tilt into the body's extra matrix, which is drawn only with this
        // flag; its counter in work0 must start from 0.
        cart->dispFlags |= GM_DISP_MATRIX_B;
        cart->work0 = 0;
        cart->stateProc = wobble;
    }
}

// Variant 0 is the buffer stop, where the cart stays on the terrain and skids; variant 1 is the
// invisible end, where it drops through. runAlone comes first because it takes the rider's speeds
// and sets flags and a state that are changed below.
void crash(GM_OBJ_WORK* cart, int variant) {
    GM_GMK_TRUCK_WORK* w = work(cart);
    runAlone(cart, liveRider(cart));
    cart->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
    cart->objFlags |= GM_OBJ_NO_HIT_RECTS;
    if (variant == 0) {
        cart->moveFlags &= ~GM_MOVE_NO_TERRAIN;
        // The probe box grows to the same -32..32 by -21..19 as the collision block.
        objSetProbeBox(cart, -32, -21, 32, 19);
    } else {
        cart->moveFlags &= ~GM_MOVE_CONTACTS;
        cart->moveFlags |= GM_MOVE_GRAVITY | GM_MOVE_NO_TERRAIN;
        if (cart->vel.y < 0)
            cart->vel.y /= 2;
        blend(cart, 3, false);
        if (cart->model != nullptr)
            cart->model->blend = 1.0f;
    }
    cart->viewMargin = 64;
    w->timer = 8 * 4096;
    // Clearing the pointer after the release matters: soundUpdate and truckFree both test it, and
    // a stale one would be released again.
    if (w->se != nullptr) {
        gsSoundStopSe(w->se, 0);
        gsSoundReleaseSe(w->se);
        w->se = nullptr;
    }
    gsSoundPlaySe(nullptr, "Lorry6");
    cart->stateProc = skid;
}

// ---- contacts ----

void onBoard(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* player = gmGmkContactPlayer(self, other);
    if (player == nullptr)
        return;
    GM_OBJ_WORK* cart = self->owner;
    GM_GMK_TRUCK_WORK* w = work(cart);
    if (w->rider != nullptr)
        return;
    cart->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    gmPlyBoardCart(player, cart);
    w->rider = player;
    cart->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    w->gmk.com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    w->gmk.com.rectTouch.flags &= ~GM_RECT_ACTIVE;
    // Without an owner the block is not solid, so the cart doesn't push against the rider inside
    // it.
    w->gmk.com.collBlock.owner = nullptr;
    cart->stateProc = boarding;
    // Made at whatever speed the rider has; sparkRoutine ends those of a rider slower than 1.0.
    for (int axle = 0; axle < 2; ++axle)
        if (w->sparks[axle] == nullptr)
            makeSpark(cart, axle, kSparkSlow);
    if (w->se == nullptr)
        w->se = gsSoundAllocSe();
}

// Reacts to rail ends alone and only while someone rides, so a cart running alone passes them by.
void onCrash(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr || other == nullptr || other->owner == nullptr)
        return;
    GM_OBJ_WORK* cart = self->owner;
    const GM_ENE_COM_WORK* end = gmEneComOf(other->owner);
    if (end == nullptr || end->mapRec == nullptr)
        return;
    const uint16_t type = end->mapRec->type;
    GM_OBJ_WORK* r = liveRider(cart);
    if ((type != kBufferStop && type != kInvisibleEnd) || r == nullptr)
        return;
    gmPlyLeaveCart(r);
    const int variant = type == kBufferStop ? 0 : 1;
    // The buffer stop gives a fixed upward speed of 8.0. The invisible end adds the rider's own,
    // held to 15.0: -0x9000 would give -0x11000 and becomes -0xF000, while 0x2000 gives -0x6000.
    FX32 vy = -0x8000;
    if (variant == 1) {
        vy = r->vel.y - 0x8000;
        if (vy < -0xF000)
            vy = -0xF000;
    }
    // The crash copies the rider's speeds, so it has to come before the spring jump, which gives
    // the rider a new one.
    crash(cart, variant);
    gmPlyCartSpringJump(r, vy);
}

// Forgets companions once dead, keeps the glow on node 6.
void truckMove(GM_OBJ_WORK* cart) {
    gmEneMoveDefault(cart);
    GM_GMK_TRUCK_WORK* w = work(cart);
    for (GM_OBJ_WORK*& s : w->sparks)
        if (s != nullptr && (s->objFlags & GM_OBJ_DEAD))
            s = nullptr;
    if (w->glow != nullptr && (w->glow->objFlags & GM_OBJ_DEAD))
        w->glow = nullptr;
    // Called for its side effect of clearing a dead rider; the result is not needed.
    liveRider(cart);
    if (w->glow != nullptr) {
        const ZUS_MATRIX& n = w->nodes[2];
        w->glow->pos =
            GM_OBJ_VEC{static_cast<FX32>(n._41 * 4096.0f), static_cast<FX32>(-n._42 * 4096.0f),
                       static_cast<FX32>(n._43 * 4096.0f)};
    }
}

// Ends together with the cart, or when its own motion is over; truckMove then drops the pointer.
void glowRoutine(GM_OBJ_WORK* glow) {
    GM_OBJ_WORK* cart = glow->parent;
    if (cart == nullptr || (cart->objFlags & GM_OBJ_DEAD) ||
        (glow->dispFlags & GM_DISP_MOTION_END)) {
        glow->objFlags |= GM_OBJ_DEAD;
        return;
    }
    glow->angle.z = static_cast<uint16_t>(cart->angle.z + work(cart)->roll);
}

// The axle and glow nodes under the body's transform, as the draw applies it.
void captureNodes(KY_MOTION_INST* motion, ZUS_OBJECT* object, uintptr_t arg) {
    GM_GMK_TRUCK_WORK* w = reinterpret_cast<GM_GMK_TRUCK_WORK*>(arg);
    for (int i = 0; i < 3; ++i) {
        // A node the model lacks is skipped and keeps its former matrix, which is the unit matrix
        // set at creation until a capture succeeds.
        if (object == nullptr || kCaptured[i] >= object->nodeCount)
            continue;
        // The animated pose is used only if it belongs to this very object; otherwise the node
        // indices could point into another skeleton, so the matrix is worked out without it.
        const ZUS_NODE_TRANSFORM* pose =
            motion != nullptr && motion->object == object ? motion->result : nullptr;
        if (pose != nullptr)
            zuCalcNodeMatrixFromTransforms(&w->nodes[i], object, kCaptured[i], pose,
                                           kyMatrixGetTop());
        else
            zuCalcNodeMatrix(&w->nodes[i], object, kCaptured[i], kyMatrixGetTop());
    }
}

void truckDraw(GM_OBJ_WORK* cart) {
    GM_GMK_TRUCK_WORK* w = work(cart);
    // This call triggers captureNodes through afterMotionProc; drawing the wheels first would put
    // them where the axles were a draw earlier.
    objDrawStandard(cart);
    for (int i = 0; i < 2; ++i) {
        const ZUS_MATRIX& n = w->nodes[i];
        const GM_OBJ_VEC at{static_cast<FX32>(n._41 * 4096.0f), static_cast<FX32>(-n._42 * 4096.0f),
                            static_cast<FX32>(n._43 * 4096.0f)};
        // A local copy, so the wheels get their matrix flag even after wobble has cleared it on
        // the cart, whose own flags stay untouched.
        uint32_t disp = cart->dispFlags | GM_DISP_MATRIX_B;
        zuMakeRotateXYZMatrix(&w->wheel.matB, w->wheelAngle, w->roll1, w->roll2);
        objDrawModel(&cart->scale, &w->wheel, &at, &cart->angle, &disp);
    }
}

// Gives back the cue and the wheel's motions before gmEneRelease takes the header, since both are
// reached through the work.
void truckFree(GS_TASK_HEADER* header) {
    if (auto* cart = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header))) {
        GM_GMK_TRUCK_WORK* w = work(cart);
        if (w->se != nullptr) {
            gsSoundStopSe(w->se, 0);
            gsSoundReleaseSe(w->se);
            w->se = nullptr;
        }
        objModelFreeMotions(&w->wheel);
    }
    gmEneRelease(header);
}

}  // namespace

// Recognises a cart by its move procedure, so replacing moveProc on a cart would make this false.
bool gmGmkTruckIsCart(const GM_OBJ_WORK* obj) {
    return obj != nullptr && obj->moveProc == truckMove;
}

// The order of the tests is the priority: the rider's special motions win even in the air, then
// being airborne (1), then the landing (2), then what follows it. With rider motion 12 on the
// ground, the cart goes to 3, unless its motion 2 is still running, which gives -1 and lets the
// landing finish.
int32_t gmGmkTruckMotionFor(int32_t m, bool onGround, bool wasOnGround, bool moving,
                            int32_t cartMotion, bool cartEnded) {
    if ((m >= 0 && m <= 7) || m == 70 || m == 71 || m == 75 || m == 76 || m == 77)
        return 3;
    if (m == 72 || m == 73)
        return 0;
    if (!onGround)
        return 1;
    if (!wasOnGround)
        return 2;
    if (cartMotion == 2 && cartEnded)
        return moving ? 0 : 3;
    if (m >= 11 && m <= 16 && !(cartMotion == 2 && !cartEnded))
        return 3;
    return -1;
}

// Rises in a straight line from 0 at 0x80 to 1 at 0x9000, with the sign of the speed ignored:
// 0x4840 lies halfway and gives 0.5. Off the ground it is 0.
float gmGmkTruckSpeedControl(FX32 groundSpeed, bool onGround) {
    const int64_t a = std::abs(static_cast<int64_t>(groundSpeed));
    if (!onGround || a < 0x80)
        return 0.0f;
    if (a >= 0x9000)
        return 1.0f;
    const int64_t q = ((a - 0x80) << 12) / 0x8F80;  // fixed point, 4096 = 1.0
    const float c = static_cast<float>(q) / 4096.0f;
    return c < 1.0f ? c : 1.0f;
}

float gmGmkTruckDistanceVolume(float dx, float dy) {
    if (std::fabs(dx) >= 1500.0f || std::fabs(dy) >= 1500.0f)
        return 0.0f;
    const float d2 = dx * dx + dy * dy;
    if (d2 <= 90000.0f)
        return 1.0f;
    if (d2 > 2250000.0f)
        return 0.0f;
    // The quotient is above 1 until 900 pixels, so the clamp below keeps full volume up to there.
    // At 1200 pixels it gives 810000 / 1440000 = 0.5625, and at 1500 it reaches 0.
    float v = (2250000.0f - d2) / 1440000.0f;
    if (v < 0.0f)
        v = 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// One sixty-fourth of the speed, rounded: 0x1000 gives 0x40 and -0x1000 gives 0xFFC0, which turns
// the wheel backward once added in 16 bits.
uint16_t gmGmkTruckWheelStep(FX32 wheelSpeed) {
    return static_cast<uint16_t>((static_cast<int64_t>(wheelSpeed) * 0x4000 + 0x80000) >> 20);
}

GM_OBJ_WORK* gmGmkTruckCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr)
        return nullptr;
    GM_GMK_WORK* g =
        gmGmkCreate(record, x, y, sizeof(GM_GMK_TRUCK_WORK), GM_GMK_PRIORITY, &gmGmkTruckFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* cart = &g->com.obj;
    GM_GMK_TRUCK_WORK* w = work(cart);
    gsTaskSetRelease(truckFree, cart->taskHeader);
    gmGmkLoadMotion(cart, kMotionSlot);
    // No motion has been set yet; the blend on the next line records 0.
    w->motion = -1;
    blend(cart, 0, false);
    if (cart->model != nullptr)
        cart->model->curFrame = 0.0f;
    if (const GM_OBJ_MODEL* wheel = gmGmkFamilyModel(&gmGmkTruckFamily, 1))
        objCopyModelParams(wheel, &w->wheel);
    cart->objFlags |= GM_OBJ_COLL_LAYER1;
    cart->moveFlags |= GM_MOVE_GRAVITY;
    g->com.eneFlag |= GM_ENE_NEVER_CRUSHES;
    cart->dispFlags |= GM_DISP_MATRIX_B | GM_DISP_HOLD | GM_DISP_LOOP;
    if (cart->model != nullptr) {
        // The callback gets the work as a plain integer and casts it back, so the argument must be
        // this cart's own work.
        cart->model->afterMotionProc = captureNodes;
        cart->model->afterMotionArg = reinterpret_cast<uintptr_t>(w);
        cart->model->blendStep = 0.125f;
    }
    cart->drawProc = truckDraw;
    cart->moveProc = truckMove;
    // Gives anything placed by these matrices a defined value before the first draw.
    for (ZUS_MATRIX& n : w->nodes)
        zuMakeUnitMatrix(&n);
    // 4 over the object system's z scale; a scale of 0 leaves the offset 0.
    const FX32 zs = gmObjSys.globalScale.z;
    if (zs != 0) {
        w->offset[2] = 4.0f / (static_cast<float>(zs) / 4096.0f);
    } else {
        w->offset[2] = 0.0f;
        std::fprintf(stderr, "gmGmkTruckCreate: the object system's z scale is 0\n");
    }
    resetDrawMatrix(cart);
    cart->moveFlags &= ~GM_MOVE_NO_TERRAIN;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    objSetProbeBox(cart, -14, -19, 14, 19);

    GM_HIT_RECT& board = g->com.rectTouch;
    // Reaches from 128 above the cart's origin down to it and 16 to either side, so a player is
    // taken in from above.
    objHitRectSet3D(&board, -16, -128, -16, 16, 0, 16);
    board.atkPower = 0;
    board.atkBits = 0;
    board.flags &= ~(GM_RECT_WAS_HIT | 0x10000u);
    board.flags |= GM_RECT_ACTIVE;
    board.onDefend = onBoard;
    board.onAttack = nullptr;

    GM_HIT_RECT& crashBox = g->com.rectDef;
    // Lies on the +x side, from 0 to 50, and so meets rail ends ahead of a cart going that way.
    objHitRectSet3D(&crashBox, 0, -24, -16, 50, 24, 16);
    crashBox.defPower = 0;
    crashBox.immuneBits = 0xFFF7;
    objHitRectSetGroup(&crashBox, 0, 2);
    crashBox.flags |= GM_RECT_ACTIVE;
    crashBox.onDefend = onCrash;
    crashBox.onAttack = nullptr;

    GM_OBJ_COLL_BLOCK& b = g->com.collBlock;
    b.owner = cart;
    b.left = -32;
    b.top = -21;
    b.width = 64;
    b.height = 40;

    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float dir[3] = {-0.85f, -0.45f, -3.05f};
    // Scales the direction to length 1; its length here is about 3.2.
    const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    for (float& d : dir)
        d /= len;
    objSetLight(kLightSlot, white, 1.0f, dir);
    // Swaps light bit 0x1 for 0x2 on body and wheels, so that they take the light set just above.
    for (GM_OBJ_MODEL* m : {cart->model, &w->wheel})
        if (m != nullptr)
            m->lightMask = (m->lightMask | 0x2u) & ~0x1u;

    if ((w->glow = gmEffCreateZoneEffect(kGlowEffect, cart, kThirdZone)) != nullptr)
        w->glow->stateProc = glowRoutine;
    // With no state the cart stands still until onBoard installs boarding.
    cart->stateProc = nullptr;
    return cart;
}

void gmGmkTruckBuild() { gmGmkFamilyBuild(&gmGmkTruckFamily, kModelSlot, kTextureSlot); }
void gmGmkTruckRelease() { gmGmkFamilyRelease(&gmGmkTruckFamily); }
