// The zone-1 boss from the sample boss archive on the GL device under Xvfb:
// its data built through the model-set queue, the body brought to the
// arena, stopped there in a known pose and seen through a camera of its
// own; the weapon shows below the body (at node 13), the rider above it (at
// node 11), each in its texture's first half, and the defeated body in the
// second half of its texture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "game/enemy/gm_boss1.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/zu/zu_light.h"
#include "library/zu/zu_matrix.h"
#include "tests/game/system/obj_gl_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_boss1.h"

namespace {

constexpr FX32 kPx = 4096;

class Boss1Pixels : public ObjGlTest {
protected:
    void SetUp() override {
        ObjGlTest::SetUp();
        if (HasFatalFailure())
            return;
        kyEffectInit();
        gmObjSys.flags = (GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK) | GM_SYS_KEEP_RES_TABLE;
        objResTableCreate(GM_RES_SLOT_COUNT);
        gsGameStatus = GS_GAME_STATUS{};
        gsGameStatus.stageId = 3;
        gmMainWork.flags = 0;
        gmMainWork.waterLevel = 0xFFFF;
        gmMainWork.player = nullptr;
        gmMainWork.bossRow = 0;
        GM_MAP_COLL_INFO& c = gmMainWork.mapColl;
        c.left = 1000;
        c.right = 1384;
        c.top = 0;
        c.bottom = 4000;
        c.pixelWidth = 3384;
        c.pixelHeight = 8000;
        gmStageClearModelQueue();
        gmEffResetBossFileSets();
        gmEvtSpareMask[0] = gmEvtSpareMask[1] = 0;
        archive = std::make_unique<ExactBlock>(dkWriteBoss1Archive());
        gmStageFiles.bossArchive = archive->data();
        gmStageFiles.bossArchiveSize = static_cast<uint32_t>(archive->size());
        gmBoss1Build();
        for (int i = 0; i < 50 && !gmStageStepModelBuilds(); ++i)
            frame(false);
        ASSERT_EQ(1, gmStageStepModelBuilds());
        for (int i = 0; i < 50 && !gmEffStepBossFileSetBuild(); ++i)
            frame(false);
    }
    void TearDown() override {
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame(false);
        objCameraTable = nullptr;
        if (gmObjSys.resTable == nullptr)
            objResTableCreate(0);
        gmBoss1Flush();
        for (int i = 0; i < 50 && !gmStageStepModelReleases(); ++i)
            frame(false);
        for (int i = 0; i < 50 && !gmEffStepBossFileSetRelease(); ++i)
            frame(false);
        for (int i = 0; i < 3; ++i)
            frame(false);
        gmEffResetBossFileSets();
        objResTableFree();
        gmStageFiles.bossArchive = nullptr;
        gmStageFiles.bossArchiveSize = 0;
        gmMainWork.bossRow = -1;
        kyEffectReset();
        ObjGlTest::TearDown();
    }
    // The spawner, its body and parts, the arrival run to the arena; then
    // the body stands still there.
    GM_BOSS1_BODY_WORK* arrive() {
        records.push_back(GM_MAP_EVENT_REC{0x10, 0x20, GM_BOSS1_TYPE_SPAWNER, 0, {0, 0, 0, 0}, 0});
        auto* s = reinterpret_cast<GM_BOSS1_SPAWNER_WORK*>(
            gmBoss1SpawnerCreate(&records.back(), 1300 * kPx, 100 * kPx, 0));
        if (s == nullptr)
            return nullptr;
        for (int i = 0; i < 4 && s->bodyObj == nullptr; ++i)
            frame(false);
        if (s->bodyObj == nullptr)
            return nullptr;
        auto* b = reinterpret_cast<GM_BOSS1_BODY_WORK*>(s->bodyObj);
        frame(false);
        gmMainWork.flags |= GM_MAIN_SCROLL_AREA;
        frame(false);
        gmMainWork.flags &= ~GM_MAIN_SCROLL_AREA;
        for (int i = 0; i < 600 && b->state != 2; ++i)
            frame(false);
        if (b->state != 2)
            return nullptr;
        return b;
    }
    // A camera of the arena close to the body (the sample's models are a
    // couple of units across), aimed `dy` units above its origin.
    void lookAt(const GM_OBJ_WORK* body, float dy) {
        const float x = static_cast<float>(body->pos.x / kPx);
        const float y = -static_cast<float>(body->pos.y / kPx) + dy;
        ZUS_CAMERA eye{};
        eye.eye = ZUS_VECTOR{x, y, 12.0f};
        eye.target = ZUS_VECTOR{x, y, 0.0f};
        eye.up = ZUS_VECTOR{0.0f, 1.0f, 0.0f};
        zuMakeTargetUpVectorViewMatrix(&camera.view, &eye);
        zuMakePerspectiveMatrix(&camera.perspective, 8191, float(kWidth) / kHeight, 1.0f, 60000.0f);
        table.slots[0] = &camera;
        table.count = 1;
        objCameraTable = &table;
        gmObjSys.camIndex = 0;
        gmObjSys.camMode = 0;
    }
    // The pixels near a colour: how many, and their mean row.
    struct Blob {
        int count = 0;
        double meanRow = 0, meanColumn = 0;
    };
    static Blob blob(const std::vector<uint32_t>& pixels, uint32_t colour) {
        Blob b;
        double sum = 0, columns = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            bool near = true;
            for (int shift : {16, 8, 0})
                near = near &&
                       std::abs(int(pixels[i] >> shift & 0xFF) - int(colour >> shift & 0xFF)) < 40;
            if (near) {
                ++b.count;
                sum += double(i / kWidth);
                columns += double(i % kWidth);
            }
        }
        b.meanRow = b.count > 0 ? sum / b.count : 0;
        b.meanColumn = b.count > 0 ? columns / b.count : 0;
        return b;
    }

    std::unique_ptr<ExactBlock> archive;
    std::deque<GM_MAP_EVENT_REC> records;
    OBJ_CAMERA_WORK camera{};
    OBJ_CAMERA_TABLE table{};
};

TEST_F(Boss1Pixels, BodyWeaponAndRiderInTheirPlacesAndTheDefeatedBodyInItsTexturesSecondHalf) {
    GM_BOSS1_BODY_WORK* b = arrive();
    ASSERT_NE(b, nullptr);
    GM_OBJ_WORK* body = &b->com.obj;
    // Still from here on: no state routine moves the body.
    b->stateRoutine = nullptr;
    body->vel = GM_OBJ_VEC{};
    const uint16_t yaw = b->targetYaw;
    std::vector<uint32_t> pixels;
    auto look = [&](float dy) {
        lookAt(body, dy);
        for (int i = 0; i < 3; ++i)
            pixels = frame(true);
        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    };
    // Near the middle of the screen.
    auto centred = [](const Blob& b) {
        return std::abs(b.meanColumn - kWidth / 2.0) < 20.0 &&
               std::abs(b.meanRow - kHeight / 2.0) < 20.0;
    };

    // The parts at the body's nodes: the weapon at node 13 20 units below
    // its origin, the rider at node 11 20 units above it, neither near the
    // body's middle.
    look(DK_BOSS1_WEAPON_NODE_Y);
    const Blob weapon = blob(pixels, DK_BOSS1_WEAPON_COLOURS[0]);
    EXPECT_GT(weapon.count, 50);
    EXPECT_TRUE(centred(weapon)) << weapon.meanColumn << ", " << weapon.meanRow;
    look(DK_BOSS1_RIDER_NODE_Y);
    const Blob rider = blob(pixels, DK_BOSS1_RIDER_COLOURS[0]);
    EXPECT_GT(rider.count, 50);
    EXPECT_TRUE(centred(rider)) << rider.meanColumn << ", " << rider.meanRow;
    look(0.0f);
    EXPECT_EQ(blob(pixels, DK_BOSS1_WEAPON_COLOURS[0]).count, 0);
    EXPECT_EQ(blob(pixels, DK_BOSS1_RIDER_COLOURS[0]).count, 0);

    // The body shows its texture as made: the first half's colour on the
    // left, the second's on the right.
    const Blob left = blob(pixels, DK_BOSS1_BODY_COLOURS[0]);
    const Blob right = blob(pixels, DK_BOSS1_BODY_COLOURS[1]);
    ASSERT_GT(left.count, 100);
    ASSERT_GT(right.count, 100);
    EXPECT_LT(left.meanColumn + 4.0, right.meanColumn);

    // Defeated, once its smoke step has run, the body reads its texture
    // from the second half on: the halves trade places.
    b->bodyFlag |= GM_BOSS1_LAST_HIT;
    const KY_TEXOFFSET_OVERRIDE& offset = body->model->drawState.texOffset[0];
    for (int i = 0; i < 300 && offset.u == 0.0f; ++i)
        frame(false);
    ASSERT_EQ(7, b->state);
    ASSERT_EQ(0.5f, offset.u);
    b->stateRoutine = nullptr;
    b->targetYaw = yaw;
    body->vel = GM_OBJ_VEC{};
    look(0.0f);
    const Blob leftAfter = blob(pixels, DK_BOSS1_BODY_COLOURS[1]);
    const Blob rightAfter = blob(pixels, DK_BOSS1_BODY_COLOURS[0]);
    EXPECT_GT(leftAfter.count, left.count / 2);
    EXPECT_GT(rightAfter.count, right.count / 2);
    EXPECT_LT(leftAfter.meanColumn + 4.0, rightAfter.meanColumn);
    EXPECT_NEAR(leftAfter.meanColumn, left.meanColumn, 6.0);
}

}  // namespace
