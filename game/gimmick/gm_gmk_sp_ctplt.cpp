// The spring catapult: the catch, the seat on the spring, the charge, the
// launch by compression and the cool-down.
#include "game/gimmick/gm_gmk_sp_ctplt.h"

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_pinball.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/system/core/gs_sound.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"

// Catches a player on a spring, lets the jump keys compress it, and shoots him off when they are
// released. The contact callback only records the held player; the state functions then move from
// idle to hold, to a short cool-down and back. Hit rectangles are switched off from the catch
// until the cool-down ends, so one catapult holds one player at a time. The spring length is the
// shared value: it falls from its rest length while charging, places the player, and sets the
// launch speed.
GM_GMK_FAMILY gmGmkSpCtpltFamily = {"gmGmkSpCtplt", {}, false};

namespace {

constexpr int32_t kModelSlot = 964;
constexpr int32_t kTextureSlot = 965;
constexpr int32_t kMotionSlot = 966;
constexpr int32_t kMatSlot = 967;
constexpr uint16_t kFirstType = 178;
constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr uint16_t kJumpKeys = 0x3000;
constexpr FX32 kChargeStep = 3018;
constexpr FX32 kLeast = 0x2000;
constexpr FX32 kKnee = 0x9000;
constexpr float kCos45 = 2896.3093f;
constexpr int32_t kCooldown = 4;
constexpr uint32_t kStopped = GM_MAIN_PAUSED | GM_MAIN_TIME_OVER;
constexpr uint32_t kSeated = GM_MAIN_TITLE_CARD | GM_MAIN_MESSAGE;

GM_GMK_SP_CTPLT_WORK* work(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_SP_CTPLT_WORK*>(obj);
}
GM_PLY_WORK* ply(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_PLY_WORK*>(obj); }
bool dead(const GM_OBJ_WORK* p) {
    return (reinterpret_cast<const GM_PLY_WORK*>(p)->plyFlags & GM_PLY_FLAG_DEAD) != 0;
}

// Multiplies by 0.7071 in fixed point, where 4096 is 1.0: 4096 gives 2896.
FX32 cos45(FX32 v) { return static_cast<FX32>(static_cast<float>(v) * kCos45 / 4096.0f); }

void setMotions(GM_OBJ_WORK* obj, int32_t node, int32_t mat, bool loop) {
    gmGmkChangeMotion(obj, node, loop);
    objSetMatMotion(obj, mat);
    // Both material values are reset so that the motion starts from its first frame at normal
    // speed.
    if (obj->model != nullptr) {
        obj->model->matFrame = 0.0f;
        obj->model->matSpeed = 1.0f;
    }
}

// The seated player's place on the spring.
void place(GM_OBJ_WORK* obj, GM_OBJ_WORK* p) {
    const FX32 e = work(obj)->spring;
    const uint16_t tilt = work(obj)->tilt;
    // An upright spring lifts the player by its whole length. A tilted one splits it equally
    // between x and y, to the right for 0x2000 and to the left otherwise.
    if (tilt == 0) {
        p->pos.x = obj->pos.x;
        p->pos.y = obj->pos.y - e;
        return;
    }
    const FX32 k = cos45(e);
    p->pos.x = tilt == 0x2000 ? obj->pos.x + k : obj->pos.x - k;
    p->pos.y = obj->pos.y - k;
}

// The held player, forgotten once dead.
GM_OBJ_WORK* heldPlayer(GM_OBJ_WORK* obj) {
    GM_GMK_SP_CTPLT_WORK* w = work(obj);
    if (w->held != nullptr && (w->held->objFlags & GM_OBJ_DEAD))
        w->held = nullptr;
    return w->held;
}

}  // namespace

// The speed is half the distance the spring was pressed below its rest length. vy comes out
// positive for upwards, so the caller negates it.
void gmGmkSpCtpltLaunch(uint16_t tilt, FX32 e, FX32* s, FX32* vx, FX32* vy) {
    *s = (GM_GMK_SP_CTPLT_REST - e) / 2;
    // A tilted launch returns here, without the minimum or the boost of the upright one.
    if (tilt != 0) {
        const FX32 d = cos45(*s);
        *vx = tilt == 0xE000 ? -d : d;
        *vy = d;
        return;
    }
    *vx = 0;
    *vy = *s;
    // An upright tap still gives 0x2000. Above 0x9000 the speed becomes 3/7 of itself plus 0x9000:
    // 0xA000 (40960) turns into 17554 + 36864 = 54418.
    if (*vy < kLeast)
        *vy = kLeast;
    else if (*vy > kKnee)
        *vy = 9 * *vy / 21 + kKnee;
}

void gmGmkSpCtpltOnCatch(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    // A player whose hit rectangles are already off is refused, so one catapult cannot take him
    // from another.
    GM_OBJ_WORK* p = gmGmkContactPlayer(self, other);
    if (p == nullptr || dead(p) || (p->objFlags & GM_OBJ_NO_HIT_RECTS) ||
        (gmMainWork.flags & kStopped))
        return;
    GM_OBJ_WORK* obj = self->owner;
    gmPlyHoldInCatapult(p, obj);
    p->objFlags |= GM_OBJ_NO_HIT_RECTS;
    obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    work(obj)->held = p;
}

void gmGmkSpCtpltIdle(GM_OBJ_WORK* obj) {
    if (heldPlayer(obj) == nullptr)
        return;
    obj->stateProc = gmGmkSpCtpltHold;
    // Runs the hold at once, so the player is seated in the frame the catch is noticed.
    gmGmkSpCtpltHold(obj);
}

void gmGmkSpCtpltHold(GM_OBJ_WORK* obj) {
    GM_GMK_SP_CTPLT_WORK* w = work(obj);
    GM_OBJ_WORK* p = heldPlayer(obj);
    if (p == nullptr) {
        // The player object is gone, so contact is opened again for the next catch.
        obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
        obj->stateProc = gmGmkSpCtpltIdle;
        return;
    }
    if (dead(p) || (gmMainWork.flags & kStopped))
        return;
    // During a title card or message the keys are ignored, but the player is still kept on the
    // spring.
    if (!(gmMainWork.flags & kSeated)) {
        if (ply(p)->keyReleased & kJumpKeys) {
            FX32 s = 0;
            FX32 vx = 0;
            FX32 vy = 0;
            // Reads the spring length, so it must run before the spring is set back to rest below.
            gmGmkSpCtpltLaunch(w->tilt, w->spring, &s, &vx, &vy);
            p->groundSpeed = s;
            setMotions(obj, 2, 1, false);
            w->spring = GM_GMK_SP_CTPLT_REST;
            // Turns the tilt by a quarter, wrapped to 16 bits: 0 gives 0xC000, and 0x2000 gives
            // 0xE000.
            p->angle.z = static_cast<uint16_t>(w->tilt - 0x4000);
            gmPlyCatapultShot(p, vx, -vy);
            gmPadVibPulse();
            w->cooldown = kCooldown;
            w->held = nullptr;
            obj->stateProc = gmGmkSpCtpltCooldown;
            gmGmkSpCtpltStopSound(obj);
            return;
        }
        if (ply(p)->keyHeld & kJumpKeys) {
            // True only on the first charging frame, as the step below shortens the spring; the
            // motion and sound therefore start once per charge.
            if (w->spring == GM_GMK_SP_CTPLT_REST) {
                setMotions(obj, 1, 0, false);
                gmGmkSpCtpltStopSound(obj);
                w->se = gsSoundAllocSe();
                if (w->se != nullptr)
                    gsSoundPlaySe(w->se, "Catapult1");
            }
            if (w->spring > GM_GMK_SP_CTPLT_FULL) {
                w->spring -= kChargeStep;
                // The last step may overshoot, so the length is held at the full-charge limit.
                if (w->spring < GM_GMK_SP_CTPLT_FULL)
                    w->spring = GM_GMK_SP_CTPLT_FULL;
            }
        }
    }
    place(obj, p);
}

void gmGmkSpCtpltCooldown(GM_OBJ_WORK* obj) {
    // Contact stays off for the count of 4, so the spring does not catch the player it has just
    // launched.
    if (--work(obj)->cooldown > 0)
        return;
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    obj->stateProc = heldPlayer(obj) != nullptr ? gmGmkSpCtpltHold : gmGmkSpCtpltIdle;
}

void gmGmkSpCtpltStopSound(GM_OBJ_WORK* obj) { gmGmkSeFree(&work(obj)->se); }

void gmGmkSpCtpltFree(GS_TASK_HEADER* header) {
    // The sound handle is kept in the object's work, so it is freed before the common release.
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header)))
        gmGmkSpCtpltStopSound(obj);
    gmEneRelease(header);
}

GM_OBJ_WORK* gmGmkSpCtpltCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    // Types 178-180 map to kinds 0-2. A missing record gives -1 and is declined with the rest,
    // before the kind indexes the table.
    const int32_t kind = record != nullptr ? record->type - kFirstType : -1;
    if (kind < 0 || kind > 2) {
        gmGmkDecline(record);
        return nullptr;
    }
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_SP_CTPLT_WORK), GM_GMK_PRIORITY,
                                 &gmGmkSpCtpltFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    GM_GMK_SP_CTPLT_WORK* w = work(obj);
    const GM_GMK_SP_CTPLT_KIND& k = gmGmkSpCtpltKinds[kind];
    w->kind = static_cast<uint16_t>(kind);
    w->tilt = k.tilt;
    obj->pos.z = -kPx;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_NO_FACING;
    gsTaskSetRelease(gmGmkSpCtpltFree, obj->taskHeader);
    gmGmkLoadMotion(obj, kMotionSlot);
    gmGmkLoadMatMotion(obj, kMatSlot);
    setMotions(obj, 0, 1, false);
    obj->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_MOTION_END);
    // Attack and defence boxes are off; only the touch box works, and it calls the catch.
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    gmGmkSetContactBox(&g->com.rectTouch, k.x0, k.y0, k.x1, k.y1, gmGmkSpCtpltOnCatch, false);
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    obj->angle.z = k.tilt;
    w->held = nullptr;
    w->se = nullptr;
    w->spring = GM_GMK_SP_CTPLT_REST;
    obj->stateProc = gmGmkSpCtpltIdle;
    return obj;
}

void gmGmkSpCtpltBuild() { gmGmkFamilyBuild(&gmGmkSpCtpltFamily, kModelSlot, kTextureSlot); }
void gmGmkSpCtpltRelease() { gmGmkFamilyRelease(&gmGmkSpCtpltFamily); }
