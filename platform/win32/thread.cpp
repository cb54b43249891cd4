// Threads over std::thread. A thread is created behind a start gate so that
// its identifier is stored wherever the caller asked before it runs.
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/win32/clock_internal.h"
#include "platform/win32/windows.h"

namespace {

// Runs each new thread through threadMain, which holds it at a gate until its suspend count is 0,
// calls the start routine and then publishes the result. The thread and its handle share one
// ThreadState, whose condition variable serves both the gate and the waits for the end.
// WaitForSingleObject and win32WaitUntil reach threads and events alike through the virtual waits
// of Win32Waitable. ExitThread and GetCurrentThreadId find the caller's own data in thread-local
// variables.
std::atomic<DWORD> nextThreadId{1};

DWORD newThreadId() {
    DWORD id = nextThreadId.fetch_add(1);
    if (id == 0)
        id = nextThreadId.fetch_add(1);  // never hand out 0 after a wrap
    return id;
}

// 0 means no identifier yet, which is why newThreadId skips that value. A thread not started by
// CreateThread gets its number at its first GetCurrentThreadId call.
thread_local DWORD currentThreadId = 0;

// What the thread and its handle share; it outlives whichever lets go last.
struct ThreadState {
    std::mutex mutex;
    std::condition_variable changed;
    DWORD suspendCount = 0;
    bool finished = false;
    // Kept apart from exitCode so that an ExitThread code of 0 also overrides the start routine's
    // result.
    bool exitCalled = false;
    DWORD exitCode = 0;
};

// Not an owner: threadMain's shared_ptr keeps the state alive while the start routine runs. It
// stays null on threads not started here, where ExitThread does nothing.
thread_local ThreadState* currentThreadState = nullptr;

struct Win32Thread : Win32Waitable {
    std::shared_ptr<ThreadState> state = std::make_shared<ThreadState>();
    std::thread thread;

    // A std::thread destroyed while joinable terminates the process, so it is joined or detached
    // first. Joining is brief, since `finished` is set at the very end of threadMain. A thread
    // closing its own handle from its start routine finds `finished` false and so never joins
    // itself.
    ~Win32Thread() override {
        if (!thread.joinable())
            return;
        bool finished;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            finished = state->finished;
        }
        // Closing the handle of a running thread leaves the thread running.
        if (finished)
            thread.join();
        else
            thread.detach();
    }

    // Nothing is consumed, so once the thread has finished every later wait succeeds too.
    DWORD wait(DWORD milliseconds) override {
        std::unique_lock<std::mutex> lock(state->mutex);
        auto done = [this] { return state->finished; };
        if (milliseconds == INFINITE)
            state->changed.wait(lock, done);
        else if (!state->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), done))
            return WAIT_TIMEOUT;
        return WAIT_OBJECT_0;
    }
};

void threadMain(std::shared_ptr<ThreadState> state, DWORD id, LPTHREAD_START_ROUTINE start,
                LPVOID parameter) {
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        // The condition variable is shared with waits for the end of the thread, so the count is
        // tested again after each wake.
        state->changed.wait(lock, [&] { return state->suspendCount == 0; });
    }
    // Set before the start routine, so that GetCurrentThreadId inside it agrees with what
    // CreateThread reported.
    currentThreadId = id;
    currentThreadState = state.get();
    DWORD code = start(parameter);
    std::lock_guard<std::mutex> lock(state->mutex);
    if (!state->exitCalled)
        state->exitCode = code;  // ExitThread's code wins
    state->finished = true;
    state->changed.notify_all();
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, size_t, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
    // The stack size is left to the system: its default is larger than any the
    // program asks for, and sanitised builds need the room.
    if (start == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* object = new Win32Thread;
    DWORD id = newThreadId();
    if (threadId != nullptr)
        *threadId = id;
    // Written without the lock, which is sound only because the thread that reads it does not
    // exist yet.
    object->state->suspendCount = (creationFlags & CREATE_SUSPENDED) != 0 ? 1 : 0;
    try {
        object->thread = std::thread(threadMain, object->state, id, start, parameter);
    } catch (...) {
        // The std::thread was never started, so the destructor has nothing to join. The identifier
        // already written to *threadId stays there.
        delete object;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return object;
}

// Returns the count from before the call: for a thread created suspended the first call returns 1
// and opens the gate, the next returns 0 and changes nothing. The test for 0 keeps the unsigned
// count from wrapping.
DWORD ResumeThread(HANDLE thread) {
    auto* object = dynamic_cast<Win32Thread*>(thread);
    if (object == nullptr)
        return static_cast<DWORD>(-1);
    std::lock_guard<std::mutex> lock(object->state->mutex);
    DWORD previous = object->state->suspendCount;
    if (previous > 0 && --object->state->suspendCount == 0)
        object->state->changed.notify_all();
    return previous;
}

BOOL SetThreadPriority(HANDLE thread, int) {
    // Accepted and ignored: the scheduler's default serves every thread of the program.
    return dynamic_cast<Win32Thread*>(thread) != nullptr ? TRUE : FALSE;
}

void ExitThread(DWORD exitCode) {
    if (currentThreadState == nullptr)
        return;
    std::lock_guard<std::mutex> lock(currentThreadState->mutex);
    currentThreadState->exitCalled = true;
    currentThreadState->exitCode = exitCode;
}

DWORD GetCurrentThreadId() {
    if (currentThreadId == 0)
        currentThreadId = newThreadId();
    return currentThreadId;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    auto* waitable = dynamic_cast<Win32Waitable*>(object);
    if (waitable == nullptr)
        return WAIT_FAILED;
    return waitable->wait(milliseconds);
}

// Turns the ticks left into milliseconds, rounding up so that the wait does not end early. At 10
// MHz, 15001 ticks are 1.5001 ms and give 2. A point already past gives 0, which only polls the
// object.
DWORD Win32Waitable::waitUntil(LONGLONG counter) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    const LONGLONG left = counter > now.QuadPart ? counter - now.QuadPart : 0;
    return wait(DWORD((left * 1000 + frequency.QuadPart - 1) / frequency.QuadPart));
}

void win32SetThreadName(HANDLE thread, const char* name) {
    auto* object = dynamic_cast<Win32Thread*>(thread);
    if (object == nullptr || name == nullptr || !object->thread.joinable())
        return;
    char shortName[16] = {};
    // Linux refuses names over 15 characters plus the terminator, so longer ones are cut; the
    // zeroed last byte ends the string.
    std::strncpy(shortName, name, sizeof shortName - 1);
    pthread_setname_np(object->thread.native_handle(), shortName);
}

DWORD win32WaitUntil(HANDLE object, LONGLONG counter) {
    auto* waitable = dynamic_cast<Win32Waitable*>(object);
    if (waitable == nullptr)
        return WAIT_FAILED;
    win32PreciseWakes();
    return waitable->waitUntil(counter);
}
