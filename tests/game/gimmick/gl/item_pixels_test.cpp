// An item box from the sample's GMK_ITEM archives, its set built through the
// model-set queue and drawn by the object manager on the GL device under
// Xvfb: the intact box shows its own content's icon only (the node filter
// gets the content on the draw thread), the broken box its shell and the
// rising icon.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "game/gimmick/gm_gmk_item.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_stage_build.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_arc.h"
#include "tests/game/system/obj_gl_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_stage.h"

namespace {

class ItemPixels : public ObjGlTest {
protected:
    void SetUp() override {
        ObjGlTest::SetUp();
        if (HasFatalFailure())
            return;
        gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK;
        objResTableCreate(GM_RES_SLOT_COUNT);
        models = load(874, "G_COM/GMK/GMK_ITEM_MDL.KYB");
        textures = load(875, "G_COM/GMK/GMK_ITEM_TEX.KYB");
        gmMainWork.player = nullptr;
        gmGmkItemBuild();
        ASSERT_NE(gmGmkItemFamily.set.records, nullptr);
        for (int i = 0; i < 30 && !ready(); ++i)
            frame(false);
        ASSERT_TRUE(ready());
    }
    void TearDown() override {
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame(false);
        gmGmkItemRelease();
        for (int i = 0; i < 30 && gmStageStepModelReleases() == 0; ++i)
            frame(false);
        gmStageClearModelQueue();
        objResTableFree();
        ObjGlTest::TearDown();
    }
    std::unique_ptr<ExactBlock> load(int32_t slot, const char* path) {
        auto block = std::make_unique<ExactBlock>(dkStageFile(path));
        EXPECT_EQ(kyArcRelocateInBlock(block->data(), block->size()), 1);
        GM_RES_SLOT* s = objResSlotAt(slot);
        s->data = block->data();
        s->size = uint32_t(block->size());
        s->refs = GM_RES_ARCHIVE_OWNED | 1;
        return block;
    }
    bool ready() {
        if (gmStageStepModelBuilds() == 0)
            return false;
        for (int i = 0; i < gmGmkItemFamily.set.count; ++i)
            if (!gmStageModelRecordReady(&gmGmkItemFamily.set.records[i]))
                return false;
        return true;
    }
    // Pixels of the colour (within a tolerance) in the frame.
    static int count(const std::vector<uint32_t>& pixels, int r, int g, int b) {
        int n = 0;
        for (uint32_t p : pixels) {
            const int pr = int(p >> 16 & 0xFF), pg = int(p >> 8 & 0xFF), pb = int(p & 0xFF);
            n += std::abs(pr - r) < 40 && std::abs(pg - g) < 40 && std::abs(pb - b) < 40;
        }
        return n;
    }
    static void dump(const std::vector<uint32_t>& pixels, const char* name) {
        if (std::getenv("QUARN_DUMP_PIXELS") == nullptr)
            return;
        FILE* f = std::fopen(name, "wb");
        std::fprintf(f, "P6 %d %d 255\n", kWidth, kHeight);
        for (uint32_t p : pixels) {
            const unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
            std::fwrite(rgb, 1, 3, f);
        }
        std::fclose(f);
    }

    std::unique_ptr<ExactBlock> models, textures;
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
