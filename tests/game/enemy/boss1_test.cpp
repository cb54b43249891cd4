// The zone-1 boss: its data from datakit's archive, the movement pieces as
// tables, and the fight on the boss fixture from the arrival to the flight.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "game/enemy/gm_boss1.h"
#include "game/include/gm_main_work.h"
#include "tests/game/enemy/boss_fixture.h"
#include "tests/game/stage/golden_trace.h"
#include "tools/datakit/dk_boss1.h"

namespace {

constexpr FX32 kPx = kBossPx;

// A body work outside the object system, for the movement pieces.
struct LooseBody {
    std::unique_ptr<GM_BOSS1_BODY_WORK> work = std::make_unique<GM_BOSS1_BODY_WORK>();
    GM_BOSS1_BODY_WORK* operator->() { return work.get(); }
    GM_BOSS1_BODY_WORK* get() { return work.get(); }
    GM_OBJ_WORK& obj() { return work->com.obj; }
};

void limits(int32_t left, int32_t right) {
    gmMainWork.mapColl.left = left;
    gmMainWork.mapColl.right = right;
    gmMainWork.mapColl.pixelWidth = right + 1000;
}

// The object's movement step as the body's post-state routine runs it.
void move(GM_OBJ_WORK& o) {
    o.pos.x += o.vel.x;
    o.pos.y += o.vel.y;
    o.vel.x += o.accel.x;
    o.vel.y += o.accel.y;
}

}  // namespace

TEST(Boss1Moves, TurnsEndExactlyOnTheirTargetTheShortWayThroughTheFront) {
    struct Case {
        uint16_t from, to;
        int positive;
        int32_t frames;
        int32_t delta;
    };
    const Case cases[] = {
        {0x2AAA, 0xD555, 0, 40, -0x5555},  // toward the left, through 0
        {0xD555, 0x2AAA, 1, 40, 0x5555},   // toward the right, through 0
        {0x3FFF, 0xBFFF, 0, 30, -0x8000},  // a half turn the other way round
        {0xBFFF, 0x3FFF, 1, 90, 0x8000},
        // A negative turn to the yaw it has is none, and one just past it
        // takes the short way: never (nearly) a full spin.
        {0x2AAA, 0x2AAA, 0, 90, 0},
        {0x2AAA, 0x2BAA, 0, 30, 0x100},
    };
    for (const Case& c : cases) {
        LooseBody b;
        b->targetYaw = c.from;
        gmBoss1TurnStart(b.get(), c.to, c.frames, c.positive);
        EXPECT_EQ(c.delta, b->turnDelta);
        EXPECT_EQ(static_cast<int32_t>(180.0f / c.frames * 182.04443f), b->turnStep);
        int steps = 0;
        bool crossedZero = false;
        int32_t last = c.from;
        while (!gmBoss1TurnStep(b.get()) && steps < 200) {
            ++steps;
            // Monotonic in the turn's direction.
            const int32_t now = c.from + b->turnProgress;
            EXPECT_TRUE(c.delta > 0 ? now >= last : now <= last) << std::hex << c.from;
            last = now;
            if (b->targetYaw < 0x2000 || b->targetYaw > 0xE000)
                crossedZero = true;
        }
        EXPECT_EQ(c.to, b->targetYaw) << std::hex << c.from << " to " << c.to;
        EXPECT_EQ(0x7FFF, b->turnPhase);
        // The phase passes 0x7FFE on the step the arithmetic gives.
        EXPECT_EQ(0x7FFE / b->turnStep + 1, steps + 1);
        if ((c.from == 0x2AAA && c.to == 0xD555) || (c.from == 0xD555 && c.to == 0x2AAA)) {
            EXPECT_TRUE(crossedZero);
        }
    }
}

TEST(Boss1Moves, TheDashRunsBetweenTheStationsOnACosineEase) {
    limits(1000, 1384);
    const FX32 from = (1000 + 144) * kPx;
    const FX32 to = (1000 + 240) * kPx;
    struct Row {
        int32_t countBefore;
        float expectedPx;  // x after the step, from the station
        float tolerance;
    };
    const Row rows[] = {{0, 0.0f, 1.5f}, {27, 48.0f, 1.0f}, {55, 96.0f, 0.1f}};
    for (const Row& r : rows) {
        LooseBody b;
        b.obj().pos.x = from;
        b->dashLen = 56;
        b->dashCount = r.countBefore;
        EXPECT_EQ(0, gmBoss1StationStep(b.get()));
        EXPECT_EQ(r.countBefore + 1, b->dashCount);
        EXPECT_NEAR(r.expectedPx, static_cast<float>(b.obj().pos.x - from) / kPx, r.tolerance)
            << "count " << b->dashCount;
        if (b->dashCount == 56) {
            EXPECT_EQ(1, gmBoss1StationStep(b.get()));
            EXPECT_EQ(to, b.obj().pos.x);
        }
    }
    // Facing left it runs back from the far station.
    LooseBody b;
    b.obj().dispFlags |= GM_DISP_MIRROR_X;
    b->dashLen = 56;
    while (!gmBoss1StationStep(b.get())) {
    }
    EXPECT_EQ(from, b.obj().pos.x);
}

TEST(Boss1Moves, TheSwayRearsBackThirtyTwoPixelsAndReturnsIn72Frames) {
    limits(1000, 1384);
    for (const bool left : {false, true}) {
        LooseBody b;
        if (left)
            b.obj().dispFlags |= GM_DISP_MIRROR_X;
        gmBoss1SwayStart(b.get());
        const FX32 base = (1000 + (left ? 240 : 144)) * kPx;
        EXPECT_EQ(base, b->swayBase);
        EXPECT_EQ(455, b->swayStep);
        FX32 peak = 0;
        int steps = 0;
        while (!gmBoss1SwayStep(b.get())) {
            ++steps;
            const FX32 away = left ? b.obj().pos.x - base : base - b.obj().pos.x;
            EXPECT_GE(away, 0);
            peak = away > peak ? away : peak;
        }
        EXPECT_EQ(72, steps);
        EXPECT_EQ(base, b.obj().pos.x);
        EXPECT_EQ(4095 * 32, peak);  // trunc(sin(0x4000 - 4) x 4096) x 32
    }
}

TEST(Boss1Moves, TheLungeArrivesOnTheSlamPointAndTheArcOnItsTarget) {
    limits(1000, 1384);
    gsGameStatus.stageId = 3;
    for (const bool left : {false, true}) {
        LooseBody b;
        b.obj().pos = GM_OBJ_VEC{(1000 + (left ? 256 : 128)) * kPx, 174 * kPx, 0};
        if (left)
            b.obj().dispFlags |= GM_DISP_MIRROR_X;
        gmBoss1LungeStart(b.get());
        EXPECT_EQ((1000 + (left ? 176 : 208)) * kPx, b->slamPoint.x);
        EXPECT_EQ(226 * kPx, b->slamPoint.y);
        EXPECT_EQ((b->slamPoint.x - b.obj().pos.x) / 39 / 32, b.obj().accel.x);
        int frames = 0;
        do {
            move(b.obj());
            ++frames;
        } while (!gmBoss1LungeStep(b.get()) && frames < 200);
        EXPECT_LT(frames, 60);
        EXPECT_EQ(b->slamPoint.x, b.obj().pos.x);
        EXPECT_EQ(b->slamPoint.y, b.obj().pos.y);
        EXPECT_EQ(0, b.obj().vel.x);
        EXPECT_EQ(0, b.obj().accel.y);
    }
    struct ArcRow {
        int32_t phaseBefore;
        float fraction;  // of the way
        int done;
    };
    const ArcRow arcs[] = {{0, 0.0f, 0}, {0x3FFF - 546, 0.5f, 0}, {0x7FFF - 546, 1.0f, 1}};
    for (const ArcRow& a : arcs) {
        LooseBody b;
        b->arcFrom = GM_OBJ_VEC{1208 * kPx, 226 * kPx, 0};
        b->arcTo = GM_OBJ_VEC{1256 * kPx, 174 * kPx, 0};
        b->arcPhase = a.phaseBefore;
        EXPECT_EQ(a.done, gmBoss1ArcStep(b.get()));
        EXPECT_NEAR(1208.0f + 48.0f * a.fraction, static_cast<float>(b.obj().pos.x) / kPx, 0.05f);
        EXPECT_NEAR(226.0f - 52.0f * a.fraction, static_cast<float>(b.obj().pos.y) / kPx, 0.05f);
    }
}

TEST(Boss1Moves, TheFleeIsCappedRightAndUpFromEitherFacing) {
    limits(1000, 1384);
    for (const FX32 vx : {0x1400, -0x1400}) {
        LooseBody b;
        b.obj().pos = GM_OBJ_VEC{1300 * kPx, 170 * kPx, 0};
        b.obj().vel.x = vx;
        b.obj().accel = GM_OBJ_VEC{vx > 0 ? 0x199 : -0x199, -0x66, 0};
        EXPECT_EQ(0, gmBoss1FleeStep(b.get()));
        EXPECT_EQ(0x1333, b.obj().vel.x);
        EXPECT_EQ(-0x4CC, b.obj().vel.y);
        EXPECT_EQ(0, b.obj().accel.x);
        EXPECT_EQ(0, b.obj().accel.y);
    }
    LooseBody b;
    b.obj().pos = GM_OBJ_VEC{(1384 + 1000 + 64) * kPx, 170 * kPx, 0};
    b.obj().vel.x = 0x1333;
    EXPECT_EQ(1, gmBoss1FleeStep(b.get()));
    EXPECT_EQ(0, b.obj().vel.x);
}

// ---- on the fixture ----

class Boss1Test : public BossFixture {
protected:
    void SetUp() override {
        BossFixture::SetUp();
        if (HasFatalFailure())
            return;
        stage(3);
        loadBossArchive(dkWriteBoss1Archive());
    }
    void build() { buildBoss(gmBoss1Build, gmBoss1Flush); }
    GM_BOSS1_SPAWNER_WORK* spawner(int32_t x = 1300, int32_t y = 100) {
        GM_OBJ_WORK* o = gmBoss1SpawnerCreate(record(GM_BOSS1_TYPE_SPAWNER), x * kPx, y * kPx, 0);
        return reinterpret_cast<GM_BOSS1_SPAWNER_WORK*>(o);
    }
    static GM_BOSS1_BODY_WORK* body(GM_BOSS1_SPAWNER_WORK* s) {
        return reinterpret_cast<GM_BOSS1_BODY_WORK*>(s->bodyObj);
    }
};

TEST_F(Boss1Test, BuildFillsTheSlotsAndRegistersTheEffectModelsFlushGivesThemBack) {
    build();
    ASSERT_NE(nullptr, gmBoss1ModelSet);
    EXPECT_EQ(3, gmBoss1ModelCount);
    for (int32_t slot = 779; slot <= 784; ++slot) {
        EXPECT_NE(nullptr, objResSlotAt(slot)->data) << slot;
        EXPECT_EQ(GM_RES_ARCHIVE_OWNED | 1, objResSlotAt(slot)->refs) << slot;
    }
    // Three records of the same archive: one fill and two references.
    EXPECT_NE(nullptr, objResSlotAt(785)->data);
    EXPECT_EQ(3, objResSlotAt(785)->refs & GM_RES_REF_MASK);
    EXPECT_NE(nullptr, objResSlotAt(786)->data);
    EXPECT_EQ(3, objResSlotAt(786)->refs & GM_RES_REF_MASK);

    gmBoss1Flush();
    flush_ = nullptr;
    EXPECT_EQ(nullptr, gmBoss1ModelSet);
    EXPECT_EQ(0, gmBoss1ModelCount);
    for (int32_t slot = 779; slot <= 784; ++slot)
        EXPECT_EQ(nullptr, objResSlotAt(slot)->data) << slot;
    EXPECT_GT(gmModelQueue.count, 0);  // the set's release is queued
    for (int i = 0; i < 50 && !gmEffStepBossFileSetRelease(); ++i)
        frame();
    EXPECT_EQ(nullptr, objResSlotAt(785)->data);
    EXPECT_EQ(nullptr, objResSlotAt(786)->data);
}

TEST_F(Boss1Test, AnArchiveThatIsNotKybMakesNoBossAndTheSpawnerSaysSoOnce) {
    loadBossArchive(DkBytes(256, 0x5A));
    testing::internal::CaptureStderr();
    build();
    GM_BOSS1_SPAWNER_WORK* s = spawner();
    runFrames(3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(nullptr, gmBoss1ModelSet);
    for (int32_t slot = 779; slot <= 786; ++slot)
        EXPECT_EQ(nullptr, objResSlotAt(slot)->data) << slot;
    EXPECT_EQ(nullptr, s->bodyObj);
    EXPECT_EQ(0, s->childCount);
    size_t lines = 0;
    for (size_t at = err.find("gmBoss1: the boss's model set"); at != std::string::npos;
         at = err.find("gmBoss1: the boss's model set", at + 1))
        ++lines;
    EXPECT_EQ(1u, lines) << err;
}

TEST_F(Boss1Test, ATableOf786EntriesLeavesTheMissingSlotUnfilled) {
    objResTableFree();
    objResTableCreate(786);
    build();
    for (int32_t slot = 779; slot <= 784; ++slot)
        EXPECT_NE(nullptr, objResSlotAt(slot)->data) << slot;
    EXPECT_EQ(nullptr, objResSlotAt(786));
    EXPECT_NE(nullptr, gmBoss1ModelSet);
}

TEST_F(Boss1Test, TheFinalStageWaitsForRowZeroAndFightsWithHalfTheLife) {
    stage(16);
    build();
    GM_BOSS1_SPAWNER_WORK* s = spawner();
    EXPECT_EQ(4, s->bossLife);
    for (BossRow row : {BossRow::None, BossRow::Loading, BossRow::Releasing}) {
        bossRow(row);
        runFrames(2);
        EXPECT_EQ(0, s->childCount);
    }
    bossRow(BossRow::Loaded, 1);
    runFrames(2);
    EXPECT_EQ(0, s->childCount);
    bossRow(BossRow::Loaded, 0);
    run();
    EXPECT_EQ(3, s->childCount);
    ASSERT_NE(nullptr, body(s));
    EXPECT_EQ((3396) * kPx, s->bodyObj->pos.y);
    EXPECT_EQ((174 + 3456) * kPx, body(s)->hoverY);
}

// The fight in stage 3: the body arrives, shows itself, dashes, lunges and
// slams, takes eight hits, explodes, breaks its weapon and flies off.
TEST_F(Boss1Test, TheFightRunsFromTheArrivalToTheFlight) {
    build();
    player();
    gmMainWork.bossRow = 0;
    GM_BOSS1_SPAWNER_WORK* s = spawner(1300);
    run();
    ASSERT_NE(nullptr, s->bodyObj);
    GM_BOSS1_BODY_WORK* b = body(s);
    EXPECT_EQ(3, s->childCount);
    EXPECT_NE(nullptr, b->animObj[1]);
    EXPECT_NE(nullptr, b->animObj[2]);
    run();
    EXPECT_TRUE(s->spawnFlag & GM_BOSS1_SPAWN_LINKED);
    runFrames(2);
    EXPECT_EQ(1, b->state);
    GM_OBJ_WORK* weapon = b->animObj[1];
    // The state changes, kept as a golden trace.
    std::string trace;
    int lastState = b->state;
    watch([&](int f) {
        if (!gmBoss1IsLive(s->bodyObj) || b->state == lastState)
            return;
        char line[160];
        std::snprintf(line, sizeof line, "%d: state %d -> %d, life %d, at (%d, %d), children %d\n",
                      f, lastState, b->state, s->bossLife, s->bodyObj->pos.x / kPx,
                      s->bodyObj->pos.y / kPx, s->childCount);
        trace += line;
        lastState = b->state;
    });

    // Nothing moves before the limits have started and ended their move.
    runFrames(20);
    EXPECT_EQ(-60 * kPx, s->bodyObj->pos.y);
    scrollLimitsMove(true);
    runFrames(5);
    EXPECT_EQ(-60 * kPx, s->bodyObj->pos.y);
    scrollLimitsMove(false);
    // The descent at 1 px a frame to 174 px, the slide to left + 192.
    std::vector<int32_t> ys;
    watch([&](int) {
        if (b->state == 1)
            ys.push_back(s->bodyObj->pos.y);
    });
    const int start = frameNo();
    EXPECT_GE(runUntil([&] { return b->state == 2; }, 2000), 0);
    const int arrival = frameNo() - start;
    for (size_t i = 1; i < ys.size(); ++i)
        EXPECT_LE(ys[i] - ys[i - 1], kPx);
    EXPECT_EQ(174 * kPx, s->bodyObj->pos.y);
    EXPECT_EQ(1192 * kPx, s->bodyObj->pos.x);
    // 234 frames down, 108 left, 10 still (a frame or two for the hand-overs).
    EXPECT_NEAR(234 + 108 + 10, arrival, 4);
    EXPECT_TRUE(weapon->objFlags & GM_OBJ_NO_HIT_RECTS);
    EXPECT_FALSE(weapon->dispFlags & GM_DISP_HIDDEN);
    EXPECT_EQ(1, cueCount("Boss1_01"));

    // The weapon's box becomes dangerous 95 frames into state 2.
    const int display = frameNo();
    EXPECT_GE(runUntil([&] { return !(b->bodyFlag & GM_BOSS1_WEAPON_NO_HIT); }, 200), 0);
    EXPECT_EQ(95, frameNo() - display);
    EXPECT_GE(runUntil([&] { return b->state == 4; }, 2000), 0);

    // Hits: whenever the body can be hurt, the player's box is brought onto
    // it; at most one life per 10 frames.
    std::vector<int> lifeFrames;
    int32_t lastLife = s->bossLife;
    watch([&](int f) {
        if (s->bossLife != lastLife) {
            lifeFrames.push_back(f);
            lastLife = s->bossLife;
        }
    });
    int slams = 0;
    int32_t before = s->childCount;
    bool areaSeen = false;
    watch([&](int) {
        if (s->childCount - before == 3)
            ++slams;
        before = s->childCount;
        areaSeen = areaSeen || findByType(333) != nullptr;
    });
    std::vector<int> frames;
    for (int f = frameNo() + 1; f < frameNo() + 3000; ++f)
        frames.push_back(f);
    hitAt(frames, [&]() -> GM_HIT_RECT* {
        // Five hits in the first phase (life below 4 turns it); in the
        // second touches during the lunges and hits after the slams.
        if (!gmBoss1IsLive(s->bodyObj) || b->state >= 7 || (b->state < 5 && s->bossLife <= 3))
            return nullptr;
        if (b->state == 5 && slams == 0 && !(b->bodyFlag & GM_BOSS1_INVINCIBLE))
            return nullptr;
        return &b->com.rectDef;
    });
    EXPECT_GE(runUntil([&] { return b->state == 5; }, 3000), 0);
    EXPECT_EQ(3, s->bossLife);
    ASSERT_EQ(5u, lifeFrames.size());
    for (size_t i = 1; i < lifeFrames.size(); ++i)
        EXPECT_GE(lifeFrames[i] - lifeFrames[i - 1], 10);
    EXPECT_GE(cueCount("Boss0_01"), 5);

    // Lunges: touches while invincible cost nothing; each slam raises the
    // count by the shockwave and its two sides.
    int bounces = 0;
    const int touchesBefore = cueCount("Boss0_01");
    watch([&](int) {
        if (b->bodyFlag & GM_BOSS1_INVINCIBLE) {
            bounces = cueCount("Boss0_01") - touchesBefore;
            EXPECT_EQ(lastLife, s->bossLife);
        }
    });
    EXPECT_GE(runUntil([&] { return b->state == 7; }, 6000), 0);
    EXPECT_EQ(0, s->bossLife);
    EXPECT_GE(slams, 1);
    EXPECT_GT(bounces, 0);
    EXPECT_TRUE(b->bodyFlag & GM_BOSS1_DEFEATED);

    // Explosions every 11 frames, the break, the flash, the flight.
    const int defeat = frameNo();
    EXPECT_GE(runUntil([&] { return b->state == 8; }, 400), 0);
    EXPECT_NEAR(40 + 120 + 40 + 1, frameNo() - defeat, 3);
    EXPECT_EQ(11, cueCount("Boss0_02"));  // 120 frames, one every 11
    EXPECT_EQ(1, cueCount("Boss0_03"));
    EXPECT_GE(runUntil([&] { return (s->spawnFlag & GM_BOSS1_SPAWN_FLOWN) != 0; }, 3000), 0);
    EXPECT_TRUE(b->bodyFlag & GM_BOSS1_ESCAPE_EFFECT);
    run();
    EXPECT_EQ(nullptr, s->bodyObj);
    runFrames(4);
    // The spawner stays, hidden and idle; the children are gone.
    EXPECT_TRUE(gmBoss1IsLive(&s->com.obj));
    EXPECT_LE(s->childCount, 0);
    EXPECT_TRUE(areaSeen);
    compareWithGolden("../../enemy/golden/boss1_fight.trace", trace);
}
