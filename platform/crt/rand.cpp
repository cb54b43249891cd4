/*
 * Advances a per-thread 32-bit linear congruential state and returns its bits 16 to 30.
 */
#include "platform/crt/crt.h"

#include <cstdint>

namespace {
thread_local uint32_t randState = 1;
}

extern "C" int rand(void) noexcept {
    randState = randState * 214013u + 2531011u;
    return static_cast<int>((randState >> 16) & 0x7FFF);
}

extern "C" void srand(unsigned int seed) noexcept { randState = seed; }
