// Task manager: fixed pools of task control blocks kept in lists sorted by
// priority, run once per pass, killed by marking and unlinked after the pass,
// paused and resumed in groups by two bit masks.
#pragma once

#include <cstddef>
#include <cstdint>

struct KY_TCB;
struct KY_TASK_LIST;

// A task's procedure and its destructor both receive the control block.
using KY_TASK_PROC = void (*)(KY_TCB* task);

#define KY_TASK_MAGIC 0x0D020A0Cu

// Marks held in the procedure word: -1 killed (unlinked after the run pass);
// -2 and -3 are reserved marks that resume never undoes.
constexpr intptr_t KY_TASK_KILLED = -1;
constexpr intptr_t KY_TASK_MARK2 = -2;
constexpr intptr_t KY_TASK_MARK3 = -3;

// 16 bytes after each block's work area.
struct KY_TCB_TRAILER {
    uint32_t magic;  // KY_TASK_MAGIC
    uint32_t word;
    uint32_t spare[2];  // cleared at creation
};
static_assert(sizeof(KY_TCB_TRAILER) == 16, "the trailer is four 32-bit words");

// One control block header. Its work area follows it directly (kyTaskGetWork).
struct alignas(16) KY_TCB {
    char name[16];  // at most 15 significant characters, zero-padded
    uint32_t groupMask;
    uint32_t attrMask;
    uint32_t priority;  // lists are sorted ascending, compared unsigned
    // The task's state: a positive value is the procedure (runnable), its
    // negation a paused procedure, KY_TASK_KILLED and the marks as above, 0 no
    // procedure. Go through the helpers below rather than casting by hand.
    intptr_t proc;
    KY_TASK_PROC destructor;
    KY_TCB* prev;
    KY_TCB* next;
    KY_TASK_LIST* owner;
    KY_TCB_TRAILER* trailer;
    uint32_t magic;  // KY_TASK_MAGIC
};
static_assert(sizeof(KY_TCB) % 16 == 0, "the work area after the header stays 16-byte aligned");

struct KY_TASK_LIST {
    int capacity;           // a power of two: ring indices wrap with capacity - 1
    int count;              // blocks in use
    int allocIndex;         // next block taken from the free ring
    int releaseIndex;       // next slot a released block is written to
    KY_TCB head;            // "TCB Head", priority 0
    KY_TCB tail;            // "TCB Tail", priority 0xFFFFFFFF
    int workSize;           // the requested work size rounded up to a multiple of 64
    int blockCount;         // equal to the capacity
    size_t blockStride;     // bytes from one block to the next
    unsigned char* blocks;  // blockCount blocks of blockStride bytes
    KY_TCB** freeRing;      // capacity block pointers
};

// Bytes a block takes: header, work area (work size + 8) and trailer, rounded
// so that every block starts as aligned as the first (work size + 80 with
// 32-bit pointers).
constexpr size_t kyTaskBlockStride(size_t workSize) {
    constexpr size_t align = alignof(KY_TCB);
    return (sizeof(KY_TCB) + workSize + 8 + sizeof(KY_TCB_TRAILER) + align - 1) / align * align;
}
static_assert(kyTaskBlockStride(64) >= sizeof(KY_TCB) + 64 + 8 + sizeof(KY_TCB_TRAILER) &&
                  kyTaskBlockStride(64) % alignof(KY_TCB) == 0,
              "a block holds its header, work area and trailer and keeps the next one aligned");

// The procedure word's encodings.
inline intptr_t kyTaskWordFromProc(KY_TASK_PROC proc) { return reinterpret_cast<intptr_t>(proc); }
inline KY_TASK_PROC kyTaskProcFromWord(intptr_t word) {
    return reinterpret_cast<KY_TASK_PROC>(word);
}
inline bool kyTaskIsRunnable(const KY_TCB* task) { return task->proc > 0; }
inline bool kyTaskIsPaused(const KY_TCB* task) { return task->proc < KY_TASK_MARK3; }
inline bool kyTaskIsKilled(const KY_TCB* task) { return task->proc == KY_TASK_KILLED; }
// The procedure a runnable or paused task runs (null for no procedure or a mark).
KY_TASK_PROC kyTaskGetProc(const KY_TCB* task);

// The work area of a block: (work size + 8) bytes owned by the task's creator.
inline void* kyTaskGetWork(KY_TCB* task) { return task + 1; }

// Lists. The first list created becomes the main list (the frame tick runs it).
KY_TASK_LIST* kyTaskListCreate(int capacity, int workSize);
void kyTaskListDestroy(KY_TASK_LIST* list);
void kyTaskListReset(KY_TASK_LIST* list);
KY_TASK_LIST* kyTaskGetMainList();

// Returns null (with a line on stderr) when every block of the list is live.
// The three trailing arguments callers pass (1, 0, -1) are not used.
KY_TCB* kyTaskCreate(KY_TASK_LIST* list, KY_TASK_PROC proc, KY_TASK_PROC destructor,
                     uint32_t priority, uint32_t groupMask, uint32_t attrMask, const char* name,
                     int unused1 = 1, int unused2 = 0, int unused3 = -1);
int kyTaskNotifyCreated(KY_TCB* task);
void kyTaskKill(KY_TCB* task);
void kyTaskPause(KY_TCB* task);
void kyTaskResume(KY_TCB* task);
void kyTaskRelease(KY_TCB* task);

void kyTaskListRun(KY_TASK_LIST* list);
void kyTaskListExecute(KY_TASK_LIST* list);

// Group operations. groupMask 0 means every group bit; a task of group mask 0
// never matches. Modes compare (task attributes AND attrMask): 0 non-zero,
// 1 equals attrMask, 2 zero, 3 differs from attrMask; other modes do nothing.
void kyTaskKillByGroup(KY_TASK_LIST* list, uint32_t groupMask, uint32_t attrMask, int mode);
void kyTaskPauseByGroup(KY_TASK_LIST* list, uint32_t groupMask, uint32_t attrMask, int mode);
void kyTaskResumeByGroup(KY_TASK_LIST* list, uint32_t groupMask, uint32_t attrMask, int mode);

// Priority operations over [low, high]; groupMask 0 matches every task.
void kyTaskKillByPriority(KY_TASK_LIST* list, uint32_t low, uint32_t high, uint32_t groupMask);
void kyTaskPauseByPriority(KY_TASK_LIST* list, uint32_t low, uint32_t high, uint32_t groupMask);
void kyTaskResumeByPriority(KY_TASK_LIST* list, uint32_t low, uint32_t high, uint32_t groupMask);
