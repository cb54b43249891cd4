// Inside the win32 layer: the performance counter as a point of the steady
// clock, and precise timed wakes for the calling thread.
#pragma once

#include <chrono>

#include "platform/win32/windows.h"

std::chrono::steady_clock::time_point win32CounterTime(LONGLONG counter);
// Makes the calling thread's timed waits end close to their point (once).
void win32PreciseWakes();
