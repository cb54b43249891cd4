// Pixel formats of the library's texture images: bits per texel and the
// DDS pixel format written for them.
#pragma once

#include <cstdint>

// Describes each pixel format by number, the low byte of the type word. The bits drive the size
// calculation and the choice of untwiddling routine, while the flag and masks go into the DDS
// header that zuMakeTextureImage writes.
struct ZU_PIXEL_FORMAT {
    uint8_t bits;  // 0: no size
    bool alpha;    // the alpha-pixels flag
    // Bit masks within one texel; in format 2, 0x7C00, 0x3E0 and 0x1F are five bits a channel and
    // 0x8000 is the single alpha bit.
    uint32_t red, green, blue, alphaMask;
};

// Indexed by position, so entries must keep their order, and the length must match the bound in
// zuGetPixelFormatBits. DXT layouts take their size from the sides alone but still need an entry
// with nonzero bits.
constexpr ZU_PIXEL_FORMAT kZuPixelFormats[27] = {
    {8, false, 0, 0, 0, 0},                          // 0
    {8, false, 0, 0, 0, 0},                          // 1
    {16, true, 0x7C00, 0x3E0, 0x1F, 0x8000},         // 2
    {16, false, 0x7C00, 0x3E0, 0x1F, 0},             // 3
    {16, true, 0xF00, 0xF0, 0xF, 0xF000},            // 4
    {16, false, 0xF800, 0x7E0, 0x1F, 0},             // 5
    {32, true, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},  // 6
    {32, false, 0xFF0000, 0xFF00, 0xFF, 0},          // 7
    {32, false, 0, 0, 0, 0},                         // 8
    {8, false, 0, 0, 0, 0},                          // 9
    {8, false, 0, 0, 0, 0},                          // 10
    {16, true, 0, 0, 0, 0xFF00},                     // 11
    {16, false, 0xFC00, 0x3E0, 0x1F, 0},             // 12
    {16, false, 0, 0, 0, 0},                         // 13
    {16, false, 0, 0, 0, 0},                         // 14
    {16, false, 0, 0xFF00, 0xFF, 0},                 // 15
    {16, false, 0xFF00, 0, 0xFF, 0},                 // 16
    {16, false, 0, 0, 0, 0},                         // 17
    {32, false, 0, 0, 0, 0},                         // 18
    {16, false, 0xF800, 0x7E0, 0x1F, 0},             // 19
    {16, true, 0xF000, 0xF00, 0xF0, 0xF},            // 20
    {32, true, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},  // 21
    {0, false, 0, 0, 0, 0},                          // 22: header only
    {32, true, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},  // 23
    {32, true, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},  // 24
    {16, false, 0, 0, 0, 0},                         // 25
    {32, false, 0, 0, 0, 0},                         // 26
};
