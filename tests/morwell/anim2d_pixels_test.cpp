// A datakit animation drawn on the GL device under Xvfb: queued, flushed in
// callback mode, played from the recorded list at two frames, and checked at
// probe pixels: the moving textured sprite tinted by its add colour (drawn as
// fog) and a still untextured sprite.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/zu/zu_prim.h"
#include "library/zu/zu_shader.h"
#include "tests/morwell/gl_frame.h"
#include "tests/morwell/kya_fixture.h"
#include "tests/morwell/rtarget_gl_device.h"
#include "tests/zu/draw_model.h"
#include "tests/zu/shader_null_device.h"

namespace {

// Half the canvas: one pixel is two canvas units.
constexpr int kWidth = 640, kHeight = 360;

// Part 0: a 200 x 100 textured sprite moving from x 200 to x 600 (960-unit
// layout, centred: + 160 on the canvas) over frames 0-20 at y 360, tinted
// half way to blue by its add colour. Part 1: a still green square.
DkKya animation() {
    DkKyaPart moving = kyaStill(0, 0, 100, 50, 40);
    moving.transform->channels[1] = {
        40, {dkKyaPosition(0, DK_KYA_LINEAR, 200, 360), dkKyaPosition(20, DK_KYA_HOLD, 600, 360)}};
    moving.material = DkKyaTrack{0,
                                 {{40, {dkKyaTexture(0, DK_KYA_HOLD, 0, 3, 0, 0, 1, 1)}},
                                  {40, {dkKyaColor(0, DK_KYA_HOLD, 0xFFFFFFFFu, 0x0000FF80u, 1)}}}};
    DkKyaPart still = kyaStill(400, 600, 40, 40, 40);
    still.material = DkKyaTrack{0, {{}, {40, {dkKyaColor(0, DK_KYA_HOLD, 0x00FF00FFu, 0, 0)}}}};
    return kyaOfParts({moving, still});
}

class Anim2DPixels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gltest::openDevice(kWidth, kHeight))
            << "needs a display with OpenGL 4.5 (run under Xvfb)";
        device = kyDeviceGet();
        settings = gameShaderSettings();
        cache.assign(zuCalcShaderCacheSize(64), 0);
        zuInitShaderCache(&settings, cache.data(), 64);
        ASSERT_EQ(compilePendingShaders(), 0);
        kyHeapInit(4 << 20);
        kyDrawInit(0x10000, 0x40000, 0x10000);
        kyDrawListInit(0);
        kyAnim2DInit();
        kyAnim2DLayerMode = 0;
        // The game draws its primitives under a white material.
        const float white[4] = {1, 1, 1, 1};
        zuSetPrimMaterial(white, white, 1.0f);
        // A white texture.
        texture = gltest::solidTexture(device, 0xFFFFFFFFu);
        ASSERT_NE(texture, nullptr);
        list = textureList(&listBytes, 1, 0, texture);
        block = std::make_unique<ExactBlock>(dkWriteKya(animation()));
        ASSERT_EQ(1, kyKyaRelocateInBlock(block->data(), block->size()));
    }
    void TearDown() override {
        kyAnim2DTerm();
        kyDrawListTerm();
        kyDrawTerm();
        kyHeapDestroy();
        gltest::releaseDrawing(device);
        const float grey[4] = {0.8f, 0.8f, 0.8f, 1.0f};
        const float ambient[3] = {0.2f, 0.2f, 0.2f};
        zuSetPrimMaterial(grey, ambient, 0.0f);
        if (texture != nullptr) {
            texture->Release();
        }
        gltest::closeDevice();
    }

    // One game frame (evaluate, queue, sort, flush, swap) and the drawn frame
    // that plays its callback layer and draw tasks.
    std::vector<uint32_t> frame(KY_ANIM2D_NODE* const* nodes, int count, float time) {
        kyAnim2DTexList = list;
        for (int i = 0; i < count; ++i) {
            kyAnim2DSetTime(nodes[i], time);
            kyAnim2DAdvance(nodes[i], 0);
            kyAnim2DQueueTree(nodes[i]);
        }
        kyAnim2DSortDrawList();
        kyAnim2DFlush();
        kyAnim2DClearDrawList();
        return gltest::playRecordedFrame();
    }

    IDirect3DDevice9* device = nullptr;
    ZUS_SHADER_SETTINGS settings{};
    std::vector<uint8_t> cache;
    IDirect3DTexture9* texture = nullptr;
    std::vector<uint8_t> listBytes;
    ZUS_TEXLIST* list = nullptr;
    std::unique_ptr<ExactBlock> block;
};

// Within `tolerance` in each of B, G, R of a B, G, R, A word.
::testing::AssertionResult near(const std::vector<uint32_t>& pixels, int x, int y,
                                uint32_t expected, int tolerance) {
    const uint32_t actual = pixels[size_t(y) * kWidth + x];
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int(actual >> shift & 0xFF) - int(expected >> shift & 0xFF)) > tolerance) {
            return ::testing::AssertionFailure() << "at " << x << ", " << y << ": 0x" << std::hex
                                                 << actual << " is not near 0x" << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(Anim2DPixels, AnAnimationAtTwoFrames) {
    KY_ANIM2D_NODE* nodes[2] = {kyAnim2DCreatePart(block->data(), 0, 0),
                                kyAnim2DCreatePart(block->data(), 1, 0)};
    ASSERT_TRUE(nodes[0] && nodes[1]);
    // White tinted toward blue by 128 / 255; composed white is 254.
    const uint32_t tinted = 0xFF7F7FFF;
    const uint32_t black = 0xFF000000;
    const uint32_t green = 0xFF00FE00;

    // Frame 0: the sprite spans canvas x 260..460, pixels 130..230.
    std::vector<uint32_t> pixels = frame(nodes, 2, 0);
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    EXPECT_TRUE(near(pixels, 180, 180, tinted, 3));
    EXPECT_TRUE(near(pixels, 380, 180, black, 0));
    EXPECT_TRUE(near(pixels, 280, 300, green, 1));  // canvas (560, 600)
    EXPECT_TRUE(near(pixels, 280, 325, black, 0));  // below the square

    // Frame 15: three quarters of the way, canvas x 560..760, pixels 280..380.
    pixels = frame(nodes, 2, 15);
    EXPECT_TRUE(near(pixels, 180, 180, black, 0));
    EXPECT_TRUE(near(pixels, 330, 180, tinted, 3));
    EXPECT_TRUE(near(pixels, 330, 150, black, 0));  // above it (y 310..410 on the canvas)
    EXPECT_TRUE(near(pixels, 280, 300, green, 1));
    kyAnim2DFree(nodes[0]);
    kyAnim2DFree(nodes[1]);
}

}  // namespace
