// The hero drawn from the sample's player files on the GL device under Xvfb,
// through the object manager and an orthographic camera of one pixel a
// unit: facing right, facing left (mirrored) and half-way through a body
// turn, told apart by probe pixels of its nose, torso and belt.
#include <gtest/gtest.h>

#include <cstring>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/include/gm_ply_work.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_stage_load.h"
#include "library/morwell/source/library/ky_arc.h"
#include "tests/game/system/obj_gl_fixture.h"
#include "tools/datakit/dk_player.h"

namespace {

class HeroPixels : public ObjGlTest {
protected:
    void SetUp() override {
        ObjGlTest::SetUp();
        if (HasFatalFailure())
            return;
        gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~(GM_SYS_RANGE_CHECK | GM_SYS_TERRAIN);
        // Models are drawn at the play's world scale.
        gmObjSys.worldScale = GM_OBJ_VEC{0x3333, 0x3333, 0x3333};
        gmMainWork = GM_MAIN_WORK{};
        gmMainWork.waterLevel = 0xFFFF;  // no water
        gmStageFiles = GM_STAGE_FILES{};
        const DkBytes files[5] = {dkPlayerModelArchive(false), dkPlayerTextureArchive(false),
                                  dkPlayerModelArchive(true), dkPlayerTextureArchive(true),
                                  dkPlayerMotionArchive()};
        for (int i = 0; i < 5; ++i) {
            void* block = kyHeapAlloc(files[i].size(), KY_HEAP_MODE_LOW);
            std::memcpy(block, files[i].data(), files[i].size());
            ASSERT_GE(kyArcRelocateInBlock(block, files[i].size()), 0);
            gmStageFiles.player[i] = GM_STAGE_PLAYER_FILE{block, uint32_t(files[i].size()), 1};
        }
        gmPlyModelBuild();
        for (int i = 0; i < 20 && !gmPlyModelIsReady(); ++i)
            frame(false);
        ASSERT_EQ(gmPlyModelIsReady(), 1);

        // Camera 0 looks straight at the origin, a unit a pixel.
        ASSERT_EQ(0, objCameraCreate(0, ZUS_VECTOR{0.0f, 0.0f, 100.0f}, 0, 0xEFFE));
        objCameraSetupProjection(0);
        OBJ_CAMERA_WORK* c = objCameraGet(0);
        c->aspect = float(kWidth) / float(kHeight);
        c->orthoScale = float(kHeight) / gmObjSys.screenH;
        gmObjSys.camIndex = 0;
        gmObjSys.camMode = 1;

        player = reinterpret_cast<GM_PLY_WORK*>(gmPlyCreate(0, 0, 0));
        ASSERT_NE(player, nullptr);
        gmMainWork.player = &player->obj;
        // Held at the origin: nothing moves it.
        player->obj.moveFlags |= GM_MOVE_NO_POST;
        player->obj.pos = GM_OBJ_VEC{0, 0, 0};
    }
    void TearDown() override {
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame(false);
        gmPlyModelFlushStart();
        for (int i = 0; i < 20 && !gmPlyModelFree(); ++i)
            frame(false);
        gmPlyReleaseFiles();
        objCameraKill();
        ObjGlTest::TearDown();
    }
    // The colour at a point of the play field (pixels from the origin, y up).
    uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) const {
        return pixels[size_t(kHeight / 2 - y) * kWidth + size_t(kWidth / 2 + x)] & 0xFFFFFF;
    }
    std::vector<uint32_t> draw() {
        std::vector<uint32_t> pixels;
        for (int i = 0; i < 3; ++i)
            pixels = frame(true);
        return pixels;
    }
    static uint32_t rgb(const uint8_t c[3]) {
        return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    }
    static bool near(uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 12)
                return false;
        return true;
    }

    GM_PLY_WORK* player = nullptr;
    const DkPlayerColours colours = dkPlayerColours(false);
    // Probe points: the nose in front of the head, the torso, the belt.
    static constexpr int kNoseX = 8, kNoseY = 5;
    static constexpr int kTorsoX = 3, kTorsoY = 2;
    static constexpr int kBeltY = -10;
};

TEST_F(HeroPixels, FacingRightLeftAndHalfWayThroughATurn) {
    const uint32_t nose = rgb(colours.nose);
    const uint32_t body = rgb(colours.body);
    const uint32_t belt = rgb(colours.belt);

    std::vector<uint32_t> px = draw();
    EXPECT_TRUE(near(nose, at(px, kNoseX, kNoseY))) << std::hex << at(px, kNoseX, kNoseY);
    EXPECT_EQ(0u, at(px, -kNoseX, kNoseY)) << std::hex << at(px, -kNoseX, kNoseY);
    EXPECT_TRUE(near(body, at(px, kTorsoX, kTorsoY))) << std::hex << at(px, kTorsoX, kTorsoY);
    EXPECT_EQ(0u, at(px, 0, kBeltY)) << "the belt is seen edge-on";
    EXPECT_EQ(0u, at(px, 40, 0)) << "nothing far from it";

    player->obj.dispFlags |= GM_DISP_MIRROR_X;
    px = draw();
    EXPECT_TRUE(near(nose, at(px, -kNoseX, kNoseY))) << std::hex << at(px, -kNoseX, kNoseY);
    EXPECT_EQ(0u, at(px, kNoseX, kNoseY)) << std::hex << at(px, kNoseX, kNoseY);
    EXPECT_TRUE(near(body, at(px, -kTorsoX, kTorsoY)));

    // Half-way: the body faces the viewer, its side panels edge-on.
    player->obj.dispFlags &= ~GM_DISP_MIRROR_X;
    player->plyFlags |= GM_PLY_FLAG_TURNING;
    player->turnAngle = 0xC000;
    px = draw();
    EXPECT_TRUE(near(belt, at(px, 0, kBeltY))) << std::hex << at(px, 0, kBeltY);
    EXPECT_EQ(0u, at(px, kNoseX, kNoseY));
    EXPECT_EQ(0u, at(px, -kNoseX, kNoseY));
    EXPECT_EQ(0u, at(px, kTorsoX, kTorsoY));
    EXPECT_EQ(0, player->obj.angle.y) << "the yaw only while drawing";
}

}  // namespace
