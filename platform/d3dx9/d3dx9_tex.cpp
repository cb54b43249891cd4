// Textures from DDS (RGB masks of any layout, DXT1-5, mip chains) and
// 32-bit TGA files in memory. Mask layouts without a Direct3D format of their
// own, and block images that must be scaled or given more levels, become
// A8R8G8B8 textures.
#include "platform/d3dx9/d3dx9_tex.h"

#include "platform/d3d9/d3d9_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Image bytes in memory are parsed into an Image, whose levels are then either copied unchanged
// into a new texture or decoded to 32-bit BGRA, colour keyed, scaled and halved level by level on
// the way. The info query runs the same parser but stops after the header checks. Parsing must
// succeed before a texture is created, and a texture whose filling fails is released, not handed
// out. The opposite direction locks a 32-bit surface and writes part or all of it to disk. No
// state is kept between calls.
uint32_t rd32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool isBlock(D3DFORMAT f) {
    return f == D3DFMT_DXT1 || f == D3DFMT_DXT2 || f == D3DFMT_DXT3 || f == D3DFMT_DXT4 ||
           f == D3DFMT_DXT5;
}

// A decoded image: its levels in `format` (tightly packed rows).
struct Image {
    UINT width = 0, height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DXIMAGE_FILEFORMAT file = D3DXIFF_DDS;
    // Level 0 is the largest. After a header-only parse the outer vector has the right count but
    // each level is empty, so only its size may be used.
    std::vector<std::vector<uint8_t>> levels;
};

// Gives the position of the lowest set bit, for example 11 for 0xF800. The loop tests the mask
// itself first, because a zero mask would otherwise shift forever; it yields 0.
int shiftOf(uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1))
        mask >>= 1, ++s;
    return s;
}
// Each step clears the lowest set bit, so the loop runs once per set bit and holes in the mask are
// not counted.
int bitsOf(uint32_t mask) {
    int n = 0;
    for (; mask; mask &= mask - 1)
        ++n;
    return n;
}
// A channel of a masked texel scaled to 8 bits (a mask of any width, up to
// all 32 bits, and with holes: its bits are taken as one number).
uint8_t channel(uint32_t texel, uint32_t mask, uint8_t missing) {
    if (!mask)
        return missing;
    // With holes in the mask the shifted value can exceed the largest number its bit count allows:
    // mask 0x5 has two bits, so max is 3, but a texel with both set gives 5 and is clamped. 64
    // bits are needed because a full 32-bit mask makes max 2^32 - 1, and v is then multiplied by
    // 255.
    uint64_t v = (texel & mask) >> shiftOf(mask);
    uint64_t max = (uint64_t(1) << bitsOf(mask)) - 1;
    if (v > max)
        v = max;
    // Adding half of max rounds to nearest: a 5-bit 16 becomes (4080 + 15) / 31 = 132, and 31
    // becomes exactly 255.
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
}

// Matches masks against formats whose memory layout is identical, so the file's bytes can be used
// as they are. D3DFMT_UNKNOWN is not an error here: parseDds answers it by unpacking each texel
// through the masks. Alpha counts only when both its flag and its mask are present, so a stray
// alpha mask without the flag still matches the format without alpha.
D3DFORMAT maskFormat(uint32_t flags, uint32_t bits, uint32_t r, uint32_t g, uint32_t b,
                     uint32_t a) {
    bool alpha = (flags & 0x1) && a;
    if (bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF)
        return alpha && a == 0xFF000000 ? D3DFMT_A8R8G8B8
                                        : (alpha ? D3DFMT_UNKNOWN : D3DFMT_X8R8G8B8);
    if (bits == 32 && r == 0xFF && g == 0xFF00 && b == 0xFF0000)
        return alpha && a == 0xFF000000 ? D3DFMT_A8B8G8R8
                                        : (alpha ? D3DFMT_UNKNOWN : D3DFMT_X8B8G8R8);
    if (bits == 16 && r == 0x7C00 && g == 0x3E0 && b == 0x1F)
        return alpha ? (a == 0x8000 ? D3DFMT_A1R5G5B5 : D3DFMT_UNKNOWN) : D3DFMT_X1R5G5B5;
    if (bits == 16 && r == 0xF00 && g == 0xF0 && b == 0xF && alpha && a == 0xF000)
        return D3DFMT_A4R4G4B4;
    if (bits == 16 && r == 0xF800 && g == 0x7E0 && b == 0x1F && !alpha)
        return D3DFMT_R5G6B5;
    // Alpha-only images are marked by flag 0x2, not 0x1, so the local alpha is no help here and
    // the mask is tested directly.
    if (bits == 8 && (flags & 0x2) && a == 0xFF && !r)
        return D3DFMT_A8;
    if (bits == 8 && (flags & 0x20000) && r == 0xFF && !alpha)
        return D3DFMT_L8;
    if (bits == 16 && (flags & 0x20000) && r == 0xFF && alpha && a == 0xFF00)
        return D3DFMT_A8L8;
    return D3DFMT_UNKNOWN;
}

bool parseDds(const uint8_t* p, size_t size, Image* out, bool headerOnly) {
    // The 4-byte magic and the 124-byte header make 128 bytes. This check keeps all the
    // fixed-offset header reads below inside the buffer.
    if (size < 128 || std::memcmp(p, "DDS ", 4) != 0 || rd32(p + 4) != 124)
        return false;
    uint32_t flags = rd32(p + 8), height = rd32(p + 12), width = rd32(p + 16), mips = rd32(p + 28);
    const uint8_t* pf = p + 76;
    uint32_t pfFlags = rd32(pf + 4), fourcc = rd32(pf + 8), bits = rd32(pf + 12);
    uint32_t rm = rd32(pf + 16), gm = rd32(pf + 20), bm = rd32(pf + 24), am = rd32(pf + 28);
    if (!width || !height || width > 8192 || height > 8192)
        return false;
    // A side of 8192, the largest accepted, reaches 1 after 13 halvings, which makes 14 levels.
    // The header's count is used only when its flag says it is present; otherwise the image has
    // one level.
    UINT levels = (flags & 0x20000) && mips ? std::min<UINT>(mips, 14) : 1;
    out->width = width;
    out->height = height;
    out->file = D3DXIFF_DDS;
    D3DFORMAT format;
    bool generic = false;
    // With the FourCC flag set, the bit count and masks are ignored and only the DXT codes are
    // accepted.
    if (pfFlags & 0x4) {
        format = static_cast<D3DFORMAT>(fourcc);
        if (!isBlock(format))
            return false;
    } else {
        if (bits != 8 && bits != 16 && bits != 32)
            return false;
        format = maskFormat(pfFlags, bits, rm, gm, bm, am);
        if (format == D3DFMT_UNKNOWN)
            generic = true, format = D3DFMT_A8R8G8B8;
    }
    out->format = format;
    out->levels.resize(levels);
    if (headerOnly)
        return true;
    size_t at = 128;
    UINT w = width, h = height;
    for (UINT i = 0; i < levels; ++i) {
        // Unpacked mask layouts are read at their own texel size, since format already names the
        // 32-bit result and not what the file holds.
        size_t filePitch = generic ? size_t(w) * (bits / 8) : d3d9LevelPitch(format, w);
        size_t bytes = filePitch * d3d9LevelRows(format, h);
        // The second comparison catches a sum that wraps around size_t. A file without a complete
        // first level is refused.
        if (at + bytes > size || at + bytes < at) {
            if (i == 0)
                return false;
            out->levels.resize(i);  // a short chain keeps the complete levels
            break;
        }
        std::vector<uint8_t>& level = out->levels[i];
        if (generic) {
            level.resize(size_t(w) * h * 4);
            for (size_t t = 0; t < size_t(w) * h; ++t) {
                const uint8_t* s = p + at + t * (bits / 8);
                uint32_t texel = bits == 8 ? s[0] : bits == 16 ? rd16(s) : rd32(s);
                uint8_t* d = &level[t * 4];
                // A8R8G8B8 lies in memory as B, G, R, A. A colour channel without a mask becomes
                // 0, while missing alpha becomes 255 so the texel stays opaque.
                d[0] = channel(texel, bm, 0);
                d[1] = channel(texel, gm, 0);
                d[2] = channel(texel, rm, 0);
                d[3] = (pfFlags & 0x3) && am ? channel(texel, am, 255) : 255;
            }
        } else {
            level.assign(p + at, p + at + bytes);
        }
        at += bytes;
        // Each side stops at 1 on its own, so 8x2 goes to 4x1, 2x1 and 1x1.
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    return true;
}

// Accepts only uncompressed true-colour images (type 2) without a colour map, 32 bits deep. The
// texels are already in B, G, R, A order, so rows are copied without conversion.
bool parseTga(const uint8_t* p, size_t size, Image* out, bool headerOnly) {
    if (size < 18)
        return false;
    uint8_t idLength = p[0], mapType = p[1], type = p[2], depth = p[16], descriptor = p[17];
    uint16_t width = rd16(p + 12), height = rd16(p + 14);
    if (mapType != 0 || type != 2 || depth != 32 || !width || !height)
        return false;
    out->width = width;
    out->height = height;
    out->format = D3DFMT_A8R8G8B8;
    out->file = D3DXIFF_TGA;
    out->levels.resize(1);
    if (headerOnly)
        return true;
    // The optional ID field sits between the 18-byte header and the pixels.
    size_t at = 18 + size_t(idLength);
    size_t bytes = size_t(width) * height * 4;
    if (at + bytes > size)
        return false;
    std::vector<uint8_t>& level = out->levels[0];
    level.resize(bytes);
    bool topDown = (descriptor & 0x20) != 0;  // origin bit: rows start at the top
    for (uint32_t y = 0; y < height; ++y) {
        // Rows are stored top first in the Image. In a bottom-up file of height 4, output row 0
        // therefore comes from file row 3.
        uint32_t src = topDown ? y : height - 1 - y;
        std::memcpy(&level[size_t(y) * width * 4], p + at + size_t(src) * width * 4,
                    size_t(width) * 4);
    }
    return true;
}

// TGA has no leading signature, so whatever does not start as DDS is tried as TGA and its header
// checks decide.
bool parseImage(const void* data, UINT size, Image* out, bool headerOnly) {
    if (!data || size < 4)
        return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (std::memcmp(p, "DDS ", 4) == 0)
        return parseDds(p, size, out, headerOnly);
    return parseTga(p, size, out, headerOnly);
}

// Gives 512 for 300 and leaves 256 alone; 0 gives 1. Stopping at 0x80000000 matters because one
// more shift would make r zero and the loop endless.
UINT roundUpPow2(UINT v) {
    UINT r = 1;
    while (r < v && r < 0x80000000u)
        r <<= 1;
    return r;
}

std::vector<uint8_t> resample(const std::vector<uint8_t>& src, UINT sw, UINT sh, UINT dw, UINT dh,
                              DWORD filter) {
    // The zero fill shows with D3DX_FILTER_NONE: the overlapping top-left part is copied unscaled
    // and the rest stays transparent black.
    std::vector<uint8_t> out(size_t(dw) * dh * 4, 0);
    // The low byte selects the filter. Values other than NONE and POINT are all sampled
    // bilinearly, including D3DX_DEFAULT, whose low byte is 0xFF.
    DWORD kind = filter & 0xFF;
    if (kind == D3DX_FILTER_NONE) {
        for (UINT y = 0; y < std::min(sh, dh); ++y)
            std::memcpy(&out[size_t(y) * dw * 4], &src[size_t(y) * sw * 4],
                        size_t(std::min(sw, dw)) * 4);
        return out;
    }
    for (UINT y = 0; y < dh; ++y) {
        for (UINT x = 0; x < dw; ++x) {
            // Maps texel centres, not corners. Going from 2 to 4 wide, x = 0 gives -0.25, which
            // floors to -1 with weight 0.75 for texel 0; the clamp in the sampling lambda turns -1
            // into 0, so edges repeat.
            float fx = (x + 0.5f) * sw / dw - 0.5f, fy = (y + 0.5f) * sh / dh - 0.5f;
            uint8_t* d = &out[(size_t(y) * dw + x) * 4];
            if (kind == D3DX_FILTER_POINT) {
                UINT px = std::min<UINT>(sw - 1, UINT(std::max(0.0f, fx + 0.5f)));
                UINT py = std::min<UINT>(sh - 1, UINT(std::max(0.0f, fy + 0.5f)));
                std::memcpy(d, &src[(size_t(py) * sw + px) * 4], 4);
                continue;
            }
            int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
            float ax = fx - x0, ay = fy - y0;
            auto at = [&](int xx, int yy, int c) {
                xx = std::clamp(xx, 0, int(sw) - 1);
                yy = std::clamp(yy, 0, int(sh) - 1);
                return float(src[(size_t(yy) * sw + xx) * 4 + c]);
            };
            for (int c = 0; c < 4; ++c) {
                float v = (at(x0, y0, c) * (1 - ax) + at(x0 + 1, y0, c) * ax) * (1 - ay) +
                          (at(x0, y0 + 1, c) * (1 - ax) + at(x0 + 1, y0 + 1, c) * ax) * ay;
                d[c] = static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
            }
        }
    }
    return out;
}

// The next level down: 2x2 box average, or every other texel for point.
std::vector<uint8_t> halve(const std::vector<uint8_t>& src, UINT sw, UINT sh, DWORD filter) {
    UINT dw = std::max(1u, sw / 2), dh = std::max(1u, sh / 2);
    std::vector<uint8_t> out(size_t(dw) * dh * 4);
    for (UINT y = 0; y < dh; ++y) {
        for (UINT x = 0; x < dw; ++x) {
            // Clamping lets a side of 1 use the same texel twice, so the average runs along the
            // other axis alone. With an odd side such as 5, the two results cover columns 0 to 3
            // and the last column is not read.
            UINT x0 = std::min(sw - 1, x * 2), x1 = std::min(sw - 1, x * 2 + 1);
            UINT y0 = std::min(sh - 1, y * 2), y1 = std::min(sh - 1, y * 2 + 1);
            for (int c = 0; c < 4; ++c) {
                uint8_t* d = &out[(size_t(y) * dw + x) * 4 + c];
                if ((filter & 0xFF) == D3DX_FILTER_POINT) {
                    *d = src[(size_t(y0) * sw + x0) * 4 + c];
                } else {
                    unsigned sum =
                        src[(size_t(y0) * sw + x0) * 4 + c] + src[(size_t(y0) * sw + x1) * 4 + c] +
                        src[(size_t(y1) * sw + x0) * 4 + c] + src[(size_t(y1) * sw + x1) * 4 + c];
                    *d = static_cast<uint8_t>((sum + 2) / 4);
                }
            }
        }
    }
    return out;
}

// Rows are copied one at a time because the locked pitch may be wider than the tightly packed
// source. For block formats the caller passes block rows, not texel rows.
HRESULT fillLevel(IDirect3DTexture9* texture, UINT level, const uint8_t* data, UINT pitch,
                  UINT rows) {
    D3DLOCKED_RECT locked;
    HRESULT hr = texture->LockRect(level, &locked, nullptr, 0);
    if (FAILED(hr))
        return hr;
    for (UINT y = 0; y < rows; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch,
                    data + size_t(y) * pitch, pitch);
    return texture->UnlockRect(level);
}

}  // namespace

// Only the header is examined, so MipLevels is the count declared there (at most 14), even if the
// data ends sooner. Mask layouts without a matching format are reported as A8R8G8B8, as they would
// be decoded.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info) {
    Image image;
    if (!info || !parseImage(data, size, &image, true))
        return D3DERR_INVALIDCALL;
    info->Width = image.width;
    info->Height = image.height;
    info->Depth = 1;
    info->MipLevels = static_cast<UINT>(image.levels.size());
    info->Format = image.format;
    info->ResourceType = D3DRTYPE_TEXTURE;
    info->ImageFileFormat = image.file;
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* info, PALETTEENTRY*,
                                            IDirect3DTexture9** out) {
    if (!device || !out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    Image image;
    if (!parseImage(data, size, &image, false)) {
        std::fprintf(
            stderr,
            "D3DXCreateTextureFromFileInMemoryEx: not a DDS or 32-bit TGA image (%u bytes)\n",
            size);
        return D3DERR_INVALIDCALL;
    }
    // This describes the file, not the texture, which may get another size, format or level count
    // below.
    if (info)
        D3DXGetImageInfoFromFileInMemory(data, size, info);
    // Sizes: default rounds up to a power of two; "-2" and "-3" keep the file's.
    auto sizeOf = [](UINT wanted, UINT file) {
        if (wanted == 0 || wanted == D3DX_DEFAULT)
            return roundUpPow2(file);
        if (wanted == D3DX_DEFAULT_NONPOW2 || wanted == D3DX_FROM_FILE)
            return file;
        return wanted;
    };
    UINT w = sizeOf(width, image.width), h = sizeOf(height, image.height);
    UINT full = 1;
    // Counts the levels down to 1x1, following the longer side: 256x64 gives 9.
    for (UINT a = w, b = h; a > 1 || b > 1; a = std::max(1u, a / 2), b = std::max(1u, b / 2))
        ++full;
    UINT fileLevels = static_cast<UINT>(image.levels.size());
    UINT levels = mipLevels == 0 || mipLevels == D3DX_DEFAULT ? full
                  : mipLevels == D3DX_FROM_FILE               ? fileLevels
                                                              : std::min(mipLevels, full);
    bool scaled = w != image.width || h != image.height;
    // The file's levels go up as they are when nothing must be made from them.
    D3DFORMAT target =
        format == D3DFMT_UNKNOWN || format == D3DFORMAT(D3DX_FROM_FILE) ? image.format : format;
    // A one-level 256x256 DXT1 file with default mipLevels wants 9 levels, so it fails this test
    // and is decoded. A nonzero colour key also forces decoding, because texels must be inspected.
    bool direct = target == image.format && !scaled && levels <= fileLevels && !colorKey;
    // The decoding path produces four bytes per texel, so any other requested format is replaced.
    // X8R8G8B8 can stay because it has the same layout.
    if (!direct && target != D3DFMT_X8R8G8B8)
        target = D3DFMT_A8R8G8B8;
    IDirect3DTexture9* texture = nullptr;
    HRESULT hr = device->CreateTexture(w, h, levels, usage, target, pool, &texture, nullptr);
    if (FAILED(hr))
        return hr;
    // The fill loops lock levels by index, so they follow the count the texture really has.
    levels = texture->GetLevelCount();
    if (direct) {
        UINT lw = w, lh = h;
        for (UINT i = 0; i < levels && SUCCEEDED(hr); ++i) {
            hr = fillLevel(texture, i, image.levels[i].data(), d3d9LevelPitch(target, lw),
                           d3d9LevelRows(target, lh));
            lw = std::max(1u, lw / 2);
            lh = std::max(1u, lh / 2);
        }
    } else {
        std::vector<uint8_t> base(size_t(image.width) * image.height * 4);
        d3d9ConvertToBGRA8(image.format, image.levels[0].data(), image.width, image.height,
                           base.data());
        // Keying comes before scaling, since filtering would blend edge texels into colours that
        // no longer equal the key. All four channels must match, so a key with alpha 255 leaves
        // translucent texels alone. Zero turns keying off.
        if (colorKey) {
            for (size_t i = 0; i < base.size(); i += 4) {
                D3DCOLOR c = D3DCOLOR_ARGB(base[i + 3], base[i + 2], base[i + 1], base[i]);
                if (c == colorKey)
                    std::memset(&base[i], 0, 4);
            }
        }
        std::vector<uint8_t> level =
            scaled ? resample(base, image.width, image.height, w, h, filter) : base;
        UINT lw = w, lh = h;
        for (UINT i = 0; i < levels && SUCCEEDED(hr); ++i) {
            if (i > 0) {
                // Without a mip filter only level 0 is filled; the call still succeeds.
                if ((mipFilter & 0xFF) == D3DX_FILTER_NONE)
                    break;
                // Each level is made from the one before it. lw and lh must still hold the source
                // size here, so they are halved only afterwards.
                level = halve(level, lw, lh, mipFilter);
                lw = std::max(1u, lw / 2);
                lh = std::max(1u, lh / 2);
            }
            // The unused byte is set to 255, so a colour-keyed texel ends up as opaque black in
            // this format.
            if (target == D3DFMT_X8R8G8B8)
                for (size_t k = 3; k < level.size(); k += 4)
                    level[k] = 255;
            hr = fillLevel(texture, i, level.data(), lw * 4, lh);
        }
    }
    if (FAILED(hr)) {
        texture->Release();
        return hr;
    }
    *out = texture;
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture) {
    return D3DXCreateTextureFromFileInMemoryEx(
        device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}

// An unspecified side becomes 256. D3DX_DEFAULT levels become 0, which asks Direct3D for the full
// chain.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture) {
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    if (width == 0 || width == D3DX_DEFAULT)
        width = 256;
    if (height == 0 || height == D3DX_DEFAULT)
        height = 256;
    if (mipLevels == D3DX_DEFAULT)
        mipLevels = 0;
    return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture, nullptr);
}

HRESULT D3DXSaveSurfaceToFileA(const char* fileName, D3DXIMAGE_FILEFORMAT format,
                               IDirect3DSurface9* surface, const PALETTEENTRY*, const RECT* rect) {
    if (!fileName || !surface || format != D3DXIFF_BMP)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    // The row copy below takes the first three bytes of four-byte texels, so only these two
    // layouts fit.
    if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8)
        return D3DERR_INVALIDCALL;
    RECT r = rect ? *rect : RECT{0, 0, LONG(desc.Width), LONG(desc.Height)};
    // Left and top are clamped first, then serve as lower bounds for right and bottom. The size
    // therefore cannot go negative, and a rectangle outside the surface becomes empty and is
    // refused before the lock.
    r.left = std::clamp<LONG>(r.left, 0, LONG(desc.Width));
    r.right = std::clamp<LONG>(r.right, r.left, LONG(desc.Width));
    r.top = std::clamp<LONG>(r.top, 0, LONG(desc.Height));
    r.bottom = std::clamp<LONG>(r.bottom, r.top, LONG(desc.Height));
    UINT w = UINT(r.right - r.left), h = UINT(r.bottom - r.top);
    if (!w || !h)
        return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT locked;
    HRESULT hr = surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (FAILED(hr))
        return hr;
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and occupy 16. The 54
    // bytes in front are the 14-byte file header and the 40-byte info header; fields not set below
    // stay zero.
    UINT rowBytes = (w * 3 + 3) & ~3u;
    std::vector<uint8_t> file(54 + size_t(rowBytes) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    // A positive height tells readers that the bottom row comes first, which is why the copy loop
    // fills the file from its last row upwards.
    put32(22, h);
    file[26] = 1;
    file[28] = 24;
    put32(34, uint32_t(rowBytes) * h);
    for (UINT y = 0; y < h; ++y) {  // bottom-up rows
        const uint8_t* src = static_cast<const uint8_t*>(locked.pBits) +
                             size_t(r.top + y) * locked.Pitch + size_t(r.left) * 4;
        uint8_t* dst = &file[54 + size_t(h - 1 - y) * rowBytes];
        for (UINT x = 0; x < w; ++x)
            std::memcpy(dst + x * 3, src + x * 4, 3);
    }
    // The pixels are all in the buffer by now, so the surface is unlocked before any file error
    // can return.
    surface->UnlockRect();
    FILE* f = std::fopen(fileName, "wb");
    if (!f)
        return E_FAIL;
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose stands first so that it runs even after a short write. Its result counts too, since
    // buffered data may fail only when flushed.
    ok = std::fclose(f) == 0 && ok;
    return ok ? D3D_OK : E_FAIL;
}
