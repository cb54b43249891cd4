// Textures from DDS and TGA images in memory, on the null device (the
// device keeps every level's texels, so they read back through LockRect).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d9/d3d9_layer.h"
#include "platform/d3dx9/d3dx9.h"

namespace {

// Gives each test a fresh null device, with create() to load an image from memory and texel() to
// read one value back.
class TexFromMemory : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend has to be set before the device is made; TearDown puts GL back because the
        // setting outlives the fixture.
        d3d9SetBackend(D3D9_BACKEND_NULL);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        p.Windowed = TRUE;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &device), D3D_OK);
    }
    void TearDown() override {
        device->Release();
        d3d->Release();
        d3d9SetBackend(D3D9_BACKEND_GL);
    }
    // One size serves for width and height. The defaults keep the file's own dimensions and level
    // count.
    IDirect3DTexture9* create(const std::vector<uint8_t>& file, UINT size = D3DX_DEFAULT_NONPOW2,
                              UINT mips = D3DX_FROM_FILE, DWORD usage = 0) {
        IDirect3DTexture9* t = nullptr;
        HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
            device, file.data(), UINT(file.size()), size, size, mips, usage, D3DFMT_UNKNOWN,
            D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &t);
        // Failure is folded into null, so a test can check a refusal without the error code.
        return SUCCEEDED(hr) ? t : nullptr;
    }
    // Reads four bytes per texel, so it suits 32-bit formats only.
    static uint32_t texel(IDirect3DTexture9* t, UINT level, UINT x, UINT y) {
        D3DLOCKED_RECT locked;
        EXPECT_EQ(t->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        uint32_t v;
        // Rows are stepped by Pitch, which may be larger than width * 4.
        std::memcpy(&v, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        t->UnlockRect(level);
        return v;
    }
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

// Builds a DDS file in memory: a 128-byte header, of which the first four bytes are the magic,
// followed by the texels unchanged. Fields not put here stay zero, including the mip count. The
// texel data is not checked against w and h, so a test can pass too little.
std::vector<uint8_t> dds(uint32_t w, uint32_t h, uint32_t pfFlags, uint32_t bits, uint32_t r,
                         uint32_t g, uint32_t b, uint32_t a, const std::vector<uint8_t>& texels) {
    std::vector<uint8_t> out(128, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    std::memcpy(out.data(), "DDS ", 4);
    put(4, 124);
    put(8, 0x100F);
    // DDS stores height ahead of width.
    put(12, h);
    put(16, w);
    // The pixel format block starts at offset 76 with its own size; flags, bit count and the four
    // channel masks follow within it.
    put(76, 32);
    put(80, pfFlags);
    put(88, bits);
    put(92, r);
    put(96, g);
    put(100, b);
    put(104, a);
    out.insert(out.end(), texels.begin(), texels.end());
    return out;
}

// Builds an uncompressed 32-bit TGA. The caller lists rows from the top in both cases, and topDown
// decides just the order in the file and the origin bit that announces it.
std::vector<uint8_t> tga(uint16_t w, uint16_t h, bool topDown,
                         const std::vector<uint32_t>& rowsTopFirst) {
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    std::memcpy(&out[12], &w, 2);
    std::memcpy(&out[14], &h, 2);
    out[16] = 32;
    // The two values differ in bit 0x20, which marks the first stored row as the top one.
    out[17] = topDown ? 0x28 : 0x08;
    for (uint16_t y = 0; y < h; ++y) {
        // For h = 2 without topDown, y = 0 picks row 1 and y = 1 picks row 0, so the bottom row is
        // written first.
        uint16_t row = topDown ? y : uint16_t(h - 1 - y);
        for (uint16_t x = 0; x < w; ++x) {
            uint32_t v = rowsTopFirst[row * w + x];
            // On a little-endian machine 0xAARRGGBB is stored as blue, green, red, alpha, the
            // order TGA uses.
            out.insert(out.end(), reinterpret_cast<uint8_t*>(&v),
                       reinterpret_cast<uint8_t*>(&v) + 4);
        }
    }
    return out;
}

}  // namespace

TEST_F(TexFromMemory, TgaOriginBitIsHonoured) {
    // The four values differ, so a flipped or mirrored image cannot pass.
    const std::vector<uint32_t> rows = {0xFF110000, 0xFF220000, 0xFF000033,
                                        0xFF000044};  // 2x2, top row first
    for (bool topDown : {false, true}) {
        IDirect3DTexture9* t = create(tga(2, 2, topDown, rows));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(texel(t, 0, 0, 0), 0xFF110000u) << topDown;
        EXPECT_EQ(texel(t, 0, 1, 1), 0xFF000044u) << topDown;
        t->Release();
    }
}

TEST_F(TexFromMemory, MaskLayoutsBecomeTheirFormatOrA8R8G8B8) {
    // A layout is described by its bit count and masks, and format is what the loader should
    // report for it. In the A4R4G4B4 row the bytes F0 80 read as 0x80F0: alpha 8 widens to 0x88,
    // green F to 0xFF, red and blue are 0, giving 0x8800FF00. A colour mask of 0 gives 0, while an
    // alpha mask of 0 gives opaque 0xFF.
    struct Case {
        uint32_t flags, bits, r, g, b, a;
        // Bytes in file order, lowest first.
        std::vector<uint8_t> texel;
        D3DFORMAT format;
        uint32_t argb;  // the texel as A8R8G8B8
    } cases[] = {
        {0x41, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, {0x1F, 0x80}, D3DFMT_A1R5G5B5, 0xFF0000FF},
        {0x40, 16, 0xF800, 0x7E0, 0x1F, 0, {0x00, 0xF8}, D3DFMT_R5G6B5, 0xFFFF0000},
        {0x41, 16, 0xF00, 0xF0, 0xF, 0xF000, {0xF0, 0x80}, D3DFMT_A4R4G4B4, 0x8800FF00},
        {0x41,
         16,
         0xF000,
         0xF00,
         0xF0,
         0xF,
         {0x0F, 0xF0},
         D3DFMT_A8R8G8B8,
         0xFFFF0000},  // R4G4B4A4
        {0x40, 16, 0xFF00, 0, 0xFF, 0, {0x40, 0x80}, D3DFMT_A8R8G8B8, 0xFF800040},
        {0x41, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, {1, 2, 3, 4}, D3DFMT_A8B8G8R8, 0x04010203},
        // A mask of all 32 bits scales as a 32-bit channel.
        {0x40, 32, 0xFFFFFFFF, 0, 0, 0, {0, 0, 0, 0x80}, D3DFMT_A8R8G8B8, 0xFF800000},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = dds(1, 1, c.flags, c.bits, c.r, c.g, c.b, c.a, c.texel);
        D3DXIMAGE_INFO info;
        ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(file.data(), UINT(file.size()), &info), D3D_OK);
        // Layouts with no matching format in this table, such as R4G4B4A4, are reported as
        // A8R8G8B8.
        EXPECT_EQ(info.Format, c.format) << std::hex << c.r;
        // Asked for A8R8G8B8, every layout converts to the same texel.
        IDirect3DTexture9* t = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(
                      device, file.data(), UINT(file.size()), 1, 1, 1, 0, D3DFMT_A8R8G8B8,
                      D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &t),
                  D3D_OK);
        EXPECT_EQ(texel(t, 0, 0, 0), c.argb) << std::hex << c.r;
        t->Release();
    }
}

TEST_F(TexFromMemory, DefaultSizesRoundUpToPowersOfTwoAndDefaultMipsMakeAChain) {
    // 3 x 5 texels of four bytes make 60 bytes. With all of them 0x80, resizing and mip filtering
    // leave the value unchanged, so one expected texel fits every case.
    std::vector<uint8_t> file =
        dds(3, 5, 0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, std::vector<uint8_t>(60, 0x80));
    // Rounding up turns 3 x 5 into 4 x 8, whose chain 8, 4, 2, 1 has four levels. Unrounded, 5, 2,
    // 1 gives three. With D3DX_FROM_FILE the header's mip count of 0 yields a single level.
    struct Case {
        UINT size, mips;
        UINT width, height, levels;
    } cases[] = {{D3DX_DEFAULT, D3DX_DEFAULT, 4, 8, 4},
                 {D3DX_DEFAULT_NONPOW2, D3DX_FROM_FILE, 3, 5, 1},
                 {D3DX_DEFAULT_NONPOW2, 0, 3, 5, 3}};
    for (const Case& c : cases) {
        IDirect3DTexture9* t = create(file, c.size, c.mips, D3DUSAGE_DYNAMIC);
        ASSERT_NE(t, nullptr);
        D3DSURFACE_DESC desc;
        t->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, c.width);
        EXPECT_EQ(desc.Height, c.height);
        EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_DYNAMIC));
        EXPECT_EQ(t->GetLevelCount(), c.levels);
        EXPECT_EQ(texel(t, 0, 1, 1), 0x80808080u);
        EXPECT_EQ(texel(t, t->GetLevelCount() - 1, 0, 0), 0x80808080u);  // the chain is filled
        t->Release();
    }
}

TEST_F(TexFromMemory, BadImagesAreRefused) {
    // 4 x 4 texels need 64 bytes and the file carries 60.
    std::vector<uint8_t> file =
        dds(4, 4, 0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, std::vector<uint8_t>(60, 0));
    EXPECT_EQ(create(file), nullptr);  // one texel short
    std::vector<uint8_t> tga24 = tga(1, 1, false, {0});
    // The header now claims 24 bits per texel, a depth the loader refuses.
    tga24[16] = 24;
    EXPECT_EQ(create(tga24), nullptr);
    // Three bytes are too short even for the four-byte magic.
    EXPECT_EQ(create(std::vector<uint8_t>{'D', 'D', 'S'}), nullptr);
}
