// Render target sets on the GL device under Xvfb: the screen copy onto the
// back buffer (exact at 1280 x 720, cropped for a narrow window), captures
// with and without a colour, re-selecting the current set, and sets whose
// record comes from the framework heap.
#include <gtest/gtest.h>

#include <cstring>

#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/zu/zu_objbuf.h"
#include "library/zu/zu_print.h"
#include "tests/morwell/rtarget_gl_device.h"

namespace {

using gltest::checker;

uint32_t grey(int, int) { return 0xFF808080u; }

const D3DFORMAT kFormats[1] = {D3DFMT_A8R8G8B8};

class RenderTarget : public ::testing::Test {
protected:
    // Each test calls this itself because the window size differs between them. The screen set
    // stays 1280 x 720 whatever the window, so a narrower window can show only part of it. The
    // device has to exist before the set, and the set before its texture is filled with the
    // pattern the tests compare against.
    void open(int width, int height) {
        ASSERT_TRUE(gltest::openDevice(width, height))
            << "needs a display with OpenGL 4.5 (run under Xvfb)";
        ASSERT_NE(
            kyRenderTargetCreate(&kyScreenTarget, 1280, 720, 1, kFormats, D3DFMT_D24S8, 0x4031),
            nullptr);
        ASSERT_NE(kyScreenTarget.colorTextures[0], nullptr);
        gltest::fillTexture(kyScreenTarget.colorTextures[0], checker);
    }
    void TearDown() override {
        kyDrawEndScene();
        kyRenderTargetDestroy(&kyScreenTarget);
        gltest::closeDevice();
    }
};

// The copy maps with the viewport's size and leaves the vertex registers to
// the draws after it.
TEST_F(RenderTarget, ScreenCopyAtTheCanvasSizeIsExact) {
    open(1280, 720);
    const uint8_t black[4] = {0, 0, 0, 255};
    // The null return is the previous selection, the back buffer. With clear flags of 0 the black
    // is not applied: the pixel loop below still finds the checker pattern.
    ASSERT_EQ(kyRenderTargetSelect(&kyScreenTarget, 0, black, 1.0f, 0), nullptr);
    // Four different values in register c0, so a copy that overwrites even one component fails the
    // byte comparison below.
    const float mark[4] = {3.0f, 5.0f, 7.0f, 9.0f};
    kyDeviceGet()->SetVertexShaderConstantF(0, mark, 1);
    kyDrawScreenToBackBuffer(nullptr, 0);
    float c0[4] = {};
    kyDeviceGet()->GetVertexShaderConstantF(0, c0, 1);
    EXPECT_EQ(std::memcmp(c0, mark, sizeof mark), 0);
    EXPECT_TRUE(d3d9BackBufferIsWindow(kyDeviceGet()));
    EXPECT_EQ(kyRenderTargetGetCurrent(), nullptr);
    kyDrawEndScene();
    const std::vector<uint32_t> pixels = gltest::readSurface(kyBackBufferTarget.colorSurfaces[0]);
    ASSERT_EQ(pixels.size(), 1280u * 720u);
    int wrong = 0;
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x)
            wrong += pixels[size_t(y) * 1280 + x] != checker(x, y);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_FLOAT_EQ(zuGetPrintCharWidth(), 16.0f);
}

TEST_F(RenderTarget, NarrowWindowShowsTheMiddleThreeQuarters) {
    open(960, 720);
    // 960 / 720 is 4:3, not the 16:9 of the screen set, and the canvas has to reflect that before
    // the copy is drawn.
    ASSERT_EQ(kyCanvas.wide, 0);
    kyRenderTargetSelect(&kyScreenTarget, 0, nullptr, 1.0f, 0);
    kyDrawScreenToBackBuffer(nullptr, 0);
    kyDrawEndScene();
    const std::vector<uint32_t> pixels = gltest::readSurface(kyBackBufferTarget.colorSurfaces[0]);
    ASSERT_EQ(pixels.size(), 960u * 720u);
    // u runs from 0.125 to 0.875: window column x shows source column 160 + x.
    int wrong = 0;
    // Of the 1280 source columns, 0.125 * 1280 = 160 is the first one shown and 160 + 959 = 1119
    // the last, so 160 are lost on each side. Rows are not cropped.
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 960; ++x)
            wrong += pixels[size_t(y) * 960 + x] != checker(160 + x, y);
    }
    EXPECT_EQ(wrong, 0);
    // The print grid follows the window.
    EXPECT_FLOAT_EQ(zuGetPrintCharWidth(), 12.0f);
    // The window height is still 720, which gives 45 rows of 16. The width gives 960 / 12 = 80
    // columns, as many as 1280 / 16 at full size.
    EXPECT_FLOAT_EQ(zuGetPrintCharHeight(), 16.0f);
}

TEST_F(RenderTarget, CaptureCopiesTheCurrentSetAndClearsItOnlyWithAColour) {
    open(1280, 720);
    KY_RENDER_TARGET copy;
    ASSERT_NE(kyRenderTargetCreate(&copy, 1280, 720, 1, kFormats, D3DFMT_D24S8, 1), nullptr);
    // The grey differs from what a good copy leaves, so a capture that drew nothing would be
    // counted as wrong below.
    gltest::fillTexture(copy.colorTextures[0], grey);
    kyRenderTargetSelect(&kyScreenTarget, 0, nullptr, 1.0f, 0);

    // Without a colour the captured set stays as it was.
    EXPECT_EQ(kyRenderTargetCapture(&copy, nullptr), &kyScreenTarget);
    EXPECT_EQ(kyRenderTargetGetCurrent(), &kyScreenTarget);
    const std::vector<uint32_t> copied = gltest::readTexture(copy.colorTextures[0]);
    const std::vector<uint32_t> kept = gltest::readTexture(kyScreenTarget.colorTextures[0]);
    ASSERT_EQ(copied.size(), 1280u * 720u);
    int wrongCopy = 0, wrongKept = 0;
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x) {
            wrongCopy += copied[size_t(y) * 1280 + x] != checker(x, y);
            wrongKept += kept[size_t(y) * 1280 + x] != checker(x, y);
        }
    }
    EXPECT_EQ(wrongCopy, 0);
    EXPECT_EQ(wrongKept, 0);

    // With a colour (bytes R, G, B, A) the captured set is cleared with it.
    gltest::fillTexture(copy.colorTextures[0], grey);
    const uint8_t colour[4] = {10, 20, 30, 255};
    EXPECT_EQ(kyRenderTargetCapture(&copy, colour), &kyScreenTarget);
    kyDrawEndScene();
    const std::vector<uint32_t> cleared = gltest::readTexture(kyScreenTarget.colorTextures[0]);
    const std::vector<uint32_t> copiedAgain = gltest::readTexture(copy.colorTextures[0]);
    // The byte order changes on the way: R, G, B, A of 10, 20, 30, 255 becomes the A8R8G8B8 word
    // with FF, 0A, 14, 1E from the top byte down.
    EXPECT_EQ(cleared.front(), 0xFF0A141Eu);
    EXPECT_EQ(cleared.back(), 0xFF0A141Eu);
    // An interior texel of the copy shows the pattern and not the clear colour, so the copy has to
    // be taken before the captured set is cleared.
    EXPECT_EQ(copiedAgain[size_t(333) * 1280 + 777], checker(777, 333));
    kyRenderTargetDestroy(&copy);
}

TEST_F(RenderTarget, CaptureWithTheBackBufferCurrentDrawsNothing) {
    open(1280, 720);
    KY_RENDER_TARGET copy;
    ASSERT_NE(kyRenderTargetCreate(&copy, 64, 64, 1, kFormats, -1, 1), nullptr);
    EXPECT_EQ(copy.depthStencil, nullptr);
    gltest::fillTexture(copy.colorTextures[0], grey);
    // Nothing has been selected since the device was opened, and a null current set stands for the
    // back buffer. The capture must then return null and leave the grey in place.
    ASSERT_EQ(kyRenderTargetGetCurrent(), nullptr);
    EXPECT_EQ(kyRenderTargetCapture(&copy, nullptr), nullptr);
    EXPECT_EQ(kyRenderTargetGetCurrent(), nullptr);
    const std::vector<uint32_t> texels = gltest::readTexture(copy.colorTextures[0]);
    EXPECT_EQ(texels.front(), 0xFF808080u);
    kyRenderTargetDestroy(&copy);
}

TEST_F(RenderTarget, SelectingTheCurrentSetAgainNeitherEndsTheSceneNorClears) {
    open(1280, 720);
    ASSERT_EQ(kyRenderTargetSelect(&kyScreenTarget, 0, nullptr, 1.0f, 0), nullptr);
    const uint8_t red[4] = {255, 0, 0, 255};
    // A real selection with these arguments would turn the texture into 0xFFFF0000. The set is
    // already current, so it is returned as its own predecessor and texel (1, 0) keeps the
    // pattern.
    EXPECT_EQ(kyRenderTargetSelect(&kyScreenTarget, D3DCLEAR_TARGET, red, 1.0f, 0),
              &kyScreenTarget);
    kyDrawEndScene();
    const std::vector<uint32_t> texels = gltest::readTexture(kyScreenTarget.colorTextures[0]);
    EXPECT_EQ(texels[1], checker(1, 0));
}

TEST_F(RenderTarget, BothCopiesForgetTheLibrarysCachedDeclaration) {
    open(1280, 720);
    IDirect3DDevice9* device = kyDeviceGet();
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        D3DDECL_END(),
    };
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    KY_RENDER_TARGET copy;
    ASSERT_NE(kyRenderTargetCreate(&copy, 64, 64, 1, kFormats, -1, 1), nullptr);
    kyRenderTargetSelect(&kyScreenTarget, 0, nullptr, 1.0f, 0);

    // Each copy sets its vertex format on the device; the library's next
    // set of its own declaration must reach the device again.
    const auto copies = {+[](KY_RENDER_TARGET* target) { kyRenderTargetCapture(target, nullptr); },
                         +[](KY_RENDER_TARGET*) { kyDrawScreenToBackBuffer(nullptr, 0); }};
    // The unary + turned each lambda into a plain function pointer, which gives the list a single
    // element type. The second one ignores its target because the screen copy takes none.
    for (auto run : copies) {
        zuSetVertexDeclaration(declaration);
        run(&copy);
        // The same pointer as before the copy: a cache that still remembered it would skip the
        // device call and leave the copy's own vertex format bound.
        zuSetVertexDeclaration(declaration);
        IDirect3DVertexDeclaration9* bound = nullptr;
        device->GetVertexDeclaration(&bound);
        EXPECT_EQ(bound, declaration);
        if (bound != nullptr)
            bound->Release();
    }
    kyDrawEndScene();
    // The device and the cache both let go of the declaration before its last reference is
    // released, so neither is left with a stale pointer for a later test.
    device->SetVertexDeclaration(nullptr);
    zuResetVertexDeclarationCache();
    declaration->Release();
    kyRenderTargetDestroy(&copy);
}

TEST_F(RenderTarget, SetsFromTheHeapAreFreedWithTheirTextures) {
    open(1280, 720);
    kyHeapInit(1 << 20);
    // Both baselines are taken once the screen set and the heap exist, so the differences below
    // belong to this set alone.
    const int allocations = kyHeapGetAllocCount();
    const int objects = d3d9LiveObjectCount();
    const D3DFORMAT formats[4] = {D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8,
                                  D3DFMT_A8R8G8B8};
    // Mask bits 0 and 2 of four targets; bit 5 lies above the count.
    KY_RENDER_TARGET* set = kyRenderTargetCreate(nullptr, 32, 16, 4, formats, D3DFMT_D24S8, 0x25);
    ASSERT_NE(set, nullptr);
    // 0x25 is binary 100101. Bits 0 and 2 give the 0x5 and their two textures, while bit 5 stays
    // in the flags as 0x20 without a texture. With 0x8000 the whole word is 0x8025.
    EXPECT_EQ(set->flags, 0x8000u | 0x20u | 0x5u);
    EXPECT_FLOAT_EQ(set->aspect, 2.0f);
    EXPECT_NE(set->colorTextures[0], nullptr);
    EXPECT_EQ(set->colorTextures[1], nullptr);
    EXPECT_NE(set->colorTextures[2], nullptr);
    EXPECT_NE(set->depthStencil, nullptr);
    EXPECT_EQ(kyHeapGetAllocCount(), allocations + 1);
    kyRenderTargetDestroy(set);
    EXPECT_EQ(kyHeapGetAllocCount(), allocations);
    EXPECT_EQ(d3d9LiveObjectCount(), objects);
    kyHeapDestroy();
}

}  // namespace
