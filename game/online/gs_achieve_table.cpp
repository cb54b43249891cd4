// The condition rows and their groups: group 0 (the act result) has rows 0-6,
// groups 1-7 one row each.
#include "game/online/gs_achieve.h"

constexpr int32_t gsAchieveStageKind[GS_ACHIEVE_STAGE_COUNT] = {
    0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1,  // the four zones
    1, 1, 1, 1, 1,                                   // the final stage
    2, 2, 2, 2, 2, 2, 2,                             // the special stages
    0, 0,                                            // the ending and the cut-scene
};

constexpr GS_ACHIEVE_ROW gsAchieveRows[GS_ACHIEVE_ROW_COUNT] = {
    {0, 0, gsAchieveCheckStage11Clear},
    {0, 2, gsAchieveCheckFirstGem},
    {0, 7, gsAchieveCheckSpecialAllRings},
    {0, 9, gsAchieveCheckAllGems},
    {0, 10, gsAchieveCheckStage11InOneMinute},
    {0, 11, gsAchieveCheckFinalNoDamage},
    {1, 1, gsAchieveCheckNever},
    {0, 4, gsAchieveCheckSuperInAllActs},
    {0, 1, gsAchieveCheckBossDefeated},
    {0, 3, gsAchieveCheck1000Kills},
    {0, 5, gsAchieveCheckReachEnd},
    {0, 6, gsAchieveCheckAllRecordsUploaded},
    {0, 8, gsAchieveCheck99Lives},
    {1, 0, gsAchieveCheckNever},
};

constexpr GS_ACHIEVE_GROUP gsAchieveGroups[GS_ACHIEVE_GROUP_COUNT] = {
    {&gsAchieveRows[0], 7},  {&gsAchieveRows[7], 1},  {&gsAchieveRows[8], 1},
    {&gsAchieveRows[9], 1},  {&gsAchieveRows[10], 1}, {&gsAchieveRows[11], 1},
    {&gsAchieveRows[12], 1}, {&gsAchieveRows[13], 1},
};
