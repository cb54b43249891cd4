// The player's counters on the stage harness: rings and the lives they give,
// the enemy chain, damage with and without shield and rings, breath under
// water to drowning, the super form's ring drain, and the mine cart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_efx.h"
#include "game/player/gm_ply_state.h"
#include "game/stage/gm_ring.h"
#include "game/stage/gm_sound_stage.h"
#include "tests/game/player/player_act_fixture.h"

namespace {

// Checks the rules for the player's rings, score, damage, air, super form and cart on a player
// from create(). Most tests set the fields a rule reads, call one gmPly function directly and
// compare the player and the globals afterwards, so a count of calls stands for a count of frames.
// Where the rule needs the stage's own order of work, as with invincibility under water or
// catching rings, whole frames run instead. Tables reuse one player, so their loops put back what
// the row before changed.
class PlayerCounters : public PlayerActTest {
protected:
    void SetUp() override {
        PlayerActTest::SetUp();
        gmMainWork.lives = 3;
        gmSoundStage.state = 0;
    }
    void TearDown() override {
        PlayerActTest::TearDown();
        // PlayerActTest resets gmMainWork and gsGameStatus but not this state, in which the
        // drowning test gets GM_SOUND_DROWN_ON set.
        gmSoundStage.state = 0;
    }
};

// The lives column is the gain over the 3 set before each call. A life comes for each hundred
// passed, not for each call: 50 + 300 = 350 passes 100, 200 and 300 and gives three.
TEST_F(PlayerCounters, RingsGiveALifeForEveryHundredCrossed) {
    GM_PLY_WORK* p = create();
    struct Case {
        const char* name;
        int16_t rings;
        int32_t delta;
        bool super, timeAttack, special;
        int16_t after;
        int32_t lives;
    } const cases[] = {
        {"95 + 10", 95, 10, false, false, false, 105, 1},
        {"50 + 300 crosses three hundreds", 50, 300, false, false, false, 350, 3},
        {"super form gives none", 95, 10, true, false, false, 105, 0},
        {"time attack gives none", 95, 10, false, true, false, 105, 0},
        {"a loss never goes below 0", 5, -20, false, false, false, 0, 0},
        {"a loss from 120 gives nothing", 120, -30, false, false, false, 90, 0},
        {"999 at most", 990, 30, false, false, false, 999, 0},
        {"special stage: one at 50", 45, 10, false, false, true, 55, 1},
        {"special stage: none at 100", 95, 10, false, false, true, 105, 0},
    };
    // Flags, play mode and stage are written in each row, also when off, so that a super or
    // special row doesn't leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p->rings = c.rings;
        p->plyFlags = c.super ? uint32_t{GM_PLY_FLAG_SUPER} : 0u;
        gsGameStatus.playMode = c.timeAttack ? 1 : 0;
        gsGameStatus.statusFlag = c.special ? uint32_t{GS_STATUS_SPECIAL_STAGE} : 0u;
        gsGameStatus.stageId = c.special ? 21 : 0;
        gmMainWork.lives = 3;
        gmPlyAddRings(c.delta, &p->obj);
        EXPECT_EQ(c.after, p->rings);
        EXPECT_EQ(3 + c.lives, gmMainWork.lives);
    }
    // The running total has its own limit: 9995 + 10 would be 10005 and stops at 9999.
    p->totalRings = 9995;
    gmPlyAddRings(10, &p->obj);
    EXPECT_EQ(9999, p->totalRings);
}

TEST_F(PlayerCounters, TheEnemyChainDoublesUpTo1600) {
    GM_PLY_WORK* p = create();
    // The chain grows only over defeats in the air, so the ground flag from create() has to go
    // first.
    p->obj.moveFlags &= ~GM_MOVE_ON_GROUND;
    std::vector<int32_t> gains;
    for (int i = 0; i < 7; ++i) {
        const int32_t before = p->score;
        gmPlyScoreEnemyDefeat(&p->obj, 0, 0);
        gains.push_back(p->score - before);
    }
    // Gains are score differences, so each entry is one defeat: 100 doubles four times to 1600 at
    // the fifth and stays there.
    EXPECT_EQ((std::vector<int32_t>{100, 200, 400, 800, 1600, 1600, 1600}), gains);
    p->plyFlags |= GM_PLY_FLAG_SUPER;
    const int32_t before = p->score;
    gmPlyScoreEnemyDefeat(&p->obj, 0, 0);
    // The super form pays four times the chain's value, here 4 * 1600, as the chain already stands
    // at its top.
    EXPECT_EQ(6400, p->score - before);
    // On the ground the chain starts again.
    p->obj.moveFlags |= GM_MOVE_ON_GROUND;
    gmPlyScoreEnemyDefeat(&p->obj, 0, 0);
    EXPECT_EQ(0, p->enemyChain);
}

TEST_F(PlayerCounters, DamageByShieldRingsAndSpikes) {
    gmRingManagerCreate();
    frame();
    GM_PLY_WORK* p = create();
    // A spike gimmick made from a map record of type 91.
    // The object outlives the test body: its record must too.
    static GM_MAP_EVENT_REC record{};
    record.type = 91;
    GM_ENE_COM_WORK* spike = gmEneCreate(0x1500, &record, 0, 0, sizeof(GM_ENE_COM_WORK));
    ASSERT_NE(spike, nullptr);
    // The damage code finds the spike through the owner of the attacking rect; the plain rect has
    // no owner and so stands for an ordinary hit.
    spike->obj.category = GM_ENE_CLASS_GIMMICK;
    GM_HIT_RECT other{};
    other.owner = &spike->obj;
    GM_HIT_RECT plain{};

    struct Case {
        const char* name;
        bool shield;
        int16_t rings;
        GM_HIT_RECT* attacker;
        std::vector<std::string> cues;
        int16_t ringsAfter;
        int32_t state;
    } const cases[] = {
        {"shielded: the rings stay", true, 20, &plain, {"Damage1"}, 20, GM_PLY_ST_HURT},
        {"rings scatter", false, 20, &plain, {"Ring2"}, 0, GM_PLY_ST_HURT},
        {"spikes add their cue", false, 5, &other, {"Damage2", "Ring2"}, 0, GM_PLY_ST_HURT},
        {"no shield, no rings: death", false, 0, &plain, {}, 0, GM_PLY_ST_DEAD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before left the player hurt, blinking and with raised defence, so state,
        // blinkTimer and defPower go back to their starting values before the next hit.
        gmPlyChangeStateAndEnter(&p->obj, GM_PLY_ST_STAND);
        p->plyFlags = c.shield ? uint32_t{GM_PLY_FLAG_SHIELD} : 0u;
        p->rings = c.rings;
        p->blinkTimer = 0;
        p->rects[0].defPower = 0;
        gmMainWork.hitTaken = 0;
        cues.clear();
        gmPlyDamage(&p->rects[0], c.attacker);
        // The whole list is compared, so order counts too: the spikes' Damage2 comes before the
        // Ring2 of the scattering rings.
        EXPECT_EQ(c.cues, cues);
        EXPECT_EQ(c.ringsAfter, p->rings);
        EXPECT_EQ(c.state, p->stateId);
        // Each hit counts once in hitTaken, the shielded and the deadly one included.
        EXPECT_EQ(1, gmMainWork.hitTaken);
        EXPECT_FALSE(p->plyFlags & GM_PLY_FLAG_SHIELD);
        if (c.state == GM_PLY_ST_HURT) {
            EXPECT_EQ(p->hurtBlinkTime, p->blinkTimer);
            EXPECT_EQ(3, p->rects[0].defPower);
        }
    }
    // The shield comes with its cue once.
    p->plyFlags = 0;
    cues.clear();
    gmPlyGiveShield(&p->obj);
    gmPlyGiveShield(&p->obj);
    EXPECT_EQ(std::vector<std::string>{"Barrier"}, cues);
}

TEST_F(PlayerCounters, BreathCountsDownToDrowning) {
    GM_PLY_WORK* p = create();
    const int32_t row = p->jumpSpeed;
    gmMainWork.waterLevel = 100;  // far above the player
    std::vector<int32_t> countdown;
    int32_t drownAt = -1;
    int32_t deathFrame = -1;
    // The limit lies just past the expected frame 1801, so a player who never drowns ends the loop
    // with deathFrame still -1.
    for (int f = 1; f <= 1810 && deathFrame < 0; ++f) {
        gmPlyUpdateWater(&p->obj);
        // Both timers hold 4096 to a frame, so the division gives whole frames of air left.
        const int32_t left = (p->airTimeMax - p->airTimer) / kFrame;
        if (drownAt < 0 && (gmSoundStage.state & GM_SOUND_DROWN_ON))
            drownAt = left;
        if (p->plyFlags & GM_PLY_FLAG_DEAD)
            deathFrame = f;
        const int32_t n = gmPlyBreathCountdown(p->airTimeMax, p->airTimer);
        // Packs the number shown and the frames left into one value: 5660 is a 5 with 660 frames
        // left, 4540 a 4 with 540. The numbers thus come 120 frames apart, down to 0 with 60 left.
        if (n >= 0)
            countdown.push_back(n * 1000 + left);
    }
    EXPECT_EQ((std::vector<int32_t>{5660, 4540, 3420, 2300, 1180, 60}), countdown);
    EXPECT_EQ(690, drownAt);
    EXPECT_EQ(1801, deathFrame);
    EXPECT_TRUE(heard("Attention"));
    // Under water the jump keeps a half plus a quarter of its speed. The two divisions round
    // separately, which can differ from row * 3 / 4: for 7 they give 3 + 1 = 4, not 5.
    EXPECT_EQ(row / 2 + row / 4, p->jumpSpeed);
}

TEST_F(PlayerCounters, SurfacingAndLeavingTheWater) {
    GM_PLY_WORK* p = create();
    const int32_t y = kStandY;
    const FX32 gravity = p->obj.gravity;
    // Heights grow downwards, so a level of 350 puts the player at 370 under water by 20 px.
    gmMainWork.waterLevel = static_cast<uint16_t>(y - 20);
    for (int i = 0; i < 30; ++i)
        gmPlyUpdateWater(&p->obj);
    // Each update adds one frame to the air timer, so 30 calls give exactly 30 frames.
    EXPECT_EQ(30 * kFrame, p->airTimer);
    EXPECT_EQ(gravity / 2, p->obj.gravity);
    // y - 4 above the level: breathing at the surface.
    gmMainWork.waterLevel = static_cast<uint16_t>(y - 3);
    gmPlyUpdateWater(&p->obj);
    EXPECT_EQ(0, p->airTimer);
    // y + 10 above the level: out, with jump and gravity back.
    gmMainWork.waterLevel = static_cast<uint16_t>(y + 11);
    cues.clear();
    gmPlyUpdateWater(&p->obj);
    EXPECT_FALSE(p->plyFlags & GM_PLY_FLAG_UNDER_WATER);
    EXPECT_EQ(gravity, p->obj.gravity);
    EXPECT_EQ(std::vector<std::string>{"Spray"}, cues);
    // Invincibility keeps the timer at 0 (the frame's guard runs after).
    gmMainWork.waterLevel = 100;
    // 100 frames of invincibility outlast the 10 run here, so the timer is guarded to the end.
    p->invincibleTimer = 100 * kFrame;
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(0, p->airTimer);
}

TEST_F(PlayerCounters, TheSuperFormDrainsItsRingsAndEndsKeepingTheMotion) {
    GM_PLY_WORK* p = create();
    gmPlyTransform(&p->obj);
    EXPECT_EQ(GM_PLY_KIND_SUPER, p->kind);
    EXPECT_TRUE(heard("Transform"));
    p->superRingTimer = 60 * kFrame;  // the transformation's end sets it
    p->rings = 3;
    p->obj.moveFlags &= ~GM_MOVE_ON_GROUND;
    // Motion 21 is set while off the ground, so the end of the form has a run motion to carry over
    // instead of restarting from standing.
    gmPlyChangeMotion(&p->obj, 21);
    int32_t frames = 0;
    while ((p->plyFlags & GM_PLY_FLAG_SUPER) && frames < 400) {
        gmPlySuperRingDrain(&p->obj);
        ++frames;
    }
    // Three rings at 60 frames each make 180 calls, so the form ends in the same call that takes
    // the last ring.
    EXPECT_EQ(180, frames);
    EXPECT_EQ(0, p->rings);
    EXPECT_EQ(GM_PLY_KIND_NORMAL, p->kind);
    EXPECT_EQ(42, p->motionId);  // the run motion in the air falls
}

TEST_F(PlayerCounters, TheMineCartInAndOut) {
    GM_PLY_WORK* p = create();
    GM_OBJ_WORK cart{};
    cart.pos = GM_OBJ_VEC{300 * kPixel, kStandY * kPixel, 0};
    // Mirrored beforehand, so that the check below shows that entering the cart clears the flag.
    p->obj.dispFlags |= GM_DISP_MIRROR_X;
    gmPlyEnterCart(&p->obj, &cart, -10, -20, 10, 16);
    EXPECT_EQ(GM_PLY_KIND_CART, p->kind);
    EXPECT_TRUE(p->plyFlags & GM_PLY_FLAG_IN_CART);
    EXPECT_EQ(&cart, p->cartObject);
    EXPECT_EQ(cart.pos.x, p->obj.pos.x);
    EXPECT_FALSE(p->obj.dispFlags & GM_DISP_MIRROR_X);
    const int8_t cartBytes[16] = {3, 4, 3, 4, 3, 4, 3, 4, 3, 3, 3, 3, 3, 3, 3, 3};
    EXPECT_EQ(0, std::memcmp(cartBytes, p->obj.probeExt, 16));
    EXPECT_EQ(16, p->obj.probeBox[3]);
    // B is the box bottom passed in, here 16: contact runs from 16 - 32 = -16 to 16, and the body
    // from 16 - 48 = -32 to 16 - 16 = 0.
    EXPECT_EQ(-16, p->rects[2].y0);  // contact B-32..B
    EXPECT_EQ(16, p->rects[2].y1);
    EXPECT_EQ(-32, p->rects[0].y0);  // body B-48..B-16
    EXPECT_EQ(0, p->rects[0].y1);
    EXPECT_FALSE(p->rects[1].flags & GM_RECT_ACTIVE);
    EXPECT_NE(nullptr, p->obj.hitCheckProc);
    // A box bottom near the 16-bit floor: the span's two values exchanged.
    gmPlyEnterCart(&p->obj, &cart, -10, -20, 10, -32760);
    // -32760 - 32 = -32792 doesn't fit in 16 bits and wraps to 32744, above the bottom. Without
    // the exchange the rect would stand upside down.
    EXPECT_LE(p->rects[2].y0, p->rects[2].y1);

    // The cart was entered twice, yet one leave has to bring back the normal kind, boxes, probe
    // bytes and empty hooks.
    gmPlyLeaveCart(&p->obj);
    EXPECT_EQ(GM_PLY_KIND_NORMAL, p->kind);
    EXPECT_FALSE(p->plyFlags & GM_PLY_FLAG_IN_CART);
    const int8_t normalBytes[16] = {2, 4, 2, 4, 2, 4, 2, 4, 1, 1, 1, 1, 1, 1, 2, 2};
    EXPECT_EQ(0, std::memcmp(normalBytes, p->obj.probeExt, 16));
    EXPECT_EQ(13, p->obj.probeBox[3]);
    EXPECT_EQ(-8, p->rects[0].x0);
    EXPECT_EQ(13, p->rects[0].y1);
    EXPECT_EQ(nullptr, p->obj.hitCheckProc);
    EXPECT_EQ(nullptr, p->obj.collideProc);
}

}  // namespace

namespace {

TEST_F(PlayerCounters, AnAttackerHitsAndTheScatteredRingsAreCaughtAgain) {
    // The manager has to exist before the hit, as the scattered rings go into its list.
    gmRingManagerCreate();
    frame();
    GM_PLY_WORK* p = create(200);
    p->rings = 20;
    frames(2);
    // An enemy's attack box over the player until it hits.
    static GM_MAP_EVENT_REC record{};
    GM_ENE_COM_WORK* enemy =
        gmEneCreate(0x1500, &record, p->obj.pos.x, p->obj.pos.y, sizeof(GM_ENE_COM_WORK));
    ASSERT_NE(enemy, nullptr);
    enemy->obj.moveFlags |= GM_MOVE_NO_TERRAIN | GM_MOVE_NO_POST;
    // The enemy is put back onto the player and its attack box armed again before each frame; four
    // frames at most, so a hit that never lands fails the checks below.
    for (int i = 0; i < 4 && p->stateId != GM_PLY_ST_HURT; ++i) {
        enemy->obj.pos = p->obj.pos;
        objHitRectSet2DActive(&enemy->rectAtk, -16, -16, 16, 16);
        objHitRectSetAttack(&enemy->rectAtk, 0x2, 1);
        frame();
    }
    // The enemy goes now, or it could strike again after the blinking and take the rings just
    // caught.
    enemy->obj.objFlags |= GM_OBJ_KILL;
    EXPECT_TRUE(heard("Ring2"));
    EXPECT_EQ(0, p->rings);
    EXPECT_EQ(GM_PLY_ST_HURT, p->stateId);
    ASSERT_NE(gmRingManager, nullptr);
    EXPECT_NE(nullptr, gmRingManager->scattered.first);
    // Blinking for 180 frames, then rings are caught again.
    int blinking = 0;
    while (p->blinkTimer != 0 && blinking < 400) {
        frame();
        ++blinking;
    }
    // The blinking is counted from after the frame of the hit, so a frame or two either way is
    // allowed.
    EXPECT_NEAR(180, blinking, 2);
    frames(120);
    // How many rings come back depends on how they scatter, so the test asks only for some.
    EXPECT_GT(p->rings, 0);
}

}  // namespace
