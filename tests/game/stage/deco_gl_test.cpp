// Decorations of the sample drawn on the GL device under Xvfb over the
// sample act: a bush and a card of set A from the decoration archive, with
// the glow billboard's additive light; the frame can be written out as a
// picture (QUARN_TEST_DECO_SHOT=file.ppm).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/stage/gm_deco.h"
#include "game/stage/gm_evt.h"
#include "tests/game/stage/map_gl_fixture.h"

namespace {

class DecoPixels : public MapGlWorld {
protected:
    GM_OBJ_WORK* place(uint16_t type, int x, int y) {
        records.push_back(GM_MAP_DECO_REC{1, 1, type});
        return gmDecoCreatorTable[type](&records.back(), x * 4096, y * 4096, 0);
    }
    std::vector<GM_MAP_DECO_REC> records = std::vector<GM_MAP_DECO_REC>(0);
};

// The pixel showing play-field point (px, py) in the view at the act's
// bottom left.
uint32_t at(const std::vector<uint32_t>& pixels, float px, float py) {
    const float scale = ObjGlTest::kHeight / (720.0f * GM_CAM_ORTHO_SCALE);
    const float top = 512.0f - 720.0f * GM_CAM_ORTHO_SCALE;
    const int x = static_cast<int>(px * scale);
    const int y = static_cast<int>((py - top) * scale);
    return pixels[size_t(y) * ObjGlTest::kWidth + size_t(x)] & 0xFFFFFF;
}

bool near(uint32_t a, uint32_t b, int tolerance = 6) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)) > tolerance)
            return false;
    return true;
}

void writeShot(const std::vector<uint32_t>& pixels) {
    const char* path = std::getenv("QUARN_TEST_DECO_SHOT");
    if (path == nullptr)
        return;
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return;
    std::fprintf(f, "P6\n%d %d\n255\n", ObjGlTest::kWidth, ObjGlTest::kHeight);
    for (uint32_t p : pixels) {
        const unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

TEST_F(DecoPixels, SetAModelsAndAGlowOverTheSampleAct) {
    records.reserve(8);
    loadSample(true);
    objCameraGet(0)->follow = ZUS_VECTOR{0.0f, -1000.0f, 50.0f};
    std::vector<uint32_t> before;
    for (int i = 0; i < 3; ++i)
        before = frame(true);
    ASSERT_NE(place(0, 160, 384), nullptr);    // a bush (set A entry 3), 36 x 20 px in play
    ASSERT_NE(place(186, 250, 384), nullptr);  // a card (entry 2), 30 x 30 px
    ASSERT_NE(place(14, 60, 330), nullptr);    // a glow, centred 10 px right and below
    for (int i = 0; i < 3 && !gmDecoGlowReady(); ++i)
        frame(false);
    ASSERT_TRUE(gmDecoGlowReady());
    std::vector<uint32_t> after;
    for (int i = 0; i < 3; ++i)
        after = frame(true);
    ASSERT_EQ(after.size(), size_t(kWidth) * kHeight);
    writeShot(after);
    EXPECT_TRUE(near(at(after, 160, 378), 0x30A030)) << std::hex << at(after, 160, 378);
    // Near the bush's top right: only at its size in play.
    EXPECT_TRUE(near(at(after, 172, 370), 0x30A030)) << std::hex << at(after, 172, 370);
    EXPECT_TRUE(near(at(after, 250, 370), 0xF0F040)) << std::hex << at(after, 250, 370);
    EXPECT_FALSE(near(at(before, 160, 378), 0x30A030, 30));
    EXPECT_FALSE(near(at(after, 160, 360), 0x30A030, 30)) << "above the bush";
    // The glow adds light around its centre, less toward its edge.
    const uint32_t centre = at(after, 70, 340);
    const uint32_t behind = at(before, 70, 340);
    EXPECT_GT(int(centre >> 16 & 0xFF), int(behind >> 16 & 0xFF) + 20)
        << std::hex << centre << " over " << behind;
}

}  // namespace
