// datakit's chunk files against bytes written out by hand from the format
// tables, and read back by the framework's preparation.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "library/zu/zu_motion.h"
#include "tests/zu/model_fixture.h"
#include "tools/datakit/dk_model.h"

namespace {

constexpr uint32_t kOne = 0x3F800000, kTwo = 0x40000000, kThree = 0x40400000, kTen = 0x41200000;

// A golden file: its size and its non-zero words (little-endian); every
// other byte is 0.
DkBytes golden(size_t size, const std::vector<std::pair<size_t, uint32_t>>& words) {
    DkBytes out(size, 0);
    for (const auto& [at, value] : words) {
        for (int i = 0; i < 4; ++i) {
            out[at + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    }
    return out;
}

constexpr uint32_t id(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 |
           uint32_t(uint8_t(text[2])) << 16 | uint32_t(uint8_t(text[3])) << 24;
}

}  // namespace

TEST(DatakitChunk, AnObjectWithoutTablesMatchesTheFormatTable) {
    DkModel model;
    model.radius = 2.0f;
    model.flags = 2;
    // Header: 2 chunks, area at 32, relocation table at 160. The object
    // chunk at 32: body 104 (the data offset word, padding, 88 bytes of
    // object padded to 96), data at area offset 16; "QEND" at 144; an empty
    // relocation table at 160.
    const DkBytes expected = golden(176, {
                                             {8, 2},
                                             {12, 32},
                                             {20, 160},
                                             {32, id("QZOB")},
                                             {36, 104},
                                             {40, 16},
                                             {48 + 12, kTwo},
                                             {48 + 68, 2},
                                             {144, id("QEND")},
                                         });
    EXPECT_EQ(expected, dkWriteChunkFile({{"QZOB", dkBuildModel(model)}}));
}

TEST(DatakitChunk, AMotionListsItsPointersForRelocation) {
    DkMotion motion;
    motion.flags = 1;
    motion.start = 0;
    motion.end = 10;
    DkChannel c;
    c.flags = 0x100;
    c.keyWord = 0x20002;
    c.timeEnd = c.rangeEnd = 10;
    c.keys = {dkKeyFloat(0, 1), dkKeyFloat(10, 3)};
    motion.channels = {c};
    // The motion at 48 (area offset 16): its channel at 68 (area 36), the
    // keys at 108 (area 76); relocations of the words at area 32 and 72.
    const DkBytes expected = golden(
        168, {
                 {8, 2},      {12, 32},      {20, 144},   {32, id("QZMO")}, {36, 88},
                 {40, 16},    {48, 1},       {56, kTen},  {60, 1},          {64, 36},
                 {68, 0x100}, {72, 0x20002}, {84, kTen},  {92, kTen},       {96, 2},
                 {104, 76},   {112, kOne},   {116, kTen}, {120, kThree},    {128, id("QEND")},
                 {152, 2},    {160, 32},     {164, 72},
             });
    const DkBytes bytes = dkWriteChunkFile({{"QZMO", dkBuildMotion(motion)}});
    ASSERT_EQ(expected, bytes);

    // Read back: relocated once, the channel evaluates between its keys.
    PreparedFile file(bytes);
    ASSERT_EQ(1, file.parsed());
    const ZUS_MOTION* m = file.motion();
    ASSERT_NE(nullptr, m);
    float value = 0;
    ASSERT_EQ(1, zuEvalFloatKeys(m->channels.get(), 5, &value));
    EXPECT_FLOAT_EQ(2.0f, value);
    EXPECT_EQ(0u, file.bytes()[152]);  // the table is emptied
}

TEST(DatakitChunk, TextureListDescriptionAndRawValues) {
    DkTexEntry entry;
    entry.flags = 0x400;
    entry.name = "tex.dds";
    entry.minCode = 5;
    entry.word1 = 9;
    // Count 1, entries at area 24 (block 8), the name at area 44 (block 28);
    // the chunk ends at 96, "QEND" there, the relocation table at 112 lists
    // the words at area 20 and 28.
    const DkBytes expected = golden(136, {
                                             {8, 2},
                                             {12, 32},
                                             {20, 112},
                                             {32, id("QZTL")},
                                             {36, 56},
                                             {40, 16},
                                             {48, 1},
                                             {52, 24},
                                             {56, 0x400},
                                             {60, 44},
                                             {64, 5},
                                             {68, 9},
                                             {76, id("tex.")},
                                             {80, id("dds\0")},
                                             {96, id("QEND")},
                                             {120, 2},
                                             {128, 20},
                                             {132, 28},
                                         });
    EXPECT_EQ(expected, dkWriteChunkFile({{"QZTL", dkBuildTexListDesc({entry})}}));

    DkChunkOptions raw;
    raw.rawChunkCount = 9;
    raw.rawRelocationCount = 3;
    raw.relocationFlags = 2;
    raw.extraRelocations = {0x1234};
    const DkBytes spoiled = dkWriteChunkFile({{"QZTL", dkBuildTexListDesc({entry})}}, raw);
    const size_t table = spoiled[20];
    EXPECT_EQ(9u, spoiled[8]);
    EXPECT_EQ(3u, spoiled[table + 8]);
    EXPECT_EQ(20u | 2u, spoiled[table + 16]);
    EXPECT_EQ(0x34u, spoiled[table + 24]);
}
