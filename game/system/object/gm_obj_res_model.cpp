// Model records: set-up, motion loads, readiness and release.
#include <cstdio>
#include <cstring>

#include "game/include/gm_obj_model.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_res_slot.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_obj_res_local.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_model.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_txb.h"

namespace {

// Builds a model record's model through draw-thread requests, attaches node and material motions
// to it, and takes it all down again. A set-up fills in the draw values, takes the source image
// and queues the creation; the record is then loading until a poll of objModelIsReady finds the
// request done. Motion loads asked for before that wait in the record, one per bank, and run
// inside that same poll, while later ones take effect at once. Node and material motions share one
// code path and one motion instance. Teardown is polled too: objModelStartRelease queues it and
// objModelRelease frees the memory once the request has run.
constexpr int kMotionTable = 64;
// Queued loads use this pair of table sizes whatever sizes their caller passed, because the queue
// entry has no field for them.
constexpr int kMatMotionTable = 16;

// The draw values every set-up and copy starts from.
void resetMotionValues(GM_OBJ_MODEL* m, bool withMatSpeed) {
    m->blend = 0.0f;
    m->one = 1.0f;
    m->curSpeed = 1.0f;
    m->prevSpeed = 1.0f;
    // A shared set-up passes false here, so a material speed set beforehand survives it; a plain
    // set-up and a copy go back to 1.
    if (withMatSpeed)
        m->matSpeed = 1.0f;
    zuMakeUnitMatrix(&m->matA);
    zuMakeUnitMatrix(&m->matB);
    m->blendStep = 0.25f;
    m->drawState = *objDrawGetDefaultState();
}

void giveUpSource(GM_OBJ_MODEL* m) {
    // The archive flag must still be set as it was when the data was taken, since it decides
    // whether data without a slot is freed; it is cleared only afterwards. Calling this again does
    // nothing more, as both pointers are null by then.
    if (m->srcData != nullptr || m->srcSlot != nullptr)
        objResGiveUp(m->srcSlot, m->srcData, (m->flags & GM_MODEL_SRC_ARCHIVE) != 0);
    m->srcData = nullptr;
    m->srcSize = 0;
    m->srcSlot = nullptr;
    m->flags &= ~GM_MODEL_SRC_ARCHIVE;
}

// Takes the model file image of member index of the archive; false stops the set-up.
bool takeSource(GM_OBJ_MODEL* m, int32_t member, void* modelArchive) {
    // Without an archive the caller has already put srcData and srcSize into the record, and they
    // are used as they stand.
    if (modelArchive == nullptr)
        return true;
    m->flags |= GM_MODEL_SRC_ARCHIVE;
    // No slot is passed, so no reference is counted for the image; the archive flag alone keeps
    // giveUpSource from freeing memory inside the archive.
    m->srcData = objResGetByIndex(modelArchive, nullptr, member, &m->srcSize);
    if (m->srcData == nullptr) {
        m->flags &= ~GM_MODEL_SRC_ARCHIVE;
        return false;
    }
    return true;
}

void startLoading(GM_OBJ_MODEL* m, int request) {
    m->request = request;
    // Clearing READY sends motion loads to the queue from here on, until objModelIsReady sees the
    // request done.
    m->flags = (m->flags | GM_MODEL_LOADING) & ~GM_MODEL_READY;
}

// Queues a motion load of a model that is not ready; false (with one line)
// when the name does not fit.
bool queueLoad(GM_MOTION_LOAD* q, GM_RES_SLOT* slot, int twoChannels, const char* name,
               int32_t member, void* archive) {
    const size_t length = name != nullptr ? std::strlen(name) : 0;
    // A name as long as the buffer is refused too, because the terminating zero needs the last
    // byte: with a 32-byte buffer, 31 characters would fit and 32 would not.
    if (length >= sizeof(q->name)) {
        std::fprintf(stderr, "objModelLoadMotion: the motion name \"%.40s...\" is too long\n",
                     name);
        return false;
    }
    // A second load queued for the same bank overwrites the first, so only the latest one runs.
    // The name is copied, but slot and archive are kept as plain pointers and must stay valid
    // until the queue has run.
    q->pending = 1;
    q->twoChannels = twoChannels != 0 ? 1 : 0;
    q->slot = slot;
    std::memset(q->name, 0, sizeof(q->name));
    if (length > 0)
        std::memcpy(q->name, name, length);
    q->member = member;
    q->archive = archive;
    return true;
}

// The motion data of a load; *archiveOwned says whether it came from the
// archive. Null when there is none.
void* findMotionData(GM_RES_SLOT* slot, const char* name, int32_t member, void* archive,
                     uint32_t* size, bool* archiveOwned) {
    *archiveOwned = archive != nullptr;
    *size = 0;
    // The sources are tried in a fixed order: a non-empty name first, then the member index, then
    // what the slot already holds. The empty name of a queued load without one therefore falls
    // through to the index or the slot.
    if (name != nullptr && name[0] != 0) {
        void* data = objResGetByName(archive, slot, name, size);
        if (data == nullptr && archive != nullptr) {
            // Not in the archive: the file of that name.
            *archiveOwned = false;
            data = objResGetByName(nullptr, slot, name, size);
        }
        return data;
    }
    if (archive != nullptr) {
        void* data = objResGetByIndex(archive, slot, member, size);
        if (data == nullptr)
            *archiveOwned = false;
        return data;
    }
    *archiveOwned = false;
    if (slot == nullptr || slot->data == nullptr)
        return nullptr;
    // The extra reference matches the one that giveUpMotion later returns for this bank.
    objResAddRef(slot);
    *size = slot->size;
    return slot->data;
}

// Motion data that is (or was, before it was refused) an archive.
bool isArchive(void* data, uint32_t size) {
    // The second test catches data already refused as an archive; without it such data would be
    // attached as a plain motion file. It needs the size, so data of unknown size is judged by its
    // tag alone.
    return objResIsTagged(data, "KYB", size) != 0 || (size != 0 && kyArcIsRefused(data, size) != 0);
}

// The node-motion or the material-motion side of a model record.
struct MotionSide {
    const char* caller;
    bool material;
    GM_MOTION_LOAD* queue;
    uint32_t queuedFlag;
    uint32_t archiveBit0;  // << n: the data of n belongs to an archive
    void** data;
    uint32_t* size;
    GM_RES_SLOT** slot;
};

MotionSide nodeSide(GM_OBJ_MODEL* m) {
    return MotionSide{
        "objModelLoadMotion",     false,         m->motionQueue, GM_MODEL_MOTION_QUEUED,
        GM_MODEL_MOTION_ARCHIVE0, m->motionData, m->motionSize,  m->motionSlot};
}

MotionSide materialSide(GM_OBJ_MODEL* m) {
    return MotionSide{"objModelLoadMatMotion",
                      true,
                      m->matQueue,
                      GM_MODEL_MAT_QUEUED,
                      GM_MODEL_MAT_ARCHIVE0,
                      m->matMotionData,
                      m->matMotionSize,
                      m->matMotionSlot};
}

// Gives up the data of bank or slot n and forgets it.
void giveUpMotion(GM_OBJ_MODEL* m, const MotionSide& side, int n) {
    // Each bank has its own ownership bit, counted up from the first: bank 2 uses archiveBit0 <<
    // 2. The bit is read before it is cleared, as it tells whether slotless data may be freed.
    const uint32_t bit = side.archiveBit0 << n;
    if (side.data[n] != nullptr)
        objResGiveUp(side.slot[n], side.data[n], (m->flags & bit) != 0);
    side.data[n] = nullptr;
    side.size[n] = 0;
    side.slot[n] = nullptr;
    m->flags &= ~bit;
}

void loadMotion(GM_OBJ_MODEL* m, const MotionSide& side, int n, GM_RES_SLOT* slot, int twoChannels,
                const char* name, int32_t member, void* archive, int tableA, int tableB) {
    // Checked before anything else, because n indexes the queue as well as the data arrays and
    // shifts the ownership bit.
    if (n < 0 || n >= GM_MODEL_BANKS) {
        std::fprintf(stderr, "%s: no bank %d\n", side.caller, n);
        return;
    }
    // The motion instance is created from zuObj, so nothing can be bound before the model exists.
    if (!(m->flags & GM_MODEL_READY)) {
        if (queueLoad(&side.queue[n], slot, twoChannels, name, member, archive))
            m->flags |= side.queuedFlag;
        return;
    }
    if (archive != nullptr && !objResCheckArchive(archive))
        return;
    uint32_t size = 0;
    bool archiveOwned = false;
    void* data = findMotionData(slot, name, member, archive, &size, &archiveOwned);
    if (data == nullptr)
        return;
    // An archive of motions is bound only once it is relocated within its size.
    const bool motionArchive = isArchive(data, size);
    if (motionArchive &&
        !objResCheckArchive(data, size, name != nullptr && name[0] ? name : nullptr)) {
        // Returns the reference just taken; the bank still holds its earlier motion, as on every
        // failure above.
        objResGiveUp(slot, data, archiveOwned);
        return;
    }
    // A bank loaded again gives up what it held.
    giveUpMotion(m, side, n);
    if (archiveOwned)
        m->flags |= side.archiveBit0 << n;
    side.data[n] = data;
    side.size[n] = size;
    side.slot[n] = slot;
    // One instance serves both sides, so the table sizes and the two-channel option count only in
    // the load that creates it. Later loads just attach to it, and a material load never asks for
    // two channels.
    if (m->motion == nullptr) {
        const bool two = !side.material && twoChannels != 0;
        m->motion = kyMotionCreate(m->zuObj, tableA, tableB, two ? KY_MOTION_TWO_CHANNELS : 0);
    }
    // The bank keeps its data even without an instance, and objModelFreeMotions gives it up later.
    if (m->motion == nullptr)
        return;
    if (motionArchive) {
        if (side.material)
            kyMotionAttachMaterialArchive(m->motion, n, data);
        else
            kyMotionAttachArchive(m->motion, n, data);
    } else if (side.material) {
        kyMotionAttachMaterialFile(m->motion, n, data, size);
    } else {
        kyMotionAttachFile(m->motion, n, data, size);
    }
}

// Runs the loads queued on a side while the model was being built, in bank order.
void runQueue(GM_OBJ_MODEL* m, const MotionSide& side) {
    for (int n = 0; n < GM_MODEL_BANKS; ++n) {
        GM_MOTION_LOAD& q = side.queue[n];
        if (q.pending) {
            // The entry is cleared before it runs, so it is tried once; a load that fails is not
            // repeated on the next poll.
            q.pending = 0;
            loadMotion(m, side, n, q.slot, static_cast<int>(q.twoChannels), q.name, q.member,
                       q.archive, kMotionTable, kMatMotionTable);
        }
    }
    m->flags &= ~side.queuedFlag;
}

}  // namespace

namespace {

// The draw values of a set-up and the source; false stops it before the
// model is built. A shared set-up keeps the colours and the material speed.
bool beginSetup(GM_OBJ_MODEL* model, int32_t member, void* modelArchive, void* texArchive,
                uint32_t optionA, uint32_t optionB, bool shared) {
    // The flag is inverted: a shared set-up keeps the material speed, a plain one resets it.
    resetMotionValues(model, !shared);
    model->layerKey = 0;
    model->lightMask = gmObjSys.env.lightMask;
    if (!shared)
        std::memcpy(model->colour, gmObjSys.env.defColour, sizeof(model->colour));
    // The record keeps the caller's words alone; the object system's option bits are added only
    // for the model creation itself.
    model->drawFlagsA = optionA;
    model->drawFlagsB = optionB;
    if (!takeSource(model, member, modelArchive))
        return false;
    // A refused texture archive stops the set-up before any request is queued, so the record is
    // not marked loading.
    return texArchive == nullptr || objResCheckArchive(texArchive);
}

// A shared TXB bundle prepared within its size: the size given, else that of
// its entry in the texture archive or of a slot holding it. One of unknown
// size is taken only when it is prepared already.
bool prepareBundle(void* txb, uint32_t size, void* texArchive) {
    if (txb == nullptr)
        return false;
    if (size == 0)
        size = objResBlockSize(txb, texArchive);
    if (size == 0) {
        // A table that can be had already shows the bundle is prepared, so nothing needs to be
        // relocated and the missing size does not matter.
        if (kyTxbGetTable(txb) != nullptr)
            return true;
        std::fprintf(stderr,
                     "objModelSetupShared: the TXB bundle is not prepared and its size is "
                     "unknown; the model has no textures\n");
        return false;
    }
    // The table is asked for last, once the block has been relocated and is known to be large
    // enough for a whole header.
    return kyTxbRelocateInBlock(txb, size) >= 0 && size >= sizeof(KY_TXB_HEADER) &&
           kyTxbGetTable(txb) != nullptr;
}

}  // namespace

void objModelSetup(GM_OBJ_MODEL* model, int32_t member, void* modelArchive, void* texArchive,
                   uint32_t optionA, uint32_t optionB) {
    if (!beginSetup(model, member, modelArchive, texArchive, optionA, optionB, false))
        return;
    startLoading(model, kyModelLoad(&model->zuObj, &model->texList, &model->texData, model->srcData,
                                    model->srcSize, gmObjSys.modelOptA | optionA,
                                    gmObjSys.modelOptB | optionB, nullptr, texArchive));
}

void objModelSetupShared(GM_OBJ_MODEL* model, int32_t member, void* modelArchive, void* texArchive,
                         uint32_t optionA, uint32_t optionB, void* txb, uint32_t txbSize) {
    if (!beginSetup(model, member, modelArchive, texArchive, optionA, optionB, true))
        return;
    if (!prepareBundle(txb, txbSize, texArchive)) {
        // Built without textures rather than from a bundle read past its end.
        txb = nullptr;
    }
    startLoading(model, kyModelLoadWithTexList(&model->zuObj, kyTxbGetTable(txb), &model->texList,
                                               &model->texData, model->srcData, model->srcSize,
                                               gmObjSys.modelOptA | optionA,
                                               gmObjSys.modelOptB | optionB, nullptr, texArchive));
}

// The model, texture and source pointers are shared, not duplicated, so both records refer to the
// same memory. Motion banks, queues and the motion instance of the target are left as they were.
void objCopyModelParams(const GM_OBJ_MODEL* source, GM_OBJ_MODEL* target) {
    target->zuObj = source->zuObj;
    target->texList = source->texList;
    target->texData = source->texData;
    target->srcData = source->srcData;
    target->srcSize = source->srcSize;
    target->srcSlot = source->srcSlot;
    target->layerKey = source->layerKey;
    target->flags = source->flags;
    target->lightMask = source->lightMask;
    std::memcpy(target->colour, source->colour, sizeof(target->colour));
    target->drawOpt = source->drawOpt;
    target->drawFlagsA = source->drawFlagsA;
    target->drawFlagsB = source->drawFlagsB;
    resetMotionValues(target, true);
    // The copy has no draw request of its own to wait for.
    target->request = -1;
}

GM_OBJ_MODEL* objAttachModel(GM_OBJ_WORK* obj, GM_OBJ_MODEL* record, const GM_OBJ_MODEL* source) {
    record = static_cast<GM_OBJ_MODEL*>(objResAttachRecord(
        obj, record, obj->model, GM_OBJ_OWN_MODEL, sizeof(GM_OBJ_MODEL), "objAttachModel"));
    // Without a record the object keeps the model and flags it had.
    if (record == nullptr)
        return nullptr;
    obj->objFlags |= GM_OBJ_SHARED_MODEL;
    objCopyModelParams(source, record);
    obj->model = record;
    return record;
}

void objModelLoadMotion(GM_RES_SLOT* slot, GM_OBJ_MODEL* model, int bank, int twoChannels,
                        const char* name, int32_t member, void* archive, int tableA, int tableB) {
    // The object forms below pass obj->model unchecked, so an object without a model ends here
    // with a line.
    if (model == nullptr) {
        std::fprintf(stderr, "objModelLoadMotion: no model\n");
        return;
    }
    loadMotion(model, nodeSide(model), bank, slot, twoChannels, name, member, archive, tableA,
               tableB);
}

void objModelLoadMatMotion(void* archive, GM_OBJ_MODEL* model, int matSlot, GM_RES_SLOT* resSlot,
                           const char* name, int32_t member, int tableA, int tableB) {
    if (model == nullptr) {
        std::fprintf(stderr, "objModelLoadMatMotion: no model\n");
        return;
    }
    loadMotion(model, materialSide(model), matSlot, resSlot, 0, name, member, archive, tableA,
               tableB);
}

void objLoadObjMotion(GM_OBJ_WORK* obj, GM_RES_SLOT* slot, int bank, int twoChannels,
                      const char* name, int32_t member, void* archive) {
    objModelLoadMotion(slot, obj->model, bank, twoChannels, name, member, archive, kMotionTable,
                       kMatMotionTable);
}

void objLoadObjMatMotion(GM_OBJ_WORK* obj, void* archive, int matSlot, int32_t member) {
    // With neither name nor slot, the motion is found by member index alone; a null archive then
    // loads nothing.
    objModelLoadMatMotion(archive, obj->model, matSlot, nullptr, nullptr, member, kMotionTable,
                          kMatMotionTable);
}

int objModelIsReady(GM_OBJ_MODEL* model) {
    if (!(model->flags & GM_MODEL_LOADING))
        return (model->flags & GM_MODEL_READY) ? 1 : 0;
    if (!kyDrawReqIsDone(model->request))
        return 0;
    // READY has to be set before the queues run, since loadMotion would otherwise put each load
    // straight back into its queue.
    model->flags = (model->flags & ~GM_MODEL_LOADING) | GM_MODEL_READY;
    model->request = -1;
    // The creation request has run, so the file image it was built from is no longer needed.
    giveUpSource(model);
    runQueue(model, nodeSide(model));
    runQueue(model, materialSide(model));
    return 1;
}

void objModelFreeMotions(GM_OBJ_MODEL* model) {
    // The instance goes first because the banks' data is attached to it. Empty banks are merely
    // reset, so a second call does no harm.
    if (model->motion != nullptr)
        kyMotionDestroy(model->motion);
    model->motion = nullptr;
    for (int n = 0; n < GM_MODEL_BANKS; ++n) {
        giveUpMotion(model, nodeSide(model), n);
        giveUpMotion(model, materialSide(model), n);
    }
}

void objModelFreeData(GM_OBJ_MODEL* model) {
    // Freeing waits until no recorded draw can still read these blocks. The texture list is only
    // forgotten here, not freed by itself.
    objResFreeLater(model->zuObj);
    objResFreeLater(model->texData);
    model->zuObj = nullptr;
    model->texList = nullptr;
    model->texData = nullptr;
}

void objModelStartRelease(GM_OBJ_MODEL* model) {
    // Creation and release share the one request field, so this number replaces whatever was
    // there.
    model->request = kyModelRelease(model->zuObj, model->texList);
    model->flags |= GM_MODEL_RELEASING;
}

int objModelRelease(GM_OBJ_MODEL* model) {
    // Meant to be polled: a record with neither a release nor a creation under way gives 1 at once
    // and frees nothing.
    if (!(model->flags & (GM_MODEL_RELEASING | GM_MODEL_LOADING)))
        return 1;
    if (!kyDrawReqIsDone(model->request))
        return 0;
    objModelFreeData(model);
    model->flags &= ~(GM_MODEL_RELEASING | GM_MODEL_LOADING);
    // Matters for a model given up while still loading, whose source objModelIsReady never got to
    // return; otherwise the source is normally gone and this does nothing.
    giveUpSource(model);
    model->request = -1;
    return 1;
}

void objFreeObjModel(GM_OBJ_WORK* obj) {
    // A record supplied by the caller is only forgotten, as its memory is not the object's.
    // Motions and model data are not touched here, so they must be released before the object
    // loses its pointer to the record.
    if (obj->objFlags & GM_OBJ_OWN_MODEL)
        objGraveyardBury(obj->model);
    obj->model = nullptr;
    obj->objFlags &= ~(GM_OBJ_OWN_MODEL | GM_OBJ_SHARED_MODEL);
}
