// Binders: a binder holds binds (directories or CPK archives) and looks files
// up in them, in bind order. Without a binder, paths name files below the
// data root.
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/cri/cri_fs_internal.h"

// Maps paths and ids to places in host files through binders. The records sit in gBinds, which
// owns them, while a binder lists only their ids in search order; criFsBind_New enters a bind in
// both and releaseBind takes it out of both. Look-ups use only binds whose status is complete: a
// directory bind is settled when it is made, an archive may need calls of criFs_ExecuteServer
// first.
struct CriFsBinderObj {
    std::vector<CriFsBindId> binds;
};

namespace {
std::map<CriFsBindId, std::unique_ptr<CriFsBindObj>> gBinds;
CriFsBindId gNextBindId = 1;

// Host entry of path below root: a regular file, or a directory when asked.
bool resolveKind(const std::string& root, const CriChar8* path, bool directory, std::string* host,
                 CriSint64* size) {
    if (!criFsPath_Resolve(root, path, host)) {
        return false;
    }
    struct stat info;
    if (::stat(host->c_str(), &info) != 0) {
        return false;
    }
    // The kind must match, so a file look-up passes over a directory of the same name and goes on
    // to the next bind.
    if (directory ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) {
        return false;
    }
    *size = static_cast<CriSint64>(info.st_size);
    return true;
}

bool locate(CriFsBinderHn binder, const CriChar8* path, bool directory,
            CriFsFileLocation* location) {
    location->offset = 0;
    if (binder == nullptr) {
        return resolveKind("", path, directory, &location->hostPath, &location->size);
    }
    for (CriFsBindId id : binder->binds) {
        CriFsBindObj* bind = criFsBind_Find(id);
        // Binds still being analysed or in error are passed over, not waited for. If two archives
        // hold a file and the first is not ready, the second's copy is found.
        if (bind == nullptr || bind->status != CRIFSBINDER_STATUS_COMPLETE) {
            continue;
        }
        if (bind->kind == CRIFS_BIND_DIRECTORY) {
            if (resolveKind(bind->hostPath, path, directory, &location->hostPath,
                            &location->size)) {
                return true;
            }
        } else if (!directory && criFsCpk_Locate(bind, path, location)) {
            return true;
        }
    }
    return false;
}

void releaseBind(CriFsBindId id) {
    auto it = gBinds.find(id);
    if (it == gBinds.end()) {
        return;
    }
    CriFsBindObj* bind = it->second.get();
    // The archive's state goes first: criFsCpk_Release reaches it through the record, which the
    // erase at the end destroys.
    if (bind->kind == CRIFS_BIND_CPK) {
        criFsCpk_Release(bind);
    }
    if (bind->binder != nullptr) {
        auto& list = bind->binder->binds;
        // Removing by shifting keeps the order of the other ids, and with it the search order.
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
    }
    gBinds.erase(it);
}
}  // namespace

CriFsBindObj* criFsBind_New(CriFsBinderHn binder, CriFsBindKind kind) {
    auto bind = std::make_unique<CriFsBindObj>();
    bind->id = gNextBindId++;
    if (gNextBindId == 0) {
        gNextBindId = 1;  // 0 never names a bind
    }
    bind->binder = binder;
    bind->kind = kind;
    // Taken before the move empties the pointer; the record itself stays where it is until
    // releaseBind erases it.
    CriFsBindObj* record = bind.get();
    gBinds[record->id] = std::move(bind);
    binder->binds.push_back(record->id);
    return record;
}

CriFsBindObj* criFsBind_Find(CriFsBindId id) {
    auto it = gBinds.find(id);
    return it == gBinds.end() ? nullptr : it->second.get();
}

bool criFsBinder_Locate(CriFsBinderHn binder, const CriChar8* path, CriFsFileLocation* location) {
    return path != nullptr && locate(binder, path, false, location);
}

// The archives are asked for the id in bind order, so when two hold id 5 the one bound first
// answers.
bool criFsBinder_LocateById(CriFsBinderHn binder, CriSint32 id, CriFsFileLocation* location) {
    if (binder == nullptr) {
        return false;  // ids exist only inside bound archives
    }
    for (CriFsBindId bindId : binder->binds) {
        CriFsBindObj* bind = criFsBind_Find(bindId);
        if (bind != nullptr && bind->status == CRIFSBINDER_STATUS_COMPLETE &&
            bind->kind == CRIFS_BIND_CPK && criFsCpk_LocateById(bind, id, location)) {
            return true;
        }
    }
    return false;
}

void criFsBinder_ReportMissingOnce(const CriChar8* what, const CriChar8* path) {
    const std::string message = std::string("Binder: no ") + what + " \"" + path + "\".";
    static std::set<std::string> reported;
    // The whole message is the key: the same path missing as a directory and as an archive is
    // reported once for each.
    if (reported.insert(message).second) {
        criErr_Notify(message.c_str(), 0, 0);
    }
}

void criFsBinder_ReleaseAll() {
    // Each release erases an entry of the map, so the loop takes the first one afresh instead of
    // holding an iterator.
    while (!gBinds.empty()) {
        releaseBind(gBinds.begin()->first);
    }
}

CriError criFs_ExecuteServer() {
    if (!criFs_IsInitialized()) {
        return CRIERR_NOT_INITIALIZED;
    }
    // Collected first, so that no archive is stepped while gBinds is being walked. A failed
    // archive shows in its bind's status, not in the result here.
    std::vector<CriFsBindObj*> analysing;
    for (auto& entry : gBinds) {
        if (entry.second->status == CRIFSBINDER_STATUS_ANALYZE &&
            entry.second->kind == CRIFS_BIND_CPK) {
            analysing.push_back(entry.second.get());
        }
    }
    for (CriFsBindObj* bind : analysing) {
        criFsCpk_Step(bind);
    }
    return CRIERR_OK;
}

CriError criFsBinder_Create(CriFsBinderHn* binder) {
    if (binder == nullptr) {
        return CRIERR_INVALID_PARAMETER;
    }
    *binder = new CriFsBinderObj;
    return CRIERR_OK;
}

CriError criFsBinder_Destroy(CriFsBinderHn binder) {
    if (binder == nullptr) {
        return CRIERR_INVALID_PARAMETER;
    }
    // releaseBind also drops the id from this list, which ends the loop; that relies on each
    // listed id having a record in gBinds.
    while (!binder->binds.empty()) {
        releaseBind(binder->binds.back());
    }
    delete binder;
    return CRIERR_OK;
}

// A file that is not found is no error: the call returns CRIERR_OK and a size of -1.
CriError criFsBinder_GetFileSize(CriFsBinderHn binder, const CriChar8* path, CriSint64* size) {
    if (path == nullptr || size == nullptr) {
        return CRIERR_INVALID_PARAMETER;
    }
    CriFsFileLocation location;
    *size = criFsBinder_Locate(binder, path, &location) ? location.size : -1;
    return CRIERR_OK;
}

CriError criFsBinder_GetFileSizeById(CriFsBinderHn binder, CriSint32 id, CriSint64* size) {
    if (size == nullptr) {
        return CRIERR_INVALID_PARAMETER;
    }
    CriFsFileLocation location;
    *size = criFsBinder_LocateById(binder, id, &location) ? location.size : -1;
    return CRIERR_OK;
}

CriError criFsBinder_GetWorkSizeBindDirectory(CriFsBinderHn /*source*/, const CriChar8* path,
                                              CriSint32* workSize) {
    if (path == nullptr || workSize == nullptr) {
        return CRIERR_INVALID_PARAMETER;
    }
    *workSize = 64;
    return CRIERR_OK;
}

// A directory bind keeps nothing in the caller's work area.
CriError criFsBinder_BindDirectory(CriFsBinderHn binder, CriFsBinderHn source, const CriChar8* path,
                                   void* /*work*/, CriSint32 /*workSize*/, CriFsBindId* id) {
    if (id != nullptr) {
        *id = 0;
    }
    if (binder == nullptr || path == nullptr || id == nullptr) {
        return CRIERR_INVALID_PARAMETER;
    }
    // The bind is made before the search, so a missing directory still yields an id, with an error
    // status. The caller learns of it from criFsBinder_GetStatus, and the record stays until it is
    // released.
    CriFsBindObj* bind = criFsBind_New(binder, CRIFS_BIND_DIRECTORY);
    CriFsFileLocation location;
    if (locate(source, path, true, &location)) {
        bind->hostPath = location.hostPath;
        bind->status = CRIFSBINDER_STATUS_COMPLETE;
    } else {
        criFsBinder_ReportMissingOnce("directory", path);
        bind->status = CRIFSBINDER_STATUS_ERROR;
    }
    *id = bind->id;
    return CRIERR_OK;
}

CriError criFsBinder_GetStatus(CriFsBindId id, CriFsBinderStatus* status) {
    if (status == nullptr) {
        return CRIERR_INVALID_PARAMETER;
    }
    // An id that is unknown or already released reads as no bind, not as a failed call.
    const CriFsBindObj* bind = criFsBind_Find(id);
    *status = bind ? bind->status : CRIFSBINDER_STATUS_NONE;
    return CRIERR_OK;
}

CriError criFsBinder_Unbind(CriFsBindId id) {
    if (criFsBind_Find(id) == nullptr) {
        return CRIERR_INVALID_PARAMETER;
    }
    releaseBind(id);
    return CRIERR_OK;
}
