// The stage's cameras on a stub player: the follow's dead zone, speeds,
// quake, look pan, stage clamp and roll, the warp, the dead player, the
// cameras made for a map with and without layers, and the layer cameras
// looking the same way round as the main one.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/include/gm_ply_work.h"
#include "game/system/object/gm_obj_draw_cmd.h"
#include "tests/game/stage/map_fixture.h"
#include "tools/datakit/dk_act.h"

namespace {

constexpr FX32 kPx = 4096;

class StageCamera : public MapWorld {
protected:
    void SetUp() override {
        MapWorld::SetUp();
        if (HasFatalFailure())
            return;
        std::memset(&player, 0, sizeof player);
        gmMainWork.player = &player.obj;
        limits = GM_MAP_COLL_INFO{};
        limits.right = 2048;
        limits.bottom = 512;
        gmMapCollInfo = &limits;
    }
    void TearDown() override {
        gmMainWork.player = nullptr;
        MapWorld::TearDown();
    }
    OBJ_CAMERA_WORK* cameras() {
        gmCamInitStageCameras();
        return objCameraGet(0);
    }
    void place(int32_t x, int32_t y, bool inAir = false) {
        player.obj.pos = GM_OBJ_VEC{x * kPx, y * kPx, 0};
        player.obj.moveFlags = inAir ? GM_MOVE_IN_AIR : GM_MOVE_ON_GROUND;
    }
    // The follow alone, as the camera task runs it for camera 0.
    static void follow(OBJ_CAMERA_WORK* c, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            c->prevPos = c->pos;
            gmCamFollowPlayer(c);
        }
    }

    GM_PLY_WORK player;
    GM_MAP_COLL_INFO limits;
};

// Inside the dead zone the follow point stays, and the speeds die away.
TEST_F(StageCamera, APlayerStandingInTheDeadZoneLeavesTheFollowPoint) {
    OBJ_CAMERA_WORK* c = cameras();
    c->follow = ZUS_VECTOR{600.0f, -300.0f, 50.0f};
    c->speed = ZUS_VECTOR{6.0f, 6.0f, 0.0f};
    place(610, 300 + 6);  // the target is 6 above the feet
    follow(c, 3);
    EXPECT_EQ(c->follow.x, 600.0f);
    EXPECT_EQ(c->follow.y, -300.0f);
    EXPECT_EQ(c->speed.x, 0.0f);
    EXPECT_EQ(c->speed.y, 0.0f);
    EXPECT_EQ(c->pos.x, 600.0f);
    EXPECT_EQ(c->pos.z, 1050.0f);
    EXPECT_EQ(c->targetPoint.z, 1000.0f);
    // Beyond the zone the follow moves, its speed growing by 3 a frame.
    place(700, 306);
    follow(c);
    EXPECT_EQ(c->speed.x, 3.0f);
    EXPECT_EQ(c->follow.x, 603.0f);
}

// In the air the vertical dead zone is 50 pixels; on the ground it closes
// by 4 a frame.
TEST_F(StageCamera, AJumpKeepsTheVerticalDeadZoneAndLandingClosesIt) {
    OBJ_CAMERA_WORK* c = cameras();
    c->follow = ZUS_VECTOR{600.0f, -300.0f, 50.0f};
    place(600, 300 - 40, true);  // 46 above the follow point
    follow(c, 5);
    EXPECT_EQ(c->deadZone.y, 50.0f);
    EXPECT_EQ(c->follow.y, -300.0f);
    place(600, 300 - 40);
    std::vector<float> zone;
    for (int i = 0; i < 14; ++i) {
        follow(c);
        zone.push_back(c->deadZone.y);
    }
    EXPECT_EQ(zone[0], 46.0f);
    EXPECT_EQ(zone[1], 42.0f);
    EXPECT_EQ(zone[11], 2.0f);
    EXPECT_EQ(zone[12], 0.0f);
    EXPECT_EQ(zone[13], 0.0f);
    EXPECT_EQ(c->deadZone.x, 15.0f);
}

// The quake's one-frame offsets: y and z turn every step, x every second.
TEST_F(StageCamera, TheQuakeDiesAwayAsItTurns) {
    OBJ_CAMERA_WORK* c = cameras();
    c->follow = ZUS_VECTOR{600.0f, -300.0f, 50.0f};
    place(600, 306);
    gmCamSetQuake(5 * kPx, 5 * kPx, 0);
    std::vector<float> x, y;
    for (int i = 0; i < 7; ++i) {
        follow(c);
        x.push_back(c->frameOffset.x * 16.0f);
        y.push_back(c->frameOffset.y * 16.0f);
    }
    EXPECT_EQ(y, (std::vector<float>{5, -4, 3, -2, 1, 0, 0}));
    EXPECT_EQ(x, (std::vector<float>{5, 4, -3, -2, 1, 0, 0}));
}

// A look-up held: no pan while the hold count with the frame is 90 or less,
// then 2 a frame up to its limit; let go, the pan returns by 2 a frame.
TEST_F(StageCamera, ALookUpPansFromThe91stFrame) {
    OBJ_CAMERA_WORK* c = cameras();
    c->follow = ZUS_VECTOR{600.0f, -300.0f, 50.0f};
    place(600, 306);
    player.stateId = GM_PLY_ST_LOOKUP;
    player.keyHeld = GM_PLY_KEY_UP;
    player.camOffsetY = 10 * kPx;
    std::vector<int32_t> pan;
    for (int i = 1; i <= 200; ++i) {
        follow(c);
        pan.push_back(gmCamLook.pan);
    }
    EXPECT_EQ(pan[89], 0) << "frame 90";
    EXPECT_EQ(pan[90], 2) << "frame 91";
    EXPECT_EQ(pan[91], 4);
    EXPECT_EQ(pan[199], 70) << "at most 80 - the camera offset";
    EXPECT_EQ(c->pos.y, -300.0f + 70.0f);
    player.keyHeld = 0;
    follow(c);
    EXPECT_EQ(gmCamLook.pan, 68);
    EXPECT_EQ(gmCamLook.hold, 0);
    // A crouch pans down; a changed request starts its count again.
    player.stateId = GM_PLY_ST_CROUCH;
    player.keyHeld = GM_PLY_KEY_DOWN;
    follow(c);
    EXPECT_EQ(gmCamLook.hold, 1);
    EXPECT_EQ(gmCamLook.mode, 2);
}

// The view stays inside the limits: centred in a stage narrower than it.
TEST_F(StageCamera, TheStageClampKeepsTheViewInside) {
    OBJ_CAMERA_WORK* c = cameras();
    const float w = 640.0f * GM_CAM_ORTHO_SCALE;
    const float h = 360.0f * GM_CAM_ORTHO_SCALE;
    c->follow = ZUS_VECTOR{20.0f, -20.0f, 50.0f};
    place(20, 26);
    follow(c);
    EXPECT_FLOAT_EQ(c->pos.x, w);
    EXPECT_FLOAT_EQ(c->pos.y, -h);
    limits.right = 300;
    follow(c);
    EXPECT_FLOAT_EQ(c->pos.x, 150.0f) << "the middle of the limits";
    // The view origin and the screen origin follow the position.
    EXPECT_EQ(gmObjSys.camPos.x, static_cast<FX32>((150.0f - 191.0f) * 4096.0f));
    EXPECT_EQ(gmObjSys.prevCamPos.x, gmObjSys.camPos.x);
    EXPECT_EQ(static_cast<FX32>(gmObjSys.camWords[0]), 0) << "clamped at the left + 191";
    EXPECT_EQ(static_cast<FX32>(gmObjSys.camWords[1]), static_cast<FX32>((h - 107.0f) * 4096.0f));
}

// A warp near the bottom keeps the whole view above it; a dead player keeps
// the camera where it is.
TEST_F(StageCamera, AWarpNearTheBottomAndADeadPlayer) {
    OBJ_CAMERA_WORK* c = cameras();
    gmCamWarpTo(900 * kPx, 505 * kPx, 2 * kPx);
    const float h = 360.0f * GM_CAM_ORTHO_SCALE;
    EXPECT_FLOAT_EQ(c->follow.y, -(512.0f - h));
    EXPECT_FLOAT_EQ(c->pos.y, c->follow.y);
    EXPECT_EQ(c->follow.x, 900.0f);
    EXPECT_EQ(c->follow.z, 52.0f);
    gmCamWarpTo(-50 * kPx, -40 * kPx, 0);
    EXPECT_FLOAT_EQ(c->follow.x, 640.0f * GM_CAM_ORTHO_SCALE);
    EXPECT_FLOAT_EQ(c->follow.y, -h);

    c->pos = c->follow = ZUS_VECTOR{700.0f, -300.0f, 50.0f};
    place(1200, 100);
    player.plyFlags = GM_PLY_FLAG_DEAD;
    follow(c, 5);
    EXPECT_EQ(c->pos.x, 700.0f);
    EXPECT_EQ(c->follow.x, 700.0f);
    player.plyFlags |= GM_PLY_FLAG_CLEAR_DEMO;
    follow(c);
    EXPECT_GT(c->follow.x, 700.0f) << "the clear sequence moves it again";
}

// The roll: the average with minus the body angle, unsigned inside
// [0x4001, 0xBFFF] and signed outside; without the request it decays.
TEST_F(StageCamera, TheRollAveragesAcrossTheHalfTurn) {
    OBJ_CAMERA_WORK* c = cameras();
    c->follow = ZUS_VECTOR{600.0f, -300.0f, 50.0f};
    place(600, 306);
    struct Case {
        int32_t roll;
        uint16_t body;  // r = -body
        int32_t expect;
    } cases[] = {
        {-0x1000, 0xBFFF, 0x9800},  // r 0x4001: unsigned, 0xF000 + 0x4001
        {-0x1000, 0xC000, 0x1800},  // r 0x4000: signed, -0x1000 + 0x4000
        {0x1000, 0x4001, (0x1000 + 0xBFFF) / 2},
        {0x1000, 0x4000, (0x1000 - 0x4000) / 2},
    };
    for (const Case& k : cases) {
        c->roll = k.roll;
        player.obj.angle.z = k.body;
        c->flags |= OBJ_CAMERA_PLAYER_ROLL;
        follow(c);
        EXPECT_EQ(c->roll, k.expect) << std::hex << k.body;
        EXPECT_FALSE(c->flags & OBJ_CAMERA_PLAYER_ROLL);
    }
    c->roll = -1000;
    follow(c);
    EXPECT_EQ(c->roll, -900);
}

// The cameras of the table: a map with layer 0 only, one with all five, and
// a stage without a far background.
TEST_F(StageCamera, CamerasForTheMapsLayers) {
    store(MapFiles::sample());
    gmCamInitStageCameras();
    for (int slot : {0, 1, 2, 6, 7})
        EXPECT_NE(objCameraGet(slot), nullptr) << slot;
    for (int slot : {3, 4, 5})
        EXPECT_EQ(objCameraGet(slot), nullptr) << slot;
    EXPECT_EQ(objCameraGet(2)->drawPass, 7);
    EXPECT_EQ(objCameraGet(6)->drawPass, 9);
    EXPECT_EQ(objCameraGet(7)->drawPass, 13);
    EXPECT_EQ(objCameraGet(7)->fov, 0x860);
    EXPECT_EQ(objCameraGet(1)->fov, 0x1C71);
    EXPECT_EQ(objCameraGet(1)->nearZ, 0.1f);
    EXPECT_EQ(objCameraGet(0)->orthoScale, GM_CAM_ORTHO_SCALE);
    EXPECT_EQ(objCameraGet(0)->maxLag.x, 50.0f);
    EXPECT_EQ(objCameraGet(0)->deadZoneExtent.y, 50.0f);
    EXPECT_EQ(gmObjSys.camIndex, 0);
    EXPECT_EQ(gmObjSys.camIndex2, 1);
    EXPECT_EQ(countOn(13, GM_CMD_VIEW_PROJECTION), 1);
    objCameraKill();
    gmStageFreeStageFiles();

    const std::vector<DkBlockModel> models = dkSampleBlockModels();
    MapFiles all = MapFiles::sample();
    const DkDrawnMap layer = dkParseDrawnMap(dkActGrid("zone11", "layer 0"), models);
    all.files[0] = dkWriteActMapArchive(dkParseBlockMap(dkSampleActGrid(0), dkCollSampleTiles()),
                                        dkParseBlockMap(dkSampleActGrid(1), dkCollSampleTiles()),
                                        dkParseDrawnMap(dkActGrid("zone11", "front"), models),
                                        dkParseDrawnMap(dkActGrid("zone11", "back"), models),
                                        {layer, layer, layer, layer, layer});
    store(all, 12);  // the fourth zone has no far background
    gmCamInitStageCameras();
    EXPECT_EQ(objCameraGet(1), nullptr);
    for (int slot : {0, 2, 3, 4, 5, 6, 7})
        EXPECT_NE(objCameraGet(slot), nullptr) << slot;
    EXPECT_EQ(objCameraGet(3)->drawPass, 0);
}

// A layer camera looks the way the main camera does: its eye in front of
// its target (the main camera's position maps to the eye, its target to the
// target).
TEST_F(StageCamera, ALayerIsSeenTheSameWayRoundAsTheFrontMap) {
    store(MapFiles::sample());
    gmMapSetupBlockData();
    gmMapMainCreate();
    OBJ_CAMERA_WORK* c = cameras();
    gmMapCollInfo = &gmMainWork.mapColl;
    c->follow = ZUS_VECTOR{1000.0f, -300.0f, 50.0f};
    place(1000, 306);
    runFrame();
    const OBJ_CAMERA_WORK* layer = objCameraGet(2);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(c->pos.z - c->targetPoint.z, 50.0f);
    EXPECT_EQ(layer->pos.z - layer->targetPoint.z, 50.0f);
    const float hw = 640.0f * GM_CAM_ORTHO_SCALE;
    const float ratio = gmMapMainGetWork()->layers[0].ratioX;
    EXPECT_NEAR(layer->pos.x, hw + ratio * (1000.0f - hw), 1e-3f);
    // The copies follow the main camera; the far camera looks along -x.
    EXPECT_EQ(objCameraGet(6)->pos.x, c->pos.x);
    EXPECT_EQ(objCameraGet(7)->targetPoint.z, c->targetPoint.z);
    const OBJ_CAMERA_WORK* far = objCameraGet(1);
    EXPECT_EQ(far->targetPoint.x, far->pos.x - 160.0f);
}

}  // namespace
