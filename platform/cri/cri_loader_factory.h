// The audio side's file loaders: cue sheets read their CSB files through a
// loader made by the creation callback that the kit's audio set-up installs.
// Two factories: one over the kit's file-system loader, and one that serves
// files held in memory with scripted answers, for tests.
#pragma once

#include "platform/cri/cri.h"

// The kit's file-system manager: there is one, the data root.
typedef struct CriFsManagerObj* CriFsManagerHn;

// Loader status as the cue sheet reads it.
enum CriAuFileLoaderStatus {
    CRIAU_FILELOADER_STATUS_ERROR = 0,
    CRIAU_FILELOADER_STATUS_LOADING = 1,
    CRIAU_FILELOADER_STATUS_COMPLETE = 2,
};

class CriAuFileLoader {
public:
    // Frees the loader (stopping a read in progress first).
    virtual void Destroy() = 0;
    // Size of the file through binder (null: the data root); false when missing.
    virtual CriBool GetFileSize(CriFsBinderHn binder, const CriChar8* path, CriSint64* size) = 0;
    // Starts reading size bytes from offset into buffer; false when it cannot start.
    virtual CriBool Load(CriFsBinderHn binder, const CriChar8* path, CriSint64 offset,
                         CriSint64 size, void* buffer) = 0;
    virtual CriSint32 GetStatus() = 0;

protected:
    ~CriAuFileLoader() = default;
};

typedef CriAuFileLoader* (*CriAuFileLoaderCreationCallback)(void* user, CriHeap heap);

// Installs (or with null removes) the creation callback.
void criAuFileLoader_SetCreationCallback(CriAuFileLoaderCreationCallback callback, void* user);
CriBool criAuFileLoader_HasCreationCallback();
// A loader through the installed callback; null when none is installed or it fails.
CriAuFileLoader* criAuFileLoader_Create(CriHeap heap);

// Factory over the kit's loader (criFsLoader_*); its loaders live on the heap.
CriAuFileLoader* criAuFileLoader_CreateOnKitLoader(void* user, CriHeap heap);

// Factory over files in memory, for tests. Each loader reads the registered
// bytes; `manualStatus` keeps reads loading until `complete` is called, and
// `statusOverride` (>= 0) is answered instead of the real status.
struct CriAuMemoryFiles {
    struct File {
        const CriChar8* path;
        const void* bytes;
        CriSint64 size;
    };
    const File* files;
    CriSint32 numFiles;
    CriBool manualStatus;
    CriBool refuseLoad;
    CriSint32 statusOverride;
    CriBool complete;      // set by the test to finish pending reads
    CriSint32 numCreated;  // loaders made so far
    CriSint32 numLive;     // loaders not yet destroyed
};
CriAuFileLoader* criAuFileLoader_CreateOnMemory(void* user,
                                                CriHeap heap);  // user: CriAuMemoryFiles*
