#include "library/morwell/source/library/ky_thread.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"

std::atomic<DWORD> kyDrawThreadId{0};
KY_TIMER kyFrameTimer;

namespace {

int objectCounter = 0;  // serial numbers of events and timers
float speedFactor = 1.0f;
float drawFactor = 1.0f;
int systemReady = 0;

const KY_CLOCK_SOURCE* clockSource = nullptr;

// A clock source without a counter keeps the performance counter (and the
// real waits) and only sets the display rate.
bool scriptedCounter() { return clockSource != nullptr && clockSource->readCounter != nullptr; }

int64_t readCounter() {
    if (scriptedCounter())
        return clockSource->readCounter();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

float counterFrequency() {
    if (scriptedCounter())
        return static_cast<float>(clockSource->frequency);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<float>(frequency.QuadPart);
}

// The rate of the display the program shows on; one that reads 0 counts as 60.
float displayRate() {
    int rate = 0;
    if (clockSource != nullptr) {
        rate = clockSource->displayRate != nullptr ? clockSource->displayRate() : 0;
    } else {
        DEVMODEA mode = {};
        mode.dmSize = sizeof(mode);
        if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode))
            rate = static_cast<int>(mode.dmDisplayFrequency);
    }
    return rate > 0 ? static_cast<float>(rate) : 60.0f;
}

// Moves a passed deadline to the first period boundary after now (missed
// periods are skipped, not made up). Called under the timer's lock.
void skipMissedPeriods(KY_TIMER* timer, int64_t now) {
    if (now < timer->deadline || timer->period <= 0)
        return;
    int64_t missed = (now - timer->deadline) / timer->period + 1;
    timer->deadline += missed * timer->period;
}

int64_t lockedDeadline(KY_TIMER* timer) {
    kyLockEnter(&timer->lock);
    int64_t deadline = timer->deadline;
    kyLockLeave(&timer->lock);
    return deadline;
}

// The last stretch before a point is spent yielding and reading the counter,
// so the point is kept to microseconds while a timed wait ends no more than
// that much late (with a timer slack of 1 ns it ends within tens of them).
// Each frame waits through it twice, so it is kept short: it is CPU spent.
constexpr int64_t kFinalStretchMicroseconds = 60;

// Waits until the counter reaches `until`, or until `event` (when given) is
// signalled, which it consumes: 1 for the event, 0 for the time. Sleeps (or
// waits on the event) up to shortly before the point instead of spinning.
int waitUntil(HANDLE event, int64_t until) {
    if (clockSource != nullptr && clockSource->waitUntil != nullptr)
        return clockSource->waitUntil(event, until);
    const bool scripted = scriptedCounter();
    const int64_t stretch =
        scripted ? 0 : static_cast<int64_t>(counterFrequency() * 1e-6 * kFinalStretchMicroseconds);
    for (;;) {
        if (event != nullptr && WaitForSingleObject(event, 0) == WAIT_OBJECT_0)
            return 1;
        const int64_t now = readCounter();
        if (now >= until)
            return 0;
        if (until - now <= stretch || scripted) {
            Sleep(0);
        } else if (event != nullptr) {
            if (win32WaitUntil(event, until - stretch) == WAIT_OBJECT_0)
                return 1;
        } else {
            win32SleepUntil(until - stretch);
        }
    }
}

// The caller's record, or a new aligned one when there is none; zeroed, with
// its allocated flag set accordingly.
KY_TIMER* zeroedRecord(KY_TIMER* record) {
    bool allocated = record == nullptr;
    if (allocated) {
        record = static_cast<KY_TIMER*>(kyAlignedAlloc(sizeof(KY_TIMER)));
        if (record == nullptr)
            return nullptr;
    }
    std::memset(static_cast<void*>(record), 0, sizeof(KY_TIMER));
    record->allocated = allocated ? 1 : 0;
    return record;
}

DWORD WINAPI threadStart(LPVOID parameter) {
    auto* thread = static_cast<KY_THREAD*>(parameter);
    return thread->proc(thread);
}

}  // namespace

void kyThreadSetClockSource(const KY_CLOCK_SOURCE* source) { clockSource = source; }

// Threads.

DWORD kyThreadCreate(KY_THREAD* thread, KY_THREAD_PROC proc, int userValue, int, int priority,
                     size_t stackSize, const char* name) {
    if (thread == nullptr || proc == nullptr)
        return 0;
    thread->proc = proc;
    thread->handle =
        CreateThread(nullptr, stackSize, threadStart, thread, CREATE_SUSPENDED, &thread->id);
    if (thread->handle == nullptr)
        return 0;
    // The name serves profilers only: the framework never reads it back.
    win32SetThreadName(thread->handle, name);
    kyEventCreate(&thread->stopEvent);
    kyLockInit(&thread->lock);
    thread->userValue = userValue;
    SetThreadPriority(thread->handle, priority);
    ResumeThread(thread->handle);
    return thread->id;
}

int kyThreadRequestStop(KY_THREAD* thread) {
    if (thread->stopEvent.event != nullptr)
        SetEvent(thread->stopEvent.event);
    return 1;
}

int kyThreadIsStopRequested(KY_THREAD* thread) {
    if (thread->stopEvent.event == nullptr)
        return 0;
    return WaitForSingleObject(thread->stopEvent.event, 0) == WAIT_OBJECT_0 ? 1 : 0;
}

void kyThreadExit() { ExitThread(0); }

int kyThreadIsFinished(KY_THREAD* thread) {
    return WaitForSingleObject(thread->handle, 0) == WAIT_OBJECT_0 ? 1 : 0;
}

void kyThreadJoin(KY_THREAD* thread) { WaitForSingleObject(thread->handle, INFINITE); }

void kyThreadRelease(KY_THREAD* thread) {
    kyLockDelete(&thread->lock);
    kyTimerDestroy(&thread->stopEvent);
    // The handle goes too, so that the thread's resources are given back.
    if (thread->handle != nullptr)
        CloseHandle(thread->handle);
    thread->handle = nullptr;
}

void kyThreadNop(KY_THREAD*) {}

int kyIsDrawThread(int value) {
    DWORD drawThread = kyDrawThreadId.load();
    if (drawThread == 0)
        return value;
    return GetCurrentThreadId() == drawThread ? 1 : 0;
}

void kySleep(DWORD milliseconds) { Sleep(milliseconds); }

// Locks.

void kyLockInit(CRITICAL_SECTION* lock) { InitializeCriticalSection(lock); }

int kyLockDelete(CRITICAL_SECTION* lock) {
    DeleteCriticalSection(lock);
    return 1;
}

void kyLockEnter(CRITICAL_SECTION* lock) { EnterCriticalSection(lock); }

int kyLockTryEnter(CRITICAL_SECTION* lock) { return TryEnterCriticalSection(lock); }

void kyLockLeave(CRITICAL_SECTION* lock) { LeaveCriticalSection(lock); }

// Events and timers.

KY_EVENT* kyEventCreate(KY_EVENT* record) {
    record = zeroedRecord(record);
    if (record == nullptr)
        return nullptr;
    record->serial = objectCounter++;
    char name[16];
    std::snprintf(name, sizeof(name), "%d", record->serial);
    record->event = CreateEventA(nullptr, FALSE, FALSE, name);
    return record;
}

KY_TIMER* kyTimerCreate(KY_TIMER* record) {
    record = zeroedRecord(record);
    if (record == nullptr)
        return nullptr;
    record->serial = objectCounter;
    record->frequency = counterFrequency();
    record->event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    kyLockInit(&record->lock);
    record->hasLock = 1;
    return record;
}

void kyTimerDestroy(KY_TIMER* timer) {
    if (timer == nullptr)
        return;
    if (timer->event != nullptr)
        CloseHandle(timer->event);
    timer->event = nullptr;
    if (timer->hasLock)
        kyLockDelete(&timer->lock);
    if (timer->allocated)
        kyAlignedFree(timer);
    else
        std::memset(static_cast<void*>(timer), 0, sizeof(KY_TIMER));
}

void kyTimerSetPeriod(KY_TIMER* timer, uint32_t microseconds) {
    kyLockEnter(&timer->lock);
    timer->last = readCounter();
    // In double: a float product loses whole ticks at counter rates of millions a second.
    timer->period = static_cast<int64_t>(
        static_cast<double>(timer->frequency) * microseconds / 1000000.0 + 0.5);
    timer->deadline = timer->last + timer->period;
    kyLockLeave(&timer->lock);
}

void kyTimerSignal(KY_TIMER* timer) {
    if (timer->event != nullptr)
        SetEvent(timer->event);
}

int kyTimerPoll(KY_TIMER* record) {
    if (record->event == nullptr)
        return 0;
    return WaitForSingleObject(record->event, 0) == WAIT_OBJECT_0 ? 1 : 0;
}

void kyTimerWait(KY_TIMER* timer) {
    kyLockEnter(&timer->lock);
    if (timer->deadline == 0) {
        kyLockLeave(&timer->lock);
        return;
    }
    skipMissedPeriods(timer, readCounter());
    int64_t deadline = timer->deadline;
    kyLockLeave(&timer->lock);
    waitUntil(nullptr, deadline);
}

void kyFrameWait(KY_TIMER* timer) {
    // Pace by the presents only when the display rate is close to a whole
    // multiple or divisor of the game rate; otherwise the timer alone paces.
    float a = std::floor(displayRate() + 0.5f);
    float c = std::floor(60.0f / speedFactor + 0.5f);
    float ratio = a > c ? a / c : c / a;
    float frac = ratio - std::floor(ratio);
    if (frac > 0.01f && frac < 0.99f) {
        kyTimerWait(timer);
        return;
    }

    kyTimerPoll(timer);  // a stale signal must not end this frame
    kyDrawSetFrameEvent(timer);
    if (lockedDeadline(timer) == 0) {
        WaitForSingleObject(timer->event, INFINITE);
        return;
    }

    int64_t now = readCounter();
    kyLockEnter(&timer->lock);
    skipMissedPeriods(timer, now);
    int64_t early = timer->deadline - (timer->period >> 2);
    // Holding the lock to three quarters of the period: a present in this
    // time waits to restart the period. The span is pure time, slept.
    if (now < early)
        waitUntil(nullptr, early);
    kyLockLeave(&timer->lock);
    kyTimerPoll(timer);  // a present before three quarters of the period does not count

    // The present's signal or the deadline, whichever comes first; a period
    // set again without a signal moves the deadline the wait keeps to.
    for (;;) {
        if (waitUntil(timer->event, lockedDeadline(timer)))
            return;
        if (readCounter() >= lockedDeadline(timer))
            return;
    }
}

// Frame factors and the ready flag.

void kySystemSetReady(int flag) { systemReady = flag; }

void kyFrameSetSpeedFactor(float factor) { speedFactor = factor; }

void kyFrameSetDrawFactor(float factor) { drawFactor = factor; }

float kyFrameGetSpeedFactor() { return speedFactor; }

float kyFrameGetDrawFactor() { return drawFactor; }
