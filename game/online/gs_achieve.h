// Achievement conditions: a fixed table of condition rows grouped by the game
// event at which they are tested, the trigger game code calls at those events,
// the enemy-defeat counter and a few helpers the act result and the player
// share. The unlock itself goes through the online layer; the run's unlocked
// flags (game/include/gs_achieve_flags.h) keep each report to one.
#pragma once

#include <cstdint>

#include "game/include/gs_achieve_group.h"

struct GM_OBJ_WORK;

// One condition row.
struct GS_ACHIEVE_ROW {
    int32_t skip;         // non-zero: never tested
    int32_t achievement;  // index 0-11
    int (*check)();       // non-zero when the condition holds
};

// A group: consecutive rows of the table.
struct GS_ACHIEVE_GROUP {
    const GS_ACHIEVE_ROW* first;
    int32_t count;
};

constexpr int GS_ACHIEVE_ROW_COUNT = 14;
constexpr int GS_ACHIEVE_GROUP_COUNT = 8;

// The groups by the event that tests them: game/include/gs_achieve_group.h.

// Stage kinds of the conditions: 0 act, 1 boss or final stage, 2 special stage.
constexpr int32_t GS_ACHIEVE_STAGE_COUNT = 30;
extern const int32_t gsAchieveStageKind[GS_ACHIEVE_STAGE_COUNT];

extern const GS_ACHIEVE_ROW gsAchieveRows[GS_ACHIEVE_ROW_COUNT];
extern const GS_ACHIEVE_GROUP gsAchieveGroups[GS_ACHIEVE_GROUP_COUNT];

// Tests the rows of one group and reports each newly met achievement; nothing
// at all while the online service has not started. Other groups are refused
// with one line.
void gsAchieveCheckGroup(int32_t group);
// Counts an enemy-class object made from a map record of type 38 or less
// (at most 1000), then tests group 3.
void gsAchieveCountEnemyKill(GM_OBJ_WORK* obj);
// The play's damage mark: set to 1; returns 1.
int32_t gsAchieveSetDamaged();
// The last clear time, capped at 35999 frames.
int32_t gsAchieveClearTime();
// One more final-stage result (at most 2); returns 2.
int32_t gsAchieveAddFinalClear();

// The conditions of the table's rows.
int gsAchieveCheckStage11Clear();
int gsAchieveCheckFirstGem();
int gsAchieveCheckSpecialAllRings();
int gsAchieveCheckAllGems();
int gsAchieveCheckStage11InOneMinute();
int gsAchieveCheckFinalNoDamage();
int gsAchieveCheckSuperInAllActs();
int gsAchieveCheckBossDefeated();
int gsAchieveCheck1000Kills();
int gsAchieveCheckReachEnd();
int gsAchieveCheckAllRecordsUploaded();
int gsAchieveCheck99Lives();
int gsAchieveCheckNever();
