// Events and critical sections.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/win32/clock_internal.h"
#include "platform/win32/windows.h"

namespace {

// Builds events from a mutex, a condition variable and a flag, and critical sections from
// recursive pthread mutexes. SetEvent raises the flag under the lock and then notifies. Both kinds
// of wait sleep until the flag is up and finish in taken(), which lowers it for an auto-reset
// event while the lock is still held, so one signal satisfies one wait. A manual-reset event stays
// up until ResetEvent.
struct Win32Event : Win32Waitable {
    std::mutex mutex;
    std::condition_variable changed;
    bool manualReset = false;
    bool signalled = false;

    DWORD wait(DWORD milliseconds) override {
        std::unique_lock<std::mutex> lock(mutex);
        auto ready = [this] { return signalled; };
        // INFINITE takes the untimed wait; passed on as a number it would be a limit of about 49
        // days.
        if (milliseconds == INFINITE)
            changed.wait(lock, ready);
        else if (!changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ready))
            return WAIT_TIMEOUT;
        return taken();
    }

    // Waits to a point on the clock, so the limit is not rounded to whole milliseconds as in the
    // base class.
    DWORD waitUntil(LONGLONG counter) override {
        std::unique_lock<std::mutex> lock(mutex);
        if (!changed.wait_until(lock, win32CounterTime(counter), [this] { return signalled; }))
            return WAIT_TIMEOUT;
        return taken();
    }

    // A wait that saw the event signalled (under the lock).
    DWORD taken() {
        if (!manualReset)
            signalled = false;  // an auto-reset event wakes one wait
        return WAIT_OBJECT_0;
    }
};

}  // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
    auto* event = new Win32Event;
    event->manualReset = manualReset != FALSE;
    event->signalled = initialState != FALSE;
    return event;
}

// Signals do not add up: two calls before any wait leave one raised flag, which releases a single
// auto-reset wait. A null handle or one of another kind gives FALSE.
BOOL SetEvent(HANDLE handle) {
    auto* event = dynamic_cast<Win32Event*>(handle);
    if (event == nullptr)
        return FALSE;
    {
        // Without the lock, the flag could rise between a waiter's check and its sleep, and the
        // notification would be lost.
        std::lock_guard<std::mutex> lock(event->mutex);
        event->signalled = true;
    }
    // Woken after the lock is let go, a waiter need not wait for it again.
    if (event->manualReset)
        event->changed.notify_all();
    else
        event->changed.notify_one();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
    auto* event = dynamic_cast<Win32Event*>(handle);
    if (event == nullptr)
        return FALSE;
    std::lock_guard<std::mutex> lock(event->mutex);
    event->signalled = false;
    return TRUE;
}

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Recursive, so a thread already inside may enter again; it must leave as often as it entered.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&section->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_destroy(&section->mutex); }

void EnterCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_lock(&section->mutex); }

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    return pthread_mutex_trylock(&section->mutex) == 0 ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_unlock(&section->mutex); }
