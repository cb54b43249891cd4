// The under-water distortion drawn on the GL device under Xvfb: over a known
// frame copy, a constant offset map shifts the picture by whole texels and
// the gray map darkens it, on a render target and on the back buffer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/stage/gm_water.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "tests/morwell/rtarget_gl_device.h"

namespace {

constexpr int kW = 800, kH = 400;  // 0.005 of them: 4 and 2 texels
const D3DFORMAT kFormats[1] = {D3DFMT_A8R8G8B8};

// Each test gets a fresh fixture with its own device, targets and textures. SetUp leaves d ready
// to draw, so a test only selects where to draw and may change a field first.
class WaterPixels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gltest::openDevice(kW, kH))
            << "needs a display with OpenGL 4.5 (run under Xvfb)";
        ASSERT_NE(kyRenderTargetCreate(&copy, kW, kH, 1, kFormats, -1, 1), nullptr);
        // The target has a depth format because the tests clear it with D3DCLEAR_ZBUFFER; the copy
        // is only sampled.
        ASSERT_NE(kyRenderTargetCreate(&target, kW, kH, 1, kFormats, D3DFMT_D24S8, 1), nullptr);
        // The picture is a function of the coordinates, so the expected colour of a shifted pixel
        // can be computed without reading the copy back.
        gltest::fillTexture(copy.colorTextures[0], gltest::checker);
        IDirect3DDevice9* device = kyDeviceGet();
        // Offset: alpha 1 (x + 0.005), blue 0 (y - 0.005); gray one half.
        offset = gltest::solidTexture(device, 0xFF000000u);
        gray = gltest::solidTexture(device, 0xFF808080u);
        gmWaterCreateShadersNow(&d.vs, &d.ps);
        ASSERT_NE(d.vs, nullptr);
        ASSERT_NE(d.ps, nullptr);
        d.line = kH / 2.0f;  // the line at the top: the whole target under water
        d.viewH = static_cast<float>(kH);
        // White adds no tint, so the expected darkening is the gray map's 128 / 255 alone.
        d.colour = 0xFFFFFFFFu;
        d.frameCopy = &copy;
        d.offsetTexture = offset;
        d.grayTexture = gray;
    }
    void TearDown() override {
        kyDrawReleaseShaderPair(&d.vs, &d.ps);
        offset->Release();
        gray->Release();
        // The device closes last, since everything released before it was created on it.
        gltest::releaseDrawing(kyDeviceGet());
        kyRenderTargetDestroy(&target);
        kyRenderTargetDestroy(&copy);
        gltest::closeDevice();
    }
    static void expectShiftedAndHalved(const std::vector<uint32_t>& pixels) {
        ASSERT_EQ(pixels.size(), size_t(kW) * kH);
        int bad = 0;
        // The 8-pixel margin keeps the source texel (x + 4, y - 2) inside the picture: at x = 8, y
        // = 8 it is (12, 6). The edges, where sampling would leave the copy, are not tested.
        for (int y = 8; y < kH - 8; y += 7) {
            for (int x = 8; x < kW - 8; x += 5) {
                const uint32_t want = gltest::checker(x + 4, y - 2);
                const uint32_t got = pixels[size_t(y) * kW + size_t(x)];
                for (int s = 0; s < 24; s += 8) {
                    // A channel of 255 becomes 128 and one of 0 stays 0. Alpha is not compared, as
                    // s stops at 16.
                    const int e = int((want >> s) & 0xFF) * 128 / 255;
                    // A difference of 2 is allowed for rounding. The increment runs for each
                    // channel that is off, but only the first five are printed; the final check
                    // reports the total.
                    if (std::abs(int((got >> s) & 0xFF) - e) > 2 && bad++ < 5)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") 0x" << std::hex << got
                                      << " want 0x" << want << " halved";
                }
            }
        }
        EXPECT_EQ(bad, 0);
    }

    KY_RENDER_TARGET copy = {};
    KY_RENDER_TARGET target = {};
    IDirect3DTexture9* offset = nullptr;
    IDirect3DTexture9* gray = nullptr;
    GM_WATER_DISTORT d = {};
};

TEST_F(WaterPixels, ShiftsByTheOffsetMapAndDarkensByTheGrayMapOnATarget) {
    const uint8_t black[4] = {0, 0, 0, 255};
    kyRenderTargetSelect(&target, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, black, 1.0f, 0);
    gmWaterDistortionDraw(d);
    kyDrawEndScene();
    expectShiftedAndHalved(gltest::readTexture(target.colorTextures[0]));
}

TEST_F(WaterPixels, ShiftsByTheOffsetMapAndDarkensByTheGrayMapOnTheBackBuffer) {
    const uint8_t black[4] = {0, 0, 0, 255};
    // The null target selects the back buffer. Sharing the check with the target test means row
    // order and the sign of the y shift must agree on both.
    kyDrawBeginScene(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, black, 1.0f, 0);
    gmWaterDistortionDraw(d);
    kyDrawEndScene();
    expectShiftedAndHalved(gltest::readSurface(kyBackBufferTarget.colorSurfaces[0]));
}

TEST_F(WaterPixels, NothingIsDrawnAboveTheWaterLine) {
    const uint8_t black[4] = {0, 0, 0, 255};
    // Heights count up from the view's centre: 200 is the top edge, 0 the middle.
    d.line = 0.0f;  // the line across the middle
    kyRenderTargetSelect(&target, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, black, 1.0f, 0);
    gmWaterDistortionDraw(d);
    kyDrawEndScene();
    const std::vector<uint32_t> pixels = gltest::readTexture(target.colorTextures[0]);
    ASSERT_EQ(pixels.size(), size_t(kW) * kH);
    // Row 100 lies above the line and keeps the black of the clear.
    EXPECT_EQ(pixels[size_t(kH / 4) * kW + 100] & 0xFFFFFF, 0u);
    // Row 300 lies under the line, so the distortion must have replaced the black there.
    EXPECT_NE(pixels[size_t(3 * kH / 4) * kW + 100] & 0xFFFFFF, 0u);
}

}  // namespace
