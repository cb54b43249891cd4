// Inside the kit's file system: bind records and where a file lies on the
// host. Shared by the binder, the loaders and the CPK binding.
#pragma once

#include <memory>
#include <string>

#include "platform/cri/cri.h"

// A host file kept open for positioned reads (pread: no shared file offset),
// so any thread may read through it. A bound archive opens its file once and
// shares it with the reads in flight; the last holder closes it.
struct CriFsHostFile {
    const int fd;
    explicit CriFsHostFile(int openFd) : fd(openFd) {}
    CriFsHostFile(const CriFsHostFile&) = delete;
    CriFsHostFile& operator=(const CriFsHostFile&) = delete;
    ~CriFsHostFile();
};
using CriFsHostFileRef = std::shared_ptr<const CriFsHostFile>;

// Opens a host file for reading: null when it cannot be opened. Every open
// of the file system goes through here (tests count them).
CriFsHostFileRef criFsHostFile_Open(const std::string& hostPath);

// A file's place on the host: a host path and a byte range in it; inside a
// bound archive also the archive's open file, which reads then go through.
struct CriFsFileLocation {
    std::string hostPath;
    CriSint64 offset = 0;
    CriSint64 size = 0;
    CriFsHostFileRef file;
};

enum CriFsBindKind {
    CRIFS_BIND_DIRECTORY = 0,
    CRIFS_BIND_CPK = 1,
};

struct CriFsBindObj {
    CriFsBindId id = 0;
    CriFsBinderObj* binder = nullptr;
    CriFsBindKind kind = CRIFS_BIND_DIRECTORY;
    CriFsBinderStatus status = CRIFSBINDER_STATUS_NONE;
    std::string hostPath;     // the bound directory, or the archive's host file
    void* archive = nullptr;  // the CPK reader's state, owned by the CPK binding
};

// Bind records (all on the caller's thread; the kit is driven from one thread).
CriFsBindObj* criFsBind_New(CriFsBinderHn binder, CriFsBindKind kind);
CriFsBindObj* criFsBind_Find(CriFsBindId id);

// Where path lies through binder (null: the data root).
bool criFsBinder_Locate(CriFsBinderHn binder, const CriChar8* path, CriFsFileLocation* location);
bool criFsBinder_LocateById(CriFsBinderHn binder, CriSint32 id, CriFsFileLocation* location);
// Callers retry a failed bind: says "Binder: no <what> "<path>"." once for each what and path.
void criFsBinder_ReportMissingOnce(const CriChar8* what, const CriChar8* path);
// Drops every bind (when the file system is finalised).
void criFsBinder_ReleaseAll();

// The CPK binding's side of a bind (fs_cpk_bind.cpp).
void criFsCpk_Step(CriFsBindObj* bind);
bool criFsCpk_Locate(CriFsBindObj* bind, const CriChar8* path, CriFsFileLocation* location);
bool criFsCpk_LocateById(CriFsBindObj* bind, CriSint32 id, CriFsFileLocation* location);
void criFsCpk_Release(CriFsBindObj* bind);

// Path resolution relative to a host directory (empty: the data root).
bool criFsPath_Resolve(const std::string& root, const CriChar8* path, std::string* hostPath);

// A load of an already located file, as criFsLoader_Load starts it after the look-up.
CriError criFsLoader_LoadLocation(CriFsLoaderHn loader, const CriFsFileLocation& location,
                                  CriSint64 offset, CriSint64 size, void* buffer,
                                  CriSint64 bufferSize);

// The worker thread of the loaders.
void criFsLoader_StartWorker();
void criFsLoader_StopWorker();
