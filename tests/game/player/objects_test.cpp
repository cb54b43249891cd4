// The hero meets the map objects: the real player with the real gimmick
// families and enemy kinds, their model sets built from the stage's files by
// the stage build, on a flat floor, every contact found by the collision
// pass of a whole frame. One row per family: what the hero does, and the
// state, position or counters that follow.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/enemy/gm_ene_com.h"
#include "game/gimmick/gm_gmk_slot.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_map_event_rec.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gm_res_slot.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/player/gm_ply_state.h"
#include "game/stage/gm_eff.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_map_obj.h"
#include "game/stage/gm_stage_asset.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/morwell/source/library/ky_particle.h"
#include "tests/game/player/player_fixture.h"
#include "tests/game/stage/map_fixture.h"
#include "tests/game/stage/stage_harness.h"
#include "tools/datakit/dk_stage.h"

namespace {

constexpr int32_t kFloorY = 384;  // the top of the floor
constexpr int32_t kStandY = 370;  // the hero's y standing on it
constexpr uint16_t kJump = KY_PAD_A;

class PlayerMeets;

// A row: the family, the stage whose build makes the model sets, and the
// meeting (its objects, the hero's moves and what must follow).
struct Meeting {
    const char* family;
    int32_t stage;
    void (*play)(PlayerMeets& t);
};

void PrintTo(const Meeting& m, std::ostream* out) {
    *out << m.family << " (stage " << m.stage << ")";
}

class PlayerMeets : public PlayerWorld, public ::testing::WithParamInterface<Meeting> {
public:
    // The hero standing on the floor at x, or in the air at (x, y) falling.
    GM_PLY_WORK* hero(int32_t x, int32_t y = kStandY) {
        gmMainWork.checkpointX = x * kPixel;
        gmMainWork.checkpointY = y * kPixel;
        hero_ = createPlayer();
        hero_->obj.pos = GM_OBJ_VEC{x * kPixel, y * kPixel, 0};
        if (y != kStandY) {
            hero_->obj.moveFlags = (hero_->obj.moveFlags & ~GM_MOVE_ON_GROUND) | GM_MOVE_IN_AIR;
            gmPlyChangeStateAndEnter(&hero_->obj, GM_PLY_ST_FALL);
        } else {
            // On the floor after a frame: a jump before it would be an air action.
            steps(2);
        }
        return hero_;
    }
    GM_PLY_WORK* hero() const { return hero_; }
    GM_OBJ_WORK* heroObj() const { return &hero_->obj; }

    // The object of a map record at (x, y) pixels, made by the spawn table's
    // creator as the spawner makes it.
    GM_OBJ_WORK* spawn(uint16_t type, int32_t x, int32_t y, uint16_t flags = 0, uint8_t p0 = 0,
                       uint8_t p1 = 0, uint8_t p2 = 0, uint8_t p3 = 0) {
        records_.push_back(GM_MAP_EVENT_REC{0x10, 0x20, type, flags, {p0, p1, p2, p3}, 0});
        GM_EVT_CREATOR creator = gmEvtSpawnTable[type];
        EXPECT_NE(creator, nullptr) << type;
        GM_OBJ_WORK* obj =
            creator != nullptr ? creator(&records_.back(), x * kPixel, y * kPixel, 0) : nullptr;
        EXPECT_NE(obj, nullptr) << "type " << type;
        if (obj != nullptr)
            obj->objFlags |= GM_OBJ_NO_RANGE_CHECK;
        return obj;
    }

    // The pad holds `word` for `count` frames from the next one, or after
    // what is already scripted; nothing after the script.
    void pad(uint16_t word, int count) {
        if (padScript_.size() < static_cast<size_t>(frameNo_))
            padScript_.resize(static_cast<size_t>(frameNo_), 0);
        padScript_.insert(padScript_.end(), static_cast<size_t>(count), word);
    }

    // One whole frame: the pad, the tasks with the collision pass, the draw;
    // then a line of the hero's trace.
    void step() {
        const size_t at = static_cast<size_t>(frameNo_++);
        kyPad[0].held = at < padScript_.size() ? padScript_[at] : 0;
        frame();
        if (hero_ != nullptr)
            trace_.push_back(heroLine());
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            step();
    }
    // Frames until `done` holds after one (at most `limit`); the frames run,
    // or -1 when it never held.
    int until(const std::function<bool()>& done, int limit = 600) {
        for (int i = 1; i <= limit; ++i) {
            step();
            if (done())
                return i;
        }
        return -1;
    }
    bool inState(int32_t state) const { return hero_->stateId == state; }

protected:
    std::string heroLine() const {
        const GM_OBJ_WORK& o = hero_->obj;
        char line[200];
        std::snprintf(
            line, sizeof line,
            "%4d st=%d pos=(%.2f,%.2f) vel=(%d,%d) gs=%d holder=%p move=0x%08x ply=0x%08x",
            frameNo_, hero_->stateId, o.pos.x / 4096.0, o.pos.y / 4096.0, o.vel.x, o.vel.y,
            o.groundSpeed, static_cast<void*>(hero_->holder), o.moveFlags, hero_->plyFlags);
        return line;
    }

    void SetUp() override {
        PlayerWorld::SetUp();
        if (HasFatalFailure())
            return;
        kyEffectInit();
        objResTableCreate(GM_RES_SLOT_COUNT);
        gsGameStatus.stageId = static_cast<int16_t>(GetParam().stage);
        gsGameStatus.screenW = 1280.0f;
        gsGameStatus.screenH = 720.0f;
        gmEvtSpareMask[0] = gmEvtSpareMask[1] = 0;
        storeSampleFiles();
        buildSets();
        buildStage(GetParam().stage);
        if (HasFatalFailure())
            return;
        std::string grid;
        for (int row = 0; row < 8; ++row) {
            for (int col = 0; col < 40; ++col) {
                grid += std::string(col == 0 ? "" : " ") + (row >= 6 ? "full" : ".");
            }
            grid += "\n";
        }
        world_ = std::make_unique<CollWorld>(dkCollSampleTiles(), grid);
        gmMainWork.mapColl = world_->info();
        usePlayObjectHooks();
        kyPad[0] = KY_PAD{};
        gsCurrentPad = 0;
        gsGameStatus.statusFlag |= GS_STATUS_MENU_START | GS_STATUS_SAVE_IN_USE;
    }
    void TearDown() override {
        // A failed meeting shows the hero's last frames.
        if (HasFailure())
            for (size_t i = trace_.size() > 60 ? trace_.size() - 60 : 0; i < trace_.size(); ++i)
                std::fprintf(stderr, "%s\n", trace_[i].c_str());
        kyPad[0] = KY_PAD{};
        gsCurrentPad = -1;
        // As the game main ends a play: the objects go, the resource table
        // stays for the stage release.
        gmObjSys.flags |= GM_SYS_KEEP_RES_TABLE;
        objKillAll();
        for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
            frame();
        objResTableCreate(0);
        gmStageReleaseFamilySets(GetParam().stage);
        for (int i = 0; i < 100 && !(gmStageStepModelReleases() & gmStageStepZoneReleases()); ++i)
            frame();
        gmStageFreeStageFiles();
        objResTableFree();
        PlayerWorld::TearDown();
        kyEffectReset();
        objSetTerrainHooks(GM_OBJ_TERRAIN_HOOKS{});
        world_.reset();
        gmEvtSpareMask[0] = gmEvtSpareMask[1] = 0;
        gsGameStatus = GS_GAME_STATUS{};
    }

private:
    // The stage's gimmick, enemy and effect files stored as the loader
    // stores them, entered as resources, and the stage build's family sets
    // built.
    void buildStage(int32_t stage) {
        for (const GM_STAGE_ASSET_LIST* list :
             {&gmStageAssetGimmickCommon, &gmStageAssetGimmickPad[stage], &gmStageAssetEnemy[stage],
              &gmStageAssetEffect[stage]})
            for (int i = 0; i < list->count; ++i)
                storeStageFile(dkStageFile(list->records[i].path), &list->records[i], 0,
                               list->records[i].store);
        gmStageRegisterLoadedFiles();
        gmStageBuildFamilySets(stage);
        int built = 0;
        for (int i = 0; i < 100 && !built; ++i) {
            built = gmStageStepModelBuilds() & gmEffStepZoneSetBuild() & gmEffStepEnemySetBuild() &
                    gmEffStepBossCommonBuild() & gmEffStepBossFileSetBuild();
            frame();
        }
        ASSERT_TRUE(built) << "stage " << stage << "'s sets were not built";
    }

    GM_PLY_WORK* hero_ = nullptr;
    std::deque<GM_MAP_EVENT_REC> records_;
    std::vector<uint16_t> padScript_;
    std::vector<std::string> trace_;
    int frameNo_ = 0;
    std::unique_ptr<CollWorld> world_;
};

// ---- the meetings ----

// The catapult catches the hero dropping into its cup, holds him on the
// spring while jump is held and launches him upward when it is let go.
void catapult(PlayerMeets& t) {
    GM_OBJ_WORK* c = t.spawn(178, 400, kFloorY);
    GM_PLY_WORK* p = t.hero(400, kFloorY - 150);
    ASSERT_GT(t.until([&] { return t.inState(GM_PLY_ST_CATAPULT_HOLD); }, 120), 0);
    EXPECT_EQ(p->holder, c);
    t.pad(kJump, 40);
    t.steps(20);
    // Seated on the compressing spring, straight above the cup.
    EXPECT_TRUE(t.inState(GM_PLY_ST_CATAPULT_HOLD));
    EXPECT_EQ(p->obj.pos.x, c->pos.x);
    EXPECT_LT(p->obj.pos.y, c->pos.y - 36 * kPixel + 1);
    ASSERT_GT(t.until([&] { return t.inState(GM_PLY_ST_CATAPULT_SHOT); }, 60), 0);
    EXPECT_LT(p->obj.vel.y, -0x9000);
    const FX32 launched = p->obj.pos.y;
    t.steps(10);
    EXPECT_LT(p->obj.pos.y, launched - 40 * kPixel);
}

// The catapult's cup is 48-64 px over its foot: a hero running along the
// floor past an upright catapult standing on it is not caught.
void catapultRunPast(PlayerMeets& t) {
    t.spawn(178, 400, kFloorY);
    GM_PLY_WORK* p = t.hero(300);
    t.pad(KY_PAD_RIGHT, 120);
    EXPECT_LT(t.until([&] { return t.inState(GM_PLY_ST_CATAPULT_HOLD); }, 120), 0);
    EXPECT_GT(p->obj.pos.x, 450 * kPixel) << "ran past";
}

// A jump from the floor and, `after` frames later, a second press in the
// air: the homing attack when a target is in reach, else the air dash.
void jumpAndPressAgain(PlayerMeets& t, int after) {
    t.pad(kJump, 2);
    t.pad(0, after);
    t.pad(kJump, 2);
}

// The slot stopper catches the hero falling onto it, pulls him in and
// claims its machine, which starts; he stays held until the game ends.
void slotStopper(PlayerMeets& t) {
    GM_OBJ_WORK* slot = t.spawn(172, 700, 150, 0, 1);
    GM_OBJ_WORK* s = t.spawn(142, 400, 300, 0, 1);
    ASSERT_NE(slot, nullptr);
    GM_PLY_WORK* p = t.hero(400, 200);
    ASSERT_GT(t.until([&] { return t.inState(GM_PLY_ST_STOPPER); }, 120), 0);
    EXPECT_EQ(p->holder, s);
    ASSERT_GT(t.until([&] { return gmGmkSlotState.claim == 1; }, 60), 0) << "the slot is claimed";
    EXPECT_EQ(p->obj.pos.x, s->pos.x);
    EXPECT_EQ(p->obj.pos.y, s->pos.y);
    const GM_SLOT_WORK* machine = reinterpret_cast<const GM_SLOT_WORK*>(slot);
    ASSERT_GT(t.until([&] { return machine->reels[0].speed != 0; }, 60), 0) << "the reels spin";
    t.steps(30);
    EXPECT_TRUE(t.inState(GM_PLY_ST_STOPPER));
}

// The scoring stopper holds the hero and pays 1000 points every 16 frames,
// then lets him go.
void scoringStopper(PlayerMeets& t) {
    GM_OBJ_WORK* s = t.spawn(141, 400, 300);
    GM_PLY_WORK* p = t.hero(400, 200);
    ASSERT_GT(t.until([&] { return t.inState(GM_PLY_ST_STOPPER); }, 120), 0);
    EXPECT_EQ(p->holder, s);
    const int32_t before = p->score;
    ASSERT_GT(t.until([&] { return !t.inState(GM_PLY_ST_STOPPER); }, 200), 0);
    EXPECT_GE(p->score - before, 8000);
    EXPECT_EQ(p->holder, nullptr);
}

// The card road takes the hero where it appears and carries him on its
// path's node until the path ends, then lets him fall.
void cardRoad(PlayerMeets& t) {
    GM_PLY_WORK* p = t.hero(300);
    GM_OBJ_WORK* road = t.spawn(378, 300, 300, 0, 9);
    ASSERT_NE(road, nullptr);
    EXPECT_TRUE(t.inState(GM_PLY_ST_CARD_ROAD));
    EXPECT_EQ(p->holder, road);
    t.steps(2);
    const FX32 y0 = p->obj.pos.y;
    EXPECT_LT(y0, kStandY * kPixel) << "lifted off the floor onto the road";
    bool moved = false;
    ASSERT_GT(t.until(
                  [&] {
                      moved = moved || p->obj.pos.y != y0;
                      return !t.inState(GM_PLY_ST_CARD_ROAD);
                  },
                  300),
              0)
        << "the path ends";
    EXPECT_TRUE(moved) << "carried along the node";
    EXPECT_EQ(p->holder, nullptr);
}

// The hero jumps to the pulley's handle, hangs from it and rides it along
// the rail with the stick; at the rail's end he is thrown off.
void pulley(PlayerMeets& t) {
    GM_OBJ_WORK* handle = t.spawn(86, 300, 320, 0, 2);
    GM_PLY_WORK* p = t.hero(300);
    t.pad(kJump, 10);
    ASSERT_GT(t.until([&] { return t.inState(GM_PLY_ST_PULLEY); }, 60), 0);
    EXPECT_EQ(p->holder, handle);
    const FX32 grabbedX = handle->pos.x;
    t.pad(KY_PAD_RIGHT, 200);
    t.steps(20);
    EXPECT_GT(handle->pos.x, grabbedX);
    EXPECT_TRUE(t.inState(GM_PLY_ST_PULLEY));
    EXPECT_NEAR(p->obj.pos.x, handle->pos.x, 2 * kPixel) << "hanging under the handle";
    ASSERT_GT(t.until([&] { return t.inState(GM_PLY_ST_JUMP); }, 300), 0) << "thrown at the end";
    EXPECT_EQ(p->holder, nullptr);
    EXPECT_GT(p->obj.pos.x, (300 + 128 - 8) * kPixel);
}

// The seesaw takes the hero landing on it, tilts under him and launches him
// off its low end.
void seesaw(PlayerMeets& t) {
    GM_OBJ_WORK* board = t.spawn(173, 400, 340, 0, 1);
    GM_PLY_WORK* p = t.hero(380, 200);
    ASSERT_GT(t.until([&] { return t.inState(GM_PLY_ST_SEESAW); }, 120), 0);
    EXPECT_EQ(p->holder, board);
    t.pad(KY_PAD_RIGHT, 200);
    ASSERT_GT(t.until([&] { return !t.inState(GM_PLY_ST_SEESAW); }, 400), 0) << "launched";
    EXPECT_NE(p->obj.vel.x, 0);
}

// The mine cart takes the hero dropping into it and carries him: he rides
// in the cart's kind, the cart moving under him.
void mineCart(PlayerMeets& t) {
    GM_OBJ_WORK* cart = t.spawn(222, 300, kFloorY);
    GM_PLY_WORK* p = t.hero(300, kFloorY - 80);
    ASSERT_GT(t.until([&] { return p->holder == cart; }, 120), 0);
    ASSERT_GT(t.until([&] { return p->kind == GM_PLY_KIND_CART; }, 60), 0);
    t.pad(KY_PAD_RIGHT, 120);
    const FX32 from = cart->pos.x;
    t.steps(60);
    EXPECT_GT(cart->pos.x, from + 32 * kPixel);
    EXPECT_LT(std::abs(p->obj.pos.x - cart->pos.x), 4 * kPixel) << "carried in the cart";
}

// A slope marker on the cart's way tilts the rider to its slope (from the
// second frame of contact).
void mineCartMarker(PlayerMeets& t) {
    GM_OBJ_WORK* cart = t.spawn(222, 300, kFloorY);
    GM_PLY_WORK* p = t.hero(300, kFloorY - 80);
    ASSERT_GT(t.until([&] { return p->kind == GM_PLY_KIND_CART; }, 180), 0);
    t.spawn(227, (cart->pos.x >> 12) + 120, kStandY, 0, 0xE0, 0xE0, 64, 64);
    t.pad(KY_PAD_RIGHT, 200);
    ASSERT_GT(t.until([&] { return p->railMarker == 227; }, 200), 0);
    EXPECT_EQ(static_cast<uint16_t>(p->cartTilt), 0x1300);
}

// The homing attack aims at an item box in reach and breaks it: ten rings.
void itemBoxHoming(PlayerMeets& t) {
    GM_OBJ_WORK* box = t.spawn(65, 420, kFloorY);
    GM_PLY_WORK* p = t.hero(300);
    jumpAndPressAgain(t, 14);
    ASSERT_GT(t.until([&] { return t.inState(GM_PLY_ST_HOMING); }, 40), 0);
    EXPECT_EQ(p->homingTarget, box);
    ASSERT_GT(t.until([&] { return p->rings == 10; }, 120), 0) << "the box broke and paid";
}

// The pulley's handle is a homing target too (below the hero: the search
// looks ahead and down).
void pulleyHoming(PlayerMeets& t) {
    GM_OBJ_WORK* handle = t.spawn(86, 420, 360, 0, 2);
    GM_PLY_WORK* p = t.hero(300);
    jumpAndPressAgain(t, 14);
    ASSERT_GT(t.until([&] { return t.inState(GM_PLY_ST_HOMING); }, 40), 0);
    EXPECT_EQ(p->homingTarget, handle);
}

// A broken box is no target: the press gives the air dash.
void brokenBoxNoTarget(PlayerMeets& t) {
    GM_OBJ_WORK* box = t.spawn(65, 420, kFloorY);
    ASSERT_NE(box, nullptr);
    gmEvtRecSetLastByte(gmEneComOf(box)->mapRec, 1);
    GM_PLY_WORK* p = t.hero(300);
    jumpAndPressAgain(t, 14);
    t.steps(20);
    EXPECT_EQ(p->homingTarget, nullptr);
    EXPECT_NE(p->stateId, GM_PLY_ST_HOMING);
}

// The player's crush test with the item box as the side contact of a hero
// between two walls: the box's block never crushes (its flag 0x4000);
// without the flag the same squeeze kills him.
void squeezeAgainstItemBox(PlayerMeets& t, bool flag) {
    GM_OBJ_WORK* box = t.spawn(65, 420, kFloorY);
    ASSERT_NE(gmEneComOf(box), nullptr);
    if (!flag)
        gmEneComOf(box)->eneFlag &= ~GM_ENE_NEVER_CRUSHES;
    GM_PLY_WORK* p = t.hero(400);
    p->obj.sideObj = box;
    p->obj.moveFlags |= GM_MOVE_WALL_FRONT | GM_MOVE_WALL_BACK;
    gmPlyCheckCrush(&p->obj);
    EXPECT_EQ((p->plyFlags & GM_PLY_FLAG_DEAD) != 0, !flag);
}
void itemBoxSqueeze(PlayerMeets& t) { squeezeAgainstItemBox(t, true); }
void plainBlockSqueeze(PlayerMeets& t) { squeezeAgainstItemBox(t, false); }

// The star carries 0x8000: the homing attack passes it by; the crab beside
// it is a target.
void starAndCrab(PlayerMeets& t) {
    GM_OBJ_WORK* star = t.spawn(8, 420, 320);
    ASSERT_NE(star, nullptr);
    ASSERT_NE(gmEneComOf(star), nullptr);
    EXPECT_NE(gmEneComOf(star)->eneFlag & GM_ENE_NO_HOMING_TARGET, 0u);
    GM_PLY_WORK* p = t.hero(300);
    jumpAndPressAgain(t, 14);
    t.steps(20);
    EXPECT_NE(p->homingTarget, star);
    EXPECT_NE(p->stateId, GM_PLY_ST_HOMING);
}

void crabIsATarget(PlayerMeets& t) {
    GM_OBJ_WORK* crab = t.spawn(9, 420, kFloorY);
    GM_PLY_WORK* p = t.hero(300);
    jumpAndPressAgain(t, 14);
    ASSERT_GT(t.until([&] { return t.inState(GM_PLY_ST_HOMING); }, 40), 0);
    EXPECT_EQ(p->homingTarget, crab);
}

// The spring throws the hero landing on it upward.
void spring(PlayerMeets& t) {
    t.spawn(70, 300, kFloorY);
    GM_PLY_WORK* p = t.hero(300, kFloorY - 100);
    ASSERT_GT(t.until([&] { return t.inState(GM_PLY_ST_SPRING); }, 120), 0);
    EXPECT_LT(p->obj.vel.y, 0);
    const FX32 from = p->obj.pos.y;
    t.steps(10);
    EXPECT_LT(p->obj.pos.y, from - 40 * kPixel);
}

// The rope catches the hero jumping into it, and a jump lets him go.
void rope(PlayerMeets& t) {
    GM_OBJ_WORK* r = t.spawn(112, 300, 250);
    GM_PLY_WORK* p = t.hero(300);
    t.pad(kJump, 12);
    ASSERT_GT(t.until([&] { return t.inState(GM_PLY_ST_ROPE); }, 60), 0);
    EXPECT_EQ(p->holder, r);
    t.steps(30);
    EXPECT_TRUE(t.inState(GM_PLY_ST_ROPE));
    t.pad(0, 2);
    t.pad(kJump, 4);
    ASSERT_GT(t.until([&] { return !t.inState(GM_PLY_ST_ROPE); }, 30), 0);
    EXPECT_EQ(p->holder, nullptr);
}

// The cannon (its base on the floor) takes the hero dropping into its
// mouth, lets him sink to the barrel's centre and shoots him out on a jump.
void cannon(PlayerMeets& t) {
    GM_OBJ_WORK* c = t.spawn(161, 300, 350);
    GM_PLY_WORK* p = t.hero(300, kFloorY - 150);
    ASSERT_GT(t.until([&] { return t.inState(GM_PLY_ST_CANNON_IN); }, 120), 0);
    EXPECT_EQ(p->holder, c);
    ASSERT_GT(t.until([&] { return p->obj.pos.y >= c->pos.y; }, 60), 0) << "sunk in";
    t.steps(2);
    t.pad(kJump, 2);
    ASSERT_GT(t.until([&] { return t.inState(GM_PLY_ST_CANNON_SHOT); }, 10), 0);
    const GM_OBJ_VEC from = p->obj.pos;
    t.steps(10);
    EXPECT_NE(p->obj.pos.y, from.y);
}

// The bumper bounces the hero falling onto it back up.
void bumper(PlayerMeets& t) {
    GM_OBJ_WORK* b = t.spawn(164, 300, 300, 0, 1, 1);
    ASSERT_NE(b, nullptr);
    GM_PLY_WORK* p = t.hero(300, 200);
    ASSERT_GT(t.until([&] { return p->obj.vel.y < 0; }, 120), 0) << "bounced";
    EXPECT_LT(p->obj.pos.y, b->pos.y);
}

// The flipper takes the hero landing on it onto its blade, and a jump
// swings the blade and shoots him up.
void flipper(PlayerMeets& t) {
    GM_OBJ_WORK* f = t.spawn(169, 300, 370);
    GM_PLY_WORK* p = t.hero(300, 250);
    ASSERT_GT(t.until([&] { return t.inState(GM_PLY_ST_FLIPPER_SHOT); }, 120), 0);
    EXPECT_EQ(p->holder, f);
    // Slid down the blade away from its pivot, a press flips it.
    t.steps(60);
    t.pad(kJump, 2);
    ASSERT_GT(t.until([&] { return p->obj.vel.y < 0; }, 30), 0) << "shot up by the blade";
    EXPECT_EQ(p->holder, nullptr);
}

// The goal panel spins as the hero runs past it and ends the act.
void goalPanel(PlayerMeets& t) {
    GM_OBJ_WORK* panel = t.spawn(123, 360, kFloorY);
    t.hero(300);
    t.pad(KY_PAD_RIGHT, 120);
    ASSERT_GT(t.until([&] { return (gmMainWork.flags & GM_MAIN_GOAL_PASSED) != 0; }, 120), 0);
    const uint16_t turn = panel->angle.y;
    t.steps(4);
    EXPECT_NE(panel->angle.y, turn) << "spinning";
}

// The rock: the hero walking into it from its left pushes it and it rolls
// away to the right.
void rock(PlayerMeets& t) {
    GM_OBJ_WORK* r = t.spawn(96, 400, kFloorY);
    ASSERT_NE(r, nullptr);
    GM_PLY_WORK* p = t.hero(340);
    t.pad(KY_PAD_RIGHT, 120);
    ASSERT_GT(t.until([&] { return t.inState(GM_PLY_ST_ROCK_PUSH); }, 90), 0);
    EXPECT_EQ(p->holder, r);
    const FX32 from = r->pos.x;
    t.steps(60);
    EXPECT_GT(r->pos.x, from) << "pushed along";
}

// Fuse pieces play the burning animation of their kind from the fuse set's
// material archive; the kinds' animations are members 0-19, each of its own
// length (member n runs 10 + 2n frames in the sample set).
void fusePieces(PlayerMeets& t) {
    t.hero(100);
    struct Piece {
        uint16_t flags;  // entry side bits 0-3, exit side bits 4-7
        uint8_t number;  // 0 an ignition piece
        float end;       // the animation's end frame
    };
    const Piece pieces[] = {
        {0x81, 1, 42.0f},  // left to bottom: member 16
        {0x12, 2, 44.0f},  // top to left: member 17
        {0x24, 3, 46.0f},  // right to top: member 18
        {0x48, 4, 48.0f},  // bottom to right: member 19
        {0x42, 5, 30.0f},  // top to right: member 10
        {0x40, 0, 22.0f},  // an ignition piece leaving right: member 6
    };
    int x = 300;
    for (const Piece& piece : pieces) {
        GM_OBJ_WORK* obj = t.spawn(305, x, 200, piece.flags, 2, piece.number);
        x += 32;
        ASSERT_NE(obj, nullptr);
        ASSERT_NE(obj->model, nullptr);
        ASSERT_NE(obj->model->motion, nullptr) << "flags 0x" << std::hex << piece.flags;
        float start = -1.0f, end = -1.0f;
        kyMotionGetMaterialFrameRange(obj->model->motion, &start, &end);
        EXPECT_EQ(start, 0.0f);
        EXPECT_EQ(end, piece.end) << "flags 0x" << std::hex << piece.flags;
    }
}

// The water slider takes the hero on the ground touching it and carries him
// at its speed.
void waterSlider(PlayerMeets& t) {
    GM_OBJ_WORK* s = t.spawn(120, 330, kFloorY);
    ASSERT_NE(s, nullptr);
    GM_PLY_WORK* p = t.hero(300);
    t.pad(KY_PAD_RIGHT, 30);
    ASSERT_GT(t.until([&] { return t.inState(GM_PLY_ST_WATER_SLIDE); }, 60), 0);
    EXPECT_EQ(p->holder, s);
    EXPECT_EQ(p->obj.groundSpeed, s->work1);
    const FX32 from = p->obj.pos.x;
    t.steps(10);
    EXPECT_NE(p->obj.pos.x, from) << "carried";
}

// A rail switch refuses the hero's foot direction of its bit on the frame
// of contact; the player's frame moves the bits up, so the direction is
// allowed again two frames after he leaves it.
void railSwitch(PlayerMeets& t) {
    GM_PLY_WORK* p = t.hero(300);
    t.steps(2);
    GM_OBJ_WORK* s = t.spawn(264, 300, kStandY, 0, 0xF0, 0xF0, 32, 32);
    ASSERT_NE(s, nullptr);
    t.step();
    t.step();
    EXPECT_EQ(p->obj.noLandMask & 0x1, 0x1u) << "refused while on the switch";
    s->objFlags |= GM_OBJ_NO_HIT_RECTS;
    t.steps(2);
    EXPECT_EQ(p->obj.noLandMask & 0xF, 0u) << "allowed again";
}

const Meeting kMeetings[] = {
    {"Catapult", 6, catapult},
    {"CatapultRunPast", 6, catapultRunPast},
    {"SlotStopper", 6, slotStopper},
    {"ScoringStopper", 6, scoringStopper},
    {"CardRoad", 5, cardRoad},
    {"Pulley", 2, pulley},
    {"PulleyHoming", 2, pulleyHoming},
    {"Seesaw", 13, seesaw},
    {"MineCart", 9, mineCart},
    {"MineCartSlopeMarker", 9, mineCartMarker},
    {"ItemBoxHoming", 0, itemBoxHoming},
    {"BrokenItemBoxNoTarget", 0, brokenBoxNoTarget},
    {"ItemBoxNeverCrushes", 0, itemBoxSqueeze},
    {"ItemBoxWithoutItsFlagCrushes", 0, plainBlockSqueeze},
    {"StarNoTarget", 13, starAndCrab},
    {"CrabTarget", 13, crabIsATarget},
    {"Spring", 0, spring},
    {"Rope", 0, rope},
    {"Cannon", 6, cannon},
    {"Bumper", 6, bumper},
    {"Flipper", 6, flipper},
    {"GoalPanel", 0, goalPanel},
    {"Rock", 10, rock},
    {"FusePieces", 9, fusePieces},
    {"WaterSlider", 10, waterSlider},
    {"RailSwitch", 9, railSwitch},
};

TEST_P(PlayerMeets, TheFamilyActsOnTheHero) { GetParam().play(*this); }

INSTANTIATE_TEST_SUITE_P(Families, PlayerMeets, ::testing::ValuesIn(kMeetings),
                         [](const ::testing::TestParamInfo<Meeting>& info) {
                             return std::string(info.param.family);
                         });

}  // namespace
