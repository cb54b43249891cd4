// Texel formats: sizes, and conversion of every format the layer accepts to
// 8-bit BGRA (what the gl backend uploads for formats GL cannot take as is).
#include "platform/d3d9/d3d9_internal.h"

#include <cstring>

namespace d3d9 {

// The one table of texel sizes. For a format outside the list known is false and the sizes are 0,
// so levelPitch gives 0 for it.
FormatInfo formatInfo(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A8B8G8R8:
        case D3DFMT_X8B8G8R8:
        case D3DFMT_R32F:
        case D3DFMT_G16R16F:
        case D3DFMT_D24S8:
        case D3DFMT_D24X8: return {4, false, 0, true};
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_A8L8:
        case D3DFMT_D16: return {2, false, 0, true};
        case D3DFMT_A8:
        case D3DFMT_L8: return {1, false, 0, true};
        case D3DFMT_A16B16G16R16F: return {8, false, 0, true};
        case D3DFMT_A32B32G32R32F: return {16, false, 0, true};
        case D3DFMT_DXT1: return {0, true, 8, true};
        case D3DFMT_DXT2:
        case D3DFMT_DXT3:
        case D3DFMT_DXT4:
        case D3DFMT_DXT5: return {0, true, 16, true};
        default: return {0, false, 0, false};
    }
}

// DXT rows are rows of blocks, and a partly covered block counts whole: a DXT1 level 5 texels wide
// takes (5 + 3) / 4 = 2 blocks, so 16 bytes. The result has no padding beyond that.
uint32_t levelPitch(D3DFORMAT format, uint32_t width) {
    FormatInfo f = formatInfo(format);
    if (f.block)
        return ((width + 3) / 4) * f.blockBytes;
    return width * f.bytesPerTexel;
}

uint32_t levelRows(D3DFORMAT format, uint32_t height) {
    return formatInfo(format).block ? (height + 3) / 4 : height;
}

namespace {

// Scales a field of the given width to 0..255, rounded to nearest, with full scale giving exactly
// 255. For 5 bits, 16 becomes (16 * 255 + 15) / 31 = 132. A field of no bits reads as 255; the
// test also avoids dividing by 0.
uint8_t expand(uint32_t value, int bits) {
    if (bits == 0)
        return 0xFF;
    uint32_t max = (1u << bits) - 1;
    return static_cast<uint8_t>((value * 255 + max / 2) / max);
}

void put(uint8_t* d, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    d[0] = b;
    d[1] = g;
    d[2] = r;
    d[3] = a;
}

void rgb565(uint16_t c, uint8_t* rgb) {
    rgb[0] = expand((c >> 11) & 31, 5);
    rgb[1] = expand((c >> 5) & 63, 6);
    rgb[2] = expand(c & 31, 5);
}

// One DXT colour block into a 4x4 RGBA array; dxt1 allows the 3-colour mode.
void colourBlock(const uint8_t* b, bool dxt1, uint8_t out[16][4]) {
    uint16_t c0 = static_cast<uint16_t>(b[0] | (b[1] << 8));
    uint16_t c1 = static_cast<uint16_t>(b[2] | (b[3] << 8));
    uint8_t p[4][4];
    rgb565(c0, p[0]);
    rgb565(c1, p[1]);
    p[0][3] = p[1][3] = 255;
    // The order of the endpoints selects the mode: c0 above c1 gives four opaque colours. DXT2 to
    // DXT5 blocks pass dxt1 as false, so they use this branch for any order. Channels 255 and 0
    // give 170 and 85 in between.
    if (c0 > c1 || !dxt1) {
        for (int k = 0; k < 3; ++k) {
            p[2][k] = static_cast<uint8_t>((2 * p[0][k] + p[1][k] + 1) / 3);
            p[3][k] = static_cast<uint8_t>((p[0][k] + 2 * p[1][k] + 1) / 3);
        }
        p[2][3] = p[3][3] = 255;
    } else {
        for (int k = 0; k < 3; ++k) {
            p[2][k] = static_cast<uint8_t>((p[0][k] + p[1][k]) / 2);
            p[3][k] = 0;
        }
        p[2][3] = 255;
        p[3][3] = 0;
    }
    // Two bits per texel, lowest bits first, row by row. The last byte is widened before its shift
    // because shifting it as an int by 24 could reach the sign bit.
    uint32_t bits = b[4] | (b[5] << 8) | (b[6] << 16) | (uint32_t(b[7]) << 24);
    for (int i = 0; i < 16; ++i)
        std::memcpy(out[i], p[(bits >> (2 * i)) & 3], 4);
}

void decodeBlocks(D3DFORMAT format, const uint8_t* src, uint32_t width, uint32_t height,
                  uint8_t* dst) {
    uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
    uint32_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
    for (uint32_t by = 0; by < bh; ++by) {
        for (uint32_t bx = 0; bx < bw; ++bx) {
            const uint8_t* block = src + (by * bw + bx) * blockBytes;
            uint8_t texels[16][4];
            if (format == D3DFMT_DXT1) {
                colourBlock(block, true, texels);
            } else {
                colourBlock(block + 8, false, texels);
                if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
                    // Each alpha byte holds two texels, the low half first: texel 5 is the high
                    // half of byte 2. DXT2 is decoded like DXT3, and colours are not divided by
                    // alpha.
                    for (int i = 0; i < 16; ++i)
                        texels[i][3] = expand((block[i / 2] >> ((i & 1) * 4)) & 15, 4);
                } else {
                    uint8_t a[8] = {block[0], block[1]};
                    // Here too the endpoint order selects the mode. With 255 and 0 there are six
                    // steps between, from (6 * 255 + 3) / 7 = 219 down to 36. Otherwise there are
                    // four steps, and the last two entries are fixed at 0 and 255.
                    if (a[0] > a[1]) {
                        for (int k = 1; k < 7; ++k)
                            a[k + 1] = static_cast<uint8_t>(((7 - k) * a[0] + k * a[1] + 3) / 7);
                    } else {
                        for (int k = 1; k < 5; ++k)
                            a[k + 1] = static_cast<uint8_t>(((5 - k) * a[0] + k * a[1] + 2) / 5);
                        a[6] = 0;
                        a[7] = 255;
                    }
                    // The six index bytes form a 48-bit number with 3 bits per texel, more than 32
                    // bits hold.
                    uint64_t bits = 0;
                    for (int k = 0; k < 6; ++k)
                        bits |= uint64_t(block[2 + k]) << (8 * k);
                    for (int i = 0; i < 16; ++i)
                        texels[i][3] = a[(bits >> (3 * i)) & 7];
                }
            }
            for (int i = 0; i < 16; ++i) {
                // Texels of edge blocks beyond the level are skipped, so dst needs no more than
                // width * height * 4 bytes. At width 5 the second block of a row writes one
                // column.
                uint32_t x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                if (x < width && y < height)
                    put(dst + (y * width + x) * 4, texels[i][0], texels[i][1], texels[i][2],
                        texels[i][3]);
            }
        }
    }
}

}  // namespace

void convertToBGRA8(D3DFORMAT format, const uint8_t* src, uint32_t width, uint32_t height,
                    uint8_t* dst) {
    FormatInfo f = formatInfo(format);
    if (f.block) {
        decodeBlocks(format, src, width, height, dst);
        return;
    }
    // Source rows must be packed, since texel i is found from the row-major index alone; a locked
    // row with a wider pitch would shear the image.
    uint32_t n = width * height;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* s = src + i * f.bytesPerTexel;
        uint8_t* d = dst + i * 4;
        uint16_t w = f.bytesPerTexel == 2 ? static_cast<uint16_t>(s[0] | (s[1] << 8)) : 0;
        switch (format) {
            case D3DFMT_A8R8G8B8: put(d, s[2], s[1], s[0], s[3]); break;
            case D3DFMT_X8R8G8B8: put(d, s[2], s[1], s[0], 255); break;
            case D3DFMT_A8B8G8R8: put(d, s[0], s[1], s[2], s[3]); break;
            case D3DFMT_X8B8G8R8: put(d, s[0], s[1], s[2], 255); break;
            case D3DFMT_R5G6B5:
                put(d, expand(w >> 11, 5), expand((w >> 5) & 63, 6), expand(w & 31, 5), 255);
                break;
            case D3DFMT_X1R5G5B5:
                put(d, expand((w >> 10) & 31, 5), expand((w >> 5) & 31, 5), expand(w & 31, 5), 255);
                break;
            case D3DFMT_A1R5G5B5:
                put(d, expand((w >> 10) & 31, 5), expand((w >> 5) & 31, 5), expand(w & 31, 5),
                    (w & 0x8000) ? 255 : 0);
                break;
            case D3DFMT_A4R4G4B4:
                put(d, expand((w >> 8) & 15, 4), expand((w >> 4) & 15, 4), expand(w & 15, 4),
                    expand(w >> 12, 4));
                break;
            case D3DFMT_X4R4G4B4:
                put(d, expand((w >> 8) & 15, 4), expand((w >> 4) & 15, 4), expand(w & 15, 4), 255);
                break;
            case D3DFMT_A8: put(d, 0, 0, 0, s[0]); break;
            case D3DFMT_L8: put(d, s[0], s[0], s[0], 255); break;
            case D3DFMT_A8L8: put(d, s[0], s[0], s[0], s[1]); break;
            // Formats without a case, such as float and depth ones, become opaque black and their
            // source bytes are not used.
            default: put(d, 0, 0, 0, 255); break;
        }
    }
}

}  // namespace d3d9

void d3d9ConvertToBGRA8(D3DFORMAT format, const uint8_t* texels, UINT width, UINT height,
                        uint8_t* out) {
    d3d9::convertToBGRA8(format, texels, width, height, out);
}

UINT d3d9LevelPitch(D3DFORMAT format, UINT width) { return d3d9::levelPitch(format, width); }

UINT d3d9LevelRows(D3DFORMAT format, UINT height) { return d3d9::levelRows(format, height); }
