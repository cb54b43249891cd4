// Texel conversion: the library's own texture images (raw texels in a
// pixel format and a layout, some twiddled, some with mip chains or
// block-compressed) turned into DDS file images in memory, which the
// extension library then creates textures from.
//
// Type word: low byte the pixel format, high byte the layout.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZUS_TEXINFO;

// Layouts.
constexpr uint32_t ZU_TEXEL_TWIDDLED = 0x70;
constexpr uint32_t ZU_TEXEL_TWIDDLED_MIPS = 0x71;
constexpr uint32_t ZU_TEXEL_LINEAR = 0x72;
// 0x73, 0x75, ... 0x7B: DXT1-5 one level; 0x74, 0x76, ... 0x7C: with mips.
constexpr uint32_t ZU_TEXEL_DXT_FIRST = 0x73;
constexpr uint32_t ZU_TEXEL_DXT_LAST = 0x7C;

// Bits per texel of a pixel format (0 for formats without a size: 22 and
// 27-255).
uint32_t zuGetPixelFormatBits(uint32_t pixelFormat);

// Bytes of a chain of levels (one when levels is 0), each rounded up to 16:
// width x height with the block flag (one byte a texel), else
// width x height x bits / 8; width and height halve, not below 1.
uint64_t zuCalcTexelChainSize(uint32_t width, uint32_t height, uint32_t bits, uint32_t levels,
                              int block);
// Levels the image size counts for a layout: log2 of the smaller side + 1
// for 0x71, - 1 for the DXT chains (powers of two only), else 1.
uint32_t zuCalcTextureLevels(uint32_t width, uint32_t height, uint32_t type);
// Bytes of the DDS image of a width x height image of the type; 0 for a
// pixel format without a size.
uint64_t zuCalcTextureImageSize(uint32_t width, uint32_t height, uint32_t type);

// Writes the DDS image of the entry's texels (texelSize bytes) into out
// (outSize bytes, zuCalcTextureImageSize of the entry). Returns 0 when the
// entry cannot be converted: no size, a twiddled image whose blocks are not
// squares of a power-of-two side, or texels too few for a twiddled chain.
// The mip count (the entry's, 0 taken as 1 for 0x71) is clamped to the
// levels the image was sized for; copied layouts copy no more than the
// entry holds.
size_t zuMakeTextureImage(uint8_t* out, size_t outSize, const void* texels, size_t texelSize,
                          const ZUS_TEXINFO* entry);

// Untwiddles one level (Morton order, x in the lower bit of each pair;
// images wider or higher than square are squares side by side), or a chain
// of levels one after another. The caller keeps the sides as
// zuMakeTextureImage requires.
void zuUntwiddle8(uint8_t* out, const uint8_t* in, uint32_t width, uint32_t height);
void zuUntwiddle16(uint16_t* out, const uint16_t* in, uint32_t width, uint32_t height);
void zuUntwiddle32(uint32_t* out, const uint32_t* in, uint32_t width, uint32_t height);
void zuUntwiddleChain8(uint8_t* out, const uint8_t* in, uint32_t width, uint32_t height,
                       uint32_t levels);
void zuUntwiddleChain16(uint16_t* out, const uint16_t* in, uint32_t width, uint32_t height,
                        uint32_t levels);
void zuUntwiddleChain32(uint32_t* out, const uint32_t* in, uint32_t width, uint32_t height,
                        uint32_t levels);
