// The achievement conditions as one table of cases, the enemy-defeat counter
// and the small helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "game/include/gm_ene_com_work.h"
#include "game/include/gm_main_work.h"
#include "game/include/gs_game_status.h"
#include "game/online/gs_achieve.h"
#include "game/online/gs_achieve_flags.h"
#include "game/online/gs_steam.h"
#include "game/system/core/gs_save.h"

// Doubles of the online layer and the map.
GS_GAME_STATUS gsGameStatus;
GM_MAIN_WORK gmMainWork;
namespace {
// The doubles below answer from steamUp and mapRings, and record into unlocked and ringCounts.
bool steamUp = true;
std::vector<int> unlocked;
int32_t mapRings = 0;
int ringCounts = 0;
}  // namespace
bool gsSteamIsReady() { return steamUp; }
void gsSteamUnlockAchievement(int32_t index) { unlocked.push_back(index); }
int32_t gmEvtCountMapRings() {
    // The number of calls tells a condition that was never tried from one that was tried and
    // failed.
    ringCounts++;
    return mapRings;
}

namespace {

// Gives each test a zeroed game status and main work, a fresh save block and no flagged
// achievements. The flags have a clear call of their own, as wiping the two structures is not
// relied on to reset them.
class Achieve : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&gsGameStatus, 0, sizeof gsGameStatus);
        std::memset(&gmMainWork, 0, sizeof gmMainWork);
        // Must follow the memset, because the save block lies inside gsGameStatus and would be
        // wiped again.
        gsSaveInitBlock(&gsGameStatus.save);
        // Above the 3600 frames of the one-minute achievement, so a first-act case does not unlock
        // 10 unless it sets a shorter time.
        gsGameStatus.lastClearTime = 5000;
        gsAchieveFlagsClear();
        steamUp = true;
        unlocked.clear();
        mapRings = 0;
        ringCounts = 0;
    }
};

// Marks the twelve listed acts as cleared in super form, apart from the given stage; -1 leaves
// none out.
void allActsSuper(int except) {
    for (int stage : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14}) {
        if (stage != except)
            gsSaveMarkActSuper(gsSaveFindActRecord(&gsGameStatus.save, stage));
    }
}

// Sets both posted flags on every act record and on the special records, apart from the given
// special index; -1 leaves none out.
void allRecordsPosted(int exceptSpecial) {
    for (GS_STAGE_RECORD& record : gsGameStatus.save.act)
        record.flags |= GS_ACT_FLAG_SCORE_POSTED | GS_ACT_FLAG_TIME_POSTED;
    for (int i = 0; i < GS_SAVE_SPECIAL_RECORD_COUNT; ++i) {
        if (i != exceptSpecial)
            gsGameStatus.save.special[i].flags |=
                GS_SPECIAL_FLAG_SCORE_POSTED | GS_SPECIAL_FLAG_TIME_POSTED;
    }
}

TEST_F(Achieve, ConditionsByGroup) {
    GS_GAME_STATUS& s = gsGameStatus;
    GM_MAIN_WORK& m = gmMainWork;
    // The setup runs on top of a fresh SetUp; expect holds the unlocked indexes in the order they
    // are reported.
    struct Case {
        const char* what;
        int group;
        std::function<void()> setup;
        std::vector<int> expect;
    };
    // The time limit includes its last frame: 3600 frames, a minute at 60 a second, also unlocks
    // 10, while 3601 unlocks 0 alone.
    const Case cases[] = {
        {"first act", 0, [&] { s.stageId = 0; }, {0}},
        {"first act in 3600 frames", 0, [&] { s.lastClearTime = 3600; }, {0, 10}},
        {"first act in 3601 frames", 0, [&] { s.lastClearTime = 3601; }, {0}},
        {"first act in a minute after a checkpoint time over",
         0,
         [&] {
             s.lastClearTime = 600;
             // This flag rules out the one-minute achievement however short the time is, here 600
             // frames.
             s.statusFlag = GS_STATUS_CHECKPOINT_TIME_OVER;
         },
         {0}},
        {"the same in time attack",
         0,
         [&] {
             s.lastClearTime = 600;
             s.statusFlag = GS_STATUS_CHECKPOINT_TIME_OVER;
             // With play mode 1 the same flag no longer matters, and 10 is unlocked as well.
             s.playMode = 1;
         },
         {0, 10}},
        {"a gem",
         0,
         [&] {
             s.stageId = 22;
             m.flags = GM_MAIN_SPECIAL_WON;
         },
         {2}},
        {"a gem with all seven",
         0,
         [&] {
             s.stageId = 23;
             m.flags = GM_MAIN_SPECIAL_WON;
             // Achievement 9 needs this bit beside the win; the case before, without it, gets 2
             // alone.
             s.statusFlag = GS_STATUS_ALL_SPECIAL;
         },
         {2, 9}},
        {"first special stage, all rings, goal",
         0,
         [&] {
             s.stageId = 21;
             m.flags = GM_MAIN_SPECIAL_GOAL;
             // The rings collected must match the count of the map, here 50 of 50; the next case
             // has 49 and gets nothing.
             s.lastRings = mapRings = 50;
         },
         {7}},
        {"first special stage, a ring short",
         0,
         [&] {
             s.stageId = 21;
             m.flags = GM_MAIN_SPECIAL_GOAL;
             s.lastRings = 49;
             mapRings = 50;
         },
         {}},
        {"first special stage, all rings and the gem",
         0,
         [&] {
             s.stageId = 21;
             // A win also counts as reaching the goal, so one result can unlock both the gem and
             // the ring achievement.
             m.flags = GM_MAIN_SPECIAL_WON;
             s.lastRings = mapRings = 50;
         },
         {2, 7}},
        {"final stage without damage", 0, [&] { s.stageId = 16; }, {11}},
        {"final stage with damage",
         0,
         [&] {
             s.stageId = 16;
             m.hitTaken = 1;
         },
         {}},
        {"final stage resumed at a checkpoint",
         0,
         [&] {
             s.stageId = 16;
             m.flags = GM_MAIN_CHECKPOINT_RESUMED;
         },
         {}},
        {"super form in every act",
         1,
         [&] {
             s.stageId = 5;
             m.flags = GM_MAIN_SUPER_AT_GOAL;
             // Act 5 itself has no mark in the save, yet 4 is unlocked: the super flag at this
             // goal makes up for the act just cleared.
             allActsSuper(5);
         },
         {4}},
        {"super form missing in one act",
         1,
         [&] {
             s.stageId = 5;
             m.flags = GM_MAIN_SUPER_AT_GOAL;
             // Act 13 is neither marked nor the act being cleared, so one gap is enough to refuse.
             allActsSuper(13);
         },
         {}},
        {"super form, not at this goal",
         1,
         [&] {
             s.stageId = 5;
             allActsSuper(5);
         },
         {}},
        {"super form on a boss stage",
         1,
         [&] {
             s.stageId = 3;
             m.flags = GM_MAIN_SUPER_AT_GOAL;
             // All marks and the goal flag are present here, so the stage number alone causes the
             // refusal.
             allActsSuper(-1);
         },
         {}},
        {"a zone boss", 2, [&] { s.stageId = 7; }, {1}},
        {"the final stage's boss", 2, [&] { s.stageId = 18; }, {1}},
        {"no boss", 2, [&] { s.stageId = 5; }, {}},
        {"1000 defeats", 3, [&] { s.enemyKills = 1000; }, {3}},
        {"999 defeats", 3, [&] { s.enemyKills = 999; }, {}},
        {"the staff roll", 4, [] {}, {5}},
        {"every record posted", 5, [] { allRecordsPosted(-1); }, {6}},
        {"one special record not posted", 5, [] { allRecordsPosted(6); }, {}},
        {"100 lives", 6, [&] { m.lives = 100; }, {8}},
        {"99 lives", 6, [&] { m.lives = 99; }, {}},
        {"the ending's rings", 7, [&] { m.lives = 100; }, {}},
    };
    for (const Case& c : cases) {
        // The cases share globals and flags, so without this an achievement flagged by one case
        // would be skipped in the next.
        SetUp();
        c.setup();
        gsAchieveCheckGroup(c.group);
        EXPECT_EQ(unlocked, c.expect) << c.what;
        // Reporting and flagging go together; a report without its flag would be repeated at the
        // next check.
        for (int index : c.expect)
            EXPECT_EQ(gsAchieveIsFlagged(index), 1) << c.what;
    }
}

TEST_F(Achieve, AFlaggedAchievementIsNeitherTestedNorReportedAgain) {
    // Both ring counts are still 0 after SetUp, and 0 of 0 is a match, so the goal flag is enough
    // to unlock 7.
    gsGameStatus.stageId = 21;
    gmMainWork.flags = GM_MAIN_SPECIAL_GOAL;
    gsAchieveCheckGroup(GS_ACHIEVE_GROUP_RESULT);
    EXPECT_EQ(unlocked, std::vector<int>{7});
    EXPECT_EQ(ringCounts, 1);
    gsAchieveCheckGroup(GS_ACHIEVE_GROUP_RESULT);
    EXPECT_EQ(unlocked, std::vector<int>{7});
    EXPECT_EQ(ringCounts, 1) << "the condition is not called";
    // Once the flags are cleared the same state reports again, which shows that nothing but the
    // flag held the second report back.
    gsAchieveFlagsClear();
    gsAchieveCheckGroup(GS_ACHIEVE_GROUP_RESULT);
    EXPECT_EQ(unlocked, (std::vector<int>{7, 7}));
}

TEST_F(Achieve, WithoutTheServiceNothingIsTested) {
    steamUp = false;
    gsGameStatus.stageId = 21;
    gmMainWork.flags = GM_MAIN_SPECIAL_GOAL;
    for (int group = 0; group < GS_ACHIEVE_GROUP_COUNT; ++group)
        gsAchieveCheckGroup(group);
    EXPECT_TRUE(unlocked.empty());
    EXPECT_EQ(ringCounts, 0);
    // Nothing may be flagged while the service is down, or the achievement would be skipped once
    // the service is back.
    for (int i = 0; i < GS_ACHIEVE_COUNT; ++i)
        EXPECT_EQ(gsAchieveIsFlagged(i), 0);
}

TEST_F(Achieve, EnemyDefeatsCountOnlyMapEnemiesUpTo1000) {
    GM_ENE_COM_WORK enemy{};
    GM_MAP_EVENT_REC record{};
    enemy.obj.category = GM_ENE_CLASS_ENEMY;
    enemy.mapRec = &record;
    struct Case {
        uint16_t category;
        bool withRecord;
        uint16_t type;
        bool counts;
    };
    // Three things are needed: the enemy category, a map record and a type no higher than 38,
    // since 39 is already refused.
    const Case cases[] = {
        {GM_ENE_CLASS_ENEMY, true, 38, true},   {GM_ENE_CLASS_ENEMY, true, 0, true},
        {GM_ENE_CLASS_ENEMY, true, 39, false},  {GM_ENE_CLASS_ENEMY, false, 5, false},
        {GM_ENE_CLASS_GIMMICK, true, 5, false},
    };
    for (const Case& c : cases) {
        gsGameStatus.enemyKills = 10;
        enemy.obj.category = c.category;
        enemy.mapRec = c.withRecord ? &record : nullptr;
        record.type = c.type;
        gsAchieveCountEnemyKill(&enemy.obj);
        EXPECT_EQ(gsGameStatus.enemyKills, c.counts ? 11 : 10) << "type " << c.type;
    }
    // A null object has to be tolerated.
    gsAchieveCountEnemyKill(nullptr);

    // The last case left a gimmick category and type 5 behind, so the enemy is set up again.
    enemy.obj.category = GM_ENE_CLASS_ENEMY;
    enemy.mapRec = &record;
    record.type = 1;
    // The defeat that takes the counter from 999 to 1000 also has to report achievement 3 by
    // itself.
    gsGameStatus.enemyKills = 999;
    gsAchieveCountEnemyKill(&enemy.obj);
    EXPECT_EQ(gsGameStatus.enemyKills, 1000);
    EXPECT_EQ(unlocked, std::vector<int>{3});
    gsAchieveCountEnemyKill(&enemy.obj);
    EXPECT_EQ(gsGameStatus.enemyKills, 1000);
    EXPECT_EQ(unlocked, std::vector<int>{3}) << "reported once";
    // A count already past the limit is brought back to 1000 instead of growing to 1201.
    gsGameStatus.enemyKills = 1200;
    gsAchieveCountEnemyKill(&enemy.obj);
    EXPECT_EQ(gsGameStatus.enemyKills, 1000);
}

TEST_F(Achieve, HelpersCapWhatTheyCount) {
    // The cap of 35999 frames is one frame short of ten minutes at 60 a second.
    gsGameStatus.lastClearTime = 40000;
    EXPECT_EQ(gsAchieveClearTime(), 35999);
    gsGameStatus.lastClearTime = 1234;
    EXPECT_EQ(gsAchieveClearTime(), 1234);
    EXPECT_EQ(gsAchieveSetDamaged(), 1);
    EXPECT_EQ(gmMainWork.hitTaken, 1);
    // The counter goes 1, 2, 2 while the call returns 2 each time, so the result is not the new
    // count.
    for (int expect : {1, 2, 2}) {
        EXPECT_EQ(gsAchieveAddFinalClear(), 2);
        EXPECT_EQ(gsGameStatus.finalClears, expect);
    }
    testing::internal::CaptureStderr();
    // The groups in the table above run from 0 to 7, so these two lie just outside at either end;
    // each is named on stderr.
    gsAchieveCheckGroup(8);
    gsAchieveCheckGroup(-1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gsAchieveCheckGroup: no group 8\ngsAchieveCheckGroup: no group -1\n");
}

}  // namespace
