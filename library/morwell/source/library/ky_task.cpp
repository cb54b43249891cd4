/*
 * Runs prioritised callbacks out of a fixed pool of blocks. Creating a list allocates the blocks
 * and a ring of free-block pointers; creating a task takes the next pointer from the ring and
 * links the block between two sentinels in priority order. A run pass calls the runnable
 * procedures in that order, then unlinks the killed blocks and returns them to the ring. Kill,
 * pause and resume only rewrite the procedure word, so they can be applied while a list is being
 * walked.
 */
#include "library/morwell/source/library/ky_task.h"

#include <cstdio>
#include <cstring>

#include "library/morwell/source/library/ky_heap.h"

namespace {

// Set by the first list created while it is null; destroying that list clears it, so the next list
// created takes its place.
KY_TASK_LIST* mainList = nullptr;

void initSentinel(KY_TCB* tcb, const char* name, uint32_t priority) {
    std::memset(tcb, 0, sizeof(*tcb));
    std::strncpy(tcb->name, name, sizeof(tcb->name) - 1);
    tcb->priority = priority;
    tcb->attrMask = 1;
    tcb->magic = KY_TASK_MAGIC;
}

KY_TCB* blockAt(KY_TASK_LIST* list, int index) {
    // Steps by blockStride rather than sizeof(KY_TCB), because each header is followed by its work
    // area and trailer.
    return reinterpret_cast<KY_TCB*>(list->blocks + static_cast<size_t>(index) * list->blockStride);
}

// Writes each block's fixed parts and puts every block into the free ring in address order.
void layOutBlocks(KY_TASK_LIST* list) {
    list->head.prev = nullptr;
    list->head.next = &list->tail;
    list->tail.prev = &list->head;
    list->tail.next = nullptr;
    list->count = 0;
    list->allocIndex = 0;
    list->releaseIndex = 0;
    for (int i = 0; i < list->blockCount; ++i) {
        KY_TCB* tcb = blockAt(list, i);
        tcb->owner = list;
        tcb->trailer = reinterpret_cast<KY_TCB_TRAILER*>(
            reinterpret_cast<unsigned char*>(kyTaskGetWork(tcb)) + list->workSize + 8);
        tcb->magic = KY_TASK_MAGIC;
        tcb->trailer->magic = KY_TASK_MAGIC;
        list->freeRing[i] = tcb;
    }
}

// A zero groupMask is widened to all bits, yet a task whose own mask is 0 still fails the test.
// With attrMask 6 and task attributes 2 the masked value is 2, so modes 0 and 3 match while 1 and
// 2 do not.
bool groupMatches(const KY_TCB* tcb, uint32_t groupMask, uint32_t attrMask, int mode) {
    if (groupMask == 0) {
        groupMask = 0xFFFFFFFFu;
    }
    if ((tcb->groupMask & groupMask) == 0) {
        return false;
    }
    const uint32_t attr = tcb->attrMask & attrMask;
    switch (mode) {
        case 0: return attr != 0;
        case 1: return attr == attrMask;
        case 2: return attr == 0;
        case 3: return attr != attrMask;
        default: return false;
    }
}

// The link is read after op returns, so op must leave the block linked; killing qualifies because
// it only marks.
template <typename Op>
void forEachInGroup(KY_TASK_LIST* list, uint32_t groupMask, uint32_t attrMask, int mode, Op op) {
    for (KY_TCB* tcb = list->head.next; tcb != &list->tail; tcb = tcb->next) {
        if (groupMatches(tcb, groupMask, attrMask, mode)) {
            op(tcb);
        }
    }
}

// Relies on the ascending order: it skips to the first priority not below low and stops at the
// first above high. For 10 to 20 over priorities 5, 10, 20, 30 it visits 10 and 20; low above high
// visits nothing.
template <typename Op>
void forEachInPriority(KY_TASK_LIST* list, uint32_t low, uint32_t high, uint32_t groupMask, Op op) {
    KY_TCB* tcb = list->head.next;
    while (tcb != &list->tail && tcb->priority < low) {
        tcb = tcb->next;
    }
    for (; tcb != &list->tail && tcb->priority <= high; tcb = tcb->next) {
        if (groupMask == 0 || (tcb->groupMask & groupMask) != 0) {
            op(tcb);
        }
    }
}

}  // namespace

KY_TASK_PROC kyTaskGetProc(const KY_TCB* task) {
    if (kyTaskIsRunnable(task)) {
        return kyTaskProcFromWord(task->proc);
    }
    if (kyTaskIsPaused(task)) {
        return kyTaskProcFromWord(-task->proc);
    }
    return nullptr;
}

KY_TASK_LIST* kyTaskListCreate(int capacity, int workSize) {
    // A power of two shares no bits with its predecessor: 8 & 7 is 0, while 6 & 5 is 4 and is
    // refused. The ring indices depend on this to wrap with a mask.
    if (capacity <= 0 || (capacity & (capacity - 1)) != 0 || workSize < 0) {
        std::fprintf(
            stderr,
            "kyTaskListCreate: capacity %d is not a power of two or work size %d is negative\n",
            capacity, workSize);
        return nullptr;
    }
    auto* list = static_cast<KY_TASK_LIST*>(kyAlignedAlloc(sizeof(KY_TASK_LIST)));
    if (list == nullptr) {
        return nullptr;
    }
    std::memset(list, 0, sizeof(*list));
    list->capacity = capacity;
    list->blockCount = capacity;
    // Rounds up to 64: 65 becomes 128, and 0 stays 0.
    list->workSize = (workSize + 63) / 64 * 64;
    list->blockStride = kyTaskBlockStride(static_cast<size_t>(list->workSize));
    list->blocks = static_cast<unsigned char*>(
        kyAlignedAlloc(list->blockStride * static_cast<size_t>(capacity)));
    list->freeRing =
        static_cast<KY_TCB**>(kyAlignedAlloc(sizeof(KY_TCB*) * static_cast<size_t>(capacity)));
    if (list->blocks == nullptr || list->freeRing == nullptr) {
        kyAlignedFree(list->blocks);
        kyAlignedFree(list->freeRing);
        kyAlignedFree(list);
        return nullptr;
    }
    std::memset(list->blocks, 0, list->blockStride * static_cast<size_t>(capacity));
    initSentinel(&list->head, "TCB Head", 0);
    initSentinel(&list->tail, "TCB Tail", 0xFFFFFFFFu);
    layOutBlocks(list);
    if (mainList == nullptr) {
        mainList = list;
    }
    return list;
}

// Tasks still in the list go with the block memory; their destructors are not called.
void kyTaskListDestroy(KY_TASK_LIST* list) {
    if (list == nullptr) {
        return;
    }
    if (mainList == list) {
        mainList = nullptr;
    }
    kyAlignedFree(list->blocks);
    kyAlignedFree(list->freeRing);
    kyAlignedFree(list);
}

// Empties the list without calling destructors. Task pointers held from before then refer to
// blocks that are back in the free ring.
void kyTaskListReset(KY_TASK_LIST* list) { layOutBlocks(list); }

KY_TASK_LIST* kyTaskGetMainList() { return mainList; }

KY_TCB* kyTaskCreate(KY_TASK_LIST* list, KY_TASK_PROC proc, KY_TASK_PROC destructor,
                     uint32_t priority, uint32_t groupMask, uint32_t attrMask, const char* name,
                     int, int, int) {
    // The pool is fixed: a full list refuses instead of handing out a live block again.
    if (list->count >= list->capacity) {
        std::fprintf(stderr, "kyTaskCreate: task list full (%d tasks), \"%.15s\" not created\n",
                     list->capacity, name != nullptr ? name : "");
        return nullptr;
    }
    KY_TCB* tcb = list->freeRing[list->allocIndex];
    // With capacity 4, index 3 wraps to 0. The two ring indices are equal both when the list is
    // empty and when it is full, so only count tells these apart.
    list->allocIndex = (list->allocIndex + 1) & (list->capacity - 1);
    list->count += 1;

    // Blocks are reused, so the old name is wiped first. The work area is not cleared here and may
    // still hold an earlier task's bytes.
    std::memset(tcb->name, 0, sizeof(tcb->name));
    if (name != nullptr) {
        std::strncpy(tcb->name, name, sizeof(tcb->name) - 1);
    }
    tcb->trailer->spare[0] = 0;
    tcb->trailer->spare[1] = 0;
    tcb->groupMask = groupMask;
    tcb->attrMask = attrMask;
    tcb->priority = priority;
    tcb->proc = kyTaskWordFromProc(proc);
    tcb->destructor = destructor;

    // Equal priorities run in creation order: insert after every block of the same priority.
    KY_TCB* at = list->head.next;
    while (at != &list->tail && at->priority <= priority) {
        at = at->next;
    }
    tcb->next = at;
    tcb->prev = at->prev;
    at->prev->next = tcb;
    at->prev = tcb;
    return tcb;
}

int kyTaskNotifyCreated(KY_TCB*) { return 0; }

// The destructor runs at once, but the block stays linked until the end of a run pass. The check
// above it keeps a task already marked from being destroyed twice.
void kyTaskKill(KY_TCB* task) {
    if (kyTaskIsKilled(task)) {
        return;
    }
    if (task->destructor != nullptr) {
        task->destructor(task);
    }
    task->proc = KY_TASK_KILLED;
}

void kyTaskPause(KY_TCB* task) {
    if (kyTaskIsRunnable(task)) {
        task->proc = -task->proc;
    }
}

void kyTaskResume(KY_TCB* task) {
    if (kyTaskIsPaused(task)) {
        task->proc = -task->proc;
    }
}

// Clears the block's own links, so a loop standing on it could not go on; inside a pass, use
// kyTaskKill instead. Released blocks join the back of the ring and are reused in release order.
void kyTaskRelease(KY_TCB* task) {
    KY_TASK_LIST* list = task->owner;
    task->prev->next = task->next;
    task->next->prev = task->prev;
    task->prev = nullptr;
    task->next = nullptr;
    list->freeRing[list->releaseIndex] = task;
    list->releaseIndex = (list->releaseIndex + 1) & (list->capacity - 1);
    list->count -= 1;
}

void kyTaskListRun(KY_TASK_LIST* list) {
    // The next block is read after the call, so tasks created behind the
    // current one run in this pass and killed tasks (only marked) stay linked.
    for (KY_TCB* tcb = list->head.next; tcb != &list->tail; tcb = tcb->next) {
        if (kyTaskIsRunnable(tcb)) {
            kyTaskProcFromWord(tcb->proc)(tcb);
        }
    }
    for (KY_TCB* tcb = list->head.next; tcb != &list->tail;) {
        // Saved first because releasing the block nulls its next pointer.
        KY_TCB* next = tcb->next;
        if (kyTaskIsKilled(tcb)) {
            kyTaskRelease(tcb);
        }
        tcb = next;
    }
}

void kyTaskListExecute(KY_TASK_LIST* list) { kyTaskListRun(list); }

void kyTaskKillByGroup(KY_TASK_LIST* list, uint32_t groupMask, uint32_t attrMask, int mode) {
    forEachInGroup(list, groupMask, attrMask, mode, kyTaskKill);
}

void kyTaskPauseByGroup(KY_TASK_LIST* list, uint32_t groupMask, uint32_t attrMask, int mode) {
    forEachInGroup(list, groupMask, attrMask, mode, kyTaskPause);
}

void kyTaskResumeByGroup(KY_TASK_LIST* list, uint32_t groupMask, uint32_t attrMask, int mode) {
    forEachInGroup(list, groupMask, attrMask, mode, kyTaskResume);
}

void kyTaskKillByPriority(KY_TASK_LIST* list, uint32_t low, uint32_t high, uint32_t groupMask) {
    forEachInPriority(list, low, high, groupMask, kyTaskKill);
}

void kyTaskPauseByPriority(KY_TASK_LIST* list, uint32_t low, uint32_t high, uint32_t groupMask) {
    forEachInPriority(list, low, high, groupMask, kyTaskPause);
}

void kyTaskResumeByPriority(KY_TASK_LIST* list, uint32_t low, uint32_t high, uint32_t groupMask) {
    forEachInPriority(list, low, high, groupMask, kyTaskResume);
}
