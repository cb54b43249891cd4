// The corkscrew gate and the warp shift.
#include "game/gimmick/gm_gmk_corkscrew.h"

#include <cstdio>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_effect.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_ring.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_particle.h"

namespace {

// Runs two map objects that work by touch and are not drawn. The corkscrew gate hands a fast
// enough player on the ground to gmPlyStartCorkscrew and stays exempt from the range check until
// he is done. The warp shift moves the player, enemies, effects, scattered rings and camera by one
// common offset, so that they keep their places relative to each other. Its touch routine only
// leaves a request bit, which its main routine applies through gmGmkWarpShiftApply and then
// clears.
constexpr uint16_t kPlayerClass = 1;
constexpr uint16_t kEnemyClass = 2;
constexpr uint16_t kEffectClass = 5;
constexpr uint32_t kGateMove = 0x2120;
constexpr FX32 kUnit64 = 64 * GM_GMK_PIXEL;  // the record's offsets count 64 px

// The cast cuts toward zero, so a negative value needs -0.5 to round to the nearest: -2.6 becomes
// -3.1 and then -3, where +0.5 would give -2.
FX32 roundFx(float v) {
    const float s = v * 4096.0f;
    return static_cast<FX32>(s < 0 ? s - 0.5f : s + 0.5f);
}

void shiftClass(uint16_t category, FX32 dx, FX32 dy) {
    for (GM_OBJ_WORK* o = objFindByCategory(nullptr, category); o != nullptr;
         o = objFindByCategory(o, category)) {
        o->pos.x += dx;
        o->pos.y += dy;
        if (category == kEffectClass && o->effect != nullptr && o->effect->inst != nullptr) {
            // The effect is placed with y up: its particles move by -dy.
            const ZUS_VECTOR4 by{static_cast<float>(dx) / 4096.0f,
                                 -static_cast<float>(dy) / 4096.0f, 0.0f, 1.0f};
            kyEffectMove(o->effect->inst, &by);
        }
    }
}

}  // namespace

GM_OBJ_WORK* gmGmkCorkscrewCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkCorkscrewCreate: no record\n");
        return nullptr;
    }
    GM_ENE_COM_WORK* w = gmEneCreate(GM_GMK_PRIORITY, record, x, y, sizeof(GM_ENE_COM_WORK));
    if (w == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &w->obj;
    obj->moveFlags |= kGateMove;
    obj->drawProc = nullptr;
    w->rectDef.flags &= ~GM_RECT_ACTIVE;
    w->rectAtk.flags &= ~GM_RECT_ACTIVE;
    const bool left = (record->flags & 0x1) != 0;
    GM_HIT_RECT& r = w->rectTouch;
    // Bit 0 of the record mirrors the box: 4 to 16 px right of the gate, or 16 to 4 px left of it.
    gmGmkSetContactBox(&r, static_cast<int16_t>(left ? -16 : 4), -8,
                       static_cast<int16_t>(left ? -4 : 16), 0, gmGmkCorkscrewOnTouch, false);
    r.flags &= ~(0x10300u | GM_RECT_CONTACT);
    r.offset = GM_OBJ_VEC{0, 0, 0};
    obj->stateProc = gmGmkCorkscrewMain;
    return obj;
}

void gmGmkCorkscrewOnTouch(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || other == nullptr || self->owner == nullptr || other->owner == nullptr)
        return;
    GM_OBJ_WORK* p = other->owner;
    if (p->category != kPlayerClass)
        return;
    auto* pw = reinterpret_cast<GM_PLY_WORK*>(p);
    if (pw->stateId == GM_PLY_ST_CORKSCREW || !(p->moveFlags & GM_MOVE_ON_GROUND))
        return;
    GM_OBJ_WORK* gate = self->owner;
    const GM_MAP_EVENT_REC* rec = reinterpret_cast<GM_ENE_COM_WORK*>(gate)->mapRec;
    const uint32_t f = rec != nullptr ? rec->flags : 0;
    const FX32 v = p->groundSpeed, s = pw->speed40;
    // groundSpeed is signed, so the gate works one way only: with bit 0 clear it takes speed40 or
    // more, with bit 0 set -speed40 or less.
    if (!((v >= s && !(f & 0x1)) || (v <= -s && (f & 0x1))))
        return;
    gmPlyStartCorkscrew(gate->pos.x, p, gate, gate->pos.y, f);
    // Keeps the gate from being removed by range during the ride; gmGmkCorkscrewMain lifts this
    // once the player has left both the state and the gate's hold.
    gate->objFlags |= GM_OBJ_NO_RANGE_CHECK;
}

void gmGmkCorkscrewMain(GM_OBJ_WORK* obj) {
    const auto* p = reinterpret_cast<const GM_PLY_WORK*>(gmMainWork.player);
    if (p != nullptr && (p->stateId == GM_PLY_ST_CORKSCREW || p->holder == obj))
        return;
    obj->objFlags &= ~GM_OBJ_NO_RANGE_CHECK;
}

GM_OBJ_WORK* gmGmkWarpShiftCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    if (record == nullptr) {
        std::fprintf(stderr, "gmGmkWarpShiftCreate: no record\n");
        return nullptr;
    }
    GM_ENE_COM_WORK* c = gmEneCreate(GM_GMK_PRIORITY, record, x, y, sizeof(GM_GMK_WARP_SHIFT_WORK));
    if (c == nullptr)
        return nullptr;
    auto* w = reinterpret_cast<GM_GMK_WARP_SHIFT_WORK*>(c);
    GM_OBJ_WORK* obj = &c->obj;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->drawProc = nullptr;
    c->rectDef.flags &= ~GM_RECT_ACTIVE;
    c->rectAtk.flags &= ~GM_RECT_ACTIVE;
    // The params give the full size in units of 64 px, hence 32 px each for the half: 3 gives -96
    // to 96, which is 192 px.
    const auto hw = static_cast<int16_t>(32 * record->param[2]);
    const auto hh = static_cast<int16_t>(32 * record->param[3]);
    GM_HIT_RECT& r = c->rectTouch;
    gmGmkSetContactBox(&r, static_cast<int16_t>(-hw), static_cast<int16_t>(-hh), hw, hh,
                       gmGmkWarpShiftOnTouch, true);
    r.flags &= ~GM_RECT_WAS_HIT;
    r.z0 = -500;
    r.z1 = 500;
    w->request = 0;
    obj->stateProc = gmGmkWarpShiftMain;
    return obj;
}

void gmGmkWarpShiftOnTouch(GM_HIT_RECT* self, GM_HIT_RECT*) {
    if (self == nullptr || self->owner == nullptr)
        return;
    // Setting a bit makes several touches before the next gmGmkWarpShiftMain count as one shift.
    reinterpret_cast<GM_GMK_WARP_SHIFT_WORK*>(self->owner)->request |= 1;
}

void gmGmkWarpShiftMain(GM_OBJ_WORK* obj) {
    auto* w = reinterpret_cast<GM_GMK_WARP_SHIFT_WORK*>(obj);
    if (!(w->request & 1))
        return;
    const GM_MAP_EVENT_REC* rec = w->com.mapRec;
    // The record's signed bytes count 64 px: products, never shifts of a sign.
    const FX32 dx = rec != nullptr ? static_cast<int8_t>(rec->param[0]) * kUnit64 : 0;
    const FX32 dy = rec != nullptr ? static_cast<int8_t>(rec->param[1]) * kUnit64 : 0;
    gmGmkWarpShiftApply(dx, dy);
    w->request &= ~1u;
}

void gmGmkWarpShiftApply(FX32 dx, FX32 dy) {
    shiftClass(kPlayerClass, dx, dy);
    shiftClass(kEnemyClass, dx, dy);
    shiftClass(kEffectClass, dx, dy);
    if (gmRingManager != nullptr) {
        // Scattered rings hang in a list of their own that shiftClass does not walk, so they are
        // moved here.
        for (GM_RING_WORK* r = gmRingManager->scattered.first; r != nullptr; r = r->newer) {
            r->x += dx;
            r->y += dy;
        }
    }
    if (OBJ_CAMERA_WORK* camera = objCameraGet(0)) {
        // The follow point is a float with y up, so y is negated and both are turned to fixed
        // point before the offset is added.
        gmCamWarpTo(roundFx(camera->follow.x) + dx, roundFx(-camera->follow.y) + dy, 0);
        gmGmkViewFromCamera(camera);
    }
    // Must come last, so that events are spawned for the view at its new place.
    gmEvtSpawnInView(0);
}
