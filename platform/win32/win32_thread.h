// Threads, events, critical sections, the performance counter and Sleep.
#pragma once

#include <pthread.h>

// Security attributes are accepted and ignored; only the pointer type is needed.
struct _SECURITY_ATTRIBUTES;
typedef _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);

#define CREATE_SUSPENDED 0x00000004u

#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// Objects a wait can be made on: threads (signalled once finished) and events.
struct Win32Waitable : Win32Object {
    // Waits up to `milliseconds` (INFINITE: no limit); WAIT_OBJECT_0 or WAIT_TIMEOUT.
    virtual DWORD wait(DWORD milliseconds) = 0;
    // Waits until the performance counter reaches `counter`; by default in
    // whole milliseconds, rounded up.
    virtual DWORD waitUntil(LONGLONG counter);
};

// Threads. Identifiers are the layer's own non-zero numbers. The identifier is
// written to *threadId before the new thread can run.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, size_t stackSize,
                    LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD creationFlags,
                    LPDWORD threadId);
DWORD ResumeThread(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
// Records the exit code; the thread procedure returns right after calling it.
void ExitThread(DWORD exitCode);
DWORD GetCurrentThreadId();
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);

// Events. Names are accepted and ignored (every event is private to the process).
// A wait that finds an auto-reset event signalled consumes the signal, a zero-time
// wait included.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                    LPCSTR name);
#define CreateEvent CreateEventA
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Critical sections: a recursive mutex kept in place. Records holding one are
// zeroed and freed by their owners after DeleteCriticalSection.
typedef struct _CRITICAL_SECTION {
    pthread_mutex_t mutex;
} CRITICAL_SECTION, *LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);

// The performance counter: the monotonic clock at 10 MHz.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);

// Sleep (0) gives up the rest of the time slice.
void Sleep(DWORD milliseconds);

// Beyond Win32, for waits to a point in time rather than for a number of
// milliseconds (the frame pacing): a wait for an event or thread until the
// performance counter reaches `counter` (WAIT_OBJECT_0 or WAIT_TIMEOUT), and
// a sleep until it does. Both wake within tens of microseconds of the point
// (the calling thread's timer slack is made small); a caller that must not
// be late wakes a little before and yields for the rest.
DWORD win32WaitUntil(HANDLE object, LONGLONG counter);
void win32SleepUntil(LONGLONG counter);
// Names the system thread behind a thread handle, as profilers and /proc
// show it (its first 15 characters); a null name or handle is ignored.
void win32SetThreadName(HANDLE thread, const char* name);
