// The gimmick frame: family holders, creation helpers, the motion change,
// the contact prologue and the short pad pulse.
#include "game/gimmick/gm_gmk_frame.h"

#include <cstdio>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_obj_model.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_pad_vib.h"
#include "game/stage/gm_stage_zone.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_pad.h"

namespace {

// Common ground for gimmicks: it keeps each family's model set, makes objects from it, prepares
// their motions and contact boxes, and offers small helpers for rumble, random numbers, zone and
// view. A family has to be built before objects with models can be made, and releasing it empties
// the set, so later requests get null. Creation looks up the model first and allocates second. The
// rumble helpers share one work record with other patterns and settle conflicts by priority.
constexpr uint16_t kPlayerClass = 1;
// Sets each bit but the lowest, which leaves a contact box open to bit 0 alone.
constexpr uint16_t kContactImmunity = 0xFFFE;
constexpr int16_t kDepth = 16;
// Motion tables of the gimmicks' models (node and material motions).
constexpr int kMotionTable = 64;
constexpr int kMatMotionTable = 16;

constexpr uint16_t kPulseStrength = 8192;
constexpr uint32_t kPulseConstant = 1;
constexpr int32_t kPadsWithMotors = 4;

// A slot that holds data, or null.
GM_RES_SLOT* slotWithData(int32_t n) {
    GM_RES_SLOT* slot = objResSlotAt(n);
    return slot != nullptr && slot->data != nullptr ? slot : nullptr;
}

}  // namespace

// Clearing the named flag lets a missing model be reported once more after each build.
void gmGmkFamilyBuild(GM_GMK_FAMILY* family, int32_t modelSlot, int32_t textureSlot,
                      uint32_t optionB) {
    gmStageBuildSet(&family->set, modelSlot, textureSlot, 0, optionB);
    family->named = false;
}

void gmGmkFamilyRelease(GM_GMK_FAMILY* family) {
    if (family->set.records != nullptr)
        gmStageReleaseSet(&family->set);
    // The emptied set makes a second release do nothing and turns later model requests into null.
    family->set = GM_MODEL_SET{};
}

// The result points into the family's set, so it must not be used after a release. A number
// outside 0 to count - 1 gives null, with one message per build, however many objects ask.
const GM_OBJ_MODEL* gmGmkFamilyModel(GM_GMK_FAMILY* family, int32_t n) {
    const GM_MODEL_SET& set = family->set;
    if (set.records != nullptr && n >= 0 && n < set.count)
        return &set.records[n];
    if (!family->named) {
        if (set.records == nullptr)
            std::fprintf(stderr, "%s: the model set was not built; nothing is made\n",
                         family->name);
        else
            std::fprintf(stderr, "%s: the model set has %d models, none %d; nothing is made\n",
                         family->name, set.count, n);
        family->named = true;
    }
    return nullptr;
}

void gmGmkDecline(GM_MAP_EVENT_REC* record) {
    if (record != nullptr)
        record->x = 0xFF;
}

GM_GMK_WORK* gmGmkCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, size_t workSize,
                         uint16_t priority, GM_GMK_FAMILY* family, int32_t n) {
    const GM_OBJ_MODEL* source = nullptr;
    if (family != nullptr) {
        // Looked up before the object is allocated, so a failure leaves nothing to undo. A null
        // family is allowed and gives an object with no model attached here.
        source = gmGmkFamilyModel(family, n);
        if (source == nullptr) {
            gmGmkDecline(record);
            return nullptr;
        }
    }
    // The model is stored inside GM_GMK_WORK, so a smaller size would let the attachment write
    // past the end.
    if (workSize < sizeof(GM_GMK_WORK))
        workSize = sizeof(GM_GMK_WORK);
    GM_ENE_COM_WORK* com = gmEneCreate(priority, record, x, y, static_cast<uint32_t>(workSize));
    // Unlike a missing model, a failed allocation does not mark the record here.
    if (com == nullptr)
        return nullptr;
    GM_GMK_WORK* w = reinterpret_cast<GM_GMK_WORK*>(com);
    if (source != nullptr)
        objAttachModel(&com->obj, &w->model, source);
    return w;
}

// Without slot data or a model this does nothing, so the model must be attached first. The two
// material loaders below behave the same way.
void gmGmkLoadMotion(GM_OBJ_WORK* obj, int32_t resSlot, int twoChannels) {
    GM_RES_SLOT* slot = slotWithData(resSlot);
    if (slot != nullptr && obj->model != nullptr)
        objModelLoadMotion(slot, obj->model, 0, twoChannels, nullptr, 0, nullptr, kMotionTable,
                           kMatMotionTable);
}

void gmGmkLoadMatMotion(GM_OBJ_WORK* obj, int32_t resSlot) {
    GM_RES_SLOT* slot = slotWithData(resSlot);
    if (slot != nullptr && obj->model != nullptr)
        objModelLoadMatMotion(nullptr, obj->model, 0, slot, nullptr, 0, kMotionTable,
                              kMatMotionTable);
}

void gmGmkLoadMatMember(GM_OBJ_WORK* obj, int32_t resSlot, int32_t member) {
    GM_RES_SLOT* slot = slotWithData(resSlot);
    // Passes the slot's data and a member number, where gmGmkLoadMatMotion passes the slot itself
    // and member 0.
    if (slot != nullptr && obj->model != nullptr)
        objModelLoadMatMotion(slot->data, obj->model, 0, nullptr, nullptr, member, kMotionTable,
                              kMatMotionTable);
}

void gmGmkSetUsualFlags(GM_OBJ_WORK* obj, FX32 z) {
    obj->moveFlags |= GM_MOVE_NO_POST | GM_MOVE_NO_TERRAIN;
    obj->dispFlags |= GM_DISP_NO_FACING;
    obj->pos.z = z;
}

// Both powers are 0 and there is no attack routine, so the box just reports contacts to the given
// routine. Flags are only added: contactMode false does not clear a contact flag that is already
// set. Callers needing more depth than 16 must change z afterwards.
void gmGmkSetContactBox(GM_HIT_RECT* rect, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                        GM_HIT_PROC routine, bool contactMode) {
    objHitRectSet3D(rect, x0, y0, -kDepth, x1, y1, kDepth);
    rect->atkPower = 0;
    rect->defPower = 0;
    rect->atkBits = 0;
    rect->immuneBits = kContactImmunity;
    rect->onDefend = routine;
    rect->onAttack = nullptr;
    if (contactMode)
        rect->flags |= GM_RECT_CONTACT;
    rect->flags |= GM_RECT_ACTIVE;
}

void gmGmkChangeMotion(GM_OBJ_WORK* obj, int32_t motion, bool loop) {
    // The end flag of the old motion has to go, or it could be taken for the end of the new one.
    // Both flags change even when there is no model, and asking for the current motion restarts it
    // at frame 0.
    obj->dispFlags &= ~(GM_DISP_LOOP | GM_DISP_MOTION_END);
    GM_OBJ_MODEL* model = obj->model;
    if (model != nullptr && model->motion != nullptr) {
        model->curMotion = motion;
        kyMotionSetMotion(model->motion, 0, motion);
        model->curFrame = 0.0f;
    }
    if (loop)
        obj->dispFlags |= GM_DISP_LOOP;
}

// A result other than null also proves that self and its owner exist, so contact routines can use
// self->owner without another test.
GM_OBJ_WORK* gmGmkContactPlayer(GM_HIT_RECT* self, GM_HIT_RECT* other) {
    if (self == nullptr || self->owner == nullptr || other == nullptr)
        return nullptr;
    GM_OBJ_WORK* player = other->owner;
    return player != nullptr && player->category == kPlayerClass ? player : nullptr;
}

void gmGmkRearm(GM_HIT_RECT* rect) {
    rect->flags &= ~(GM_RECT_WAS_HIT | GM_RECT_CONTACT_NOW | GM_RECT_CONTACT_HELD);
}

FX32 gmGmkRectCentreX(const GM_HIT_RECT* rect) {
    // Halving the scale rather than the sum keeps half pixels: edges -8 and 9 give half a pixel,
    // where an integer division of the sum would give 0.
    return (rect->x0 + rect->x1) * (GM_GMK_PIXEL / 2);
}
FX32 gmGmkRectCentreY(const GM_HIT_RECT* rect) {
    return (rect->y0 + rect->y1) * (GM_GMK_PIXEL / 2);
}

void gmPadVibPulse(float frames) { gmPadVibPulseStrength(kPulseStrength, frames); }

void gmPadVibPulseStrength(uint16_t strength, float frames) {
    GM_PAD_VIB_WORK* vib = gmPadVibGetWork();
    // A stronger running pattern refuses the pulse, while an equal one is replaced: 8192 fails
    // against 16384 but restarts another 8192.
    if (vib == nullptr || !(gsGameStatus.statusFlag & GS_STATUS_SAVE_IN_USE) ||
        vib->priority > strength)
        return;
    // The fields as a constant pattern's start writes them.
    vib->flags &= ~0x1u;
    vib->type = kPulseConstant;
    vib->priority = strength;
    vib->left = strength;
    vib->right = strength;
    vib->duration = frames;
    vib->ramp = 0.0f;
    vib->spare = 0.0f;
    vib->period = 0.0f;
    vib->elapsed = 0.0f;
    // For a pad number outside 0 to 3 the pattern is still recorded, but the motors are not driven
    // here.
    if (gsCurrentPad >= 0 && gsCurrentPad < kPadsWithMotors)
        kyPadVibrate(gsCurrentPad, strength, strength);
}

void gmPadVibClear() {
    GM_PAD_VIB_WORK* vib = gmPadVibGetWork();
    // There is no priority test, so this ends stronger patterns as well.
    if (vib == nullptr || !(gsGameStatus.statusFlag & GS_STATUS_SAVE_IN_USE))
        return;
    // The pattern ends as a finished one does: no type and no priority, so
    // that later pulses of the act are not refused.
    vib->type = GM_PAD_VIB_OFF;
    vib->priority = 0;
    vib->left = 0;
    vib->right = 0;
    vib->duration = -1.0f;
    if (gsCurrentPad >= 0 && gsCurrentPad < kPadsWithMotors)
        kyPadVibrate(gsCurrentPad, 0, 0);
}

uint32_t gmGmkRandStep() {
    // The seed is shared, so each call shifts the sequence for its other users. Unsigned
    // arithmetic wraps at 32 bits, and the upper half is returned because the low bits of such a
    // generator repeat quickly. A seed of 0 becomes 1013904223 and returns 15470.
    gmRandSeed = gmRandSeed * 1663525u + 1013904223u;
    return gmRandSeed >> 16;
}

int32_t gmGmkZoneKind() {
    const uint16_t stage = gsGameStatus.stageId;
    // A stage number past the table gives kind 0 instead of a read outside it.
    return stage < GM_STAGE_COUNT ? gmStageZoneKind[stage] : 0;
}

void gmGmkViewFromCamera(OBJ_CAMERA_WORK* camera) {
    const float left = camera->pos.x - static_cast<float>(gmObjSys.viewW / 2);
    // Camera y points up and view y down, hence the sign change. The view position is the top left
    // corner: with a view 320 high, a camera at y -500 gives 500 - 160 = 340.
    const float top = -camera->pos.y - static_cast<float>(gmObjSys.viewH / 2);
    gmObjSys.camPos =
        GM_OBJ_POINT{static_cast<FX32>(left * GM_GMK_PIXEL), static_cast<FX32>(top * GM_GMK_PIXEL)};
    // Equal positions keep this jump from looking like camera movement between two frames.
    gmObjSys.prevCamPos = gmObjSys.camPos;
    gmCamClampToStage(camera);
}
