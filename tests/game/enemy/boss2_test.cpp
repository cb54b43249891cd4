// The zone-2 boss: the routes, eased moves and turns, swing, mash and grab
// condition as tables; its data from datakit's archive; the fight in stage 7
// on the boss fixture from the arrival to the escape, and stage 16's
// differences.
#include <cmath>
#include <memory>

#include "game/enemy/gm_boss.h"
#include "game/enemy/gm_boss1.h"
#include "game/enemy/gm_boss2.h"
#include "game/include/gm_main_work.h"
#include "tests/game/enemy/boss_fixture.h"
#include "tools/datakit/dk_boss2.h"

namespace {

constexpr FX32 kPx = kBossPx;

// A body work outside the object system, for the movement pieces.
struct LooseBody {
    std::unique_ptr<GM_BOSS2_BODY_WORK> work = std::make_unique<GM_BOSS2_BODY_WORK>();
    GM_BOSS2_BODY_WORK* operator->() { return work.get(); }
    GM_BOSS2_BODY_WORK* get() { return work.get(); }
    GM_OBJ_WORK& obj() { return work->com.obj; }
};

}  // namespace

TEST(Boss2Moves, RoutesChainFromTheEndOfSetZeroRowZero) {
    // Every row of a set starts at its set's point; every row ends where a
    // set starts.
    for (int s = 0; s < GM_BOSS2_ROUTE_SETS; ++s)
        for (int r = 0; r < GM_BOSS2_ROUTE_ROWS; ++r) {
            const GM_BOSS2_POINT& start = gmBoss2Route[s][r][0];
            EXPECT_EQ(gmBoss2Route[s][0][0].x, start.x);
            EXPECT_EQ(gmBoss2Route[s][0][0].y, start.y);
            const GM_BOSS2_POINT& end = gmBoss2Route[s][r][6];
            bool chains = false;
            for (int t = 0; t < GM_BOSS2_ROUTE_SETS; ++t)
                chains = chains ||
                         (gmBoss2Route[t][0][0].x == end.x && gmBoss2Route[t][0][0].y == end.y);
            EXPECT_TRUE(chains) << s << "," << r;
            const bool short5 = (s == 0 || s == 1) && r == 2;
            EXPECT_EQ(short5 ? 5 : 6, gmBoss2LastWaypoint(s, r)) << s << "," << r;
        }
    // The first choice: the end of set 0 row 0 is (0, 2), set 2's start;
    // then each next set starts at the row's end; rows from the seed.
    LooseBody b;
    gmRandSeed = 1;
    gmBoss2ChooseRoute(b.get());
    EXPECT_EQ(2, b->routeSet);
    EXPECT_EQ(1, b->waypoint);
    uint32_t seed = 1u * 1663525u + 1013904223u;
    EXPECT_EQ(static_cast<int32_t>((seed >> 16) % 3), b->routeRow);
    for (int i = 0; i < 20; ++i) {
        const GM_BOSS2_POINT end = gmBoss2Route[b->routeSet][b->routeRow][6];
        gmBoss2ChooseRoute(b.get());
        seed = seed * 1663525u + 1013904223u;
        EXPECT_EQ(end.x, gmBoss2Route[b->routeSet][0][0].x);
        EXPECT_EQ(end.y, gmBoss2Route[b->routeSet][0][0].y);
        EXPECT_EQ(static_cast<int32_t>((seed >> 16) % 3), b->routeRow);
    }
}

TEST(Boss2Moves, EasedMovesAndTurnsFollowTheHalfCosine) {
    LooseBody b;
    b.obj().pos = GM_OBJ_VEC{100 * kPx, 50 * kPx, 0};
    gmBoss2EaseToX(b.get(), 220 * kPx);
    // 120 px at 1.2 px a frame.
    EXPECT_FLOAT_EQ(100.0f, b->easeLen);
    struct Row {
        int frame;
        FX32 x;
    };
    std::vector<FX32> xs;
    for (int f = 1; f <= 100; ++f) {
        const int32_t left = gmBoss2EaseStep(b.get());
        xs.push_back(b.obj().pos.x);
        EXPECT_EQ(f < 100 ? 100 - f : 0, left) << f;
        EXPECT_EQ(50 * kPx, b.obj().pos.y);
    }
    // Halfway at frame 50, slow at the ends, exactly there at 100.
    EXPECT_NEAR(160 * kPx, xs[49], kPx / 8);
    EXPECT_LT(xs[1] - xs[0], xs[50] - xs[49]);
    EXPECT_EQ(220 * kPx, xs[99]);
    // A move of less than a frame's step still takes one frame.
    gmBoss2EaseToX(b.get(), 220 * kPx + 100);
    EXPECT_FLOAT_EQ(1.0f, b->easeLen);

    struct Turn {
        uint16_t from, to;
        int positive;
        int32_t delta;
    };
    for (const Turn& t : {Turn{0x2AAA, 0xD555, 0, -0x5555}, Turn{0xD555, 0x2AAA, 1, 0x5555},
                          Turn{0xD555, 0x2AAA, 0, 0x5555 - 0x10000}}) {
        b->targetYaw = t.from;
        gmBoss2TurnStart(b.get(), t.to, 60, t.positive);
        EXPECT_EQ(t.delta, b->turnDelta);
        EXPECT_EQ(59, gmBoss2TurnStep(b.get()));
        for (int f = 2; f < 30; ++f)
            gmBoss2TurnStep(b.get());
        gmBoss2TurnStep(b.get());  // frame 30: half the turn
        EXPECT_NEAR(static_cast<uint16_t>(t.from + t.delta / 2), b->targetYaw, 2);
        for (int f = 31; f < 60; ++f)
            gmBoss2TurnStep(b.get());
        EXPECT_EQ(0, gmBoss2TurnStep(b.get()));
        EXPECT_EQ(t.to, b->targetYaw);
        EXPECT_EQ(0, gmBoss2TurnStep(b.get()));  // a finished turn keeps its end
        EXPECT_EQ(t.to, b->targetYaw);
    }
    // A turn of no frames changes nothing.
    b->turnLen = 0.0f;
    b->targetYaw = 0x1234;
    EXPECT_EQ(0, gmBoss2TurnStep(b.get()));
    EXPECT_EQ(0x1234, b->targetYaw);
}

TEST(Boss2Moves, TheSwingReachesSixDegreesBothWaysAndStopsAfterTwoPasses) {
    LooseBody b;
    b->swingSpeed = 2;
    std::vector<int32_t> angles;
    for (int f = 0; f < 40 && (f == 0 || b->swingSpeed != 0); ++f) {
        gmBoss2SwingStep(b.get());
        angles.push_back(b->swingAngle);
    }
    const std::vector<int32_t> want = {2, 4, 6, 4, 2, 0, -2, -4, -6, -4, -2, 0};
    EXPECT_EQ(want, angles);
    EXPECT_EQ(0, b->swingSpeed);
    EXPECT_EQ(0u, b->swingPasses);
}

TEST(Boss2Moves, TenPressesFreeAHeldPlayerAndTheGrabWantsEightPixels) {
    GM_PLY_WORK player{};
    gmMainWork.player = &player.obj;
    LooseBody b;
    // Two buttons of the mask and one outside it per frame.
    player.keyPressed = 0x1001 | 0x0100;
    for (int i = 0; i < 4; ++i)
        gmBoss2MashStep(b.get());
    EXPECT_EQ(8, b->mashCount);
    EXPECT_EQ(2, b->swingSpeed);
    player.keyPressed = 0x8000;
    gmBoss2MashStep(b.get());
    EXPECT_EQ(9, b->mashCount);  // not yet free: it takes more than 9
    gmBoss2MashStep(b.get());
    EXPECT_EQ(10, b->mashCount);
    player.keyPressed = 0;
    gmBoss2MashStep(b.get());
    EXPECT_EQ(10, b->mashCount);

    struct Case {
        int32_t dx, dy;
        uint32_t flag;
        int grab;
    };
    for (const Case& c :
         {Case{8, 10, 0, 1}, Case{-8, 0, 0, 1}, Case{9, 10, 0, 0}, Case{-9, 10, 0, 0},
          Case{0, -1, 0, 0}, Case{0, 10, GM_BOSS2_PASS_USED, 0}}) {
        b.obj().pos = GM_OBJ_VEC{500 * kPx, 100 * kPx, 0};
        player.obj.pos = GM_OBJ_VEC{(500 + c.dx) * kPx, (100 + c.dy) * kPx, 0};
        b->bodyFlag = c.flag;
        EXPECT_EQ(c.grab, gmBoss2CanGrab(b.get())) << c.dx << "," << c.dy;
    }
    gmMainWork.player = nullptr;
}

// ---- on the fixture ----

class Boss2Test : public BossFixture {
protected:
    void SetUp() override {
        BossFixture::SetUp();
        if (HasFatalFailure())
            return;
        stage(7);
        loadBossArchive(dkWriteBoss2Archive());
    }
    void build() { buildBoss(gmBoss2Build, gmBoss2Flush); }
    GM_BOSS2_SPAWNER_WORK* spawner(int32_t x = 1192, int32_t y = 200) {
        GM_OBJ_WORK* o = gmBoss2SpawnerCreate(record(GM_BOSS2_TYPE_SPAWNER), x * kPx, y * kPx, 0);
        return reinterpret_cast<GM_BOSS2_SPAWNER_WORK*>(o);
    }
    static GM_BOSS2_BODY_WORK* body(GM_BOSS2_SPAWNER_WORK* s) {
        return reinterpret_cast<GM_BOSS2_BODY_WORK*>(s->bodyObj);
    }
};

TEST_F(Boss2Test, BuildFillsTheSlotsAndRegistersEightSetsFlushGivesEverythingBack) {
    build();
    ASSERT_NE(nullptr, gmBoss2ModelSet);
    EXPECT_EQ(3, gmBoss2ModelCount);
    for (int32_t slot = 787; slot <= 794; ++slot) {
        EXPECT_NE(nullptr, objResSlotAt(slot)->data) << slot;
        EXPECT_EQ(GM_RES_ARCHIVE_OWNED | 1, objResSlotAt(slot)->refs) << slot;
    }
    for (int32_t slot = 795; slot <= 797; ++slot)
        EXPECT_EQ(nullptr, objResSlotAt(slot)->data) << slot;
    // Six records of the effect textures, two of the route model.
    for (int32_t slot : {798, 799})
        EXPECT_EQ(6, objResSlotAt(slot)->refs & GM_RES_REF_MASK) << slot;
    for (int32_t slot : {800, 801, 802, 803}) {
        EXPECT_NE(nullptr, objResSlotAt(slot)->data) << slot;
        EXPECT_EQ(2, objResSlotAt(slot)->refs & GM_RES_REF_MASK) << slot;
    }

    // The route effects fill their slots from the archive.
    for (int32_t slot = 795; slot <= 797; ++slot) {
        GM_RES_SLOT* s = objResSlotAt(slot);
        objResGetByIndex(gmStageFiles.bossArchive, s, 11 + (slot - 795));
        ASSERT_NE(nullptr, s->data) << slot;
    }
    gmBoss2Flush();
    flush_ = nullptr;
    EXPECT_EQ(nullptr, gmBoss2ModelSet);
    for (int32_t slot = 787; slot <= 797; ++slot)
        EXPECT_EQ(nullptr, objResSlotAt(slot)->data) << slot;
    EXPECT_GT(gmModelQueue.count, 0);  // the set's release is queued
    for (int i = 0; i < 50 && !gmEffStepBossFileSetRelease(); ++i)
        frame();
    for (int32_t slot = 798; slot <= 803; ++slot)
        EXPECT_EQ(nullptr, objResSlotAt(slot)->data) << slot;
}

TEST_F(Boss2Test, AnArchiveThatIsNotKybMakesNoBossAndTheSpawnerSaysSoOnce) {
    loadBossArchive(DkBytes(256, 0x5A));
    testing::internal::CaptureStderr();
    build();
    GM_BOSS2_SPAWNER_WORK* s = spawner();
    runFrames(3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(nullptr, gmBoss2ModelSet);
    for (int32_t slot = 787; slot <= 803; ++slot)
        EXPECT_EQ(nullptr, objResSlotAt(slot)->data) << slot;
    EXPECT_EQ(nullptr, s->bodyObj);
    EXPECT_EQ(0, s->childCount);
    size_t lines = 0;
    for (size_t at = err.find("gmBoss2: the boss's model set"); at != std::string::npos;
         at = err.find("gmBoss2: the boss's model set", at + 1))
        ++lines;
    EXPECT_EQ(1u, lines) << err;
}

TEST_F(Boss2Test, IsBodyMovingOnlyForTheDashingBody) {
    build();
    GM_BOSS2_SPAWNER_WORK* s = spawner();
    run();
    ASSERT_NE(nullptr, s->bodyObj);
    EXPECT_EQ(0, gmBoss2IsBodyMoving(s->bodyObj));
    s->bodyObj->userFlags |= GM_BOSS2_USER_DASHING;
    EXPECT_EQ(1, gmBoss2IsBodyMoving(s->bodyObj));
    GM_OBJ_WORK* rider = body(s)->animObj[1];
    ASSERT_NE(nullptr, rider);
    rider->userFlags |= 1;
    EXPECT_EQ(0, gmBoss2IsBodyMoving(rider));
    EXPECT_EQ(0, gmBoss2IsBodyMoving(&s->com.obj));
    EXPECT_EQ(0, gmBoss2IsBodyMoving(nullptr));
}
