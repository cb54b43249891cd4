// The zone-4 boss's fixture: the boss fixture with the zone-4 archive, the
// run state reset around each test, a camera record of the test's own for
// the run camera, the spawner and body at hand, a player the test places,
// the zone-4 boss objects counted, the fight brought to its roll, and the
// stage-15 act's collision under the fight when a test asks for it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/enemy/gm_boss.h"
#include "game/enemy/gm_boss4.h"
#include "game/stage/gm_camera.h"
#include "tests/game/enemy/boss_fixture.h"
#include "tests/game/stage/stage_harness.h"
#include "tools/datakit/dk_act.h"
#include "tools/datakit/dk_boss4.h"
#include "tools/datakit/dk_objgrid.h"

constexpr FX32 kB4Px = kBossPx;

class Boss4Test : public BossFixture {
protected:
    void SetUp() override {
        BossFixture::SetUp();
        if (HasFatalFailure())
            return;
        gmBoss4RunResetState();
        gmBoss4Spawner = nullptr;
        gsGameStatus.screenW = 1280.0f;
        gsGameStatus.screenH = 720.0f;
        camera_ = OBJ_CAMERA_WORK{};
        camera_.orthoScale = GM_CAM_ORTHO_SCALE;
    }
    void TearDown() override {
        // The camera task goes with the tasks; the slots must not outlive it.
        if (objCameraTask != nullptr)
            objCameraKill();
        gmBoss4Spawner = nullptr;
        gmBoss4RunResetState();
        BossFixture::TearDown();
        if (world_ != nullptr) {
            objSetTerrainHooks(GM_OBJ_TERRAIN_HOOKS{});
            gmObjSys.hookCollide = nullptr;
            gmMapCollInfo = nullptr;
            gmMainWork.mapColl = GM_MAP_COLL_INFO{};
            world_.reset();
        }
    }

    // The stage-15 act's collision under the fight as a play has it: the
    // game main's record made from datakit's grids and current, the terrain
    // hooks and the collision step registered; the limits of the arena.
    void onActCollision() {
        world_ =
            std::make_unique<CollWorld>(dkCollSampleTiles(), dkActGrid("zone4boss", "collision 0"),
                                        dkActGrid("zone4boss", "collision 1"));
        gmMainWork.mapColl = world_->info();
        gmMapCollInfo = &gmMainWork.mapColl;
        objSetTerrainHooks(GM_OBJ_TERRAIN_HOOKS{gmMapObjectCollide, gmMapCommitCollisionList,
                                                gmMapForgetCollInfo});
        gmObjSys.flags |= GM_SYS_TERRAIN;
        gmObjSys.hookCollide = [](GM_OBJ_WORK* obj) {
            obj->rideObj = nullptr;
            obj->sideObj = nullptr;
            objCollideStep(obj);
        };
        arena(1000, 384);
    }
    // The stage limits; on the act's collision its size stays the map's.
    void arena(int32_t left, int32_t width) {
        if (world_ == nullptr) {
            BossFixture::arena(left, width);
            return;
        }
        GM_MAP_COLL_INFO& c = gmMainWork.mapColl;
        c.left = left;
        c.right = left + width;
        c.top = 0;
        c.bottom = 4000;
    }
    // The act's event of a type (its position in pixels).
    static DkMapEvent actEvent(uint16_t type) {
        DkMapObjects objects;
        EXPECT_TRUE(dkActObjects("zone4boss", &objects));
        for (const DkMapEvent& e : objects.events)
            if (e.type == type)
                return e;
        ADD_FAILURE() << "the act has no event of type " << type;
        return DkMapEvent{};
    }

    void buildData() {
        loadBossArchive(dkWriteBoss4Archive());
        buildBoss(gmBoss4Build, gmBoss4Flush);
    }
    // One frame of the run camera on the test's own camera record.
    void cameraFrame() {
        camera_.prevPos = camera_.pos;
        gmBoss4RunCamera(&camera_);
    }
    GM_OBJ_WORK* spawner(int32_t x = 1200, int32_t y = -184) {
        GM_OBJ_WORK* s =
            gmBoss4SpawnerCreate(record(GM_BOSS4_TYPE_SPAWNER), x * kB4Px, y * kB4Px, 0);
        EXPECT_NE(s, nullptr);
        return s;
    }
    GM_BOSS4_SPAWNER_WORK* spawnerWork() {
        return reinterpret_cast<GM_BOSS4_SPAWNER_WORK*>(gmBoss4Spawner);
    }
    GM_BOSS4_BODY_WORK* body() {
        return reinterpret_cast<GM_BOSS4_BODY_WORK*>(findByType(GM_BOSS4_TYPE_BODY));
    }
    // A player that stands still where the test puts it (no hitter).
    GM_PLY_WORK* freePlayer(int32_t x, int32_t y) {
        GM_PLY_WORK* p = player();
        player_ = nullptr;
        p->obj.pos = GM_OBJ_VEC{x * kB4Px, y * kB4Px, 0};
        p->obj.moveFlags |= GM_MOVE_IN_AIR;
        return p;
    }

    // The zone-4 boss objects in the object list (the spawner excepted),
    // those marked dead but not yet released included: they still hold
    // their count.
    static int liveChildren() {
        int n = 0;
        for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next) {
            auto* com = reinterpret_cast<GM_ENE_COM_WORK*>(o);
            if ((o->category == 2 || o->category == 3) && com->mapRec != nullptr &&
                com->mapRec->type >= GM_BOSS4_TYPE_BODY && com->mapRec->type <= 359)
                ++n;
        }
        return n;
    }

    // Stage 15 with camera 0, the player and the spawner; the limits have
    // moved and stopped; the body has dropped and rolls (state 2).
    GM_BOSS4_BODY_WORK* fightToRoll() {
        buildData();
        stage(15);
        arena(1000, 384);
        GM_PLY_WORK* p = player();
        p->obj.moveFlags |= GM_MOVE_IN_AIR;
        EXPECT_EQ(objCameraCreate(3, ZUS_VECTOR{1200.0f, -200.0f, 50.0f}, 0, 0x2000), 0);
        objCameraSetupProjection(0);
        objCameraGet(0)->proc = gmCamFollowPlayer;
        spawner();
        runFrames(2);
        scrollLimitsMove(true);
        runFrames(2);
        scrollLimitsMove(false);
        GM_BOSS4_BODY_WORK* b = body();
        EXPECT_NE(b, nullptr);
        if (b == nullptr)
            return nullptr;
        EXPECT_GE(runUntil([&] { return b->state == 2; }, 800), 0);
        return b;
    }
    static std::vector<GM_OBJ_WORK*> allOfType(uint16_t type) {
        std::vector<GM_OBJ_WORK*> list;
        for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next) {
            auto* com = reinterpret_cast<GM_ENE_COM_WORK*>(o);
            if ((o->category == 2 || o->category == 3) && com->mapRec != nullptr &&
                com->mapRec->type == type && !(o->objFlags & GM_OBJ_DEAD))
                list.push_back(o);
        }
        return list;
    }

    OBJ_CAMERA_WORK camera_{};
    std::unique_ptr<CollWorld> world_;
};
