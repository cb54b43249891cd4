// Texel conversion: untwiddling, chain and image sizes, the DDS header, and
// the images that are refused or bounded (run under ASan with buffers of
// their exact sizes).
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "library/zu/zu_texconv.h"
#include "library/zu/zu_texture.h"
#include "tools/datakit/dk_texture.h"

namespace {

std::vector<uint8_t> iota(size_t n) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), 0);
    return v;
}

ZUS_TEXINFO entryOf(uint32_t type, uint32_t width, uint32_t height, uint32_t mips) {
    ZUS_TEXINFO e{};
    const DkBytes header = dkWriteGbix(type, width, height, mips, {});
    std::memcpy(e.header, header.data(), 64);
    return e;
}

uint32_t word(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

struct Image {
    std::vector<uint8_t> bytes;
    size_t written;
};

Image make(const ZUS_TEXINFO& e, const DkBytes& texels) {
    const uint64_t size =
        zuCalcTextureImageSize(zuGetTexInfoWidth(&e), zuGetTexInfoHeight(&e), zuGetTexInfoType(&e));
    Image image{std::vector<uint8_t>(size, 0xEE), 0};
    image.written = zuMakeTextureImage(image.bytes.data(), image.bytes.size(), texels.data(),
                                       texels.size(), &e);
    return image;
}

}  // namespace

TEST(ZuTexconv, UntwiddleSquaresAndSquaresSideBySide) {
    const std::vector<uint8_t> in = iota(32);
    std::vector<uint8_t> out(16);
    zuUntwiddle8(out.data(), in.data(), 4, 4);
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15}));
    out.assign(32, 0);
    zuUntwiddle8(out.data(), in.data(), 8, 4);  // two 4 x 4 blocks, left then right
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 8),
              (std::vector<uint8_t>{0, 1, 4, 5, 16, 17, 20, 21}));
    zuUntwiddle8(out.data(), in.data(), 4, 8);  // two blocks, top then bottom
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 16, out.begin() + 20),
              (std::vector<uint8_t>{16, 17, 20, 21}));
    // datakit's twiddling (written apart) comes back unchanged, for every shape.
    for (auto [w, h] : {std::pair{8u, 8u}, {16u, 4u}, {2u, 8u}, {1u, 1u}}) {
        const std::vector<uint8_t> numbers = iota(size_t{w} * h * 4);
        const DkBytes linear(numbers.begin(), numbers.end());
        const DkBytes twiddled = dkTwiddle(linear, w, h, 4);
        std::vector<uint32_t> in32(w * h), out32(w * h);
        std::memcpy(in32.data(), twiddled.data(), twiddled.size());
        zuUntwiddle32(out32.data(), in32.data(), w, h);
        EXPECT_EQ(0, std::memcmp(out32.data(), linear.data(), linear.size())) << w << "x" << h;
    }
}

TEST(ZuTexconv, ChainAndImageSizes) {
    EXPECT_EQ(32u, zuCalcTexelChainSize(4, 4, 16, 0, 0));
    EXPECT_EQ(336u, zuCalcTexelChainSize(8, 8, 32, 3, 0));
    EXPECT_EQ(16u, zuCalcTexelChainSize(2, 2, 8, 1, 0));
    EXPECT_EQ(16u + 16u, zuCalcTexelChainSize(4, 4, 32, 2, 1));  // blocks: a byte a texel
    EXPECT_EQ(7u, zuCalcTextureLevels(256, 256, 0x7406));
    EXPECT_EQ(128u + 65536 + 16384 + 4096 + 1024 + 256 + 64 + 16,
              zuCalcTextureImageSize(256, 256, 0x7406));
    EXPECT_EQ(4u, zuCalcTextureLevels(8, 16, 0x7106));  // log2 of the smaller side + 1
    EXPECT_EQ(1u, zuCalcTextureLevels(12, 12, 0x7106));
    EXPECT_EQ(1u, zuCalcTextureLevels(2, 2, 0x7406));
    EXPECT_EQ(128u + 64, zuCalcTextureImageSize(4, 4, 0x7206));
    EXPECT_EQ(0u, zuCalcTextureImageSize(4, 4, 0x7216));  // format 22 has no size
    EXPECT_EQ(0u, zuCalcTextureImageSize(4, 4, 0x721B));  // nor 27
}

TEST(ZuTexconv, DdsHeaderWordsByLayout) {
    struct Case {
        uint32_t type, width, height, mips;
        uint32_t flags, pitch, mipCount, pfFlags, fourcc, caps;
    };
    const uint32_t dxt1 = 0x31545844, dxt5 = 0x35545844;
    const Case cases[] = {
        {0x7006, 4, 4, 0, 0x100F, 16, 0, 0x41, 0, 0x1000},
        {0x7107, 8, 8, 4, 0x2100F, 32, 4, 0x40, 0, 0x401008},
        {0x7205, 8, 2, 0, 0x100F, 16, 0, 0x40, 0, 0x1000},
        {0x7306, 8, 8, 0, 0x81007, 64, 0, 0x4, dxt1, 0x1000},
        {0x7C06, 16, 16, 3, 0xA1007, 256 + 64 + 16, 3, 0x4, dxt5, 0x401008},
    };
    for (const Case& c : cases) {
        const ZUS_TEXINFO e = entryOf(c.type, c.width, c.height, c.mips);
        const Image image = make(e, DkBytes(4096, 0x11));
        ASSERT_EQ(image.bytes.size(), image.written) << std::hex << c.type;
        EXPECT_EQ(0, std::memcmp(image.bytes.data(), "DDS ", 4));
        EXPECT_EQ(124u, word(image.bytes, 4));
        EXPECT_EQ(c.flags, word(image.bytes, 8)) << std::hex << c.type;
        EXPECT_EQ(c.height, word(image.bytes, 12));
        EXPECT_EQ(c.width, word(image.bytes, 16));
        EXPECT_EQ(c.pitch, word(image.bytes, 20)) << std::hex << c.type;
        EXPECT_EQ(c.mipCount, word(image.bytes, 28));
        EXPECT_EQ(32u, word(image.bytes, 76));
        EXPECT_EQ(c.pfFlags, word(image.bytes, 80)) << std::hex << c.type;
        EXPECT_EQ(c.fourcc, word(image.bytes, 84));
        EXPECT_EQ(c.caps, word(image.bytes, 108));
    }
    // The masks of pixel format 6 (A8R8G8B8) and 4 (A4R4G4B4).
    const Image argb = make(entryOf(0x7006, 4, 4, 0), DkBytes(64, 0));
    EXPECT_EQ(32u, word(argb.bytes, 88));
    EXPECT_EQ(0xFF0000u, word(argb.bytes, 92));
    EXPECT_EQ(0xFF000000u, word(argb.bytes, 104));
    const Image a4 = make(entryOf(0x7004, 4, 4, 0), DkBytes(32, 0));
    EXPECT_EQ(16u, word(a4.bytes, 88));
    EXPECT_EQ(0xF000u, word(a4.bytes, 104));
}

TEST(ZuTexconv, TwiddledChainsAreUntwiddledLevelByLevel) {
    // An 8 x 4 32-bit chain of three levels (8x4, 4x2, 2x1), each level's
    // texels numbered from a base of its own.
    std::vector<DkBytes> levels;
    uint32_t w = 8, h = 4;
    for (int level = 0; level < 3; ++level) {
        DkBytes texels;
        for (uint32_t i = 0; i < w * h; ++i) {
            const uint32_t v = 1000 * level + i;
            texels.insert(texels.end(), {uint8_t(v), uint8_t(v >> 8), 0, 0});
        }
        levels.push_back(texels);
        w /= 2;
        h /= 2;
    }
    const ZUS_TEXINFO e = entryOf(0x7106, 8, 4, 3);
    const Image image = make(e, dkTwiddleChain(levels, 8, 4, 4));
    ASSERT_NE(0u, image.written);
    size_t at = 128;
    for (const DkBytes& level : levels) {
        EXPECT_EQ(0, std::memcmp(&image.bytes[at], level.data(), level.size()));
        at += level.size();
    }
}

TEST(ZuTexconv, ImagesThatCannotBeConvertedAreRefused) {
    // A 7 x 7 twiddled square would write index 52 of 49: refused.
    EXPECT_EQ(0u, make(entryOf(0x7000, 7, 7, 0), DkBytes(49, 1)).written);
    EXPECT_EQ(0u, make(entryOf(0x7000, 12, 8, 0), DkBytes(96, 1)).written);
    // 12 x 4 is three 4 x 4 squares side by side.
    EXPECT_NE(0u, make(entryOf(0x7000, 12, 4, 0), DkBytes(48, 1)).written);
    // Too few texels for the twiddled level.
    EXPECT_EQ(0u, make(entryOf(0x7006, 4, 4, 0), DkBytes(63, 1)).written);
    // A pixel format without a size.
    ZUS_TEXINFO none = entryOf(0x7016, 4, 4, 0);
    uint8_t small[256];
    EXPECT_EQ(0u, zuMakeTextureImage(small, sizeof small, small, sizeof small, &none));
}

TEST(ZuTexconv, MipCountsAreClampedToTheSizedChain) {
    // 0x71 with mip count 15 for an 8 x 8 image: four levels.
    const Image many = make(entryOf(0x7106, 8, 8, 15), DkBytes(4096, 2));
    ASSERT_NE(0u, many.written);
    EXPECT_EQ(4u, word(many.bytes, 28));
    // 0x71 with mip count 0 counts one level.
    const Image zero = make(entryOf(0x7106, 8, 8, 0), DkBytes(256, 2));
    ASSERT_NE(0u, zero.written);
    EXPECT_EQ(1u, word(zero.bytes, 28));
    // A one-level layout asking for five levels copies one.
    const Image one = make(entryOf(0x7206, 8, 8, 5), DkBytes(4096, 3));
    ASSERT_NE(0u, one.written);
    EXPECT_EQ(1u, word(one.bytes, 28));
}

TEST(ZuTexconv, CopiedLayoutsCopyNoMoreThanTheEntryHolds) {
    // Linear 8 x 8 32-bit from half the texels: the rest of the image is 0.
    const Image half = make(entryOf(0x7206, 8, 8, 0), DkBytes(128, 7));
    ASSERT_NE(0u, half.written);
    EXPECT_EQ(7, half.bytes[128 + 127]);
    EXPECT_EQ(0, half.bytes[128 + 128]);
    // DXT1 levels hold half a byte a texel: copied as they are.
    const DkBytes dxt1 = dkDxt1Solid(8, 8, 2, 0xF800);
    const Image blocks = make(entryOf(0x7406, 8, 8, 2), dxt1);
    ASSERT_NE(0u, blocks.written);
    EXPECT_EQ(0, std::memcmp(&blocks.bytes[128], dxt1.data(), dxt1.size()));
    EXPECT_EQ(0, blocks.bytes[128 + dxt1.size()]);
}
