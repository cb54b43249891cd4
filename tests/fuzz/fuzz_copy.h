// The input of a fuzz target copied into a heap block of exactly its size (a
// plain allocation of n bytes), so that AddressSanitizer reports the first
// byte read or written past the end. Freed with std::free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

inline char* fuzzCopy(const uint8_t* data, size_t size) {
    char* block = static_cast<char*>(std::malloc(size));
    if (size != 0) {
        std::memcpy(block, data, size);
    }
    return block;
}
