// The kit's file system: files relative to the data root (the working
// directory), binders over directories and CPK archives, and asynchronous
// loaders whose reads run on the kit's worker thread.
//
// Paths: '\\' is read as '/', and a path that does not exist in exact case
// is looked up case-insensitively, one component at a time.
#pragma once

// Included from platform/cri/cri.h.

// Configuration, in the kit's field order.
struct CriFsConfig {
    CriSint32 threadModel;
    CriSint32 numBinders;
    CriSint32 numLoaders;
    CriSint32 numGroupLoaders;
    CriSint32 numFileHandles;
    CriSint32 numInstallers;
    CriSint32 maxBinds;
    CriSint32 maxFiles;
    CriSint32 maxPath;
};

CriError criFs_CalculateWorkSize(const CriFsConfig* config, CriSint32* workSize);
CriError criFs_Initialize(const CriFsConfig* config, void* work, CriSint32 workSize);
CriError criFs_Finalize();
CriBool criFs_IsInitialized();
// The server step: advances binds that are being analysed.
CriError criFs_ExecuteServer();

// Resolves a data-root path to the host file it names (separators converted,
// case-insensitive fallback). CRI_FALSE when nothing matches or out is short.
CriBool criFs_ResolvePath(const CriChar8* path, CriChar8* out, CriSint32 outSize);

typedef struct CriFsLoaderObj* CriFsLoaderHn;
typedef CriUint32 CriFsBindId;

enum CriFsLoaderStatus {
    CRIFSLOADER_STATUS_STOP = 0,
    CRIFSLOADER_STATUS_LOADING = 1,
    CRIFSLOADER_STATUS_COMPLETE = 2,
    CRIFSLOADER_STATUS_ERROR = 3,
};

CriError criFsLoader_Create(CriFsLoaderHn* loader);
CriError criFsLoader_Destroy(CriFsLoaderHn loader);
// Starts reading size bytes (at most bufferSize; less at the end of the file)
// from offset of the file named by path, through binder (null: the data root).
CriError criFsLoader_Load(CriFsLoaderHn loader, CriFsBinderHn binder, const CriChar8* path,
                          CriSint64 offset, CriSint64 size, void* buffer, CriSint64 bufferSize);
CriError criFsLoader_LoadById(CriFsLoaderHn loader, CriFsBinderHn binder, CriSint32 id,
                              CriSint64 offset, CriSint64 size, void* buffer, CriSint64 bufferSize);
CriError criFsLoader_GetStatus(CriFsLoaderHn loader, CriFsLoaderStatus* status);
// Bytes read by the last load that completed.
CriError criFsLoader_GetLoadedSize(CriFsLoaderHn loader, CriSint64* size);
// Stops a load; when it returns the worker no longer writes the buffer.
CriError criFsLoader_Stop(CriFsLoaderHn loader);

enum CriFsBinderStatus {
    CRIFSBINDER_STATUS_NONE = 0,
    CRIFSBINDER_STATUS_ANALYZE = 1,
    CRIFSBINDER_STATUS_COMPLETE = 2,
    CRIFSBINDER_STATUS_ERROR = 3,
};

CriError criFsBinder_Create(CriFsBinderHn* binder);
CriError criFsBinder_Destroy(CriFsBinderHn binder);
// File size through binder (null: the data root); -1 when the file is missing.
CriError criFsBinder_GetFileSize(CriFsBinderHn binder, const CriChar8* path, CriSint64* size);
CriError criFsBinder_GetFileSizeById(CriFsBinderHn binder, CriSint32 id, CriSint64* size);
// CPK archives (platform/cri/fs_cpk_bind.cpp).
CriError CriFsBinder_GetWorkSizeBindCpk(CriFsBinderHn source, const CriChar8* path,
                                        CriSint32* workSize);
CriError criFsBinder_BindCpk(CriFsBinderHn binder, CriFsBinderHn source, const CriChar8* path,
                             void* work, CriSint32 workSize, CriFsBindId* id);
// Directories: files are then looked up below the bound directory.
CriError criFsBinder_GetWorkSizeBindDirectory(CriFsBinderHn source, const CriChar8* path,
                                              CriSint32* workSize);
CriError criFsBinder_BindDirectory(CriFsBinderHn binder, CriFsBinderHn source, const CriChar8* path,
                                   void* work, CriSint32 workSize, CriFsBindId* id);
CriError criFsBinder_GetStatus(CriFsBindId id, CriFsBinderStatus* status);
CriError criFsBinder_Unbind(CriFsBindId id);
