// The format writers of datakit against bytes written out by hand.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/datakit/datakit.h"

namespace {

// main.conf as the format table gives it: 1280 x 720, windowed, English,
// keyboard, vibration on, adapter 0, nine keys, end number 1701.
const uint8_t kGoldenConf[53] = {
    0x9D, 0xDE, 0x32, 0x01,     // 20111005 = 0x0132DE9D
    0x00, 0x05, 0xD0, 0x02,     // 1280, 720
    0,    0,    0,    1,    0,  // full screen, language, input, vibration, adapter
    0xCB, 0,    0,    0,    0xCD, 0, 0, 0, 0xC8, 0, 0, 0, 0xD0, 0, 0, 0, 0x2C, 0,    0, 0,
    0x2D, 0,    0,    0,    0x1E, 0, 0, 0, 0x1F, 0, 0, 0, 0x1C, 0, 0, 0, 0xA5, 0x06, 0, 0,  // 1701
};

TEST(DatakitTest, MainConfMatchesTheFormatTable) {
    EXPECT_EQ(DkBytes(std::begin(kGoldenConf), std::end(kGoldenConf)),
              dkWriteMainConf(DkMainConf{}));
    // Out-of-range values go out as they are, unclamped: width -2 becomes the little-endian pair
    // FE FF at bytes 4 and 5, adapter -1 the single byte FF at 12.
    DkMainConf conf;
    conf.width = -2;
    conf.adapter = -1;
    conf.input = 1;
    conf.magic = 7;
    const DkBytes bytes = dkWriteMainConf(conf);
    EXPECT_EQ(0xFE, bytes[4]);
    EXPECT_EQ(0xFF, bytes[5]);
    EXPECT_EQ(0xFF, bytes[12]);
    EXPECT_EQ(1, bytes[10]);
    EXPECT_EQ(7, bytes[0]);
}

// Reads a little-endian word; the caller keeps at + 3 inside the buffer. The top byte is widened
// to unsigned first, as shifting a promoted int by 24 could reach its sign bit.
uint32_t word(const DkBytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(DatakitTest, KybLayoutFollowsAlignmentAndRawValues) {
    DkArcOptions options;
    options.align = 2048;
    options.unread[0] = 0x11;
    options.unread[1] = 0x22;
    const DkBytes bytes =
        dkWriteKyb({{"a", dkBytesOf("xyz")}, {"DIR\\b", dkBytesOf("q")}}, options);
    // Header, entries and names are padded to 2048, the 3-byte first member to another 2048, and
    // the last member's single byte gets no padding: 4097.
    EXPECT_EQ(2048u + 2048u + 1u, bytes.size());
    EXPECT_EQ(0x11u, word(bytes, 8));
    EXPECT_EQ(0x22u, word(bytes, 12));
    EXPECT_EQ(2u, word(bytes, 16));
    EXPECT_EQ(32u, word(bytes, 20));
    EXPECT_EQ(2048u, word(bytes, 24));
    EXPECT_EQ(64u, word(bytes, 28));
    // Entries are 16 bytes each from 32, the data offset first, so the second member's offset is
    // at 48.
    EXPECT_EQ(2048u, word(bytes, 32));
    EXPECT_EQ(4096u, word(bytes, 48));
    EXPECT_EQ(0xFFFFFFFFu, word(bytes, 40));
    // Names fill 32-byte slots from 64, so the second starts at 96; comparing 6 bytes includes its
    // terminating zero.
    EXPECT_EQ(0, std::memcmp(&bytes[96], "DIR\\b", 6));

    // Raw values replace the computed count, offset and size, which lets tests build malformed
    // archives.
    DkArcMember raw{"r", dkBytesOf("data")};
    raw.rawOffset = 0xDEAD;
    raw.rawSize = 99;
    DkArcOptions rawHeader;
    rawHeader.rawCount = 1000;
    const DkBytes corrupt = dkWriteKyb({raw}, rawHeader);
    EXPECT_EQ(1000u, word(corrupt, 16));
    EXPECT_EQ(0xDEADu, word(corrupt, 32));
    EXPECT_EQ(99u, word(corrupt, 36));

    // A 32-byte slot holds 31 characters and the zero; a longer name makes the writer return
    // nothing.
    EXPECT_TRUE(dkWriteKyb({{std::string(32, 'n'), dkBytesOf("x")}}).empty());
    EXPECT_FALSE(dkWriteKyb({{std::string(31, 'n'), dkBytesOf("x")}}).empty());
}

TEST(DatakitTest, ListWriterLines) {
    DkListWriter list;
    list.comment("models")
        .angle("group")
        .blank()
        .entry("DIR\\A.KYB", {1, 2, 3, 4})
        .entry("B.BIN")
        .end();
    EXPECT_EQ("# models\r\n<group\r\n\r\nDIR\\A.KYB\t1\t2\t3\t4\r\nB.BIN\r\n$\r\n", list.text());
}

TEST(DatakitTest, SampleWritesTheConfiguration) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("datakit_sample_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, so the file read below comes
    // from this run.
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(dkWriteSample(dir.string()));
    std::ifstream file(dir / "main.conf", std::ios::binary);
    const DkBytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(dkWriteMainConf(DkMainConf{}), bytes);
    std::filesystem::remove_all(dir);
}

}  // namespace
