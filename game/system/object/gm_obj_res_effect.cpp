// Effect records: effect data, textures and mesh model from resource slots,
// the instance, and the two release steps.
#include <cstdio>
#include <cstring>

#include "game/include/gm_obj_effect.h"
#include "game/include/gm_obj_work.h"
#include "game/include/gm_res_slot.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_obj_res_local.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_effect.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_model.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/morwell/source/library/ky_txb.h"

namespace {

// Member data is prepared in place (data marked prepared is checked as it
// stands); data of unknown size is taken only when it is prepared already.
bool resolveEffectData(void* data, uint32_t size) {
    if (size != 0)
        kyArcResolveMemberInBlock(data, size);
    else if (static_cast<const char*>(data)[0] != '!')
        std::fprintf(stderr, "objResLoadEffect: effect data of unknown size is not prepared\n");
    return kyEffectDataIsResolved(data) != 0;
}

// The effect's texture archive with its members (nested texture archives)
// prepared within the slot's size; one of unknown size as objResCheckArchive
// takes it.
bool prepareArchive(GM_RES_SLOT* slot) {
    if (slot->size == 0)
        return objResCheckArchive(slot->data) != 0;
    return kyArcSetupInBlock(slot->data, slot->size, objResSlotName(slot)) >= 0;
}

// The texture list or the mesh model of an effect: its slot, the record the
// device objects belong to, the memory freed after their release, the
// pending flag and request.
struct ReleasePart {
    GM_RES_SLOT** slot;
    void** record;
    void** memory;
    uint32_t pendingFlag;
    int32_t* request;
    int (*releaseSlot)(GM_RES_SLOT* slot);
    int (*releaseRecord)(void* record);
};

ReleasePart texPart(GM_OBJ_EFFECT* e) {
    return ReleasePart{
        &e->texSlot,
        reinterpret_cast<void**>(&e->texList),
        &e->texData,
        GM_EFFECT_TEX_RELEASE,
        &e->texRequest,
        objResTexListRelease,
        [](void* list) { return kyTextureListRelease(static_cast<ZUS_TEXLIST*>(list)); }};
}

ReleasePart meshPart(GM_OBJ_EFFECT* e) {
    return ReleasePart{
        &e->meshSlot,
        reinterpret_cast<void**>(&e->mesh),
        reinterpret_cast<void**>(&e->mesh),
        GM_EFFECT_MESH_RELEASE,
        &e->meshRequest,
        objResModelRelease,
        [](void* mesh) { return kyModelReqRelease(static_cast<ZUS_OBJECT*>(mesh)); }};
}

void forget(const ReleasePart& part) {
    *part.record = nullptr;
    *part.memory = nullptr;
    *part.slot = nullptr;
}

// Through the slot, or the record's own release; 1 when a release is pending.
int startRelease(GM_OBJ_EFFECT* e, const ReleasePart& part) {
    int request = -1;
    if (*part.slot != nullptr)
        request = part.releaseSlot(*part.slot);
    else if (*part.record != nullptr)
        request = part.releaseRecord(*part.record);
    if (request != -1) {
        *part.request = request;
        e->flags |= part.pendingFlag;
        return 1;
    }
    forget(part);
    return 0;
}

// 1 once no release is pending: a finished one frees the slot's record
// (its last reference queued the release) or the record's memory.
int finishRelease(GM_OBJ_EFFECT* e, const ReleasePart& part) {
    if (!(e->flags & part.pendingFlag))
        return 1;
    if (!kyDrawReqIsDone(*part.request))
        return 0;
    GM_RES_SLOT* slot = *part.slot;
    if (slot != nullptr) {
        objResFreeLater(slot->data);
        slot->data = nullptr;
        slot->size = 0;
    } else {
        objResFreeLater(*part.memory);
    }
    e->flags &= ~part.pendingFlag;
    *part.request = -1;
    forget(part);
    return 1;
}

}  // namespace

void objResLoadEffect(GM_OBJ_EFFECT* effect, void* archive, GM_RES_SLOT* slot, int32_t member) {
    effect->layerKey = 0;
    effect->loadWord = 0;
    effect->timeScale = 1.0f;
    void* data = nullptr;
    uint32_t size = 0;
    if (archive != nullptr) {
        if (!objResCheckArchive(archive))
            return;
        effect->flags |= GM_EFFECT_DATA_ARCHIVE;
        data = objResGetByIndex(archive, slot, member, &size);
        if (data == nullptr) {
            effect->flags &= ~GM_EFFECT_DATA_ARCHIVE;
            return;
        }
    } else {
        if (slot == nullptr || slot->data == nullptr)
            return;
        objResAddRef(slot);
        data = slot->data;
        size = slot->size;
    }
    if (!objResIsTagged(data, "KYE", size) || !resolveEffectData(data, size)) {
        std::fprintf(stderr, "objResLoadEffect: the data is no effect data\n");
        objResGiveUp(slot, data, true);
        effect->flags &= ~GM_EFFECT_DATA_ARCHIVE;
        return;
    }
    effect->data = data;
    effect->dataSlot = slot;
    effect->inst = kyEffectCreate(data, 0, 0);
}

GM_OBJ_EFFECT* objAttachEffect(GM_OBJ_WORK* obj, GM_OBJ_EFFECT* record, void* archive,
                               GM_RES_SLOT* slot, int32_t member) {
    record = static_cast<GM_OBJ_EFFECT*>(objResAttachRecord(
        obj, record, obj->effect, GM_OBJ_OWN_EFFECT, sizeof(GM_OBJ_EFFECT), "objAttachEffect"));
    if (record == nullptr)
        return nullptr;
    obj->effect = record;
    objResLoadEffect(record, archive, slot, member);
    return record;
}

void objEffectSetTexArchive(GM_OBJ_EFFECT* effect, GM_RES_SLOT* slot) {
    if (slot == nullptr || slot->data == nullptr)
        return;
    // Only an archive is taken, so no reference is left behind for anything else.
    if (!objResIsTagged(slot->data, "KYB", slot->size) || !prepareArchive(slot))
        return;
    objResAddRef(slot);
    effect->texArchive = slot->data;
    effect->texArchiveSlot = slot;
}

void objEffectSetMeshData(GM_OBJ_EFFECT* effect, GM_RES_SLOT* slot) {
    if (slot == nullptr || slot->data == nullptr)
        return;
    objResAddRef(slot);
    effect->meshData = slot->data;
    effect->meshDataSlot = slot;
}

void objEffectSetTexListFromSlot(GM_OBJ_WORK* obj, GM_RES_SLOT* slot) {
    GM_OBJ_EFFECT* effect = obj->effect;
    if (effect == nullptr || slot == nullptr)
        return;
    objResLoadTexList(slot, nullptr, nullptr);
    effect->texSlot = slot;
    effect->texList = static_cast<ZUS_TEXLIST*>(slot->data);
    effect->texData = slot->data;
}

void objEffectSetMeshModel(GM_OBJ_WORK* obj, GM_RES_SLOT* slot) {
    GM_OBJ_EFFECT* effect = obj->effect;
    if (effect == nullptr || slot == nullptr)
        return;
    if (slot->data == nullptr) {
        // Nothing to build a model from: the mesh particles draw nothing.
        std::fprintf(stderr, "objEffectSetMeshModel: the slot holds no model\n");
        return;
    }
    objResAddRef(slot);
    effect->meshSlot = slot;
    effect->mesh = static_cast<ZUS_OBJECT*>(slot->data);
    if (effect->inst != nullptr)
        kyEffectSetUserWords(effect->inst, reinterpret_cast<uintptr_t>(effect->mesh), 0);
}

int objEffectIsReady(GM_OBJ_EFFECT* effect) {
    int ready = 1;
    if (effect->flags & GM_EFFECT_TEX_RELEASE) {
        if (kyDrawReqIsDone(effect->texRequest))
            effect->flags &= ~GM_EFFECT_TEX_RELEASE;
        else
            ready = 0;
    }
    if (effect->flags & GM_EFFECT_MESH_RELEASE) {
        if (kyDrawReqIsDone(effect->meshRequest))
            effect->flags &= ~GM_EFFECT_MESH_RELEASE;
        else
            ready = 0;
    }
    return ready;
}

void objEffectFreeMembers(GM_OBJ_EFFECT* effect) {
    if (effect->data != nullptr)
        objResGiveUp(effect->dataSlot, effect->data, (effect->flags & GM_EFFECT_DATA_ARCHIVE) != 0);
    if (effect->texArchive != nullptr)
        objResGiveUp(effect->texArchiveSlot, effect->texArchive,
                     (effect->flags & GM_EFFECT_TEX_ARCHIVE) != 0);
    if (effect->meshData != nullptr)
        objResGiveUp(effect->meshDataSlot, effect->meshData,
                     (effect->flags & GM_EFFECT_MESH_ARCHIVE) != 0);
    effect->data = nullptr;
    effect->dataSlot = nullptr;
    effect->texArchive = nullptr;
    effect->texArchiveSlot = nullptr;
    effect->meshData = nullptr;
    effect->meshDataSlot = nullptr;
    effect->flags &= ~(GM_EFFECT_DATA_ARCHIVE | GM_EFFECT_TEX_ARCHIVE | GM_EFFECT_MESH_ARCHIVE);
}

int objEffectStartTexRelease(GM_OBJ_EFFECT* effect) {
    return startRelease(effect, texPart(effect));
}

int objEffectFinishTexRelease(GM_OBJ_EFFECT* effect) {
    return finishRelease(effect, texPart(effect));
}

int objEffectStartMeshRelease(GM_OBJ_EFFECT* effect) {
    return startRelease(effect, meshPart(effect));
}

int objEffectFinishMeshRelease(GM_OBJ_EFFECT* effect) {
    return finishRelease(effect, meshPart(effect));
}

void objEffectKillInst(GM_OBJ_EFFECT* effect) {
    if (effect->inst != nullptr)
        kyEffectKill(effect->inst);
    effect->inst = nullptr;
}
