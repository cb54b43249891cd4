// The spike ball: its node capture and node effect, and the spiking type's
// cycle of retracted, warning, extending and spiked.
#include "game/enemy/gm_ene_tolv.h"

#include <cstdio>
#include <cstring>

#include "game/enemy/gm_ene_com.h"
#include "game/enemy/gm_ene_create.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_stage_build.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/zu/zu_node.h"
#include "library/zu/zu_object.h"

namespace {

constexpr FX32 kZ = 10 * GM_ENE_PIXEL;
constexpr FX32 kFrame = GM_ENE_PIXEL;
constexpr FX32 kPhaseUnit = 30 * kFrame;      // a record byte counts units of 30 frames
constexpr FX32 kPhaseDefault = 300 * kFrame;  // for a byte of 0
constexpr FX32 kWarning = 60 * kFrame;
constexpr float kEffectLift = 5.0f;
constexpr int kMotionTable = 64;
constexpr int kMatMotionTable = 16;

GM_ENE_TOLV_WORK* tolvOf(GM_OBJ_WORK* obj) { return reinterpret_cast<GM_ENE_TOLV_WORK*>(obj); }

FX32 phaseTime(uint32_t byte) {
    return byte != 0 ? static_cast<FX32>(byte) * kPhaseUnit : kPhaseDefault;
}

// The last model that lacked node 7, named once.
const ZUS_OBJECT* namedShortModel = nullptr;

// The default movement plus the kept effect forgotten once it is dead.
void tolvMove(GM_OBJ_WORK* obj) {
    gmEneMoveDefault(obj);
    GM_ENE_TOLV_WORK* w = tolvOf(obj);
    w->effect = gmEneForgetDead(w->effect);
}

void setRetracted(GM_OBJ_WORK* obj) {
    objChangeMotion(obj, GM_ENE_TOLV_RETRACTED, 1, 1);
    tolvOf(obj)->timer = 0;
    obj->stateProc = gmEneTolvRetracted;
}

// The material motion of the spiking type: the last member of the motion
// archive, bound to material slot 0. The member is read from the archive
// itself: through the slot the loader would bind the whole archive.
void bindMaterialMotion(GM_OBJ_WORK* obj) {
    GM_RES_SLOT* slot = objResSlotAt(gmEneKindTable[GM_ENE_KIND_TOLV].motionSlot);
    if (slot == nullptr || slot->data == nullptr)
        return;
    const int32_t count = gmStageArchiveCount(slot->data);
    if (count <= 0)
        return;
    objModelLoadMatMotion(slot->data, obj->model, 0, nullptr, nullptr, count - 1, kMotionTable,
                          kMatMotionTable);
    objSetMatMotion(obj, 0);
}

}  // namespace

GM_OBJ_WORK* gmEneTolvCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t) {
    const bool spiking = record != nullptr && record->type == GM_ENE_TOLV_SPIKING_TYPE;
    GM_ENE_KIND_WORK* k =
        gmEneKindCreate(GM_ENE_KIND_TOLV, record, x, y, sizeof(GM_ENE_TOLV_WORK), spiking ? 1 : 0);
    if (k == nullptr)
        return nullptr;
    GM_ENE_TOLV_WORK* w = reinterpret_cast<GM_ENE_TOLV_WORK*>(k);
    GM_ENE_COM_WORK& com = k->com;
    GM_OBJ_WORK* obj = &com.obj;
    if (spiking)
        bindMaterialMotion(obj);
    objHitRectSet2DActive(&com.rectAtk, -12, -12, 12, 12);
    objHitRectSet2DActive(&com.rectDef, -22, -22, 22, 22);
    objHitRectSet2D(&com.rectTouch, -22, -22, 22, 22);
    obj->probeBox[0] = -4;
    obj->probeBox[1] = -8;
    obj->probeBox[2] = 4;
    obj->probeBox[3] = 0;
    obj->pos.z = kZ;
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->moveProc = tolvMove;
    objSetMotion(obj, GM_ENE_TOLV_RETRACTED);
    obj->dispFlags |= GM_DISP_LOOP;
    // Its own routine, not the node-hook list: one node, straight into the work.
    k->model.afterMotionProc = gmEneTolvCapture;
    k->model.afterMotionArg = reinterpret_cast<uintptr_t>(w);
    gmEneNodeCaptureAtObject(&w->node7, obj);
    w->node7.effectOffset[1] = kEffectLift;
    w->effect = gmEneCreateNodeEffect(GM_ENE_TOLV_EFFECT_ROW, obj, &w->node7);
    if (spiking) {
        w->retractedTime = phaseTime(gmEneParam2(record));
        w->spikedTime = phaseTime(gmEneParam3(record));
        setRetracted(obj);
    }
    return obj;
}

void gmEneTolvCapture(KY_MOTION_INST* motion, ZUS_OBJECT* object, uintptr_t work) {
    auto* w = reinterpret_cast<GM_ENE_TOLV_WORK*>(work);
    if (w == nullptr || motion == nullptr || motion->result == nullptr || object == nullptr)
        return;
    if (object->nodeCount <= GM_ENE_TOLV_NODE) {
        // No node 7: the capture stays at the ball's own position.
        if (namedShortModel != object) {
            std::fprintf(stderr, "gmEneTolv: the model has %d nodes, none %d\n", object->nodeCount,
                         GM_ENE_TOLV_NODE);
            namedShortModel = object;
        }
        gmEneNodeCaptureAtObject(&w->node7, &w->kind.com.obj);
        return;
    }
    ZUS_MATRIX world;
    zuCalcNodeMatrixFromTransforms(&world, object, GM_ENE_TOLV_NODE, motion->result,
                                   kyMatrixGetTop());
    std::memcpy(w->node7.mtx, &world, sizeof w->node7.mtx);
}

void gmEneTolvRetracted(GM_OBJ_WORK* obj) {
    GM_ENE_TOLV_WORK* w = tolvOf(obj);
    w->timer += gmObjSys.frameStep;
    if (w->timer < w->retractedTime)
        return;
    objChangeMotion(obj, GM_ENE_TOLV_WARNING, 1, 1);
    w->timer = kWarning;
    obj->stateProc = gmEneTolvWarning;
}

void gmEneTolvWarning(GM_OBJ_WORK* obj) {
    GM_ENE_TOLV_WORK* w = tolvOf(obj);
    w->timer -= gmObjSys.frameStep;
    if (w->timer > 0)
        return;
    w->kind.com.rectDef.defPower = GM_ENE_TOLV_SPIKED_DEFENCE;
    objChangeMotion(obj, GM_ENE_TOLV_EXTEND, 0, 1);
    obj->stateProc = gmEneTolvExtend;
}

void gmEneTolvExtend(GM_OBJ_WORK* obj) {
    if (!(obj->dispFlags & GM_DISP_MOTION_END))
        return;
    GM_ENE_TOLV_WORK* w = tolvOf(obj);
    objHitRectSet2DActive(&w->kind.com.rectAtk, -24, -24, 24, 24);
    objChangeMotion(obj, GM_ENE_TOLV_SPIKED, 1, 1);
    w->timer = 0;
    obj->stateProc = gmEneTolvSpiked;
}

void gmEneTolvSpiked(GM_OBJ_WORK* obj) {
    GM_ENE_TOLV_WORK* w = tolvOf(obj);
    w->timer += gmObjSys.frameStep;
    if (w->timer < w->spikedTime)
        return;
    objHitRectSet2DActive(&w->kind.com.rectAtk, -12, -12, 12, 12);
    w->kind.com.rectDef.defPower = 0;
    setRetracted(obj);
}
