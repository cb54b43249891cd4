// The file loaders the cue sheets read their CSB files with. The kit makes
// them: it installs a creation callback (platform/cri/cri_loader_factory.h
// has the kit's factories), and the cue sheet asks for a loader per load.
#pragma once

#include "library/cri_formats/cri_kit.h"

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
