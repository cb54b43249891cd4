#include "game/system/core/qo_storage.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "library/morwell/source/library/ky_task.h"
#include "platform/win32/windows.h"

QO_STORAGE_STATUS qoStorageStatus;

namespace {

// Linux paths may be as long as PATH_MAX; every name here fits in one such buffer.
constexpr size_t NAME_SIZE = PATH_MAX;
constexpr const char SAVE_SUFFIX[] = "_save.dat";
constexpr const char TEMP_SUFFIX[] = ".tmp";
constexpr const char EXE_EXTENSION[] = ".exe";
constexpr size_t EXE_LENGTH = sizeof(EXE_EXTENSION) - 1;
constexpr size_t BLOCK_SIZE = sizeof(GS_SAVE_DATA);

std::atomic<const QO_STORAGE_TEST_HOOKS*> testHooks{nullptr};

QO_STORAGE_STATUS& s = qoStorageStatus;

void clearRecord() {
    s.initialised = 0;
    s.operation = QO_STORAGE_IDLE;
    s.status = QO_STORAGE_OK;
    s.saveDone = 0;
    s.saveSource = nullptr;
    s.saveSize = 0;
    s.loadDone = 0;
    s.loadTarget = nullptr;
    s.loadSize = 0;
    s.workerAlive = 0;
    s.worker = KY_THREAD{};
    s.pollTask = nullptr;
}

// Sets status to code when it is 0 or 5, so that an earlier error stays;
// returns the status as it was. Both threads come here.
int32_t markStatus(int32_t code) {
    int32_t prior = s.status.load();
    while ((prior == QO_STORAGE_OK || prior == QO_STORAGE_BUSY) &&
           !s.status.compare_exchange_weak(prior, code)) {
    }
    return prior;
}

int32_t failureOf(int32_t operation) {
    return operation == QO_STORAGE_SAVING ? QO_STORAGE_SAVE_FAILED : QO_STORAGE_LOAD_FAILED;
}

void pauseAt(int point) {
    const QO_STORAGE_TEST_HOOKS* hooks = testHooks.load();
    if (hooks != nullptr && hooks->pause != nullptr)
        hooks->pause(point);
}

// The program's path; 0 when it cannot be read or does not fit.
int programPath(char* out, size_t size) {
    const QO_STORAGE_TEST_HOOKS* hooks = testHooks.load();
    if (hooks != nullptr && hooks->programPath != nullptr) {
        const int n = std::snprintf(out, size, "%s", hooks->programPath);
        return n > 0 && static_cast<size_t>(n) < size;
    }
    const DWORD n = GetModuleFileNameA(nullptr, out, static_cast<DWORD>(size));
    return n > 0 && n < size;
}

// Repeats a read or a write until size bytes are through; false at an error
// or when the file gives no more.
template <typename Step>
bool transferAll(size_t size, Step step) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = step(done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
    return transferAll(size, [&](size_t at, size_t n) { return write(fd, data + at, n); });
}

bool readAll(int fd, uint8_t* data, size_t size) {
    return transferAll(size, [&](size_t at, size_t n) { return read(fd, data + at, n); });
}

// Makes the rename itself durable.
bool syncFolderOf(const char* fileName) {
    char folder[NAME_SIZE];
    std::snprintf(folder, sizeof(folder), "%s", fileName);
    char* slash = std::strrchr(folder, '/');
    if (slash == nullptr)
        std::strcpy(folder, ".");
    else
        slash[slash == folder ? 1 : 0] = '\0';
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const int result = fsync(fd);
    const int error = errno;
    close(fd);
    // Some file systems cannot sync a folder at all; the rename stands there.
    return result == 0 || error == EINVAL;
}

// Writes a temporary file beside the save, syncs it and renames it over the
// save. On any failure the temporary file goes and the old save stays.
bool saveFile(const char* fileName, const uint8_t* data, size_t size) {
    char temp[NAME_SIZE];
    const int length = std::snprintf(temp, sizeof(temp), "%s%s", fileName, TEMP_SUFFIX);
    if (length < 0 || static_cast<size_t>(length) >= sizeof(temp)) {
        std::fprintf(stderr, "qoStorage: save file name too long: %s\n", fileName);
        return false;
    }
    const int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        std::fprintf(stderr, "qoStorage: cannot create %s: %s\n", temp, std::strerror(errno));
        return false;
    }
    const size_t half = size / 2;
    bool ok = writeAll(fd, data, half);
    if (ok)
        pauseAt(QO_STORAGE_PAUSE_HALF_WRITTEN);
    ok = ok && writeAll(fd, data + half, size - half) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok)
        pauseAt(QO_STORAGE_PAUSE_BEFORE_RENAME);
    if (ok && rename(temp, fileName) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        std::fprintf(stderr, "qoStorage: cannot write %s: %s\n", fileName, std::strerror(error));
        unlink(temp);
        return false;
    }
    if (!syncFolderOf(fileName)) {
        std::fprintf(stderr, "qoStorage: cannot sync the folder of %s: %s\n", fileName,
                     std::strerror(errno));
        return false;
    }
    return true;
}

// Reads a file of exactly size bytes.
bool loadFile(const char* fileName, uint8_t* data, size_t size) {
    const int fd = open(fileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "qoStorage: cannot open %s: %s\n", fileName, std::strerror(errno));
        return false;
    }
    struct stat info;
    bool ok =
        fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == static_cast<off_t>(size);
    if (!ok) {
        std::fprintf(stderr, "qoStorage: %s is not a save file of %zu bytes\n", fileName, size);
    } else {
        pauseAt(QO_STORAGE_PAUSE_SIZE_CHECKED);
        ok = readAll(fd, data, size);
        if (!ok)
            std::fprintf(stderr, "qoStorage: cannot read all of %s\n", fileName);
    }
    close(fd);
    return ok;
}

DWORD storageWorker(KY_THREAD* thread) {
    const int32_t operation = thread->userValue;
    char fileName[NAME_SIZE];
    bool ok = qoStorageGetFileName(fileName, sizeof(fileName)) != 0;
    if (!ok)
        std::fprintf(stderr, "qoStorage: the program path gives no save file name\n");
    if (operation == QO_STORAGE_SAVING) {
        ok = ok && saveFile(fileName, reinterpret_cast<const uint8_t*>(s.saveSource),
                            static_cast<size_t>(s.saveSize));
        if (ok)
            s.saveDone = 1;
    } else {
        ok = ok && loadFile(fileName, reinterpret_cast<uint8_t*>(&s.loadBuffer),
                            static_cast<size_t>(s.loadSize));
        if (ok)
            s.loadDone = 1;
    }
    if (!ok)
        markStatus(failureOf(operation));
    return 0;
}

// Back to idle; a finished load hands its buffer to the caller here, on the main thread.
void endOperation() {
    if (s.operation == QO_STORAGE_LOADING && s.loadDone && s.loadTarget != nullptr)
        *s.loadTarget = s.loadBuffer;
    if (s.pollTask != nullptr)
        kyTaskKill(s.pollTask);
    s.pollTask = nullptr;
    s.workerAlive = 0;
    s.saveSource = nullptr;
    s.saveSize = 0;
    s.loadTarget = nullptr;
    s.loadSize = 0;
    s.operation = QO_STORAGE_IDLE;
}

void qoStoragePoll(KY_TCB*) {
    if (!kyThreadIsFinished(&s.worker))
        return;
    kyThreadRelease(&s.worker);
    endOperation();
}

// A refused request is marked busy; the status as it was is returned.
int32_t refuse() { return markStatus(QO_STORAGE_BUSY); }

// The polling task comes first: a worker is only started when something will watch it.
int32_t start(int32_t operation, const char* name) {
    const int32_t failure = failureOf(operation);
    if (!s.initialised) {
        std::fprintf(stderr, "qoStorage: %s before qoStorageInit\n", name);
        endOperation();
        markStatus(failure);
        return s.status.load();
    }
    s.operation = operation;
    s.workerAlive = 1;
    KY_TASK_LIST* list = kyTaskGetMainList();
    s.pollTask =
        list != nullptr ? kyTaskCreate(list, qoStoragePoll, nullptr, 0, 0, 0, name) : nullptr;
    const QO_STORAGE_TEST_HOOKS* hooks = testHooks.load();
    const bool refused = hooks != nullptr && hooks->failThreadCreate;
    s.worker = KY_THREAD{};
    // Stack size 0: the platform's default, which the file calls need.
    if (s.pollTask == nullptr || refused ||
        kyThreadCreate(&s.worker, storageWorker, operation, 0, THREAD_PRIORITY_NORMAL, 0, name) ==
            0) {
        std::fprintf(stderr, "qoStorage: %s could not start\n", name);
        endOperation();
        markStatus(failure);
        return s.status.load();
    }
    return QO_STORAGE_OK;
}

}  // namespace

void qoStorageInit() {
    if (s.initialised)
        return;
    clearRecord();
    s.initialised = 1;
}

void qoStorageExit() {
    if (!s.initialised)
        return;
    if (s.workerAlive) {
        kyThreadRequestStop(&s.worker);
        kyThreadJoin(&s.worker);
        kyThreadRelease(&s.worker);
    }
    // The worker's results die with the record: nothing is copied to the caller.
    s.loadDone = 0;
    endOperation();
    clearRecord();
}

int32_t qoStorage::Save(const GS_SAVE_DATA* block) {
    if (s.operation != QO_STORAGE_IDLE)
        return refuse();
    s.saveDone = 0;
    s.saveCopy = *block;
    s.saveSource = &s.saveCopy;
    s.saveSize = static_cast<int32_t>(BLOCK_SIZE);
    return start(QO_STORAGE_SAVING, "qoStorage::Save");
}

int32_t qoStorage::Load(GS_SAVE_DATA* block) {
    if (s.operation != QO_STORAGE_IDLE)
        return refuse();
    s.loadDone = 0;
    s.loadTarget = block;
    s.loadSize = static_cast<int32_t>(BLOCK_SIZE);
    return start(QO_STORAGE_LOADING, "qoStorage::Load");
}

int qoStorageMakeFileName(const char* programPath, char* out, size_t size) {
    size_t length = std::strlen(programPath);
    if (length == 0)
        return 0;
    if (length >= EXE_LENGTH && strcasecmp(programPath + length - EXE_LENGTH, EXE_EXTENSION) == 0)
        length -= EXE_LENGTH;
    const int n =
        std::snprintf(out, size, "%.*s%s", static_cast<int>(length), programPath, SAVE_SUFFIX);
    return n > 0 && static_cast<size_t>(n) < size;
}

int qoStorageGetFileName(char* out, size_t size) {
    char path[NAME_SIZE];
    if (!programPath(path, sizeof(path)))
        return 0;
    return qoStorageMakeFileName(path, out, size);
}

void qoStorageSetTestHooks(const QO_STORAGE_TEST_HOOKS* hooks) { testHooks = hooks; }
