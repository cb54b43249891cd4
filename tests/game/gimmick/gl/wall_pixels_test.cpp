// A breakable wall from the sample's GMK_B_WALL1 archives, its set built
// through the model-set queue and drawn by the object manager on the GL
// device under Xvfb: the wall stands, then bursts into debris that flies
// apart and falls.
#include <algorithm>

#include "game/gimmick/gm_gmk_b_wall.h"
#include "game/include/gs_game_status.h"
#include "tests/game/gimmick/gl/gmk_gl_fixture.h"

namespace {

class WallPixels : public GmkGlTest {
protected:
    void SetUp() override {
        setUpFamily(&gmGmkBWallFamily, 882, "G_ZONE1/GMK/GMK_B_WALL1_MDL.KYB", 883,
                    "G_ZONE1/GMK/GMK_B_WALL1_TEX.KYB", gmGmkBWallBuild, gmGmkBWallRelease);
    }
    // Anything drawn over the black clear.
    static bool lit(uint32_t p) { return (p & 0xFFFFFF) != 0; }
    static int lit(const std::vector<uint32_t>& pixels) {
        int n = 0;
        for (uint32_t p : pixels)
            n += lit(p);
        return n;
    }
    // Pixels drawn outside the box the wall stood in.
    static int outside(const std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int i = 0; i < kWidth * kHeight; ++i) {
            const uint32_t p = pixels[size_t(i)];
            const int x = i % kWidth, y = i / kWidth;
            const bool match = lit(p);
            n += match && (x < x0 || x > x1 || y < y0 || y > y1);
        }
        return n;
    }

    GM_MAP_EVENT_REC record{0x10, 0x10, 134, 0, {0, 0, 0, 0}, 0};
};

TEST_F(WallPixels, TheWallStandsThenBurstsIntoDebris) {
    gsGameStatus.stageId = 0;
    GM_OBJ_WORK* obj = gmGmkBWallCreate(&record, 0, 0, 0);
    ASSERT_NE(obj, nullptr);
    std::vector<uint32_t> intact;
    for (int i = 0; i < 3; ++i)
        intact = frame(true);
    dump(intact, "/tmp/wall_intact.ppm");
    const int wall = lit(intact);
    EXPECT_GT(wall, 300);
    // Where the wall stands: every pixel of its colour.
    int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
    for (int i = 0; i < kWidth * kHeight; ++i)
        if (lit(intact[size_t(i)])) {
            x0 = std::min(x0, i % kWidth);
            x1 = std::max(x1, i % kWidth);
            y0 = std::min(y0, i / kWidth);
            y1 = std::max(y1, i / kWidth);
        }
    EXPECT_EQ(outside(intact, x0, y0, x1, y1), 0);

    reinterpret_cast<GM_GMK_BWALL_WORK*>(obj)->direction = -1;
    std::vector<uint32_t> broken;
    for (int i = 0; i < 4; ++i)
        broken = frame(true);
    dump(broken, "/tmp/wall_debris.ppm");
    const int debris = lit(broken);
    EXPECT_GT(debris, 50) << "the pieces";
    EXPECT_LT(debris, wall) << "the wall itself is gone";
    EXPECT_GT(outside(broken, x0, y0, x1, y1), 20) << "pieces flew beyond the wall";
}

}  // namespace
