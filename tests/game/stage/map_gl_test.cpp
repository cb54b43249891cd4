// The sample act drawn on the GL device under Xvfb: the map task, the far
// background's tasks and objects and the object manager's layer plan as a
// play runs them, played as the draw thread plays a frame, and checked at
// probe pixels: the plain, turned and mirrored blocks and the 2 x 2 block of
// the back map, the floor of the front map, the drawn layer at its parallax
// at two camera positions, and the far background's models and clear colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/game/stage/map_gl_fixture.h"

namespace {

class MapPixels : public MapGlWorld {
protected:
    // Frames with the main camera held at (x, -y); the last one's pixels.
    std::vector<uint32_t> viewAt(float x, float y) {
        objCameraGet(0)->follow = ZUS_VECTOR{x, -y, 50.0f};
        std::vector<uint32_t> pixels;
        for (int i = 0; i < 3; ++i)
            pixels = frame(true);
        return pixels;
    }
};

// The pixel showing play-field point (px, py) in a view whose top-left is
// (left, top): 383.6 x 215.8 play-field pixels across the window.
struct View {
    const std::vector<uint32_t>& pixels;
    float left, top;
    uint32_t at(float px, float py) const {
        const float scale = ObjGlTest::kHeight / (720.0f * GM_CAM_ORTHO_SCALE);
        const int x = static_cast<int>((px - left) * scale);
        const int y = static_cast<int>((py - top) * scale);
        return pixels[size_t(y) * ObjGlTest::kWidth + size_t(x)] & 0xFFFFFF;
    }
    // A pixel by its share of the window's width and height.
    uint32_t share(float sx, float sy) const {
        const int x = static_cast<int>(sx * (ObjGlTest::kWidth - 1));
        const int y = static_cast<int>(sy * (ObjGlTest::kHeight - 1));
        return pixels[size_t(y) * ObjGlTest::kWidth + size_t(x)] & 0xFFFFFF;
    }
};

::testing::AssertionResult near(uint32_t actual, uint32_t expected, int tolerance = 3) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int(actual >> shift & 0xFF) - int(expected >> shift & 0xFF)) > tolerance)
            return ::testing::AssertionFailure()
                   << "0x" << std::hex << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

constexpr uint32_t kBrown = 0x8B5A2B, kGreen = 0x3CB03C, kBlue = 0x3050D0, kOlive = 0x6B8E23;
constexpr uint32_t kClear = 0xFF6644;

TEST_F(MapPixels, TheSampleActsMapLayerAndFarBackground) {
    loadSample();
    const float hw = 640.0f * GM_CAM_ORTHO_SCALE;
    const float hh = 360.0f * GM_CAM_ORTHO_SCALE;

    // At the bottom left: the camera as far down and left as the limits let
    // it be; the layer stands where the map does.
    const std::vector<uint32_t> a = viewAt(0.0f, 1000.0f);
    ASSERT_EQ(a.size(), size_t(kWidth) * kHeight);
    const View va{a, 0.0f, 512.0f - 2 * hh};
    EXPECT_TRUE(near(va.at(32, 352), kBrown)) << "the plain block behind, at (0, 5)";
    EXPECT_TRUE(near(va.at(112, 336), kGreen)) << "the turned slope's upper right";
    EXPECT_FALSE(near(va.at(80, 368), kGreen, 40)) << "its lower left is open";
    EXPECT_TRUE(near(va.at(336, 368), kGreen)) << "the mirrored slope's lower left";
    EXPECT_FALSE(near(va.at(368, 336), kGreen, 40)) << "its upper right is open";
    EXPECT_TRUE(near(va.at(192, 340), kBlue)) << "the 2 x 2 block from its origin (2, 4)";
    EXPECT_TRUE(near(va.at(240, 376), kBlue)) << "its cell (3, 5)";
    EXPECT_TRUE(near(va.at(100, 460), kBrown)) << "the floor";
    EXPECT_TRUE(near(va.at(100, 500), kOlive)) << "a bush of the layer in front";
    EXPECT_TRUE(near(va.at(350, 450), kBlue)) << "the layer's 2 x 2 block";

    // Further right the layer has moved by its ratio: its 2 x 2 block (at
    // layer pixels 320-448) shows at the left of the view, over the floor.
    const std::vector<uint32_t> c = viewAt(1000.0f, 1000.0f);
    const float ratio = gmMapMainGetWork()->layers[0].ratioX;
    const float layerLeft = hw + ratio * (1000.0f - hw) - hw;
    const View vc{c, 1000.0f - hw, 512.0f - 2 * hh};
    const float blockAt = 1000.0f - hw + (384.0f - layerLeft);  // the block's middle
    EXPECT_TRUE(near(vc.at(blockAt, 450), kBlue)) << "the layer's block at its parallax";
    EXPECT_TRUE(near(vc.at(blockAt + 100, 420), kBrown)) << "the floor beside it";

    // At the top the view is all far background: the clear colour above the
    // clouds, the hills all round below.
    const std::vector<uint32_t> b = viewAt(800.0f, 0.0f);
    const View vb{b, 800.0f - hw, 0.0f};
    for (float x : {0.02f, 0.5f, 0.98f})
        EXPECT_TRUE(near(vb.share(x, 0.01f), kClear)) << x;
    const uint32_t below = vb.share(0.5f, 0.97f);
    EXPECT_FALSE(near(below, kClear, 40)) << "the hills";
    EXPECT_FALSE(near(below, 0x000000, 40)) << "the hills";
    const uint32_t clouds = vb.share(0.94f, 0.3f);
    EXPECT_FALSE(near(clouds, kClear, 40)) << "the clouds";
    EXPECT_GT(clouds & 0xFF, 0xA0u) << "light clouds";
}

}  // namespace
