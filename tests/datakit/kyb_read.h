// Reading back what datakit wrote: little-endian words and a KYB archive's
// members by their entries (offset and size), for the writers' tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tools/datakit/datakit.h"

inline uint32_t word(const DkBytes& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Member i of an archive written by dkWriteKyb: its entry's offset and size.
inline DkBytes member(const DkBytes& archive, uint32_t i) {
    const size_t entry = 32 + 16 * i;
    const uint32_t offset = word(archive, entry);
    return DkBytes(archive.begin() + offset, archive.begin() + offset + word(archive, entry + 4));
}

// Block (col, row) of a map layer member: its width and height words, then a
// word a block, row by row.
inline uint16_t mapCell(const DkBytes& layer, int col, int row) {
    uint16_t width = 0, value = 0;
    std::memcpy(&width, layer.data(), 2);
    std::memcpy(&value, layer.data() + 4 + 2 * (size_t(row) * width + size_t(col)), 2);
    return value;
}

// `length` bytes of a member from an offset (empty when they are not there).
inline std::string text(const DkBytes& bytes, size_t at, size_t length) {
    return bytes.size() >= at + length
               ? std::string(bytes.begin() + at, bytes.begin() + at + length)
               : std::string();
}

// The archive holds `count` members, each a chunk file of the tag.
inline void expectMembersOfChunk(const DkBytes& archive, uint32_t count, const char* chunk) {
    ASSERT_GE(archive.size(), 32u);
    ASSERT_EQ(word(archive, 16), count);
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_EQ(text(member(archive, i), 32, 4), chunk) << i;
}
