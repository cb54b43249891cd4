// The zone-3 boss: its tables and movement pieces, its data from datakit's
// shared archive, the spawner's stage-16 wait and end, and the fight on the
// boss fixture from the intro to the flight.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "game/enemy/gm_boss3.h"
#include "game/gimmick/gm_gmk_pillar_f.h"
#include "game/gimmick/gm_gmk_trigger.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_camera.h"
#include "game/stage/gm_camera.h"
#include "tests/game/enemy/boss_fixture.h"
#include "tests/game/stage/golden_trace.h"
#include "tools/datakit/dk_act.h"
#include "tools/datakit/dk_boss3.h"
#include "tools/datakit/dk_ending.h"
#include "tools/datakit/dk_objgrid.h"

namespace {

constexpr FX32 kPx = kBossPx;

struct LooseBody {
    std::unique_ptr<GM_BOSS3_BODY_WORK> work = std::make_unique<GM_BOSS3_BODY_WORK>();
    GM_BOSS3_BODY_WORK* operator->() { return work.get(); }
    GM_BOSS3_BODY_WORK* get() { return work.get(); }
    GM_OBJ_WORK& obj() { return work->com.obj; }
};

}  // namespace

TEST(Boss3Tables, TheWeightedPickGivesEachBandItsCounts) {
    for (int32_t life = 1; life <= 8; ++life) {
        const int band = life >= 7 ? 0 : (life >= 5 ? 1 : (life >= 3 ? 2 : 3));
        int counts[GM_BOSS3_PATTERNS] = {};
        for (int32_t r = 0; r < 100; ++r)
            counts[gmBoss3PickPattern(life, r)] += 1;
        for (int p = 0; p < GM_BOSS3_PATTERNS; ++p)
            EXPECT_EQ(gmBoss3PatternWeights[band][p], counts[p]) << "life " << life << " p " << p;
    }
    for (int p : {2, 4, 5, 6})
        for (int32_t r = 0; r < 100; ++r)
            ASSERT_NE(p, gmBoss3PickPattern(8, r));
}

TEST(Boss3Tables, ThePillarCountdownsForEveryPattern) {
    struct Row {
        float k;
        int32_t noStep[GM_BOSS3_PATTERNS];
    };
    // (int)(T x k + 50) - 120 with T 4, 4, 5, 4, 5, 3, 3.
    const Row rows[] = {{80.0f, {250, 250, 330, 250, 330, 170, 170}},
                        {53.333f, {143, 143, 196, 143, 196, 89, 89}}};
    for (const Row& r : rows)
        for (int p = 0; p < GM_BOSS3_PATTERNS; ++p) {
            EXPECT_EQ(r.noStep[p], gmBoss3PillarWaitNoStep(p, r.k)) << p;
            // After a 120-frame second step with the wait W.
            const int32_t w = r.k == 80.0f ? 240 : 150;
            EXPECT_EQ(r.noStep[p] + 120 - 120 - w + 120, gmBoss3PillarWaitAfterStep(p, r.k, 120, w))
                << p;
        }
    EXPECT_EQ(120, gmBoss3SecondStep[2]);
    EXPECT_EQ(0, gmBoss3FirstStep[0]);
}

TEST(Boss3Tables, TheChaseFactorGrowsByAFifthPerMissingPointAndDoubles) {
    // 4096 x (1 + 0.2 x (8 - life)), rounded: index = life.
    const int32_t expected[9] = {0, 9830, 9011, 8192, 7373, 6554, 5734, 4915, 4096};
    for (int32_t life = 8; life >= 1; --life) {
        const int32_t want = expected[life];
        EXPECT_EQ(want, gmBoss3ChaseFactor(life, 0)) << life;
        EXPECT_EQ(2 * want, gmBoss3ChaseFactor(life, 1)) << life;
    }
}

TEST(Boss3Moves, TurnsPassThroughYawZeroAndEndOnTheFacingYaw) {
    struct Case {
        uint16_t from;
        int faceRight;
        uint16_t to;
        uint32_t mirror;
    };
    const Case cases[] = {{0x2AAA, 0, 0xD555, GM_DISP_MIRROR_X}, {0xD555, 1, 0x2AAA, 0}};
    for (const Case& c : cases) {
        LooseBody b;
        b->targetYaw = c.from;
        b.obj().dispFlags = c.faceRight ? uint32_t{GM_DISP_MIRROR_X} : 0u;
        gmBoss3TurnStart(b.get(), c.faceRight);
        EXPECT_EQ(c.mirror, b.obj().dispFlags & GM_DISP_MIRROR_X) << "the flip comes first";
        bool passedZero = false;
        int frames = 0;
        int32_t left = 0;
        do {
            left = gmBoss3TurnStep(b.get());
            ++frames;
            const uint16_t y = b->targetYaw;
            // Through the front: the yaw never visits the back half.
            EXPECT_TRUE(y <= 0x2AAA || y >= 0xD555) << std::hex << y;
            passedZero = passedZero || y < 0x0400 || y > 0xFC00;
        } while (left > 0 && frames < 100);
        EXPECT_EQ(60, frames);
        EXPECT_TRUE(passedZero);
        EXPECT_EQ(c.to, b->targetYaw);
        EXPECT_EQ(0, gmBoss3TurnStep(b.get())) << "no turn after the end";
    }
}

TEST(Boss3Moves, TheEasedMoveRunsOnePixelAFrameAndFacesItsTarget) {
    LooseBody b;
    b.obj().pos = GM_OBJ_VEC{1000 * kPx, 200 * kPx, 160 * kPx};
    b.obj().dispFlags = GM_DISP_MIRROR_X;
    b->targetYaw = 0xD555;
    gmBoss3MoveStart(b.get(), GM_OBJ_VEC{1120 * kPx, 200 * kPx, 160 * kPx});
    EXPECT_EQ(0u, b.obj().dispFlags & GM_DISP_MIRROR_X) << "facing left, target right: a turn";
    EXPECT_EQ(120.0f, b->moveLen);
    EXPECT_EQ(119, gmBoss3MoveStep(b.get()));
    for (int i = 0; i < 59; ++i)
        gmBoss3MoveStep(b.get());
    EXPECT_EQ(1060 * kPx, b.obj().pos.x) << "halfway at half time";
    int32_t left = 1;
    for (int i = 0; i < 200 && left > 0; ++i)
        left = gmBoss3MoveStep(b.get());
    EXPECT_EQ(1120 * kPx, b.obj().pos.x);

    // A move of no length still lasts a frame.
    gmBoss3MoveStart(b.get(), b.obj().pos);
    EXPECT_EQ(1.0f, b->moveLen);
}

TEST(Boss3Moves, TheDebrisFallsInsideItsBoxAndWaitsTenToThirtyFrames) {
    gmRandSeed = 12345;
    GM_BOSS3_DEBRIS d{nullptr, 0, 10, 30, 500 * kPx, 300 * kPx, 80 * kPx, 80 * kPx};
    for (int i = 0; i < 20; ++i) {
        d.countdown = 0;
        gmBoss3DebrisStep(&d);
        EXPECT_GE(d.countdown, 10);
        EXPECT_LT(d.countdown, 30);
    }
}

// ---- on the fixture ----

class Boss3Test : public BossFixture {
protected:
    void SetUp() override {
        BossFixture::SetUp();
        if (HasFatalFailure())
            return;
        stage(11);
        loadBossArchive(*dkEndingFile(DK_ENDING_ARCHIVE_PATH));
    }
    void TearDown() override {
        BossFixture::TearDown();
        gmGmkPillarFFamily.set = GM_MODEL_SET{};
        gmGmkShutterFFamily.set = GM_MODEL_SET{};
    }
    void build() { buildBoss(gmBoss3Build, gmBoss3Flush); }
    // The real arena controller with stand-in model records for its pillars
    // and shutters.
    GM_GMK_PILLAR_CTRL_WORK* arenaController() {
        fillFamily(&gmGmkPillarFFamily, pillarModels_);
        fillFamily(&gmGmkShutterFFamily, shutterModels_);
        GM_OBJ_WORK* o = gmGmkPillarFCtrlCreate(record(279), 1000 * kPx, 40 * kPx, 0);
        return reinterpret_cast<GM_GMK_PILLAR_CTRL_WORK*>(o);
    }
    static int livePillars(const GM_GMK_PILLAR_CTRL_WORK* c) {
        int n = 0;
        for (GM_OBJ_WORK* p : c->pillar)
            n += gmBoss3IsLive(p) && !(p->objFlags & GM_OBJ_KILL);
        return n;
    }
    // The countdowns the body starts, in order (each time it grows).
    std::vector<int32_t>& countdowns(GM_BOSS3_BODY_WORK* b) {
        watch([this, b, last = 0](int) mutable {
            if (b->state == 4 && b->countdown > last)
                started_.push_back(b->countdown);
            last = b->countdown;
        });
        return started_;
    }
    std::vector<int32_t> started_;
    std::vector<GM_OBJ_MODEL> pillarModels_ = std::vector<GM_OBJ_MODEL>(8);
    std::vector<GM_OBJ_MODEL> shutterModels_ = std::vector<GM_OBJ_MODEL>(3);
    GM_BOSS3_SPAWNER_WORK* spawner(int32_t x = 1100, int32_t y = 200) {
        GM_OBJ_WORK* o = gmBoss3SpawnerCreate(record(GM_BOSS3_TYPE_SPAWNER), x * kPx, y * kPx, 0);
        return reinterpret_cast<GM_BOSS3_SPAWNER_WORK*>(o);
    }
    static GM_BOSS3_BODY_WORK* body(GM_BOSS3_SPAWNER_WORK* s) {
        return reinterpret_cast<GM_BOSS3_BODY_WORK*>(s->bodyObj);
    }
    static GM_BOSS3_PART_WORK* part(GM_BOSS3_SPAWNER_WORK* s) {
        return reinterpret_cast<GM_BOSS3_PART_WORK*>(body(s)->animObj[1]);
    }
};

TEST_F(Boss3Test, BuildFillsBothMotionSlotsAndFlushGivesThemBack) {
    build();
    ASSERT_NE(nullptr, gmBoss3ModelSet);
    EXPECT_EQ(2, gmBoss3ModelCount);
    for (int32_t slot : {804, 805}) {
        EXPECT_NE(nullptr, objResSlotAt(slot)->data) << slot;
        EXPECT_EQ(GM_RES_ARCHIVE_OWNED | 1, objResSlotAt(slot)->refs) << slot;
    }
    // Every motion number the tables play is in the motion archives.
    int32_t highest[2] = {0, gmBoss3PartOwnTable[2].motion};
    for (const auto& row : gmBoss3MotionTable)
        for (int i = 0; i < 2; ++i)
            highest[i] = std::max<int32_t>(highest[i], row[i].motion);
    for (int i = 0; i < 2; ++i)
        EXPECT_LT(highest[i],
                  gmStageArchiveCount(gmStageArchiveMember(gmStageFiles.bossArchive, 2 + i)));

    gmBoss3Flush();
    flush_ = nullptr;
    EXPECT_EQ(nullptr, gmBoss3ModelSet);
    for (int32_t slot : {804, 805})
        EXPECT_EQ(nullptr, objResSlotAt(slot)->data) << slot;
    EXPECT_GT(gmModelQueue.count, 0);  // the set's release is queued
}

TEST_F(Boss3Test, AnArchiveThatIsNotKybMakesNoBossAndTheSpawnerSaysSoOnce) {
    loadBossArchive(DkBytes(256, 0x5A));
    testing::internal::CaptureStderr();
    build();
    GM_BOSS3_SPAWNER_WORK* s = spawner();
    runFrames(3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(nullptr, s->bodyObj);
    EXPECT_EQ(0, s->childCount);
    size_t lines = 0;
    for (size_t at = err.find("gmBoss3: the boss's model set"); at != std::string::npos;
         at = err.find("gmBoss3: the boss's model set", at + 1))
        ++lines;
    EXPECT_EQ(1u, lines) << err;
}

TEST_F(Boss3Test, TheFinalStageWaitsForRowTwoThenStartsInTheArenaWithHalfTheLife) {
    stage(16);
    build();
    GM_BOSS3_SPAWNER_WORK* s = spawner();
    EXPECT_EQ(4, s->bossLife);
    const std::pair<BossRow, int32_t> waits[] = {
        {BossRow::None, 0}, {BossRow::Loading, 2}, {BossRow::Releasing, 2}, {BossRow::Loaded, 1}};
    for (const auto& [state, row] : waits) {
        bossRow(state, row);
        runFrames(2);
        EXPECT_EQ(nullptr, s->bodyObj);
        EXPECT_EQ(0, s->childCount);
    }
    bossRow(BossRow::Loaded, 2);
    runFrames(3);
    ASSERT_NE(nullptr, s->bodyObj);
    EXPECT_EQ(2, s->childCount);
    EXPECT_TRUE(s->spawnFlag & GM_BOSS3_SPAWN_LINKED);
    GM_BOSS3_BODY_WORK* b = body(s);
    EXPECT_EQ(3, b->state);

    // The pillar wait is 150 frames and the time unit 53.333.
    GM_GMK_PILLAR_CTRL_WORK* ctrl = arenaController();
    ASSERT_NE(nullptr, ctrl);
    std::vector<int32_t>& started = countdowns(b);
    ASSERT_GE(runUntil([&] { return started.size() >= 3; }, 3000), 0);
    EXPECT_EQ(150, started[0]);
    if (gmBoss3SecondStep[b->pattern] == 0) {
        EXPECT_EQ(gmBoss3PillarWaitNoStep(b->pattern, 53.333f), started[1]);
    }
    EXPECT_EQ(30, started[2]);

    // The flight: the spawner waits for both children, then ends the fight.
    bool areaSeen = false;
    watch([&](int) {
        areaSeen = areaSeen || findByType(333) != nullptr;
        // The row's release frees the stage's boss files, the test's own.
        if (gmMainWork.flags & GM_MAIN_BOSS_RELEASING)
            gmStageFiles.bossArchive = nullptr;
    });
    s->spawnFlag |= GM_BOSS3_SPAWN_FLOWN;
    GM_OBJ_WORK* spawnerObj = &s->com.obj;
    EXPECT_GE(runUntil([&] { return !gmBoss3IsLive(spawnerObj); }, 20), 0);
    EXPECT_EQ(0, s->childCount);
    EXPECT_TRUE(s->com.eneFlag & GM_ENE_DESTROYED);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_BOSS_RELEASING);
    EXPECT_EQ(1, gmEvtRecLastByte(ctrl->com.mapRec) & 0x1) << "the exit shutter is used";
    runFrames(2);
    EXPECT_TRUE(areaSeen);
}

TEST_F(Boss3Test, ThePartKeepsItsHitMotionThroughABodyMotionChangeAndResumesOnTheBodysFrame) {
    build();
    GM_BOSS3_SPAWNER_WORK* s = spawner();
    runFrames(3);
    ASSERT_NE(nullptr, s->bodyObj);
    GM_BOSS3_BODY_WORK* b = body(s);
    GM_BOSS3_PART_WORK* p = part(s);
    ASSERT_NE(nullptr, p);
    GM_OBJ_WORK* po = &p->com.obj;
    run();
    // It rides on node 2 (beside the body's origin), turned with the node.
    EXPECT_TRUE(po->dispFlags & GM_DISP_MATRIX_B);
    EXPECT_NE(b->com.obj.pos.x, po->pos.x);
    b->bodyFlag |= GM_BOSS3_REQ_PART_HIT;
    run();
    EXPECT_TRUE(p->partFlag & GM_BOSS3_PART_OWN_MOTION);
    EXPECT_TRUE(p->partFlag & GM_BOSS3_PART_SMOKE);
    EXPECT_EQ(11, objGetMotionId(po, 0));
    gmBoss3SetMotion(b, 4, 0);
    EXPECT_EQ(11, objGetMotionId(po, 0)) << "the body's change leaves the part alone";
    EXPECT_EQ(5, objGetMotionId(&b->com.obj, 0));
    // A second hit while the first smoke runs makes a second effect.
    b->bodyFlag |= GM_BOSS3_REQ_PART_HIT;
    run();
    EXPECT_EQ(2, p->ownMotion);
    const int end = runUntil([&] { return !(p->partFlag & GM_BOSS3_PART_OWN_MOTION); }, 200);
    ASSERT_GE(end, 0);
    EXPECT_EQ(8, objGetMotionId(po, 0)) << "the part column of row 4";
    EXPECT_FALSE(p->partFlag & GM_BOSS3_PART_SMOKE);
    EXPECT_EQ(b->com.obj.model->curFrame, po->model->curFrame);
}

TEST_F(Boss3Test, TheFightRunsFromTheIntroThroughTheChaseAndArenaToTheFlight) {
    build();
    GM_GMK_PILLAR_CTRL_WORK* ctrl = arenaController();
    ASSERT_NE(nullptr, ctrl);
    EXPECT_EQ(&ctrl->com.obj, gmBoss3FindPillarCtrl());
    auto* exitShutter = reinterpret_cast<GM_GMK_SHUTTER_F_WORK*>(ctrl->shutter[1]);
    ASSERT_NE(nullptr, exitShutter);
    GM_PLY_WORK* pl = player();
    GM_BOSS3_SPAWNER_WORK* s = spawner(1100, 200);
    run();
    ASSERT_NE(nullptr, s->bodyObj);
    EXPECT_EQ(2, s->childCount) << "both children on the first frame";
    runFrames(2);
    GM_BOSS3_BODY_WORK* b = body(s);
    GM_OBJ_WORK* bo = &b->com.obj;
    ASSERT_EQ(1, b->state);
    EXPECT_TRUE(bo->objFlags & GM_OBJ_NO_HIT_RECTS);
    EXPECT_EQ(160 * kPx, bo->pos.z);

    // The intro waits for the locked scroll, then 180 frames.
    runFrames(30);
    EXPECT_EQ(1, b->state);
    EXPECT_TRUE(bo->moveFlags & GM_MOVE_NO_POST);
    scrollLimitsMove(true);
    runFrames(180);
    EXPECT_TRUE(bo->moveFlags & GM_MOVE_NO_POST);
    run();
    EXPECT_FALSE(bo->moveFlags & GM_MOVE_NO_POST) << "the chase movement runs";
    EXPECT_EQ(0u, bo->dispFlags & GM_DISP_MIRROR_X);
    // Out of view: the right limit opens and the chase begins.
    // The camera looks away for a frame; the arena stays.
    for (GM_OBJ_WORK* o : {&ctrl->com.obj, ctrl->shutter[0], ctrl->shutter[1]})
        o->objFlags |= GM_OBJ_NO_RANGE_CHECK;
    gmObjSys.flags |= GM_SYS_RANGE_CHECK;
    gmObjSys.camPos.x = bo->pos.x - 3000 * kPx;
    run();
    gmObjSys.flags &= ~GM_SYS_RANGE_CHECK;
    gmObjSys.camPos.x = 0;
    ASSERT_EQ(2, b->state);
    GM_OBJ_WORK* area = findByType(333);
    EXPECT_NE(nullptr, area);

    // A waypoint steers the body right at 3 px a frame, scaled by the life.
    GM_MAP_EVENT_REC* steer = record(278);
    steer->param[0] = 4;
    steer->param[2] = 30;
    gmGmkEnemyPushCreate(steer, bo->pos.x, bo->pos.y, 0);
    run();
    EXPECT_EQ(3 * kPx, bo->vel.x);
    FX32 x0 = bo->pos.x;
    run();
    EXPECT_EQ(3 * kPx, bo->pos.x - x0);
    // A hit during the chase: the chase is a fifth faster.
    hitAt({frameNo() + 1}, [&] { return &b->com.rectDef; });
    run();
    EXPECT_EQ(7, s->bossLife);
    EXPECT_TRUE(b->bodyFlag & GM_BOSS3_INVINCIBLE);
    EXPECT_EQ(1, cueCount("Boss0_01"));
    x0 = bo->pos.x;
    run();
    EXPECT_EQ(gsFxMul(3 * kPx, 4915), bo->pos.x - x0);

    // The last waypoint stops it: the arena entry.
    GM_MAP_EVENT_REC* last = record(278);
    last->flags = 0x2;
    gmGmkEnemyPushCreate(last, bo->pos.x, bo->pos.y, 0);
    runFrames(2);
    ASSERT_EQ(3, b->state);
    EXPECT_EQ(0, bo->vel.x);
    gsGameStatus.screenW = 1280.0f;
    const int closing = runUntil([&] { return b->motionIdx == 2; }, 1000);
    EXPECT_EQ(120 + 60, closing) << "120 frames in view, then the 60-frame turn";
    EXPECT_TRUE(bo->dispFlags & GM_DISP_MIRROR_X) << "faces left to close the arena";
    EXPECT_EQ(0xD555, b->targetYaw);
    EXPECT_EQ(exitShutter->home.y - 224 * kPx, exitShutter->target.y) << "the shutters rise";
    EXPECT_TRUE(exitShutter->gmk.com.eneFlag & GM_ENE_NEVER_CRUSHES);
    ASSERT_GE(runUntil([&] { return b->state == 4; }, 1000), 0);
    EXPECT_FALSE(exitShutter->gmk.com.eneFlag & GM_ENE_NEVER_CRUSHES) << "the hold is cleared";
    std::vector<int32_t>& started = countdowns(b);

    // Centre and attack: the move to the limits' middle, then a pattern.
    const int32_t centre =
        gmMainWork.mapColl.left + (gmMainWork.mapColl.right - gmMainWork.mapColl.left) / 2;
    ASSERT_GE(runUntil([&] { return bo->pos.x == centre * kPx; }, 2000), 0);
    ASSERT_GE(runUntil([&] { return b->motionIdx == 5; }, 2000), 0);
    // One whole cycle: the pattern raised, the wait of 240, the hold, the
    // reset's 30 frames, the removal and the move to the centre again.
    ASSERT_GE(runUntil([&] { return b->motionIdx == 6 || b->motionIdx == 7; }, 2000), 0);
    EXPECT_EQ(b->pattern, ctrl->pattern);
    EXPECT_GT(livePillars(ctrl), 0);
    const size_t before = started.size();
    ASSERT_GE(runUntil([&] { return livePillars(ctrl) == 0; }, 2000), 0);
    EXPECT_EQ(4, b->prevState) << "removed, then to the centre again";
    ASSERT_EQ(before + 2, started.size());
    started.erase(started.begin(), started.begin() + static_cast<long>(before - 1));
    EXPECT_EQ(240, started[0]);
    if (gmBoss3SecondStep[b->pattern] == 0) {
        EXPECT_EQ(gmBoss3PillarWaitNoStep(b->pattern, 80.0f), started[1]);
    }
    EXPECT_EQ(30, started[2]);
    ASSERT_GE(runUntil([&] { return b->motionIdx == 5; }, 2000), 0);

    // Hits 120 frames apart until the life runs out.
    const int from = frameNo() + 2;
    std::vector<int> frames;
    for (int i = 0; i < 7; ++i)
        frames.push_back(from + i * 121);
    hitAt(frames, [&] { return &b->com.rectDef; });
    ASSERT_GE(runUntil([&] { return b->state == 5; }, 7 * 121 + 10), 0);
    EXPECT_EQ(0, s->bossLife);
    EXPECT_EQ(8, cueCount("Boss0_01"));
    EXPECT_TRUE(bo->objFlags & GM_OBJ_NO_HIT_RECTS);

    // Defeat: 40 frames, 120 of explosions, the final blast, 40, then 120.
    const int32_t score = pl->score;
    ASSERT_GE(runUntil([&] { return b->bodyFlag & GM_BOSS3_EXPLODED; }, 200), 0);
    EXPECT_GE(cueCount("Boss0_02"), 4);
    EXPECT_EQ(1, cueCount("Boss0_03"));
    EXPECT_EQ(score + 1000, pl->score);
    ASSERT_GE(runUntil([&] { return b->state == 6; }, 200), 0);
    EXPECT_EQ(2, bo->model->drawState.texOffset[0].mode);
    EXPECT_TRUE(bo->model->drawFlagsA & GM_BOSS3_DRAW_TEX_OFFSET) << "the override acts";

    // Escape: right and up, the side-4 area at the turn's end, then the flight.
    run();
    EXPECT_EQ(6144, bo->vel.x);
    EXPECT_EQ(-1228, bo->vel.y);
    ASSERT_GE(runUntil([&] { return s->spawnFlag & GM_BOSS3_SPAWN_FLOWN; }, 2000), 0);
    EXPECT_GE(bo->pos.x, (gmMainWork.mapColl.right + 64) * kPx);
    EXPECT_EQ(1, gmEvtRecLastByte(ctrl->com.mapRec) & 0x1);
    EXPECT_EQ(exitShutter->home.y, exitShutter->target.y) << "the exit shutter lowers";
    runFrames(4);
    EXPECT_EQ(nullptr, s->bodyObj);
    EXPECT_EQ(0, s->childCount) << "the part died with the body";
    EXPECT_FALSE(s->com.obj.objFlags & GM_OBJ_DEAD) << "stage 11 keeps the spawner idle";
}

TEST_F(Boss3Test, TheEscapeSmokesOnlyWhenNoSmokeRunsAndEndsThePartsRoutine) {
    build();
    GM_BOSS3_SPAWNER_WORK* s = spawner();
    runFrames(3);
    ASSERT_NE(nullptr, s->bodyObj);
    GM_BOSS3_BODY_WORK* b = body(s);
    GM_BOSS3_PART_WORK* p = part(s);
    // During a hit's smoke: the escape makes none and the hit never ends it.
    b->bodyFlag |= GM_BOSS3_REQ_PART_HIT;
    run();
    ASSERT_TRUE(p->partFlag & GM_BOSS3_PART_SMOKE);
    b->bodyFlag |= GM_BOSS3_REQ_ESCAPE;
    run();
    EXPECT_EQ(nullptr, p->partRoutine);
    EXPECT_FALSE(b->bodyFlag & GM_BOSS3_REQ_ESCAPE);
    runFrames(200);
    EXPECT_TRUE(p->partFlag & GM_BOSS3_PART_SMOKE) << "the smoke runs until the part dies";
    // Without smoke the escape starts one.
    p->partFlag &= ~GM_BOSS3_PART_SMOKE;
    b->bodyFlag |= GM_BOSS3_REQ_ESCAPE;
    run();
    EXPECT_TRUE(p->partFlag & GM_BOSS3_PART_SMOKE);
}

TEST_F(Boss3Test, AHitBouncesThePlayerByItsStateAndCountsOnlyOutsideTheInvincibility) {
    build();
    GM_PLY_WORK* pl = player();
    GM_BOSS3_SPAWNER_WORK* s = spawner();
    runFrames(3);
    ASSERT_NE(nullptr, s->bodyObj);
    GM_BOSS3_BODY_WORK* b = body(s);
    GM_OBJ_WORK* po = &pl->obj;
    struct Case {
        int32_t stateId;
        FX32 frameMoveX;
        FX32 playerY;  // px from the body
        FX32 vx, vy;
    };
    const Case cases[] = {{GM_PLY_ST_HOMING_REBOUND, -1, 10, 0x3000, 0x3000},
                          {0, 1, -10, -2048, -1228},
                          {0, -1, 10, 2048, 1228}};
    int expectedLife = s->bossLife;
    bool first = true;
    for (const Case& c : cases) {
        pl->stateId = c.stateId;
        po->frameMove.x = c.frameMoveX;
        po->pos.y = b->com.obj.pos.y + c.playerY * kPx;
        gmBoss3BodyDefend(&b->com.rectDef, &pl->rects[0]);
        EXPECT_EQ(c.vx, po->vel.x);
        EXPECT_EQ(c.vy, po->vel.y);
        EXPECT_EQ(0x19000, pl->ctrlLockTimer);
        EXPECT_TRUE(pl->plyFlags & GM_PLY_FLAG_AIR_LOCKED);
        EXPECT_TRUE(b->com.rectDef.flags & GM_RECT_DISABLED);
        EXPECT_EQ(10, b->defOffTimer);
        // Only the first touch counts: the others fall in its 120 frames.
        if (first)
            expectedLife -= 1;
        first = false;
        EXPECT_EQ(expectedLife, s->bossLife);
        EXPECT_EQ(120, b->invTimer);
    }
    EXPECT_EQ(1, cueCount("Boss0_01"));
    // A touch by anything but the player does nothing.
    GM_HIT_RECT stranger = b->com.rectAtk;
    b->defOffTimer = 0;
    gmBoss3BodyDefend(&b->com.rectDef, &stranger);
    EXPECT_EQ(0, b->defOffTimer);
}

// ---- the stage-11 act ----

namespace {

// The act's view: 383 x 215 px as the game's play field; the camera follows
// the player inside the stage limits (their middle when they are narrower).
constexpr int32_t kViewW = 383;
constexpr int32_t kViewH = 215;
constexpr int32_t kViewTop = 120;
constexpr int32_t kFloorY = 368;  // where the player stands

}  // namespace

// The act's objects come in as the camera nears them (its right edge + 256
// px) through the event spawner; the player walks right along the floor
// behind the body, is brought onto the body's defence box at the frames the
// script names, and stands on the capsule's button at the end. The camera
// follows it, the stage limits are the act's own areas', the range check
// runs on the act's view.
class Boss3ActTest : public Boss3Test {
protected:
    void SetUp() override {
        Boss3Test::SetUp();
        if (HasFatalFailure())
            return;
        GM_MAP_COLL_INFO& m = gmMainWork.mapColl;
        m.width = DK_BOSS3_ACT_BLOCKS;
        m.height = 8;
        m.pixelWidth = DK_BOSS3_ACT_BLOCKS * 64;
        m.pixelHeight = 512;
        m.left = 0;
        m.right = m.pixelWidth;
        m.top = 0;
        m.bottom = m.pixelHeight;
        fillFamily(&gmGmkPillarFFamily, pillarModels_);
        fillFamily(&gmGmkShutterFFamily, shutterModels_);
        capsuleModels();
        gsGameStatus.screenW = 960.0f;
        gsGameStatus.screenH = 540.0f;
        gmCamZoom = GM_CAM_ZOOM{1.0f, 1.0f, 0.0f};
        gmRandSeed = 12345;
        gmObjSys.rangeW = kViewW;
        gmObjSys.rangeH = kViewH;
        ASSERT_EQ(0, objCameraCreate(3, ZUS_VECTOR{0.0f, 0.0f, 50.0f}, 0, 0x2000));
        objCameraGet(0)->proc = nullptr;
        build();
        // The player is the test's: the fixture's hitter leaves it alone.
        ply_ = player();
        player_ = nullptr;
        ply_->obj.pos = GM_OBJ_VEC{64 * kPx, kFloorY * kPx, 0};
        ASSERT_TRUE(dkActObjects("zone3boss", &act_));
        spawned_.assign(act_.events.size(), false);
        camera();
        gmObjSys.flags |= GM_SYS_RANGE_CHECK;
        watch([this](int) { script(); });
    }
    void TearDown() override {
        gmObjSys.flags &= ~GM_SYS_RANGE_CHECK;
        if (objCameraTask != nullptr)
            objCameraKill();
        Boss3Test::TearDown();
    }

    // The camera on the player, kept inside the limits; the object range
    // and the areas' view edges follow it.
    void camera() {
        const GM_MAP_COLL_INFO& m = gmMainWork.mapColl;
        const int32_t half = kViewW / 2;
        const int32_t low = m.left + half, high = m.right - half;
        const int32_t px = walkX_;
        camX_ = low > high ? (low + high) / 2 : std::clamp(px, low, high);
        OBJ_CAMERA_WORK* c = objCameraGet(0);
        c->orthoScale = static_cast<float>(kViewW) / gsGameStatus.screenW;
        c->pos = ZUS_VECTOR{static_cast<float>(camX_), -(kViewTop + kViewH / 2.0f), 50.0f};
        gmObjSys.camPos.x = (camX_ - half) * kPx;
        gmObjSys.camPos.y = kViewTop * kPx;
    }
    // The act's objects within reach of the camera, each once.
    void spawnInReach() {
        const int32_t reach = camX_ + kViewW / 2 + 256;
        for (size_t i = 0; i < act_.events.size(); ++i) {
            const DkMapEvent& e = act_.events[i];
            if (spawned_[i] || e.type == 80 || e.x > reach)
                continue;
            spawned_[i] = true;
            GM_OBJ_WORK* o = gmEvtSpawnByType(e.type, e.x * kPx, e.y * kPx, e.flags, e.param[0],
                                              e.param[1], e.param[2], e.param[3], e.extra);
            if (o == nullptr)
                continue;
            // Never removed by the range: the test spawns each record once.
            o->objFlags |= GM_OBJ_NO_RANGE_CHECK;
            if (e.type == GM_BOSS3_TYPE_SPAWNER)
                spawner_ = reinterpret_cast<GM_BOSS3_SPAWNER_WORK*>(o);
            if (e.type == 279)
                ctrl_ = reinterpret_cast<GM_GMK_PILLAR_CTRL_WORK*>(o);
            if (e.type == 163)
                capsule_ = keepCapsule(o);
            note("made " + std::to_string(e.type) + " at (" + std::to_string(e.x) + ", " +
                 std::to_string(e.y) + ")");
        }
    }
    // The player's walk: 4 px a frame to the right, inside the limits, never
    // ahead of the body while it leads, up to `stopX_`; onto the defence box
    // on a hit frame; on the button when it stands at the capsule.
    void script() {
        const GM_MAP_COLL_INFO& m = gmMainWork.mapColl;
        int32_t x = walkX_ + 4;
        if (GM_BOSS3_BODY_WORK* b = body())
            x = std::min(x, static_cast<int32_t>(b->com.obj.pos.x / kPx) - 48);
        x = std::min({x, stopX_, m.right - 16});
        walkX_ = std::max({walkX_, x, m.left + 16});
        camera();
        spawnInReach();
        GM_OBJ_WORK* p = &ply_->obj;
        p->pos = GM_OBJ_VEC{walkX_ * kPx, kFloorY * kPx, 0};
        if (hitNext_ && body() != nullptr) {
            const GM_HIT_RECT& r = body()->com.rectDef;
            const GM_OBJ_WORK* o = r.owner;
            p->pos.x = o->pos.x + r.offset.x + (r.x0 + r.x1) / 2 * kPx;
            p->pos.y = o->pos.y + r.offset.y + (r.y0 + r.y1) / 2 * kPx;
            p->pos.z = o->pos.z;
        }
        hitNext_ = false;
        standOnButton(capsule_, p);
    }
    // Brings the player onto the body's defence box in the next frame.
    void hitNext() { hitNext_ = true; }
    GM_BOSS3_BODY_WORK* body() const {
        return spawner_ != nullptr && gmBoss3IsLive(spawner_->bodyObj)
                   ? reinterpret_cast<GM_BOSS3_BODY_WORK*>(spawner_->bodyObj)
                   : nullptr;
    }
    void note(const std::string& what) { trace_ += std::to_string(frameNo()) + ": " + what + "\n"; }

    DkMapObjects act_;
    std::vector<bool> spawned_;
    GM_PLY_WORK* ply_ = nullptr;
    int32_t walkX_ = 64;
    int32_t stopX_ = 1 << 20;
    int32_t camX_ = 0;
    bool hitNext_ = false;
    GM_BOSS3_SPAWNER_WORK* spawner_ = nullptr;
    GM_GMK_PILLAR_CTRL_WORK* ctrl_ = nullptr;
    GM_GMK_CAPSULE_WORK* capsule_ = nullptr;
    std::string trace_;
};

// The act from the entrance to the capsule: the intro once the entrance has
// locked the scroll, the flight out of view and the right limit opened, the
// chase along the route's waypoints with a hit that speeds it up, the stop
// in the arena, the shutters, the centre and the pillar cycles, eight hits,
// the defeat, the escape, the exit shutter and the capsule. The changes are
// kept as a golden trace.
TEST_F(Boss3ActTest, TheActRunsFromTheEntranceThroughTheChaseAndArenaToTheCapsule) {
    // What the trace notes each frame: the body's states, its life, the
    // waypoints it meets, the areas, the shutters' targets, the patterns.
    int lastState = 0;
    float lastZoom = gmCamZoom.target;
    int32_t lastLife = 8;
    int32_t lastPattern = -1;
    FX32 lastShutter[2] = {0, 0};
    int areas[3] = {0, 0, 0};
    bool cleared = false, opened = false;
    FX32 lastVx = 0, lastVy = 0;
    watch([&](int) {
        char line[200];
        if (GM_BOSS3_BODY_WORK* b = body()) {
            const GM_OBJ_WORK* o = &b->com.obj;
            if (b->state != lastState) {
                std::snprintf(line, sizeof line, "body state %d -> %d at (%d, %d)", lastState,
                              b->state, o->pos.x / kPx, o->pos.y / kPx);
                note(line);
                lastState = b->state;
            }
            if (b->state <= 2 && (o->vel.x != lastVx || o->vel.y != lastVy)) {
                std::snprintf(line, sizeof line, "steered to (%d, %d) at (%d, %d)", o->vel.x,
                              o->vel.y, o->pos.x / kPx, o->pos.y / kPx);
                note(line);
                lastVx = o->vel.x;
                lastVy = o->vel.y;
            }
        }
        if (spawner_ != nullptr && spawner_->bossLife != lastLife) {
            lastLife = spawner_->bossLife;
            note("life " + std::to_string(lastLife));
        }
        const uint16_t types[3] = {332, 132, 333};
        for (int i = 0; i < 3; ++i) {
            const int now = findByType(types[i]) != nullptr ? 1 : 0;
            if (now != areas[i]) {
                const GM_MAP_COLL_INFO& m = gmMainWork.mapColl;
                std::snprintf(line, sizeof line, "area %d %s, limits %d-%d", types[i],
                              now ? "on" : "done", m.left, m.right);
                note(line);
                areas[i] = now;
            }
        }
        if (ctrl_ != nullptr) {
            for (int i = 0; i < 2; ++i) {
                auto* sh = reinterpret_cast<GM_GMK_SHUTTER_F_WORK*>(ctrl_->shutter[i]);
                if (sh != nullptr && gmBoss3IsLive(ctrl_->shutter[i]) &&
                    sh->target.y != lastShutter[i]) {
                    lastShutter[i] = sh->target.y;
                    note("shutter " + std::to_string(i) + " to y " +
                         std::to_string(sh->target.y / kPx));
                }
            }
            if (livePillars(ctrl_) > 0 && ctrl_->pattern != lastPattern) {
                lastPattern = ctrl_->pattern;
                note("pattern " + std::to_string(lastPattern) + ", " +
                     std::to_string(livePillars(ctrl_)) + " pillars");
            }
            if (livePillars(ctrl_) == 0)
                lastPattern = -1;
        }
        if (capsule_ != nullptr && !opened &&
            (capsule_->gmk.com.obj.userFlags & GM_GMK_CAPSULE_OPENED)) {
            opened = true;
            note("capsule opened");
        }
        if (gmCamZoom.target != lastZoom) {
            lastZoom = gmCamZoom.target;
            std::snprintf(line, sizeof line, "zoom to %.2f", static_cast<double>(lastZoom));
            note(line);
        }
        if (!cleared && (gmMainWork.flags & GM_MAIN_ACT_CLEARED)) {
            cleared = true;
            note("act cleared");
        }
    });

    // The entrance: the area locks the scroll; the intro's 180 frames run
    // from then; the body flies right and out of view; the right limit opens.
    run();
    ASSERT_NE(nullptr, spawner_);
    run();
    GM_BOSS3_BODY_WORK* b = body();
    ASSERT_NE(nullptr, b);
    GM_OBJ_WORK* bo = &b->com.obj;
    ASSERT_GE(runUntil([&] { return b->state == 1; }, 5), 0);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_SCROLL_AREA);
    const int locked = frameNo();
    ASSERT_GE(runUntil([&] { return !(bo->moveFlags & GM_MOVE_NO_POST); }, 400), 0);
    EXPECT_NEAR(180, frameNo() - locked, 2);
    EXPECT_EQ(3 * kPx, bo->vel.x) << "the first waypoint sent it right";
    ASSERT_GE(runUntil([&] { return b->state == 2; }, 400), 0);
    EXPECT_NE(nullptr, findByType(333)) << "the right limit opens";
    EXPECT_GT(bo->pos.x / kPx, camX_ + kViewW / 2 + 64);

    // The chase: one hit during it makes it a fifth faster.
    ASSERT_GE(runUntil([&] { return bo->pos.y != 200 * kPx; }, 1000), 0);
    const FX32 steered = bo->vel.x;
    hitNext();
    run();
    run();
    EXPECT_EQ(7, spawner_->bossLife);
    FX32 x0 = bo->pos.x;
    run();
    EXPECT_EQ(gsFxMul(steered, 4915), bo->pos.x - x0);

    // The stop in the arena; the player is past the entry shutter when the
    // shutters rise and the arena's area closes the limits around them.
    ASSERT_GE(runUntil([&] { return b->state == 3; }, 3000), 0);
    EXPECT_GT(bo->pos.x, DK_BOSS3_ARENA_X * kPx);
    stopX_ = DK_BOSS3_ARENA_X + 64;
    ASSERT_NE(nullptr, ctrl_);
    auto* entry = reinterpret_cast<GM_GMK_SHUTTER_F_WORK*>(ctrl_->shutter[0]);
    auto* exit = reinterpret_cast<GM_GMK_SHUTTER_F_WORK*>(ctrl_->shutter[1]);
    ASSERT_NE(nullptr, entry);
    ASSERT_NE(nullptr, exit);
    // On the 960-wide screen the view zooms out while the arena closes.
    ASSERT_GE(runUntil([&] { return gmCamZoom.target != 1.0f; }, 1000), 0);
    EXPECT_FLOAT_EQ(0.73f, gmCamZoom.target);
    ASSERT_GE(runUntil([&] { return b->state == 4; }, 1000), 0);
    EXPECT_FLOAT_EQ(1.0f, gmCamZoom.target);
    EXPECT_EQ(entry->home.y - 224 * kPx, entry->target.y);
    EXPECT_EQ(exit->home.y - 224 * kPx, exit->target.y);
    EXPECT_FALSE(exit->gmk.com.eneFlag & GM_ENE_NEVER_CRUSHES) << "the hold is cleared";
    EXPECT_EQ(DK_BOSS3_ARENA_LEFT, gmMainWork.mapColl.left);
    EXPECT_EQ(DK_BOSS3_ARENA_RIGHT, gmMainWork.mapColl.right);
    ASSERT_GE(runUntil([&] { return b->motionIdx == 3 || b->motionIdx == 4; }, 1000), 0);
    EXPECT_EQ((DK_BOSS3_ARENA_X + 160) * kPx, bo->pos.x) << "the arena's centre";

    // Two pillar cycles, then seven hits 121 frames apart.
    for (int cycle = 0; cycle < 2; ++cycle) {
        ASSERT_GE(runUntil([&] { return livePillars(ctrl_) > 0; }, 2000), 0);
        EXPECT_EQ(b->pattern, ctrl_->pattern);
        ASSERT_GE(runUntil([&] { return livePillars(ctrl_) == 0; }, 2000), 0);
    }
    for (int i = 0; i < 7; ++i) {
        ASSERT_GE(runUntil([&] { return !(b->bodyFlag & GM_BOSS3_INVINCIBLE); }, 200), 0);
        hitNext();
        runFrames(2);
        EXPECT_EQ(6 - i, spawner_->bossLife);
        if (i == 0) {
            // Invincible for 120 frames: a touch in them costs nothing.
            EXPECT_EQ(120, b->invTimer);
            hitNext();
            runFrames(2);
            EXPECT_EQ(6, spawner_->bossLife);
            EXPECT_EQ(118, b->invTimer);
            EXPECT_TRUE(b->bodyFlag & GM_BOSS3_INVINCIBLE);
        }
    }
    ASSERT_GE(runUntil([&] { return b->state == 5; }, 3), 0);
    EXPECT_EQ(8, cueCount("Boss0_01"));

    // The defeat: the pillars go back to rest; the escape at (1.5, -0.3) px.
    for (GM_OBJ_WORK* p : ctrl_->pillar)
        if (p != nullptr && gmBoss3IsLive(p)) {
            auto* w = reinterpret_cast<GM_GMK_PILLAR_F_WORK*>(p);
            EXPECT_EQ(w->rest.x, w->target.x);
            EXPECT_EQ(w->rest.y, w->target.y);
        }
    ASSERT_GE(runUntil([&] { return b->state == 6; }, 600), 0);
    EXPECT_EQ(1, cueCount("Boss0_03"));
    run();
    EXPECT_EQ(6144, bo->vel.x);
    EXPECT_EQ(-1228, bo->vel.y);
    ASSERT_GE(runUntil([&] { return exit->target.y == exit->home.y; }, 200), 0);
    EXPECT_NE(nullptr, findByType(333));
    ASSERT_GE(runUntil([&] { return spawner_->spawnFlag & GM_BOSS3_SPAWN_FLOWN; }, 2000), 0);
    runFrames(4);
    EXPECT_EQ(nullptr, spawner_->bodyObj);

    // Out through the exit to the capsule; the act is cleared.
    stopX_ = 1 << 20;
    ASSERT_GE(runUntil([&] { return cleared; }, 3000), 0);
    EXPECT_TRUE(opened);
    compareWithGolden("../../enemy/golden/boss3_act.trace", trace_);
}
