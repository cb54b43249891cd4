// The round bumpers, the bumper blocks and the bobbin: hit counts kept in
// the record, group scores, the throws by kind, the blocks' side test and
// knock, the quiet knock while the block's cue plays, and the bobbin's
// throw from where the toucher was.
#include <string>

#include "game/enemy/gm_ene_com.h"
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

constexpr FX32 kPx = 4096;

class Pinball : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        player_ = makeTestPlayer(100, 100);
    }
    void touch(GM_OBJ_WORK* obj) {
        auto* com = reinterpret_cast<GM_ENE_COM_WORK*>(obj);
        com->rectTouch.onDefend(&com->rectTouch, &player_->rects[0]);
    }
    void at(FX32 x, FX32 y) {
        player_->obj.pos = GM_OBJ_VEC{x, y, 0};
        player_->obj.prevPos = player_->obj.pos;
    }
    GM_OBJ_WORK* bumper(GM_MAP_EVENT_REC* r) {
        return gmGmkBumperCreate(r, 300 * kPx, 200 * kPx, 0);
    }
    GM_PLY_WORK* player_ = nullptr;
};

TEST_F(Pinball, BumpersTakeTheirHitsAcrossSpawnsAndAreNotMadeAgainUsedUp) {
    EXPECT_EQ(gmGmkBumperHitCount(record(164, 0, 0)), 3);
    EXPECT_EQ(gmGmkBumperHitCount(record(164, 0, 1)), 1);
    EXPECT_EQ(gmGmkBumperHitCount(record(164, 0, 2)), 2);
    EXPECT_EQ(gmGmkBumperHitCount(record(164, 0, 0xFF)), 3);
    GM_MAP_EVENT_REC* r = record(164, 0, 0);
    GM_OBJ_WORK* b = bumper(r);
    ASSERT_NE(b, nullptr);
    at(300 * kPx, 190 * kPx);
    touch(b);
    EXPECT_EQ(gmEvtRecLastByte(r), 1);
    EXPECT_EQ(b->work0, 2);
    EXPECT_EQ(b->stateProc, gmGmkBumperAfterHit);
    // Released by the range check with hits left: it comes back with them.
    b->objFlags |= GM_OBJ_DEAD;
    frame();
    r->x = 0x10;
    b = bumper(r);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->work0, 2);
    touch(b);
    touch(b);
    EXPECT_EQ(b->userFlags & 1u, 0u);
    EXPECT_EQ(gmEvtRecLastByte(r), 3);
    b->objFlags |= GM_OBJ_DEAD;
    frame();
    // Used up: declined, and the record is left unmarked as written.
    r->x = 0x10;
    EXPECT_EQ(bumper(r), nullptr);
    EXPECT_EQ(r->x, 0x10);
}

TEST_F(Pinball, TheThrowsByKind) {
    const struct {
        uint16_t type;
        int32_t x, y;
        FX32 vx, vy;
        uint16_t angle;
    } cases[] = {
        {164, 300, 190, 0, -0x6000, 0},
        {164, 300, 203, 0, 0x6000, 0x8000},
        {165, 300, 190, -17376, -17376, static_cast<uint16_t>(-8192)},
        {165, 300, 210, 17376, 17376, static_cast<uint16_t>(-8192 + 0x8000)},
        {166, 300, 190, 0x6000, 0, static_cast<uint16_t>(-16384 + 0x8000)},  // exactly at x
        {166, 299, 190, -0x6000, 0, static_cast<uint16_t>(-16384)},
        {167, 300, 203, 17376, -17376, static_cast<uint16_t>(-24576 + 0x8000)},
        {167, 300, 204, -17376, 17376, static_cast<uint16_t>(-24576)},
    };
    for (const auto& c : cases) {
        GM_OBJ_WORK* b = bumper(record(c.type));
        ASSERT_NE(b, nullptr);
        at(c.x * kPx, c.y * kPx);
        touch(b);
        const GM_PLY_REACT_CALL* call = lastReaction();
        EXPECT_EQ(call->args[0], c.vx) << c.type << " " << c.y;
        EXPECT_EQ(call->args[1], c.vy) << c.type << " " << c.y;
        EXPECT_EQ(b->angle.z, c.angle) << c.type << " " << c.y;
        b->objFlags |= GM_OBJ_DEAD;
    }
}

TEST_F(Pinball, TheLastOfAGroupScoresFiveHundredAndAVanishingBumperStillBounces) {
    GM_OBJ_WORK* a = bumper(record(164, 0, 1, 7));
    GM_OBJ_WORK* b = bumper(record(165, 0, 1, 7));
    GM_OBJ_WORK* lone = bumper(record(164, 0, 1, 0));
    at(300 * kPx, 190 * kPx);
    touch(a);
    EXPECT_EQ(player_->score, 10);  // b of the group still has its hit
    touch(b);
    EXPECT_EQ(player_->score, 510);
    EXPECT_TRUE(called("cue Quorrindel7"));
    EXPECT_TRUE(called("effect 19"));
    // The vanish: effect 22, then dead the next frame.
    lone->dispFlags |= GM_DISP_MOTION_END;
    touch(lone);
    EXPECT_EQ(player_->score, 520);
    lone->dispFlags |= GM_DISP_MOTION_END;
    gmGmkBumperAfterHit(lone);
    EXPECT_TRUE(called("effect 22"));
    GM_OBJ_PROC vanishing = lone->stateProc;
    touch(lone);
    EXPECT_EQ(player_->score, 530);  // bounced and scored, no motion change
    EXPECT_EQ(lone->stateProc, vanishing);
    EXPECT_EQ(reactions("gmPlyBounceOff"), 4);
}

TEST_F(Pinball, TheBlocksSideTest) {
    const FX32 P = kPx;
    const struct {
        int32_t kind;
        FX32 x, y;
        bool counts;
    } cases[] = {
        {0, 0, 10 * P, true},
        {0, 0, 40 * P, false},
        {0, 40 * P, 24 * P, false},
        {1, 0, -10 * P, true},
        {1, 0, -40 * P, false},
        {2, 10 * P, 0, true},
        {2, 40 * P, 0, false},
        {3, -10 * P, 0, true},
        {3, -40 * P, 0, false},
        {4, 10 * P, 10 * P, true},
        {4, 60 * P, 60 * P, false},
        {5, 10 * P, -10 * P, true},
        {5, 60 * P, -60 * P, false},
        {6, -10 * P, 10 * P, true},
        {6, -60 * P, 60 * P, false},
        {7, -10 * P, -10 * P, true},
        {7, -60 * P, -60 * P, false},
        // The second point (0, -64): (-6, -60) lies beyond the line it gives,
        // though within the one to (-12.8, -64).
        {7, -6 * P, -60 * P, false},
        {7, -20 * P, -30 * P, true},
        {8, 100 * P, 100 * P, true},
        {9, -100 * P, 100 * P, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gmGmkBumperBlockSideTest(c.kind, c.x, c.y), c.counts)
            << c.kind << " " << c.x / P << "," << c.y / P;
}

TEST_F(Pinball, TheBlocksKnockByWhereTheFaceIsTouched) {
    const FX32 P = kPx;
    const struct {
        int32_t kind;
        FX32 dx, dy, vx0, vy0;
        FX32 vx, vy;
        int32_t hold;
    } cases[] = {
        {0, 57 * P, 0, 0, 0, 0x4000, 0, 15},          {0, -57 * P, 0, 0, 0, -0x4000, 0, 15},
        {0, 0, 0, 0x1000, 0, 0x1000, 0x6000, 5},      {0, -9 * P, 0, 0, 0, -0x3000, 0x6000, 5},
        {0, 9 * P, 0, 0x3000, 0, 0x4000, 0x6000, 5},  // clamped
        {1, 49 * P, 0, 0, 0, 0x4000, 0, 15},          {1, 0, 0, 0, 0, 0, -0x6000, 5},
        {2, 0, -49 * P, 0, 0, 0, -0x6000, 5},         {2, 0, 49 * P, 0, 0, 0, 0x6000, 5},
        {2, 0, 9 * P, 0, 0x5000, 0x4000, 0x6000, 15},  // clamped
        {3, 0, -9 * P, 0, 0, -0x4000, -0x3000, 15},   {4, 0, 0, 0, 0, 0x4000, 0x5000, 5},
        {5, 0, 0, 0, 0, 0x4000, -0x5000, 5},          {6, 0, 0, 0, 0, -0x4000, 0x5000, 5},
        {7, 0, 0, 0, 0, -0x4000, -0x5000, 5},         {8, 25 * P, 0, 0, 0x9000, 0x4000, 0x6000, 15},
        {8, 0, -9 * P, 0, 0, 0, -0x6000, 5},          {8, 10 * P, 0, 0, 0, 0x3000, 0x6000, 5},
        {9, 0, -25 * P, 0, 0, 0, -0x6000, 5},         {9, -9 * P, 9 * P, 0, 0, -0x4000, 0x3000, 15},
        {9, 0, 0, -0x9000, 0, 0x4000, 0, 15},
    };
    for (const auto& c : cases) {
        FX32 vx = c.vx0;
        FX32 vy = c.vy0;
        int32_t hold = -1;
        gmGmkBumperBlockKnock(c.kind, c.dx, c.dy, &vx, &vy, &hold);
        EXPECT_EQ(vx, c.vx) << c.kind << " " << c.dx / P << "," << c.dy / P;
        EXPECT_EQ(vy, c.vy) << c.kind << " " << c.dx / P << "," << c.dy / P;
        EXPECT_EQ(hold, c.hold) << c.kind << " " << c.dx / P << "," << c.dy / P;
    }
}

TEST_F(Pinball, WhileTheBlocksCuePlaysKnocksComeWithoutFlash) {
    GM_OBJ_WORK* blk = gmGmkBumperBlockCreate(record(147, 1), 300 * kPx, 200 * kPx, 0);
    ASSERT_NE(blk, nullptr);
    EXPECT_TRUE(called("sound record"));
    at(300 * kPx, 195 * kPx);
    touch(blk);
    EXPECT_EQ(reactions("gmPlyBounceOff"), 1);
    EXPECT_EQ(lastReaction()->args[1], -0x6000);
    EXPECT_EQ(lastReaction()->args[3], 1);
    EXPECT_TRUE(called("own cue Quorrindel6"));
    EXPECT_TRUE(called("effect 20"));
    EXPECT_TRUE(called("effect 19"));
    gmkCalls.calls.clear();
    gmkCalls.seStatus = 2;
    gmkCalls.pad.priority = 0;
    gmkCalls.pad.duration = 0;
    touch(blk);
    EXPECT_EQ(reactions("gmPlyBounceOff"), 2);
    EXPECT_TRUE(gmkCalls.calls.empty());
    EXPECT_EQ(gmkCalls.pad.duration, 0);
    // A player held by a stopper is left alone; so is one beyond the face.
    player_->stateId = GM_PLY_ST_STOPPER;
    touch(blk);
    player_->stateId = 0;
    at(300 * kPx, 160 * kPx);
    touch(blk);
    EXPECT_EQ(reactions("gmPlyBounceOff"), 2);
    // The release stops the playing cue and gives its player back.
    blk->objFlags |= GM_OBJ_DEAD;
    frame();
    EXPECT_TRUE(called("sound stop"));
    EXPECT_TRUE(called("sound record released"));
}

TEST_F(Pinball, TheBossBodySetsOffABlockOnlyWhileDashing) {
    GM_OBJ_WORK* blk = gmGmkBumperBlockCreate(record(154), 300 * kPx, 200 * kPx, 0);
    GM_MAP_EVENT_REC* bossRec = record(346);
    GM_ENE_COM_WORK* boss =
        gmEneCreate(0x1500, bossRec, 300 * kPx, 190 * kPx, sizeof(GM_ENE_COM_WORK));
    ASSERT_NE(boss, nullptr);
    boss->obj.category = GM_ENE_CLASS_ENEMY;
    auto* com = reinterpret_cast<GM_ENE_COM_WORK*>(blk);
    com->rectTouch.onDefend(&com->rectTouch, &boss->rectDef);
    EXPECT_FALSE(called("own cue Quorrindel6"));
    boss->obj.userFlags |= 1;
    com->rectTouch.onDefend(&com->rectTouch, &boss->rectDef);
    EXPECT_TRUE(called("own cue Quorrindel6"));
    EXPECT_EQ(reactions("gmPlyBounceOff"), 0);
}

// The acts that build the bumper files once (the zone-2 boss, the final
// zone) hand that set to the blocks until their release.
TEST_F(Pinball, BlocksTakeTheBumperSetOfAnActThatBuildsItOnce) {
    gmGmkBumperBlockFamily.set = GM_MODEL_SET{};
    GM_MAP_EVENT_REC* alone = record(150);
    EXPECT_EQ(gmGmkBumperBlockCreate(alone, 300 * kPx, 200 * kPx, 0), nullptr);
    EXPECT_EQ(alone->x, 0xFF);
    // The corner's draw record 2 and second record 6, told apart by key.
    gmGmkBumperFamily.set.records[2].layerKey = 99;
    gmGmkBumperFamily.set.records[6].layerKey = 98;
    gmGmkBumperBlockUseBumperSet();
    auto* blk = reinterpret_cast<GM_GMK_BUMPER_BLOCK_WORK*>(
        gmGmkBumperBlockCreate(record(150), 300 * kPx, 200 * kPx, 0));
    ASSERT_NE(blk, nullptr);
    ASSERT_NE(blk->gmk.com.obj.model, nullptr);
    EXPECT_EQ(blk->gmk.com.obj.model->layerKey, 99u);
    EXPECT_EQ(blk->second.layerKey, 98u);
    gmGmkBumperBlockRelease();
    EXPECT_EQ(gmGmkBumperBlockCreate(record(150), 500 * kPx, 200 * kPx, 0), nullptr);
}

TEST_F(Pinball, TheBobbinDirection) {
    FX32 ux = 0;
    FX32 uy = 0;
    gmGmkBobbinDirection(0, 0, &ux, &uy);
    EXPECT_EQ(ux, 4096);
    EXPECT_EQ(uy, 0);
    gmGmkBobbinDirection(3 * kPx, -4 * kPx, &ux, &uy);
    EXPECT_NEAR(ux, 2458, 1);
    EXPECT_NEAR(uy, -3277, 1);
    // The reciprocal keeps only about eight bits at 20 px.
    gmGmkBobbinDirection(0, 20 * kPx, &ux, &uy);
    EXPECT_EQ(ux, 0);
    EXPECT_EQ(uy, 4100);
}

TEST_F(Pinball, TheBobbinThrowsBackFromWhereTheTouchCameAndOnlyWithin28Px) {
    GM_MAP_EVENT_REC* r = record(168, 1);
    GM_OBJ_WORK* b = gmGmkBobbinCreate(r, 300 * kPx, 200 * kPx, 0);
    ASSERT_NE(b, nullptr);
    auto* com = reinterpret_cast<GM_ENE_COM_WORK*>(b);
    // The corner: 24, 24 px out is beyond 28 px; contact mode goes off so
    // that the next frame of overlap tries again.
    at(324 * kPx, 227 * kPx);
    touch(b);
    EXPECT_EQ(reactions("gmPlyBounceOff"), 0);
    EXPECT_EQ(com->rectTouch.flags & GM_RECT_CONTACT, 0u);
    // Fast from the left: now at the centre, but before the frame 20 px left.
    player_->obj.prevPos = GM_OBJ_VEC{280 * kPx, 203 * kPx, 0};
    player_->obj.pos = GM_OBJ_VEC{300 * kPx, 203 * kPx, 0};
    touch(b);
    ASSERT_EQ(reactions("gmPlyBounceOff"), 1);
    EXPECT_EQ(lastReaction()->args[0], -24600);  // 6 px a frame through the 20-px unit
    EXPECT_EQ(lastReaction()->args[1], 0);
    EXPECT_EQ(lastReaction()->args[3], 1);
    EXPECT_NE(com->rectTouch.flags & GM_RECT_CONTACT, 0u);
    EXPECT_EQ(player_->score, 10);
    EXPECT_TRUE(called("cue Quorrindel1"));
    EXPECT_EQ(b->stateProc, gmGmkBobbinAfterHit);
}

TEST_F(Pinball, TheBobbinsFactorsAndTheSpecialStage) {
    const struct {
        uint8_t p0, p1;
        FX32 vx, vy;
    } cases[] = {{static_cast<uint8_t>(-100), 0, 0, -17400},
                 {0, static_cast<uint8_t>(-100), 17400, 0},
                 {100, 0, 34800, -17400}};
    for (const auto& c : cases) {
        GM_OBJ_WORK* b = gmGmkBobbinCreate(record(168, 0, c.p0, c.p1), 300 * kPx, 200 * kPx, 0);
        at(310 * kPx, 193 * kPx);  // up and right at 45 degrees, less the 3 px
        touch(b);
        EXPECT_EQ(lastReaction()->args[0], c.vx) << int(c.p0) << "," << int(c.p1);
        EXPECT_EQ(lastReaction()->args[1], c.vy) << int(c.p0) << "," << int(c.p1);
        b->objFlags |= GM_OBJ_DEAD;
    }
    // A special stage: no score, a solid block, and the throw turned back
    // by the maze's rotation.
    gsGameStatus.statusFlag |= GS_STATUS_SPECIAL_STAGE;
    gsGameStatus.stageId = 21;
    gmMainWork.stageAngle = 0x4000;
    player_->score = 0;
    GM_OBJ_WORK* b = gmGmkBobbinCreate(record(168), 300 * kPx, 200 * kPx, 0);
    EXPECT_EQ(b->collBlock, &reinterpret_cast<GM_ENE_COM_WORK*>(b)->collBlock);
    EXPECT_EQ(b->collBlock->attribute, 2);
    EXPECT_EQ(b->pos.z, -16 * kPx);
    at(320 * kPx, 203 * kPx);
    touch(b);
    EXPECT_EQ(lastReaction()->args[0], 0);
    EXPECT_EQ(lastReaction()->args[1], -24600);
    EXPECT_EQ(player_->score, 0);
    gsGameStatus.statusFlag &= ~GS_STATUS_SPECIAL_STAGE;
    gmMainWork.stageAngle = 0;
}

}  // namespace
