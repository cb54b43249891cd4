// The performance counter and Sleep, on the monotonic clock.
#include <sys/prctl.h>

#include <chrono>
#include <thread>

#include "platform/win32/clock_internal.h"
#include "platform/win32/windows.h"

namespace {
// 100 ns ticks: fine enough for frame pacing, and a frame period fits easily.
constexpr LONGLONG counterFrequency = 10000000;
}  // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (frequency == nullptr)
        return FALSE;
    frequency->QuadPart = counterFrequency;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    if (counter == nullptr)
        return FALSE;
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    counter->QuadPart = std::chrono::duration_cast<
                            std::chrono::duration<LONGLONG, std::ratio<1, counterFrequency>>>(now)
                            .count();
    return TRUE;
}

std::chrono::steady_clock::time_point win32CounterTime(LONGLONG counter) {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<LONGLONG, std::ratio<1, counterFrequency>>(counter)));
}

void win32PreciseWakes() {
    // The default slack lets a timed wait end up to 50 us late.
    thread_local bool done = false;
    if (!done) {
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        done = true;
    }
}

void win32SleepUntil(LONGLONG counter) {
    win32PreciseWakes();
    std::this_thread::sleep_until(win32CounterTime(counter));
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
