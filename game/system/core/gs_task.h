// Game task layer: every game task is a framework task whose procedure and
// destructor are the two hooks here. The hooks hand the task's main and
// release routines a small header, free the task's work block at the kill
// and hold back main routines whose pause level is not above the current one.
#pragma once

#include <cstddef>
#include <cstdint>

struct KY_TCB;
struct GS_TASK_HEADER;

using GS_TASK_PROC = void (*)(GS_TASK_HEADER* header);

// Kept at the start of the control block's work area.
struct GS_TASK_HEADER {
    KY_TCB* task;              // the control block this header lives in
    GS_TASK_PROC mainProc;     // runs each frame above the pause level, or null
    GS_TASK_PROC releaseProc;  // runs once at the kill, or null
    uint16_t pauseLevel;       // 0xFFFF: runs at every level
    void* work;                // framework-heap block freed at the kill, or null
};

// Pause levels: a task's main routine runs only while its level (as an
// unsigned 16-bit value) is above the current level. The system task copies
// the requested level into the current one at the start of each frame.
constexpr int GS_PAUSE_NONE = -1;  // requested level: everything runs
constexpr int GS_PAUSE_MENU = 2;   // requested level over a play: levels 0-2 stop
constexpr uint16_t GS_PAUSE_ALWAYS = 0xFFFF;

extern int gsTaskPauseRequested;
extern int gsTaskPauseCurrent;
extern GS_TASK_HEADER* gsTaskMtHeader;  // "GS_TASKMT_SYS", null until created

// Creates a game task in the main list. Group bit = 1 << group index (the
// index limited to 14, or to 31 when flags is negative); flags bit 0 gives
// pause level 0xFFFF instead of pauseLevel. A non-zero work size gets a
// zeroed block from the framework heap. Null when the pool or the heap is
// exhausted; nothing is left behind then.
GS_TASK_HEADER* gsTaskCreate(const char* name, int groupIndex, GS_TASK_PROC mainProc,
                             GS_TASK_PROC releaseProc, int flags, uint16_t pauseLevel,
                             uint32_t priority, size_t workSize);

// The procedure and the destructor of every game task.
void gsTaskMainHook(KY_TCB* task);
void gsTaskDestroyHook(KY_TCB* task);

// The header kept in a game task's control block.
GS_TASK_HEADER* gsTaskGetHeader(KY_TCB* task);

void gsTaskKill(GS_TASK_HEADER* header);
void gsTaskSetMain(GS_TASK_PROC mainProc, GS_TASK_HEADER* header);
void gsTaskSetRelease(GS_TASK_PROC releaseProc, GS_TASK_HEADER* header);
void* gsTaskGetWork(GS_TASK_HEADER* header);

// Creates "GS_TASKMT_SYS" once; both levels become -1.
void gsTaskMtCreate();
// Requested level -1 (everything runs) or 2 (levels 0-2 stop), from the next frame.
void gsTaskResumeAll();
void gsTaskSetPause2();
