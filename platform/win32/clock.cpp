// The performance counter and Sleep, on the monotonic clock.
#include <chrono>
#include <thread>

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

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
