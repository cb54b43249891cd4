// The plain orb's spikes drawn on the GL device under Xvfb: at the inner
// and the outer radius the four spikes show right of, below, left of and
// above the body, twice as far out at 35.5 as at 17.5.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "game/enemy/gm_ene_build.h"
#include "game/enemy/gm_ene_create.h"
#include "game/enemy/gm_ene_orb.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_stage_build.h"
#include "game/system/object/gm_obj_res.h"
#include "tests/game/stage/stage_file_slot.h"
#include "tests/game/system/obj_gl_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_enemy.h"

namespace {

constexpr FX32 kDepth = -100 * 4096;

class OrbPixels : public ObjGlTest {
protected:
    void SetUp() override {
        ObjGlTest::SetUp();
        if (HasFatalFailure())
            return;
        gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK;
        objResTableCreate(GM_RES_SLOT_COUNT);
        gmMainWork.player = nullptr;
        gmEvtSpareMask[0] = gmEvtSpareMask[1] = 0;
        const GM_ENE_KIND_ROW& row = gmEneKindTable[GM_ENE_KIND_ZOPZOP];
        const std::string stem = row.stem;
        storeStageFile(blocks, row.modelSlot, stem + "_MDL.KYB");
        storeStageFile(blocks, row.textureSlot, stem + "_TEX.KYB");
        storeStageFile(blocks, row.motionSlot, stem + "_MTN.KYB");
        gmEneZopzopBuild();
        for (int i = 0; i < 40 && !gmStageStepModelBuilds(); ++i)
            frame(false);
        ASSERT_EQ(gmStageStepModelBuilds(), 1);
    }
    void TearDown() override {
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame(false);
        gmEneZopzopRelease();
        for (int i = 0; i < 30 && gmStageStepModelReleases() == 0; ++i)
            frame(false);
        gmStageClearModelQueue();
        objResTableFree();
        blocks.clear();
        gmEvtSpareMask[0] = gmEvtSpareMask[1] = 0;
        ObjGlTest::TearDown();
    }

    // The mean place (column, row) of the spike-coloured pixels in each of
    // four directions from their common centre: right, below, left, above.
    struct Probe {
        double x[4] = {}, y[4] = {};
        int count[4] = {};
        double cx = 0, cy = 0;
    };
    static Probe probe(const std::vector<uint32_t>& pixels) {
        std::vector<std::pair<int, int>> hits;
        for (int i = 0; i < kWidth * kHeight; ++i) {
            const uint32_t p = pixels[size_t(i)];
            bool near = true;
            for (int shift : {16, 8, 0})
                near = near && std::abs(int(p >> shift & 0xFF) -
                                        int(DK_ENEMY_ZOPZOP_COLOUR >> shift & 0xFF)) < 40;
            if (near)
                hits.emplace_back(i % kWidth, i / kWidth);
        }
        Probe pr;
        for (auto [x, y] : hits) {
            pr.cx += x;
            pr.cy += y;
        }
        if (hits.empty())
            return pr;
        pr.cx /= double(hits.size());
        pr.cy /= double(hits.size());
        for (auto [x, y] : hits) {
            const double dx = x - pr.cx, dy = y - pr.cy;
            const int side = std::abs(dx) > std::abs(dy) ? (dx > 0 ? 0 : 2) : (dy > 0 ? 1 : 3);
            pr.x[side] += x;
            pr.y[side] += y;
            ++pr.count[side];
        }
        for (int s = 0; s < 4; ++s)
            if (pr.count[s] > 0) {
                pr.x[s] /= pr.count[s];
                pr.y[s] /= pr.count[s];
            }
        return pr;
    }

    std::vector<std::unique_ptr<ExactBlock>> blocks;
    std::vector<GM_MAP_EVENT_REC> records;
};

TEST_F(OrbPixels, TheSpikesStandOnTheInnerAndTheOuterCircle) {
    records.push_back(GM_MAP_EVENT_REC{0x10, 0x10, 12, 0x1, {0, 0, 0, 0}, 0});
    GM_OBJ_WORK* body = gmEneZopzopCreate(&records.back(), 0, 0, 0);
    ASSERT_NE(body, nullptr);
    body->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    body->stateProc = nullptr;
    body->dispFlags |= GM_DISP_HIDDEN;  // the spikes alone, in the kind's colour
    auto* w = reinterpret_cast<GM_ENE_ORB_WORK*>(body);
    ASSERT_EQ(w->spikeCount, 4);
    std::vector<GM_OBJ_WORK*> spikes;
    for (GM_OBJ_WORK* o = objFindByCategory(nullptr, 2); o != nullptr; o = objFindByCategory(o, 2))
        if (o->parent == body)
            spikes.push_back(o);
    ASSERT_EQ(spikes.size(), 4u);
    double spread[2] = {};
    int n = 0;
    for (const float r : {17.5f, 35.5f}) {
        SCOPED_TRACE(r);
        w->radius = r;
        for (GM_OBJ_WORK* s : spikes) {
            s->objFlags |= GM_OBJ_NO_RANGE_CHECK;
            gmEneZopzopSpikeMain(s);
            s->stateProc = nullptr;
            // Farther off than the fixture's view at z 0, so both circles fit.
            s->pos.z = kDepth;
        }
        std::vector<uint32_t> pixels;
        for (int i = 0; i < 3; ++i)
            pixels = frame(true);
        const Probe p = probe(pixels);
        for (int side = 0; side < 4; ++side)
            ASSERT_GT(p.count[side], 4) << "a spike on side " << side;
        // Right and left on the centre's row, below and above on its column.
        EXPECT_GT(p.x[0], p.cx + 2);
        EXPECT_LT(p.x[2], p.cx - 2);
        EXPECT_GT(p.y[1], p.cy + 2) << "index 1 below the body";
        EXPECT_LT(p.y[3], p.cy - 2);
        EXPECT_NEAR(p.y[0], p.cy, 1.5);
        EXPECT_NEAR(p.x[1], p.cx, 1.5);
        spread[n++] = (p.x[0] - p.x[2]) + (p.y[1] - p.y[3]);
    }
    EXPECT_NEAR(spread[1] / spread[0], 35.5 / 17.5, 0.25) << "twice as far out";
}

}  // namespace
