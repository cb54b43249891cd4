// The water surface task: the level's moves, hiding and showing, the water
// zone's dry start, the water line against the view, and the build and
// release steps' wait on the draw-request backlog.
#include <gtest/gtest.h>

#include "game/include/gm_obj_camera.h"
#include "game/stage/gm_water.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "tests/game/stage/map_fixture.h"
#include "tools/datakit/dk_deco.h"

namespace {

class Water : public MapWorld {
protected:
    void SetUp() override {
        MapWorld::SetUp();
        if (HasFatalFailure())
            return;
        gsGameStatus.stageId = 8;
        gmWaterSurfaceInit();
        ASSERT_NE(gmWaterSurfaceGetWork(), nullptr);
    }
    void TearDown() override {
        gmWaterSurfaceKill();
        MapWorld::TearDown();
    }
    GM_WATER_WORK& work() { return *gmWaterSurfaceGetWork(); }
    // The water archive as the stage loader stores it, and the draw record built.
    void buildSurface() {
        const GM_STAGE_ASSET_REC record{};
        storeStageFile(dkSampleWaterArchive(), &record, 0, gmLoadStoreWaterModel);
        ASSERT_NE(gmWaterModelHolder, nullptr);
        gmWaterBuildStart();
        ASSERT_TRUE(runUntil(gmWaterBuildStep));
    }
    void releaseSurface() {
        EXPECT_TRUE(runUntil(gmWaterReleaseStep));
        gmWaterFreeModelArchive();
    }
    static int onLayer(uint32_t key) {
        int n = 0;
        for (const KY_DRAW_CMD& c : recorded())
            n += c.key == key ? 1 : 0;
        return n;
    }
    void step() { gmWaterSurfaceMain(gmWaterTaskHolder.task); }
};

TEST_F(Water, AWaterStageStartsDryUntilATargetIsSet) {
    EXPECT_EQ(gmWaterGetLevel(), 0xFFFF);
    EXPECT_EQ(work().target, 65535.0f);
    EXPECT_EQ(work().visible, 1);
    EXPECT_EQ(work().backDrawn, 1);
    for (int i = 0; i < 3; ++i)
        step();
    EXPECT_EQ(gmWaterGetLevel(), 0xFFFF);
    // No move running: the level jumps to a new target on the next frame.
    gmWaterSurfaceSetLevel(0, 1000);
    step();
    EXPECT_EQ(gmWaterGetLevel(), 1000);
}

TEST_F(Water, A120FrameMoveLowersOnePixelAFrameAndEndsWithinOnePixel) {
    gmWaterSurfaceSetLevel(0, 1000);
    step();
    gmWaterSurfaceSetLevel(120, 880);
    for (int i = 1; i <= 120; ++i) {
        step();
        ASSERT_EQ(gmWaterGetLevel(), 1000 - i) << "frame " << i;
        if (i < 120) {
            ASSERT_EQ(work().moveFrames, 120) << "frame " << i;
        }
    }
    EXPECT_EQ(work().moveFrames, 0);
    EXPECT_EQ(work().framesDone, 0);
    step();
    EXPECT_EQ(gmWaterGetLevel(), 880);
}

TEST_F(Water, MoveLevelContinuesARunningMoveOrJumpsWithoutOne) {
    gmWaterSurfaceSetLevel(0, 1000);
    step();
    gmWaterSurfaceMoveLevel(-100.0f);
    EXPECT_EQ(work().target, 900.0f);
    step();
    EXPECT_EQ(gmWaterGetLevel(), 900);

    gmWaterSurfaceSetLevel(100, 800);  // a pixel a frame
    for (int i = 0; i < 10; ++i)
        step();
    EXPECT_EQ(gmWaterGetLevel(), 890);
    gmWaterSurfaceMoveLevel(-90.0f);  // the move goes on from 890 toward 710
    EXPECT_EQ(work().current, 890.0f);
    EXPECT_EQ(work().target, 710.0f);
    step();
    EXPECT_EQ(gmWaterGetLevel(), 888);  // (710 - 890) / 90 = -2
}

TEST_F(Water, HidingReadsNoneAtOnceAndShowingRestoresTheLevelNextFrame) {
    gmWaterSurfaceSetLevel(0, 700);
    step();
    gmWaterSurfaceSetVisible(0);
    step();
    EXPECT_EQ(gmWaterGetLevel(), 0xFFFF);
    gmWaterSurfaceSetVisible(1);
    EXPECT_EQ(gmWaterGetLevel(), 0xFFFF);
    step();
    EXPECT_EQ(gmWaterGetLevel(), 700);
}

TEST_F(Water, OutsideTheWaterZoneTheOperationsDoNothing) {
    gmWaterSurfaceKill();
    gsGameStatus.stageId = 0;
    gmWaterSurfaceInit();
    EXPECT_EQ(gmWaterSurfaceGetWork(), nullptr);
    EXPECT_EQ(gmWaterGetLevel(), 0xFFFF);
    gmWaterSurfaceSetLevel(0, 100);
    gmWaterSurfaceMoveLevel(5.0f);
    gmWaterSetLevel(300);  // the level itself is every zone's
    EXPECT_EQ(gmWaterGetLevel(), 300);
    gmWaterBuildStart();
    EXPECT_EQ(gmWaterBuildStep(), 1);
    EXPECT_EQ(gmWaterReleaseStep(), 1);
    gsGameStatus.stageId = 8;
    gmWaterSurfaceInit();
}

TEST_F(Water, ALineBelowTheViewDrawsNothingAndClearsTheFrameCopy) {
    setUpAct();
    runFrame();
    OBJ_CAMERA_WORK* cam = objCameraGet(0);
    ASSERT_NE(cam, nullptr);
    const float viewH = cam->orthoTop - cam->orthoBottom;
    gmWaterTaskHolder.frameCopy = gmWaterCopyTarget();
    // The line (camera space, y up) is -level - camera y.
    const float below = -cam->pos.y + viewH / 2.0f + 33.0f;
    gmWaterSurfaceSetLevel(0, static_cast<uint16_t>(below));
    const size_t before = recorded().size();
    step();
    EXPECT_EQ(gmWaterTaskHolder.frameCopy, nullptr);
    EXPECT_EQ(recorded().size(), before);
}

TEST_F(Water, BuildAndReleaseWaitWhileSixtyFourRequestsArePending) {
    gmWaterModelHolderInit();
    gmWaterBuildStart();
    ASSERT_NE(gmWaterDraw, nullptr);
    for (int i = 0; i < GM_WATER_REQUEST_LIMIT; ++i)
        kyDrawRequest(KY_REQ_NONE, nullptr);
    EXPECT_EQ(gmWaterBuildStep(), 0);
    EXPECT_EQ(gmWaterDraw->phase, 0);
    frame();
    EXPECT_TRUE(runUntil(gmWaterBuildStep));
    EXPECT_EQ(gmWaterDraw->phase, 2);
    for (int i = 0; i < GM_WATER_REQUEST_LIMIT; ++i)
        kyDrawRequest(KY_REQ_NONE, nullptr);
    EXPECT_EQ(gmWaterReleaseStep(), 0);
    EXPECT_EQ(gmWaterDraw->releasing, 0);
    frame();
    EXPECT_TRUE(runUntil(gmWaterReleaseStep));
    EXPECT_EQ(gmWaterDraw, nullptr);
    gmWaterFreeModelArchive();
}

TEST_F(Water, TheStripsDrawAroundTheLineAndNotWhenTheViewIsUnderWater) {
    buildSurface();
    ASSERT_NE(gmWaterDraw, nullptr);
    EXPECT_EQ(gmWaterDraw->phase, 2);
    EXPECT_EQ(gmWaterModelHolder->built, 1);
    for (const GM_WATER_ENTRY& e : gmWaterDraw->entries) {
        ASSERT_NE(e.model, nullptr);
        EXPECT_TRUE(e.model->flags & GM_MODEL_READY);
        EXPECT_GT(e.loopEnd, e.loopStart);
        EXPECT_EQ(e.frame, e.loopStart);
    }
    EXPECT_EQ(gmWaterDraw->colour, 0xFFA5FFBFu);
    setUpAct();
    runFrame();
    OBJ_CAMERA_WORK* cam = objCameraGet(0);
    ASSERT_NE(cam, nullptr);
    // The camera's place as the task reads it (the camera task is not run again).
    cam->pos.y = -400.0f;
    const float viewH = cam->orthoTop - cam->orthoBottom;
    // The line at the view's centre: both strips, the capture, the distortion.
    gmWaterSurfaceSetLevel(0, static_cast<uint16_t>(-cam->pos.y));
    frame();
    step();
    const int front = onLayer(4);
    const int back = onLayer(9);
    EXPECT_EQ(gmWaterTaskHolder.frameCopy, gmWaterCopyTarget());
    EXPECT_EQ(gmWaterDraw->distort.frameCopy, gmWaterCopyTarget());
    EXPECT_GE(onLayer(8), 1);  // the render-state reset
    // Far above the view's top: no strips, the line held at 0.8 x the view.
    frame();
    gmWaterSurfaceSetLevel(0, static_cast<uint16_t>(-cam->pos.y - viewH));
    step();
    step();
    EXPECT_EQ(gmWaterDraw->line, 0.8f * viewH);
    frame();
    step();
    EXPECT_LT(onLayer(4), front);
    EXPECT_LT(onLayer(9), back);
    EXPECT_GE(onLayer(4), 2);  // the view and the distortion stay
    releaseSurface();
}

}  // namespace
