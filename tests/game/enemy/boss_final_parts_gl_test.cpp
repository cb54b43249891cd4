// The final boss's body, hand and turret from datakit's archive on the GL
// device under Xvfb: the body shows facing the camera and in either profile
// (the headings it fights in); a thrown hand shows where it flies while its socket stands
// empty and the other hand stays in its own; the extended turret's quad
// turns with its aim, seen edge-on when level and tilted toward the camera
// by the aim's downward part when it aims down.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "game/enemy/gm_boss_final.h"
#include "game/enemy/gm_boss_final_link.h"
#include "game/enemy/gm_boss_final_parts.h"
#include "game/include/gm_ply_work.h"
#include "tests/game/enemy/boss_gl_fixture.h"
#include "tools/datakit/dk_boss_final.h"

namespace {

// datakit's solid colours of the body, the hand and the turret.
constexpr uint32_t kBodyColour = 0xA03030;
constexpr uint32_t kHandColour = 0xC0C040;
constexpr uint32_t kTurretColour = 0x8080A0;

class BossFinalPartPixels : public BossGlFixture<> {
protected:
    void SetUp() override {
        BossGlFixture::SetUp();
        if (HasFatalFailure())
            return;
        gsGameStatus.stageId = 20;
        GM_MAP_COLL_INFO& c = gmMainWork.mapColl;
        c.left = 1000;
        c.right = 1640;
        c.top = 0;
        c.bottom = 4000;
        c.pixelWidth = 3640;
        c.pixelHeight = 8000;
        loadBossArchive(dkWriteBossFinalArchive());
        buildBoss(gmBossFinalBuild, gmBossFinalFlush);
    }

    // A player standing left of the arena's middle, and the body made by
    // its spawner and held standing on y 300 past its opening.
    GM_BOSS_FINAL_BODY_WORK* standingBody() {
        auto* p = reinterpret_cast<GM_PLY_WORK*>(objCreate(1, 0x1100, 0, sizeof(GM_PLY_WORK)));
        p->obj.category = 1;
        p->obj.objFlags |= GM_OBJ_NO_RANGE_CHECK;
        p->obj.moveFlags |= GM_MOVE_NO_TERRAIN | GM_MOVE_ON_GROUND;
        p->obj.pos = GM_OBJ_VEC{1100 * kPx, 280 * kPx, 0};
        gmMainWork.player = &p->obj;
        records.push_back(GM_MAP_EVENT_REC{0x10, 0x20, GM_BOSS_FINAL_TYPE_SPAWNER, 0, {}, 0});
        spawner = reinterpret_cast<GM_BOSS_FINAL_SPAWNER_WORK*>(
            gmBossFinalSpawnerCreate(&records.back(), 1300 * kPx, 300 * kPx, 0));
        if (spawner == nullptr)
            return nullptr;
        for (int i = 0; i < 4; ++i)
            frame(false);
        if (!gmBossFinalIsLive(spawner->bodyObj))
            return nullptr;
        auto* b = reinterpret_cast<GM_BOSS_FINAL_BODY_WORK*>(spawner->bodyObj);
        GM_OBJ_WORK* o = &b->com.obj;
        b->step = nullptr;
        o->vel = o->accel = GM_OBJ_VEC{};
        o->moveFlags = (o->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_NO_TERRAIN | GM_MOVE_ON_GROUND;
        o->pos = GM_OBJ_VEC{1300 * kPx, 300 * kPx, 0};
        b->baseY = o->pos.y;
        // Turned to face the camera: the model's x runs along the screen.
        o->angle.y = 0;
        o->dispFlags &= ~GM_DISP_MIRROR_X;
        spawner->spawnFlag |= GM_BOSS_FINAL_SPAWN_HATCH_CLOSED | GM_BOSS_FINAL_SPAWN_RISEN |
                              GM_BOSS_FINAL_SPAWN_COVER_SUNK;
        for (int i = 0; i < 2; ++i)
            frame(false);
        return b;
    }

    std::vector<uint32_t> look(const GM_OBJ_WORK* at, float distance) {
        return look(at, 0.0f, 0.0f, distance);
    }
    std::vector<uint32_t> look(const GM_OBJ_WORK* at, float dx, float dy, float distance) {
        lookAt(at, dx, dy, distance);
        std::vector<uint32_t> pixels;
        for (int i = 0; i < 2; ++i)
            pixels = frame(true);
        return pixels;
    }
    std::vector<uint32_t> lookAtPos(GM_BOSS_FINAL_POS p, float distance) {
        lookAt(static_cast<float>(p.x / kPx), -static_cast<float>(p.y / kPx),
               static_cast<float>(p.z / kPx), distance);
        std::vector<uint32_t> pixels;
        for (int i = 0; i < 2; ++i)
            pixels = frame(true);
        return pixels;
    }

    // The pixels near a colour, within datakit's solid colours' tolerance.
    static Blob blob(const std::vector<uint32_t>& pixels, uint32_t colour) {
        return BossGlFixture::blob(pixels, colour, 24);
    }

    std::deque<GM_MAP_EVENT_REC> records;
    GM_BOSS_FINAL_SPAWNER_WORK* spawner = nullptr;
};

TEST_F(BossFinalPartPixels, TheBodyShowsFacingTheCameraAndInProfile) {
    GM_BOSS_FINAL_BODY_WORK* b = standingBody();
    ASSERT_NE(nullptr, b);
    GM_OBJ_WORK* o = &b->com.obj;
    for (const uint16_t yaw : {uint16_t{0}, uint16_t{0x3FFF}, uint16_t{0xC001}}) {
        o->angle.y = yaw;
        // A little above its feet, near enough for the body to fill most of the view.
        const Blob seen = blob(look(o, 0.0f, 4.0f, 40.0f), kBodyColour);
        EXPECT_GT(seen.count, kWidth * kHeight / 3) << "yaw " << std::hex << yaw;
    }
}

TEST_F(BossFinalPartPixels, AThrownHandShowsWhereItFliesAndItsSocketStandsEmpty) {
    GM_BOSS_FINAL_BODY_WORK* b = standingBody();
    ASSERT_NE(nullptr, b);
    // Both docked hands in their sockets.
    const GM_BOSS_FINAL_POS socket0 = gmBossFinalNodePos(b, GM_BOSS_FINAL_ITEM_HAND0);
    const GM_BOSS_FINAL_POS socket1 = gmBossFinalNodePos(b, GM_BOSS_FINAL_ITEM_HAND1);
    const Blob docked = blob(lookAtPos(socket0, 12.0f), kHandColour);
    EXPECT_GT(docked.count, 300);
    EXPECT_TRUE(centred(docked)) << docked.meanColumn << ", " << docked.meanRow;

    // Hand 0 thrown: it flies off toward the player; held where it is once
    // it is well away from its socket.
    b->bodyFlag |= GM_BOSS_FINAL_HAND0_OUT;
    GM_OBJ_WORK* o = gmBossFinalHandSpawn(b, 0);
    ASSERT_NE(nullptr, o);
    gmBossFinalHandStartFirstHalf(o);
    b->bodyFlag |= GM_BOSS_FINAL_HAND0_LAUNCH;
    auto* h = reinterpret_cast<GM_BOSS_FINAL_HAND_WORK*>(o);
    for (int i = 0; i < 200 && std::abs(o->pos.x - socket0.x) < 48 * kPx; ++i)
        frame(false);
    ASSERT_GE(std::abs(o->pos.x - socket0.x), 48 * kPx);
    h->step = nullptr;
    o->vel = o->accel = GM_OBJ_VEC{};

    const Blob flying = blob(look(o, 12.0f), kHandColour);
    EXPECT_GT(flying.count, 300);
    EXPECT_TRUE(centred(flying)) << flying.meanColumn << ", " << flying.meanRow;
    // Its socket is empty (the docked hand is hidden while it is out); the
    // other hand stays in its own.
    EXPECT_EQ(0, blob(lookAtPos(socket0, 12.0f), kHandColour).count);
    const Blob other = blob(lookAtPos(socket1, 12.0f), kHandColour);
    EXPECT_GT(other.count, 300);
    EXPECT_TRUE(centred(other)) << other.meanColumn << ", " << other.meanRow;
}

TEST_F(BossFinalPartPixels, TheExtendedTurretTurnsWithItsAim) {
    GM_BOSS_FINAL_BODY_WORK* b = standingBody();
    ASSERT_NE(nullptr, b);
    spawner->bossLife = 8;
    GM_OBJ_WORK* t = gmEvtSpawnByType(GM_BOSS_FINAL_TYPE_TURRET, b->com.obj.pos.x, b->com.obj.pos.y,
                                      0, 0, 0, 0, 0, 0);
    ASSERT_NE(nullptr, t);
    t->parent = &b->com.obj;
    auto* tw = reinterpret_cast<GM_BOSS_FINAL_TURRET_WORK*>(t);
    // Open and extended, then held there.
    for (int i = 0; i < 400 && tw->height < 16.0f; ++i)
        frame(false);
    ASSERT_EQ(16.0f, tw->height);
    ASSERT_EQ(1.0f, tw->lidT);
    tw->step = nullptr;

    // Straight down the quad leans 45 degrees toward the camera, half way
    // down about 32; level it is seen edge-on.
    struct Aim {
        uint16_t angle;
        Blob seen;
    };
    Aim aims[] = {{0x4000, {}}, {0x2000, {}}, {0x0000, {}}, {0xC000, {}}};
    for (Aim& a : aims) {
        tw->aimAngle = a.angle;
        gmBossFinalTurretAimRot(&tw->aimRot, a.angle);
        a.seen = blob(look(t, 12.0f), kTurretColour);
    }
    const Blob& down = aims[0].seen;
    ASSERT_GT(down.count, 300);
    EXPECT_TRUE(centred(down)) << down.meanColumn << ", " << down.meanRow;
    const double tiltDown = std::sin(M_PI / 4.0);
    const double tiltHalf = std::sin(M_PI / 4.0 * std::sin(M_PI / 4.0));
    EXPECT_NEAR(tiltDown / tiltHalf, double(down.count) / aims[1].seen.count, 0.12);
    EXPECT_LT(aims[2].seen.count, down.count / 10) << "level: edge-on";
    EXPECT_LT(aims[3].seen.count, down.count / 10) << "up: edge-on";
}

}  // namespace
