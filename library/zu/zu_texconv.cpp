/*
 * Builds DDS file images in memory from raw texels. The type word gives the pixel format and
 * layout, the format table gives the bits and channel masks, and the size functions tell a caller
 * how large a buffer to bring. zuMakeTextureImage works out the same size again, writes a 128-byte
 * header, then either untwiddles the levels or copies the texels as they are. The size counts
 * levels from the layout and sides, while conversion uses the entry's mip count held within that
 * number. No state is kept between calls.
 */
#include "library/zu/zu_texconv.h"

#include <cstring>
#include <vector>

#include "library/zu/zu_texconv_table.h"
#include "library/zu/zu_texture.h"

namespace {

// Type 0x7102, for example, is layout 0x71 with pixel format 2.
uint32_t layoutOf(uint32_t type) { return (type >> 8) & 0xFF; }
uint32_t formatOf(uint32_t type) { return type & 0xFF; }

bool isDxt(uint32_t layout) { return layout >= ZU_TEXEL_DXT_FIRST && layout <= ZU_TEXEL_DXT_LAST; }
bool isDxtChain(uint32_t layout) { return isDxt(layout) && (layout & 1) == 0; }
bool isChain(uint32_t layout) { return layout == ZU_TEXEL_TWIDDLED_MIPS || isDxtChain(layout); }

bool powerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Rounds down, so it is exact only for the powers of two its callers test for first.
uint32_t log2Of(uint32_t v) {
    uint32_t n = 0;
    while (v > 1) {
        v >>= 1;
        ++n;
    }
    return n;
}

uint32_t half(uint32_t v) { return v > 1 ? v / 2 : 1; }

// Morton order: x from the even bits of i, y from the odd ones.
uint32_t evenBits(uint32_t i) {
    // Index 6 is 110 in binary: bits 0 and 2 give x = 2, and the same call on 6 >> 1 = 3 gives y =
    // 1.
    uint32_t v = 0;
    for (uint32_t bit = 0; bit < 16; ++bit) {
        v |= ((i >> (2 * bit)) & 1u) << bit;
    }
    return v;
}

// Reads the stored texels in order and scatters them into rows, so in and out must not overlap. An
// 8 x 4 image is two blocks of 16 texels: the second starts at in[16] and its x values move right
// by 4. Both sides must be nonzero, since the smaller one divides.
template <class T>
void untwiddle(T* out, const T* in, uint32_t width, uint32_t height) {
    const uint32_t side = width < height ? width : height;
    const uint32_t blocks = (width > height ? width : height) / side;
    const uint32_t count = side * side;
    for (uint32_t b = 0; b < blocks; ++b) {
        for (uint32_t j = 0; j < count; ++j) {
            uint32_t x = evenBits(j), y = evenBits(j >> 1);
            if (width >= height) {
                x += b * side;
            } else {
                y += b * side;
            }
            out[y * width + x] = in[b * count + j];
        }
    }
}

// Levels are packed in both buffers without padding, so an 8 x 4 chain of three levels takes 32 +
// 8 + 2 = 42 texels.
template <class T>
void untwiddleChain(T* out, const T* in, uint32_t width, uint32_t height, uint32_t levels) {
    for (uint32_t level = 0; level < levels; ++level) {
        untwiddle(out, in, width, height);
        out += width * height;
        in += width * height;
        width = half(width);
        height = half(height);
    }
}

// Texels of 16 and 32 bits are untwiddled through aligned copies, since the
// texel data and the image need not be aligned for them.
template <class T>
void untwiddleCopied(uint8_t* dest, const void* texels, uint64_t bytes, uint32_t width,
                     uint32_t height, uint32_t levels) {
    // bytes must be the stored size of exactly these levels, since it sizes the two vectors that
    // untwiddleChain walks without a check.
    std::vector<T> in(bytes / sizeof(T)), result(bytes / sizeof(T));
    std::memcpy(in.data(), texels, bytes);
    untwiddleChain(result.data(), in.data(), width, height, levels);
    std::memcpy(dest, result.data(), bytes);
}

// Twiddled images are squares of a power-of-two side, side by side.
bool twiddleable(uint32_t width, uint32_t height) {
    // A zero side fails powerOfTwo before the remainder is taken. 8 x 24 passes as three squares,
    // 12 x 24 does not.
    const uint32_t side = width < height ? width : height;
    const uint32_t other = width < height ? height : width;
    return powerOfTwo(side) && other % side == 0;
}

// Unrounded bytes of a chain of twiddled levels as they are stored.
uint64_t storedChainSize(uint32_t width, uint32_t height, uint32_t bits, uint32_t levels) {
    // Leaves out the rounding of zuCalcTexelChainSize: 8 x 8 texels of 16 bits in four levels are
    // 128 + 32 + 8 + 2 = 170 bytes here and 192 there.
    uint64_t total = 0;
    for (uint32_t level = 0; level < levels; ++level) {
        total += uint64_t{width} * height * bits / 8;
        width = half(width);
        height = half(height);
    }
    return total;
}

void put32(uint8_t* out, size_t at, uint32_t value) { std::memcpy(out + at, &value, 4); }

}  // namespace

uint32_t zuGetPixelFormatBits(uint32_t pixelFormat) {
    return pixelFormat < 27 ? kZuPixelFormats[pixelFormat].bits : 0;
}

uint64_t zuCalcTexelChainSize(uint32_t width, uint32_t height, uint32_t bits, uint32_t levels,
                              int block) {
    uint64_t total = 0;
    for (uint32_t level = 0; level < (levels == 0 ? 1 : levels); ++level) {
        const uint64_t size =
            block ? uint64_t{width} * height : uint64_t{width} * height * bits / 8;
        total += (size + 15) / 16 * 16;
        width = half(width);
        height = half(height);
    }
    return total;
}

uint32_t zuCalcTextureLevels(uint32_t width, uint32_t height, uint32_t type) {
    const uint32_t layout = layoutOf(type);
    const uint32_t side = width < height ? width : height;
    // A smaller side of 256 gives 9 levels, the last with a side of 1.
    if (layout == ZU_TEXEL_TWIDDLED_MIPS && powerOfTwo(side) && side >= 2 && side <= 2048) {
        return log2Of(side) + 1;
    }
    // The chain ends at a smaller side of 4, the edge of a DXT block, so 256 gives 7 levels and 4
    // gives 1.
    if (isDxtChain(layout) && powerOfTwo(side) && side >= 4 && side <= 2048) {
        return log2Of(side) - 1;
    }
    return 1;
}

uint64_t zuCalcTextureImageSize(uint32_t width, uint32_t height, uint32_t type) {
    const uint32_t bits = zuGetPixelFormatBits(formatOf(type));
    if (bits == 0) {
        return 0;
    }
    return 128 + zuCalcTexelChainSize(width, height, bits, zuCalcTextureLevels(width, height, type),
                                      isDxt(layoutOf(type)) ? 1 : 0);
}

size_t zuMakeTextureImage(uint8_t* out, size_t outSize, const void* texels, size_t texelSize,
                          const ZUS_TEXINFO* entry) {
    const uint32_t type = zuGetTexInfoType(entry);
    const uint32_t layout = layoutOf(type), format = formatOf(type);
    const uint32_t width = zuGetTexInfoWidth(entry), height = zuGetTexInfoHeight(entry);
    const uint32_t bits = zuGetPixelFormatBits(format);
    const uint64_t imageSize = zuCalcTextureImageSize(width, height, type);
    // Zero sides need their own test, because the image size would still count the 128 header
    // bytes.
    if (bits == 0 || width == 0 || height == 0 || out == nullptr || imageSize > outSize) {
        return 0;
    }
    const bool twiddled = layout == ZU_TEXEL_TWIDDLED || layout == ZU_TEXEL_TWIDDLED_MIPS;
    if (twiddled && !twiddleable(width, height)) {
        return 0;
    }
    // The entry's mip count, within the levels the image was sized for.
    uint32_t mips = zuGetTexInfoMips(entry) & 0xF;
    if (mips == 0 && layout == ZU_TEXEL_TWIDDLED_MIPS) {
        mips = 1;
    }
    // Keeping mips within sized keeps the chain within the texel part of imageSize, and so the
    // writes below inside out.
    const uint32_t sized = zuCalcTextureLevels(width, height, type);
    if (mips > sized) {
        mips = sized;
    }
    const int block = isDxt(layout) ? 1 : 0;
    const uint64_t chain = zuCalcTexelChainSize(width, height, bits, mips, block);

    // Zeroes the header fields not set below and whatever part of the image the texels do not
    // fill.
    std::memset(out, 0, static_cast<size_t>(imageSize));
    std::memcpy(out, "DDS ", 4);
    put32(out, 4, 124);
    // 0x1007 declares the caps, height, width and pixel format fields; 0x8 adds the pitch, 0x20000
    // the mip count and 0x80000 the linear size.
    uint32_t flags = 0x1007;
    if (layout == ZU_TEXEL_TWIDDLED || layout == ZU_TEXEL_LINEAR) {
        flags |= 0x8;
    } else if (layout == ZU_TEXEL_TWIDDLED_MIPS) {
        flags |= 0x20008;
    } else if (isDxtChain(layout)) {
        flags |= 0xA0000;
    } else if (isDxt(layout)) {
        flags |= 0x80000;
    }
    put32(out, 8, flags);
    put32(out, 12, height);
    put32(out, 16, width);
    // Bytes of one row when the pitch flag is set, else bytes of the whole chain.
    put32(out, 20, (flags & 0x8) ? width * bits / 8 : static_cast<uint32_t>(chain));
    put32(out, 28, mips);
    const ZU_PIXEL_FORMAT& pf = kZuPixelFormats[format];
    put32(out, 76, 32);
    if (isDxt(layout)) {
        put32(out, 80, 0x4);
        // Two layouts share each digit: 0x78 gives (0x78 - 0x73) / 2 = 2, hence DXT3.
        const char code[4] = {'D', 'X', 'T',
                              static_cast<char>('1' + (layout - ZU_TEXEL_DXT_FIRST) / 2)};
        std::memcpy(out + 84, code, 4);
    } else if (layout >= ZU_TEXEL_TWIDDLED && layout <= ZU_TEXEL_LINEAR) {
        put32(out, 80, 0x40 | (pf.alpha ? 0x1 : 0));
    }
    put32(out, 88, bits);
    put32(out, 92, pf.red);
    put32(out, 96, pf.green);
    put32(out, 100, pf.blue);
    put32(out, 104, pf.alphaMask);
    put32(out, 108, isChain(layout) ? 0x401008 : 0x1000);

    uint8_t* dest = out + 128;
    if (twiddled) {
        const uint32_t levels = layout == ZU_TEXEL_TWIDDLED ? 1 : mips;
        const uint64_t bytes = storedChainSize(width, height, bits, levels);
        // The header is already written here, so a result of 0 does not mean that out is
        // unchanged.
        if (bytes > texelSize || bits % 8 != 0) {
            return 0;
        }
        switch (bits) {
            case 8:
                zuUntwiddleChain8(dest, static_cast<const uint8_t*>(texels), width, height, levels);
                break;
            case 16: untwiddleCopied<uint16_t>(dest, texels, bytes, width, height, levels); break;
            default: untwiddleCopied<uint32_t>(dest, texels, bytes, width, height, levels); break;
        }
    } else {
        // When the entry holds fewer bytes than the chain, the rest of the image stays zero.
        const size_t copy = static_cast<size_t>(chain < texelSize ? chain : texelSize);
        std::memcpy(dest, texels, copy);
    }
    return static_cast<size_t>(imageSize);
}

void zuUntwiddle8(uint8_t* out, const uint8_t* in, uint32_t width, uint32_t height) {
    untwiddle(out, in, width, height);
}
// Works on the pointers directly, so both must be aligned for the texel type; the same holds for
// the 32-bit and chain forms.
void zuUntwiddle16(uint16_t* out, const uint16_t* in, uint32_t width, uint32_t height) {
    untwiddle(out, in, width, height);
}
void zuUntwiddle32(uint32_t* out, const uint32_t* in, uint32_t width, uint32_t height) {
    untwiddle(out, in, width, height);
}
void zuUntwiddleChain8(uint8_t* out, const uint8_t* in, uint32_t width, uint32_t height,
                       uint32_t levels) {
    untwiddleChain(out, in, width, height, levels);
}
void zuUntwiddleChain16(uint16_t* out, const uint16_t* in, uint32_t width, uint32_t height,
                        uint32_t levels) {
    untwiddleChain(out, in, width, height, levels);
}
void zuUntwiddleChain32(uint32_t* out, const uint32_t* in, uint32_t width, uint32_t height,
                        uint32_t levels) {
    untwiddleChain(out, in, width, height, levels);
}
