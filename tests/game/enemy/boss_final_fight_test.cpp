// The final boss's attacks, hands and turret on the boss fixture with
// datakit's archive: the stomp's aim from the player's trail, the hand
// attack's order of hands, a grounded hand's hits and knock-back, the hop's
// wall turn, the turret's volleys by life and its retreat while held, and
// the last attack's drop point and crash.
#include <cmath>
#include <string>
#include <vector>

#include "game/enemy/gm_boss_final.h"
#include "game/enemy/gm_boss_final_fx.h"
#include "game/enemy/gm_boss_final_link.h"
#include "game/enemy/gm_boss_final_parts.h"
#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "library/morwell/source/library/ky_app.h"
#include "tests/game/enemy/boss_fixture.h"
#include "tools/datakit/dk_boss_final.h"

namespace {

constexpr FX32 kPx = kBossPx;

class BossFinalFight : public BossFixture {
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
        buildBoss(gmBossFinalBuild, gmBossFinalFlush);
        // The test moves the player itself: the fixture's hitter stays out.
        player_ = player();
        BossFixture::player_ = nullptr;
        GM_OBJ_WORK* o =
            gmBossFinalSpawnerCreate(record(GM_BOSS_FINAL_TYPE_SPAWNER), 1200 * kPx, 300 * kPx, 0);
        s_ = reinterpret_cast<GM_BOSS_FINAL_SPAWNER_WORK*>(o);
        runFrames(3);
        b_ = reinterpret_cast<GM_BOSS_FINAL_BODY_WORK*>(s_->bodyObj);
        ASSERT_NE(nullptr, b_);
        // Past the opening: standing on the arena floor at y 300.
        GM_OBJ_WORK* bo = &b_->com.obj;
        b_->step = nullptr;
        bo->vel = bo->accel = GM_OBJ_VEC{};
        bo->pos.y = 300 * kPx;
        b_->baseY = 300 * kPx;
        bo->moveFlags |= GM_MOVE_ON_GROUND;
        s_->spawnFlag |= GM_BOSS_FINAL_SPAWN_HATCH_CLOSED | GM_BOSS_FINAL_SPAWN_RISEN |
                         GM_BOSS_FINAL_SPAWN_COVER_SUNK;
        // The floor: what falls onto y 300 stands there.
        watch([this](int) { floor(&b_->com.obj); });
    }
    void TearDown() override {
        kyCanvas.wide = wide_;
        BossFixture::TearDown();
    }
    static void floor(GM_OBJ_WORK* o) {
        if (o->pos.y >= 300 * kPx && !(o->moveFlags & GM_MOVE_NO_TERRAIN) && o->vel.y >= 0) {
            o->pos.y = 300 * kPx;
            o->vel.y = 0;
            o->moveFlags |= GM_MOVE_ON_GROUND;
        }
    }
    // Into an attack's state by its choice, from the walk's standing.
    void enter(int32_t choice) { gmBossFinalEnterChoice(b_, choice); }
    void playerAt(int32_t x, int32_t y) {
        player_->obj.pos.x = x * kPx;
        player_->obj.pos.y = y * kPx;
    }
    std::vector<GM_OBJ_WORK*> all(uint16_t type) {
        std::vector<GM_OBJ_WORK*> out;
        for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next) {
            auto* com = reinterpret_cast<GM_ENE_COM_WORK*>(o);
            if ((o->category == 2 || o->category == 3) && com->mapRec != nullptr &&
                com->mapRec->type == type && !(o->objFlags & GM_OBJ_DEAD))
                out.push_back(o);
        }
        return out;
    }
    GM_BOSS_FINAL_HAND_WORK* flyingHand(int32_t index) {
        for (GM_OBJ_WORK* o : all(GM_BOSS_FINAL_TYPE_HAND)) {
            auto* h = reinterpret_cast<GM_BOSS_FINAL_HAND_WORK*>(o);
            if (h->handIndex == index && !h->docked)
                return h;
        }
        return nullptr;
    }

    GM_PLY_WORK* player_ = nullptr;
    GM_BOSS_FINAL_SPAWNER_WORK* s_ = nullptr;
    GM_BOSS_FINAL_BODY_WORK* b_ = nullptr;
    int wide_ = 1;
};

TEST_F(BossFinalFight, TwoDockedHandsSitInTheirSockets) {
    std::vector<GM_OBJ_WORK*> hands = all(GM_BOSS_FINAL_TYPE_HAND);
    ASSERT_EQ(2u, hands.size());
    auto* h0 = reinterpret_cast<GM_BOSS_FINAL_HAND_WORK*>(hands[0]);
    auto* h1 = reinterpret_cast<GM_BOSS_FINAL_HAND_WORK*>(hands[1]);
    EXPECT_EQ(0, h0->handIndex);
    EXPECT_EQ(1, h1->handIndex);
    EXPECT_EQ(GM_BOSS_FINAL_ITEM_HAND0, h0->socketItem);
    EXPECT_EQ(GM_BOSS_FINAL_ITEM_HAND1, h1->socketItem);
    runFrames(2);
    // On the socket, give or take the body's movement since its draw.
    const GM_BOSS_FINAL_POS sock = gmBossFinalNodePos(b_, GM_BOSS_FINAL_ITEM_HAND0);
    EXPECT_NEAR(sock.x, hands[0]->pos.x, kPx);
    EXPECT_NEAR(sock.y, hands[0]->pos.y, kPx);
    // Hidden while its hand is out.
    b_->bodyFlag |= GM_BOSS_FINAL_HAND0_OUT;
    run();
    EXPECT_TRUE(hands[0]->dispFlags & GM_DISP_HIDDEN);
    EXPECT_FALSE(hands[1]->dispFlags & GM_DISP_HIDDEN);
}

// The stomp comes down where the player stood 10 frames before the fall,
// pulled 32 px inside the limits.
TEST_F(BossFinalFight, TheStompLandsOnThePlayersTrailInsideTheLimits) {
    for (int32_t lastX : {1250, 1010, 1380}) {
        b_->com.obj.pos.x = 1200 * kPx;
        b_->com.obj.pos.y = 300 * kPx;
        b_->com.obj.moveFlags |= GM_MOVE_ON_GROUND;
        enter(5);
        ASSERT_EQ(GM_BOSS_FINAL_STATE_STOMP, b_->state);
        EXPECT_TRUE(b_->bodyFlag & GM_BOSS_FINAL_HAND_FX12);
        // The player runs across; the fall starts when the aim's 240 frames end.
        int aimFrames = 0;
        int32_t xAtFall10 = 0;
        std::vector<int32_t> xs;
        const int n = runUntil(
            [&] {
                if (b_->bodyFlag & GM_BOSS_FINAL_RETICLE) {
                    ++aimFrames;
                    const int32_t x = aimFrames < 200 ? 1100 + aimFrames : lastX;
                    playerAt(x, 300);
                    xs.push_back(x);
                }
                return b_->com.obj.vel.y > 0;
            },
            1000);
        ASSERT_GE(n, 0);
        ASSERT_GE(xs.size(), 10u);
        xAtFall10 = xs[xs.size() - 10];
        const int32_t want = std::max(1000 + 32, std::min(1384 - 32, xAtFall10));
        EXPECT_EQ(want * kPx, b_->com.obj.pos.x) << lastX;
        EXPECT_EQ(240, aimFrames);
        EXPECT_LE(b_->com.obj.pos.y, -8 * kPx);
        // Down at 3 px a frame onto the floor; the shock wave, the choice.
        const int landed = runUntil([&] { return b_->motionRow == 25; }, 400);
        ASSERT_GE(landed, 0);
        EXPECT_EQ(300 * kPx, b_->com.obj.pos.y);
        EXPECT_GE(cueCount("FinalBoss06"), 1);
        // Its end: the first-half choice after choice 5 (weighted row 0).
        ASSERT_GE(runUntil([&] { return b_->choice != 5; }, 200), 0);
        EXPECT_TRUE(b_->choice == 3 || b_->choice == 6 || b_->choice == 7) << b_->choice;
        b_->step = nullptr;
    }
    EXPECT_GE(cueCount("FinalBoss05"), 3 * 5);  // beeps at an interval of 60 falling
}

// When hand 0 is back before motion 9 ends, hand 1 is made that frame and
// launched at frame 10 of motion 10.
TEST_F(BossFinalFight, TheHandAttackThrowsHandZeroThenHandOne) {
    playerAt(1100, 300);
    enter(7);
    ASSERT_EQ(GM_BOSS_FINAL_STATE_HANDS, b_->state);
    ASSERT_GE(runUntil([&] { return flyingHand(0) != nullptr; }, 200), 0);
    EXPECT_TRUE(b_->bodyFlag & GM_BOSS_FINAL_HAND0_OUT);
    GM_BOSS_FINAL_HAND_WORK* h0 = flyingHand(0);
    ASSERT_GE(runUntil([&] { return b_->step == gmBossFinalHandStep1; }, 200), 0);
    EXPECT_GE(b_->com.obj.model->curFrame, 10.0f);
    EXPECT_FALSE(b_->bodyFlag & GM_BOSS_FINAL_HOLD);
    // The launch bit is taken by the hand, which flies off.
    run();
    EXPECT_FALSE(b_->bodyFlag & GM_BOSS_FINAL_HAND0_LAUNCH);
    EXPECT_NE(0, h0->com.obj.vel.x);
    EXPECT_EQ(nullptr, flyingHand(1));
    // Hand 0 is back early: hand 1 comes the same frame, motion row 34.
    b_->bodyFlag |= GM_BOSS_FINAL_HAND0_BACK;
    run();
    EXPECT_NE(nullptr, flyingHand(1));
    EXPECT_EQ(34, b_->motionRow);
    EXPECT_TRUE(b_->bodyFlag & GM_BOSS_FINAL_HAND1_OUT);
    EXPECT_TRUE(gmBossFinalIsHandStep(b_) == 0);  // hand step 2 is not one of them
    ASSERT_GE(runUntil(
                  [&] {
                      return (b_->bodyFlag & GM_BOSS_FINAL_HAND1_LAUNCH) != 0 ||
                             b_->step == gmBossFinalHandStep3;
                  },
                  200),
              0);
    EXPECT_GE(b_->com.obj.model->curFrame, 10.0f);
    EXPECT_TRUE(gmBossFinalIsHandStep(b_));
    // Hand 1 comes home by itself and the attack ends in a choice.
    const int n = runUntil([&] { return b_->state != GM_BOSS_FINAL_STATE_HANDS; }, 600);
    EXPECT_GE(n, 0);
    EXPECT_FALSE(b_->bodyFlag & (GM_BOSS_FINAL_HAND0_OUT | GM_BOSS_FINAL_HAND1_OUT));
    EXPECT_GE(cueCount("FinalBoss07"), 2);
}

// A grounded hand takes two hits and is knocked back by the third, flying at
// the cockpit at 12 px a frame; the player gets 100 points.
TEST_F(BossFinalFight, AGroundedHandTakesTwoHitsAndTheThirdKnocksItBack) {
    GM_OBJ_WORK* o = gmBossFinalHandSpawn(b_, 0);
    ASSERT_NE(nullptr, o);
    auto* h = reinterpret_cast<GM_BOSS_FINAL_HAND_WORK*>(o);
    gmBossFinalHandStartSecondHalf(o);
    h->handFlag |= GM_BOSS_FINAL_HAND_GROUNDED;
    o->pos = GM_OBJ_VEC{1100 * kPx, 290 * kPx, 0};
    player_->obj.moveFlags &= ~GM_MOVE_ON_GROUND;
    player_->obj.pos = GM_OBJ_VEC{1100 * kPx, 270 * kPx, 0};
    const int32_t score = player_->score;
    for (int hit = 1; hit <= 2; ++hit) {
        gmBossFinalHandHit(&h->com.rectDef, &player_->rects[0]);
        EXPECT_EQ(hit, h->hitCount);
        EXPECT_EQ(10, h->boxFlashTimer);
        EXPECT_FALSE(h->com.rectDef.flags & GM_RECT_ACTIVE);
        EXPECT_EQ(-4 * kPx, player_->obj.vel.y);
        EXPECT_EQ(score, player_->score);
    }
    gmBossFinalHandHit(&h->com.rectDef, &player_->rects[0]);
    EXPECT_EQ(score + 100, player_->score);
    EXPECT_FALSE(h->handFlag & GM_BOSS_FINAL_HAND_GROUNDED);
    EXPECT_EQ(0x2, h->com.rectAtk.atkBits);
    EXPECT_EQ(0x2, h->com.rectAtk.targets);
    EXPECT_TRUE(h->com.rectAtk.flags & GM_RECT_ACTIVE);
    EXPECT_FALSE(h->com.rectDef.flags & GM_RECT_ACTIVE);
    const double v = std::hypot(static_cast<double>(o->vel.x), static_cast<double>(o->vel.y));
    EXPECT_NEAR(12.0 * kPx, v, 2.0);
    EXPECT_EQ(3, cueCount("Boss0_01"));
    // A grounded player is not bounced.
    GM_OBJ_WORK* o2 = gmBossFinalHandSpawn(b_, 1);
    auto* h2 = reinterpret_cast<GM_BOSS_FINAL_HAND_WORK*>(o2);
    player_->obj.moveFlags |= GM_MOVE_ON_GROUND;
    gmBossFinalHandHit(&h2->com.rectDef, &player_->rects[0]);
    EXPECT_EQ(0, h2->hitCount);
}

// The player's x rule when above the hand: pushed toward the body's side.
TEST_F(BossFinalFight, APlayerStraightAboveAHandIsPushedTowardTheBody) {
    GM_OBJ_WORK* o = gmBossFinalHandSpawn(b_, 0);
    ASSERT_NE(nullptr, o);
    auto* h = reinterpret_cast<GM_BOSS_FINAL_HAND_WORK*>(o);
    gmBossFinalHandStartSecondHalf(o);
    gmBossFinalHandBoxMode(h, 1);
    struct Case {
        int32_t handX, moveX;
        FX32 want;
    };
    const int32_t bodyX = b_->com.obj.pos.x / kPx;
    const Case cases[] = {
        {bodyX - 100, 0, 3 * kPx},   // left of the body: +v
        {bodyX + 100, 0, -3 * kPx},  // right of it: -v
        {bodyX - 100, 1, -3 * kPx},  // moving right: -v
        {bodyX + 100, -1, 3 * kPx},  // moving left: +v
    };
    for (const Case& c : cases) {
        o->pos = GM_OBJ_VEC{c.handX * kPx, 290 * kPx, 0};
        h->com.rectDef.offset = GM_OBJ_VEC{};
        player_->obj.pos = GM_OBJ_VEC{c.handX * kPx, 200 * kPx, 0};
        player_->obj.frameMove.x = c.moveX * kPx;
        player_->obj.moveFlags &= ~GM_MOVE_ON_GROUND;
        gmBossFinalReboundFromHand(&player_->obj, &h->com.rectDef, &player_->rects[0],
                                   &b_->com.obj);
        EXPECT_EQ(c.want, player_->obj.vel.x) << c.handX << " " << c.moveX;
        EXPECT_EQ(8 * kPx, player_->ctrlLockTimer);
    }
}

// The hop's wall turn switches between states 3 and 4 and keeps the choice.
TEST_F(BossFinalFight, TheHopsWallTurnSwitchesStateAndKeepsTheChoice) {
    s_->spawnFlag |= GM_BOSS_FINAL_SPAWN_SECOND_HALF;
    b_->hopTimer = 360;  // as the second-half choice sets it
    enter(9);
    ASSERT_EQ(GM_BOSS_FINAL_STATE_HOP, b_->state);
    EXPECT_EQ(4, b_->motionRow);  // the forward crouch
    const int32_t choice = b_->choice;
    // Wall contact at the front while no turn runs: the turn starts.
    b_->com.obj.moveFlags |= GM_MOVE_WALL_FRONT;
    EXPECT_EQ(1, gmBossFinalWallTurnCheck(b_));
    EXPECT_EQ(0, gmBossFinalWallTurnCheck(b_));  // not again while it runs
    EXPECT_EQ(0, b_->subState);
    EXPECT_EQ(18, b_->motionRow);
    b_->com.obj.moveFlags &= ~GM_MOVE_WALL_FRONT;
    const int n = runUntil([&] { return b_->state == GM_BOSS_FINAL_STATE_HOP_BACK; }, 300);
    ASSERT_GE(n, 0);
    EXPECT_EQ(choice, b_->choice);
    EXPECT_EQ(-1, b_->subState);
    EXPECT_EQ(11, b_->motionRow);  // the backward crouch
}

// The turret opens and fires only while the life is 2 to 8; it retracts at
// once while the body holds it.
TEST_F(BossFinalFight, TheTurretFiresOnlyAtLivesTwoToEightAndRetractsWhenHeld) {
    GM_OBJ_WORK* t = gmEvtSpawnByType(GM_BOSS_FINAL_TYPE_TURRET, b_->com.obj.pos.x,
                                      b_->com.obj.pos.y, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(nullptr, t);
    t->parent = &b_->com.obj;
    auto* tw = reinterpret_cast<GM_BOSS_FINAL_TURRET_WORK*>(t);
    playerAt(1100, 300);
    s_->bossLife = 1;
    runFrames(60);
    EXPECT_EQ(0.0f, tw->lidT);
    EXPECT_EQ(0, cueCount("FinalBoss14"));
    s_->bossLife = 8;
    // Open (0.07 a frame), extend to 16, wait 10, then three shots 40 apart.
    const int n = runUntil([&] { return cueCount("FinalBoss14") == 3; }, 400);
    ASSERT_GE(n, 0);
    EXPECT_EQ(16.0f, tw->height);
    EXPECT_EQ(1.0f, tw->lidT);
    // Held: down at 2 px a frame, then closed.
    s_->bossLife = 4;
    runUntil([&] { return tw->shotsLeft > 0; }, 800);
    b_->bodyFlag |= GM_BOSS_FINAL_HOLD;
    run();
    run();
    EXPECT_EQ(1, tw->retracting);
    EXPECT_LT(tw->height, 16.0f);
    const int closed = runUntil([&] { return tw->lidT == 0.0f && tw->closing == 1; }, 100);
    EXPECT_GE(closed, 0);
    const int shots = cueCount("FinalBoss14");
    runFrames(100);
    EXPECT_EQ(shots, cueCount("FinalBoss14"));  // nothing while held
}

// The last attack: the drop point by the play time, the floor row made at
// the top, a hit before the landing does nothing, one after it ends the fight.
TEST_F(BossFinalFight, TheLastAttackDropsByThePlayTimeAndCanBeEndedAfterTheCrash) {
    arena(1000, 1024);
    s_->bossLife = 1;
    s_->spawnFlag |= GM_BOSS_FINAL_SPAWN_SECOND_HALF;
    gmMainWork.playTime = 1234;  // last digit 4: -256 px
    enter(16);
    ASSERT_EQ(GM_BOSS_FINAL_STATE_LAST, b_->state);
    EXPECT_EQ(1, s_->alarmLevel);
    EXPECT_TRUE(b_->bodyFlag & GM_BOSS_FINAL_LAST_BLOW);
    ASSERT_GE(runUntil([&] { return (s_->spawnFlag & GM_BOSS_FINAL_SPAWN_LAST_TOP) != 0; }, 800),
              0);
    EXPECT_EQ(-256 * kPx, b_->dropOfsX);
    EXPECT_EQ(0, player_->camTargetX);
    EXPECT_EQ(92, player_->camTargetY);
    // Before the landing the body is immune: the hit costs nothing.
    ASSERT_GE(runUntil([&] { return b_->com.obj.vel.y > 0; }, 400), 0);
    EXPECT_EQ((1000 + 512 - 256) * kPx, b_->com.obj.pos.x);
    GM_HIT_RECT by{};
    by.owner = &player_->obj;
    gmBossFinalBodyHit(&b_->com.rectDef, &by);
    EXPECT_EQ(1, s_->bossLife);
    ASSERT_GE(runUntil([&] { return b_->motionRow == 30; }, 400), 0);
    EXPECT_EQ(1, cueCount("FinalBoss17"));
    runFrames(20);
    b_->bodyFlag &= ~GM_BOSS_FINAL_BOX_FLASH;
    gmBossFinalBodyHit(&b_->com.rectDef, &by);
    EXPECT_EQ(0, s_->bossLife);
    EXPECT_TRUE(b_->bodyFlag & GM_BOSS_FINAL_DEFEAT_REQ);
    run();
    EXPECT_EQ(GM_BOSS_FINAL_STATE_DEFEAT, b_->state);
    EXPECT_TRUE(s_->spawnFlag & GM_BOSS_FINAL_SPAWN_DEFEATED);
}

}  // namespace

namespace {

// A second-half hand flies out, up over the player, hovers, falls onto the
// floor and lies there 300 frames, or 30 when it touched the player on its
// way down; then it flies home.
class BossFinalSecondHalfHand : public BossFinalFight, public testing::WithParamInterface<bool> {};

TEST_P(BossFinalSecondHalfHand, LandsAndLiesThereByWhetherItTouchedThePlayer) {
    const bool touched = GetParam();
    // A player standing on the floor: its box does not strike the hand.
    player_->obj.moveFlags |= GM_MOVE_ON_GROUND;
    s_->spawnFlag |= GM_BOSS_FINAL_SPAWN_SECOND_HALF;
    s_->bossLife = 12;  // hover 150 frames
    playerAt(1100, 300);
    watch([this](int) {
        for (GM_OBJ_WORK* o : all(GM_BOSS_FINAL_TYPE_HAND))
            floor(o);
    });
    enter(14);
    ASSERT_EQ(GM_BOSS_FINAL_STATE_HANDS2, b_->state);
    ASSERT_GE(runUntil([&] { return flyingHand(0) != nullptr; }, 200), 0);
    GM_BOSS_FINAL_HAND_WORK* h = flyingHand(0);
    GM_OBJ_WORK* o = &h->com.obj;
    // Up above the top limit, then the hover over the player's x.
    int topY = 0;
    ASSERT_GE(runUntil(
                  [&] {
                      topY = std::min(topY, o->pos.y);
                      return o->vel.x == 0 && o->vel.y == 0 && h->stepTimer > 0;
                  },
                  400),
              0);
    EXPECT_EQ(150, h->stepTimer);
    EXPECT_LE(topY, -40 * kPx);
    ASSERT_GE(runUntil([&] { return o->vel.y > 0; }, 200), 0);
    EXPECT_EQ(1100 * kPx, o->pos.x);
    EXPECT_TRUE(h->com.rectDef.flags & GM_RECT_ACTIVE);
    if (touched)
        h->handFlag |= GM_BOSS_FINAL_HAND_TOUCHED;
    ASSERT_GE(runUntil([&] { return (h->handFlag & GM_BOSS_FINAL_HAND_GROUNDED) != 0; }, 400), 0);
    EXPECT_EQ(touched ? 30 : 300, h->stepTimer);
    EXPECT_EQ(1, cueCount("FinalBoss13"));
    const int lies = runUntil([&] { return !(h->handFlag & GM_BOSS_FINAL_HAND_GROUNDED); }, 400);
    EXPECT_EQ(touched ? 30 : 300, lies);
    // Home: the returned bit, then the hand is gone.
    ASSERT_GE(
        runUntil(
            [&] { return (b_->bodyFlag & GM_BOSS_FINAL_HAND0_BACK) != 0 || b_->motionRow == 34; },
            400),
        0);
}
INSTANTIATE_TEST_SUITE_P(Touch, BossFinalSecondHalfHand, testing::Values(false, true));

// A knocked-back hand that meets the body bounces off; the body, hit by its
// own hand while immune to the player, loses a life and is stunned, then
// recalls its hands and goes on with a second-half choice.
TEST_F(BossFinalFight, AKnockedHandBouncesOffTheBodyWhichIsStunnedAndDamaged) {
    s_->spawnFlag |= GM_BOSS_FINAL_SPAWN_SECOND_HALF;
    s_->bossLife = 12;
    gmBossFinalSetBoxRow(1, b_);  // immune to the player
    GM_OBJ_WORK* o = gmBossFinalHandSpawn(b_, 0);
    ASSERT_NE(nullptr, o);
    auto* h = reinterpret_cast<GM_BOSS_FINAL_HAND_WORK*>(o);
    gmBossFinalHandStartSecondHalf(o);
    b_->bodyFlag |= GM_BOSS_FINAL_HAND0_OUT;
    o->pos = GM_OBJ_VEC{1100 * kPx, 280 * kPx, 0};
    player_->obj.moveFlags &= ~GM_MOVE_ON_GROUND;
    gmBossFinalHandHit(&h->com.rectDef, &player_->rects[0]);  // in the air: knocked at once
    ASSERT_NE(nullptr, h->com.rectAtk.onAttack);
    o->vel.x = -12 * kPx;
    h->com.rectAtk.onAttack(&h->com.rectAtk, &b_->com.rectDef);
    EXPECT_TRUE(o->objFlags & GM_OBJ_NO_HIT_RECTS);
    EXPECT_LT(o->vel.x, 0);
    EXPECT_LT(o->vel.y, 0);
    EXPECT_EQ(-5461, h->spinStep);
    gmBossFinalBodyHit(&b_->com.rectDef, &h->com.rectAtk);
    EXPECT_EQ(11, s_->bossLife);
    EXPECT_EQ(2, b_->subState);
    EXPECT_EQ(36, b_->motionRow);
    // 240 frames after its motion: both hands recalled; the hand comes home.
    // (Hand 0 takes its bit at once; no hand 1 is out to take the other.)
    ASSERT_GE(runUntil([&] { return (b_->bodyFlag & GM_BOSS_FINAL_HAND1_RECALL) != 0; }, 600), 0);
    ASSERT_GE(runUntil([&] { return b_->motionRow == 38; }, 600), 0);
    EXPECT_FALSE(b_->bodyFlag & (GM_BOSS_FINAL_HAND0_OUT | GM_BOSS_FINAL_HAND1_OUT));
    // Then the second-half choice (from the opening's choice 1: choice 0).
    ASSERT_GE(runUntil([&] { return b_->choice != 1; }, 300), 0);
    EXPECT_EQ(0, b_->choice);
    EXPECT_FALSE(b_->bodyFlag & GM_BOSS_FINAL_HOLD);
}

}  // namespace
