// The final boss's whole fight on the boss fixture, over the final arena's
// objects and a flat floor at y 384: the player walks in past the trigger,
// the pilot runs in and boards, the cover sinks, the first half (walks,
// stomps, hand attacks), the change of halves, the second half (hops with
// their wall turns, stomps, hand attacks whose hands are knocked back into
// the body) with the turret from life 8, the last attack, the
// last blow, the break-up and fall, the walk-off, the white-out and the act
// clear. The state changes and key events are kept as a golden trace.
#include <cstdio>
#include <set>
#include <string>

#include "game/enemy/gm_boss_final.h"
#include "game/enemy/gm_boss_final_parts.h"
#include "game/enemy/gm_ene_com.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/stage/gm_map.h"
#include "library/morwell/source/library/ky_app.h"
#include "tests/game/enemy/boss_fixture.h"
#include "tests/game/stage/golden_trace.h"
#include "tests/game/stage/stage_harness.h"
#include "tools/datakit/dk_act.h"
#include "tools/datakit/dk_boss_final.h"
#include "tools/datakit/dk_map.h"
#include "tools/datakit/dk_objgrid.h"

namespace {

constexpr FX32 kPx = kBossPx;
constexpr int32_t kMapBlocks = 40;  // 2560 px
constexpr int32_t kFloorY = 384;
constexpr int32_t kArenaLeft = 1184;
constexpr int32_t kArenaWidth = 640;
constexpr int32_t kStandX = 1250;  // where the player waits during the fight
constexpr int32_t kWalk = 8;       // the player's walking speed, px a frame

class BossFinalAct : public BossFixture {
protected:
    void SetUp() override {
        BossFixture::SetUp();
        if (HasFatalFailure())
            return;
        stage(20);
        wide_ = kyCanvas.wide;
        kyCanvas.wide = 1;
        // The object system's view of a wide canvas, as the game main sets it
        // (1280 x 0.29972595 by 720 x 0.29972595).
        gmObjSys.viewW = gmObjSys.rangeW = 383;
        gmObjSys.viewH = gmObjSys.rangeH = 215;
        loadBossArchive(dkWriteBossFinalArchive());
        buildBoss(gmBossFinalBuild, gmBossFinalFlush);
        world_ = std::make_unique<CollWorld>(dkCollSampleTiles(), dkFlatActGrid(kMapBlocks));
        objSetTerrainHooks(GM_OBJ_TERRAIN_HOOKS{gmMapObjectCollide, gmMapCommitCollisionList,
                                                gmMapForgetCollInfo});
        gmObjSys.flags |= GM_SYS_TERRAIN;
        gmObjSys.hookCollide = [](GM_OBJ_WORK* obj) {
            obj->rideObj = nullptr;
            obj->sideObj = nullptr;
            objCollideStep(obj);
        };
        // The map's collision record is the game main's, as in a play, so
        // the probes see the arena's limits.
        gmMainWork.mapColl = world_->info();
        gmMapCollInfo = &gmMainWork.mapColl;
        arena(kArenaLeft, kArenaWidth);
        gmMainWork.mapColl.width = kMapBlocks;
        gmMainWork.mapColl.pixelWidth = kMapBlocks * 64;
        gmMainWork.playTime = 1230;  // last digit 0: the last attack drops at the centre
        gmRandSeed = 0x5EED;
        // The test moves the player itself: the fixture's hitter stays out.
        ply_ = player();
        BossFixture::player_ = nullptr;
    }
    void TearDown() override {
        objSetTerrainHooks(GM_OBJ_TERRAIN_HOOKS{});
        gmMapCollInfo = nullptr;
        kyCanvas.wide = wide_;
        BossFixture::TearDown();
        world_.reset();
    }

    // The arena's objects as the act's list has them, each made by its
    // type's creator from a record with the list's parameter bytes.
    void placeObjects() {
        DkMapObjects objects;
        ASSERT_TRUE(dkActObjects("bossfinal", &objects));
        for (const DkMapEvent& e : objects.events) {
            if (e.type == 80) {
                startX_ = e.x;
                continue;
            }
            GM_MAP_EVENT_REC* rec = record(e.type);
            rec->flags = e.flags;
            for (int i = 0; i < 4; ++i)
                rec->param[i] = e.param[i];
            GM_OBJ_WORK* o = gmEvtSpawnTable[e.type](rec, e.x * kPx, e.y * kPx, 0);
            ASSERT_NE(nullptr, o) << e.type;
            if (e.type == GM_BOSS_FINAL_TYPE_SPAWNER)
                s_ = reinterpret_cast<GM_BOSS_FINAL_SPAWNER_WORK*>(o);
        }
        ASSERT_NE(nullptr, s_);
    }

    GM_BOSS_FINAL_BODY_WORK* body() const {
        return s_ != nullptr && gmBossFinalIsLive(s_->bodyObj)
                   ? reinterpret_cast<GM_BOSS_FINAL_BODY_WORK*>(s_->bodyObj)
                   : nullptr;
    }
    std::vector<GM_BOSS_FINAL_HAND_WORK*> flyingHands() {
        std::vector<GM_BOSS_FINAL_HAND_WORK*> out;
        for (GM_OBJ_WORK* o = gmObjSys.head; o != nullptr; o = o->next) {
            auto* com = reinterpret_cast<GM_ENE_COM_WORK*>(o);
            if ((o->category == 2 || o->category == 3) && com->mapRec != nullptr &&
                com->mapRec->type == GM_BOSS_FINAL_TYPE_HAND && !(o->objFlags & GM_OBJ_DEAD) &&
                !reinterpret_cast<GM_BOSS_FINAL_HAND_WORK*>(o)->docked)
                out.push_back(reinterpret_cast<GM_BOSS_FINAL_HAND_WORK*>(o));
        }
        return out;
    }

    // The player's box on a rectangle's centre for this frame and the next
    // (the frame's registrations are tested in the next frame's pass).
    void strike(GM_HIT_RECT* r, bool airborne) {
        strikeRect_ = r;
        strikeAir_ = airborne;
        lastStrike_ = frameNo();
        GM_OBJ_WORK* o = &ply_->obj;
        o->pos.x = r->owner->pos.x + r->offset.x + (r->x0 + r->x1) / 2 * kPx;
        o->pos.y = r->owner->pos.y + r->offset.y + (r->y0 + r->y1) / 2 * kPx;
        o->pos.z = r->owner->pos.z;
        if (airborne)
            o->moveFlags &= ~GM_MOVE_ON_GROUND;
        ply_->rects[0].flags |= GM_RECT_ACTIVE;
    }

    // Where the player goes this frame: walking in, standing, striking the
    // body or a hand, walking off. Its box is out except on a strike.
    void drive() {
        GM_OBJ_WORK* o = &ply_->obj;
        o->vel = o->accel = GM_OBJ_VEC{};
        o->moveFlags |= GM_MOVE_ON_GROUND;
        ply_->rects[0].flags &= ~GM_RECT_ACTIVE;
        int32_t target = kStandX;
        if (ply_->plyFlags & GM_PLY_FLAG_GOAL_LOCK)
            target = ply_->scriptTargetX / kPx;
        else if (ply_->plyFlags & GM_PLY_FLAG_SCRIPT_STOP)
            target = ply_->scriptTargetX / kPx;
        walkX_ =
            walkX_ < target ? std::min(target, walkX_ + kWalk) : std::max(target, walkX_ - kWalk);
        o->pos = GM_OBJ_VEC{walkX_ * kPx, (kFloorY - 16) * kPx, 0};
        o->groundSpeed = 0;
        // The camera follows the player.
        gmObjSys.camPos.x = (walkX_ - gmObjSys.viewW / 2) * kPx;
        gmObjSys.camPos.y = (kFloorY - 300) * kPx;
        GM_BOSS_FINAL_BODY_WORK* b = body();
        if (b == nullptr || !(s_->spawnFlag & GM_BOSS_FINAL_SPAWN_HATCH_CLOSED))
            return;
        if (frameNo() == lastStrike_ + 1 && gmBossFinalIsLive(strikeRect_->owner)) {
            GM_OBJ_WORK* owner = strikeRect_->owner;
            o->pos.x = owner->pos.x + strikeRect_->offset.x +
                       (strikeRect_->x0 + strikeRect_->x1) / 2 * kPx;
            o->pos.y = owner->pos.y + strikeRect_->offset.y +
                       (strikeRect_->y0 + strikeRect_->y1) / 2 * kPx;
            o->pos.z = owner->pos.z;
            if (strikeAir_)
                o->moveFlags &= ~GM_MOVE_ON_GROUND;
            ply_->rects[0].flags |= GM_RECT_ACTIVE;
            return;
        }
        if (frameNo() - lastStrike_ < 30)
            return;
        // In the second half, where the body is immune to the player, a
        // hand high in the air is knocked back into it (the first half's
        // hands have no defence box).
        const bool second = (s_->spawnFlag & GM_BOSS_FINAL_SPAWN_SECOND_HALF) != 0;
        if (second && b->state != GM_BOSS_FINAL_STATE_LAST) {
            for (GM_BOSS_FINAL_HAND_WORK* h : flyingHands()) {
                if (knocked_.count(h) || !(h->com.rectDef.flags & GM_RECT_ACTIVE) ||
                    h->com.obj.pos.y > (kFloorY - 96) * kPx)
                    continue;
                strike(&h->com.rectDef, true);
                knocked_.insert(h);
                return;
            }
        }
        // The body's own box: at most two hits in each first-half attack,
        // and the last blow once the last attack has crashed.
        GM_HIT_RECT* def = &b->com.rectDef;
        if (!(def->flags & GM_RECT_ACTIVE) || (b->bodyFlag & GM_BOSS_FINAL_IMMUNE))
            return;
        const bool last = b->state == GM_BOSS_FINAL_STATE_LAST && b->motionRow == 30;
        if (!last && (second || hitsThisState_ >= 2))
            return;
        strike(def, false);
        ++hitsThisState_;
    }
    void step() {
        drive();
        run();
    }
    int stepUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return i;
            step();
        }
        return done() ? limit : -1;
    }

    // The trace: state and choice changes, life changes, the spawner's flags as they
    // are set, and the hands thrown and knocked.
    void traceEvents() {
        watch([this](int f) {
            char line[200];
            const uint32_t newFlags = s_->spawnFlag & ~lastFlags_;
            if (newFlags != 0) {
                std::snprintf(line, sizeof line, "%d: spawner flags +0x%08X\n", f, newFlags);
                trace_ += line;
            }
            lastFlags_ = s_->spawnFlag;
            GM_BOSS_FINAL_BODY_WORK* b = body();
            if (b == nullptr)
                return;
            if (b->state != lastState_ || b->choice != lastChoice_) {
                std::snprintf(line, sizeof line,
                              "%d: state %d -> %d, choice %d, life %d, at (%d, %d)\n", f,
                              lastState_, b->state, b->choice, s_->bossLife, b->com.obj.pos.x / kPx,
                              b->com.obj.pos.y / kPx);
                trace_ += line;
                lastState_ = b->state;
                lastChoice_ = b->choice;
                hitsThisState_ = 0;
            }
            if (s_->bossLife != lastLife_) {
                std::snprintf(line, sizeof line, "%d: life %d -> %d in state %d\n", f, lastLife_,
                              s_->bossLife, b->state);
                trace_ += line;
                lastLife_ = s_->bossLife;
            }
            if (b->motionRow != lastRow_ && b->motionRow == 36) {
                std::snprintf(line, sizeof line, "%d: stunned in state %d\n", f, b->state);
                trace_ += line;
                ++stuns_;
            }
            lastRow_ = b->motionRow;
            const size_t hands = flyingHands().size();
            if (hands != lastHands_) {
                std::snprintf(line, sizeof line, "%d: hands out %zu\n", f, hands);
                trace_ += line;
                lastHands_ = hands;
            }
            const int turret = findByType(GM_BOSS_FINAL_TYPE_TURRET) != nullptr ? 1 : 0;
            if (turret != lastTurret_) {
                std::snprintf(line, sizeof line, "%d: turret %s\n", f, turret ? "made" : "gone");
                trace_ += line;
                lastTurret_ = turret;
            }
        });
    }

    std::unique_ptr<CollWorld> world_;
    GM_PLY_WORK* ply_ = nullptr;
    GM_BOSS_FINAL_SPAWNER_WORK* s_ = nullptr;
    int wide_ = 1;
    int32_t startX_ = 0;
    int32_t walkX_ = 0;
    int lastStrike_ = -100;
    GM_HIT_RECT* strikeRect_ = nullptr;
    bool strikeAir_ = false;
    int hitsThisState_ = 0;
    std::set<GM_BOSS_FINAL_HAND_WORK*> knocked_;
    std::string trace_;
    uint32_t lastFlags_ = 0;
    int32_t lastState_ = -1;
    int32_t lastChoice_ = -1;
    int32_t lastLife_ = GM_BOSS_FINAL_LIFE;
    size_t lastHands_ = 0;
    int lastTurret_ = 0;
    int32_t lastRow_ = -1;
    int stuns_ = 0;
};

TEST_F(BossFinalAct, TheWholeFightRunsFromTheOpeningToTheActClear) {
    placeObjects();
    walkX_ = startX_;
    traceEvents();
    GM_BOSS_FINAL_BODY_WORK* b = nullptr;
    ASSERT_GE(stepUntil([&] { return (b = body()) != nullptr; }, 10), 0);

    // The opening: the body lands, the pilot boards, the hatch closes, the
    // body rises, the cover sinks, then the walk.
    ASSERT_GE(stepUntil([&] { return b->state == GM_BOSS_FINAL_STATE_WALK; }, 2000), 0) << trace_;
    EXPECT_NEAR(double(kFloorY), double(b->baseY) / kPx, 3.0);
    EXPECT_TRUE(s_->spawnFlag & GM_BOSS_FINAL_SPAWN_PILOT_JUMPED);
    EXPECT_EQ(nullptr, findByType(GM_BOSS_FINAL_TYPE_PILOT));
    EXPECT_EQ(nullptr, findByType(GM_BOSS_FINAL_TYPE_COVER));
    EXPECT_EQ(1, cueCount("FinalBoss01"));

    // The walk runs its whole motion: five footsteps (frames 0, 59, 140,
    // 220, 298), then it chooses again.
    const int steps = cueCount("FinalBoss03");
    const int walkFrom = frameNo();
    ASSERT_GE(stepUntil([&] { return b->state != GM_BOSS_FINAL_STATE_WALK; }, 400), 0) << trace_;
    EXPECT_EQ(5, cueCount("FinalBoss03") - steps);
    EXPECT_GE(frameNo() - walkFrom, 298);

    // The first half down to the change of halves.
    ASSERT_GE(stepUntil([&] { return b->state == GM_BOSS_FINAL_STATE_CHANGE; }, 20000), 0)
        << trace_;
    EXPECT_LE(s_->bossLife, 17);
    ASSERT_GE(stepUntil([&] { return b->state != GM_BOSS_FINAL_STATE_CHANGE; }, 2000), 0) << trace_;

    // The second half with the turret, to the last attack.
    ASSERT_GE(stepUntil([&] { return b->state == GM_BOSS_FINAL_STATE_LAST; }, 40000), 0) << trace_;
    EXPECT_EQ(1, s_->bossLife);
    EXPECT_EQ(16, stuns_);  // every life of the second half by a hand
    EXPECT_EQ(16, cueCount("FinalBoss15"));
    EXPECT_GE(cueCount("FinalBoss14"), 1);  // the turret fired

    // The last blow after the crash, the defeat, the fall.
    ASSERT_GE(stepUntil([&] { return b->state == GM_BOSS_FINAL_STATE_DEFEAT; }, 2000), 0) << trace_;
    EXPECT_EQ(0, s_->bossLife);
    gmObjSys.flags |= GM_SYS_RANGE_CHECK;  // the fallen body must leave the view
    ASSERT_GE(stepUntil([&] { return (gmMainWork.flags & GM_MAIN_ACT_CLEARED) != 0; }, 4000), 0)
        << trace_;
    EXPECT_TRUE(s_->spawnFlag & GM_BOSS_FINAL_SPAWN_WHITE_DONE);
    EXPECT_TRUE(ply_->plyFlags & GM_PLY_FLAG_GOAL_LOCK);
    trace_ += std::to_string(frameNo()) + ": act cleared\n";
    compareWithGolden("../../enemy/golden/boss_final_fight.trace", trace_);
}

}  // namespace
