// The final boss's white-out on the GL device under Xvfb: its last frames
// cover the arena in opaque white.
#include <gtest/gtest.h>

#include <deque>

#include "game/enemy/gm_boss_final.h"
#include "tests/game/system/obj_gl_fixture.h"

namespace {

class BossFinalPixels : public ObjGlTest {};

// Share of pixels of the colour (each channel within 2).
double shareOf(const std::vector<uint32_t>& pixels, uint32_t colour) {
    size_t n = 0;
    for (uint32_t p : pixels) {
        bool same = true;
        for (int shift = 0; shift < 24; shift += 8)  // alpha not compared
            same = same && std::abs(int(p >> shift & 0xFF) - int(colour >> shift & 0xFF)) <= 2;
        n += same ? 1 : 0;
    }
    return pixels.empty() ? 0.0 : double(n) / double(pixels.size());
}

}  // namespace

TEST_F(BossFinalPixels, TheWhiteOutEndsInOpaqueWhiteOverTheArena) {
    static constexpr uint8_t kArena[4] = {40, 80, 160, 255};
    clearColour = kArena;
    GM_MAP_EVENT_REC record{0x10, 0x20, GM_BOSS_FINAL_TYPE_SPAWNER, 0, {0, 0, 0, 0}, 0};
    GM_OBJ_WORK* s = gmBossFinalSpawnerCreate(&record, 0, 0, 0);
    ASSERT_NE(nullptr, s);
    auto* spawner = reinterpret_cast<GM_BOSS_FINAL_SPAWNER_WORK*>(s);
    spawner->spawnFlag |= GM_BOSS_FINAL_SPAWN_ALARM;
    testing::internal::CaptureStderr();
    ASSERT_NE(nullptr, gmBossFinalWhiteOutCreate(spawner));
    const uint32_t arena = 0xFF000000u | 40u << 16 | 80u << 8 | 160u;
    std::vector<uint32_t> pixels;
    for (int f = 1; f <= 300; ++f) {
        pixels = frame(f == 1 || f == 150 || f >= 298);
        if (f == 1) {
            EXPECT_GT(shareOf(pixels, arena), 0.99) << "the arena shows through at first";
        } else if (f == 150) {
            // Colour and opacity both half way: grey 128 at half opacity.
            EXPECT_GT(shareOf(pixels, 0xFF000000u | 84u << 16 | 104u << 8 | 144u), 0.99)
                << "half way over the arena";
        } else if (f == 298) {
            EXPECT_LT(shareOf(pixels, 0xFFFFFFFFu), 0.01) << "not yet opaque";
        }
    }
    EXPECT_GT(shareOf(pixels, 0xFFFFFFFFu), 0.99) << "opaque white at frame 300";
    frame(false);
    EXPECT_FALSE(spawner->spawnFlag & GM_BOSS_FINAL_SPAWN_ALARM);
    frame(false);
    EXPECT_TRUE(spawner->spawnFlag & GM_BOSS_FINAL_SPAWN_WHITE_DONE);
    testing::internal::GetCapturedStderr();
}
