// The zone-4 boss on the GL device under Xvfb: the ring of nine balls at a
// known angle and tilt, seen straight on through a camera of the test's own;
// and the stage-15 act during the run, where the frames after a loop jump
// show the same picture as the same frames of a run without the jump (the
// blocks repeat with the window, the drawn layer rides the scroll offset,
// the body rides the run).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <vector>

#include "game/enemy/gm_boss4.h"
#include "game/include/gm_ene_com_work.h"
#include "game/include/gm_ply_work.h"
#include "platform/crt/crt.h"
#include "tests/game/enemy/boss_gl_fixture.h"
#include "tests/game/stage/map_gl_fixture.h"
#include "tools/datakit/dk_boss4.h"
#include "tools/datakit/dk_stage.h"

namespace {

constexpr uint8_t kBlue[4] = {0, 0, 160, 255};

class Boss4Pixels : public BossGlFixture<MapGlWorld> {
protected:
    void SetUp() override {
        BossGlFixture::SetUp();
        if (HasFatalFailure())
            return;
        gsGameStatus.stageId = 15;
        gmBoss4RunResetState();
        gmBoss4Spawner = nullptr;
        gmRandSeed = 0x1234;
        srand(1);
        loadBossArchive(dkWriteBoss4Archive());
        buildBoss(gmBoss4Build, gmBoss4Flush);
    }
    void TearDown() override {
        BossGlFixture::TearDown();
        gmBoss4Spawner = nullptr;
        gmBoss4RunResetState();
    }

    // A player with no movement of its own and no terrain.
    GM_PLY_WORK* player(int32_t x, int32_t y) {
        auto* p = reinterpret_cast<GM_PLY_WORK*>(objCreate(1, 0x1100, 0, sizeof(GM_PLY_WORK)));
        p->obj.category = 1;
        p->obj.objFlags |= GM_OBJ_NO_RANGE_CHECK;
        p->obj.moveFlags |= GM_MOVE_NO_TERRAIN | GM_MOVE_IN_AIR;
        p->obj.pos = GM_OBJ_VEC{x * kPx, y * kPx, 0};
        gmMainWork.player = &p->obj;
        return p;
    }
    GM_BOSS4_SPAWNER_WORK* spawner() {
        records.push_back(GM_MAP_EVENT_REC{0x10, 0x20, GM_BOSS4_TYPE_SPAWNER, 0, {0, 0, 0, 0}, 0});
        auto* s = reinterpret_cast<GM_BOSS4_SPAWNER_WORK*>(
            gmBoss4SpawnerCreate(&records.back(), 1200 * kPx, -184 * kPx, 0));
        for (int i = 0; i < 4 && s != nullptr && s->bodyObj == nullptr; ++i)
            frame(false);
        return s != nullptr && s->bodyObj != nullptr ? s : nullptr;
    }
    static std::vector<GM_OBJ_WORK*> balls() {
        std::vector<GM_OBJ_WORK*> list;
        for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next) {
            auto* com = reinterpret_cast<GM_ENE_COM_WORK*>(o);
            if ((o->category == 2 || o->category == 3) && com->mapRec != nullptr &&
                com->mapRec->type == GM_BOSS4_TYPE_BALL && !(o->objFlags & GM_OBJ_DEAD))
                list.push_back(o);
        }
        return list;
    }
    // The stage-15 act's map files from the stage writer, stored as the
    // stage loader stores them, set up and built.
    void loadAct() {
        const GM_STAGE_ASSET_LIST& list = gmStageAssetMap[15];
        for (uint16_t i = 0; i < 7; ++i) {
            std::string path = list.records[i].path;
            path.erase(0, path.find_first_not_of('/'));
            storeStageFile(dkStageFile(path), &list.records[i], i,
                           i < 6 ? gmLoadStoreMapFile : gmLoadStoreMapFar);
        }
        gmMapAllocBlockModels();
        gmMapSetupBlockData();
        gmMapFarBuildModels();
        ASSERT_TRUE(stepUntil(gmMapStepBlockModelBuild));
        ASSERT_TRUE(stepUntil(gmStageStepModelBuilds));
        gmMapMainCreate();
        gmMapFarCreate();
        gmCamInitStageCameras();
    }

    std::deque<GM_MAP_EVENT_REC> records;
};

// The ring stood up face-on (tilt x a quarter turn, tilt z 0) at angle 0 and
// radius 80: slot k's ball at 40° x k on a circle round the ring's centre,
// ball 0 right of it.
TEST_F(Boss4Pixels, TheRingOfNineBallsAtAKnownAngleAndTilt) {
    gmMainWork.mapColl.left = 1000;
    gmMainWork.mapColl.right = 1384;
    gmMainWork.mapColl.bottom = 4000;
    gmMainWork.mapColl.pixelWidth = 3384;
    gmMainWork.mapColl.pixelHeight = 8000;
    player(0, 0);
    GM_BOSS4_SPAWNER_WORK* s = spawner();
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 4; ++i)
        frame(false);
    // The ring held: the spawner's fight routine (which turns it) stopped.
    s->com.obj.stateProc = nullptr;
    GM_BOSS4_RING& r = gmBoss4Ring;
    r.ringAngle = 0;
    r.ringTiltX = 0x4000;
    r.ringTiltZ = 0;
    r.ringRadius = 80.0f;
    std::vector<GM_OBJ_WORK*> ring = balls();
    ASSERT_EQ(ring.size(), 9u);
    // Each ball six times its size, so that it shows as a blob of pixels.
    for (GM_OBJ_WORK* o : ring)
        o->scale = GM_OBJ_VEC{6 * kPx, 6 * kPx, 6 * kPx};
    for (int i = 0; i < 3; ++i)
        frame(false);
    // The ring's centre: the middle of the nine balls (world y up).
    double cx = 0, cy = 0, cz = 0;
    for (GM_OBJ_WORK* o : ring) {
        cx += double(o->pos.x) / kPx / 9;
        cy += -double(o->pos.y) / kPx / 9;
        cz += double(o->pos.z) / kPx / 9;
    }
    // One world pixel a screen pixel, the centre in the screen's middle.
    ZUS_CAMERA eye{};
    eye.eye = ZUS_VECTOR{float(cx), float(cy), float(cz) + 500.0f};
    eye.target = ZUS_VECTOR{float(cx), float(cy), float(cz)};
    eye.up = ZUS_VECTOR{0.0f, 1.0f, 0.0f};
    zuMakeTargetUpVectorViewMatrix(&camera_.view, &eye);
    zuMakeOrthoMatrix(&camera_.perspective, -kWidth / 2.0f, kWidth / 2.0f, -kHeight / 2.0f,
                      kHeight / 2.0f, 1.0f, 2000.0f);
    useCamera();
    clearColour = kBlue;
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 3; ++i)
        pixels = frame(true);
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    // A ball's quad is 12 x 12 px: its left half light, its right half dark.
    auto ballAt = [&](double dx, double dy) {
        int found = 0;
        const int x0 = int(std::lround(kWidth / 2.0 + dx)),
                  y0 = int(std::lround(kHeight / 2.0 - dy));
        for (int y = y0 - 3; y <= y0 + 3; ++y)
            for (int x = x0 - 3; x <= x0 + 3; ++x) {
                const uint32_t p = pixels[size_t(y) * kWidth + size_t(x)] & 0xFFFFFF;
                found += nearColour(p, 0xE0E0E0) || nearColour(p, 0x202020);
            }
        return found;
    };
    const double pi = std::acos(-1.0);
    auto at = [&](int slot, double sign) {
        const double a = slot * 7281 * 2 * pi / 65536;
        return ballAt(80.0 * std::cos(a), sign * 80.0 * std::sin(a));
    };
    // Each slot's place holds a ball (the nine places are their own mirror
    // image about the line through the centre, so either turn of the ring
    // gives them); between two places, at 20° and at 180°, nothing is.
    for (int slot = 0; slot < 9; ++slot)
        EXPECT_GT(at(slot, 1), 20) << "ball " << slot;
    EXPECT_EQ(ballAt(80.0 * std::cos(pi / 9), 80.0 * std::sin(pi / 9)), 0) << "nothing at 20°";
    EXPECT_EQ(ballAt(-80.0, 0.0), 0) << "nothing at 180°";
    EXPECT_EQ(ballAt(0.0, 0.0) > 40, false) << "the ring is open in its middle";
}

// The run over the act: frames from a camera just short of the window's end,
// once with the loop window and once with its end out of reach. After the
// jump back by 1472 px the pictures are the same.
TEST_F(Boss4Pixels, TheFramesAfterALoopJumpShowTheSamePicture) {
    auto runPast = [&](int32_t loopEnd, bool* jumped) {
        std::vector<std::vector<uint32_t>> frames;
        loadAct();
        if (HasFatalFailure())
            return frames;
        GM_MAP_COLL_INFO& m = gmMainWork.mapColl;
        GM_PLY_WORK* p = player(3940, 300);
        OBJ_CAMERA_WORK* c = objCameraGet(0);
        c->follow = ZUS_VECTOR{3900.0f, -292.0f, 50.0f};
        frame(false);
        m.top = 0;
        m.bottom = 400;
        GM_BOSS4_SPAWNER_WORK* s = spawner();
        if (s == nullptr) {
            ADD_FAILURE() << "no boss";
            return frames;
        }
        gmBoss4Run.runLoopEnd = loopEnd;
        // The body at its station on the screen; the run at full speed.
        auto* b = reinterpret_cast<GM_BOSS4_BODY_WORK*>(s->bodyObj);
        gmBoss4SetState(b, 5);
        frame(false);
        frame(false);
        if (gmBoss4Run.runActive == 0) {
            ADD_FAILURE() << "the body started no run";
            return frames;
        }
        gmBoss4Run.runSpeed = 7.9f;
        gmBoss4Run.runCamX = 3900;
        b->com.obj.pos.x = 4020 * kPx;
        // Six times its size, so that it shows as a blob of pixels.
        b->com.obj.scale = GM_OBJ_VEC{6 * kPx, 6 * kPx, 6 * kPx};
        *jumped = false;
        for (int f = 0; f < 12; ++f) {
            // The player keeps its place on the screen.
            p->obj.pos.x = (gmBoss4Run.runCamX + 40) * kPx;
            p->obj.pos.y = 300 * kPx;
            std::vector<uint32_t> pixels = frame(true);
            *jumped = *jumped || gmBoss4Run.runDelta < 0;
            if (f >= 9)
                frames.push_back(pixels);
        }
        return frames;
    };
    bool jumped = false;
    const std::vector<std::vector<uint32_t>> withJump = runPast(3972, &jumped);
    ASSERT_TRUE(jumped) << "the camera passed the window's end";
    ASSERT_EQ(withJump.size(), 3u);
    EXPECT_LT(gmBoss4Run.runCamX, 3972 - 1000) << "it is back near the window's start";
    TearDown();
    SetUp();
    const std::vector<std::vector<uint32_t>> without = runPast(1000000, &jumped);
    ASSERT_FALSE(jumped);
    ASSERT_EQ(without.size(), 3u);
    EXPECT_GT(gmBoss4Run.runCamX, 3972);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(withJump[i].size(), size_t(kWidth) * kHeight);
        ASSERT_EQ(without[i].size(), withJump[i].size());
        int differ = 0, colours = 0, body = 0;
        const uint32_t first = withJump[i][0] & 0xFFFFFF;
        for (size_t k = 0; k < withJump[i].size(); ++k) {
            const uint32_t pixel = withJump[i][k] & 0xFFFFFF;
            differ += !nearColour(pixel, without[i][k] & 0xFFFFFF, 6);
            colours += pixel != first;
            body += nearColour(pixel, DK_BOSS4_BODY_COLOURS[0], 24) ||
                    nearColour(pixel, DK_BOSS4_BODY_COLOURS[1], 24);
        }
        EXPECT_EQ(differ, 0) << "frame " << i << " after the jump";
        EXPECT_GT(colours, kWidth * kHeight / 10) << "a picture with something in it";
        EXPECT_GT(body, 20) << "the body on the screen";
    }
}

}  // namespace
