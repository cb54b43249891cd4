// A breakable wall from the sample's GMK_B_WALL1 archives, its set built
// through the model-set queue and drawn by the object manager on the GL
// device under Xvfb: the wall stands, then bursts into debris that flies
// apart and falls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "game/gimmick/gm_gmk_b_wall.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_stage_build.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_arc.h"
#include "tests/game/system/obj_gl_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_stage.h"

namespace {

class WallPixels : public ObjGlTest {
protected:
    void SetUp() override {
        ObjGlTest::SetUp();
        if (HasFatalFailure())
            return;
        gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK;
        objResTableCreate(GM_RES_SLOT_COUNT);
        models = load(882, "G_ZONE1/GMK/GMK_B_WALL1_MDL.KYB");
        textures = load(883, "G_ZONE1/GMK/GMK_B_WALL1_TEX.KYB");
        gmMainWork.player = nullptr;
        gmGmkBWallBuild();
        ASSERT_NE(gmGmkBWallFamily.set.records, nullptr);
        for (int i = 0; i < 30 && !ready(); ++i)
            frame(false);
        ASSERT_TRUE(ready());
    }
    void TearDown() override {
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame(false);
        gmGmkBWallRelease();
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
        for (int i = 0; i < gmGmkBWallFamily.set.count; ++i)
            if (!gmStageModelRecordReady(&gmGmkBWallFamily.set.records[i]))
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

    std::unique_ptr<ExactBlock> models, textures;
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
