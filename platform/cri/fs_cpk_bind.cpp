// CPK binding: a bind of an archive runs the CPK analyzer over the bind's
// work block, reading chunks through a kit loader; the server step advances
// the mount, and look-ups through the binder find files inside the archive.
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "library/cri_formats/cri_cpk.h"
#include "library/cri_formats/cri_cpk_tables.h"
#include "platform/cri/cri_fs_internal.h"

namespace {

// What a CPK bind keeps beside its record.
struct CpkBindState {
    CriCpkAnalyzer analyzer;
    CriFsFileLocation archive;  // located and opened once, when the bind is made
};

// Chunk reader over a kit loader: offsets handed in are host-file offsets.
struct LoaderReader {
    CriFsLoaderHn loader = nullptr;
    CpkBindState* state = nullptr;
};

int32_t readerLoad(void* obj, int64_t offset, uint32_t size, void* buffer) {
    auto* r = static_cast<LoaderReader*>(obj);
    const CriFsFileLocation& archive = r->state->archive;
    return criFsLoader_LoadLocation(r->loader, archive, offset - archive.offset, size, buffer,
                                    size) == CRIERR_OK
               ? 1
               : 0;
}

int32_t readerStatus(void* obj) {
    CriFsLoaderStatus status = CRIFSLOADER_STATUS_ERROR;
    criFsLoader_GetStatus(static_cast<LoaderReader*>(obj)->loader, &status);
    return status;
}

int64_t readerLoadedSize(void* obj) {
    CriSint64 size = 0;
    criFsLoader_GetLoadedSize(static_cast<LoaderReader*>(obj)->loader, &size);
    return size;
}

void readerDestroy(void* obj) {
    auto* r = static_cast<LoaderReader*>(obj);
    criFsLoader_Destroy(r->loader);  // stops a read in progress first
    delete r;
}

int32_t createReader(void* user, CriCpkReader* out) {
    auto* r = new LoaderReader;
    r->state = static_cast<CpkBindState*>(user);
    if (criFsLoader_Create(&r->loader) != CRIERR_OK) {
        delete r;
        return 0;
    }
    *out = CriCpkReader{r, readerLoad, readerStatus, readerLoadedSize, readerDestroy};
    return 1;
}

void* mallocAllocate(void*, uint32_t size, const char*, uint32_t, int32_t) {
    return std::malloc(size);
}
void mallocFree(void*, void* block) { std::free(block); }

// Reads the archive's header chunk straight from its host file (through the
// file of the archive that holds it, when it lies in one).
bool readHeader(const CriFsFileLocation& location, CriCpkHeader* header) {
    std::vector<uint8_t> bytes(kCriCpkHeaderBufferSize);
    const CriFsHostFileRef file =
        location.file ? location.file : criFsHostFile_Open(location.hostPath);
    if (!file)
        return false;
    const ssize_t got =
        ::pread(file->fd, bytes.data(), bytes.size(), static_cast<off_t>(location.offset));
    if (got <= 0)
        return false;
    const CriUtfAllocator allocator{mallocAllocate, mallocFree, nullptr};
    return criCpkAnalyzer_ReadHeader(&allocator, bytes.data(), static_cast<uint32_t>(got),
                                     header) == 1;
}

void fillLocation(const CriFsBindObj* bind, const CriCpkFileInfo& info,
                  CriFsFileLocation* location) {
    location->hostPath = bind->hostPath;
    location->offset = info.offset;
    location->size = info.fileSize;
    location->file = static_cast<const CpkBindState*>(bind->archive)->archive.file;
}

}  // namespace

CriError CriFsBinder_GetWorkSizeBindCpk(CriFsBinderHn source, const CriChar8* path,
                                        CriSint32* workSize) {
    if (path == nullptr || workSize == nullptr) {
        return CRIERR_INVALID_PARAMETER;
    }
    CriCpkHeader header{};
    *workSize =
        static_cast<CriSint32>(criCpkAnalyzer_CalcWorkSize(&header));  // enough to read a header
    CriFsFileLocation location;
    if (!criFsBinder_Locate(source, path, &location) || !readHeader(location, &header)) {
        return CRIERR_NG;
    }
    *workSize = static_cast<CriSint32>(criCpkAnalyzer_CalcWorkSize(&header));
    return CRIERR_OK;
}

CriError criFsBinder_BindCpk(CriFsBinderHn binder, CriFsBinderHn source, const CriChar8* path,
                             void* work, CriSint32 workSize, CriFsBindId* id) {
    if (id != nullptr) {
        *id = 0;
    }
    if (binder == nullptr || path == nullptr || id == nullptr || workSize < 0) {
        return CRIERR_INVALID_PARAMETER;
    }
    CriFsFileLocation location;
    if (!criFsBinder_Locate(source, path, &location)) {
        criFsBinder_ReportMissingOnce("archive", path);  // no bind is made
        return CRIERR_NG;
    }
    // One open file serves every read of the archive while it is bound (an
    // archive inside another reads through that one's file).
    if (!location.file)
        location.file = criFsHostFile_Open(location.hostPath);
    CriFsBindObj* bind = criFsBind_New(binder, CRIFS_BIND_CPK);
    *id = bind->id;
    auto* state = new CpkBindState;
    state->archive = location;
    bind->hostPath = location.hostPath;
    bind->archive = state;
    criCpkAnalyzer_Initialize(&state->analyzer, work, static_cast<uint32_t>(workSize));
    const CriCpkLocation where{createReader, state, location.offset, location.size};
    if (!location.file) {
        criFsBinder_ReportMissingOnce("readable archive", path);
        bind->status = CRIFSBINDER_STATUS_ERROR;
        return CRIERR_OK;
    }
    bind->status = criCpkAnalyzer_Mount(&state->analyzer, &where) ? CRIFSBINDER_STATUS_ANALYZE
                                                                  : CRIFSBINDER_STATUS_ERROR;
    criFsCpk_Step(bind);
    return CRIERR_OK;
}

void criFsCpk_Step(CriFsBindObj* bind) {
    auto* state = static_cast<CpkBindState*>(bind->archive);
    if (state == nullptr) {
        bind->status = CRIFSBINDER_STATUS_ERROR;
        return;
    }
    if (bind->status != CRIFSBINDER_STATUS_ANALYZE) {
        return;
    }
    // Run the steps that do not wait for a read in one server call.
    CriCpkAnalyzer* an = &state->analyzer;
    for (int i = 0; i < 32; ++i) {
        const int32_t before = an->state;
        criCpkAnalyzer_Step(an);
        if (an->state == before || an->state == CRI_CPK_STATE_MOUNTED ||
            an->state == CRI_CPK_STATE_FAILED) {
            break;
        }
    }
    if (an->state == CRI_CPK_STATE_MOUNTED) {
        bind->status = CRIFSBINDER_STATUS_COMPLETE;
    } else if (an->state == CRI_CPK_STATE_FAILED || an->state == CRI_CPK_STATE_IDLE) {
        bind->status = CRIFSBINDER_STATUS_ERROR;
    }
}

bool criFsCpk_Locate(CriFsBindObj* bind, const CriChar8* path, CriFsFileLocation* location) {
    auto* state = static_cast<CpkBindState*>(bind->archive);
    CriCpkFileInfo info;
    if (state == nullptr || !criCpkAnalyzer_GetFileByPath(&state->analyzer, path, &info)) {
        return false;
    }
    fillLocation(bind, info, location);
    return true;
}

bool criFsCpk_LocateById(CriFsBindObj* bind, CriSint32 id, CriFsFileLocation* location) {
    auto* state = static_cast<CpkBindState*>(bind->archive);
    CriCpkFileInfo info;
    if (state == nullptr || id < 0 ||
        !criCpkAnalyzer_GetFileById(&state->analyzer, static_cast<uint32_t>(id), &info)) {
        return false;
    }
    fillLocation(bind, info, location);
    return true;
}

void criFsCpk_Release(CriFsBindObj* bind) {
    auto* state = static_cast<CpkBindState*>(bind->archive);
    if (state == nullptr) {
        return;
    }
    criCpkAnalyzer_Finalize(&state->analyzer);
    delete state;
    bind->archive = nullptr;
}
