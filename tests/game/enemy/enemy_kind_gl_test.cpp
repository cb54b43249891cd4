// The sample's walker and spike ball, their sets built through the model-set
// queue and drawn by the object manager on the GL device under Xvfb: each
// shows at its place in its own colour, and the walker's snout points the way
// it faces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "game/enemy/gm_ene_build.h"
#include "game/enemy/gm_ene_create.h"
#include "game/enemy/gm_ene_kind.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_res_slot.h"
#include "game/stage/gm_stage_build.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_arc.h"
#include "tests/game/stage/stage_file_slot.h"
#include "tests/game/system/obj_gl_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_enemy.h"
#include "tools/datakit/dk_stage.h"

namespace {

constexpr FX32 kPx = 4096;

class EnemyPixels : public ObjGlTest {
protected:
    void SetUp() override {
        ObjGlTest::SetUp();
        if (HasFatalFailure())
            return;
        gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK;
        objResTableCreate(GM_RES_SLOT_COUNT);
        gmMainWork.player = nullptr;
        for (const int32_t kind : {GM_ENE_KIND_TOLV, GM_ENE_KIND_BELUTA}) {
            const GM_ENE_KIND_ROW& row = gmEneKindTable[kind];
            const std::string stem = row.stem;
            load(row.modelSlot, stem + "_MDL.KYB");
            load(row.textureSlot, stem + "_TEX.KYB");
            load(row.motionSlot, stem + "_MTN.KYB");
        }
        gmEneTolvBuild();
        gmEneBelutaBuild();
        for (int i = 0; i < 40 && !gmStageStepModelBuilds(); ++i)
            frame(false);
        ASSERT_EQ(gmStageStepModelBuilds(), 1);
    }
    void TearDown() override {
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame(false);
        gmEneTolvRelease();
        gmEneBelutaRelease();
        for (int i = 0; i < 30 && gmStageStepModelReleases() == 0; ++i)
            frame(false);
        gmStageClearModelQueue();
        objResTableFree();
        blocks.clear();
        ObjGlTest::TearDown();
    }
    void load(int32_t slot, const std::string& path) { storeStageFile(blocks, slot, path); }
    GM_OBJ_WORK* make(GM_EVT_CREATOR creator, uint16_t type, uint16_t flags, int32_t x, int32_t y) {
        records.push_back(GM_MAP_EVENT_REC{0x10, 0x10, type, flags, {0, 0, 0, 0}, 0});
        GM_OBJ_WORK* obj = creator(&records.back(), x * kPx, y * kPx, 0);
        if (obj != nullptr) {
            obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
            obj->moveFlags = (obj->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_TERRAIN;
            obj->stateProc = nullptr;  // stands still
            obj->vel = GM_OBJ_VEC{};
            // The fixture's view stands close to z 0: the ball's depth of
            // 10 px would fill the screen.
            obj->pos.z = 0;
        }
        return obj;
    }
    // The pixels of a colour (0xRRGGBB, within a tolerance): their count and
    // the mean column.
    struct Blob {
        int count = 0;
        double meanX = 0;
        int minX = kWidth, maxX = -1;
    };
    static Blob blob(const std::vector<uint32_t>& pixels, uint32_t colour) {
        Blob b;
        double sum = 0;
        for (int i = 0; i < kWidth * kHeight; ++i) {
            const uint32_t p = pixels[size_t(i)];
            bool near = true;
            for (int shift : {16, 8, 0})
                near = near && std::abs(int(p >> shift & 0xFF) - int(colour >> shift & 0xFF)) < 40;
            if (!near)
                continue;
            const int x = i % kWidth;
            ++b.count;
            sum += x;
            b.minX = std::min(b.minX, x);
            b.maxX = std::max(b.maxX, x);
        }
        b.meanX = b.count > 0 ? sum / b.count : 0;
        return b;
    }

    std::vector<std::unique_ptr<ExactBlock>> blocks;
    std::vector<GM_MAP_EVENT_REC> records;
};

TEST_F(EnemyPixels, TheWalkerAndTheSpikeBallShowWhereTheyStand) {
    records.reserve(4);
    GM_OBJ_WORK* walker = make(gmEneBelutaCreate, 1, 0x1, -15, 0);
    GM_OBJ_WORK* ball = make(gmEneTolvCreate, 0, 0x1, 15, 0);
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(ball, nullptr);
    std::vector<uint32_t> right;
    for (int i = 0; i < 3; ++i)
        right = frame(true);
    const Blob w = blob(right, DK_ENEMY_BELUTA_COLOUR);
    const Blob b = blob(right, DK_ENEMY_TOLV_COLOUR);
    EXPECT_GT(w.count, 100);
    EXPECT_GT(b.count, 100);
    EXPECT_LT(w.meanX, kWidth / 2.0) << "the walker stands left of the middle";
    EXPECT_GT(b.meanX, kWidth / 2.0) << "the ball right of it";

    // Turned to face left, the snout is on the other side of its body.
    walker->dispFlags |= GM_DISP_MIRROR_X;
    std::vector<uint32_t> left;
    for (int i = 0; i < 2; ++i)
        left = frame(true);
    const Blob wl = blob(left, DK_ENEMY_BELUTA_COLOUR);
    EXPECT_NEAR(wl.count, w.count, w.count / 10);
    EXPECT_GT(w.meanX, wl.meanX + 1.0) << "facing right the snout is on the right";
    EXPECT_EQ(w.maxX - w.minX, wl.maxX - wl.minX) << "the same span, mirrored";
}

}  // namespace
