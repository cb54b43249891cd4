// The zone-2 boss: the routes, eased moves and turns, swing, mash and grab
// condition as tables; its data from datakit's archive; the fight in stage 7
// on the boss fixture from the arrival to the escape, and stage 16's
// differences.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "game/enemy/gm_boss.h"
#include "game/enemy/gm_boss1.h"
#include "game/enemy/gm_boss2.h"
#include "game/include/gm_main_work.h"
#include "tests/game/enemy/boss_fixture.h"
#include "tests/game/stage/golden_trace.h"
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
        // Models drawn at a play's size, where the sample model's nodes stand
        // at the pixels the boss's boxes and offsets are measured in.
        gmObjSys.worldScale = GM_OBJ_VEC{0x3333, 0x3333, 0x3333};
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

namespace {

// A place relative to an object for the scripted player: the hitter brings
// the player's box centre onto it.
struct Spot {
    GM_HIT_RECT rect{};
    Spot(int16_t y) { rect.y0 = rect.y1 = y; }
    GM_HIT_RECT* at(GM_OBJ_WORK* owner) {
        rect.owner = owner;
        return &rect;
    }
};

}  // namespace

class Boss2FightTest : public Boss2Test {
protected:
    void SetUp() override {
        Boss2Test::SetUp();
        if (HasFatalFailure())
            return;
        // A 384 x 400 arena: centre (1192, 200).
        gmMainWork.mapColl.top = 0;
        gmMainWork.mapColl.bottom = 400;
        gmRandSeed = 12345;
        stage(stageId());
        build();
        GM_PLY_WORK* p = player();
        // The player's body meets the claw box (attack bit 0x1) and hurts
        // the body (bit 0x2).
        p->rects[0].atkBits = 0x3;
        gmMainWork.bossRow = 1;
        s_ = spawner();
        run();
        ASSERT_NE(nullptr, s_->bodyObj);
        b_ = body(s_);
        obj_ = s_->bodyObj;
        run();
        ASSERT_TRUE(s_->spawnFlag & GM_BOSS2_SPAWN_LINKED);
        runFrames(2);
        ASSERT_EQ(1, b_->state);
        // The body's own cues are noted with the default player's.
        seRecord_ = b_->sePlayer;
        ASSERT_NE(nullptr, seRecord_);
        sePlayer_ = seRecord_->player;
        seRecord_->player = &cues_;
        std::vector<int> frames;
        for (int f = frameNo() + 1; f < frameNo() + 20000; ++f)
            frames.push_back(f);
        hitAt(frames, [this]() { return target_ ? target_() : nullptr; });
    }
    virtual uint16_t stageId() const { return 7; }
    void TearDown() override {
        Boss2Test::TearDown();
        if (seRecord_ != nullptr)
            seRecord_->player = sePlayer_;
    }
    GS_SE_PLAYER* seRecord_ = nullptr;
    CriAuPlayer* sePlayer_ = nullptr;
    // Where the player stands each frame (null: far away).
    std::function<GM_HIT_RECT*()> target_;
    GM_BOSS2_SPAWNER_WORK* s_ = nullptr;
    GM_BOSS2_BODY_WORK* b_ = nullptr;
    GM_OBJ_WORK* obj_ = nullptr;
};

// The fight in stage 7: arrival, a catch carried to the centre and dropped,
// a claw that misses, a touch from below that only bounces, three hits and
// the phase change, bombs, two hits and the rage, hovers and dashes, the
// last three hits, the defeat and the escape. The state changes are kept as
// a golden trace.
TEST_F(Boss2FightTest, TheFightRunsFromTheArrivalToTheEscape) {
    std::string trace;
    int lastState = b_->state;
    watch([&](int f) {
        if (b_->state == lastState || !gmBoss1IsLive(obj_))
            return;
        char line[160];
        std::snprintf(line, sizeof line, "%d: state %d -> %d, life %d, at (%d, %d), children %d\n",
                      f, lastState, b_->state, s_->bossLife, obj_->pos.x / kPx, obj_->pos.y / kPx,
                      s_->childCount);
        trace += line;
        lastState = b_->state;
    });
    enum class Act { Catch, Miss, Below, Hits, Bombs, Hovers, None };
    Act act = Act::Catch;
    Spot under(44);  // under the body, clear of its defence box
    Spot above(-20);
    Spot below(8);  // in the defence box's lower half
    Spot centre(0);
    int hoverHit = 0;
    int bombs = 0;
    target_ = [&]() -> GM_HIT_RECT* {
        if (!gmBoss1IsLive(obj_))
            return nullptr;
        const int st = b_->state;
        const bool armed = (b_->grabRect.flags & GM_RECT_ACTIVE) != 0;
        const bool open = !(b_->bodyFlag & GM_BOSS2_INVINCIBLE);
        switch (act) {
            case Act::Catch:
                if (st == 2 || (st == 3 && !armed))
                    return under.at(obj_);
                return st == 3 && !(b_->bodyFlag & GM_BOSS2_HOLDING) ? &b_->grabRect : nullptr;
            case Act::Miss: return st == 2 ? under.at(obj_) : nullptr;
            case Act::Below:
                if (st == 2)
                    return under.at(obj_);
                return st == 3 && armed && b_->clawLen <= -6.0f ? below.at(obj_) : nullptr;
            case Act::Hits: return st == 2 && open ? above.at(obj_) : nullptr;
            case Act::Bombs:
                // One hit after each bomb.
                if (st == 6 && bombs > 5 - s_->bossLife && (b_->bodyFlag & GM_BOSS2_PASS_USED) &&
                    open)
                    return above.at(obj_);
                return st == 6 ? under.at(obj_) : nullptr;
            case Act::Hovers:
                if (st == 9 && open && b_->hoverTimer > 20 && hoverHit == 0) {
                    return centre.at(obj_);
                }
                return nullptr;
            default: return nullptr;
        }
    };

    // Arrival: nothing until the limits move, then 180 frames in view.
    runFrames(30);
    EXPECT_EQ(1, b_->state);
    scrollLimitsMove(true);
    const int arrival = frameNo();
    ASSERT_GE(runUntil([&] { return b_->state == 2; }, 400), 0);
    EXPECT_NEAR(180, frameNo() - arrival, 2);
    EXPECT_FALSE(obj_->objFlags & GM_OBJ_NO_HIT_RECTS);

    // The catch: carried to the centre, dropped 40 frames after arriving;
    // held (40 - clawLen) px below the claw's node, which hangs under the
    // body by the model's claw offset.
    int carryArrived = -1, dropped = -1, heldFrames = 0;
    FX32 worstHold = 0;
    watch([&](int f) {
        if (b_->state == 4 && b_->stepNo == 1 && carryArrived < 0)
            carryArrived = f;
        if (b_->state == 4 && carryArrived >= 0 && dropped < 0 &&
            !(b_->bodyFlag & GM_BOSS2_HOLDING))
            dropped = f;
        // From the third frame on: the catch itself comes after the hold
        // step of its frame, and the claw's node trails the model by a frame.
        if ((b_->bodyFlag & GM_BOSS2_HOLDING) && heldFrames++ >= 2) {
            const float below = -DK_BOSS2_CLAW_Y + 40.0f - b_->clawLen;
            const FX32 off = player_->obj.pos.y - obj_->pos.y - static_cast<FX32>(below * kPx);
            worstHold = std::max(worstHold, off < 0 ? -off : off);
        }
    });
    ASSERT_GE(runUntil([&] { return b_->state == 4; }, 600), 0);
    EXPECT_TRUE(b_->bodyFlag & GM_BOSS2_HOLDING);
    EXPECT_EQ(GM_PLY_ST_HELD, player_->stateId);
    EXPECT_EQ(1, cueCount("Boss2_01"));
    EXPECT_EQ(1, cueCount("Boss2_02"));
    ASSERT_GE(runUntil([&] { return b_->state == 2; }, 600), 0);
    EXPECT_EQ(40, dropped - carryArrived);
    EXPECT_GT(heldFrames, 40);
    EXPECT_LE(worstHold, kPx) << "the held hero's y against the body's";
    EXPECT_EQ(1192 * kPx, obj_->pos.x);
    EXPECT_EQ(GM_PLY_ST_FALL, player_->stateId);
    EXPECT_EQ(8, s_->bossLife);

    // A claw that misses goes down to 60 px, comes up, and the patrol goes
    // on 10 frames after it is up.
    act = Act::Miss;
    float lowest = 0.0f;
    int up = -1;
    watch([&](int f) {
        if (b_->state == 3) {
            lowest = b_->clawLen < lowest ? b_->clawLen : lowest;
            if (b_->stepNo == 5 && up < 0)
                up = f;
        }
    });
    ASSERT_GE(runUntil([&] { return b_->state == 3; }, 1500), 0);
    ASSERT_GE(runUntil([&] { return b_->state == 2; }, 600), 0);
    EXPECT_FLOAT_EQ(-60.0f, lowest);
    EXPECT_EQ(10, frameNo() - up);
    EXPECT_FALSE(b_->bodyFlag & GM_BOSS2_HOLDING);
    EXPECT_FALSE(b_->grabRect.flags & GM_RECT_ACTIVE);

    // A touch from below while the claw box is armed bounces and costs
    // nothing.
    act = Act::Below;
    const int bounces = cueCount("Boss0_01");
    ASSERT_GE(runUntil([&] { return b_->state == 3 && b_->defOffTimer > 0; }, 1500), 0);
    EXPECT_EQ(8, s_->bossLife);
    EXPECT_EQ(bounces, cueCount("Boss0_01"));
    EXPECT_EQ(4 * kPx, player_->obj.vel.y);  // pushed down, away from the body
    act = Act::None;
    ASSERT_GE(runUntil([&] { return b_->state == 2; }, 600), 0);

    // Three hits: the phase change at the next patrol frame.
    act = Act::Hits;
    int fifth = -1;
    watch([&](int f) {
        if (s_->bossLife == 5 && fifth < 0)
            fifth = f;
    });
    ASSERT_GE(runUntil([&] { return b_->state == 5; }, 2000), 0);
    EXPECT_EQ(5, s_->bossLife);
    EXPECT_EQ(1, frameNo() - fifth);
    EXPECT_EQ(3, cueCount("Boss0_01") - bounces);
    const FX32 lowY = obj_->pos.y;
    ASSERT_GE(runUntil([&] { return b_->state == 6; }, 600), 0);
    EXPECT_EQ(lowY - 100 * kPx, obj_->pos.y);

    // Bombs, one a pass, then two hits and the rage once the motion ends.
    act = Act::Bombs;
    int passBombs = 0, mostInAPass = 0;
    int bombState = 0;
    watch([&](int) {
        if (!(b_->bodyFlag & GM_BOSS2_PASS_USED) && b_->state != 7)
            passBombs = 0;
        if (b_->state == 7 && bombState != 7)
            ++bombs, ++passBombs;
        mostInAPass = passBombs > mostInAPass ? passBombs : mostInAPass;
        bombState = b_->state;
    });
    ASSERT_GE(runUntil([&] { return b_->state == 8; }, 4000), 0);
    EXPECT_EQ(3, s_->bossLife);
    EXPECT_GE(bombs, 2);
    EXPECT_EQ(1, mostInAPass);
    EXPECT_TRUE(b_->com.rectTouch.flags & GM_RECT_ACTIVE);
    const int rage = frameNo();
    const int32_t beforeRage = s_->childCount;
    ASSERT_GE(runUntil([&] { return b_->state == 9; }, 400), 0);
    EXPECT_EQ(1, cueCount("FinalBoss11"));
    EXPECT_GE(frameNo() - rage, 119);
    EXPECT_GE(s_->childCount, beforeRage);

    // Hovers of 240 frames open to hits, dashes closed to them.
    act = Act::Hovers;
    int dashFrames = 0, dashOpen = 0, dashHidden = 0;
    std::vector<int> hoverStarts;
    int prev = b_->state;
    watch([&](int f) {
        if (b_->state == 9 && prev != 9)
            hoverStarts.push_back(f);
        if (b_->state == 9 && prev == 10)
            hoverHit = 0;
        if (b_->state == 10 && (obj_->userFlags & GM_BOSS2_USER_DASHING)) {
            ++dashFrames;
            dashOpen += (b_->com.rectDef.flags & GM_RECT_ACTIVE) ? 1 : 0;
            dashHidden += (b_->animObj[1]->dispFlags & GM_DISP_HIDDEN) ? 1 : 0;
            EXPECT_EQ(1, gmBoss2IsBodyMoving(obj_));
        }
        if (b_->invTimer == 89)
            hoverHit = 1;
        prev = b_->state;
    });
    hoverStarts.push_back(frameNo());
    ASSERT_GE(runUntil([&] { return b_->state == 11; }, 6000), 0);
    EXPECT_EQ(0, s_->bossLife);
    EXPECT_GT(dashFrames, 0);
    EXPECT_EQ(0, dashOpen);
    EXPECT_EQ(dashFrames, dashHidden);
    ASSERT_GE(hoverStarts.size(), 3u);

    // The defeat: down to bottom - 150, the flash, the escape at 1.6 px a
    // frame, the side-4 area, the spawner told.
    act = Act::None;
    const int defeat = frameNo();
    ASSERT_GE(runUntil([&] { return b_->state == 12; }, 1000), 0);
    EXPECT_GE(obj_->pos.y, 250 * kPx);
    EXPECT_EQ(1, cueCount("Boss0_03"));
    EXPECT_GT(frameNo() - defeat, 40 + 120 + 40 + 120);
    std::vector<FX32> rise;
    bool areaSeen = false;
    watch([&](int) {
        if (gmBoss1IsLive(obj_) && b_->state == 12)
            rise.push_back(obj_->pos.y);
        areaSeen = areaSeen || findByType(333) != nullptr;
    });
    ASSERT_GE(runUntil([&] { return (s_->spawnFlag & GM_BOSS2_SPAWN_FLOWN) != 0; }, 1000), 0);
    ASSERT_GE(rise.size(), 2u);
    for (size_t i = 1; i < rise.size(); ++i)
        EXPECT_EQ(-0x1999, rise[i] - rise[i - 1]) << i;
    EXPECT_LE(obj_->pos.y, -64 * kPx);
    EXPECT_TRUE(areaSeen);
    runFrames(5);
    EXPECT_EQ(nullptr, s_->bodyObj);
    EXPECT_FALSE(gmBoss1IsLive(obj_));
    runFrames(300);
    // The spawner stays, hidden and idle; every child has ended.
    EXPECT_TRUE(gmBoss1IsLive(&s_->com.obj));
    EXPECT_EQ(0, s_->childCount);
    compareWithGolden("../../enemy/golden/boss2_fight.trace", trace);
}

// A bomb hangs under node 20 until the bomb motion ends, falls, bursts 120
// frames after landing and five flash cycles later into two shots; bomb,
// landing effect and shots each count once and uncount once. The rider
// laughs when the bomb touches the player and not at the body's attack box.
TEST_F(Boss2FightTest, ABombHangsFallsAndBurstsAndEveryPieceCountsOnce) {
    constexpr FX32 kGround = 380 * kPx;
    gmBoss2SetState(b_, 7);
    run();
    GM_OBJ_WORK* bomb = findByType(GM_BOSS2_TYPE_BOMB);
    ASSERT_NE(nullptr, bomb);
    EXPECT_EQ(3, s_->childCount);
    EXPECT_EQ(obj_, bomb->parent);
    // Hanging: at node 20, 20 px under the body, while the motion runs.
    int hung = 0;
    while (!(obj_->dispFlags & GM_DISP_MOTION_END) && hung < 200) {
        run();
        ++hung;
        if (!(obj_->dispFlags & GM_DISP_MOTION_END)) {
            EXPECT_NEAR(obj_->pos.y + 20 * kPx, bomb->pos.y, 2 * kPx) << hung;
            EXPECT_FALSE(bomb->moveFlags & GM_MOVE_GRAVITY);
        }
    }
    EXPECT_GT(hung, 10);
    runFrames(2);
    EXPECT_TRUE(bomb->moveFlags & GM_MOVE_GRAVITY);
    EXPECT_EQ(6, b_->state);

    // The fixture has no terrain: the floor of the arena stops the bomb.
    std::vector<int32_t> counts;
    int landed = -1, burst = -1;
    watch([&](int f) {
        if (gmBoss1IsLive(bomb) && bomb->pos.y >= kGround && landed < 0) {
            bomb->pos.y = kGround;
            bomb->vel = GM_OBJ_VEC{};
            bomb->moveFlags = (bomb->moveFlags & ~GM_MOVE_GRAVITY) | GM_MOVE_ON_GROUND;
            landed = f;
        }
        if (!gmBoss1IsLive(bomb) && burst < 0)
            burst = f;
        if (counts.empty() || counts.back() != s_->childCount)
            counts.push_back(s_->childCount);
    });
    ASSERT_GE(runUntil([&] { return landed >= 0; }, 1000), 0);
    // The rider laughs at the landed bomb's touch.
    auto* rider = reinterpret_cast<GM_BOSS2_RIDER_WORK*>(b_->animObj[1]);
    Spot on(0);
    player_->rects[0].immuneBits = 0;  // the fixture's box is otherwise never hit
    target_ = [&]() -> GM_HIT_RECT* { return gmBoss1IsLive(bomb) ? on.at(bomb) : nullptr; };
    run();
    target_ = nullptr;
    player_->rects[0].immuneBits = 0xFFFF;
    run();
    EXPECT_TRUE(rider->partFlag & GM_BOSS2_RIDER_OWN_MOTION);
    EXPECT_EQ(0, rider->ownMotion);
    ASSERT_GE(runUntil([&] { return burst >= 0; }, 1000), 0);
    EXPECT_EQ(1, cueCount("Boss2_03"));
    // 120 frames of fuse, then the five flashes of the fog.
    EXPECT_GT(burst - landed, 120);
    ASSERT_GE(runUntil([&] { return s_->childCount == 2; }, 2000), 0);
    // After the bomb: the landing effect and two shots counted, then those
    // three and the bomb uncounted, one at a time.
    ASSERT_GE(counts.size(), 4u);
    EXPECT_EQ(3, counts[0]);
    int ups = 0, downs = 0;
    for (size_t i = 1; i < counts.size(); ++i) {
        ups += counts[i] > counts[i - 1] ? counts[i] - counts[i - 1] : 0;
        downs += counts[i] < counts[i - 1] ? counts[i - 1] - counts[i] : 0;
    }
    EXPECT_EQ(3, ups);
    EXPECT_EQ(4, downs);
    EXPECT_EQ(2, counts.back());
    runFrames(60);
    EXPECT_EQ(2, s_->childCount);
}

// The rider plays its hurt reaction with a smoke on every hit; the body's
// attack box does not make it laugh.
TEST_F(Boss2FightTest, TheRiderHurtsOnEveryHitAndIgnoresTheAttackBox) {
    auto* rider = reinterpret_cast<GM_BOSS2_RIDER_WORK*>(b_->animObj[1]);
    Spot centre(0);
    gmBoss2SetState(b_, 9);
    runFrames(2);
    // The body's hover attack box: set on the body; only the claw box makes
    // the rider laugh.
    b_->grabRect.flags &= ~GM_RECT_ACTIVE;
    b_->bodyFlag |= GM_BOSS2_INVINCIBLE;
    b_->invTimer = 1000;
    target_ = [&]() -> GM_HIT_RECT* { return centre.at(obj_); };
    runFrames(3);
    target_ = nullptr;
    runFrames(2);
    EXPECT_FALSE(rider->partFlag & GM_BOSS2_RIDER_OWN_MOTION);
    EXPECT_EQ(8, s_->bossLife);
    // Two hits, 90 frames apart: two hurt reactions with a smoke each.
    b_->invTimer = 0;
    runFrames(12);
    for (int hit = 0; hit < 2; ++hit) {
        target_ = [&]() -> GM_HIT_RECT* { return centre.at(obj_); };
        run();
        target_ = nullptr;
        runFrames(2);
        EXPECT_EQ(7 - hit, s_->bossLife);
        EXPECT_TRUE(rider->partFlag & GM_BOSS2_RIDER_OWN_MOTION);
        EXPECT_EQ(1, rider->ownMotion);
        EXPECT_TRUE(rider->partFlag & GM_BOSS2_RIDER_SMOKE);
        runFrames(95);
    }
    EXPECT_EQ(2, cueCount("Boss0_01"));
}

class Boss2FinalTest : public Boss2FightTest {
protected:
    uint16_t stageId() const override { return 16; }
};

// Stage 16: life 4; the first hit leads through the phase change straight
// to the rage, with no grab and no bomb; dashes at 7.5 px a frame; after the
// escape the spawner waits for every child, then ends the fight itself.
TEST_F(Boss2FinalTest, TheFirstHitLeadsToTheRageAndTheSpawnerEndsTheFight) {
    EXPECT_EQ(4, s_->bossLife);
    std::vector<int> states;
    watch([&](int) {
        if (gmBoss1IsLive(obj_) && (states.empty() || states.back() != b_->state))
            states.push_back(b_->state);
    });
    Spot under(44);
    Spot above(-20);
    Spot centre(0);
    bool hitOnce = false;
    int hoverHit = 0;
    target_ = [&]() -> GM_HIT_RECT* {
        if (!gmBoss1IsLive(obj_))
            return nullptr;
        const bool open = !(b_->bodyFlag & GM_BOSS2_INVINCIBLE);
        // Under the body in every patrol: no grab once the phase has turned.
        if (b_->state == 2 && !hitOnce && open)
            return above.at(obj_);
        if (b_->state == 2 || b_->state == 6)
            return under.at(obj_);
        if (b_->state == 9 && open && b_->hoverTimer > 20 && hoverHit == 0)
            return centre.at(obj_);
        return nullptr;
    };
    watch([&](int) {
        hitOnce = hitOnce || s_->bossLife < 4;
        if (b_->state == 10)
            hoverHit = 0;
        if (b_->invTimer == 89)
            hoverHit = 1;
    });
    scrollLimitsMove(true);
    FX32 fastest = 0;
    watch([&](int) {
        if (gmBoss1IsLive(obj_) && (obj_->userFlags & GM_BOSS2_USER_DASHING)) {
            const float v = std::sqrt(static_cast<float>(obj_->vel.x) * obj_->vel.x +
                                      static_cast<float>(obj_->vel.y) * obj_->vel.y);
            fastest = static_cast<FX32>(v) > fastest ? static_cast<FX32>(v) : fastest;
        }
    });
    ASSERT_GE(runUntil([&] { return b_->state == 8; }, 3000), 0);
    EXPECT_EQ(3, s_->bossLife);
    // Patrol, phase change, phase-2 patrol for one frame, rage: no grab.
    const std::vector<int> want = {1, 2, 5, 6, 8};
    EXPECT_EQ(want, states);
    ASSERT_GE(runUntil([&] { return b_->state == 12; }, 8000), 0);
    EXPECT_EQ(0, s_->bossLife);
    EXPECT_EQ(0, cueCount("Boss2_01"));  // never a grab
    EXPECT_EQ(nullptr, findByType(GM_BOSS2_TYPE_BOMB));
    for (int st : states)
        EXPECT_NE(7, st);
    EXPECT_NEAR(7.5f * 4096.0f, static_cast<float>(fastest), 2.0f);
    // The escape opens nothing itself; the spawner does once every child
    // has ended.
    ASSERT_GE(runUntil([&] { return (s_->spawnFlag & GM_BOSS2_SPAWN_FLOWN) != 0; }, 1000), 0);
    EXPECT_EQ(nullptr, findByType(333));
    ASSERT_GE(runUntil([&] { return !gmBoss1IsLive(&s_->com.obj); }, 1000), 0);
    EXPECT_TRUE(s_->com.eneFlag & GM_ENE_DESTROYED);
    EXPECT_LE(s_->childCount, 0);
    EXPECT_NE(nullptr, findByType(333));
    EXPECT_TRUE(gmMainWork.flags & GM_MAIN_BOSS_RELEASING);
    EXPECT_EQ(nullptr, gmBoss2ModelSet);
    flush_ = nullptr;
}
