// Threads, events, locks, periodic timers on the performance counter and the
// frame wait that ties the game thread's frames to the draw thread's presents.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win32/windows.h"

// A periodic timer; an event record has the same shape without the lock.
// Records hold a lock, so they are allocated and zeroed by sizeof.
struct KY_TIMER {
    int allocated;          // 1 when made by its create call (destroying it frees it)
    int serial;             // the framework object counter at creation
    HANDLE event;           // auto-reset, initially not signalled
    float frequency;        // counter ticks per second
    int hasLock;            // 1 when the lock below was initialised
    int64_t last;           // counter at the last period change
    int64_t deadline;       // next deadline in counter ticks, 0 = none
    int64_t period;         // in counter ticks
    CRITICAL_SECTION lock;  // guards the deadline and the period
};
typedef KY_TIMER KY_EVENT;

struct KY_THREAD;
typedef DWORD (*KY_THREAD_PROC)(KY_THREAD* thread);

struct KY_THREAD {
    DWORD id;
    HANDLE handle;
    KY_EVENT stopEvent;
    CRITICAL_SECTION lock;
    int userValue;
    KY_THREAD_PROC proc;  // the procedure the new thread runs with this object
};

// Threads.
DWORD kyThreadCreate(KY_THREAD* thread, KY_THREAD_PROC proc, int userValue, int ignored,
                     int priority, size_t stackSize, const char* name);
int kyThreadRequestStop(KY_THREAD* thread);
int kyThreadIsStopRequested(KY_THREAD* thread);
void kyThreadExit();
int kyThreadIsFinished(KY_THREAD* thread);
void kyThreadJoin(KY_THREAD* thread);
void kyThreadRelease(KY_THREAD* thread);
void kyThreadNop(KY_THREAD* thread);
int kyIsDrawThread(int value);
void kySleep(DWORD milliseconds);

// Locks.
void kyLockInit(CRITICAL_SECTION* lock);
int kyLockDelete(CRITICAL_SECTION* lock);
void kyLockEnter(CRITICAL_SECTION* lock);
int kyLockTryEnter(CRITICAL_SECTION* lock);
void kyLockLeave(CRITICAL_SECTION* lock);

// Events and timers.
KY_EVENT* kyEventCreate(KY_EVENT* record);
KY_TIMER* kyTimerCreate(KY_TIMER* record);
void kyTimerDestroy(KY_TIMER* timer);
void kyTimerSetPeriod(KY_TIMER* timer, uint32_t microseconds);
void kyTimerSignal(KY_TIMER* timer);
int kyTimerPoll(KY_TIMER* record);
void kyTimerWait(KY_TIMER* timer);
void kyFrameWait(KY_TIMER* timer);

// Frame factors and the ready flag.
void kySystemSetReady(int flag);
void kyFrameSetSpeedFactor(float factor);
void kyFrameSetDrawFactor(float factor);
float kyFrameGetSpeedFactor();
float kyFrameGetDrawFactor();
// A frame period in whole microseconds at a speed or draw factor (1: 60 frames a second).
inline uint32_t kyFramePeriod(float factor) {
    return static_cast<uint32_t>(factor * 1000000.0f / 60.0f + 0.5f);
}

// Framework-wide: the draw thread's identifier (0 while there is none) and the
// game thread's frame timer (period 16666 us, set up at start-up).
extern std::atomic<DWORD> kyDrawThreadId;
extern KY_TIMER kyFrameTimer;

// Test seam: the counter and the display rate the timers and the frame wait
// read. Null restores the performance counter and the current display mode;
// a source without a counter sets the display rate alone.
struct KY_CLOCK_SOURCE {
    int64_t (*readCounter)();  // counter ticks, or null
    int64_t frequency;         // ticks per second
    int (*displayRate)();      // Hz; 0 counts as 60
    // Lets time pass until the counter reaches `until` or `event` (when not
    // null) is signalled, consuming the signal: 1 for the event. Null: the
    // waits read the counter in a loop.
    int (*waitUntil)(HANDLE event, int64_t until);
};
void kyThreadSetClockSource(const KY_CLOCK_SOURCE* source);
