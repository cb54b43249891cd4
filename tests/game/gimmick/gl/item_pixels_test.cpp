// An item box from the sample's GMK_ITEM archives, its set built through the
// model-set queue and drawn by the object manager on the GL device under
// Xvfb: the intact box shows its own content's icon only (the node filter
// gets the content on the draw thread), the broken box its shell and the
// rising icon.
#include "game/gimmick/gm_gmk_item.h"
#include "tests/game/gimmick/gl/gmk_gl_fixture.h"

namespace {

class ItemPixels : public GmkGlTest {
protected:
    void SetUp() override {
        setUpFamily(&gmGmkItemFamily, 874, "G_COM/GMK/GMK_ITEM_MDL.KYB", 875,
                    "G_COM/GMK/GMK_ITEM_TEX.KYB", gmGmkItemBuild, gmGmkItemRelease);
    }
    GM_MAP_EVENT_REC record{0x10, 0x10, 65, 0, {0, 0, 0, 0}, 0};
};

TEST_F(ItemPixels, TheIntactBoxShowsItsContentAndTheBrokenOneItsIcon) {
    GM_OBJ_WORK* box = gmGmkItemCreate(&record, 0, 0, 0);
    ASSERT_NE(box, nullptr);
    std::vector<uint32_t> intact;
    for (int i = 0; i < 3; ++i)
        intact = frame(true);
    dump(intact, "/tmp/item_intact.ppm");
    // The box (its lit grey), the rings' icon (orange), no other content's.
    const int box0 = count(intact, 188, 188, 188);
    EXPECT_GT(box0, 200);
    EXPECT_GT(count(intact, 188, 129, 56), 100);
    EXPECT_EQ(count(intact, 188, 38, 38), 0) << "the extra life's icon";
    EXPECT_EQ(count(intact, 56, 94, 188), 0) << "the shield's icon";
    EXPECT_EQ(count(intact, 188, 188, 38), 0) << "the invincibility's icon";

    gmEvtRecSetLastByte(&record, 1);
    std::vector<uint32_t> broken;
    for (int i = 0; i < 12; ++i)
        broken = frame(true);
    dump(broken, "/tmp/item_broken.ppm");
    // The lower shell, and the icon risen above it.
    EXPECT_GT(count(broken, 188, 188, 188), 100);
    EXPECT_LT(count(broken, 188, 188, 188), box0);
    EXPECT_GT(count(broken, 188, 129, 56), 50) << "the icon";
    EXPECT_EQ(count(broken, 188, 38, 38), 0);
    int highest = kHeight;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const uint32_t p = broken[size_t(i)];
        if (std::abs(int(p >> 16 & 0xFF) - 188) < 40 && std::abs(int(p >> 8 & 0xFF) - 129) < 40 &&
            std::abs(int(p & 0xFF) - 56) < 40 && i / kWidth < highest)
            highest = i / kWidth;
    }
    EXPECT_LT(highest, kHeight / 2 - 40) << "the icon rose out of the box";
}

}  // namespace
