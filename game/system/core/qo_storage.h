// Save storage: writes the save block to its file beside the program and reads
// it back on a worker thread, watched by a task on the main thread, so that no
// frame waits on the disk. One operation (save or load) runs at a time.
//
// A save writes a temporary file in the same folder, syncs it and renames it
// over the save, so the old save survives a crash at any point. A save copies
// the block when it is requested; a load reads into a private buffer that the
// main thread copies into the caller's block only when a whole file was read.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "game/include/gs_save_data.h"
#include "library/morwell/source/library/ky_thread.h"

struct KY_TCB;

// qoStorageStatus.operation
enum : int32_t {
    QO_STORAGE_IDLE = 0,
    QO_STORAGE_SAVING = 1,
    QO_STORAGE_LOADING = 2,
};

// qoStorageStatus.status
enum : int32_t {
    QO_STORAGE_OK = 0,
    QO_STORAGE_LOAD_FAILED = 1,
    QO_STORAGE_SAVE_FAILED = 2,
    QO_STORAGE_BUSY = 5,  // a request came while an operation ran
};

// The worker writes status and the done flags while the main thread reads
// them (and may mark status busy), so those are atomic. The other fields
// belong to the main thread; the worker reads the buffers and sizes set
// before it was created.
struct QO_STORAGE_STATUS {
    int32_t initialised;  // 1 between qoStorageInit and qoStorageExit
    int32_t operation;    // QO_STORAGE_IDLE, _SAVING or _LOADING
    std::atomic<int32_t> status;
    std::atomic<int32_t> saveDone;   // 1 when the last save replaced the file
    const GS_SAVE_DATA* saveSource;  // the copy being written
    int32_t saveSize;
    std::atomic<int32_t> loadDone;  // 1 when the last load read a whole file
    GS_SAVE_DATA* loadTarget;       // the caller's block, filled when the load ends
    int32_t loadSize;
    int32_t workerAlive;  // 1 while a worker thread exists
    KY_THREAD worker;
    KY_TCB* pollTask;         // "qoStorage::Save" or "qoStorage::Load"
    GS_SAVE_DATA saveCopy;    // the block as it was at the save request
    GS_SAVE_DATA loadBuffer;  // what the worker read
};

extern QO_STORAGE_STATUS qoStorageStatus;

// Once: clears the record and marks it initialised; a second call does nothing.
void qoStorageInit();
// Kills the polling task, waits for a running worker and clears the record.
void qoStorageExit();

namespace qoStorage {
// Start a save of block or a load into block and return 0. While an operation
// runs nothing starts: status becomes 5 when it was 0 or 5, and the status as
// it was is returned. Before qoStorageInit, or when the polling task or the
// worker thread cannot be created, the request ends at once with the failure
// status (2 for a save, 1 for a load, unless an earlier error stands), which
// is returned.
int32_t Save(const GS_SAVE_DATA* block);
int32_t Load(GS_SAVE_DATA* block);
}  // namespace qoStorage

// The save file of a program: its path less a final ".exe" in any case, then
// "_save.dat". 0 when the path is empty or the name does not fit in size.
int qoStorageMakeFileName(const char* programPath, char* out, size_t size);
// The save file of the running program, or 0 when its path cannot be read or
// is too long.
int qoStorageGetFileName(char* out, size_t size);

// Test switches. The pause routine runs on the worker thread at each point.
enum : int {
    QO_STORAGE_PAUSE_HALF_WRITTEN = 0,   // half the temporary file written
    QO_STORAGE_PAUSE_BEFORE_RENAME = 1,  // the temporary file complete and synced
    QO_STORAGE_PAUSE_SIZE_CHECKED = 2,   // a load found the file's size right, read nothing yet
};
struct QO_STORAGE_TEST_HOOKS {
    const char* programPath;  // stands for the program's path when not null
    int failThreadCreate;     // the worker thread cannot be created
    void (*pause)(int point);
};
// Null removes them. Set only while no operation runs.
void qoStorageSetTestHooks(const QO_STORAGE_TEST_HOOKS* hooks);
