// The piston pillars: the group flags, the pillar's wait and drive with its
// limit and impact, the head's ride, overshoot and return, and the rod's
// ride and stretch.
#include "game/gimmick/gm_gmk_ppillar.h"

#include <cstdio>
#include <cstdlib>

#include "game/include/gm_res_slot.h"
#include "game/stage/gm_eff.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"

// Drives a solid pillar with two child objects, each run by its own stateProc. The pillar polls
// its group's flag, moves at a fixed speed and sets kStopped when it reaches its distance or a
// contact. Head and rod ride at fixed offsets until they see that bit; then the head overshoots
// and returns while the rod fits itself between the two. The head passes its y to the rod through
// the pillar's work0, so the parts never refer to each other.
uint8_t gmGmkPPillarGroups[GM_GMK_PPILLAR_GROUPS] = {};
GM_GMK_FAMILY gmGmkPPillarFamily = {"gmGmkPPillar", {}, false};

namespace {

constexpr int32_t kModelSlot = 1024;
constexpr int32_t kTextureSlot = 1025;
constexpr int32_t kMatMotionSlot = 1026;
constexpr uint16_t kUpType = 284;
constexpr uint16_t kDownType = 285;
constexpr uint16_t kNoOvershootFlag = 0x10;
constexpr uint16_t kNoEffectFlag = 0x20;
constexpr uint32_t kStopped = 0x1;
constexpr int32_t kImpactZone = 3;
constexpr int32_t kImpactEffect = 1;
constexpr FX32 kPx = GM_GMK_PIXEL;

GM_GMK_PPILLAR_WORK* pillar(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_PPILLAR_WORK*>(obj);
}
GM_GMK_PPILLAR_PART_WORK* partOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_GMK_PPILLAR_PART_WORK*>(obj);
}
const GM_MAP_EVENT_REC* recordOf(const GM_OBJ_WORK* p) {
    return reinterpret_cast<const GM_GMK_PPILLAR_WORK*>(p)->gmk.com.mapRec;
}
// The type alone decides the direction; a pillar without a record counts as pushing up.
bool up(const GM_OBJ_WORK* p) {
    const GM_MAP_EVENT_REC* r = recordOf(p);
    return r == nullptr || r->type != kDownType;
}
uint16_t flagsOf(const GM_OBJ_WORK* p) {
    const GM_MAP_EVENT_REC* r = recordOf(p);
    return r != nullptr ? r->flags : 0;
}
// An offset below the pillar (up) or above it (down), pixels.
FX32 along(const GM_OBJ_WORK* p, int32_t px) { return p->pos.y + (up(p) ? px : -px) * kPx; }
bool stopped(const GM_OBJ_WORK* p) { return (p->userFlags & kStopped) != 0; }

// ---- the pillar ----

void move(GM_OBJ_WORK* obj) {
    const GM_MAP_EVENT_REC* r = recordOf(obj);
    const FX32 spawnY = pillar(obj)->gmk.com.spawnY;
    bool limited = false;
    // param[3] is the travel in pixels, 0 meaning no limit. With 100, an up pillar is set to
    // exactly 100 px above its spawn, whatever the last step overran.
    if (r != nullptr && r->param[3] != 0) {
        const FX32 limit = r->param[3] * kPx;
        if (up(obj) && obj->pos.y <= spawnY - limit) {
            obj->pos.y = spawnY - limit;
            limited = true;
        } else if (!up(obj) && obj->pos.y >= spawnY + limit) {
            obj->pos.y = spawnY + limit;
            limited = true;
        }
    }
    if (!limited && !(obj->moveFlags & GM_MOVE_CONTACTS))
        return;
    // The bit must go up together with the cleared speed: head and rod watch the bit, and the head
    // has kept the speed from earlier steps.
    obj->userFlags |= kStopped;
    obj->vel.y = 0;
    obj->stateProc = nullptr;
    if (flagsOf(obj) & kNoEffectFlag)
        return;
    if (GM_OBJ_WORK* eff = gmEffCreateZoneEffect(kImpactEffect, obj, kImpactZone))
        if (up(obj))
            eff->angle.z = 0x8000;
}

// The low four flag bits give a group from 0 to 15, always inside the array. The flag is read only
// here, so clearing the groups later does not halt a pillar that has started.
void wait(GM_OBJ_WORK* obj) {
    if (!gmGmkPPillarGroups[flagsOf(obj) & 0xF])
        return;
    const FX32 s = pillar(obj)->speed;
    obj->vel.y = up(obj) ? -s : s;
    obj->stateProc = move;
}

// ---- the head ----

void headReturn(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* p = obj->parent;
    if (p == nullptr)
        return;
    if (obj->userFlags == 0) {
        // The speed grows by a seventh a step until it reaches 2048, then loses an eighth a step
        // down to about 128. Integer division would hold a speed below 7 in place, but the slowest
        // start is 32 (1024 / 32).
        obj->vel.y = obj->vel.y * 8 / 7;
        if (std::abs(obj->vel.y) >= 2048)
            obj->userFlags = 1;
    }
    if (obj->userFlags == 1 && std::abs(obj->vel.y) > 128)
        obj->vel.y = obj->vel.y * 7 / 8;
    const FX32 rest = along(p, 32);
    // Reaching or passing the rest offset ends the return, so a fast last step cannot carry the
    // head beyond it.
    if (up(p) ? obj->pos.y >= rest : obj->pos.y <= rest) {
        obj->pos.y = rest;
        obj->vel.y = 0;
        obj->stateProc = nullptr;
    }
    p->work0 = obj->pos.y;
}

void headOvershoot(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* p = obj->parent;
    if (p == nullptr)
        return;
    // Each step keeps three quarters of the speed: 4096 becomes 3072, then 2304. At 16 or less the
    // head turns round with a 32nd of the pillar's speed, 128 for 4096.
    const FX32 v = obj->vel.y * 3 / 4;
    if (std::abs(v) > 16) {
        obj->vel.y = v;
    } else {
        obj->vel.y = -(partOf(obj)->savedSpeed / 32);
        obj->stateProc = headReturn;
    }
    // The head may run at most 8 px past its rest, from offset 32 to 24; there it is clamped and
    // sent back at 32.
    const FX32 limit = along(p, 24);
    if (up(p) ? obj->pos.y <= limit : obj->pos.y >= limit) {
        obj->pos.y = limit;
        obj->vel.y = up(p) ? 32 : -32;
        obj->stateProc = headReturn;
    }
    p->work0 = obj->pos.y;
}

void head(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* p = obj->parent;
    if (p == nullptr)
        return;
    obj->pos.y = along(p, 32);
    if (!stopped(p)) {
        // The pillar's speed is already 0 when kStopped shows, so the last nonzero one is kept for
        // the overshoot.
        if (p->vel.y != 0)
            partOf(obj)->savedSpeed = p->vel.y;
        return;
    }
    if (flagsOf(p) & kNoOvershootFlag) {
        obj->vel.y = 0;
        obj->stateProc = nullptr;
        return;
    }
    obj->vel.y = partOf(obj)->savedSpeed;
    obj->userFlags = 0;
    obj->stateProc = headOvershoot;
}

// ---- the rod ----

void rodStretch(GM_OBJ_WORK* obj) {
    const GM_OBJ_WORK* p = obj->parent;
    if (p == nullptr)
        return;
    // The rod is centred between offset 24 and the head. For an up pillar with the head at rest, d
    // is -4 px, which puts the rod at offset 28 with scale kPx; with the head at 24 the scale is
    // 0.
    const FX32 anchor = along(p, 24);
    const FX32 d = (anchor - p->work0) / 2;
    obj->pos.y = anchor - d;
    obj->scale.y = std::abs(d) / 4;
}

void rod(GM_OBJ_WORK* obj) {
    const GM_OBJ_WORK* p = obj->parent;
    if (p == nullptr)
        return;
    obj->pos.y = along(p, 28);
    if (!stopped(p))
        return;
    obj->vel.y = 0;
    obj->stateProc = (flagsOf(p) & kNoOvershootFlag) ? nullptr : rodStretch;
}

// Null when the model or the child object can't be had; the pillar then works without that part.
GM_OBJ_WORK* makePart(GM_OBJ_WORK* p, int32_t model) {
    const GM_OBJ_MODEL* source = gmGmkFamilyModel(&gmGmkPPillarFamily, model);
    if (source == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = gmEffCreateChildObject(sizeof(GM_GMK_PPILLAR_PART_WORK), p);
    if (obj == nullptr)
        return nullptr;
    objAttachModel(obj, &partOf(obj)->model, source);
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->pos.z = -32 * kPx;
    return obj;
}

}  // namespace

void gmGmkPPillarSetGroup(int32_t group) {
    if (group >= 0 && group < GM_GMK_PPILLAR_GROUPS)
        gmGmkPPillarGroups[group] = 1;
}

void gmGmkPPillarClearGroups() {
    for (uint8_t& g : gmGmkPPillarGroups)
        g = 0;
}

FX32 gmGmkPPillarSpeed(uint8_t byte1) {
    // The byte is signed but only its size counts: 0xFF is -1 and gives 1024, the same as 1. The
    // direction comes from the type.
    const int32_t s = std::abs(static_cast<int8_t>(byte1) * 1024);
    return s == 0 ? 4096 : s;
}

GM_OBJ_WORK* gmGmkPPillarCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr || (record->type != kUpType && record->type != kDownType)) {
        std::fprintf(stderr, "gmGmkPPillarCreate: type %d is not a piston pillar\n",
                     record != nullptr ? record->type : -1);
        gmGmkDecline(record);
        return nullptr;
    }
    const bool isUp = record->type == kUpType;
    GM_GMK_WORK* g = gmGmkCreate(record, x, y, sizeof(GM_GMK_PPILLAR_WORK), GM_GMK_PRIORITY,
                                 &gmGmkPPillarFamily, isUp ? 2 : 3);
    if (g == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &g->com.obj;
    pillar(obj)->speed = gmGmkPPillarSpeed(record->param[1]);
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->objFlags |= GM_OBJ_COLL_LAYER1;
    obj->moveFlags |= GM_MOVE_IN_AIR | GM_MOVE_NO_OBJ_BLOCKS | GM_MOVE_NO_WALL_PROBE;
    // Terrain must stay on for the pillar, since a contact is what ends a drive without a
    // distance.
    obj->moveFlags &= ~GM_MOVE_NO_TERRAIN;
    obj->pos.z = -31 * kPx;
    obj->userFlags = 0;
    GM_OBJ_COLL_BLOCK& b = g->com.collBlock;
    b.owner = obj;
    b.left = -48;
    b.top = static_cast<int16_t>(isUp ? 0 : -272);
    b.width = 96;
    b.height = 272;
    if (isUp)
        objSetProbeBox(obj, -46, -1, 46, 272);
    else
        objSetProbeBox(obj, -46, -272, 46, -1);
    obj->stateProc = wait;
    // Starts work0 at the head's rest place, so it holds a usable y before the head first writes
    // it.
    obj->work0 = along(obj, 32);

    if (GM_OBJ_WORK* h = makePart(obj, isUp ? 0 : 1)) {
        GM_OBJ_MODEL* m = &partOf(h)->model;
        GM_RES_SLOT* slot = objResSlotAt(kMatMotionSlot);
        if (slot != nullptr && slot->data != nullptr) {
            objModelLoadMatMotion(nullptr, m, 0, slot, nullptr, 0, 64, 16);
            objSetModelMatMotion(m, isUp ? 0 : 1);
        }
        h->dispFlags |= GM_DISP_LOOP;
        h->dispFlags &= ~GM_DISP_MOTION_END;
        h->pos.y = along(obj, 32);
        h->stateProc = head;
    }
    if (GM_OBJ_WORK* r = makePart(obj, 4)) {
        r->pos.y = along(obj, 28);
        r->stateProc = rod;
    }
    return obj;
}

void gmGmkPPillarBuild() {
    gmGmkFamilyBuild(&gmGmkPPillarFamily, kModelSlot, kTextureSlot);
    // A flag left on would start that group's new pillars at their first wait.
    gmGmkPPillarClearGroups();
}
void gmGmkPPillarRelease() { gmGmkFamilyRelease(&gmGmkPPillarFamily); }
