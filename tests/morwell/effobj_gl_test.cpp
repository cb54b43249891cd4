// Screen distortions drawn on the GL device under Xvfb: a ring and a grid of
// zero strength copy the screen texture exactly wherever they cover it, and
// the backdrop multiplies the frame by it exactly.
#include <gtest/gtest.h>

#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_effobj.h"
#include "library/morwell/source/library/ky_particle.h"
#include "tests/morwell/draw_record.h"
#include "tests/morwell/rtarget_gl_device.h"

namespace {

using gltest::checker;

// One entry for the single colour texture of each target. Source and target share the format, so a
// copied pixel can be compared bit for bit.
const D3DFORMAT kFormats[1] = {D3DFMT_A8R8G8B8};
constexpr uint32_t kLayer = 0x20;

// Draws from a checkered source texture, which stands for the screen, into a separate target that
// is read back. A test records its commands first and then calls play once.
class EffObjPixels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gltest::openDevice(1280, 720))
            << "needs a display with OpenGL 4.5 (run under Xvfb)";
        ASSERT_NE(kyRenderTargetCreate(&source, 1280, 720, 1, kFormats, -1, 1), nullptr);
        ASSERT_NE(kyRenderTargetCreate(&target, 1280, 720, 1, kFormats, D3DFMT_D24S8, 1), nullptr);
        gltest::fillTexture(source.colorTextures[0], checker);
        kyEffectInit();
        kyEffObjInit();
        zuMakeUnitMatrix(&identity);
    }
    void TearDown() override {
        kyDrawEndScene();
        kyEffObjReleaseShaders();
        // Held by pointer so that the lists can go here, before the targets and the device, and
        // not with the fixture's other members afterwards.
        lists.reset();
        kyRenderTargetDestroy(&target);
        kyRenderTargetDestroy(&source);
        gltest::closeDevice();
    }
    // Plays what was recorded into the target, over the source texture.
    std::vector<uint32_t> play(const uint8_t* clear) {
        // The target is cleared and the source bound before the layer runs, because the recorded
        // commands draw over the one and sample the other. The swap then closes the list being
        // recorded and the acquire takes it for drawing.
        kyRenderTargetSelect(&target, D3DCLEAR_TARGET, clear, 1.0f, 0);
        kyRenderTargetBindTexture(0, &source, 0);
        kyDrawListSwap();
        EXPECT_GE(kyDrawListAcquire(), 0);
        kyDrawRunLayer(kLayer, 0, 0);
        kyDrawEndScene();
        return gltest::readTexture(target.colorTextures[0]);
    }
    // All colour keys are 1, so tinting leaves the texture's values as they are. Fields not set
    // here stay zero, the distortion strength among them.
    static KY_EFFOBJ_PARAM white(uint16_t type) {
        KY_EFFOBJ_PARAM p = {};
        p.type = type;
        p.duration = 100.0f;
        p.start = {0, 0, 0, 1};
        for (auto& color : p.colors) {
            for (auto& key : color) {
                key[0] = key[1] = key[2] = key[3] = 1.0f;
            }
        }
        p.alphaBlend = 1;
        return p;
    }

    KY_RENDER_TARGET source = {};
    KY_RENDER_TARGET target = {};
    std::unique_ptr<RecordingLists> lists = std::make_unique<RecordingLists>();
    ZUS_MATRIX identity;
};

TEST_F(EffObjPixels, ZeroStrengthDistortionsCopyTheScreenExactly) {
    KY_EFFOBJ_PARAM grid = white(KY_EFFOBJ_GRID);
    grid.size = 1.0f / 11.0f;  // reach 0.5: the middle of the screen
    kyEffObjCreate(&grid, 0);
    KY_EFFOBJ_PARAM ring = white(KY_EFFOBJ_RINGS);
    // Equal start and end keep the ring at one size.
    ring.ringStart = ring.ringEnd = 0.6f;
    ring.width[0] = 0.1f;
    ring.width[1] = 0.05f;
    ring.width[2] = 0.1f;
    kyEffObjCreate(&ring, 0);
    kyEffObjDrawAll(kLayer, &identity, &identity);
    ASSERT_EQ(3u, recordedCommands().size());

    const uint8_t clear[4] = {0, 0, 0, 0};  // transparent: pixels left alone show
    const std::vector<uint32_t> pixels = play(clear);
    ASSERT_EQ(pixels.size(), 1280u * 720u);
    int covered = 0;
    int wrong = 0;
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x) {
            const uint32_t p = pixels[size_t(y) * 1280 + x];
            // A pixel still equal to the clear value counts as not covered and is not compared.
            // The minimum on covered below keeps an empty picture from passing.
            if (p == 0) {
                continue;
            }
            ++covered;
            wrong += p != checker(x, y);
        }
    }
    // A reach of 0.5 either way from the centre spans half the width and half the height, 640 by
    // 360 pixels. The ring must add to that, as the comparison is strict.
    EXPECT_GT(covered, 640 * 360);  // the grid alone covers a quarter
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(checker(640, 360), pixels[size_t(360) * 1280 + 640]);
}

TEST_F(EffObjPixels, TheBackdropMultipliesTheFrameByTheTexture) {
    kyEffObjDrawBackdrop(kLayer, &identity, &identity);
    // White is 1.0 in each channel, so the product is the texture itself. No pixel is skipped
    // below, so the backdrop has to fill the whole target.
    const uint8_t clear[4] = {255, 255, 255, 255};
    const std::vector<uint32_t> pixels = play(clear);
    ASSERT_EQ(pixels.size(), 1280u * 720u);
    int wrong = 0;
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x) {
            wrong += pixels[size_t(y) * 1280 + x] != checker(x, y);
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
