// The resource table and its slots.
#include "game/system/object/gm_obj_res.h"

#include <cstdio>
#include <cstring>

#include "game/include/gm_obj_sys.h"
#include "game/include/gm_res_slot.h"
#include "game/system/object/gm_obj_res_local.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_model.h"
#include "library/morwell/source/library/ky_txb.h"
#include "library/zu/zu_object.h"
#include "library/zu/zu_texture.h"

namespace {

// Names handed to file loads go through this one buffer.
char nameBuffer[128];

void releaseBlock(void* block) { kyHeapFree(block); }

// The slot's data as one more reference of it.
void* shareSlot(GM_RES_SLOT* slot, uint32_t* size) {
    objResAddRef(slot);
    if (size != nullptr)
        *size = slot->size;
    return slot->data;
}

// Fills an empty slot with what a getter found.
void fillSlot(GM_RES_SLOT* slot, void* data, uint32_t size, bool fromArchive) {
    if (slot == nullptr || data == nullptr)
        return;
    slot->data = data;
    slot->size = size;
    // Archive data gets the owned bit plus one reference, file data one more than the count.
    // objResRelease tells the two apart by what is left at the last release.
    if (fromArchive)
        slot->refs = GM_RES_ARCHIVE_OWNED | 1;
    else
        slot->refs = static_cast<uint16_t>(slot->refs + 1);
}

// The slot of the table whose data is this block of known size, or null.
const GM_RES_SLOT* slotHolding(const void* data) {
    for (int32_t i = 0; gmObjSys.resTable != nullptr && i < gmObjSys.resCount; ++i) {
        const GM_RES_SLOT& slot = gmObjSys.resTable[i];
        // Slots of size 0 are passed over: the loaders below store 0 for models and texture lists,
        // so such a slot cannot answer for a size.
        if (slot.data == data && slot.size != 0)
            return &slot;
    }
    return nullptr;
}

// One reference less of a slot holding a loader's record: the last one
// queues its release and returns that request; else -1.
int releaseLast(GM_RES_SLOT* slot, int (*release)(void* record)) {
    if (slot == nullptr || slot->refs == 0 || slot->data == nullptr)
        return -1;
    slot->refs = static_cast<uint16_t>(slot->refs - 1);
    return slot->refs == 0 ? release(slot->data) : -1;
}

}  // namespace

// ---- helpers of the resource records ----

int objResCheckArchive(void* archive, uint32_t size, const char* name) {
    if (archive == nullptr)
        return 0;
    char* bytes = static_cast<char*>(archive);
    // A missing size or name is looked up in the table by the archive's address. A size that is
    // still 0 afterwards means unknown.
    if (size == 0 || name == nullptr) {
        if (const GM_RES_SLOT* slot = slotHolding(archive)) {
            if (size == 0)
                size = slot->size;
            if (name == nullptr)
                name = objResSlotName(slot);
        }
    }
    // A refused archive no longer reads "KYB": it is not checked again.
    if (!objResIsTagged(archive, "KYB", size))
        return 0;
    if (size == 0) {
        // Taken as its loader prepared it; never relocated without its bounds.
        if (kyArcIsRelocated(bytes))
            return 1;
        KY_ARC_REPORT_NAME report(name);
        kyArcRefuse(archive, 4, "not prepared, and its size is unknown");
        return 0;
    }
    // One relocated before is checked as it stands; one marked relocated in
    // its file is refused.
    return kyArcRelocateInBlock(archive, size, name) >= 0 ? 1 : 0;
}

const char* objResSlotName(const GM_RES_SLOT* slot) {
    // One static buffer, so the text lasts until the next call. The slot must lie in
    // gmObjSys.resTable, as its number is the distance from the table's start.
    static char text[32];
    std::snprintf(text, sizeof text, "resource slot %d",
                  static_cast<int>(slot - gmObjSys.resTable));
    return text;
}

uint32_t objResBlockSize(const void* data, void* archive) {
    if (data == nullptr)
        return 0;
    // The table answers first. Otherwise the members of a relocated archive are walked until one
    // has this address; a null entry ends the walk. A result of 0 means unknown.
    if (const GM_RES_SLOT* slot = slotHolding(data))
        return slot->size;
    if (!kyArcIsRelocated(archive))
        return 0;
    KY_ARC_ENTRY* entry = nullptr;
    for (int i = 0; kyArcGetByIndex(archive, i, &entry) != data; ++i) {
        if (entry == nullptr)
            return 0;
    }
    return entry->size;
}

int objResIsTagged(const void* data, const char* tag, uint32_t size) {
    // The tag is compared from byte 1 on, so four bytes are needed. A size of 3 fails, whereas 0
    // means unknown and skips the length check.
    return data != nullptr && (size == 0 || size >= 4) &&
                   std::memcmp(static_cast<const char*>(data) + 1, tag, 3) == 0
               ? 1
               : 0;
}

void objResFreeLater(void* block) { kyDrawFreeLater(block, releaseBlock); }

void objResGiveUp(GM_RES_SLOT* slot, void* data, bool archiveOwned) {
    // With a slot, one reference is given back. Without one, the block is the caller's own and is
    // freed, unless it lies inside an archive.
    if (slot != nullptr)
        objResRelease(slot);
    else if (!archiveOwned)
        objResFreeLater(data);
}

void* objResAttachRecord(GM_OBJ_WORK* obj, void* record, void* current, uint32_t ownFlag,
                         size_t size, const char* caller) {
    // A record passed in is used as it is, neither cleared nor marked as owned.
    if (record != nullptr)
        return record;
    // Only a record the object owns is taken again; another one belongs to someone else.
    record = (obj->objFlags & ownFlag) ? current : nullptr;
    if (record == nullptr)
        record = kyHeapAlloc(size, KY_HEAP_MODE_LOW);
    if (record == nullptr) {
        std::fprintf(stderr, "%s: no heap room for the record\n", caller);
        return nullptr;
    }
    // A record taken again is cleared like a new one, so it must be at least size bytes long.
    std::memset(record, 0, size);
    obj->objFlags |= ownFlag;
    return record;
}

const char* objResCopyName(const char* name) {
    const size_t length = std::strlen(name);
    // The buffer holds 127 characters and the terminator; a longer name is refused, not cut. The
    // next call overwrites the returned text.
    if (length >= sizeof(nameBuffer)) {
        std::fprintf(stderr, "objRes: the name \"%.40s...\" is longer than %zu characters\n", name,
                     sizeof(nameBuffer) - 1);
        return nullptr;
    }
    std::memcpy(nameBuffer, name, length + 1);
    return nameBuffer;
}

// ---- the table ----

void objResTableCreate(int32_t count) {
    // A kept table comes back with its slots and its own count, and the count argument is ignored.
    // The kept pointer is cleared so that just one place holds the table.
    if (gmObjKeptResTable != nullptr) {
        gmObjSys.resTable = gmObjKeptResTable;
        gmObjSys.resCount = gmObjKeptResCount;
        gmObjKeptResTable = nullptr;
        gmObjKeptResCount = 0;
        return;
    }
    // Cleared first, so an early return below leaves no table and objResSlotAt gives null.
    gmObjSys.resTable = nullptr;
    gmObjSys.resCount = 0;
    if (count <= 0)
        return;
    const size_t bytes = static_cast<size_t>(count) * sizeof(GM_RES_SLOT);
    void* table = kyHeapAlloc(bytes, KY_HEAP_MODE_LOW);
    if (table == nullptr) {
        std::fprintf(stderr, "objResTableCreate: no heap room for %d resource slots\n", count);
        return;
    }
    // A zeroed slot reads as empty, with null data and no references, which is what the getters
    // and objResRelease test for.
    std::memset(table, 0, bytes);
    gmObjSys.resTable = static_cast<GM_RES_SLOT*>(table);
    gmObjSys.resCount = count;
}

void objResTableFree() {
    kyHeapFree(gmObjSys.resTable);
    gmObjSys.resTable = nullptr;
    gmObjSys.resCount = 0;
}

GM_RES_SLOT* objResSlotAt(int32_t n) {
    // A number outside the table gives null, which the getters, objResAddRef and objResRelease
    // accept as a slot.
    if (gmObjSys.resTable == nullptr || n < 0 || n >= gmObjSys.resCount)
        return nullptr;
    return &gmObjSys.resTable[n];
}

// ---- slots ----

void* objResGetByName(void* archive, GM_RES_SLOT* slot, const char* name, uint32_t* size) {
    if (size != nullptr)
        *size = 0;
    if (archive != nullptr && !objResCheckArchive(archive))
        return nullptr;
    // A filled slot wins: the name is not looked at, and the caller gets the data already there
    // with one more reference.
    if (slot != nullptr && slot->data != nullptr)
        return shareSlot(slot, size);
    if (name == nullptr)
        return nullptr;
    void* data = nullptr;
    uint32_t bytes = 0;
    // Without an archive the name is a file path, loaded into heap memory that the slot then owns.
    // With no slot either, the block belongs to the caller.
    if (archive != nullptr) {
        KY_ARC_ENTRY* entry = nullptr;
        data = kyArcGetByName(archive, name, &entry);
        bytes = entry != nullptr ? entry->size : 0;
        if (bytes == 0)
            data = nullptr;
    } else {
        const char* path = objResCopyName(name);
        if (path == nullptr)
            return nullptr;
        bytes = kyFileLoad(path, &data, KY_HEAP_MODE_LOW);
        if (bytes == 0) {
            std::fprintf(stderr, "objResGetByName: \"%s\" could not be loaded\n", path);
            data = nullptr;
        }
    }
    fillSlot(slot, data, bytes, archive != nullptr);
    if (size != nullptr && data != nullptr)
        *size = bytes;
    return data;
}

void* objResGetByIndex(void* archive, GM_RES_SLOT* slot, int32_t member, uint32_t* size) {
    if (size != nullptr)
        *size = 0;
    // A null archive fails here, unlike in objResGetByName, because an index has no file to fall
    // back on.
    if (!objResCheckArchive(archive))
        return nullptr;
    if (slot != nullptr && slot->data != nullptr)
        return shareSlot(slot, size);
    KY_ARC_ENTRY* entry = nullptr;
    void* data = kyArcGetByIndex(archive, member, &entry);
    const uint32_t bytes = entry != nullptr ? entry->size : 0;
    // An empty member holds nothing to read (a size of 0 would read as
    // "not known" to the callers' checks).
    if (bytes == 0)
        data = nullptr;
    fillSlot(slot, data, bytes, true);
    if (size != nullptr && data != nullptr)
        *size = bytes;
    return data;
}

void objResAddRef(GM_RES_SLOT* slot) {
    if (slot != nullptr && slot->data != nullptr)
        slot->refs = static_cast<uint16_t>(slot->refs + 1);
}

void objResSetRef(GM_RES_SLOT* slot, void* data, uint32_t size) {
    if (slot == nullptr)
        return;
    // This overwrites the slot without releasing what it held, so call it on an empty slot, as the
    // loaders below do after their check.
    slot->refs = static_cast<uint16_t>(slot->refs + 1);
    slot->data = data;
    slot->size = size;
}

void objResRelease(GM_RES_SLOT* slot) {
    if (slot == nullptr || slot->refs == 0 || slot->data == nullptr)
        return;
    // For a file held twice, refs goes 2, 1, 0 and the block is freed. Archive data starts at
    // GM_RES_ARCHIVE_OWNED | 1, so its last release leaves the bare bit: the slot is emptied but
    // the memory stays with the archive.
    slot->refs = static_cast<uint16_t>(slot->refs - 1);
    if (slot->refs == 0) {
        // A recorded draw may still read a motion or model in it.
        objResFreeLater(slot->data);
        slot->data = nullptr;
        slot->size = 0;
    } else if (slot->refs == GM_RES_ARCHIVE_OWNED) {
        slot->data = nullptr;
        slot->size = 0;
        slot->refs = 0;
    }
}

int objResModelRelease(GM_RES_SLOT* slot) {
    return releaseLast(
        slot, [](void* model) { return kyModelReqRelease(static_cast<ZUS_OBJECT*>(model)); });
}

int objResTexListRelease(GM_RES_SLOT* slot) {
    return releaseLast(
        slot, [](void* list) { return kyTextureListRelease(static_cast<ZUS_TEXLIST*>(list)); });
}

int objResLoadModel(GM_RES_SLOT* slot, void* data, uint32_t size) {
    if (slot == nullptr)
        return -1;
    // Here -1 is no error: the model is already in the slot, so there is no request to wait for.
    if (slot->data != nullptr) {
        objResAddRef(slot);
        return -1;
    }
    ZUS_OBJECT* work = nullptr;
    ZUS_TEXLIST* list = nullptr;
    void* listMemory = nullptr;
    const int request = kyModelLoad(&work, &list, &listMemory, data, size, gmObjSys.modelOptA,
                                    gmObjSys.modelOptB, nullptr, nullptr);
    // Such a model draws without textures: nothing was queued for them.
    kyHeapFree(listMemory);
    // If the load made no model, the slot stays empty and the request is still returned.
    if (work != nullptr)
        objResSetRef(slot, work, 0);
    return request;
}

int objResLoadTexList(GM_RES_SLOT* slot, void* archive, void** memory) {
    // Cleared up front, so a null here after the call tells that this call built no list: the slot
    // was already filled or a step failed. Otherwise it receives the block that holds the list.
    if (memory != nullptr)
        *memory = nullptr;
    if (slot == nullptr)
        return -1;
    if (slot->data != nullptr) {
        objResAddRef(slot);
        return -1;
    }
    if (!objResCheckArchive(archive))
        return -1;
    KY_ARC_ENTRY* entry = nullptr;
    void* bundle = kyArcGetByIndex(archive, 0, &entry);
    // One marked prepared is checked as it stands.
    if (bundle != nullptr)
        kyArcResolveMemberInBlock(bundle, entry->size);
    KY_TXB_TABLE* table = kyTxbGetTable(bundle);
    if (table == nullptr) {
        std::fprintf(stderr, "objResLoadTexList: member 0 of the archive is no TXB bundle\n");
        return -1;
    }
    const int count = static_cast<int>(table->count);
    // The list is built inside this block, so the block has to live as long as the list in the
    // slot is used.
    void* block = kyHeapAlloc(zuCalcTexListSize(count), KY_HEAP_MODE_LOW);
    if (block == nullptr) {
        std::fprintf(stderr, "objResLoadTexList: no heap room for a list of %d textures\n", count);
        return -1;
    }
    ZUS_TEXLIST* list = nullptr;
    zuInitTexList(&list, count, block);
    const int request = kyTextureListLoad(list, table, nullptr, archive);
    objResSetRef(slot, list, 0);
    if (memory != nullptr)
        *memory = block;
    return request;
}

int objFreeWhenDone(int request, void** place) {
    // Can be polled: until the request is done it returns 0 and touches nothing. Then the block
    // goes to the deferred free and the holder is set to null, so no stale pointer stays behind.
    if (!kyDrawReqIsDone(request))
        return 0;
    if (place != nullptr) {
        objResFreeLater(*place);
        *place = nullptr;
    }
    return 1;
}
