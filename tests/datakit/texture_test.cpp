// datakit's texture data against bytes written out by hand from the format
// tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "tools/datakit/dk_texture.h"

TEST(DatakitTexture, TxbIsBigEndianWithItsNamesBehind) {
    DkTexEntry e;
    e.flags = 0x400;
    e.name = "ab";
    e.minCode = 5;
    e.magCode = 1;
    e.word1 = 7;
    const DkBytes expected = {
        '#', 'T', 'X', 'B', 0, 0, 0, 8,   // tag, table at 8
        0,   0,   0,   1,   0, 0, 0, 16,  // one entry, entries at 16
        0,   0,   4,   0,   0, 0, 0, 36,  // flags 0x400, name at 36
        0,   5,   0,   1,                 // codes 5 and 1
        0,   0,   0,   7,   0, 0, 0, 0,   // words 7 and 0
        'a', 'b', 0,
    };
    EXPECT_EQ(expected, dkWriteTxb({e}));
}

TEST(DatakitTexture, GbixHeaderFieldsAndWhereTheTexelsStart) {
    const DkBytes near = dkWriteGbix(0x7106, 8, 4, 3, {1, 2, 3, 4}, 1);
    DkBytes expected(68, 0);
    const uint8_t head[] = {'G', 'B', 'I', 'X'};
    std::copy(std::begin(head), std::end(head), expected.begin());
    expected[24] = 0x06;  // pixel format 6
    expected[25] = 0x71;  // twiddled with mips
    expected[28] = 8;     // width
    expected[30] = 4;     // height
    expected[36] = 3;     // mip count
    expected[52] = 1;     // texels at +64
    expected[64] = 1;
    expected[65] = 2;
    expected[66] = 3;
    expected[67] = 4;
    EXPECT_EQ(expected, near);
    const DkBytes far = dkWriteGbix(0x7106, 8, 4, 3, {9}, 0);
    ASSERT_EQ(2049u, far.size());
    EXPECT_EQ(0, far[52]);
    EXPECT_EQ(9, far[2048]);
}

TEST(DatakitTexture, TwiddledOrderAndImageFileHeaders) {
    // 4 x 2 one-byte texels 0..7 twiddled: two 2 x 2 squares side by side,
    // each in the order (0,0) (1,0) (0,1) (1,1).
    const DkBytes linear = {0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ((DkBytes{0, 1, 4, 5, 2, 3, 6, 7}), dkTwiddle(linear, 4, 2, 1));
    const DkBytes tga = dkWriteTga32(3, 2, DkBytes(24, 0));
    ASSERT_EQ(18u + 24u, tga.size());
    EXPECT_EQ(2, tga[2]);
    EXPECT_EQ(3, tga[12]);
    EXPECT_EQ(2, tga[14]);
    EXPECT_EQ(32, tga[16]);
    EXPECT_EQ(0x28, tga[17]);
    const DkBytes dds = dkWriteDds32(2, 3, DkBytes(24, 0));
    ASSERT_EQ(128u + 24u, dds.size());
    EXPECT_EQ(124, dds[4]);
    EXPECT_EQ(3, dds[12]);
    EXPECT_EQ(2, dds[16]);
    EXPECT_EQ(8, dds[20]);  // pitch
    EXPECT_EQ(0x41, dds[80]);
    EXPECT_EQ(0xFF, dds[107]);  // alpha mask 0xFF000000
    EXPECT_EQ((DkBytes{0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}), dkDxt1Block(0xF800, 0xF800, 0));
    EXPECT_EQ(4u * 8u + 8u, dkDxt1Solid(8, 8, 2, 0).size());
}
