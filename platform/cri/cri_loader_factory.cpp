// The kit's file loaders for the cue sheets.
#include "platform/cri/cri_loader_factory.h"

#include <cstring>
#include <new>

namespace {

// Loader objects live on the heap they were made for; the heap is kept to free them.
template <class T>
T* newOnHeap(CriHeap heap, const char* tag) {
    void* p = criHeap_Alloc(heap, static_cast<CriSint32>(sizeof(T)), tag, 8);
    return p ? new (p) T() : nullptr;
}

// Adapts one criFsLoader handle to the cue readers' interface. The destructor is protected because
// the object sits in heap storage: Destroy is the way out, not delete.
class KitFileLoader final : public CriAuFileLoader {
public:
    CriHeap heap = nullptr;
    CriFsLoaderHn loader = nullptr;

    void Destroy() override {
        if (loader) {
            criFsLoader_Destroy(loader);  // stops a read in progress first
        }
        // The heap handle is copied out first, since the member is gone once the destructor has
        // run and the storage still has to be given back.
        CriHeap h = heap;
        this->~KitFileLoader();
        criHeap_Free(h, this);
    }
    CriBool GetFileSize(CriFsBinderHn binder, const CriChar8* path, CriSint64* size) override {
        *size = -1;
        // A missing file also answers CRIERR_OK, with a size of -1, so both are tested.
        return criFsBinder_GetFileSize(binder, path, size) == CRIERR_OK && *size >= 0;
    }
    CriBool Load(CriFsBinderHn binder, const CriChar8* path, CriSint64 offset, CriSint64 size,
                 void* buffer) override {
        // True means the request was taken, not that the file exists: a path that is not found
        // shows up as an error in GetStatus. The size also serves as the buffer's size, so the
        // buffer must hold that many bytes.
        return criFsLoader_Load(loader, binder, path, offset, size, buffer, size) == CRIERR_OK;
    }
    CriSint32 GetStatus() override {
        CriFsLoaderStatus status = CRIFSLOADER_STATUS_ERROR;
        if (criFsLoader_GetStatus(loader, &status) != CRIERR_OK)
            return CRIAU_FILELOADER_STATUS_ERROR;
        switch (status) {
            case CRIFSLOADER_STATUS_LOADING: return CRIAU_FILELOADER_STATUS_LOADING;
            case CRIFSLOADER_STATUS_COMPLETE: return CRIAU_FILELOADER_STATUS_COMPLETE;
            // A loader that was stopped or has not loaded yet counts as an error too.
            default: return CRIAU_FILELOADER_STATUS_ERROR;
        }
    }

protected:
    ~KitFileLoader() = default;
};

// Load only notes the request; the bytes are copied by the GetStatus call that finds the read due,
// so the buffer must stay valid until then. The file table is shared, not owned, and must outlive
// the loader, whose Destroy still counts down in it.
class MemoryFileLoader final : public CriAuFileLoader {
public:
    CriHeap heap = nullptr;
    CriAuMemoryFiles* files = nullptr;
    bool pending = false;
    bool done = false;
    const CriAuMemoryFiles::File* file = nullptr;
    CriSint64 offset = 0, size = 0;
    void* buffer = nullptr;

    const CriAuMemoryFiles::File* find(const CriChar8* path) const {
        for (CriSint32 i = 0; path && i < files->numFiles; ++i)
            if (std::strcmp(files->files[i].path, path) == 0)
                return &files->files[i];
        return nullptr;
    }
    void Destroy() override {
        --files->numLive;
        CriHeap h = heap;
        this->~MemoryFileLoader();
        criHeap_Free(h, this);
    }
    CriBool GetFileSize(CriFsBinderHn, const CriChar8* path, CriSint64* out) override {
        const auto* f = find(path);
        *out = f ? f->size : -1;
        return f != nullptr;
    }
    CriBool Load(CriFsBinderHn, const CriChar8* path, CriSint64 from, CriSint64 count,
                 void* to) override {
        file = find(path);
        if (!file || files->refuseLoad)
            return CRI_FALSE;
        offset = from;
        size = count;
        buffer = to;
        pending = true;
        done = false;
        return CRI_TRUE;
    }
    CriSint32 GetStatus() override {
        if (files->statusOverride >= 0)
            return files->statusOverride;
        if (pending && (!files->manualStatus || files->complete)) {
            // A read past the end is cut short: 50 bytes from offset 80 of a 100-byte file copy
            // 20. From beyond the end nothing is copied, yet the read completes.
            CriSint64 n = file->size - offset;
            if (n > size)
                n = size;
            if (n > 0)
                std::memcpy(buffer, static_cast<const char*>(file->bytes) + offset,
                            static_cast<size_t>(n));
            pending = false;
            done = true;
        }
        return done      ? CRIAU_FILELOADER_STATUS_COMPLETE
               : pending ? CRIAU_FILELOADER_STATUS_LOADING
                         : CRIAU_FILELOADER_STATUS_ERROR;
    }

protected:
    ~MemoryFileLoader() = default;
};

}  // namespace

CriAuFileLoader* criAuFileLoader_CreateOnKitLoader(void*, CriHeap heap) {
    KitFileLoader* l = newOnHeap<KitFileLoader>(heap, "AuFileLoader");
    if (!l)
        return nullptr;
    l->heap = heap;
    if (criFsLoader_Create(&l->loader) != CRIERR_OK) {
        l->loader = nullptr;
        // With a null handle Destroy skips the file-system loader and just returns the object's
        // storage, which needs heap to be set already.
        l->Destroy();
        return nullptr;
    }
    return l;
}

CriAuFileLoader* criAuFileLoader_CreateOnMemory(void* user, CriHeap heap) {
    auto* files = static_cast<CriAuMemoryFiles*>(user);
    MemoryFileLoader* l = newOnHeap<MemoryFileLoader>(heap, "AuFileLoader");
    if (!l)
        return nullptr;
    l->heap = heap;
    l->files = files;
    ++files->numCreated;
    ++files->numLive;
    return l;
}
