// The zone-1 boss's parts and effects on the boss fixture: the rider's
// reactions and resume, the weapon through the arrival, the shockwave, the
// debris of the broken weapon, and the final stage's end of the fight.
#include <cmath>

#include "game/enemy/gm_boss1.h"
#include "tests/game/enemy/boss_fixture.h"
#include "tools/datakit/dk_boss1.h"

namespace {

constexpr FX32 kPx = kBossPx;

}  // namespace

class Boss1PartTest : public BossFixture {
protected:
    void SetUp() override {
        BossFixture::SetUp();
        if (HasFatalFailure())
            return;
        stage(3);
        loadBossArchive(dkWriteBoss1Archive());
    }
    // The boss made and linked, its parts started.
    void makeBoss() {
        buildBoss(gmBoss1Build, gmBoss1Flush);
        GM_OBJ_WORK* o =
            gmBoss1SpawnerCreate(record(GM_BOSS1_TYPE_SPAWNER), 1300 * kPx, 100 * kPx, 0);
        s = reinterpret_cast<GM_BOSS1_SPAWNER_WORK*>(o);
        runFrames(4);
        ASSERT_NE(nullptr, s->bodyObj);
        b = reinterpret_cast<GM_BOSS1_BODY_WORK*>(s->bodyObj);
        weapon = b->animObj[1];
        rider = reinterpret_cast<GM_BOSS1_RIDER_WORK*>(b->animObj[2]);
        ASSERT_NE(nullptr, weapon);
        ASSERT_NE(nullptr, rider);
    }
    GM_BOSS1_SPAWNER_WORK* s = nullptr;
    GM_BOSS1_BODY_WORK* b = nullptr;
    GM_OBJ_WORK* weapon = nullptr;
    GM_BOSS1_RIDER_WORK* rider = nullptr;
};

TEST_F(Boss1PartTest, TheWeaponIsHiddenAndHarmlessThroughTheArrival) {
    makeBoss();
    EXPECT_EQ(1, b->state);
    int hiddenFrames = 0;
    watch([&](int) {
        if (b->state == 1) {
            hiddenFrames += (weapon->dispFlags & GM_DISP_HIDDEN) ? 1 : 0;
            EXPECT_TRUE(weapon->objFlags & GM_OBJ_NO_HIT_RECTS);
        }
    });
    scrollLimitsMove(true);
    run();
    scrollLimitsMove(false);
    const int start = frameNo();
    EXPECT_GE(runUntil([&] { return b->state == 2; }, 1000), 0);
    EXPECT_GE(hiddenFrames, frameNo() - start - 1);
    run();
    EXPECT_FALSE(weapon->dispFlags & GM_DISP_HIDDEN);
}

TEST_F(Boss1PartTest, TheRiderKeepsItsReactionReplacesItByTheHurtOneAndResumesOnTheBodysFrame) {
    makeBoss();
    GM_OBJ_WORK* r = &rider->com.obj;
    ASSERT_NE(nullptr, r->model);
    gmBoss1RiderReact(rider, 0);
    EXPECT_TRUE(rider->partFlag & GM_BOSS1_RIDER_OWN_MOTION);
    EXPECT_EQ(10, r->model->curMotion & 0xFFFF);
    runFrames(3);
    const float frame = r->model->curFrame;
    gmBoss1RiderReact(rider, 0);  // the same reaction is not restarted
    EXPECT_EQ(frame, r->model->curFrame);
    // A hit replaces it by the hurt reaction, with the smoke.
    b->bodyFlag |= GM_BOSS1_REQ_RIDER_REACT;
    run();
    EXPECT_EQ(1, rider->ownMotion);
    EXPECT_EQ(8, r->model->curMotion & 0xFFFF);
    EXPECT_TRUE(rider->partFlag & GM_BOSS1_RIDER_SMOKE);
    // A row change of the body leaves the rider's own motion alone.
    gmBoss1SetMotionRow(b, 2, 1);
    EXPECT_EQ(12, b->riderMotion);
    EXPECT_EQ(8, r->model->curMotion & 0xFFFF);
    // At the end of the hurt motion it takes the body's motion on the
    // body's frame.
    float bodyFrame = -1.0f;
    watch([&](int) {
        if (rider->partFlag & GM_BOSS1_RIDER_OWN_MOTION)
            bodyFrame = s->bodyObj->model->curFrame;
    });
    EXPECT_GE(runUntil([&] { return !(rider->partFlag & GM_BOSS1_RIDER_OWN_MOTION); }, 200), 0);
    EXPECT_FALSE(rider->partFlag & GM_BOSS1_RIDER_SMOKE);
    EXPECT_EQ(12, r->model->curMotion & 0xFFFF);
    EXPECT_EQ(8, r->model->prevMotion & 0xFFFF);  // the blend source
    EXPECT_NEAR(s->bodyObj->model->curFrame, r->model->curFrame, 1.01f);
    EXPECT_GE(bodyFrame, 0.0f);
}

TEST_F(Boss1PartTest, TheShockwaveOfTheFinalStageStandsLowerHitsTenFramesAndCountsItsSides) {
    stage(16);
    bossRow(BossRow::Loaded, 0);
    makeBoss();
    const int32_t before = s->childCount;
    GM_OBJ_WORK* wave = gmBoss1Shockwave(weapon);
    ASSERT_NE(nullptr, wave);
    EXPECT_EQ(before + 3, s->childCount);
    EXPECT_EQ(3770 * kPx, wave->pos.y);
    ASSERT_NE(nullptr, wave->effect);
    EXPECT_EQ(objResSlotAt(GM_BOSS1_SLOT_SHOCKWAVE_FINAL), wave->effect->dataSlot);
    int live = 0;
    for (int i = 0; i < 12; ++i) {
        run();
        if (gmBoss1IsLive(wave) && !(wave->objFlags & GM_OBJ_NO_HIT_RECTS))
            ++live;
    }
    EXPECT_EQ(9, live);  // made with its box, which leaves the pass on the 10th frame
    EXPECT_GE(runUntil([&] { return s->childCount == before; }, 300), 0);
}

TEST_F(Boss1PartTest, TheWeaponBreaksIntoNinePiecesThatFlyWithinFortyFiveDegrees) {
    makeBoss();
    runFrames(2);
    gmBoss1WeaponBreak(weapon);
    std::vector<GM_BOSS1_PIECE*> pieces;
    for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next)
        if (o->parent == weapon && o->stateProc == gmBossNodeCtrlMain)
            pieces.push_back(reinterpret_cast<GM_BOSS1_PIECE*>(o));
    ASSERT_EQ(9u, pieces.size());
    std::vector<bool> launched(pieces.size(), false);
    int big = 0;
    for (GM_BOSS1_PIECE* p : pieces) {
        EXPECT_GE(p->pieceTimer, 0);
        EXPECT_LT(p->pieceTimer, 20);
        big += p->bigPiece;
        // The spin is two turns by the piece's angle: w = cos(angle).
        const float angle = (p->bigPiece ? 910.0f : 3640.0f) / 65536.0f * 6.2831853f;
        EXPECT_NEAR(std::cos(angle), p->spin.w, 1e-4f);
    }
    EXPECT_EQ(1, big);
    for (int f = 0; f < 24; ++f) {
        run();
        for (size_t i = 0; i < pieces.size(); ++i) {
            GM_BOSS1_PIECE* p = pieces[i];
            if (launched[i] || !p->ctrl.enable)
                continue;
            launched[i] = true;
            const GM_OBJ_WORK& o = p->ctrl.eff.obj;
            // The speed as launched: the first movement step has added one
            // frame of gravity to y.
            const float vx = static_cast<float>(o.vel.x) / kPx;
            const float vy = static_cast<float>(o.vel.y - 0x2A0) / kPx;
            EXPECT_NEAR(p->bigPiece ? 3.0f : 5.0f, std::sqrt(vx * vx + vy * vy), 0.01f);
            EXPECT_LE(std::fabs(vy), std::fabs(vx) + 0.01f);
            EXPECT_EQ(180, p->pieceTimer + 0);
        }
    }
    for (bool l : launched)
        EXPECT_TRUE(l);
}

TEST_F(Boss1PartTest, TheFinalStageSpawnerReleasesItsRowAndOpensTheLimitsOnceEveryChildHasEnded) {
    stage(16);
    bossRow(BossRow::Loaded, 0);
    makeBoss();
    bool areaSeen = false;
    watch([&](int) {
        areaSeen = areaSeen || findByType(333) != nullptr;
        // The row's release frees the stage's boss files, the test's own.
        if (gmMainWork.flags & GM_MAIN_BOSS_RELEASING)
            gmStageFiles.bossArchive = nullptr;
    });
    s->spawnFlag |= GM_BOSS1_SPAWN_FLOWN;
    GM_OBJ_WORK* spawnerObj = &s->com.obj;
    EXPECT_GE(runUntil([&] { return !gmBoss1IsLive(spawnerObj); }, 20), 0);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_BOSS_RELEASING);
    EXPECT_EQ(nullptr, gmBoss1ModelSet);
    runFrames(2);
    EXPECT_TRUE(areaSeen);
}
