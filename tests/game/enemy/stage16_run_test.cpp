// The final stage's run of the bosses on the boss fixture, with the act's
// own spawner records: each spawner waits for its boss-data row, makes its
// boss with half the life once the row is loaded, and once the boss,
// brought to its last life and hit, has flown out and every child has gone
// releases the row before the next row loads; the final boss's row comes
// last and stays.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/enemy/gm_boss.h"
#include "game/enemy/gm_boss1.h"
#include "game/enemy/gm_boss2.h"
#include "game/enemy/gm_boss3.h"
#include "game/enemy/gm_boss4.h"
#include "game/enemy/gm_boss_final.h"
#include "game/enemy/gm_boss_link.h"
#include "game/flow/gm_main.h"
#include "game/stage/gm_stage_asset.h"
#include "library/morwell/source/library/ky_app.h"
#include "tests/game/enemy/boss4_fixture.h"
#include "tools/datakit/dk_act.h"
#include "tools/datakit/dk_objgrid.h"
#include "tools/datakit/dk_stage.h"
#include "tools/datakit/dk_stage16.h"

namespace {

constexpr FX32 kPx = kBossPx;

// What the run reads of each spawner (the works differ in layout).
struct Spawner {
    int32_t life;
    uint32_t flags;
    int32_t children;
    GM_OBJ_WORK* body;
};
template <typename W>
Spawner read(GM_OBJ_WORK* o) {
    const W* w = reinterpret_cast<const W*>(o);
    return Spawner{w->bossLife, w->spawnFlag, w->childCount, w->bodyObj};
}
// The final boss's spawner counts no children: its body stands for them.
Spawner readFinal(GM_OBJ_WORK* o) {
    const auto* w = reinterpret_cast<const GM_BOSS_FINAL_SPAWNER_WORK*>(o);
    return Spawner{w->bossLife, w->spawnFlag, w->bodyObj != nullptr ? 1 : 0, w->bodyObj};
}
template <typename W>
void setLife(GM_OBJ_WORK* o, int32_t life) {
    reinterpret_cast<W*>(o)->bossLife = life;
}

struct RowCase {
    uint16_t spawnerType;
    void (*build)();
    void (*flush)();
    Spawner (*state)(GM_OBJ_WORK*);
    uint32_t madeBit;  // set once the boss's children are made and linked
    int32_t life;
    // Leaves the boss its last life; null for the final boss, whose row
    // stays until the act ends.
    void (*lastLife)(GM_OBJ_WORK*);
};

const RowCase kRows[5] = {
    {59, gmBoss1Build, gmBoss1Flush, read<GM_BOSS1_SPAWNER_WORK>, GM_BOSS1_SPAWN_LINKED, 4,
     [](GM_OBJ_WORK* o) { setLife<GM_BOSS1_SPAWNER_WORK>(o, 1); }},
    {58, gmBoss2Build, gmBoss2Flush, read<GM_BOSS2_SPAWNER_WORK>, GM_BOSS2_SPAWN_LINKED, 4,
     [](GM_OBJ_WORK* o) { setLife<GM_BOSS2_SPAWNER_WORK>(o, 1); }},
    {57, gmBoss3Build, gmBoss3Flush, read<GM_BOSS3_SPAWNER_WORK>, GM_BOSS3_SPAWN_LINKED, 4,
     [](GM_OBJ_WORK* o) { setLife<GM_BOSS3_SPAWNER_WORK>(o, 1); }},
    {56, gmBoss4Build, gmBoss4Flush, read<GM_BOSS4_SPAWNER_WORK>, GM_BOSS4_SPAWN_READY, 4,
     [](GM_OBJ_WORK* o) { setLife<GM_BOSS4_SPAWNER_WORK>(o, 1); }},
    {55, gmBossFinalBuild, gmBossFinalFlush, readFinal, GM_BOSS_FINAL_SPAWN_LINKED, 33, nullptr},
};

// The boss archive a row's load list holds (the record the loader stores
// as the boss archive).
std::string bossArchivePath(int row) {
    const GM_STAGE_ASSET_LIST& list = gmStageAssetEnemy[gmBossStageTable[row]];
    for (int32_t i = 0; i < list.count; ++i)
        if (list.records[i].store == gmLoadStoreBossArchive)
            return list.records[i].path;
    return {};
}

class Stage16Run : public Boss4Test {
protected:
    void SetUp() override {
        Boss4Test::SetUp();
        if (HasFatalFailure())
            return;
        stage(16);
        wide_ = kyCanvas.wide;
        kyCanvas.wide = 1;
        ASSERT_TRUE(dkActObjects("zonefb", &act_));
        // The run's camera (the zone-4 boss's run drives it).
        ASSERT_EQ(objCameraCreate(3, ZUS_VECTOR{64.0f, -3800.0f, 50.0f}, 0, 0x2000), 0);
        objCameraSetupProjection(0);
        objCameraGet(0)->proc = gmCamFollowPlayer;
    }
    void TearDown() override {
        kyCanvas.wide = wide_;
        Boss4Test::TearDown();
    }
    const DkMapEvent& actRecord(uint16_t type) {
        for (const DkMapEvent& e : act_.events)
            if (e.type == type)
                return e;
        ADD_FAILURE() << "no record of type " << type;
        return act_.events.front();
    }
    // The spawner made from the act's record at its place, as the event
    // grid makes it.
    GM_OBJ_WORK* spawnFromAct(uint16_t type) {
        const DkMapEvent& e = actRecord(type);
        GM_MAP_EVENT_REC* r = record(type);
        r->flags = e.flags;
        for (int p = 0; p < 4; ++p)
            r->param[p] = e.param[p];
        GM_OBJ_WORK* o = gmEvtSpawnTable[type](r, e.x * kPx, e.y * kPx, 0);
        EXPECT_NE(nullptr, o) << type;
        return o;
    }
    // What the row's trigger starts: the row's files stored (its boss
    // archive), the row loaded, its build run through the queue.
    void loadRow(int row) {
        const std::string path = bossArchivePath(row);
        ASSERT_FALSE(path.empty()) << row;
        loadBossArchive(dkStageFile(path));
        bossRow(BossRow::Loaded, row);
        buildBoss(kRows[row].build, kRows[row].flush);
    }

    DkMapObjects act_;
    int wide_ = 0;
};

TEST_F(Stage16Run, EachTriggerInTurnLoadsItsRowWhoseBossReleasesItBeforeTheNext) {
    const std::vector<DkStage16Arena> arenas = dkStage16Arenas();
    GM_PLY_WORK* p = freePlayer(64, DK_STAGE16_FLOOR_Y - 16);
    // The row's release frees the stage's boss files: the fixture's own
    // block is not the game's to free.
    watch([&](int) {
        if (gmMainWork.flags & GM_MAIN_BOSS_RELEASING)
            gmStageFiles.bossArchive = nullptr;
    });
    // Every spawner of the act (none has a range check): each waits for
    // its own row while the others load, fight and release.
    GM_OBJ_WORK* spawners[5] = {};
    for (int row = 0; row < 5; ++row) {
        spawners[row] = spawnFromAct(kRows[row].spawnerType);
        ASSERT_NE(nullptr, spawners[row]) << row;
        EXPECT_EQ(kRows[row].life, kRows[row].state(spawners[row]).life) << row;
    }
    const auto othersWait = [&](int loaded) {
        for (int other = 0; other < 5; ++other) {
            const auto* com = reinterpret_cast<GM_ENE_COM_WORK*>(spawners[other]);
            if (other != loaded && gmBossIsListed(spawners[other]) &&
                !(com->eneFlag & GM_ENE_DESTROYED)) {
                EXPECT_EQ(nullptr, kRows[other].state(spawners[other]).body)
                    << "row " << other << " while row " << loaded;
            }
        }
    };
    runFrames(3);
    othersWait(-1);
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        const RowCase& c = kRows[row];
        const DkStage16Arena& a = arenas[row];
        GM_OBJ_WORK* s = spawners[row];
        // The player at the row's trigger, the arena's limits.
        p->obj.pos.x = a.triggerX * kPx;
        arena(a.left, a.right - a.left);
        ASSERT_TRUE(gmBossDataIdle());
        loadRow(row);
        if (HasFatalFailure())
            return;
        p->obj.pos.x = (a.left + 100) * kPx;
        ASSERT_GE(runUntil([&] { return (c.state(s).flags & c.madeBit) != 0; }, 20), 0);
        ASSERT_NE(nullptr, c.state(s).body);
        EXPECT_GT(c.state(s).children, 0);
        EXPECT_FALSE(gmMainWork.flags & GM_MAIN_BOSS_RELEASING);
        runFrames(30);
        othersWait(row);
        if (c.lastLife == nullptr)
            break;
        // Driven to its defeat: the last life left, the player's box on the
        // body's until the hit lands. The boss flies out; the spawner ends
        // the body, waits for every child, then releases the row, which is
        // free before the next row's trigger.
        c.lastLife(s);
        player_ = p;
        scrollLimitsMove(true);
        runFrames(2);
        scrollLimitsMove(false);
        GM_OBJ_WORK* body = c.state(s).body;
        std::vector<int> at;
        for (int f = frameNo() + 20; f < frameNo() + 2000; f += 12)
            at.push_back(f);
        hitAt(at, [&]() -> GM_HIT_RECT* {
            if (!gmBossIsListed(body) || c.state(s).life == 0)
                return nullptr;
            return &reinterpret_cast<GM_ENE_COM_WORK*>(body)->rectDef;
        });
        ASSERT_GE(runUntil([&] { return (gmMainWork.flags & GM_MAIN_BOSS_RELEASING) != 0; }, 5000),
                  0);
        hits_.clear();
        player_ = nullptr;
        EXPECT_EQ(0, c.state(s).life);
        EXPECT_LE(c.state(s).children, 0);
        EXPECT_TRUE(reinterpret_cast<GM_ENE_COM_WORK*>(s)->eneFlag & GM_ENE_DESTROYED);
        EXPECT_FALSE(gmBossDataIsLoaded(row));
        othersWait(row);
        ASSERT_GE(runUntil([] { return gmBossDataIdle() != 0; }, 300), 0);
        EXPECT_EQ(-1, gmMainWork.bossRow);
    }
    // The final boss's row stays loaded until the act ends.
    EXPECT_TRUE(gmBossDataIsLoaded(4));
    EXPECT_NE(nullptr, gmBossFinalModelSet);
}

// Stage 20 plays the same map from the same start: its boss data is the
// final boss's, built with the stage. The row triggers only go, the zone
// spawners find no model set and say so once each, and the final spawner
// makes its boss at once.
TEST_F(Stage16Run, InStageTwentyOnlyTheFinalBossComes) {
    stage(20);
    loadBossArchive(dkStageFile(bossArchivePath(4)));
    buildBoss(gmBossFinalBuild, gmBossFinalFlush);
    GM_PLY_WORK* p = freePlayer(64, DK_STAGE16_FLOOR_Y - 16);
    testing::internal::CaptureStderr();
    GM_OBJ_WORK* spawners[5] = {};
    for (int row = 0; row < 5; ++row)
        spawners[row] = spawnFromAct(kRows[row].spawnerType);
    // The player passes the zone-1 row's trigger.
    GM_OBJ_WORK* trigger = spawnFromAct(283);
    ASSERT_NE(nullptr, trigger);
    GM_HIT_RECT* box = &reinterpret_cast<GM_ENE_COM_WORK*>(trigger)->rectTouch;
    box->onDefend(box, &p->rects[0]);
    runFrames(3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(gmMainWork.flags & GM_MAIN_BOSS_LOADING);
    EXPECT_EQ(-1, gmMainWork.bossRow);
    EXPECT_TRUE(trigger->objFlags & GM_OBJ_KILL);
    for (int row = 0; row < 4; ++row) {
        ASSERT_NE(nullptr, spawners[row]) << row;
        EXPECT_EQ(nullptr, kRows[row].state(spawners[row]).body) << row;
        EXPECT_EQ(0, kRows[row].state(spawners[row]).children) << row;
        const std::string line =
            "gmBoss" + std::to_string(row + 1) + ": the boss's model set has 0";
        EXPECT_EQ(err.find(line), err.rfind(line)) << err;
        EXPECT_NE(std::string::npos, err.find(line)) << err;
    }
    ASSERT_NE(nullptr, spawners[4]);
    EXPECT_NE(nullptr, kRows[4].state(spawners[4]).body);
    EXPECT_TRUE(kRows[4].state(spawners[4]).flags & GM_BOSS_FINAL_SPAWN_LINKED);
}

}  // namespace
