// The arena shutters: creation in the second and final zones, the watch of
// a hidden one, lowering and raising with the final zone's dust, the push
// that keeps a player out of a rising shutter, and the final zone's draw.
#include "game/gimmick/gm_gmk_shutter.h"

#include <cstdio>
#include <cstdlib>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

// Slides a 64 px block vertically between its created place and a target kept in work0. A type 261
// shutter has no state until gmGmkShutterLower is called and is hidden once down; a type 262
// shutter starts hidden and watches for the player, then gmGmkShutterRaise brings it up. Both
// calls set a velocity and a state routine, and arrive ends the movement. In the final zone a dust
// effect accompanies the movement, and a second model is drawn beside the first.
GM_GMK_FAMILY gmGmkShutterFamily = {"gmGmkShutter", {}, false};

namespace {

constexpr int32_t kModelSlot = 1013;
constexpr int32_t kTextureSlot = 1014;
constexpr int32_t kMatMotionSlot = 1015;
constexpr int32_t kSecondModel = 2;
constexpr int32_t kSecondMatMotion = 1;
constexpr int32_t kMotionTable = 64;
constexpr int32_t kMatMotionTable = 16;

constexpr int32_t kSecondZone = 1;
constexpr int32_t kFinalZone = 4;
constexpr uint16_t kStanding = 261;
constexpr uint16_t kHidden = 262;

constexpr FX32 kPx = GM_GMK_PIXEL;
constexpr FX32 kTravel = 64 * kPx;
// 4 px a frame, so the 64 px of travel take 16 frames.
constexpr FX32 kSpeed = 0x4000;
// One unit short of 64 px, so the strict comparison in watch holds from exactly 64 px on.
constexpr FX32 kWatchReach = 0x3FFFF;  // the player more than this past it
constexpr FX32 kGroundPush = 0x4000;
constexpr FX32 kAirLaunch = 4096;
constexpr int32_t kDustEffect = 47;

// Said once per build: the final zone's material archive is missing.
bool namedNoMatMotion = false;

GM_GMK_SHUTTER_WORK* work(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_GMK_SHUTTER_WORK*>(obj); }
bool finalZone() { return gmGmkZoneKind() == kFinalZone; }
uint16_t typeOf(GM_OBJ_WORK* obj) {
    const GM_MAP_EVENT_REC* r = work(obj)->gmk.com.mapRec;
    // A shutter without a record counts as the standing type.
    return r != nullptr ? r->type : kStanding;
}

// The final zone's dust, made once, at (dx, dy) px from the shutter.
void dust(GM_OBJ_WORK* obj, int32_t dx, int32_t dy) {
    GM_GMK_SHUTTER_WORK* w = work(obj);
    // A dust effect still remembered blocks another; the pointer is emptied when the effect dies
    // or the shutter arrives.
    if (!finalZone() || w->dust != nullptr)
        return;
    if (GM_OBJ_WORK* eff = gmEffCreate(kDustEffect, nullptr)) {
        eff->pos.x = obj->pos.x + dx * kPx;
        eff->pos.y = obj->pos.y + dy * kPx;
        eff->pos.z += 96 * kPx;
        w->dust = eff;
    }
}

// At the target: it stops there for good.
bool arrive(GM_OBJ_WORK* obj, bool reached) {
    if (!reached)
        return false;
    GM_GMK_SHUTTER_WORK* w = work(obj);
    // Snapping to the target removes any overshoot of the last step. As work0 stays unchanged,
    // later Lower and Raise calls find the shutter at its target and return.
    obj->pos.y = obj->work0;
    obj->vel.y = 0;
    obj->stateProc = nullptr;
    obj->postProc = nullptr;
    // Stopped and then forgotten, because the effect may end later on its own.
    if (w->dust != nullptr)
        objEffectStop(w->dust);
    w->dust = nullptr;
    return true;
}

void lowering(GM_OBJ_WORK* obj) {
    // y grows downward, so a lowering shutter arrives from smaller values.
    if (obj->pos.y >= obj->work0) {
        obj->dispFlags |= GM_DISP_HIDDEN;
        arrive(obj, true);
    }
}

// A player caught where the shutter comes up is sent toward the middle of
// the stage.
void pushAside(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* p = gmMainWork.player;
    // Only a player less than 32 px to either side and not below the shutter's centre is moved,
    // and only while at most 64 px of the rise remain.
    if (p == nullptr || std::abs(p->pos.x - obj->pos.x) >= 32 * kPx || p->pos.y > obj->pos.y ||
        obj->pos.y - obj->work0 > kTravel)
        return;
    const GM_MAP_COLL_INFO& limits = gmMainWork.mapColl;
    // The limits are whole pixels and are scaled to FX32 here. With limits 1000 and 2000 the
    // middle is 1500, so a player at 1400 goes right; one exactly in the middle also goes right.
    const FX32 middle = ((limits.left + limits.right) / 2) * kPx;
    const bool toRight = middle >= p->pos.x;
    if (p->moveFlags & GM_MOVE_ON_GROUND) {
        // On the ground the push of 4 px is added again in each frame the player is still in the
        // way.
        p->push.x += toRight ? kGroundPush : -kGroundPush;
    } else {
        gmPlyLaunch(p, toRight ? kAirLaunch : -kAirLaunch, 0, 1);
        gmPlyChangeState(p, GM_PLY_ST_JUMP);
    }
}

void rising(GM_OBJ_WORK* obj) {
    // Runs before the arrival test, so the player is also pushed in the last frame of the rise.
    pushAside(obj);
    arrive(obj, obj->pos.y <= obj->work0);
}

void watch(GM_OBJ_WORK* obj) {
    const GM_OBJ_WORK* p = gmMainWork.player;
    // Only a player to the right of the shutter sets it off. Raising replaces this state, so the
    // watch ends there.
    if (p != nullptr && p->pos.x - obj->pos.x > kWatchReach)
        gmGmkShutterRaise(obj);
}

void shutterDraw(GM_OBJ_WORK* obj) {
    GM_GMK_SHUTTER_WORK* w = work(obj);
    const int32_t dx = typeOf(obj) == kHidden ? 16 : -16;
    // The offset has to be set before objDrawStandard draws the first model; the second model gets
    // the same place through at.
    obj->drawOffset.x = dx * kPx;
    obj->drawOffset.y = 32 * kPx;
    objDrawStandard(obj);
    if (w->second.motion != nullptr) {
        // While the object system is frozen the motion is still stepped, but with the hold flag.
        const bool frozen = (gmObjSys.flags & GM_SYS_FROZEN) != 0;
        objModelStepMatMotion(&w->second, GM_DISP_LOOP | (frozen ? uint32_t{GM_DISP_HOLD} : 0u));
    }
    const GM_OBJ_VEC at{obj->pos.x + dx * kPx, obj->pos.y + 32 * kPx, obj->pos.z};
    // A local copy, so the loop flag is not left in the shutter's own display flags.
    uint32_t flags = obj->dispFlags | GM_DISP_LOOP;
    objDrawModel(&obj->scale, &w->second, &at, &obj->angle, &flags);
}

// The dust is forgotten once it is dead.
void shutterMove(GM_OBJ_WORK* obj) {
    gmEneMoveDefault(obj);
    GM_GMK_SHUTTER_WORK* w = work(obj);
    // Checked every frame, since a pointer kept past the effect's end would later reach
    // objEffectStop in arrive.
    if (w->dust != nullptr && (w->dust->objFlags & GM_OBJ_DEAD))
        w->dust = nullptr;
}

void shutterFree(GS_TASK_HEADER* header) {
    if (auto* obj = static_cast<GM_OBJ_WORK*>(gsTaskGetWork(header)))
        objModelFreeMotions(&work(obj)->second);
    gmEneRelease(header);
}

void setupSecond(GM_OBJ_WORK* obj) {
    GM_GMK_SHUTTER_WORK* w = work(obj);
    if (const GM_OBJ_MODEL* m = gmGmkFamilyModel(&gmGmkShutterFamily, kSecondModel))
        objCopyModelParams(m, &w->second);
    GM_RES_SLOT* slot = objResSlotAt(kMatMotionSlot);
    if (slot == nullptr || slot->data == nullptr) {
        // The message is printed once, but the early return applies to every such shutter;
        // shutterDraw steps the material motion only where one was loaded.
        if (!namedNoMatMotion)
            std::fprintf(stderr,
                         "gmGmkShutter: no material motions in slot %d; the second model stands "
                         "still\n",
                         kMatMotionSlot);
        namedNoMatMotion = true;
        return;
    }
    // Loading comes first, because the next call selects a motion from what was loaded.
    objModelLoadMatMotion(nullptr, &w->second, 0, slot, nullptr, 0, kMotionTable, kMatMotionTable);
    objSetModelMatMotion(&w->second, kSecondMatMotion);
}

}  // namespace

GM_OBJ_WORK* gmGmkShutterCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    const int32_t zone = gmGmkZoneKind();
    if (record == nullptr || (record->type != kStanding && record->type != kHidden) ||
        (zone != kSecondZone && zone != kFinalZone)) {
        gmGmkDecline(record);
        return nullptr;
    }
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_SHUTTER_WORK), GM_GMK_PRIORITY,
                                 &gmGmkShutterFamily, 0);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    g->com.rectDef.flags &= ~GM_RECT_ACTIVE;
    g->com.rectAtk.flags &= ~GM_RECT_ACTIVE;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    g->com.eneFlag |= GM_ENE_NEVER_CRUSHES;
    GM_OBJ_COLL_BLOCK& b = g->com.collBlock;
    b.owner = obj;
    // The block is centred on the position, reaching 32 px to each side.
    b.left = -32;
    b.top = -32;
    b.width = 64;
    b.height = 64;
    obj->pos.z = -160 * kPx;
    obj->moveProc = shutterMove;
    if (record->type == kStanding) {
        // The target lies below the start here and above it for the hidden type, so each type can
        // travel in one direction only.
        obj->work0 = y + kTravel;
    } else {
        obj->dispFlags |= GM_DISP_HIDDEN;
        obj->work0 = y - kTravel;
        obj->stateProc = watch;
    }
    if (zone == kFinalZone) {
        // Second model, own draw routine and release hook belong together: the hook frees what
        // setupSecond loaded.
        setupSecond(obj);
        obj->drawProc = shutterDraw;
        gsTaskSetRelease(shutterFree, obj->taskHeader);
    }
    return obj;
}

void gmGmkShutterLower(GM_OBJ_WORK* shutter) {
    // Also turns away a hidden-type shutter, whose target is above it, and one that has already
    // arrived.
    if (shutter == nullptr || shutter->pos.y >= shutter->work0)
        return;
    shutter->vel.y = kSpeed;
    shutter->stateProc = lowering;
    dust(shutter, -16, 32);
}

void gmGmkShutterRaise(GM_OBJ_WORK* shutter) {
    if (shutter == nullptr || shutter->pos.y <= shutter->work0)
        return;
    // Shown before it moves, so the whole rise is visible.
    shutter->dispFlags &= ~GM_DISP_HIDDEN;
    shutter->vel.y = -kSpeed;
    shutter->stateProc = rising;
    dust(shutter, 16, -32);
}

void gmGmkShutterBuild() {
    gmGmkFamilyBuild(&gmGmkShutterFamily, kModelSlot, kTextureSlot);
    // Lets the next build report missing material motions once more.
    namedNoMatMotion = false;
}
void gmGmkShutterRelease() { gmGmkFamilyRelease(&gmGmkShutterFamily); }
