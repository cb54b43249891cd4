// The debug print: its queue (capacity, clipping, colour, formatting) and,
// on the GL device under Xvfb, where a printed character's texels land.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/morwell/source/library/ky_draw.h"
#include "library/zu/zu_print.h"
#include "tests/morwell/rtarget_gl_device.h"

namespace {

constexpr int kCapacity = 1200;

// The fixture owns the print memory and hands it over in SetUp, so work has to outlive
// zuTermPrint; TearDown runs before the vector is destroyed. Each test gets a zeroed buffer and
// reads the queue straight out of it.
class PrintQueue : public ::testing::Test {
protected:
    void SetUp() override {
        work.assign(zuCalcPrintWorkSize(kCapacity), 0);
        zuInitPrint(work.data(), kCapacity, nullptr);
    }
    void TearDown() override { zuTermPrint(); }
    const ZUS_PRINT_CHAR& entry(int i) const {
        return reinterpret_cast<const ZUS_PRINT_CHAR*>(work.data())[i];
    }
    // One code byte per character follows the kCapacity records, so this offset is right only for
    // the capacity that was passed to zuInitPrint.
    unsigned char code(int i) const { return work[kCapacity * sizeof(ZUS_PRINT_CHAR) + i]; }

    std::vector<unsigned char> work;
};

TEST_F(PrintQueue, WorkHoldsTwentyOneBytesPerCharacter) {
    EXPECT_EQ(zuCalcPrintWorkSize(1200), 25200u);
}

TEST_F(PrintQueue, StringsAreClippedAtNegativeColumnsAndRows) {
    zuPrintString(3, -1, "hidden");
    EXPECT_EQ(zuGetPrintCount(), 0);
    // 'a' falls on column -2 and 'b' on -1, so only 'c' is queued, at column 0. Row 1 times the
    // cell height of 16 gives y = 16.
    zuPrintString(-2, 1, "abc");
    ASSERT_EQ(zuGetPrintCount(), 1);
    EXPECT_EQ(code(0), 'c');
    EXPECT_FLOAT_EQ(entry(0).x, 0.0f);
    EXPECT_FLOAT_EQ(entry(0).y, 16.0f);
    EXPECT_FLOAT_EQ(entry(0).width, 16.0f);
    EXPECT_EQ(entry(0).color, 0xFFC0C0C0u);
}

TEST_F(PrintQueue, TheCharacterAfterTheCapacityIsDropped) {
    // Puts 1201 characters, none at a negative position, so only the capacity can drop one. The
    // last one kept is index 1199, and 1199 % 26 = 3 makes it 'D'.
    for (int i = 0; i < kCapacity + 1; ++i)
        zuPutPrintChar(i % 80, i / 80, 'A' + i % 26);
    EXPECT_EQ(zuGetPrintCount(), kCapacity);
    EXPECT_EQ(code(kCapacity - 1), 'A' + (kCapacity - 1) % 26);
}

TEST_F(PrintQueue, ColourIsStoredWithAlphaOnTop) {
    // The argument is 0xRRGGBBAA and the result 0xAARRGGBB: the low byte 80 moves to the top and
    // the other three shift down.
    EXPECT_EQ(zuSetPrintColor(0xFF000080u), 0x80FF0000u);
    zuSetPrintCharSize(12.0f, 16.0f);
    zuPutPrintChar(2, 3, 'x');
    EXPECT_EQ(entry(0).color, 0x80FF0000u);
    EXPECT_FLOAT_EQ(entry(0).x, 24.0f);
    EXPECT_FLOAT_EQ(entry(0).y, 48.0f);
}

TEST_F(PrintQueue, FormattedTextIsCutAtTheBuffer) {
    zuPrintf(0, 0, "%d:%s", 42, "ok");
    ASSERT_EQ(zuGetPrintCount(), 5);
    EXPECT_EQ(code(0), '4');
    EXPECT_EQ(code(4), 'k');
    // Starting again empties the queue, so the next count covers the long string alone.
    zuTermPrint();
    zuInitPrint(work.data(), kCapacity, nullptr);
    const std::string longText(300, 'z');
    zuPrintf(0, 0, "%s", longText.c_str());
    // 127 characters and a terminator make 128 bytes. All 127 lie in row 0, so nothing is clipped
    // on the right.
    EXPECT_EQ(zuGetPrintCount(), 127);
}

TEST(PrintFont, IsAThirtyTwoBitTopDownTga) {
    // Type 2 is uncompressed true colour, and 0x28 means 8 alpha bits with a top-left origin.
    // fontTexelSet relies on this layout.
    EXPECT_EQ(zuPrintFontTga[2], 2);
    EXPECT_EQ(zuPrintFontTga[12] | zuPrintFontTga[13] << 8, 128);
    EXPECT_EQ(zuPrintFontTga[14] | zuPrintFontTga[15] << 8, 128);
    EXPECT_EQ(zuPrintFontTga[16], 32);
    EXPECT_EQ(zuPrintFontTga[17], 0x28);
}

// The alpha of font texel (x, y) of code c's cell.
bool fontTexelSet(int c, int x, int y) {
    // Cells are 8 x 8 texels, 16 to a row: 'A' is 65, so its cell is column 1, row 4 and starts at
    // texel (8, 32).
    const int fx = (c % 16) * 8 + x;
    const int fy = (c / 16) * 8 + y;
    return zuPrintFontTga[18 + (fy * 128 + fx) * 4 + 3] != 0;
}

TEST(PrintPixels, LetterAtTheFirstCellLandsOnItsTexels) {
    ASSERT_TRUE(gltest::openDevice(1280, 720))
        << "needs a display with OpenGL 4.5 (run under Xvfb)";
    std::vector<unsigned char> work(zuCalcPrintWorkSize(kCapacity));
    zuInitPrint(work.data(), kCapacity, nullptr);
    const uint8_t black[4] = {0, 0, 0, 255};
    ASSERT_EQ(kyDrawBeginScene(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, black, 1.0f, 0), 1);
    zuPrintf(0, 0, "A");
    zuSetPrintColor(0xFF0000FFu);  // opaque red, as 0xRRGGBBAA
    zuPutPrintChar(2, 0, 'A');
    // Draws the queue and empties it, so it has to run inside the scene and before the pixels are
    // read.
    zuFlushPrint();
    EXPECT_EQ(zuGetPrintCount(), 0);
    kyDrawEndScene();
    const std::vector<uint32_t> pixels = gltest::readSurface(kyBackBufferTarget.colorSurfaces[0]);
    ASSERT_EQ(pixels.size(), 1280u * 720u);
    // 8 x 8 glyph texels fill the 16 x 16 cell, two pixels each way; nothing
    // lies outside it up to the red copy at x = 32.
    int lit = 0, wrong = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool set = x < 16 && y < 16 && fontTexelSet('A', x / 2, y / 2);
            lit += set;
            wrong += pixels[size_t(y) * 1280 + x] != (set ? 0xFFC0C0C0u : 0xFF000000u);
        }
    }
    // A blank glyph would match a black screen with no wrong pixels; this makes sure that
    // something was drawn.
    EXPECT_GT(lit, 40);
    EXPECT_EQ(wrong, 0);
    // The red copy two cells on: the colour reaches the device as A8R8G8B8.
    int wrongRed = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool set = fontTexelSet('A', x / 2, y / 2);
            wrongRed += pixels[size_t(y) * 1280 + 32 + x] != (set ? 0xFFFF0000u : 0xFF000000u);
        }
    }
    EXPECT_EQ(wrongRed, 0);
    zuTermPrint();
    gltest::closeDevice();
}

}  // namespace
