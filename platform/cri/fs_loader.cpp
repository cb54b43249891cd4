// Loaders: each load is queued to the kit's worker thread, which reads the
// file in pieces so that a stop takes effect between two pieces.
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/cri/cri_fs_internal.h"

struct CriFsLoaderObj {
    CriFsLoaderStatus status = CRIFSLOADER_STATUS_STOP;
    CriFsFileLocation location;
    char* buffer = nullptr;
    CriSint64 count = 0;   // bytes to read
    CriSint64 loaded = 0;  // bytes read by the last completed load
    bool queued = false;
    bool running = false;
    bool cancel = false;
};

namespace {
constexpr CriSint64 kPiece = 256 * 1024;

// Made once and never destroyed: an exit from any thread may meet the worker
// still waiting or reading, and the process's clean-up must neither destroy a
// running thread's object (which aborts) nor what the worker waits on.
std::mutex& gLock = *new std::mutex;
std::condition_variable& gWake = *new std::condition_variable;
std::condition_variable& gDone = *new std::condition_variable;
std::deque<CriFsLoaderObj*>& gQueue = *new std::deque<CriFsLoaderObj*>;
std::thread& gWorker = *new std::thread;
bool gQuit = false;
bool gRunning = false;

// Reads the job through the open file of its archive, or through the file
// opened for it; returns the bytes read, or -1 on an error or a stop.
CriSint64 readJob(CriFsLoaderObj* loader, CriFsHostFileRef file) {
    if (!file) {
        file = criFsHostFile_Open(loader->location.hostPath);
    }
    if (!file) {
        return -1;
    }
    CriSint64 done = 0;
    bool failed = false;
    while (done < loader->count) {
        {
            std::lock_guard<std::mutex> guard(gLock);
            if (loader->cancel) {
                failed = true;
                break;
            }
        }
        const CriSint64 piece = std::min(kPiece, loader->count - done);
        const ssize_t got = ::pread(file->fd, loader->buffer + done, static_cast<size_t>(piece),
                                    static_cast<off_t>(loader->location.offset + done));
        if (got <= 0) {
            failed = true;  // an error, or the file shrank under us
            break;
        }
        done += got;
    }
    return failed ? -1 : done;
}

void workerMain() {
    pthread_setname_np(pthread_self(), "cri fs loader");
    std::unique_lock<std::mutex> lock(gLock);
    for (;;) {
        gWake.wait(lock, [] { return gQuit || !gQueue.empty(); });
        if (gQuit) {
            return;
        }
        CriFsLoaderObj* loader = gQueue.front();
        gQueue.pop_front();
        loader->queued = false;
        loader->running = true;
        // The job holds the file until its read ends: an unbind meanwhile
        // does not close it under the read, and nothing keeps it after.
        CriFsHostFileRef file = std::move(loader->location.file);
        lock.unlock();
        const CriSint64 result = readJob(loader, std::move(file));
        lock.lock();
        loader->running = false;
        if (loader->cancel) {
            loader->status = CRIFSLOADER_STATUS_STOP;
        } else if (result < 0) {
            loader->status = CRIFSLOADER_STATUS_ERROR;
        } else {
            loader->loaded = result;
            loader->status = CRIFSLOADER_STATUS_COMPLETE;
        }
        loader->cancel = false;
        gDone.notify_all();
    }
}

// Under gLock: takes the loader out of the queue or waits for the worker to
// leave it.
void stopLocked(std::unique_lock<std::mutex>& lock, CriFsLoaderObj* loader) {
    if (loader->queued) {
        gQueue.erase(std::find(gQueue.begin(), gQueue.end(), loader));
        loader->queued = false;
        loader->location.file.reset();  // a stopped load keeps no archive open
    }
    if (loader->running) {
        loader->cancel = true;
        gDone.wait(lock, [loader] { return !loader->running; });
    }
    loader->cancel = false;
    loader->status = CRIFSLOADER_STATUS_STOP;
}

CriError startLoad(CriFsLoaderObj* loader, bool found, CriFsFileLocation&& location,
                   CriSint64 offset, CriSint64 size, void* buffer, CriSint64 bufferSize) {
    std::unique_lock<std::mutex> lock(gLock);
    if (loader->status == CRIFSLOADER_STATUS_LOADING) {
        criErr_Notify("Loader: a load is already running.", 0, 0);
        return CRIERR_NG;
    }
    loader->loaded = 0;
    if (!found || offset < 0 || offset > location.size || size < 0 || bufferSize < 0 ||
        buffer == nullptr) {
        loader->status = CRIFSLOADER_STATUS_ERROR;
        return CRIERR_OK;
    }
    loader->count = std::min({size, bufferSize, location.size - offset});
    location.offset += offset;
    loader->location = std::move(location);
    loader->buffer = static_cast<char*>(buffer);
    loader->status = CRIFSLOADER_STATUS_LOADING;
    loader->queued = true;
    gQueue.push_back(loader);
    gWake.notify_one();
    return CRIERR_OK;
}
}  // namespace

void criFsLoader_StartWorker() {
    std::lock_guard<std::mutex> guard(gLock);
    if (gRunning) {
        return;
    }
    gQuit = false;
    gRunning = true;
    gWorker = std::thread(workerMain);
}

void criFsLoader_StopWorker() {
    {
        std::unique_lock<std::mutex> lock(gLock);
        if (!gRunning) {
            return;
        }
        // Loads still queued end stopped; a running one finishes first.
        for (CriFsLoaderObj* loader : gQueue) {
            loader->queued = false;
            loader->status = CRIFSLOADER_STATUS_STOP;
            loader->location.file.reset();
        }
        gQueue.clear();
        gQuit = true;
    }
    gWake.notify_all();
    gWorker.join();
    std::lock_guard<std::mutex> guard(gLock);
    gRunning = false;
}

CriError criFsLoader_Create(CriFsLoaderHn* loader) {
    if (loader == nullptr) {
        return CRIERR_INVALID_PARAMETER;
    }
    *loader = nullptr;
    if (!criFs_IsInitialized()) {
        criErr_Notify("Loader: the file system is not initialised.", 0, 0);
        return CRIERR_NOT_INITIALIZED;
    }
    *loader = new CriFsLoaderObj;
    return CRIERR_OK;
}

CriError criFsLoader_Destroy(CriFsLoaderHn loader) {
    if (loader == nullptr) {
        return CRIERR_INVALID_PARAMETER;
    }
    {
        std::unique_lock<std::mutex> lock(gLock);
        stopLocked(lock, loader);
    }
    delete loader;
    return CRIERR_OK;
}

CriError criFsLoader_Load(CriFsLoaderHn loader, CriFsBinderHn binder, const CriChar8* path,
                          CriSint64 offset, CriSint64 size, void* buffer, CriSint64 bufferSize) {
    if (loader == nullptr || path == nullptr) {
        return CRIERR_INVALID_PARAMETER;
    }
    CriFsFileLocation location;
    const bool found = criFsBinder_Locate(binder, path, &location);
    return startLoad(loader, found, std::move(location), offset, size, buffer, bufferSize);
}

CriError criFsLoader_LoadById(CriFsLoaderHn loader, CriFsBinderHn binder, CriSint32 id,
                              CriSint64 offset, CriSint64 size, void* buffer,
                              CriSint64 bufferSize) {
    if (loader == nullptr) {
        return CRIERR_INVALID_PARAMETER;
    }
    CriFsFileLocation location;
    const bool found = criFsBinder_LocateById(binder, id, &location);
    return startLoad(loader, found, std::move(location), offset, size, buffer, bufferSize);
}

CriError criFsLoader_LoadLocation(CriFsLoaderHn loader, const CriFsFileLocation& location,
                                  CriSint64 offset, CriSint64 size, void* buffer,
                                  CriSint64 bufferSize) {
    if (loader == nullptr) {
        return CRIERR_INVALID_PARAMETER;
    }
    return startLoad(loader, true, CriFsFileLocation(location), offset, size, buffer, bufferSize);
}

CriError criFsLoader_GetStatus(CriFsLoaderHn loader, CriFsLoaderStatus* status) {
    if (loader == nullptr || status == nullptr) {
        return CRIERR_INVALID_PARAMETER;
    }
    std::lock_guard<std::mutex> guard(gLock);
    *status = loader->status;
    return CRIERR_OK;
}

CriError criFsLoader_GetLoadedSize(CriFsLoaderHn loader, CriSint64* size) {
    if (loader == nullptr || size == nullptr) {
        return CRIERR_INVALID_PARAMETER;
    }
    std::lock_guard<std::mutex> guard(gLock);
    *size = loader->loaded;
    return CRIERR_OK;
}

CriError criFsLoader_Stop(CriFsLoaderHn loader) {
    if (loader == nullptr) {
        return CRIERR_INVALID_PARAMETER;
    }
    std::unique_lock<std::mutex> lock(gLock);
    stopLocked(lock, loader);
    return CRIERR_OK;
}
