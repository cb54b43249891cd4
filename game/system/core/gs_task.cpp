#include "game/system/core/gs_task.h"

#include <climits>
#include <cstring>

#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_task.h"

int gsTaskPauseRequested = -1;
int gsTaskPauseCurrent = -1;
GS_TASK_HEADER* gsTaskMtHeader = nullptr;

static_assert(sizeof(GS_TASK_HEADER) <= 64 + 8, "the header must fit the smallest task work area");
static_assert(alignof(GS_TASK_HEADER) <= alignof(KY_TCB),
              "the work area is as aligned as the block");

GS_TASK_HEADER* gsTaskGetHeader(KY_TCB* task) {
    return static_cast<GS_TASK_HEADER*>(kyTaskGetWork(task));
}

GS_TASK_HEADER* gsTaskCreate(const char* name, int groupIndex, GS_TASK_PROC mainProc,
                             GS_TASK_PROC releaseProc, int flags, uint16_t pauseLevel,
                             uint32_t priority, size_t workSize) {
    // The shift must stay inside the 32-bit mask: callers with a negative
    // flags word may use the upper groups, the others stop at 14.
    const int highest = flags < 0 ? 31 : 14;
    if (groupIndex > highest)
        groupIndex = highest;
    if (groupIndex < 0)
        groupIndex = 0;
    const uint32_t groupBit = 1u << groupIndex;

    // The work block is taken first so that a full heap leaves no task behind.
    void* work = nullptr;
    if (workSize != 0) {
        work = kyHeapAlloc(workSize, KY_HEAP_MODE_HIGH);
        if (work == nullptr)
            return nullptr;
        std::memset(work, 0, workSize);
    }

    KY_TCB* task = kyTaskCreate(kyTaskGetMainList(), gsTaskMainHook, gsTaskDestroyHook, priority,
                                groupBit, 2, name);
    if (task == nullptr) {
        kyHeapFree(work);
        return nullptr;
    }

    GS_TASK_HEADER* header = gsTaskGetHeader(task);
    header->task = task;
    header->mainProc = mainProc;
    header->releaseProc = releaseProc;
    header->pauseLevel = (flags & 1) ? GS_PAUSE_ALWAYS : pauseLevel;
    header->work = work;
    kyTaskNotifyCreated(task);
    return header;
}

void gsTaskMainHook(KY_TCB* task) {
    GS_TASK_HEADER* header = gsTaskGetHeader(task);
    // Compared as ints: level 0 runs at current level -1, 0xFFFF always runs.
    if (static_cast<int>(header->pauseLevel) > gsTaskPauseCurrent && header->mainProc != nullptr)
        header->mainProc(header);
}

void gsTaskDestroyHook(KY_TCB* task) {
    GS_TASK_HEADER* header = gsTaskGetHeader(task);
    if (header->releaseProc != nullptr)
        header->releaseProc(header);
    if (header->work != nullptr) {
        kyHeapFree(header->work);
        header->work = nullptr;
    }
}

void gsTaskKill(GS_TASK_HEADER* header) {
    if (header != nullptr)
        kyTaskKill(header->task);
}

void gsTaskSetMain(GS_TASK_PROC mainProc, GS_TASK_HEADER* header) { header->mainProc = mainProc; }

void gsTaskSetRelease(GS_TASK_PROC releaseProc, GS_TASK_HEADER* header) {
    header->releaseProc = releaseProc;
}

void* gsTaskGetWork(GS_TASK_HEADER* header) { return header->work; }

// "GS_TASKMT_SYS" runs first in every frame, so the level requested during
// one frame holds for the whole of the next.
static void gsTaskMtMain(GS_TASK_HEADER*) { gsTaskPauseCurrent = gsTaskPauseRequested; }

static void gsTaskMtRelease(GS_TASK_HEADER*) {
    gsTaskMtHeader = nullptr;
    gsTaskPauseRequested = 0;
    gsTaskPauseCurrent = 0;
}

void gsTaskMtCreate() {
    if (gsTaskMtHeader != nullptr)
        return;
    // Group 15 (mask 0x8000) lies above the ordinary groups: a negative flags word reaches it.
    GS_TASK_HEADER* header = gsTaskCreate("GS_TASKMT_SYS", 15, gsTaskMtMain, gsTaskMtRelease,
                                          INT_MIN, GS_PAUSE_ALWAYS, 0, 0);
    if (header == nullptr)
        return;
    gsTaskMtHeader = header;
    gsTaskPauseRequested = GS_PAUSE_NONE;
    gsTaskPauseCurrent = GS_PAUSE_NONE;
}

void gsTaskResumeAll() { gsTaskPauseRequested = GS_PAUSE_NONE; }

void gsTaskSetPause2() { gsTaskPauseRequested = GS_PAUSE_MENU; }
