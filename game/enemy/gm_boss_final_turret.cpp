// The final boss's turret: it opens on the body once the boss's life is
// low, extends, and fires volleys of shots at the player, or sweeps a beam
// across the floor while the body's hands are out; it retracts whenever the
// body holds it.
#include <cmath>

#include "game/enemy/gm_boss_final_data.h"
#include "game/enemy/gm_boss_final_fx.h"
#include "game/enemy/gm_boss_final_link.h"
#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_effect.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_math.h"

namespace {

constexpr FX32 kPx = GM_BOSS_FINAL_PX;
constexpr int32_t kItemMount = 5;   // node 29
constexpr int32_t kEntryCover = 8;  // node 25
constexpr int32_t kEntryShaft = 9;  // node 29
// From 0 the cover takes 15 steps to reach 1.05 and a 16th call to settle on exactly 1; closing
// takes as many.
constexpr float kLidStep = 0.07f;
constexpr float kFullHeight = 16.0f;
constexpr int32_t kShotGap = 40;
constexpr int32_t kFlashEffect = 17;
constexpr int32_t kShotEffect = 18;

// The cast holds only for objects made by gmBossFinalTurretCreate, which asks for room for the
// whole turret record around the object.
GM_BOSS_FINAL_TURRET_WORK* turretOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_BOSS_FINAL_TURRET_WORK*>(obj);
}
GM_BOSS_FINAL_BODY_WORK* bodyOf(GM_BOSS_FINAL_TURRET_WORK* t) {
    return gmBossFinalBodyLink(t->com.obj.parent);
}
// A turret with no body counts as not held, so the steps go on rather than retract.
bool held(GM_BOSS_FINAL_TURRET_WORK* t) {
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(t);
    return b != nullptr && (b->bodyFlag & GM_BOSS_FINAL_HOLD) != 0;
}
const GM_BOSS_FINAL_VOLLEY* volley(GM_BOSS_FINAL_TURRET_WORK* t) {
    return gmBossFinalVolleyFor(gmBossFinalLife(bodyOf(t)));
}

void aimAtPlayer(GM_BOSS_FINAL_TURRET_WORK* t, int32_t degrees) {
    if (GM_OBJ_WORK* p = gmBossFinalPlayer())
        gmBossFinalTurretAim(t, p->pos.x, p->pos.y, degrees);
}

void setCover(GM_BOSS_FINAL_TURRET_WORK* t) {
    GM_NODE_XFORM_ENTRY* e = gmBossFinalEntry(bodyOf(t), kEntryCover);
    if (e == nullptr)
        return;
    ZUS_MATRIX r;
    // lidT 0 gives no turn and full size, 0.5 gives -67.5 degrees at 0.9, and 1 gives -135 degrees
    // at 0.8.
    zuMakeRotateXMatrix(&r, zuDegreeToAngle(-135.0f * t->lidT));
    const float s = 1.0f - 0.2f * t->lidT;
    zuScaleMatrix(&e->mtx, &r, s, s, s);
}
void setShaft(GM_BOSS_FINAL_TURRET_WORK* t) {
    GM_NODE_XFORM_ENTRY* e = gmBossFinalEntry(bodyOf(t), kEntryShaft);
    if (e != nullptr)
        zuMakeTranslateMatrix(&e->mtx, 0.0f, t->height - 12.5f, 0.0f);
}

// One cycle runs idle, cover, shaft, then a wait that leads into the volley or the beam, and back
// through shaft and cover to idle. The current step is a function pointer that turretMain calls
// once a frame. The waits share stepTimer, so whichever step hands over to a wait loads it first.
void stepIdle(GM_BOSS_FINAL_TURRET_WORK* t);
void stepLid(GM_BOSS_FINAL_TURRET_WORK* t);
void stepShaft(GM_BOSS_FINAL_TURRET_WORK* t);
void stepVolleyWait(GM_BOSS_FINAL_TURRET_WORK* t);
void stepBeamWait(GM_BOSS_FINAL_TURRET_WORK* t);

// Called only from steps that run with the shaft fully out, so setting the height to full causes
// no jump. A hold that begins while the cover or shaft is moving is noticed only when the
// following wait step tests it.
void retract(GM_BOSS_FINAL_TURRET_WORK* t) {
    t->retracting = 1;
    t->height = kFullHeight;
    t->step = stepShaft;
}

void stepIdle(GM_BOSS_FINAL_TURRET_WORK* t) {
    // Tested before the timer, so the pause between attacks stands still while the body holds the
    // turret or its life calls for no shots.
    if (held(t) || volley(t)->shots == 0)
        return;
    if (t->stepTimer > 0 && --t->stepTimer > 0)
        return;
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(t);
    gmBossFinalEntryOn(b, kEntryShaft);
    gmBossFinalEntryOn(b, kEntryCover);
    t->lidT = 0.0f;
    t->closing = 0;
    // 360 degrees is more than the largest possible turn, so the barrel points at the player at
    // once instead of swinging round.
    aimAtPlayer(t, 360);
    t->step = stepLid;
    stepLid(t);
}

// The cover opens (or closes) by 0.07 a frame.
void stepLid(GM_BOSS_FINAL_TURRET_WORK* t) {
    bool done = false;
    if (!t->closing) {
        if (t->lidT < 1.0f) {
            t->lidT += kLidStep;
        } else {
            t->lidT = 1.0f;
            done = true;
        }
    } else {
        if (t->lidT > 0.0f) {
            t->lidT -= kLidStep;
        } else {
            t->lidT = 0.0f;
            done = true;
        }
    }
    setCover(t);
    if (!done)
        return;
    if (!t->closing) {
        t->retracting = 0;
        t->height = 0.0f;
        t->step = stepShaft;
        return;
    }
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(t);
    gmBossFinalEntryOff(b, kEntryShaft);
    gmBossFinalEntryOff(b, kEntryCover);
    t->step = stepIdle;
}

// The shaft extends to 16 pixels, or retracts to 0.
void stepShaft(GM_BOSS_FINAL_TURRET_WORK* t) {
    aimAtPlayer(t, 2);
    bool done;
    if (!t->retracting) {
        t->height += 2.0f;
        done = t->height >= kFullHeight;
        if (done)
            t->height = kFullHeight;
    } else {
        t->height -= 2.0f;
        done = t->height <= 0.0f;
        if (done)
            t->height = 0.0f;
    }
    setShaft(t);
    if (!done)
        return;
    if (t->retracting) {
        t->stepTimer = volley(t)->wait;
        t->closing = 1;
        t->lidT = 1.0f;
        t->step = stepLid;
        return;
    }
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(t);
    // The choice is made once, when the shaft is out, so a body that changes its step later does
    // not switch between beam and volley in mid attack.
    if (b != nullptr && gmBossFinalIsHandStep(b)) {
        t->stepTimer = 30;
        t->step = stepBeamWait;
    } else {
        t->stepTimer = 10;
        t->step = stepVolleyWait;
    }
}

// The muzzle: 16 pixels along the aim, y negated, 32 pixels nearer.
GM_BOSS_FINAL_POS muzzle(GM_BOSS_FINAL_TURRET_WORK* t) {
    ZUS_MATRIX m;
    zuMakeQuaternionMatrix(&m, &t->aimRot);
    const ZUS_VECTOR v{0.0f, 0.0f, 16.0f};
    ZUS_VECTOR out;
    zuTransformDirection(&out, &m, &v);
    const GM_OBJ_WORK* obj = &t->com.obj;
    // The factor 4096 makes the float offset fixed point; y is subtracted because object y grows
    // downwards while the turned vector's y grows upwards.
    return GM_BOSS_FINAL_POS{obj->pos.x + zuFloatToInt(out.x * 4096.0f),
                             obj->pos.y - zuFloatToInt(out.y * 4096.0f),
                             obj->pos.z + zuFloatToInt(out.z * 4096.0f) + 32 * kPx};
}

void shotMain(GM_OBJ_WORK* fx) {
    const GM_MAP_COLL_INFO& lim = gmMainWork.mapColl;
    const int32_t x = fx->pos.x / kPx, y = fx->pos.y / kPx;
    if (x <= lim.left || x >= lim.right || y <= lim.top || y >= lim.bottom ||
        (fx->dispFlags & GM_DISP_MOTION_END))
        fx->objFlags |= GM_OBJ_DEAD;
}

void fireShot(GM_BOSS_FINAL_TURRET_WORK* t) {
    GM_OBJ_WORK* obj = &t->com.obj;
    t->muzzleA = t->muzzleB = muzzle(t);
    if (GM_OBJ_WORK* flash = gmEffCreate(kFlashEffect, obj)) {
        flash->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
        flash->pos = GM_OBJ_VEC{t->muzzleA.x, t->muzzleA.y, t->muzzleA.z};
        flash->angle.z = t->shotAngle;
        gmEffAddRotation(flash, 0, 0, 0x4000);
    }
    gmBossFinalCue("FinalBoss14");
    GM_OBJ_WORK* shot = gmEffCreate(kShotEffect, obj);
    // The flash and the cue have already gone out by now, and stepFire counts the shot as fired
    // even when no object could be made.
    if (shot == nullptr)
        return;
    shot->objFlags &= ~(GM_OBJ_FOLLOW_PARENT | GM_OBJ_NO_HIT_RECTS | GM_OBJ_NO_RANGE_CHECK);
    const uint16_t atk[2] = {0, 0x6};
    const uint16_t immune[2] = {0xFFFB, 0xFFFB};
    gmEffInitHitRectPair(shot, atk, immune);
    auto* eff = reinterpret_cast<GM_EFF_OBJ*>(shot);
    objHitRectSet3DActive(&eff->rectAtk, -8, -8, -16, 8, 8, 16);
    eff->rectAtk.offset = GM_OBJ_VEC{};
    shot->viewMargin = 16;
    shot->angle.z = t->shotAngle;
    gmEffAddRotation(shot, 0, 0, static_cast<uint16_t>(-0x4000));
    shot->pos = GM_OBJ_VEC{t->muzzleB.x, t->muzzleB.y, t->muzzleB.z + 64 * kPx};
    // The speed is 2 in 4096ths: shotAngle 0 gives vel.x 8192 and vel.y 0, and 0x4000 gives vel.y
    // 8192, which is downwards.
    shot->vel.x = zuFloatToInt(zuCos(t->shotAngle) * 2.0f * 4096.0f);
    shot->vel.y = zuFloatToInt(zuSin(t->shotAngle) * 2.0f * 4096.0f);
    shot->stateProc = shotMain;
}

void stepFire(GM_BOSS_FINAL_TURRET_WORK* t) {
    // The barrel goes on following the player, but each shot flies along shotAngle, fixed at the
    // end of the wait; only its starting point follows the barrel.
    aimAtPlayer(t, 2);
    // With shotsLeft at 3 the shots go at calls 40, 80 and 120, and call 121 retracts.
    if (held(t) || t->shotsLeft <= 0) {
        retract(t);
        return;
    }
    if (--t->shotTimer > 0)
        return;
    t->shotTimer = kShotGap;
    fireShot(t);
    t->shotsLeft -= 1;
}

void stepVolleyWait(GM_BOSS_FINAL_TURRET_WORK* t) {
    aimAtPlayer(t, 2);
    if (held(t)) {
        t->stepTimer = 0;
        retract(t);
        return;
    }
    if (--t->stepTimer > 0)
        return;
    t->shotAngle = t->aimAngle;
    t->shotsLeft = volley(t)->shots;
    t->shotTimer = kShotGap;
    t->step = stepFire;
}

// ---- beam ----

void aimAtBeam(GM_BOSS_FINAL_TURRET_WORK* t) {
    const GM_OBJ_WORK* obj = &t->com.obj;
    // beamTarget.x is relative to the turret and y is a world height, so the target moves sideways
    // with the turret. At 2 degrees a frame the barrel can lag behind it.
    gmBossFinalTurretAim(t, obj->pos.x + t->beamTarget.x, t->beamTarget.y, 2);
    t->muzzleB = muzzle(t);
}
void endBeam(GM_BOSS_FINAL_TURRET_WORK* t);
void stepBeamOff(GM_BOSS_FINAL_TURRET_WORK* t) {
    if (--t->stepTimer > 0)
        return;
    t->com.obj.userFlags &= ~GM_BOSS_FINAL_TURRET_BEAM_END;
    retract(t);
}
void endBeam(GM_BOSS_FINAL_TURRET_WORK* t) {
    t->com.obj.userFlags |= GM_BOSS_FINAL_TURRET_BEAM_END;
    t->stepTimer = 20;
    t->step = stepBeamOff;
}
void stepBeamSweep(GM_BOSS_FINAL_TURRET_WORK* t) {
    // The target moves by the old speed before the speed grows: with 409 the first three calls
    // move it 0, 409 and 818, 1227 in all.
    t->beamTarget.x += t->beamSpeed;
    t->beamSpeed += t->beamAccel;
    aimAtBeam(t);
    // Even a hold ends the beam through endBeam rather than retract, so that the end flag is
    // raised first.
    if (--t->stepTimer <= 0 || held(t))
        endBeam(t);
}
void stepBeamAim(GM_BOSS_FINAL_TURRET_WORK* t) {
    aimAtBeam(t);
    if (held(t)) {
        endBeam(t);
        return;
    }
    if (--t->stepTimer > 0)
        return;
    t->stepTimer = 180;
    t->step = stepBeamSweep;
}
void stepBeamWait(GM_BOSS_FINAL_TURRET_WORK* t) {
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(t);
    const GM_OBJ_WORK* obj = &t->com.obj;
    const bool left = b != nullptr && gmBossFinalFacingLeft(&b->com.obj);
    // Worked out on every call, so the facing on the last waiting frame decides the side; without
    // a body it is the right.
    t->beamTarget = GM_BOSS_FINAL_POS{(left ? -64 : 64) * kPx, 322 * kPx, 0};
    if (held(t)) {
        retract(t);
        return;
    }
    gmBossFinalTurretAim(t, obj->pos.x + t->beamTarget.x, t->beamTarget.y, 2);
    if (--t->stepTimer > 0)
        return;
    t->beamSpeed = 0;
    // The acceleration has the target's sign, so the sweep runs away from the turret.
    t->beamAccel = t->beamTarget.x < 0 ? -409 : 409;
    t->muzzleB = muzzle(t);
    gmBossFinalBeamStart(&t->com.obj);
    t->stepTimer = 60;
    t->step = stepBeamAim;
}

// ---- object ----

void turretMain(GM_OBJ_WORK* obj) {
    GM_BOSS_FINAL_TURRET_WORK* t = turretOf(obj);
    // The step runs first so that the placement below uses this frame's height. The aim and the
    // muzzle inside the step therefore work from the position of the frame before.
    if (t->step != nullptr)
        t->step(t);
    GM_BOSS_FINAL_BODY_WORK* b = bodyOf(t);
    if (b != nullptr && gmBossFinalNodeMatrix(b, kItemMount) != nullptr) {
        ZUS_MATRIX ofs;
        zuMakeTranslateMatrix(&ofs, 0.0f, t->height, 0.0f);
        gmBossSetObjectToNode(obj, gmBossFinalCapture(b), gmBossFinalItem(b, kItemMount), &ofs, 0);
        const GM_BOSS_FINAL_POS moved = gmBossFinalBodyMoved(b);
        obj->pos.x += moved.x;
        obj->pos.y += moved.y;
        obj->pos.z += moved.z;
    }
    if (obj->model != nullptr) {
        // Must follow gmBossSetObjectToNode, which writes matB and the flag itself; written before
        // that call, the aim would be lost.
        zuMakeQuaternionMatrix(&obj->model->matB, &t->aimRot);
        obj->dispFlags |= GM_DISP_MATRIX_B;
    }
}

}  // namespace

void gmBossFinalTurretAimRot(ZUS_QUATERNION* out, uint16_t aimAngle) {
    ZUS_QUATERNION qz, qa;
    // Negated because the aim angle grows downwards on screen and the rotation upwards.
    zuMakeRotateXYZQuaternion(&qz, 0, 0, static_cast<uint16_t>(-aimAngle));
    const float s = zuSin(aimAngle);
    // Only downward aims tilt: straight down, sine 1, gives -8191, about 45 degrees; a sine of 0.5
    // gives about -4095, and upward aims give 0.
    const int32_t tilt = zuFloatToInt(-8191.0f * (s > 0.0f ? s : 0.0f));
    zuMakeRotateXZYQuaternion(&qa, 0x3FFF, static_cast<uint16_t>(tilt), 0x3FFF);
    zuMultiplyQuaternion(out, &qz, &qa);
}

void gmBossFinalTurretAim(GM_BOSS_FINAL_TURRET_WORK* t, int32_t x, int32_t y, int32_t degrees) {
    const GM_OBJ_WORK* obj = &t->com.obj;
    const double dx = static_cast<double>(x - obj->pos.x);
    const double dy = static_cast<double>(y - obj->pos.y);
    const auto want = static_cast<uint16_t>(
        zuDoubleToInt(std::atan2(dy, dx) * static_cast<double>(ZU_ANGLE_PER_RADIAN)));
    // The signed 16-bit difference picks the shorter way round. From 0xFF00 to 0x0100 it is 512,
    // not -65024; at 2 degrees the limit is 364, so the aim ends at 0x006C.
    int32_t delta = static_cast<int16_t>(static_cast<uint16_t>(want - t->aimAngle));
    const int32_t limit = degrees * 182;
    if (delta > limit)
        delta = limit;
    if (delta < -limit)
        delta = -limit;
    t->aimAngle = static_cast<uint16_t>(t->aimAngle + delta);
    gmBossFinalTurretAimRot(&t->aimRot, t->aimAngle);
}

GM_OBJ_WORK* gmBossFinalTurretCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_COM_WORK* com = gmBossFinalPartCreate(
        record, x, y, sizeof(GM_BOSS_FINAL_TURRET_WORK), GM_BOSS_FINAL_MODEL_TURRET,
        [](GM_OBJ_WORK* o) { return &turretOf(o)->model; }, -1);
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    GM_BOSS_FINAL_TURRET_WORK* t = turretOf(obj);
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS | GM_OBJ_NO_RANGE_CHECK;
    obj->dispFlags = (obj->dispFlags | GM_DISP_NO_FACING) & ~GM_DISP_MATRIX_B;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    com->eneFlag |= GM_ENE_NO_HOMING_TARGET;
    zuMakeUnitQuaternion(&t->aimRot);
    if (obj->model != nullptr)
        zuMakeUnitMatrix(&obj->model->matB);
    t->stepTimer = 0;
    t->step = stepIdle;
    obj->stateProc = turretMain;
    return obj;
}
