// The zone-1 boss's parts and effects: the weapon part on the body's node 13
// with its attack box, shockwave and break into debris; the rider part on
// node 11 with its reactions and smoke; the effects at node 2; the white
// screen flash.
#include <cmath>
#include <cstring>

#include "game/enemy/gm_boss1.h"
#include "game/enemy/gm_ene_com.h"
#include "game/enemy/gm_ene_kind.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_effect.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_eff.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/zu/zu_math.h"

namespace {

constexpr FX32 kPx = 4096;
constexpr int32_t kMotionTable = 64;
constexpr int32_t kMatMotionTable = 16;
// A blend weight of 1.0 falls to zero in eight steps of this size. As a power of two it subtracts
// exactly, so the weight lands on 0.0 without rounding error.
constexpr float kBlendStep = 0.125f;
// The order is relied on elsewhere: entry 0 is the node that places the attack box and the
// shockwave, and entry i + 1 is node i + 2, the same node that xformIdx[i] stands for.
// gmBoss1WeaponBreak pairs the two arrays by that offset.
constexpr int32_t kWeaponNodes[GM_BOSS1_WEAPON_ITEMS] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr int32_t kBodyWeaponNode = 13;
constexpr int32_t kBodyRiderNode = 11;
constexpr int32_t kBodyEffectNode = 2;

// The casts in these helpers work because each work struct begins with its GM_ENE_COM_WORK, whose
// object is used as the object pointer. Nothing checks the type, so the caller must know which
// kind of object it holds.
GM_BOSS1_BODY_WORK* bodyOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_BOSS1_BODY_WORK*>(obj); }
GM_BOSS1_WEAPON_WORK* weaponOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_BOSS1_WEAPON_WORK*>(obj);
}
GM_BOSS1_RIDER_WORK* riderOf(GM_OBJ_WORK* obj) {
    return reinterpret_cast<GM_BOSS1_RIDER_WORK*>(obj);
}

// The captured matrix of a block's node, null until the model has drawn once.
const float* captured(GM_SNM_WORK* snm, int32_t node) {
    const float* m = gmSnmGetMatrix(snm, node);
    // Element 15 is nonzero in a filled transform, so a zero there marks a slot that has been
    // reserved but not yet written. Callers keep their previous position when they get null.
    return m != nullptr && m[15] != 0.0f ? m : nullptr;
}

// Counterpart of gmBoss1ChildEnded: an object counted here must also get a release routine that
// lowers the count, or the spawner keeps waiting on a child that is gone.
void raiseChildCount(GM_OBJ_WORK* spawner) {
    if (gmBoss1IsLive(spawner))
        reinterpret_cast<GM_BOSS1_SPAWNER_WORK*>(spawner)->childCount += 1;
}
// The liveness test comes first because the spawner pointer may outlive its object; the flag is
// read only after it passes.
bool linked(GM_OBJ_WORK* spawner) {
    return gmBoss1IsLive(spawner) &&
           (reinterpret_cast<GM_BOSS1_SPAWNER_WORK*>(spawner)->spawnFlag & GM_BOSS1_SPAWN_LINKED);
}

// The part's own record of the set's record n with the slot's motions.
GM_ENE_COM_WORK* createPart(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, size_t size, int32_t n,
                            GM_OBJ_MODEL* (*model)(GM_OBJ_WORK*), int32_t motionSlot) {
    if (gmBoss1ModelSet == nullptr || gmBoss1ModelCount <= n ||
        !(gmBoss1ModelSet[n].flags & GM_MODEL_READY))
        return nullptr;
    GM_ENE_COM_WORK* com = gmEneCreate(GM_ENE_PRIORITY, record, x, y, static_cast<uint32_t>(size));
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    obj->moveFlags |= GM_MOVE_NO_TERRAIN;
    objAttachModel(obj, model(obj), &gmBoss1ModelSet[n]);
    GM_RES_SLOT* motions = objResSlotAt(motionSlot);
    if (motions != nullptr && motions->data != nullptr)
        objModelLoadMotion(motions, obj->model, 0, 1, nullptr, 0, nullptr, kMotionTable,
                           kMatMotionTable);
    obj->model->blendStep = kBlendStep;
    // The part is placed from the body's nodes, so its own distance from the view must not decide
    // whether it lives.
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    obj->rangeProc = nullptr;
    com->eneFlag |= GM_ENE_NO_HOMING_TARGET;
    return com;
}

// ---- weapon ----

void weaponDraw(GM_OBJ_WORK* obj) {
    // The node transforms have to be published before the draw that reads them, which is why the
    // weapon has its own draw routine.
    gmBossNodeXformPublish(obj, &weaponOf(obj)->xform);
    objDrawStandard(obj);
}

// Hit callback of the attack box. It leaves a flag on the body, and riderIdle picks it up and
// clears it; the weapon and rider never refer to each other directly.
void weaponAttack(GM_HIT_RECT* self, GM_HIT_RECT*) {
    if (self == nullptr || self->owner == nullptr || self->owner->parent == nullptr)
        return;
    bodyOf(self->owner->parent)->bodyFlag |= GM_BOSS1_WEAPON_TOUCHED;
}

// Once a frame the weapon copies its display and hit state from the body, moves to the body's
// node, and then serves the body's one-shot requests. The placement comes before the requests
// because the shockwave falls back on the weapon's position.
void weaponMain(GM_OBJ_WORK* obj) {
    GM_BOSS1_WEAPON_WORK* w = weaponOf(obj);
    GM_OBJ_WORK* bodyObj = obj->parent;
    if (bodyObj == nullptr)
        return;
    GM_BOSS1_BODY_WORK* b = bodyOf(bodyObj);
    if (b->bodyFlag & GM_BOSS1_WEAPON_RIGID)
        obj->dispFlags |= GM_DISP_NO_FACING;
    else
        obj->dispFlags &= ~GM_DISP_NO_FACING;
    GM_OBJ_MODEL* m = obj->model;
    // While this flag is up the weapon runs its blend down itself, with the model's own blending
    // flag held off. From 1.0 with a step of 0.125, eight frames subtract and the ninth takes the
    // else branch, which ends the mode and sets the loop flag.
    if ((w->partFlag & GM_BOSS1_WEAPON_OWN_BLEND) && m != nullptr) {
        m->flags &= ~GM_MODEL_BLENDING;
        if (m->blend > 0.0f) {
            m->blend -= m->blendStep;
        } else {
            w->partFlag &= ~GM_BOSS1_WEAPON_OWN_BLEND;
            // Column 1 of the motion table is the weapon. The range test covers a body whose
            // motion index is not a valid row; the weapon then does not loop.
            const bool loop = b->motionIdx >= 0 && b->motionIdx < GM_BOSS1_MOTION_ROWS &&
                              gmBoss1MotionTable[b->motionIdx][1].loop;
            if (loop)
                obj->dispFlags |= GM_DISP_LOOP;
            else
                obj->dispFlags &= ~GM_DISP_LOOP;
            // A step that does not divide the weight evenly leaves it slightly below zero, so it
            // is set to exactly zero here.
            m->blend = 0.0f;
        }
    }
    if (bodyObj->dispFlags & GM_DISP_HOLD)
        obj->dispFlags |= GM_DISP_HOLD;
    else
        obj->dispFlags &= ~GM_DISP_HOLD;
    if (b->bodyFlag & GM_BOSS1_WEAPON_HIDDEN)
        obj->dispFlags |= GM_DISP_HIDDEN;
    else
        obj->dispFlags &= ~GM_DISP_HIDDEN;
    if (b->bodyFlag & GM_BOSS1_WEAPON_NO_HIT)
        obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    else
        obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    // This must follow the copies above: they would otherwise clear the hold and turn the hit
    // boxes back on for a defeated body.
    if (b->bodyFlag & GM_BOSS1_DEFEATED) {
        obj->dispFlags |= GM_DISP_HOLD;
        obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    }
    // Entry 0 of the body's capture list is node 13. Until that matrix exists the weapon stays
    // where it is.
    if (captured(&b->snm, kBodyWeaponNode) != nullptr)
        gmBossSetObjectToNode(obj, &b->snm.capture, b->captureIdx[0], nullptr,
                              (b->bodyFlag & GM_BOSS1_WEAPON_RIGID) ? 1 : 0);
    // The request bit is cleared before it is served, so one request makes one shockwave.
    if (b->bodyFlag & GM_BOSS1_REQ_SHOCKWAVE) {
        b->bodyFlag &= ~GM_BOSS1_REQ_SHOCKWAVE;
        gmBoss1Shockwave(obj);
    }
    if (b->bodyFlag & GM_BOSS1_REQ_BREAK) {
        b->bodyFlag &= ~GM_BOSS1_REQ_BREAK;
        gmBoss1WeaponBreak(obj);
    }
    // The box offset is relative to the object, so the weapon's position is subtracted from the
    // node's. With the weapon at x 409600 and the node at 532480 the offset is 122880, or 30
    // pixels. The model's y axis points up and the object's down, hence the negated t[13].
    if (const float* t = captured(&w->snm, kWeaponNodes[0]))
        w->com.rectAtk.offset =
            GM_OBJ_VEC{gmSnmToFx(t[12]) - obj->pos.x, gmSnmToFx(-t[13]) - obj->pos.y, 0};
}

// Stays the state routine until the spawner reports the parts as linked, trying again each frame.
// Then it sets up the captures and the node table, hands over to weaponMain and runs it at once,
// so no frame is lost.
void weaponStart(GM_OBJ_WORK* obj) {
    GM_BOSS1_WEAPON_WORK* w = weaponOf(obj);
    if (!linked(w->spawner))
        return;
    gmSnmInit(&w->snm, obj, GM_BOSS1_WEAPON_ITEMS);
    for (int i = 0; i < GM_BOSS1_WEAPON_ITEMS; ++i) {
        // The call is made for its side effect: it assigns the node a capture slot, which the next
        // line reads. The matrix itself is not needed yet.
        gmSnmGetMatrix(&w->snm, kWeaponNodes[i]);
        w->captureIdx[i] = w->snm.slot[kWeaponNodes[i]];
    }
    // The indices are marked unused first, so they hold a defined value if the table cannot be set
    // up.
    for (int32_t& i : w->xformIdx)
        i = -1;
    if (gmBossNodeXformTableInit(&w->xform, GM_BOSS1_WEAPON_PIECES)) {
        gmBossNodeXformInstall(obj);
        // Entry i is node i + 2, giving nodes 2 to 10.
        for (int i = 0; i < GM_BOSS1_WEAPON_PIECES; ++i)
            w->xformIdx[i] = gmBossNodeXformTableAdd(&w->xform, i + 2);
    }
    obj->stateProc = weaponMain;
    weaponMain(obj);
}

void weaponRelease(GS_TASK_HEADER* header) {
    auto* w = static_cast<GM_BOSS1_WEAPON_WORK*>(gsTaskGetWork(header));
    gmBoss1ChildEnded(w->spawner);
    GM_OBJ_WORK* obj = &w->com.obj;
    gmSnmRelease(&w->snm);
    // The model's hook and data pointers are dropped before the table is released, so the model
    // never points at freed entries.
    if (obj->model != nullptr) {
        obj->model->nodeXform = nullptr;
        obj->model->nodeXformData = nullptr;
    }
    gmBossNodeXformTableRelease(&w->xform);
    gmEneRelease(header);
}

// ---- rider ----

void riderNone(GM_OBJ_WORK*) {}
void riderIdle(GM_OBJ_WORK* obj);
// Ends the touch reaction. A touch that arrives while it plays is not consumed here; the flag
// stays on the body and riderIdle finds it on the following frame.
void riderWaitEnd(GM_OBJ_WORK* obj) {
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    GM_BOSS1_RIDER_WORK* r = riderOf(obj);
    gmBoss1RiderResume(r);
    r->partRoutine = riderIdle;
}
// Ends the hit reaction. Clearing the smoke bit is what makes smokeMain stop the effect.
void riderHurt(GM_OBJ_WORK* obj) {
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    GM_BOSS1_RIDER_WORK* r = riderOf(obj);
    r->partFlag &= ~GM_BOSS1_RIDER_SMOKE;
    gmBoss1RiderResume(r);
    r->partRoutine = riderIdle;
}
// The parent is used without a test because riderMain, which calls the part routines, has already
// returned when it is null.
void riderIdle(GM_OBJ_WORK* obj) {
    GM_BOSS1_BODY_WORK* b = bodyOf(obj->parent);
    if (!(b->bodyFlag & GM_BOSS1_WEAPON_TOUCHED))
        return;
    b->bodyFlag &= ~GM_BOSS1_WEAPON_TOUCHED;
    GM_BOSS1_RIDER_WORK* r = riderOf(obj);
    gmBoss1RiderReact(r, 0);
    r->partRoutine = riderWaitEnd;
}

// The smoke stops once the rider's smoke bit is clear and goes when it ends.
void smokeMain(GM_OBJ_WORK* fx) {
    GM_OBJ_WORK* rider = fx->parent;
    if (rider != nullptr && !(riderOf(rider)->partFlag & GM_BOSS1_RIDER_SMOKE))
        objEffectStop(fx);
    if (fx->dispFlags & GM_DISP_MOTION_END)
        fx->objFlags |= GM_OBJ_DEAD;
}
void riderSmoke(GM_OBJ_WORK* rider) {
    GM_OBJ_WORK* fx = gmEffCreate(99, rider);
    if (fx == nullptr)
        return;
    if (fx->effect != nullptr)
        fx->effect->offset.y += 32.0f;
    fx->stateProc = smokeMain;
}

// The part routine runs before the requests are served, so a request raised by the body overrides
// whatever state the routine has just chosen.
void riderMain(GM_OBJ_WORK* obj) {
    GM_OBJ_WORK* bodyObj = obj->parent;
    if (bodyObj == nullptr)
        return;
    GM_BOSS1_BODY_WORK* b = bodyOf(bodyObj);
    GM_BOSS1_RIDER_WORK* r = riderOf(obj);
    if (captured(&b->snm, kBodyRiderNode) != nullptr)
        gmBossSetObjectToNode(obj, &b->snm.capture, b->captureIdx[1], nullptr, 1);
    if (r->partRoutine != nullptr)
        r->partRoutine(obj);
    if (b->bodyFlag & GM_BOSS1_REQ_RIDER_SMOKE) {
        b->bodyFlag &= ~GM_BOSS1_REQ_RIDER_SMOKE;
        // If smoke is already up, no second effect is added.
        if (!(r->partFlag & GM_BOSS1_RIDER_SMOKE)) {
            riderSmoke(obj);
            r->partFlag |= GM_BOSS1_RIDER_SMOKE;
        }
        // The empty routine takes the rider out of its reaction cycle: touches are no longer
        // answered and nothing in that cycle clears the smoke bit.
        r->partRoutine = riderNone;
    }
    // Served after the smoke request, so when both are raised in one frame the rider ends up in
    // riderHurt and not in the empty routine.
    if (b->bodyFlag & GM_BOSS1_REQ_RIDER_REACT) {
        b->bodyFlag &= ~GM_BOSS1_REQ_RIDER_REACT;
        gmBoss1RiderReact(r, 1);
        riderSmoke(obj);
        r->partFlag |= GM_BOSS1_RIDER_SMOKE;
        r->partRoutine = riderHurt;
    }
    if (b->bodyFlag & GM_BOSS1_REQ_RIDER_TEXTURE) {
        b->bodyFlag &= ~GM_BOSS1_REQ_RIDER_TEXTURE;
        if (obj->model != nullptr) {
            obj->model->drawState.texOffset[0] = {2, 0.5f, 0.0f};
            obj->model->drawFlagsA |= GM_BOSS1_DRAW_TEX_OFFSET;
            obj->dispFlags |= GM_DISP_OWN_DRAW_STATE;
        }
    }
    if (bodyObj->dispFlags & GM_DISP_HOLD)
        obj->dispFlags |= GM_DISP_HOLD;
    else
        obj->dispFlags &= ~GM_DISP_HOLD;
}

// Waits for the link like the weapon does, but needs no captures of its own, since it is placed
// from the body's.
void riderStart(GM_OBJ_WORK* obj) {
    GM_BOSS1_RIDER_WORK* r = riderOf(obj);
    if (!linked(r->spawner))
        return;
    r->partRoutine = riderIdle;
    obj->stateProc = riderMain;
    riderMain(obj);
}

void riderRelease(GS_TASK_HEADER* header) {
    auto* r = static_cast<GM_BOSS1_RIDER_WORK*>(gsTaskGetWork(header));
    gmBoss1ChildEnded(r->spawner);
    gmEneRelease(header);
}

// ---- shockwave ----

void waveRelease(GS_TASK_HEADER* header) {
    auto* w = static_cast<GM_BOSS1_WAVE_WORK*>(gsTaskGetWork(header));
    gmBoss1ChildEnded(w->spawner);
    objRelease(header);
}

void dieAtEnd(GM_OBJ_WORK* obj) {
    if (obj->dispFlags & GM_DISP_MOTION_END)
        obj->objFlags |= GM_OBJ_DEAD;
}

void waveMain(GM_OBJ_WORK* obj) {
    auto* w = reinterpret_cast<GM_BOSS1_WAVE_WORK*>(obj);
    // The test for a positive timer stops the count at zero. Started at 10, the tenth call
    // switches the hit boxes off while the effect plays on to its end.
    if (w->hitTimer > 0 && --w->hitTimer == 0)
        obj->objFlags |= GM_OBJ_NO_HIT_RECTS;
    dieAtEnd(obj);
}

// A wave object (child of the weapon, counted by the spawner) from one of
// the boss's effect-data slots with the effect models' textures.
GM_OBJ_WORK* waveObject(GM_OBJ_WORK* weapon, int32_t dataSlot) {
    // Only data that reads "KYE" makes an effect instance.
    GM_RES_SLOT* data = objResSlotAt(dataSlot);
    // The size test comes before the compare, which reads bytes 1 to 3; byte 0 is not examined.
    const bool kye = data != nullptr && data->data != nullptr && data->size >= 4 &&
                     std::memcmp(static_cast<const char*>(data->data) + 1, "KYE", 3) == 0;
    GM_OBJ_WORK* obj = nullptr;
    if (kye) {
        const GM_EFF_ROW row{0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 0, 0, 1.0f, nullptr, -1};
        obj = gmEffBuildFromRow(sizeof(GM_BOSS1_WAVE_WORK), weapon, &row, nullptr, dataSlot,
                                GM_BOSS1_SLOT_EFFECT_MODELS, GM_BOSS1_SLOT_EFFECT_TEXLIST, -1, -1);
    } else {
        obj = gmEffCreateChildObject(sizeof(GM_BOSS1_WAVE_WORK), weapon);
        // Without an instance it would never end: it goes at once.
        if (obj != nullptr)
            obj->objFlags |= GM_OBJ_DEAD;
    }
    if (obj == nullptr)
        return nullptr;
    auto* w = reinterpret_cast<GM_BOSS1_WAVE_WORK*>(obj);
    w->spawner = weaponOf(weapon)->spawner;
    // Counting and setting the release go together, and they cover the object already marked dead
    // above too, so the spawner's count balances in both cases.
    raiseChildCount(w->spawner);
    gsTaskSetRelease(waveRelease, obj->taskHeader);
    if (obj->effect != nullptr) {
        obj->effect->flags = (obj->effect->flags | GM_EFFECT_OBJECT_SPACE) &
                             ~(GM_EFFECT_BY_MATRIX | GM_EFFECT_SCALE_XYZ | GM_EFFECT_TURN_RUNNING);
        obj->effect->camIndex = gmObjSys.camIndex;
    }
    obj->dispFlags |= GM_DISP_NO_FACING | GM_DISP_NO_ROTATION;
    // With parent following off, the wave stays where it was made while the weapon swings on.
    obj->objFlags = (obj->objFlags & ~GM_OBJ_FOLLOW_PARENT) | GM_OBJ_KEEP_HIDDEN;
    obj->stateProc = dieAtEnd;
    return obj;
}

}  // namespace

GM_OBJ_WORK* gmBoss1WeaponCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_COM_WORK* com = createPart(
        record, x, y, sizeof(GM_BOSS1_WEAPON_WORK), 1,
        [](GM_OBJ_WORK* o) { return &weaponOf(o)->model; }, GM_BOSS1_SLOT_WEAPON_MOTION);
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    obj->dispFlags |= GM_DISP_LOOP;
    // A box of 32 pixels a side, centred on its offset. The offset is zero until weaponMain moves
    // it to the weapon's node.
    objHitRectSet3DActive(&com->rectAtk, -16, -16, -16, 16, 16, 16);
    com->rectAtk.offset = GM_OBJ_VEC{};
    com->rectAtk.onAttack = weaponAttack;
    // The weapon can strike but has no defending or touching box of its own; hits on the boss go
    // through the body.
    com->rectDef.flags |= GM_RECT_DISABLED;
    com->rectTouch.flags |= GM_RECT_DISABLED;
    obj->stateProc = weaponStart;
    obj->drawProc = weaponDraw;
    gsTaskSetRelease(weaponRelease, obj->taskHeader);
    return obj;
}

GM_OBJ_WORK* gmBoss1RiderCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    GM_ENE_COM_WORK* com = createPart(
        record, x, y, sizeof(GM_BOSS1_RIDER_WORK), 2,
        [](GM_OBJ_WORK* o) { return &riderOf(o)->model; }, GM_BOSS1_SLOT_RIDER_MOTION);
    if (com == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = &com->obj;
    obj->dispFlags |= 0x8400004;
    obj->stateProc = riderStart;
    gsTaskSetRelease(riderRelease, obj->taskHeader);
    return obj;
}

// Starts reaction 0 (touch) or 1 (hit); other rows are ignored. A reaction that is already playing
// is left to run on and is not restarted, while the other one replaces it.
void gmBoss1RiderReact(GM_BOSS1_RIDER_WORK* r, int32_t row) {
    if (row < 0 || row > 1)
        return;
    if ((r->partFlag & GM_BOSS1_RIDER_OWN_MOTION) && r->ownMotion == row)
        return;
    GM_OBJ_WORK* obj = &r->com.obj;
    const GM_BOSS_MOTION_REC& rec = gmBoss1RiderReactTable[row];
    r->ownMotion = row;
    r->partFlag |= GM_BOSS1_RIDER_OWN_MOTION;
    if (obj->model == nullptr)
        return;
    // A row marked keep leaves the current motion in place and can only add looping; speed and
    // blend step are applied either way.
    if (!rec.keep)
        objChangeMotion(obj, rec.motion, rec.loop, rec.blend != 0);
    else if (rec.loop)
        obj->dispFlags |= GM_DISP_LOOP;
    obj->model->curSpeed = rec.speed;
    obj->model->blendStep = rec.blendStep;
}

// Hands the rider back to the motion the body is playing, blending out of the reaction.
void gmBoss1RiderResume(GM_BOSS1_RIDER_WORK* r) {
    GM_OBJ_WORK* obj = &r->com.obj;
    r->partFlag &= ~GM_BOSS1_RIDER_OWN_MOTION;
    // The end flag belongs to the finished reaction and must not be taken for the end of the
    // motion that follows.
    obj->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_MOTION_END);
    GM_OBJ_WORK* bodyObj = obj->parent;
    if (obj->model == nullptr || bodyObj == nullptr)
        return;
    GM_BOSS1_BODY_WORK* b = bodyOf(bodyObj);
    // The reaction becomes the blend source; the body's motion plays again.
    objBlendModelMotion(obj->model, b->riderMotion);
    obj->model->blend = 1.0f;
    // Column 2 of the motion table is the rider.
    const bool loop = b->motionIdx >= 0 && b->motionIdx < GM_BOSS1_MOTION_ROWS &&
                      gmBoss1MotionTable[b->motionIdx][2].loop;
    if (loop)
        obj->dispFlags |= GM_DISP_LOOP;
    // Taking the body's frame puts the rider back in step with it, since the body's motion went on
    // during the reaction.
    if (bodyObj->model != nullptr)
        obj->model->curFrame = bodyObj->model->curFrame;
}

// Creates the wave under the weapon with a short-lived attack box, plus one side effect in each
// direction. A side that cannot be made does not affect the wave.
GM_OBJ_WORK* gmBoss1Shockwave(GM_OBJ_WORK* weapon) {
    const int32_t slot =
        gmBoss1InFinalStage() ? GM_BOSS1_SLOT_SHOCKWAVE_FINAL : GM_BOSS1_SLOT_SHOCKWAVE;
    GM_OBJ_WORK* obj = waveObject(weapon, slot);
    if (obj == nullptr)
        return nullptr;
    auto* w = reinterpret_cast<GM_BOSS1_WAVE_WORK*>(obj);
    // The x of the weapon's node 11 is preferred; the weapon's own x serves until that matrix has
    // been captured. The height is fixed by the arena and does not depend on the weapon.
    FX32 x = weapon->pos.x;
    if (const float* t = captured(&weaponOf(weapon)->snm, kWeaponNodes[0]))
        x = gmSnmToFx(t[12]);
    obj->pos = GM_OBJ_VEC{x, gmBoss1Height(314), 0};
    obj->objFlags &= ~GM_OBJ_NO_HIT_RECTS;
    const uint16_t atk[2] = {0, 0x6};
    const uint16_t immune[2] = {0xFFFB, 0xFFFB};
    gmEffInitHitRectPair(obj, atk, immune);
    objHitRectSet3DActive(&w->eff.rectAtk, -64, -32, -16, 64, 32, 16);
    w->eff.rectAtk.offset = GM_OBJ_VEC{};
    w->hitTimer = 10;
    obj->stateProc = waveMain;
    // The sides copy the wave's position, so they are made after it is set.
    gmBoss1ShockwaveSide(obj, 1);
    gmBoss1ShockwaveSide(obj, 0);
    return obj;
}

GM_OBJ_WORK* gmBoss1ShockwaveSide(GM_OBJ_WORK* shockwave, int facingRight) {
    // The sides hang from the weapon, not from the wave, because waveObject reads the spawner from
    // its parent.
    GM_OBJ_WORK* weapon = shockwave->parent;
    if (weapon == nullptr)
        return nullptr;
    GM_OBJ_WORK* obj = waveObject(weapon, GM_BOSS1_SLOT_SHOCKWAVE_SIDE);
    if (obj == nullptr)
        return nullptr;
    // waveObject switched facing off; it is allowed again here because the two sides differ by
    // their mirror flag.
    obj->dispFlags &= ~GM_DISP_NO_FACING;
    if (obj->effect != nullptr) {
        // With 65536 units to a turn this is about minus 20 degrees, stored as 61896.
        obj->effect->rot[0] = static_cast<uint16_t>(-3640);
        obj->effect->rot[1] = 0;
        obj->effect->rot[2] = 0;
        obj->effect->offset = ZUS_VECTOR{0.0f, 4.0f, -40.0f};
        obj->effect->offsetW = 1.0f;
    }
    obj->scale = GM_OBJ_VEC{kPx, kPx, kPx};
    obj->pos = shockwave->pos;
    if (facingRight)
        obj->dispFlags &= ~GM_DISP_MIRROR_X;
    else
        obj->dispFlags |= GM_DISP_MIRROR_X;
    return obj;
}

// ---- debris ----

namespace {

GM_BOSS1_PIECE* pieceOf(GM_BOSS_NODE_CTRL* c) { return reinterpret_cast<GM_BOSS1_PIECE*>(c); }

// Adds one frame's spin to the piece's rotation, rebuilds its matrix and counts down its remaining
// life.
void pieceFly(GM_BOSS_NODE_CTRL* c) {
    GM_BOSS1_PIECE* p = pieceOf(c);
    ZUS_QUATERNION next;
    zuMultiplyQuaternion(&next, &c->rot, &p->spin);
    c->rot = next;
    gmBossNodeCtrlMatrix(c);
    if (--p->pieceTimer <= 0)
        c->eff.obj.objFlags |= GM_OBJ_DEAD;
}

// Delays the piece, then launches it from where its node was last captured. The same timer serves
// first as the delay and afterwards as the flight time.
void pieceWait(GM_BOSS_NODE_CTRL* c) {
    GM_BOSS1_PIECE* p = pieceOf(c);
    if (--p->pieceTimer > 0)
        return;
    gmBossNodeCtrlFromCapture(c);
    GM_OBJ_WORK* obj = &c->eff.obj;
    const int32_t a = static_cast<int32_t>(gmEneRandom() % 180);
    // Leaves out steep directions: 0 to 90 becomes -45 to 45, and 91 to 179 becomes 136 to 224. A
    // piece therefore flies to the right or left, at most about 45 degrees off the horizontal.
    const float degrees = static_cast<float>(a > 90 ? a + 45 : a - 45);
    const float speed = p->bigPiece ? 3.0f : 5.0f;
    const ANGLE16 angle = zuDegreeToAngle(degrees);
    obj->vel.x = static_cast<FX32>(zuCos(angle) * speed * 4096.0f);
    obj->vel.y = static_cast<FX32>(zuSin(angle) * speed * 4096.0f);
    obj->moveFlags |= GM_MOVE_GRAVITY;
    // In units of 4096 to a pixel this is 672, about 0.16 pixels per frame added to the fall each
    // frame, up to the limit of 15.
    obj->gravity = 0x2A0;
    obj->fallLimit = 15 * kPx;
    c->enable = 1;
    p->pieceTimer = 180;
    c->mtxFunc = pieceFly;
}

// Keeps the top 12 bits of the seed, giving 0 to 4095 / 4096, so 1.0 is never reached.
float fraction(uint32_t seed) { return static_cast<float>(seed >> 20) / 4096.0f; }

// A turn by the angle about a random unit axis.
ZUS_QUATERNION randomSpin(int32_t angle) {
    // Picking z evenly from -1 to 1 and then an azimuth spreads the axes evenly over the sphere.
    // The clamp keeps the square root below from getting a negative argument.
    float z = 2.0f * fraction(gmRandStep()) - 1.0f;
    z = z < -1.0f ? -1.0f : (z > 1.0f ? 1.0f : z);
    gmRandStep();  // the double step: two single steps
    const float azimuth = 360.0f * fraction(gmRandStep());
    const ANGLE16 az = zuDegreeToAngle(azimuth);
    const float r = std::sqrt(1.0f - z * z);
    // A quaternion takes half the angle in radians. For 3640, about 20 degrees, this gives about
    // 0.175, or 10 degrees.
    const float half = static_cast<float>(angle) / 65536.0f * 3.14159265f;
    const float s = std::sin(half);
    ZUS_QUATERNION q;
    q.x = zuCos(az) * r * s;
    q.y = zuSin(az) * r * s;
    q.z = z * s;
    q.w = std::cos(half);
    return q;
}

}  // namespace

// Makes one piece for each of nodes 2 to 10, each with its own delay and spin. A piece that cannot
// be created is skipped and the rest still fly.
void gmBoss1WeaponBreak(GM_OBJ_WORK* weapon) {
    GM_BOSS1_WEAPON_WORK* w = weaponOf(weapon);
    for (int i = 0; i < GM_BOSS1_WEAPON_PIECES; ++i) {
        GM_BOSS_NODE_CTRL* c =
            gmBossNodeCtrlCreateSized(weapon, &w->xform, w->xformIdx[i], sizeof(GM_BOSS1_PIECE));
        if (c == nullptr)
            continue;
        GM_BOSS1_PIECE* p = pieceOf(c);
        GM_OBJ_WORK* obj = &c->eff.obj;
        // A piece moves by its own velocity once launched, so it must not be carried by the
        // weapon.
        obj->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
        // The hook points into the weapon's own block and the index skips entry 0, which is node
        // 11. For i = 8 it is entry 9, node 10, matching xformIdx[8].
        c->capHook = &w->snm.capture;
        c->capItem = w->captureIdx[i + 1];
        // Delays of 0 to 19 spread the launches out; both 0 and 1 launch on the first call of
        // pieceWait.
        p->pieceTimer = static_cast<int32_t>(gmEneRandom() % 20);
        p->bigPiece = i == 8 ? 1 : 0;
        const int32_t spinAngle = p->bigPiece ? 910 : 3640;
        c->ofs = ZUS_VECTOR{0.0f, p->bigPiece ? 32.0f : 8.0f, 0.0f};
        const int16_t half = p->bigPiece ? 24 : 8;
        objSetProbeBox(obj, -half, -half, half, half);
        obj->moveFlags = (obj->moveFlags & ~GM_MOVE_NO_TERRAIN) | 0x1200;
        const ZUS_QUATERNION q = randomSpin(spinAngle);
        ZUS_QUATERNION once;
        // Starting from the identity and multiplying by q twice makes the spin per frame double
        // the angle passed in: about 40 degrees for small pieces and 10 for the big one.
        zuMakeUnitQuaternion(&p->spin);
        zuMultiplyQuaternion(&once, &p->spin, &q);
        zuMultiplyQuaternion(&p->spin, &once, &q);
        zuMakeUnitQuaternion(&c->rot);
        c->mtxFunc = pieceWait;
    }
}

// ---- effects ----

namespace {

// Keeps the effect on the body's node 2, entry 2 of the body's capture list; before the first
// capture it stays where it was created.
void nodeEffectMain(GM_OBJ_WORK* fx) {
    GM_OBJ_WORK* parent = fx->parent;
    if (parent == nullptr)
        return;
    GM_BOSS1_BODY_WORK* b = bodyOf(parent);
    if (captured(&b->snm, kBodyEffectNode) != nullptr)
        gmBossSetEffectToNode(fx, &b->snm.capture, b->captureIdx[2], nullptr);
}

void flashMain(GM_OBJ_WORK* obj) {
    auto* f = reinterpret_cast<GM_BOSS1_FLASH_WORK*>(obj);
    if (!gmBossFlashStep(&f->flash))
        return;
    // The fade object may already be gone, so it is checked against the object list before being
    // flagged.
    if (gmBoss1IsLive(f->flash.fadeObj))
        f->flash.fadeObj->objFlags |= GM_OBJ_KILL;
    f->flash = GM_BOSS_FLASH{};
    obj->objFlags |= GM_OBJ_DEAD;
}

}  // namespace

// The given offset is added to the one the effect already has. Following the parent is turned off
// because nodeEffectMain sets the position, and it is called once here so the effect is at the
// node from its first frame.
GM_OBJ_WORK* gmBoss1NodeEffect(GM_BOSS1_BODY_WORK* b, int32_t kind, float x, float y, float z) {
    GM_OBJ_WORK* fx = gmEffCreateBossEffect(kind, &b->com.obj);
    if (fx == nullptr)
        return nullptr;
    fx->objFlags &= ~GM_OBJ_FOLLOW_PARENT;
    if (fx->effect != nullptr) {
        fx->effect->offset.x += x;
        fx->effect->offset.y += y;
        fx->effect->offset.z += z;
    }
    fx->stateProc = nodeEffectMain;
    nodeEffectMain(fx);
    return fx;
}

GM_OBJ_WORK* gmBoss1ScreenFlash() {
    GM_OBJ_WORK* obj = gmEffCreateChildObject(sizeof(GM_BOSS1_FLASH_WORK), nullptr);
    if (obj == nullptr)
        return nullptr;
    obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    // The object just carries the flash's state and steps it, so it is hidden and needs no motion.
    obj->dispFlags |= GM_DISP_NO_MOTION | GM_DISP_HIDDEN;
    gmBossFlashStart(&reinterpret_cast<GM_BOSS1_FLASH_WORK*>(obj)->flash, 4.0f, 5.0f, 30.0f);
    obj->stateProc = flashMain;
    return obj;
}
