/*
 * Checks the runtime's rand(): its sequence from seed one, its per-thread state and its 32-bit
 * wraparound.
 */
#include "platform/crt/crt.h"

#include <gtest/gtest.h>

#include <thread>

TEST(CrtRand, SequenceFromSeedOneMatchesTheOriginalRuntime) {
    srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int e : expected)
        EXPECT_EQ(rand(), e);
    EXPECT_EQ(RAND_MAX, 32767);
}

TEST(CrtRand, EveryThreadStartsWithSeedOne) {
    // Moves this thread's state away from seed one, so a state shared between threads would not
    // give 41.
    srand(12345);
    rand();
    int first = -1;
    std::thread t([&] { first = rand(); });
    t.join();
    EXPECT_EQ(first, 41);
}

TEST(CrtRand, StateWrapsModulo2To32) {
    srand(0xFFFFFFFFu);
    // (0xFFFFFFFF * 214013 + 2531011) mod 2^32 = 0x00235AC6 -> 0x23
    EXPECT_EQ(rand(), 0x23);
}
