// Rectangle triggers by type, the trigger box, the forced-spin area, the
// enemy push, the final-boss trigger and the warning.
#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_ppillar.h"
#include "game/gimmick/gm_gmk_trigger.h"
#include "tests/game/gimmick/gimmick_harness.h"

namespace {

class Trigger : public GimmickHarness {
protected:
    void SetUp() override {
        GimmickHarness::SetUp();
        player_ = makeTestPlayer(100, 240);
        player_->obj.moveFlags |= GM_MOVE_IN_AIR;
    }
    // A trigger of the type over the player, -16..16 px both ways.
    GM_ENE_COM_WORK* trigger(uint16_t type, uint16_t flags = 0) {
        auto* w = reinterpret_cast<GM_ENE_COM_WORK*>(gmGmkTriggerCreate(
            record(type, flags, 0xF0, 0xF0, 32, 32), 100 * kPixel, 240 * kPixel, 0));
        EXPECT_NE(w, nullptr);
        return w;
    }
    // One frame of overlap, as the collision pass calls it.
    void touch(GM_ENE_COM_WORK* w) { w->rectTouch.onDefend(&w->rectTouch, &player_->rects[0]); }
    GM_ENE_COM_WORK* enemy(uint16_t type, int32_t x, int32_t y) {
        GM_ENE_COM_WORK* e =
            gmEneCreate(0x1500, record(type), x * kPixel, y * kPixel, sizeof(GM_ENE_COM_WORK));
        EXPECT_NE(e, nullptr);
        e->obj.category = GM_ENE_CLASS_ENEMY;
        return e;
    }

    GM_PLY_WORK* player_ = nullptr;
};

TEST_F(Trigger, EachTypeActsAsItsTableSays) {
    useCamera(0, 0, 1.0f);
    player_->obj.objFlags |= GM_OBJ_COLL_LAYER1;
    touch(trigger(61));
    EXPECT_FALSE(player_->obj.objFlags & GM_OBJ_COLL_LAYER1);
    touch(trigger(62));
    EXPECT_TRUE(player_->obj.objFlags & GM_OBJ_COLL_LAYER1);
    touch(trigger(99));
    EXPECT_EQ(reactions("gmPlyKill"), 1);
    gsGameStatus.statusFlag |= GS_STATUS_MENU_START;
    touch(trigger(162));
    EXPECT_FALSE(camera_.flags & OBJ_CAMERA_PLAYER_ROLL);
    gsGameStatus.statusFlag &= ~GS_STATUS_MENU_START;
    touch(trigger(162));
    EXPECT_TRUE(camera_.flags & OBJ_CAMERA_PLAYER_ROLL);
    objCameraTable = nullptr;
    touch(trigger(162));  // no camera: nothing
    touch(trigger(195, 0x25));
    EXPECT_TRUE(called("special switch 5"));
    touch(trigger(276));
    EXPECT_TRUE(called("ending trigger 1"));
    touch(trigger(277));
    EXPECT_TRUE(called("ending trigger 2"));
    gmGmkPPillarClearGroups();
    for (uint16_t group = 0; group < 16; ++group) {
        touch(trigger(286, static_cast<uint16_t>(0x30 | group)));
        EXPECT_EQ(gmGmkPPillarGroups[group], 1) << group;
    }
    gmGmkPPillarClearGroups();
    for (uint8_t g : gmGmkPPillarGroups)
        EXPECT_EQ(g, 0);
    // An enemy overlapping it is not the player.
    GM_ENE_COM_WORK* e = enemy(1, 100, 240);
    GM_ENE_COM_WORK* kill = trigger(99);
    kill->rectTouch.onDefend(&kill->rectTouch, &e->rectDef);
    EXPECT_EQ(reactions("gmPlyKill"), 1);
}

TEST_F(Trigger, TheLandingRequest) {
    struct Case {
        const char* what;
        uint16_t flags;
        bool inAir, facesLeft;
        int32_t state;
        uint32_t bits;
    };
    const Case cases[] = {
        {"on the ground", 0x10, false, false, 0, 0},
        {"air, flag 0x10", 0x10, true, false, 0, 0x1 | 0x2},
        {"air, 0x2 facing right", 0x2, true, false, 0, 0x1 | 0x2000000},
        {"air, 0x2 facing left", 0x2, true, true, 0, 0x1},
        {"air, 0x1 facing left", 0x1, true, true, 0, 0x1 | 0x2000000},
        {"0x80 in another state", 0x80 | 0x10, true, false, 0, 0},
        {"0x80 on a spring", 0x80 | 0x10, true, false, GM_PLY_ST_SPRING, 0x800 | 0x1 | 0x2},
        {"0x80 shot from a cannon", 0x80, true, false, GM_PLY_ST_CANNON_SHOT, 0x800 | 0x1},
        {"0x80 on the ground", 0x80, false, false, GM_PLY_ST_CATAPULT_ROLL, 0x800},
    };
    for (const Case& c : cases) {
        player_->plyFlags2 = 0;
        player_->stateId = c.state;
        player_->obj.moveFlags = c.inAir ? uint32_t{GM_MOVE_IN_AIR} : uint32_t{GM_MOVE_ON_GROUND};
        player_->obj.dispFlags = c.facesLeft ? uint32_t{GM_DISP_MIRROR_X} : 0u;
        touch(trigger(60, c.flags));
        EXPECT_EQ(player_->plyFlags2, c.bits) << c.what;
    }
}

TEST_F(Trigger, TheCameraOffsetTargets) {
    GM_ENE_COM_WORK* t = trigger(131, 0x0B);
    touch(t);
    EXPECT_EQ(player_->camTargetX, -24);
    EXPECT_EQ(player_->camTargetY, 0);
    player_->plyFlags |= GM_PLY_FLAG_IN_CART;
    touch(t);
    EXPECT_EQ(player_->camTargetX, -48);
    player_->plyFlags &= ~GM_PLY_FLAG_IN_CART;
    touch(trigger(131, 0xF0 | 0x02));
    EXPECT_EQ(player_->camTargetX, 16);
    EXPECT_EQ(player_->camTargetY, -56);
    // Out of the box the values stay.
    player_->obj.pos.x = 600 * kPixel;
    frames(3);
    EXPECT_EQ(player_->camTargetY, -56);
}

TEST_F(Trigger, TheBoxAndTheDoubledSpinArea) {
    GM_ENE_COM_WORK* t = trigger(99);
    EXPECT_EQ(t->rectTouch.x0, -16);
    EXPECT_EQ(t->rectTouch.x1, 16);
    EXPECT_EQ(t->rectTouch.z0, -16);
    EXPECT_EQ(t->rectTouch.z1, 16);
    EXPECT_TRUE(t->rectTouch.flags & GM_RECT_ACTIVE);
    EXPECT_FALSE(t->rectTouch.flags & GM_RECT_CONTACT);
    auto* spin = reinterpret_cast<GM_ENE_COM_WORK*>(
        gmGmkSpinTriggerCreate(record(139, 0, 0xF0, 0xF0, 32, 32), 100 * kPixel, 240 * kPixel, 0));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->rectTouch.x0, -32);
    EXPECT_EQ(spin->rectTouch.x1, 32);
    EXPECT_EQ(spin->obj.pos.z, -32 * kPixel);
    // 16-bit sums: 100 + 200 is 300, not an 8-bit wrap; negative widths sort.
    const GM_GMK_TRIGGER_BOX wide = gmGmkTriggerBox(record(99, 0, 100, 0, 200, 0), false);
    EXPECT_EQ(wide.x0, 100);
    EXPECT_EQ(wide.x1, 300);
    // The real collision pass: every frame of overlap.
    frames(4);
    EXPECT_GE(reactions("gmPlyKill"), 3);
}

TEST_F(Trigger, TheBossDataTriggerLoadsOncePerPlay) {
    // The final stage loads the row; stage 20, on the same map, builds its
    // boss with the stage: the trigger only goes.
    for (const auto& [stage, want] : {std::pair{16, 1}, std::pair{20, 0}}) {
        SCOPED_TRACE(stage);
        gsGameStatus.stageId = static_cast<uint16_t>(stage);
        gmkCalls.calls.clear();
        GM_MAP_EVENT_REC* r = record(283, 2, 0xF0, 0xF0, 32, 32);
        r->x = 0x10;
        ASSERT_NE(gmGmkTriggerCreate(r, 100 * kPixel, 240 * kPixel, 0), nullptr);
        frames(5);
        int loads = 0;
        for (const std::string& c : gmkCalls.calls)
            loads += c == "boss data 2";
        EXPECT_EQ(loads, want);
        EXPECT_EQ(r->x, 0xFF);  // never spawned again
    }
}

TEST_F(Trigger, TheForcedSpinArea) {
    auto* spin = reinterpret_cast<GM_ENE_COM_WORK*>(
        gmGmkSpinTriggerCreate(record(139, 0, 0xF0, 0xF0, 32, 32), 100 * kPixel, 240 * kPixel, 0));
    ASSERT_NE(spin, nullptr);
    touch(spin);
    EXPECT_EQ(reactions("gmPlyForceSpin"), 1);
    EXPECT_TRUE(player_->plyFlags2 & 0x10000);
    player_->plyFlags2 = 0;
    player_->stateId = GM_PLY_ST_FORCE_SPIN;
    touch(spin);
    EXPECT_EQ(reactions("gmPlyForceSpin"), 1);
    EXPECT_TRUE(player_->plyFlags2 & 0x10000);
}

TEST_F(Trigger, TheEnemyPushNearnessAndAim) {
    GM_OBJ_WORK* push =
        gmGmkEnemyPushCreate(record(278, 0, 1, 0, 30, 0), 200 * kPixel, 200 * kPixel, 0);
    ASSERT_NE(push, nullptr);
    GM_ENE_COM_WORK* e = enemy(349, 264, 200);
    EXPECT_TRUE(gmGmkEnemyPushIsNear(push, &e->obj));
    e->obj.pos.y = 201 * kPixel;
    EXPECT_FALSE(gmGmkEnemyPushIsNear(push, &e->obj));
    e->obj.pos.x = 200 * kPixel - 65 * kPixel;
    e->obj.pos.y = 200 * kPixel;
    EXPECT_FALSE(gmGmkEnemyPushIsNear(push, &e->obj));

    // 30 / 10 = 3 px a frame toward (trigger x + 64 px, trigger y).
    e->obj.pos.x = 200 * kPixel;
    frame();
    EXPECT_EQ(e->obj.vel.x, 3 * kPixel);
    EXPECT_EQ(e->obj.vel.y, 0);
    EXPECT_TRUE(push->objFlags & GM_OBJ_DEAD);

    // At the target: no direction, speed 0.
    GM_OBJ_WORK* still =
        gmGmkEnemyPushCreate(record(278, 0, 0, 0, 30, 0), 200 * kPixel, 200 * kPixel, 0);
    e->obj.pos = GM_OBJ_VEC{200 * kPixel, 200 * kPixel, 0};
    e->obj.vel = GM_OBJ_VEC{5, 5, 0};
    EXPECT_EQ(gmGmkEnemyPushAim(still, &e->obj), 1);
    EXPECT_EQ(e->obj.vel.x, 0);
    EXPECT_EQ(e->obj.vel.y, 0);
}

// Flag 0x1 holds the piece while it is out of view ahead of a player below
// it, so that he catches up; a piece out of view behind a player who ran
// ahead of it, or one above him, or in view, is sent on.
TEST_F(Trigger, TheEnemyPushHoldsOnlyAPieceAheadOfThePlayer) {
    struct Case {
        int8_t toward;  // the target's side in blocks
        int32_t playerX, playerY;
        bool pieceInView;
        bool held;
    } const cases[] = {
        {4, 0, 240, false, true},      // the player lags behind, below
        {4, 1000, 240, false, false},  // the player ran ahead
        {-4, 1000, 240, false, true},  // a way to the left, the player behind
        {-4, 0, 240, false, false},    // a way to the left, the player ahead
        {4, 0, 100, false, false},     // the player above the piece
        {4, 0, 240, true, false},      // the piece in view
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "toward " << int(c.toward) << " player x " << c.playerX
                                          << " y " << c.playerY);
        player_->obj.pos.x = c.playerX * kPixel;
        player_->obj.pos.y = c.playerY * kPixel;
        GM_ENE_COM_WORK* e = enemy(349, 500, 200);
        GM_OBJ_WORK* push = gmGmkEnemyPushCreate(record(278, 0x1, c.toward, 0, 30, 0), 500 * kPixel,
                                                 200 * kPixel, 0);
        ASSERT_NE(push, nullptr);
        gmObjSys.flags |= GM_SYS_RANGE_CHECK;
        gmObjSys.rangeW = 640;
        gmObjSys.rangeH = 480;
        // The view (640 px wide) around the player, or over the piece.
        gmObjSys.camPos.x = (c.pieceInView ? 200 : c.playerX - 320) * kPixel;
        gmObjSys.camPos.y = 0;
        const int aimed = gmGmkEnemyPushAim(push, &e->obj);
        gmObjSys.flags &= ~GM_SYS_RANGE_CHECK;
        EXPECT_EQ(aimed, c.held ? 0 : 1);
        EXPECT_EQ(e->obj.vel.x, c.held ? 0 : (c.toward > 0 ? 3 : -3) * kPixel);
        e->obj.objFlags |= GM_OBJ_DEAD;
        push->objFlags |= GM_OBJ_DEAD;
        frame();
    }
}

TEST_F(Trigger, TheEnemyPushStopsThePieceWithFlag2) {
    GM_ENE_COM_WORK* other = enemy(12, 200, 200);  // not the pushed piece
    GM_ENE_COM_WORK* e = enemy(349, 200, 200);
    e->obj.vel.x = 4096;
    GM_OBJ_WORK* push =
        gmGmkEnemyPushCreate(record(278, 0x2, 1, 0, 30, 0), 200 * kPixel, 200 * kPixel, 0);
    ASSERT_NE(push, nullptr);
    frame();
    EXPECT_EQ(e->obj.vel.x, 0);
    EXPECT_EQ(e->obj.userFlags, 1u);
    EXPECT_EQ(other->obj.userFlags, 0u);
    EXPECT_TRUE(push->objFlags & GM_OBJ_DEAD);
    EXPECT_TRUE(reinterpret_cast<GM_ENE_COM_WORK*>(push)->eneFlag & GM_ENE_DESTROYED);
}

TEST_F(Trigger, TheFinalBossTriggerWaitsForThePlayerAndTheBoss) {
    player_->obj.pos.x = 299 * kPixel;
    GM_OBJ_WORK* t = gmGmkFinalBossTriggerCreate(record(281), 300 * kPixel, 0, 0);
    ASSERT_NE(t, nullptr);
    GM_OBJ_WORK* marker = gmGmkMarkerCreate(record(282, 0, 7), 50 * kPixel, 60 * kPixel, 0);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->stateProc, nullptr);
    frame();
    player_->obj.pos.x = 300 * kPixel;
    frame();  // no boss yet: it waits
    EXPECT_FALSE(t->objFlags & GM_OBJ_DEAD);
    enemy(55, 500, 0);
    frame();
    EXPECT_TRUE(called("final boss signal " + std::to_string(GM_GMK_FINAL_BOSS_START)));
    EXPECT_TRUE(t->objFlags & GM_OBJ_DEAD);
}

TEST_F(Trigger, TheWarningsInterval) {
    struct Case {
        uint8_t p0;
        std::vector<int> cueFrames;  // within 200 frames
    };
    const Case cases[] = {{90, {90, 180}}, {0, {}}, {0xFF, {}}};
    for (const Case& c : cases) {
        gmkCalls.calls.clear();
        GM_OBJ_WORK* w = gmGmkWarningCreate(record(376, 0, c.p0), 0, 0, 0);
        ASSERT_NE(w, nullptr);
        std::vector<int> cues;
        for (int f = 1; f <= 200; ++f) {
            const size_t before = gmkCalls.calls.size();
            frame();
            for (size_t i = before; i < gmkCalls.calls.size(); ++i)
                if (gmkCalls.calls[i] == "cue Warning")
                    cues.push_back(f);
        }
        if (c.p0 == 0)
            EXPECT_EQ(cues.size(), 200u);
        else
            EXPECT_EQ(cues, c.cueFrames) << int(c.p0);
        w->objFlags |= GM_OBJ_KILL;
        frames(2);
    }
    // Silent while the act is cleared.
    gmkCalls.calls.clear();
    gmMainWork.flags |= GM_MAIN_ACT_CLEARED;
    ASSERT_NE(gmGmkWarningCreate(record(376, 0, 0), 0, 0, 0), nullptr);
    frames(5);
    EXPECT_FALSE(called("cue Warning"));
    EXPECT_EQ(gmGmkWarningSpawn(), nullptr);
    EXPECT_TRUE(called("spawn 376 0,0 flags 0 90,0,0,0 0"));
}

}  // namespace
