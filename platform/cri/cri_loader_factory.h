// The kit's file loaders for the cue sheets (the interface is the readers',
// library/cri_formats/cri_au_loader.h): one factory over the kit's
// file-system loader, and one that serves files held in memory with scripted
// answers, for tests. Install one with criAuFileLoader_SetCreationCallback.
#pragma once

#include "library/cri_formats/cri_au_loader.h"
#include "platform/cri/cri.h"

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
