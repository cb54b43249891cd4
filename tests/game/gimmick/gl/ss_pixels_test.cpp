// A special-stage square from the sample's GMK_SS_SQUARE archives drawn by
// the object manager on the GL device: its one model holds the block in
// every colour, and only the untagged frame and the face of the colour
// shown are drawn; a colour set in a frame is the colour that frame draws.
#include "game/gimmick/gm_gmk_ss.h"
#include "tests/game/gimmick/gl/gmk_gl_fixture.h"

namespace {

class SsPixels : public GmkGlTest {
protected:
    void SetUp() override {
        setUpFamily(&gmGmkSsSquareFamily, 977, "G_SS/GMK/GMK_SS_SQUARE_MDL.KYB", 978,
                    "G_SS/GMK/GMK_SS_SQUARE_TEX.KYB", gmGmkSsSquareBuild, gmGmkSsSquareRelease);
    }
    GM_MAP_EVENT_REC record{0x10, 0x10, 192, 0, {0, 0, 0, 0}, 0};
};

// The faces' colours as the sample lights them (tags 1-4).
struct Face {
    int r, g, b;
};
constexpr Face kFaces[5] = {
    {0, 0, 0}, {56, 94, 188}, {56, 188, 56}, {188, 188, 38}, {188, 113, 19}};

TEST_F(SsPixels, OnlyTheFrameAndTheFaceOfTheColourShownAreDrawn) {
    GM_OBJ_WORK* block = gmGmkSsSquareCreate(&record, 0, 0, 0);
    ASSERT_NE(block, nullptr);
    std::vector<uint32_t> shot;
    for (int i = 0; i < 3; ++i)
        shot = frame(true);
    dump(shot, "/tmp/ss_square_1.ppm");
    const int frameWhite = count(shot, 188, 188, 188);
    EXPECT_GT(frameWhite, 100) << "the untagged frame";
    EXPECT_GT(count(shot, kFaces[1].r, kFaces[1].g, kFaces[1].b), 100);
    for (int c = 2; c <= 4; ++c)
        EXPECT_EQ(count(shot, kFaces[c].r, kFaces[c].g, kFaces[c].b), 0) << "colour " << c;
    // Each colour reaches the draw of the frame it is set in.
    for (int c = 2; c <= 4; ++c) {
        block->work0 = c;
        shot = frame(true);
        EXPECT_GT(count(shot, kFaces[c].r, kFaces[c].g, kFaces[c].b), 100) << "colour " << c;
        for (int o = 1; o <= 4; ++o) {
            if (o != c) {
                EXPECT_EQ(count(shot, kFaces[o].r, kFaces[o].g, kFaces[o].b), 0)
                    << "colour " << c << " shows " << o;
            }
        }
        EXPECT_NEAR(count(shot, 188, 188, 188), frameWhite, frameWhite / 10);
    }
}

}  // namespace
