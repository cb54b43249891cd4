// Small runtime helpers shared by every layer of the program.
//
// rand/srand: the game's random numbers must repeat the original runtime's
// sequence, so the program defines them itself (they replace the C library's
// for the whole process). Each thread has its own state, seeded with 1.
#pragma once

#include <cstdlib>

// The C library's RAND_MAX describes its own generator, not this one.
#undef RAND_MAX
#define RAND_MAX 32767

extern "C" {
int rand(void) noexcept;
void srand(unsigned int seed) noexcept;
}
