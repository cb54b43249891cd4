// The final boss: its data from datakit's archive, the attack choice and the
// zoom as tables, and on the boss fixture the start, the hits, the opening
// up to the first choice and the ending from the defeat to the act clear.
#include <string>
#include <vector>

#include "game/enemy/gm_boss_final.h"
#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "library/morwell/source/library/ky_app.h"
#include "tests/game/enemy/boss_fixture.h"
#include "tests/game/stage/stage_harness.h"
#include "tools/datakit/dk_act.h"
#include "tools/datakit/dk_boss_final.h"
#include "tools/datakit/dk_map.h"
#include "tools/datakit/dk_objgrid.h"

namespace {

constexpr FX32 kPx = kBossPx;

size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

// ---- tables ----

TEST(BossFinalChoice, EveryChoiceSelectsItsState) {
    const int32_t states[GM_BOSS_FINAL_CHOICES] = {0, 1, 2, 2, 2, 5, 5, 8, 10,
                                                   3, 3, 3, 6, 6, 9, 9, 7};
    for (int c = 0; c < GM_BOSS_FINAL_CHOICES; ++c)
        EXPECT_EQ(states[c], gmBossFinalChoiceState[c]) << "choice " << c;
}

TEST(BossFinalChoice, TheWeightedPickOverEveryRandomValue) {
    struct Row {
        int32_t row;
        bool behind;
        std::vector<std::pair<int32_t, int32_t>> counts;  // choice, values of r giving it
    };
    // Not behind: the weights as they stand (r 0 goes to the first). Behind:
    // the marked candidate never, the others stretched over 4096 values.
    const Row rows[] = {
        {0, false, {{3, 2049}, {6, 819}, {7, 1228}}},
        {0, true, {{3, 2926}, {6, 1170}}},
        {1, false, {{4, 2049}, {5, 2047}}},
        {1, true, {{4, 2049}, {5, 2047}}},
        {2, false, {{10, 410}, {13, 409}, {14, 3277}}},
        {2, true, {{10, 2046}, {13, 2050}}},
        {3, false, {{11, 2049}, {12, 2047}}},
    };
    for (const Row& row : rows) {
        std::map<int32_t, int32_t> seen;
        for (int32_t r = 0; r < 4096; ++r)
            seen[gmBossFinalWeightedPick(row.row, r, row.behind ? 1 : 0)] += 1;
        std::map<int32_t, int32_t> expected(row.counts.begin(), row.counts.end());
        EXPECT_EQ(expected, seen) << "row " << row.row << (row.behind ? " behind" : "");
    }
}

TEST(BossFinalZoom, TheTargetAndStepForDistancesHeightsAndLimits) {
    struct Case {
        int32_t dxPx, playerBelowPx;
        float z;
    };
    const Case cases[] = {
        {0, 0, 1.0f},      // equal x: unbounded, clamped
        {100, 0, 1.0f},    // near: clamped to 1
        {250, 0, 0.8f},    // 200 / 250
        {400, 0, 0.7f},    // far: never below 0.7
        {-1000, 0, 0.7f},  // either side
        {400, 101, 1.0f},  // the body more than 100 px above the player
        {400, 100, 0.7f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.z, gmBossFinalZoomTarget(1000 * kPx, 500 * kPx, (1000 + c.dxPx) * kPx,
                                                   (500 + c.playerBelowPx) * kPx))
            << c.dxPx << ", " << c.playerBelowPx;
    // Half the view at z 0.8 on the wide canvas: 640 x 0.29972595 / 0.8 = 239.8 px.
    EXPECT_FLOAT_EQ(0.008f, gmBossFinalZoomStep(0.8f, 1500.0f, 1000, 2000, 1280.0f));
    EXPECT_FLOAT_EQ(0.0f, gmBossFinalZoomStep(0.8f, 1239.0f, 1000, 2000, 1280.0f));
    EXPECT_FLOAT_EQ(0.0f, gmBossFinalZoomStep(0.8f, 1761.0f, 1000, 2000, 1280.0f));
    EXPECT_FLOAT_EQ(0.008f, gmBossFinalZoomStep(0.8f, 1239.0f, 1000, 2000, 960.0f));
}

// ---- on the fixture ----

class BossFinalTest : public BossFixture {
protected:
    void SetUp() override {
        BossFixture::SetUp();
        if (HasFatalFailure())
            return;
        stage(20);
        wide_ = kyCanvas.wide;
        kyCanvas.wide = 1;
        gmObjSys.viewW = 640;
        loadBossArchive(dkWriteBossFinalArchive());
    }
    void TearDown() override {
        kyCanvas.wide = wide_;
        BossFixture::TearDown();
    }
    void build() { buildBoss(gmBossFinalBuild, gmBossFinalFlush); }
    GM_BOSS_FINAL_SPAWNER_WORK* spawner(int32_t x = 1200, int32_t y = 100) {
        GM_OBJ_WORK* o =
            gmBossFinalSpawnerCreate(record(GM_BOSS_FINAL_TYPE_SPAWNER), x * kPx, y * kPx, 0);
        return reinterpret_cast<GM_BOSS_FINAL_SPAWNER_WORK*>(o);
    }
    static GM_BOSS_FINAL_BODY_WORK* body(GM_BOSS_FINAL_SPAWNER_WORK* s) {
        return reinterpret_cast<GM_BOSS_FINAL_BODY_WORK*>(s->bodyObj);
    }
    // Built, made and linked: the body in its opening.
    GM_BOSS_FINAL_BODY_WORK* linked(GM_BOSS_FINAL_SPAWNER_WORK* s) {
        runFrames(3);
        EXPECT_TRUE(s->spawnFlag & GM_BOSS_FINAL_SPAWN_LINKED);
        GM_BOSS_FINAL_BODY_WORK* b = body(s);
        EXPECT_NE(nullptr, b);
        return b;
    }
    // A rectangle owned by the object, as an attacker.
    static GM_HIT_RECT attacker(GM_OBJ_WORK* owner) {
        GM_HIT_RECT r{};
        r.owner = owner;
        return r;
    }
    // A hand: an enemy made from a type-362 record.
    GM_OBJ_WORK* hand() {
        GM_ENE_COM_WORK* h =
            gmEneCreate(0x1500, record(GM_BOSS_FINAL_TYPE_HAND), 0, 0, sizeof(GM_ENE_COM_WORK));
        return &h->obj;
    }
    int wide_ = 1;
};

TEST_F(BossFinalTest, BuildFillsTheSlotsFromTheirMembersAndFlushGivesThemBack) {
    build();
    ASSERT_NE(nullptr, gmBossFinalModelSet);
    EXPECT_EQ(8, gmBossFinalModelCount);
    const int32_t members[] = {2, 4, 8, 3, 5, 6, 7};  // slots 821-827
    for (int i = 0; i < 7; ++i) {
        GM_RES_SLOT* slot = objResSlotAt(821 + i);
        ASSERT_NE(nullptr, slot->data) << 821 + i;
        EXPECT_EQ(gmStageArchiveMember(gmStageFiles.bossArchive, members[i]), slot->data)
            << 821 + i;
    }
    gmBossFinalFlush();
    flush_ = nullptr;
    EXPECT_EQ(nullptr, gmBossFinalModelSet);
    EXPECT_EQ(0, gmBossFinalModelCount);
    for (int32_t slot = 821; slot <= 827; ++slot)
        EXPECT_EQ(nullptr, objResSlotAt(slot)->data) << slot;
    EXPECT_GT(gmModelQueue.count, 0);  // the set's release is queued
}

TEST_F(BossFinalTest, NoModelSetMakesNoBossAndTheSpawnerSaysSoOnce) {
    loadBossArchive(DkBytes(256, 0x5A));
    testing::internal::CaptureStderr();
    build();
    GM_BOSS_FINAL_SPAWNER_WORK* s = spawner();
    runFrames(3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(nullptr, s->bodyObj);
    EXPECT_EQ(nullptr, findByType(GM_BOSS_FINAL_TYPE_BODY));
    EXPECT_EQ(33, s->bossLife);
    EXPECT_EQ(1u, countOf(err, "gmBossFinal: the boss's model set")) << err;
}

TEST_F(BossFinalTest, StageSixteenWaitsForBossRowFour) {
    stage(16);
    build();
    GM_BOSS_FINAL_SPAWNER_WORK* s = spawner();
    for (BossRow row : {BossRow::None, BossRow::Loading, BossRow::Releasing}) {
        bossRow(row, 4);
        runFrames(2);
        EXPECT_EQ(nullptr, s->bodyObj);
    }
    bossRow(BossRow::Loaded, 3);
    runFrames(2);
    EXPECT_EQ(nullptr, s->bodyObj);
    bossRow(BossRow::Loaded, 4);
    run();
    ASSERT_NE(nullptr, s->bodyObj);
    GM_BOSS_FINAL_BODY_WORK* b = body(s);
    EXPECT_EQ(&s->com.obj, b->spawner);
    EXPECT_EQ(&s->com.obj, s->bodyObj->parent);
    EXPECT_EQ(s->bodyObj, b->modelOwner);
    ASSERT_NE(nullptr, b->marker);
    EXPECT_EQ(s->bodyObj, b->marker->parent);
    run();
    EXPECT_TRUE(s->spawnFlag & GM_BOSS_FINAL_SPAWN_LINKED);
}

TEST_F(BossFinalTest, TheArenaEntryWaitsForTheLandingAndTheTriggerInEitherOrder) {
    build();
    for (const bool triggerFirst : {true, false}) {
        GM_PLY_WORK* p = player();
        GM_BOSS_FINAL_SPAWNER_WORK* s = spawner();
        linked(s);
        gmMainWork.flags |= GM_MAIN_TIMER_ON;
        s->freezeX = 1072 * kPx;
        const uint32_t first =
            triggerFirst ? GM_BOSS_FINAL_SPAWN_PLAYER_IN : GM_BOSS_FINAL_SPAWN_LANDED;
        if (triggerFirst)
            gmBossFinalSpawnerSignal(&s->com.obj, GM_BOSS_FINAL_SPAWN_PLAYER_IN);
        else
            s->spawnFlag |= first;
        runFrames(5);
        EXPECT_TRUE(gmMainWork.flags & GM_MAIN_TIMER_ON);
        s->spawnFlag |= triggerFirst ? GM_BOSS_FINAL_SPAWN_LANDED : GM_BOSS_FINAL_SPAWN_PLAYER_IN;
        run();
        EXPECT_FALSE(gmMainWork.flags & GM_MAIN_TIMER_ON) << triggerFirst;
        EXPECT_EQ(1072 * kPx, p->scriptTargetX);
        EXPECT_TRUE(p->plyFlags & GM_PLY_FLAG_SCRIPT_STOP);
        objKillAll();
        runFrames(3);
        gmObjSys.flags &= ~GM_SYS_WINDING_DOWN;
    }
}

// The hits as the collision pass delivers them to a defence box.
TEST_F(BossFinalTest, HitsGoThroughTheBoxesLifeAndTimers) {
    build();
    GM_PLY_WORK* p = player();
    GM_BOSS_FINAL_SPAWNER_WORK* s = spawner();
    GM_BOSS_FINAL_BODY_WORK* b = linked(s);
    ASSERT_NE(nullptr, b);
    b->step = nullptr;  // hold the body in place
    gmBossFinalSetBoxRow(0, b);
    GM_HIT_RECT by = attacker(&p->obj);

    // The defence boxes are off for 10 frames, then back as the row has them.
    gmBossFinalBodyHit(&b->com.rectDef, &by);
    EXPECT_EQ(32, s->bossLife);
    EXPECT_EQ(1, cueCount("Boss0_01"));
    for (int f = 1; f <= 10; ++f) {
        EXPECT_FALSE(b->com.rectDef.flags & GM_RECT_ACTIVE) << f;
        run();
    }
    EXPECT_TRUE(b->com.rectDef.flags & GM_RECT_ACTIVE);
    EXPECT_FALSE(b->rectA[0].flags & GM_RECT_ACTIVE);  // row 0 has it off
    EXPECT_FALSE(b->bodyFlag & GM_BOSS_FINAL_BOX_FLASH);

    // In the walk two hits within 120 frames request the recoil; while the
    // recoil runs a third does not request it again.
    b->state = GM_BOSS_FINAL_STATE_WALK;
    gmBossFinalBodyDamage(b);
    EXPECT_EQ(120, b->hurtTimer);
    EXPECT_FALSE(b->bodyFlag & GM_BOSS_FINAL_RECOIL_REQ);
    runFrames(30);
    gmBossFinalBodyDamage(b);
    EXPECT_TRUE(b->bodyFlag & GM_BOSS_FINAL_RECOIL_REQ);
    EXPECT_EQ(90, b->hurtTimer);
    b->bodyFlag = (b->bodyFlag & ~GM_BOSS_FINAL_RECOIL_REQ) | GM_BOSS_FINAL_POSE_RUNS;
    gmBossFinalBodyDamage(b);
    EXPECT_FALSE(b->bodyFlag & GM_BOSS_FINAL_RECOIL_REQ);
    EXPECT_EQ(90, b->hurtTimer);
    runFrames(90);
    EXPECT_FALSE(b->bodyFlag & GM_BOSS_FINAL_HURT_TIMER);
    b->state = GM_BOSS_FINAL_STATE_OPENING;

    // Immune to the player, not to its own hand, which also stuns it.
    gmBossFinalSetBoxRow(1, b);
    const int32_t before = s->bossLife;
    gmBossFinalBodyHit(&b->com.rectDef, &by);
    EXPECT_EQ(before, s->bossLife);
    GM_HIT_RECT byHand = attacker(hand());
    gmBossFinalBodyHit(&b->com.rectDef, &byHand);
    EXPECT_EQ(before - 1, s->bossLife);
    EXPECT_EQ(2, b->subState);
    EXPECT_EQ(1, cueCount("FinalBoss15"));
    // Anything else is ignored.
    GM_HIT_RECT byOther = attacker(&s->com.obj);
    gmBossFinalBodyHit(&b->com.rectDef, &byOther);
    EXPECT_EQ(before - 1, s->bossLife);

    // 0x4 at 17, the turret once at 8, the life held at 1 without the last blow.
    s->bossLife = 18;
    gmBossFinalBodyDamage(b);
    EXPECT_TRUE(s->spawnFlag & GM_BOSS_FINAL_SPAWN_LOW_LIFE);
    s->bossLife = 9;
    gmBossFinalBodyDamage(b);
    EXPECT_TRUE(b->bodyFlag & GM_BOSS_FINAL_TURRET_MADE);
    b->bodyFlag &= ~GM_BOSS_FINAL_TURRET_MADE;
    gmBossFinalBodyDamage(b);  // 7: the bit was cleared, so once more
    EXPECT_TRUE(b->bodyFlag & GM_BOSS_FINAL_TURRET_MADE);
    s->bossLife = 1;
    gmBossFinalBodyDamage(b);
    EXPECT_EQ(1, s->bossLife);
    EXPECT_FALSE(b->bodyFlag & GM_BOSS_FINAL_DEFEAT_REQ);
    b->bodyFlag |= GM_BOSS_FINAL_LAST_BLOW;
    gmBossFinalBodyDamage(b);
    EXPECT_EQ(0, s->bossLife);
    EXPECT_TRUE(b->bodyFlag & GM_BOSS_FINAL_DEFEAT_REQ);
    EXPECT_TRUE(b->com.obj.objFlags & GM_OBJ_NO_HIT_RECTS);
    // The main routine turns the request into the defeat.
    run();
    EXPECT_EQ(GM_BOSS_FINAL_STATE_DEFEAT, b->state);
}

TEST_F(BossFinalTest, TheChoicesFollowTheTables) {
    build();
    GM_BOSS_FINAL_SPAWNER_WORK* s = spawner();
    GM_BOSS_FINAL_BODY_WORK* b = linked(s);
    ASSERT_NE(nullptr, b);
    b->choice = 1;
    EXPECT_EQ(2, gmBossFinalNextFirstHalf(b));  // the walk first
    for (int32_t c : {2, 3, 4, 6}) {
        b->choice = c;
        EXPECT_EQ(5, gmBossFinalNextFirstHalf(b)) << c;
    }
    // Once the life is low the next first-half decision changes halves,
    // whatever the attack.
    s->spawnFlag |= GM_BOSS_FINAL_SPAWN_LOW_LIFE;
    for (int32_t c : {1, 2, 5, 7}) {
        b->choice = c;
        EXPECT_EQ(8, gmBossFinalNextFirstHalf(b)) << c;
    }
    EXPECT_TRUE(s->spawnFlag & GM_BOSS_FINAL_SPAWN_SECOND_HALF);
    // Second half: behind the body after choice 10 or 13 the stomp, else
    // the hand attack; at life 1 the last attack.
    GM_PLY_WORK* p = player();
    b->com.obj.dispFlags |= GM_DISP_MIRROR_X;  // facing left
    for (const bool behind : {true, false}) {
        p->obj.pos.x = b->marker->pos.x + (behind ? 50 : -50) * kPx;
        for (int32_t c : {10, 13}) {
            b->choice = c;
            EXPECT_EQ(behind ? 12 : 15, gmBossFinalNextSecondHalf(b)) << c;
        }
    }
    b->choice = 8;
    EXPECT_EQ(9, gmBossFinalNextSecondHalf(b));
    s->bossLife = 1;
    EXPECT_EQ(16, gmBossFinalNextSecondHalf(b));
    // A hop chosen in the second half runs 360 frames.
    s->bossLife = 20;
    b->choice = 8;
    gmBossFinalChooseSecondHalf(b);
    EXPECT_EQ(9, b->choice);  // the hop after the change of halves
    EXPECT_EQ(360, b->hopTimer);
    for (uint32_t seed = 0; seed < 8; ++seed) {
        gmRandSeed = seed * 0x1234567u;
        b->choice = 14;  // row 3: choice 11 (a hop) or 12 (a stomp)
        gmBossFinalChooseSecondHalf(b);
        EXPECT_EQ(b->choice == 11 ? 360 : 0, b->hopTimer) << b->choice;
    }
}

// The opening with stand-ins for the pilot and the cover, which set their
// flags, up to the first choice (the walk).
class BossFinalOpening : public BossFinalTest, public testing::WithParamInterface<int> {};

TEST_P(BossFinalOpening, RunsToTheFirstChoice) {
    {
        const int wide = GetParam();
        kyCanvas.wide = wide;
        build();
        GM_PLY_WORK* p = player();
        p->camTargetX = 7;
        p->camTargetY = -3;
        GM_BOSS_FINAL_SPAWNER_WORK* s = spawner(1200, 100);
        GM_BOSS_FINAL_BODY_WORK* b = linked(s);
        ASSERT_NE(nullptr, b);
        GM_OBJ_WORK* o = &b->com.obj;
        EXPECT_EQ(GM_BOSS_FINAL_STATE_OPENING, b->state);
        EXPECT_EQ(1, b->choice);
        EXPECT_TRUE(o->dispFlags & GM_DISP_MIRROR_X);
        EXPECT_EQ(-256 * kPx, o->pos.z);
        EXPECT_EQ(15 * kPx, o->vel.y);
        bool shiftSeen = false;
        int risenAt = -1, hatchAt = -1;
        watch([&](int f) {
            if (f == 20)
                o->moveFlags |= GM_MOVE_ON_GROUND;  // the arena floor
            if ((s->spawnFlag & GM_BOSS_FINAL_SPAWN_LANDED) &&
                !(s->spawnFlag & GM_BOSS_FINAL_SPAWN_PILOT_JUMPED))
                s->spawnFlag |= GM_BOSS_FINAL_SPAWN_PILOT_JUMPED;
            if (f == 60)
                b->bodyFlag |= GM_BOSS_FINAL_PILOT_IN;
            shiftSeen = shiftSeen || p->camTargetX == 56;
            if (hatchAt < 0 && (s->spawnFlag & GM_BOSS_FINAL_SPAWN_HATCH_CLOSED))
                hatchAt = f;
            if (risenAt < 0 && (s->spawnFlag & GM_BOSS_FINAL_SPAWN_RISEN)) {
                risenAt = f;
                s->spawnFlag |= GM_BOSS_FINAL_SPAWN_COVER_SUNK;
            }
        });
        const int n = runUntil([&] { return b->state == GM_BOSS_FINAL_STATE_WALK; }, 600);
        ASSERT_GE(n, 0) << "wide " << wide;
        EXPECT_EQ(2, b->choice);
        EXPECT_EQ(o->pos.x - 128 * kPx, s->freezeX);
        EXPECT_EQ(1.0f, b->hatchT);
        EXPECT_GT(hatchAt, 60);
        // The rise: 104 px at 2 px a frame after 30 frames.
        EXPECT_EQ(hatchAt + 30 + 52, risenAt);
        EXPECT_LE(o->pos.y, b->baseY);
        EXPECT_EQ(0, o->pos.z);
        EXPECT_FALSE(b->bodyFlag & GM_BOSS_FINAL_NO_TARGET);
        EXPECT_EQ(1, cueCount("FinalBoss01"));
        // The boarding shift only on a narrow window; the offsets are back.
        EXPECT_EQ(!wide, shiftSeen) << "wide " << wide;
        EXPECT_EQ(7, p->camTargetX);
        EXPECT_EQ(-3, p->camTargetY);
        EXPECT_FALSE(s->spawnFlag & GM_BOSS_FINAL_SPAWN_CAM_SAVED);
    }
}
// On a narrow window (0) the boarding shifts the camera offsets; on a wide
// one (1) it leaves them.
INSTANTIATE_TEST_SUITE_P(Window, BossFinalOpening, testing::Values(0, 1));

// From a forced defeat to the act clear, with the frame counts of each step.
TEST_F(BossFinalTest, TheEndingRunsFromTheDefeatToTheActClear) {
    build();
    GM_PLY_WORK* p = player();
    p->obj.moveFlags &= ~GM_MOVE_ON_GROUND;
    GM_BOSS_FINAL_SPAWNER_WORK* s = spawner();
    linked(s);
    gmMainWork.mapColl.width = 60;  // 3840 px
    gmMainWork.mapColl.pixelWidth = 3840;
    s->spawnFlag |= GM_BOSS_FINAL_SPAWN_LANDED | GM_BOSS_FINAL_SPAWN_PLAYER_IN |
                    GM_BOSS_FINAL_SPAWN_HATCH_CLOSED | GM_BOSS_FINAL_SPAWN_LAST_TOP;
    runFrames(4);  // entry, fight start, last attack
    EXPECT_TRUE(s->spawnFlag & GM_BOSS_FINAL_SPAWN_ZOOM);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_TIMER_ON);
    s->spawnFlag |= GM_BOSS_FINAL_SPAWN_DEFEATED | GM_BOSS_FINAL_SPAWN_ALARM;
    run();
    EXPECT_FALSE(s->spawnFlag & GM_BOSS_FINAL_SPAWN_ZOOM);
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_TIMER_ON);
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_GOAL_PASSED);

    // 120 frames to the edge scroller, which opens the right limit to the
    // map's width; then the walk-off at most 120 frames later. The view over
    // the arena, as in the act: the scroller, which has no place of its
    // own, is not ended by the view's range check.
    gmObjSys.flags |= GM_SYS_RANGE_CHECK;
    gmObjSys.camPos.x = (1200 - 320) * kPx;
    gmObjSys.camPos.y = (100 - 240) * kPx;
    gmObjSys.rangeW = 640;
    gmObjSys.rangeH = 480;
    const int32_t right = gmMainWork.mapColl.right;
    EXPECT_EQ(120, runUntil([&] { return gmMainWork.mapColl.right != right; }, 200));
    EXPECT_EQ(right + 1, gmMainWork.mapColl.right);
    EXPECT_GE(runUntil([&] { return gmMainWork.mapColl.right == 3840; }, 400), 0);
    EXPECT_TRUE(p->plyFlags & GM_PLY_FLAG_GOAL_LOCK);  // walked off long since
    EXPECT_EQ(3840 * kPx, p->scriptTargetX);

    // The ending effects wait for the fall; 240 frames later the white-out
    // starts, 300 frames to opaque white, the alarm ends, then its end.
    runFrames(10);
    EXPECT_EQ(nullptr, s->whiteOut);
    s->spawnFlag |= GM_BOSS_FINAL_SPAWN_FALLEN;
    run();
    EXPECT_EQ(p->obj.pos.x, s->endEmitter[0].anchor->pos.x);
    EXPECT_EQ(-800 * kPx, s->endEmitter[0].ofsX);  // -1.25 x 640
    EXPECT_EQ(-832 * kPx, s->endEmitter[1].ofsX);
    EXPECT_EQ(240, runUntil([&] { return s->whiteOut != nullptr; }, 400));
    // The emitters drifted to -0.25 x 640 - 8 and - 40.
    EXPECT_EQ(-168 * kPx, s->endEmitter[0].ofsX);
    EXPECT_EQ(-200 * kPx, s->endEmitter[1].ofsX);
    const int white = runUntil([&] { return !(s->spawnFlag & GM_BOSS_FINAL_SPAWN_ALARM); }, 400);
    EXPECT_EQ(300, white);
    EXPECT_EQ(1, runUntil([&] { return s->spawnFlag & GM_BOSS_FINAL_SPAWN_WHITE_DONE; }, 10));
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_ACT_CLEARED);
    EXPECT_EQ(61, runUntil([&] { return gmMainWork.flags & GM_MAIN_ACT_CLEARED; }, 100));
    EXPECT_EQ(nullptr, s->spawnerStep);
}

// On the final zone's act: the spawner where the act places it, the body
// falling onto the sample floor, landing and waiting for its pilot.
TEST_F(BossFinalTest, InTheActTheBodyFallsLandsAndWaitsForThePilot) {
    CollWorld world(dkCollSampleTiles(), dkSampleActGrid(0), dkSampleActGrid(1));
    objSetTerrainHooks(
        GM_OBJ_TERRAIN_HOOKS{gmMapObjectCollide, gmMapCommitCollisionList, gmMapForgetCollInfo});
    gmObjSys.flags |= GM_SYS_TERRAIN;
    gmObjSys.hookCollide = [](GM_OBJ_WORK* obj) {
        obj->rideObj = nullptr;
        obj->sideObj = nullptr;
        objCollideStep(obj);
    };
    DkMapObjects objects;
    ASSERT_TRUE(dkActObjects("bossfinal", &objects));
    const DkMapEvent* at = nullptr;
    for (const DkMapEvent& e : objects.events)
        at = e.type == GM_BOSS_FINAL_TYPE_SPAWNER ? &e : at;
    ASSERT_NE(nullptr, at);
    build();
    GM_BOSS_FINAL_SPAWNER_WORK* s = spawner(at->x, at->y);
    GM_BOSS_FINAL_BODY_WORK* b = linked(s);
    ASSERT_NE(nullptr, b);
    ASSERT_GE(runUntil([&] { return (s->spawnFlag & GM_BOSS_FINAL_SPAWN_LANDED) != 0; }, 200), 0);
    // The feet on the floor's top (y 384), the body sunk 104 px for the rise.
    EXPECT_NEAR(384.0, double(b->baseY) / kPx, 3.0);
    EXPECT_EQ(b->baseY + 104 * kPx, b->com.obj.pos.y);
    EXPECT_EQ(b->com.obj.pos.x - 128 * kPx, s->freezeX);
    runFrames(60);
    EXPECT_EQ(GM_BOSS_FINAL_STATE_OPENING, b->state);
    EXPECT_FALSE(s->spawnFlag & GM_BOSS_FINAL_SPAWN_HATCH_CLOSED);  // no pilot boarded
    objSetTerrainHooks(GM_OBJ_TERRAIN_HOOKS{});
}
