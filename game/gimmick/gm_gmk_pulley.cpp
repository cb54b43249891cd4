// The pulley: the handle's grab, ride, sparks, throw, reset and idle; its
// wheel; the fixed pieces of the line.
#include "game/gimmick/gm_gmk_pulley.h"

#include <cstdio>
#include <cstdlib>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_eff_obj.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_state.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

// Moves a handle along a straight level or sloped rail while a player hangs from it. A touch on
// the waiting handle starts the ride, which each frame works out one speed from friction, slope
// and stick, and uses it for motion, tilt, sparks and the final throw. Passing either rail end
// throws the player, and losing the player ends the ride as well; both go through reset, after
// which the handle idles where it stopped until it is grabbed again. The wheel is a separate child
// that copies the handle's position and turns with its speed.
GM_GMK_FAMILY gmGmkPulleyFamily = {"gmGmkPulley", {}, false};

namespace {

constexpr int32_t kModelSlot = 903;
constexpr int32_t kTextureSlot = 904;
constexpr int32_t kMotionSlot = 905;
constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr int32_t kMotionIdle = 0, kMotionGrabbed = 3, kMotionPush = 4, kMotionThrown = 5;
constexpr int32_t kPlyPush = 59, kPlyRide = 56, kPlyGrab = 67;
constexpr FX32 kFriction = 64;
constexpr FX32 kSlopePush = 128;
constexpr int32_t kStickLimit = 8192;
constexpr FX32 kTiltLimit = 10240;
constexpr FX32 kSparksFrom = 4096;
constexpr int32_t kLostDelay = 36;
// About 26.6 degrees with 65536 to a turn, the angle of a line that falls 1 for every 2 across, as
// the sloped rail in ride does. The two must be changed together.
constexpr uint16_t kSlopeTurn = 4836;

struct WheelWork {
    GM_EFF_OBJ eff;
    GM_OBJ_MODEL model;
};

GM_GMK_PULLEY_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_PULLEY_WORK*>(obj); }
GM_PLY_WORK* ply(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_PLY_WORK*>(obj); }
bool sloped(const GM_OBJ_WORK* obj) {
    const GM_MAP_EVENT_REC* r = reinterpret_cast<const GM_ENE_COM_WORK*>(obj)->mapRec;
    return r != nullptr && (r->flags & 0x2);
}
bool leftward(const GM_OBJ_WORK* obj) {
    const GM_MAP_EVENT_REC* r = reinterpret_cast<const GM_ENE_COM_WORK*>(obj)->mapRec;
    return r != nullptr && (r->flags & 0x1);
}

void onGrab(GM_HIT_RECT* self, GM_HIT_RECT* other);

// The box hangs 9 to 24 px below the handle. It is 8 px wide while waiting and 64 px wide while
// held.
void grabBox(GM_OBJ_WORK* obj, bool held) {
    GM_HIT_RECT& r = work(obj)->gmk.com.rectTouch;
    gmGmkSetContactBox(&r, static_cast<int16_t>(held ? -32 : -4), 9,
                       static_cast<int16_t>(held ? 32 : 4), 24, onGrab, true);
}

void stopSparks(GM_GMK_PULLEY_WORK* w) {
    if (w->sparks == nullptr)
        return;
    objEffectStop(w->sparks);
    w->sparks = nullptr;
    // The sound is muted but kept, so sparks can bring it back by raising the volume. freeSound is
    // what gives it up.
    if (w->se != nullptr)
        w->se->volume = 0.0f;
}

void freeSound(GM_GMK_PULLEY_WORK* w) {
    if (w->se == nullptr)
        return;
    gsSoundStopSe(w->se, 0);
    gsSoundReleaseSe(w->se);
    w->se = nullptr;
}

void idle(GM_OBJ_WORK* obj);

// Leaves the handle where it is when x is null, otherwise puts it exactly there. Callers set work1
// afterwards, because idle uses it as the delay before the handle can be grabbed again.
void reset(GM_OBJ_WORK* obj, const FX32* x) {
    GM_GMK_PULLEY_WORK* w = work(obj);
    if (x != nullptr)
        obj->pos.x = *x;
    obj->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_MOTION_END);
    obj->vel.x = obj->vel.y = 0;
    obj->groundSpeed = 0;
    obj->angle.z = 0;
    w->gmk.com.hang.angle[2] = 0;
    // Played once and not looped, since idle waits for the motion's end before going back to the
    // resting loop.
    gmGmkChangeMotion(obj, kMotionThrown, false);
    obj->stateProc = idle;
    grabBox(obj, false);
    stopSparks(w);
    freeSound(w);
}

void sparks(GM_OBJ_WORK* obj, FX32 v) {
    GM_GMK_PULLEY_WORK* w = work(obj);
    if (w->sparks == nullptr) {
        GM_OBJ_WORK* e = gmEffCreateZoneEffect(9, obj, gmGmkZoneKind());
        if (e != nullptr) {
            // The direction is fixed when the effect is made. That is enough because one frame
            // changes the speed by at most 352, so it cannot change sign without falling below the
            // spark limit, where ride stops the effect.
            if (v < 0) {
                if (e->dispFlags & GM_DISP_NO_FACING)
                    gmEffAddOffsetRaw(e, 3.0f, 0.0f, 0.0f);
                else
                    gmEffAddOffsetRaw(e, 0.0f, 0.0f, 3.0f);
                gmEffAddRotationFacing(e, 0xC000);
            }
            if (sloped(obj))
                gmEffAddRotationFacing(
                    e, static_cast<uint16_t>(leftward(obj) ? kSlopeTurn : -kSlopeTurn));
            w->sparks = e;
        }
    }
    if (w->se != nullptr) {
        w->se->volume = 1.0f;
    } else if ((w->se = gsSoundAllocSe()) != nullptr) {
        gsSoundPlaySe(w->se, "Pulley");
    }
}

void ride(GM_OBJ_WORK* obj) {
    GM_GMK_PULLEY_WORK* w = work(obj);
    GM_OBJ_WORK* p = w->gmk.com.attachObj;
    // The player can be taken off the handle by other code, so the link is checked before any use
    // of the player. The hit boxes then go off and a delay of 36 is set, which keeps the same
    // player from being caught again at once.
    if (p == nullptr || ply(p)->holder != obj) {
        reset(obj, nullptr);
        obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
        obj->work1 = kLostDelay;
        return;
    }
    FX32 v = obj->vel.x;
    // Friction stops at zero and does not push the handle backwards: 50 becomes 0, and -100
    // becomes -36.
    v = v > kFriction ? v - kFriction : (v < -kFriction ? v + kFriction : 0);
    if (sloped(obj))
        v += leftward(obj) ? -kSlopePush : kSlopePush;
    int32_t s = gmPlyGetStickX(p);
    s = s < -kStickLimit ? -kStickLimit : (s > kStickLimit ? kStickLimit : s);
    v += s * 160 / 8192;

    const int32_t motion = ply(p)->motionId;
    // Marks the handle as nearly at rest. The push motion needs this mark and clears it, so it
    // plays once for each start and not all through the ride.
    if (motion != kPlyPush && v >= -255 && v <= 255)
        obj->userFlags |= GM_GMK_PULLEY_SLOW;
    // A push or grab motion is left to finish before another is chosen.
    const bool playing =
        (motion == kPlyPush || motion == kPlyGrab) && !(p->dispFlags & GM_DISP_MOTION_END);
    if (!playing) {
        if (std::abs(v) > 256 && (obj->userFlags & GM_GMK_PULLEY_SLOW)) {
            gmPlyChangeMotion(p, kPlyPush);
            gmGmkChangeMotion(obj, kMotionPush, false);
            obj->userFlags &= ~GM_GMK_PULLEY_SLOW;
        } else if (motion != kPlyRide) {
            gmPlyChangeMotion(p, kPlyRide);
            p->dispFlags |= GM_DISP_LOOP;
            gmGmkChangeMotion(obj, kMotionIdle, true);
        }
    }
    // A speed of 8000 tilts by 2000, about 11 degrees. Negative tilts wrap in the unsigned cast,
    // which is the same angle counted the other way.
    FX32 t = v / 4;
    t = t < -kTiltLimit ? -kTiltLimit : (t > kTiltLimit ? kTiltLimit : t);
    obj->angle.z = static_cast<uint16_t>(t);
    w->gmk.com.hang.angle[2] = static_cast<uint16_t>(t);
    obj->vel.x = v;

    FX32 a = 0, b = 0;
    gmGmkPulleyRail(w->gmk.com.mapRec, w->gmk.com.spawnX, &a, &b);
    if (obj->pos.x < a) {
        // The player is brought to within 8 px of the rail end before being thrown, so a fast last
        // step does not release them far beyond it.
        if (p->pos.x > a + 8 * kPx)
            p->pos.x = a + 8 * kPx;
        gmGmkPulleyThrow(p, v);
        reset(obj, &a);
        // No delay here, so idle turns the hit boxes on at its next run.
        obj->work1 = 0;
    } else if (obj->pos.x > b) {
        if (p->pos.x < b - 8 * kPx)
            p->pos.x = b - 8 * kPx;
        gmGmkPulleyThrow(p, v);
        reset(obj, &b);
        obj->work1 = 0;
    }
    // A throw above has already changed the state to idle; without this test a fast handle would
    // start new sparks and sound right after reset had ended them.
    if (obj->stateProc == ride && std::abs(v) > kSparksFrom)
        sparks(obj, v);
    else
        stopSparks(w);
    objMoveStep(obj);
    // The height is worked out from the distance to the spawn point after the move, so it cannot
    // drift: 100 px along is 50 px down.
    if (sloped(obj))
        obj->pos.y = w->baseY + std::abs(w->gmk.com.spawnX - obj->pos.x) / 2;
}

void idle(GM_OBJ_WORK* obj) {
    if (obj->work1 > 0)
        --obj->work1;
    if (obj->work1 == 0)
        obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    if (obj->dispFlags & GM_DISP_MOTION_END) {
        gmGmkChangeMotion(obj, kMotionIdle, true);
        obj->stateProc = nullptr;
    }
}

void onGrab(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    GM_OBJ_WORK* p = gmGmkContactPlayer(self, other);
    GM_OBJ_WORK* obj = self->owner;
    // The held box keeps touching its own rider, so a player already on this handle is turned away
    // and the grab does not restart.
    if (p == nullptr || p->category != 1 || ply(p)->holder == obj)
        return;
    gmPlyGrabPulley(obj, p);
    work(obj)->gmk.com.attachObj = p;
    gmGmkChangeMotion(obj, kMotionGrabbed, false);
    // A half turn makes the handle face the same way as a mirrored player.
    obj->angle.y = (p->dispFlags & GM_DISP_MIRROR_X) ? 0x8000 : 0;
    obj->userFlags &= ~GM_GMK_PULLEY_SLOW;
    obj->stateProc = ride;
    grabBox(obj, true);
}

void wheel(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* handle = obj->parent;
    if (handle == nullptr || (handle->objFlags & GM_OBJ_DEAD))
        return;
    obj->pos = handle->pos;
    // Half the speed is added to the angle each frame, so a speed of 4096 turns the wheel 11.25
    // degrees a frame.
    obj->angle.z = static_cast<uint16_t>(obj->angle.z + (handle->vel.x >> 1));
}

void handleMove(GM_OBJ_WORK* obj) {
    gmEneMoveDefault(obj);
    GM_GMK_PULLEY_WORK* w = work(obj);
    // A dead effect must be dropped here, or sparks would take it for a running one and make no
    // new one.
    if (w->sparks != nullptr && (w->sparks->objFlags & GM_OBJ_DEAD))
        w->sparks = nullptr;
}

void pulleyFree(GS_TASK_HEADER* header) {
    // The task can end in the middle of a ride, so the sound is given back before the common
    // release.
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header)))
        freeSound(work(obj));
    gmEneRelease(header);
}

void placeCommon(GM_OBJ_WORK* obj) {
    obj->pos.y -= 6 * kPx;
    gmGmkSetUsualFlags(obj, -32 * kPx);
}

int32_t partModel(uint16_t type) {
    switch (type) {
        case 87: return 3;
        case 88: return 2;
        case 89: return 4;
        case 90:
        case 95: return 5;
        default: return -1;
    }
}

}  // namespace

// The rail runs from the spawn point to one side by a signed count of 64 px steps. A count of 5
// gives 320 px: a is the spawn point and b lies 320 px right of it, or with flag bit 0 b is the
// spawn point and a lies 320 px left.
void gmGmkPulleyRail(const GM_MAP_EVENT_REC* record, FX32 s, FX32* a, FX32* b) {
    const FX32 len = record != nullptr ? static_cast<int8_t>(record->param[0]) * 64 * kPx : 0;
    const bool left = record != nullptr && (record->flags & 0x1);
    *a = left ? s - len : s;
    *b = left ? s : s + len;
}

void gmGmkPulleyThrow(GM_OBJ_WORK* p, FX32 v) {
    GM_PLY_WORK* pw = ply(p);
    p->angle.z = 0;
    p->vel.z = 0;
    p->groundSpeed = v;
    p->vel.y = -0x3000;
    gmPlyChangeState(p, GM_PLY_ST_JUMP);
    if (pw->stateEntry != nullptr && pw->stateEntry[GM_PLY_ST_JUMP] != nullptr)
        pw->stateEntry[GM_PLY_ST_JUMP](pw);
    // Read after the jump state's entry function has run. The size is held between 0x4000 and
    // 0x6000 in the direction of v and then halved, so 0x1000 with a positive v leaves at 0x2000.
    // A v of zero takes the leftward branch.
    FX32 vx = p->vel.x;
    if (v > 0)
        vx = vx < 0x4000 ? 0x4000 : (vx > 0x6000 ? 0x6000 : vx);
    else
        vx = vx < -0x6000 ? -0x6000 : (vx > -0x4000 ? -0x4000 : vx);
    p->vel.x = vx / 2;
    // Written again so that this rise holds whatever the state entry did to it.
    p->vel.y = -0x3000;
    p->work1 = 0;
    if (pw->ctrlLockTimer == 0)
        pw->plyFlags &= ~GM_PLY_FLAG_AIR_LOCKED;
    pw->plyFlags &= ~0xCu;
    pw->plyFlags |= 0x83u;
    // Set last, so it replaces any state function chosen by the entry.
    pw->stateProc = (pw->plyFlags & GM_PLY_FLAG_IN_CART) ? gmPlyCartAirMain : gmPlyAirMain;
}

GM_OBJ_WORK* gmGmkPulleyCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkPulleyCreate: no record\n");
        return nullptr;
    }
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_PULLEY_WORK), GM_GMK_PRIORITY_CARRIER,
                                 &gmGmkPulleyFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_PULLEY_WORK* w = work(obj);
    placeCommon(obj);
    obj->dispFlags &= ~GM_DISP_NO_ROTATION;
    // Taken after placeCommon has raised the handle by 6 px, so heights on a slope include that
    // lift.
    w->baseY = obj->pos.y;
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    grabBox(obj, false);
    gmGmkLoadMotion(obj, kMotionSlot);
    gmGmkChangeMotion(obj, kMotionIdle, true);
    gsTaskSetRelease(pulleyFree, obj->taskHeader);
    // A waiting handle needs no state function; the touch callback starts the ride.
    obj->stateProc = nullptr;
    obj->moveProc = handleMove;
    if (const GM_OBJ_MODEL* model = gmGmkFamilyModel(&gmGmkPulleyFamily, 1)) {
        // The handle works without its wheel if the model or the child object cannot be had.
        if (GM_OBJ_WORK* wh = gmEffCreateChildObject(sizeof(WheelWork), obj)) {
            objAttachModel(wh, &reinterpret_cast<WheelWork*>(wh)->model, model);
            wh->pos = obj->pos;
            gmGmkSetUsualFlags(wh, obj->pos.z);
            wh->objFlags |= GM_OBJ_NO_RANGE_CHECK;
            wh->dispFlags &= ~GM_DISP_NO_ROTATION;
            wh->stateProc = wheel;
        }
    }
    return obj;
}

GM_OBJ_WORK* gmGmkPulleyPartCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    const int32_t model = record != nullptr ? partModel(record->type) : -1;
    if (model < 0) {
        std::fprintf(stderr, "gmGmkPulleyPartCreate: not a pulley piece\n");
        // An unknown type is declined on its record before giving up; a null record also ends
        // here, through the model number -1.
        if (record != nullptr)
            gmGmkDecline(record);
        return nullptr;
    }
    GM_GMK_WORK* g =
        gmGmkCreate(record, x, y, sizeof(GM_GMK_WORK), GM_GMK_PRIORITY, &gmGmkPulleyFamily, model);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    placeCommon(obj);
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    // Type 95 shares its model with type 90 and differs by a half turn, for which rotation has to
    // be allowed.
    if (record->type == 95) {
        obj->angle.y = 0x8000;
        obj->dispFlags &= ~GM_DISP_NO_ROTATION;
    }
    obj->stateProc = nullptr;
    return obj;
}

void gmGmkPulleyBuild() { gmGmkFamilyBuild(&gmGmkPulleyFamily, kModelSlot, kTextureSlot); }
void gmGmkPulleyRelease() { gmGmkFamilyRelease(&gmGmkPulleyFamily); }
