// Doubles of the kit's file system, the framework heap, the sleep and the
// sound step, for the file queue's tests.
#include "tests/morwell/file_queue/recording_kit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "library/morwell/source/library/ky_effect.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_sound.h"
#include "library/morwell/source/library/ky_thread.h"
#include "library/morwell/source/library/ky_txb.h"
#include "platform/cri/cri.h"

namespace {
// One record for the whole test program: the doubles below count into it and read their switches
// from it, so a test sets it up before the file layer runs and inspects it afterwards.
RecordingKit gKit;

// Gives the separator form used for the keys of files and sizes: "a\b.bin" becomes "a/b.bin". A
// null path becomes an empty string.
std::string slashes(const char* path) {
    std::string s(path ? path : "");
    for (char& c : s) {
        if (c == '\\') {
            c = '/';
        }
    }
    return s;
}
}  // namespace

RecordingKit& recordingKit() { return gKit; }
// Replaces the record whole, counters and switches included. The error callback, the bindings and
// the next bind id live outside it and survive. Blocks still held across a reset pull the block
// counts below zero when they are freed.
void resetRecordingKit() { gKit = RecordingKit{}; }

// ---- framework doubles ----

void* kyHeapAlloc(size_t size, int /*mode*/, int, const char*, int) {
    if (gKit.heapFails) {
        return nullptr;
    }
    // aligned_alloc wants a size that is a multiple of the alignment, so 65 becomes 128. A size of
    // 0 stays 0 here, fills nothing below, and still gets a block of 64.
    const size_t bytes = (size + 63) / 64 * 64;
    void* p = std::aligned_alloc(64, bytes ? bytes : 64);
    std::memset(p, 0xCD, bytes);  // the real heap does not clear either
    ++gKit.heapBlocks;
    return p;
}
void kyHeapFree(void* p) {
    // Null is not counted, so heapBlocks comes back to zero exactly when each block handed out has
    // been freed once.
    if (p != nullptr) {
        --gKit.heapBlocks;
        std::free(p);
    }
}
void* kyAlignedAlloc(size_t size, int) {
    // Counted apart from the heap blocks, and heapFails has no effect here: a test can fail the
    // heap while aligned buffers still arrive.
    ++gKit.alignedBlocks;
    return std::aligned_alloc(64, (size + 63) / 64 * 64);
}
void kyAlignedFree(void* p, int) {
    if (p != nullptr) {
        --gKit.alignedBlocks;
        std::free(p);
    }
}
// Returns at once, so a loop that sleeps between polls runs through without real delay.
void kySleep(DWORD) {}
void kySoundServer() { ++gKit.soundSteps; }
int kyEffectDataRelocate(void*) { return 0; }
int kyEffectDataRelocateInBlock(void*, size_t) { return 0; }
int kyTxbRelocate(void*) { return 0; }
int kyTxbRelocateInBlock(void*, size_t) { return 0; }

// ---- kit doubles ----

struct RecordingHeap final : CriHeapObj {
    void* Allocate(CriSint32 size, const CriChar8*, CriSint32, CriError*) override {
        // A request of zero or less still asks malloc for one byte.
        return std::malloc(size > 0 ? size : 1);
    }
    void Free(void* block, CriError*) override { std::free(block); }
};
struct CriFsBinderObj {
    // Prefix that locate puts before each name; set by criFsBinder_BindDirectory.
    std::string directory;
};
struct CriFsLoaderObj {
    CriFsLoaderStatus status = CRIFSLOADER_STATUS_STOP;
    // A copy taken when the load starts, so changing the file table while a load is held does not
    // alter what arrives.
    std::string data;
    // The caller's memory, not owned here. It is written during a status poll, so it must stay
    // valid until the load has ended or been stopped.
    char* buffer = nullptr;
    CriSint64 count = 0;
};

namespace {
CriErrCallback gCallback = nullptr;
std::map<CriFsBindId, CriFsBinderStatus> gBinds;
// Starts at 1, so the 0 that criFsBinder_BindCpk gives back never names a binding.
CriFsBindId gNextBind = 1;

// Builds the key looked up in files and sizes. A binder on "data" and the path "a\b.bin" give
// "data/a/b.bin"; without a binder the path stands alone.
std::string locate(CriFsBinderHn binder, const char* path) {
    const std::string wanted = slashes(path);
    return binder ? binder->directory + "/" + wanted : wanted;
}
}  // namespace

void criErr_SetCallback(CriErrCallback callback) { gCallback = callback; }
void criErr_Notify(const CriChar8* message, CriUint32 a, CriUint32 b) {
    if (gCallback) {
        gCallback(message, a, b);
    }
}
CriHeap criHeap_Create(void*, CriSint32, CriError*) { return new RecordingHeap; }
void criHeap_Destroy(CriHeap heap, CriError*) { delete static_cast<RecordingHeap*>(heap); }
void criHeap_Finalize() {}

CriError criFs_CalculateWorkSize(const CriFsConfig*, CriSint32* size) {
    *size = 64;
    return CRIERR_OK;
}
CriError criFs_Initialize(const CriFsConfig*, void*, CriSint32) { return CRIERR_OK; }
CriError criFs_Finalize() { return CRIERR_OK; }
CriBool criFs_IsInitialized() { return CRI_TRUE; }
CriError criFs_ExecuteServer() { return CRIERR_OK; }
CriBool criFs_ResolvePath(const CriChar8* path, CriChar8* out, CriSint32 size) {
    std::strncpy(out, slashes(path).c_str(), size);
    return CRI_TRUE;
}

CriError criFsLoader_Create(CriFsLoaderHn* loader) {
    *loader = new CriFsLoaderObj;
    return CRIERR_OK;
}
CriError criFsLoader_Destroy(CriFsLoaderHn loader) {
    delete loader;
    return CRIERR_OK;
}
// Starts a load without copying: the bytes move in criFsLoader_GetStatus. A missing file still
// returns CRIERR_OK and shows as an error status only, so the caller has to poll to notice it.
static CriError load(CriFsLoaderHn loader, const std::string& where, CriSint64 size, void* buffer,
                     CriSint64 room) {
    auto it = gKit.files.find(where);
    if (it == gKit.files.end()) {
        loader->status = CRIFSLOADER_STATUS_ERROR;
        return CRIERR_OK;
    }
    loader->data = it->second;
    loader->buffer = static_cast<char*>(buffer);
    // The smallest of the three wins: asking 100 bytes of an 80-byte file with room for 64
    // delivers 64.
    loader->count = std::min<CriSint64>({size, room, static_cast<CriSint64>(it->second.size())});
    loader->status = CRIFSLOADER_STATUS_LOADING;
    return CRIERR_OK;
}
CriError criFsLoader_Load(CriFsLoaderHn loader, CriFsBinderHn binder, const CriChar8* path,
                          CriSint64, CriSint64 size, void* buffer, CriSint64 room) {
    // Recorded before the lookup and before slashes are changed or a directory is added, so loads
    // of missing files are listed too. The offset argument is ignored: delivery starts at the
    // first byte.
    gKit.loads.push_back(path);
    return load(loader, locate(binder, path), size, buffer, room);
}
CriError criFsLoader_LoadById(CriFsLoaderHn loader, CriFsBinderHn binder, CriSint32 id, CriSint64,
                              CriSint64 size, void* buffer, CriSint64 room) {
    // Id 7 is recorded as "#7" and looked up under the same name, so a test stores by-id contents
    // at, say, "data/#7".
    gKit.loads.push_back("#" + std::to_string(id));
    return load(loader, locate(binder, ("#" + std::to_string(id)).c_str()), size, buffer, room);
}
CriError criFsLoader_GetStatus(CriFsLoaderHn loader, CriFsLoaderStatus* status) {
    // Polling drives the load: the first poll with holdLoads clear ends it. Afterwards the status
    // is no longer LOADING, so the copy, or the use of one failLoads, happens once per load. With
    // failLoads at 2, two loads end in an error and the third delivers.
    if (loader->status == CRIFSLOADER_STATUS_LOADING && !gKit.holdLoads) {
        if (gKit.failLoads > 0) {
            --gKit.failLoads;
            loader->status = CRIFSLOADER_STATUS_ERROR;
        } else {
            std::memcpy(loader->buffer, loader->data.data(), static_cast<size_t>(loader->count));
            loader->status = CRIFSLOADER_STATUS_COMPLETE;
        }
    }
    *status = loader->status;
    return CRIERR_OK;
}
CriError criFsLoader_GetLoadedSize(CriFsLoaderHn loader, CriSint64* size) {
    *size = loader->count;
    return CRIERR_OK;
}
CriError criFsLoader_Stop(CriFsLoaderHn loader) {
    // Counted even when nothing is loading. A load stopped before its final poll never touches the
    // caller's buffer.
    ++gKit.stops;
    loader->status = CRIFSLOADER_STATUS_STOP;
    return CRIERR_OK;
}

CriError criFsBinder_Create(CriFsBinderHn* binder) {
    *binder = new CriFsBinderObj;
    return CRIERR_OK;
}
CriError criFsBinder_Destroy(CriFsBinderHn binder) {
    delete binder;
    return CRIERR_OK;
}
// A missing file gives size -1 with CRIERR_OK, so callers must look at the size. An entry in sizes
// overrides either result, which lets a test report a size that differs from the contents, or one
// for an absent file.
CriError criFsBinder_GetFileSize(CriFsBinderHn binder, const CriChar8* path, CriSint64* size) {
    const std::string where = locate(binder, path);
    auto it = gKit.files.find(where);
    *size = it == gKit.files.end() ? -1 : static_cast<CriSint64>(it->second.size());
    if (auto reported = gKit.sizes.find(where); reported != gKit.sizes.end()) {
        *size = reported->second;
    }
    return CRIERR_OK;
}
CriError criFsBinder_GetFileSizeById(CriFsBinderHn binder, CriSint32 id, CriSint64* size) {
    return criFsBinder_GetFileSize(binder, ("#" + std::to_string(id)).c_str(), size);
}
CriError CriFsBinder_GetWorkSizeBindCpk(CriFsBinderHn, const CriChar8*, CriSint32* size) {
    *size = 64;
    return CRIERR_OK;
}
CriError criFsBinder_BindCpk(CriFsBinderHn, CriFsBinderHn, const CriChar8*, void*, CriSint32,
                             CriFsBindId* id) {
    *id = 0;
    // Binding an archive is refused each time; only directories can be bound here.
    return CRIERR_NG;
}
CriError criFsBinder_GetWorkSizeBindDirectory(CriFsBinderHn, const CriChar8*, CriSint32* size) {
    *size = 64;
    return CRIERR_OK;
}
CriError criFsBinder_BindDirectory(CriFsBinderHn binder, CriFsBinderHn, const CriChar8* path, void*,
                                   CriSint32, CriFsBindId* id) {
    // The directory goes to the first binder, and binding again replaces it. The binding is
    // complete at once, so the first status query already reports COMPLETE.
    binder->directory = slashes(path);
    *id = gNextBind++;
    gBinds[*id] = CRIFSBINDER_STATUS_COMPLETE;
    return CRIERR_OK;
}
CriError criFsBinder_GetStatus(CriFsBindId id, CriFsBinderStatus* status) {
    auto it = gBinds.find(id);
    *status = it == gBinds.end() ? CRIFSBINDER_STATUS_NONE : it->second;
    return CRIERR_OK;
}
CriError criFsBinder_Unbind(CriFsBindId id) {
    // Forgets the id alone, after which its status reads NONE; the binder keeps its directory.
    gBinds.erase(id);
    return CRIERR_OK;
}
