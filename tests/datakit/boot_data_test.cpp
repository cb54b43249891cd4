// The boot's data as datakit writes it, read back through the archive code:
// the built-in archive, the loading screen's and the title card's archives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "library/morwell/source/library/ky_arc.h"
#include "tools/datakit/dk_boot.h"

namespace {

uint32_t le32(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The member's data and size, from an archive relocated in place.
std::pair<uint8_t*, uint32_t> member(void* archive, int index) {
    KY_ARC_ENTRY* entry = nullptr;
    auto* data = static_cast<uint8_t*>(kyArcGetByIndex(archive, index, &entry));
    return {data, entry != nullptr ? entry->size : 0};
}

// A texture archive: its TXB names its one DDS member, a DXT5 image.
void expectTextureArchive(uint8_t* data, uint32_t size, const std::string& name) {
    ASSERT_EQ(kyArcRelocateInBlock(data, size), 1) << name;
    KY_ARC_ENTRY* entry = nullptr;
    auto* txb = static_cast<uint8_t*>(kyArcGetByName(data, (name + ".TXB").c_str(), &entry));
    ASSERT_NE(txb, nullptr) << name;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(txb), 4), "#TXB");
    const uint8_t* table = txb + be32(txb + 4);
    ASSERT_EQ(be32(table), 1u);
    const uint8_t* entry0 = txb + be32(table + 4);
    const std::string texture(reinterpret_cast<const char*>(txb + be32(entry0 + 4)));
    EXPECT_EQ(texture, name + "_00.DDS");
    auto* dds = static_cast<uint8_t*>(kyArcGetByName(data, texture.c_str(), &entry));
    ASSERT_NE(dds, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(dds), 4), "DDS ");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(dds) + 84, 4), "DXT5");
    EXPECT_EQ(le32(dds + 12), 32u);  // height
    EXPECT_EQ(le32(dds + 16), 32u);  // width
    EXPECT_EQ(entry->size, 128u + 64 * 16) << "header and 8 x 8 blocks";
}

uint32_t kyaParts(const uint8_t* kya) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kya), 4), "#KYA");
    return le32(kya + 12);
}

TEST(BootData, TheBuiltInArchiveHoldsTheWindowFrame) {
    DkBytes archive = dkWriteBuiltinArchive();
    expectTextureArchive(archive.data(), static_cast<uint32_t>(archive.size()), "WIN_A");
}

TEST(BootData, TheLoadingArchiveHasItsAnimationAndTextures) {
    DkBytes archive = dkWriteLoadingArchive();
    ASSERT_EQ(kyArcRelocateInBlock(archive.data(), archive.size()), 1);
    EXPECT_GE(kyaParts(member(archive.data(), 0).first), 9u);
    auto [textures, size] = member(archive.data(), 1);
    expectTextureArchive(textures, size, "D_LOADING");
}

TEST(BootData, TheTitleCardArchivePairsAnimationsAndTexturesByLanguage) {
    DkBytes archive = dkWriteStartDemoArchive();
    ASSERT_EQ(kyArcRelocateInBlock(archive.data(), archive.size()), 1);
    EXPECT_EQ(reinterpret_cast<KY_ARC_HEADER*>(archive.data())->count, 14u);
    // The card shows parts up to 12 of the neutral animation and up to 18 of a language's.
    EXPECT_GT(kyaParts(member(archive.data(), 0).first), 12u);
    const char* suffixes[6] = {"FR", "GE", "IT", "JP", "SP", "US"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_GT(kyaParts(member(archive.data(), 2 + 2 * i).first), 18u) << suffixes[i];
        auto [textures, size] = member(archive.data(), 3 + 2 * i);
        expectTextureArchive(textures, size, std::string("CPIT_SD_") + suffixes[i]);
    }
}

TEST(BootData, ATxbBundleIsLaidOutBigEndian) {
    const DkBytes txb = dkWriteTxbNames({"AB"});
    const DkBytes expected = {
        '#', 'T', 'X', 'B', 0, 0, 0, 8,               // table at 8
        0,   0,   0,   1,   0, 0, 0, 16,              // one entry at 16
        0,   0,   0,   0,   0, 0, 0, 36,              // flags, name at 36
        0,   0,   0,   0,   0, 0, 0, 0,  0, 0, 0, 0,  // codes, two words
        'A', 'B', 0,   0,
    };
    EXPECT_EQ(txb, expected);
}

}  // namespace
