// Fixed constants of the CPK archive layout. The scramble key and the table
// checksums are this kit's own choice; datakit writes archives with the same.
#pragma once

#include <cstdint>

inline constexpr uint32_t kCriCpkChunkHeadSize = 16;
inline constexpr uint32_t kCriCpkHeaderBufferSize = 2048;  // header chunk plus table must fit
inline constexpr uint32_t kCriCpkOldContentBase =
    2048;  // versions below 8 count file offsets from here
inline constexpr uint16_t kCriCpkContentOffsetVersion = 8;

// Scrambled tables: every byte is XORed with the low byte of a 16-bit key that
// starts at kCriCpkScrambleStart and is multiplied by kCriCpkScrambleStep after
// each byte (both odd, so the key never reaches 0).
inline constexpr uint16_t kCriCpkScrambleStart = 0x5F1D;
inline constexpr uint16_t kCriCpkScrambleStep = 0x0A5B;

// Table checksums: value = value * kCriCpkChecksumFactor + byte over the table
// bytes after the chunk head, from a start value per table; a final 0 counts
// as 1; the stored value is its complement.
inline constexpr uint32_t kCriCpkChecksumFactor = 0x01000193;
inline constexpr uint32_t kCriCpkChecksumStart[3] = {
    0x0C5A1D3B,  // TOC
    0x1A7B2E4F,  // ITOC
    0x2E9C4F61,  // GTOC
};
