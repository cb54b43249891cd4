// The zone-4 boss's ring, balls, drops and bombs: the ring motion over
// frames, the nine balls' circle, a ball destroyed only without cool-down
// and turning into a bomb, balls dropped by the phase change never turning
// into bombs, the drop kinds by life and stage, the kind-4 bomb ended by its
// fuse, the hops and pauses by kind with the squash bounds and kind 0's aim,
// the explosions on every cause, the push-apart of two grounded bombs, and
// an effect that outlives its owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/enemy/boss4_fixture.h"

namespace {

// Drives the boss's ring, balls, drops and bombs through the one global state, gmBoss4Ring, that
// they share. The ring tests call gmBoss4RingMotion directly, while most others bring the fight up
// to its roll with fightToRoll and step whole frames. Timers, flags and positions are forced by
// hand so that one effect shows at a time, and hits are made by calling a box's callback instead
// of waiting for a collision. Effects are mostly read after further frames, since the objects act
// on a flag or hit when they next run. Several tests end by comparing the spawner's childCount
// with the live objects, which catches a part made or released without being counted.
constexpr FX32 kPx = kBossPx;

// ---- the ring ----

TEST_F(Boss4Test, TheRingRadiusHoldsShrinksAndGrowsWithinItsBounds) {
    gmBoss4RingReset();
    std::vector<float> radii;
    for (int f = 0; f < 1200; ++f) {
        gmBoss4RingMotion(6.0f);
        radii.push_back(gmBoss4Ring.ringRadius);
    }
    // radii[i] is the radius after call i + 1, so the first 240 calls must leave it untouched.
    for (size_t i = 0; i < 240; ++i)
        EXPECT_EQ(radii[i], 65.0f) << "the first hold, frame " << i;
    bool grew = false, shrank = false;
    for (size_t i = 1; i < radii.size(); ++i) {
        EXPECT_GE(radii[i], 65.0f);
        EXPECT_LE(radii[i], 100.0f);
        const float d = radii[i] - radii[i - 1];
        // Steps shorter than 2 are accepted because the span of 35 is odd: from 65, seventeen
        // steps of 2 reach 99, and only a last step of 1 lands on 100.
        EXPECT_TRUE(d == 0.0f || std::fabs(d) <= 2.0f) << i;
        grew = grew || d == 2.0f;
        shrank = shrank || d == -2.0f;
    }
    EXPECT_TRUE(grew);
    EXPECT_TRUE(shrank);
    EXPECT_EQ(*std::max_element(radii.begin(), radii.end()), 100.0f);
}

TEST_F(Boss4Test, TheRingTiltsSwingWithinTheirLimitsAndStop) {
    gmBoss4RingReset();
    bool moved = false, stopped = false;
    for (int f = 0; f < 3000; ++f) {
        gmBoss4RingMotion(6.0f);
        EXPECT_LE(std::abs(gmBoss4Ring.ringTiltX), 10921);
        EXPECT_LE(std::abs(gmBoss4Ring.ringTiltZ), 9101);
        moved = moved || gmBoss4Ring.ringTiltXSpeed == 2.0f;
        // A zero speed counts only after a speed of 2 has been seen, so a ring that is still at
        // rest does not pass as one that stopped.
        stopped = stopped || (moved && gmBoss4Ring.ringTiltXSpeed == 0.0f);
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(stopped) << "tilt x stops once near level after its 180 frames";
    // The angle wraps at 0xFFFF.
    gmBoss4Ring.ringAngle = 0xFFFE;
    gmBoss4RingMotion(0.0f);
    EXPECT_EQ(gmBoss4Ring.ringAngle, 0xFFFE % 0xFFFF);
}

TEST_F(Boss4Test, CooldownsAbove900BecomeZero) {
    struct Case {
        int32_t before, after;
    };
    // 900 is the highest value that still counts down, to 899, while 901 is dropped straight to 0.
    // The cases 0 and -3 show that the count never stays below zero.
    for (const Case& k : {Case{901, 0}, Case{900, 899}, Case{1, 0}, Case{0, 0}, Case{-3, 0}}) {
        gmBoss4Ring.ringCooldown = k.before;
        gmBoss4RingMotion(6.0f);
        EXPECT_EQ(gmBoss4Ring.ringCooldown, k.after) << k.before;
    }
}

TEST_F(Boss4Test, TheNineBallsStandOnACircleOfTheRingsRadius) {
    GM_BOSS4_BODY_WORK* b = fightToRoll();
    ASSERT_NE(b, nullptr);
    GM_BOSS4_RING& r = gmBoss4Ring;
    // Level tilts, zero tilt speeds and two long timers keep the ring flat and its radius at 80
    // during the frames that follow. A tilt would shorten the distances in x and z and spread the
    // heights.
    r.ringTiltX = r.ringTiltZ = 0;
    r.ringTiltXSpeed = r.ringTiltZSpeed = 0.0f;
    r.ringPhaseTimer = 10000.0f;
    r.ringHold = 10000.0f;
    r.ringRadius = 80.0f;
    runFrames(2);
    const std::vector<GM_OBJ_WORK*> balls = allOfType(GM_BOSS4_TYPE_BALL);
    ASSERT_EQ(balls.size(), 9u);
    double cx = 0, cz = 0;
    for (GM_OBJ_WORK* o : balls) {
        cx += o->pos.x;
        cz += o->pos.z;
    }
    // The mean of nine evenly spaced points, 40 degrees apart, is the circle's centre, so the test
    // needs no position from the body.
    cx /= 9;
    cz /= 9;
    for (GM_OBJ_WORK* o : balls) {
        const double dx = (o->pos.x - cx) / kPx;
        const double dz = (o->pos.z - cz) / kPx;
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 80.0, 0.5);
        EXPECT_EQ(o->pos.y, balls[0]->pos.y) << "level without tilt";
    }
}

// ---- balls ----

TEST_F(Boss4Test, ABallIsDestroyedOnlyWithoutCooldownAndTurnsIntoABomb) {
    GM_BOSS4_BODY_WORK* b = fightToRoll();
    ASSERT_NE(b, nullptr);
    // A wide ring; the two balls farthest from the body, clear of its boxes.
    gmBoss4Ring.ringRadius = 100.0f;
    // The long hold keeps the ring from shrinking again before the balls are picked.
    gmBoss4Ring.ringHold = 10000.0f;
    runFrames(2);
    std::vector<GM_OBJ_WORK*> balls = allOfType(GM_BOSS4_TYPE_BALL);
    ASSERT_EQ(balls.size(), 9u);
    // Only the distance in x counts, in falling order, so indexes 0 and 1 are the outermost balls.
    std::sort(balls.begin(), balls.end(), [&](GM_OBJ_WORK* l, GM_OBJ_WORK* r) {
        return std::abs(l->pos.x - b->com.obj.pos.x) > std::abs(r->pos.x - b->com.obj.pos.x);
    });
    auto* first = reinterpret_cast<GM_BOSS4_BALL_WORK*>(balls[0]);
    auto* second = reinterpret_cast<GM_BOSS4_BALL_WORK*>(balls[1]);
    gmBoss4Ring.ringCooldown = 0;
    // The player's attack meets the ball's defence box.
    GM_HIT_RECT* attack = &player_->rects[0];
    first->com.rectDef.onDefend(&first->com.rectDef, attack);
    runFrames(2);
    EXPECT_EQ(first->destroyed, 1);
    // The accepted hit starts a new cool-down, which has already begun to count down in these two
    // frames, hence a lower bound and not an exact value.
    EXPECT_GT(gmBoss4Ring.ringCooldown, 110);
    EXPECT_EQ(gmBoss4Ring.ringCoolMode, 0);
    EXPECT_TRUE(b->bodyFlag & GM_BOSS4_RISING);
    EXPECT_EQ(cueCount("Enemy"), 1);
    // The others ignore attacks meanwhile, their defence boxes off.
    EXPECT_TRUE(second->com.rectDef.flags & GM_RECT_DISABLED);
    // Calling the callback by hand bypasses the disabled flag, so this checks that the callback's
    // own path refuses a hit during the cool-down too.
    second->com.rectDef.onDefend(&second->com.rectDef, attack);
    runFrames(2);
    EXPECT_EQ(second->destroyed, 0);
    EXPECT_EQ(gmBoss4Ring.ringCount, 8);
    // 20 frames flashing, then hidden; the kind-0 bomb when its life is 30.
    EXPECT_GE(runUntil([&] { return !allOfType(355).empty(); }, 60), 25);
    // The bomb hangs on the body and not on the ball it came from, which is itself released
    // shortly after.
    EXPECT_EQ(allOfType(355)[0]->parent, &b->com.obj);
    EXPECT_GE(runUntil([&] { return !gmBoss4IsLive(balls[0]); }, 60), 0);
    EXPECT_EQ(spawnerWork()->childCount, liveChildren());
}

TEST_F(Boss4Test, BallsDroppedAllAtOnceNeverBecomeBombs) {
    GM_BOSS4_BODY_WORK* b = fightToRoll();
    ASSERT_NE(b, nullptr);
    // Raises by hand the flag that the phase change leaves set in a full fight.
    gmBoss4Ring.ringDropAll = 1;
    runFrames(40);
    EXPECT_TRUE(allOfType(GM_BOSS4_TYPE_BALL).empty());
    EXPECT_TRUE(allOfType(355).empty());
    EXPECT_EQ(gmBoss4Ring.ringCount, 0);
    EXPECT_EQ(spawnerWork()->childCount, liveChildren());
}

// ---- drops ----

TEST_F(Boss4Test, DropKindsRepeatEveryTwentyByLifeAndStage) {
    struct Case {
        uint16_t stage;
        int32_t life;
        int table;  // -1: always kind 1
    };
    // Stage 15 keeps to kind 1 at lives 8 and 3, then uses table 0 at life 2 and table 1 at life
    // 1. Stage 16 uses tables 2 and 3 at lives 4 and 3, and shares table 4 between lives 2 and 1.
    for (const Case& k : {Case{15, 8, -1}, Case{15, 3, -1}, Case{15, 2, 0}, Case{15, 1, 1},
                          Case{16, 4, 2}, Case{16, 3, 3}, Case{16, 2, 4}, Case{16, 1, 4}}) {
        SCOPED_TRACE(testing::Message() << k.stage << " life " << k.life);
        stage(k.stage);
        GM_OBJ_WORK* s = spawner();
        gmBoss4Ring.dropIndex = 0;
        for (int i = 0; i < 40; ++i) {
            const int32_t kind = gmBoss4NextDropKind(k.life);
            // The tables hold kinds counted from 0, so an entry of 3 means kind 4. Draw 20 reads
            // entry 0 again.
            const int32_t want = k.table < 0 ? 1 : gmBoss4DropKindTables[k.table][i % 20] + 1;
            EXPECT_EQ(kind, want) << i;
        }
        EXPECT_EQ(gmBoss4Ring.dropIndex, 0) << "twice round, or never moved";
        // The spawner is released before the next case makes its own, because the module links to
        // a single spawner.
        s->objFlags |= GM_OBJ_DEAD;
        runFrames(2);
    }
}

TEST_F(Boss4Test, AKindFourDropNeverFliesAndItsBombEndsByItsFuse) {
    buildData();
    stage(16);
    bossRow(BossRow::Loaded, 3);
    arena(11800, 384);
    player();
    spawner();
    runFrames(3);
    GM_BOSS4_BODY_WORK* b = body();
    ASSERT_NE(b, nullptr);
    gmBoss4Ring.dropIndex = 2;  // table C's first kind 4
    ASSERT_NE(gmBoss4ThrowDrop(b, 9), nullptr);
    runFrames(2);
    EXPECT_TRUE(allOfType(GM_BOSS4_TYPE_DROP).empty());
    // A bomb's type is 355 plus its kind, so 359 is kind 4.
    std::vector<GM_OBJ_WORK*> bombs = allOfType(359);
    ASSERT_EQ(bombs.size(), 1u);
    auto* bomb = reinterpret_cast<GM_BOSS4_BOMB_WORK*>(bombs[0]);
    bombs[0]->moveFlags |= GM_MOVE_NO_TERRAIN | GM_MOVE_ON_GROUND;
    // Two frames of the fuse have already run since the throw, so about 298 of the 300 are left to
    // count.
    const int took = runUntil([&] { return bomb->exploded != 0; }, 400);
    EXPECT_NEAR(took, 298, 3) << "the 300-frame fuse, long before the 1000-frame pause";
    EXPECT_GE(cueCount("Boss4_04"), 1);
}

// ---- bombs ----

TEST_F(Boss4Test, BombsHopByKindAfterTheirPauseWithinTheSquashBounds) {
    struct Case {
        int kind;
        FX32 hopX, hopY;
    };
    // Speeds are in 4096ths of a pixel a frame, negative being left and up: -18432 is 4.5 px up,
    // -10240 is 2.5 px left and -4915 is about 1.2 px left.
    for (const Case& k : {Case{1, -4915, -18432}, Case{2, -10240, -18432}, Case{3, -8192, -14336},
                          Case{0, -6144, -18432}}) {
        SCOPED_TRACE(k.kind);
        GM_BOSS4_BODY_WORK* b = fightToRoll();
        ASSERT_NE(b, nullptr);
        GM_PLY_WORK* p = player_;
        player_ = nullptr;
        p->obj.pos = GM_OBJ_VEC{1010 * kPx, 200 * kPx, 0};  // left of the bomb
        GM_OBJ_WORK* o = gmEvtSpawnByType(355 + k.kind, 1200 * kPx, 200 * kPx, 0, 0, 0, 0, 0, 0);
        ASSERT_NE(o, nullptr);
        o->parent = &b->com.obj;
        auto* w = reinterpret_cast<GM_BOSS4_BOMB_WORK*>(o);
        runFrames(2);
        o->moveFlags |= GM_MOVE_NO_TERRAIN;
        // With terrain off the bomb cannot land by itself. The test waits until it no longer
        // rises, then sets the ground flag in place of a floor.
        runUntil([&] { return o->vel.y >= 0; }, 100);
        o->moveFlags |= GM_MOVE_ON_GROUND;
        const char* landing = k.kind == 3 ? "Boss4_03" : "Boss4_02";
        const int before = cueCount(landing);
        run();
        // The landing frame leaves a pause of 9. The loop below runs exactly those nine frames,
        // after which the hop's speed must be set.
        EXPECT_EQ(w->pause, 9);
        EXPECT_EQ(cueCount(landing), before + 1);
        FX32 lowY = o->scale.y, highX = o->scale.x;
        for (int i = 0; i < 9; ++i) {
            run();
            lowY = std::min(lowY, o->scale.y);
            highX = std::max(highX, o->scale.x);
        }
        EXPECT_GE(lowY, kPx * 6 / 10);
        EXPECT_LE(highX, kPx * 3 / 2);
        EXPECT_EQ(o->vel.x, k.hopX);
        EXPECT_EQ(o->vel.y, k.hopY);
        // Rebuilds the fixture by hand so that each kind starts from a new fight; pointers from
        // the finished case must not be used after this.
        TearDown();
        SetUp();
    }
}

TEST_F(Boss4Test, BombsExplodeOnTheFuseTheBlastAllAndThePlayersTouch) {
    GM_BOSS4_BODY_WORK* b = fightToRoll();
    ASSERT_NE(b, nullptr);
    const auto bomb = [&](uint16_t type) {
        GM_OBJ_WORK* o = gmEvtSpawnByType(type, 1200 * kPx, 200 * kPx, 0, 0, 0, 0, 0, 0);
        o->parent = &b->com.obj;
        o->moveFlags |= GM_MOVE_NO_TERRAIN;
        // A bomb spawned by hand must be counted by hand, or the childCount check at the end would
        // not match.
        gmBoss4ChildMade();
        return reinterpret_cast<GM_BOSS4_BOMB_WORK*>(o);
    };
    GM_BOSS4_BOMB_WORK* touched = bomb(356);
    runFrames(40);  // the boxes come with the motion's end
    ASSERT_FALSE(touched->com.rectAtk.flags & GM_RECT_DISABLED);
    // The player touches its attack box.
    touched->com.rectAtk.onAttack(&touched->com.rectAtk, &player_->rects[0]);
    // The touch marks the body at once, inside the callback, while the bomb itself explodes only
    // when its next frame runs.
    EXPECT_TRUE(b->bodyFlag & GM_BOSS4_PART_TURN);
    runFrames(1);
    EXPECT_EQ(touched->exploded, 1);
    GM_BOSS4_BOMB_WORK* blasted = bomb(355);
    runFrames(3);
    gmBoss4Ring.bombBlastAll = 1;
    runFrames(1);
    EXPECT_EQ(blasted->exploded, 1);
    gmBoss4Ring.bombBlastAll = 0;
    runFrames(1);
    // Hidden after a frame, gone after 60.
    EXPECT_TRUE(blasted->com.obj.dispFlags & GM_DISP_HIDDEN);
    // The wait begins a little after the explosion, so the lower bound is 55 and not the full 60.
    EXPECT_GE(runUntil([&] { return !gmBoss4IsLive(&blasted->com.obj); }, 80), 55);
    EXPECT_EQ(spawnerWork()->childCount, liveChildren());
}

TEST_F(Boss4Test, TwoGroundedBombsPushApart) {
    GM_BOSS4_BODY_WORK* b = fightToRoll();
    ASSERT_NE(b, nullptr);
    std::vector<GM_BOSS4_BOMB_WORK*> bombs;
    for (FX32 x : {1200 * kPx, 1206 * kPx}) {
        GM_OBJ_WORK* o = gmEvtSpawnByType(358, x, 200 * kPx, 0, 0, 0, 0, 0, 0);
        ASSERT_NE(o, nullptr);
        o->parent = &b->com.obj;
        bombs.push_back(reinterpret_cast<GM_BOSS4_BOMB_WORK*>(o));
    }
    runFrames(2);
    for (GM_BOSS4_BOMB_WORK* w : bombs) {
        w->com.obj.moveFlags |= GM_MOVE_NO_TERRAIN;
        // The long fuse keeps both bombs from exploding before the push is measured.
        w->fuse = 10000;
    }
    runFrames(40);
    // Puts both bombs on the ground at one height, 6 px apart at their spawn, so that they meet
    // side by side.
    for (GM_BOSS4_BOMB_WORK* w : bombs) {
        w->com.obj.moveFlags |= GM_MOVE_ON_GROUND;
        w->com.obj.pos.y = 200 * kPx;
    }
    // bombs[1] was spawned on the right, so a growing difference means that they move apart.
    const FX32 gap = bombs[1]->com.obj.pos.x - bombs[0]->com.obj.pos.x;
    runFrames(2);
    EXPECT_GT(bombs[1]->com.obj.pos.x - bombs[0]->com.obj.pos.x, gap);
    for (GM_BOSS4_BOMB_WORK* w : bombs)
        EXPECT_LE(std::abs(w->com.obj.vel.x), 2 * kPx);
}

// ---- effects ----

TEST_F(Boss4Test, AnEffectWritesItsOwnersFlagWordOnlyWhileTheOwnerLives) {
    buildData();
    GM_OBJ_WORK* owner = objCreate(2, 0x1500, 0, sizeof(GM_OBJ_WORK) + 64);
    ASSERT_NE(owner, nullptr);
    uint32_t word = 0;
    GM_OBJ_WORK* fx = gmBoss4EffectCreate(owner, GM_BOSS4_SLOT_DUST, nullptr, 0, nullptr, -1,
                                          nullptr, &word, 0x400);
    ASSERT_NE(fx, nullptr);
    // The bit is set in the word as soon as the effect is made, before any frame runs.
    EXPECT_EQ(word, 0x400u);
    const int ended = runUntil([&] { return !gmBoss4IsLive(fx); }, 200);
    EXPECT_GE(ended, 0);
    run();  // its release
    EXPECT_EQ(word, 0u) << "cleared at its death";
    // An owner gone first: the word is left alone.
    word = 0;
    fx = gmBoss4EffectCreate(owner, GM_BOSS4_SLOT_DUST, nullptr, 0, nullptr, -1, nullptr, &word,
                             0x200);
    // The owner dies while the effect still plays. The effect's release must then not write
    // through the pointer, since a flag word inside the owner would be gone with it, so the bit
    // 0x200 stays set.
    owner->objFlags |= GM_OBJ_DEAD;
    runUntil([&] { return !gmBoss4IsLive(fx); }, 200);
    run();
    EXPECT_EQ(word, 0x200u);
}

}  // namespace
