/*
 * Tests achievement conditions at game events and reports those newly met. Game code names a
 * group; gsAchieveCheckGroup walks its table rows, calls the conditions of rows neither skipped
 * nor already flagged, and passes the hits to gsAchieveUnlockOnce. The conditions take no
 * arguments: they read the shared gsGameStatus and gmMainWork and the save's stage records, so
 * these must be up to date before a group is tested.
 */
#include "game/online/gs_achieve.h"

#include <cstdio>

#include "game/include/gm_ene_com_work.h"
#include "game/include/gm_main_work.h"
#include "game/include/gs_game_status.h"
#include "game/online/gs_achieve_flags.h"
#include "game/online/gs_steam.h"
#include "game/stage/gm_evt.h"
#include "game/system/core/dm_disp.h"
#include "game/system/core/gs_save.h"

namespace {

constexpr int32_t kStageFirstAct = 0;
constexpr int32_t kStageFinal = 16;
constexpr int32_t kStageFirstSpecial = 21;
constexpr int32_t kStageLastSpecial = 27;
constexpr int32_t kStageEnding = 28;
constexpr int32_t kStageCutscene = 29;
constexpr int32_t kKillMax = 1000;
constexpr int32_t kClearTimeMax = 35999;
constexpr int32_t kFinalClearMax = 2;
constexpr uint16_t kLastCountedEnemyType = 38;

GS_GAME_STATUS& status() { return gsGameStatus; }

// Out of range gives -1, which matches none of the kinds 0 to 2, so an unknown stage fails the
// tests built on it.
int32_t stageKind(int32_t stage) {
    if (stage < 0 || stage >= GS_ACHIEVE_STAGE_COUNT)
        return -1;
    return gsAchieveStageKind[stage];
}

// One of the given bits is enough here, whereas the two record tests below need all of theirs.
bool playFlag(uint32_t bits) { return (gmMainWork.flags & bits) != 0; }

bool actRecordHas(int32_t stage, uint32_t bits) {
    const GS_STAGE_RECORD* record = gsSaveFindActRecord(&status().save, stage);
    return record != nullptr && (record->flags & bits) == bits;
}

bool specialRecordHas(int32_t stage, uint32_t bits) {
    const GS_SPECIAL_RECORD* record = gsSaveFindSpecialRecord(&status().save, stage);
    return record != nullptr && (record->flags & bits) == bits;
}

}  // namespace

int gsAchieveCheckStage11Clear() { return status().stageId == kStageFirstAct ? 1 : 0; }

int gsAchieveCheckFirstGem() { return playFlag(GM_MAIN_SPECIAL_WON) ? 1 : 0; }

int gsAchieveCheckSpecialAllRings() {
    // Either flag lets the test go on, since playFlag accepts a single bit.
    if (status().stageId != kStageFirstSpecial ||
        !playFlag(GM_MAIN_SPECIAL_WON | GM_MAIN_SPECIAL_GOAL))
        return 0;
    return status().lastRings >= gmEvtCountMapRings() ? 1 : 0;
}

int gsAchieveCheckAllGems() {
    return playFlag(GM_MAIN_SPECIAL_WON) && (status().statusFlag & GS_STATUS_ALL_SPECIAL) ? 1 : 0;
}

int gsAchieveCheckStage11InOneMinute() {
    if (status().stageId != kStageFirstAct)
        return 0;
    // In play mode 1 the checkpoint flag is ignored; in other modes it rules the run out whatever
    // its time.
    if (status().playMode != 1 && (status().statusFlag & GS_STATUS_CHECKPOINT_TIME_OVER))
        return 0;
    uint16_t minutes = 0, seconds = 0, hundredths = 0;
    dmFrameToTime(static_cast<uint32_t>(gsAchieveClearTime()), &minutes, &seconds, &hundredths);
    // Exactly one minute still passes: 0:59.99 and 1:00.00 do, 1:00.01 does not.
    return minutes == 0 || (minutes == 1 && seconds == 0 && hundredths == 0) ? 1 : 0;
}

int gsAchieveCheckFinalNoDamage() {
    return status().stageId == kStageFinal && gmMainWork.hitTaken == 0 &&
                   !playFlag(GM_MAIN_CHECKPOINT_RESUMED)
               ? 1
               : 0;
}

// The current act needs only the super form at its goal; every other act
// its record's super-form mark.
int gsAchieveCheckSuperInAllActs() {
    const int32_t current = status().stageId;
    if (stageKind(current) != 0 || current == kStageEnding || current == kStageCutscene ||
        !playFlag(GM_MAIN_SUPER_AT_GOAL))
        return 0;
    for (int32_t stage = 0; stage < GS_ACHIEVE_STAGE_COUNT; ++stage) {
        // The ending and the cut-scene have kind 0 in the table, so they are left out by number.
        // That leaves twelve acts: with stage 5 as the current one, the other eleven need the mark
        // in their records.
        if (stageKind(stage) != 0 || stage == kStageEnding || stage == kStageCutscene ||
            stage == current)
            continue;
        if (!actRecordHas(stage, GS_ACT_FLAG_SUPER))
            return 0;
    }
    return 1;
}

int gsAchieveCheckBossDefeated() { return stageKind(status().stageId) == 1 ? 1 : 0; }

int gsAchieveCheck1000Kills() { return status().enemyKills >= kKillMax ? 1 : 0; }

int gsAchieveCheckReachEnd() { return 1; }

int gsAchieveCheckAllRecordsUploaded() {
    for (int32_t stage = 0; stage <= kStageLastSpecial; ++stage) {
        // Stages 0 to 20 are looked up among the act records and 21 to 27 among the special ones;
        // both the score and the time mark must be there.
        const bool posted =
            stage < kStageFirstSpecial
                ? actRecordHas(stage, GS_ACT_FLAG_SCORE_POSTED | GS_ACT_FLAG_TIME_POSTED)
                : specialRecordHas(stage,
                                   GS_SPECIAL_FLAG_SCORE_POSTED | GS_SPECIAL_FLAG_TIME_POSTED);
        if (!posted)
            return 0;
    }
    return 1;
}

int gsAchieveCheck99Lives() { return gmMainWork.lives >= 100 ? 1 : 0; }

int gsAchieveCheckNever() { return 0; }

void gsAchieveCheckGroup(int32_t group) {
    // Leaving before the tests keeps the flags clear, so a condition met now can still be reported
    // at a later event.
    if (!gsSteamIsReady())
        return;
    if (group < 0 || group >= GS_ACHIEVE_GROUP_COUNT) {
        std::fprintf(stderr, "gsAchieveCheckGroup: no group %d\n", group);
        return;
    }
    const GS_ACHIEVE_GROUP& rows = gsAchieveGroups[group];
    for (int32_t i = 0; i < rows.count; ++i) {
        const GS_ACHIEVE_ROW& row = rows.first[i];
        if (row.skip != 0 || gsAchieveIsFlagged(row.achievement))
            continue;
        if (row.check() != 0)
            gsAchieveUnlockOnce(row.achievement);
    }
}

void gsAchieveCountEnemyKill(GM_OBJ_WORK* obj) {
    if (obj == nullptr || obj->category != GM_ENE_CLASS_ENEMY)
        return;
    // The category test above must come first: the cast holds only for enemy-class objects.
    const GM_MAP_EVENT_REC* record = reinterpret_cast<GM_ENE_COM_WORK*>(obj)->mapRec;
    if (record == nullptr || record->type > kLastCountedEnemyType)
        return;
    // Counting comes before the group test, so the kill that takes 999 to 1000 can unlock at once.
    if (status().enemyKills < kKillMax)
        status().enemyKills += 1;
    else
        status().enemyKills = kKillMax;
    gsAchieveCheckGroup(GS_ACHIEVE_GROUP_KILLS);
}

int32_t gsAchieveSetDamaged() {
    gmMainWork.hitTaken = 1;
    return 1;
}

int32_t gsAchieveClearTime() {
    const int32_t t = status().lastClearTime;
    return t > kClearTimeMax ? kClearTimeMax : t;
}

int32_t gsAchieveAddFinalClear() {
    if (status().finalClears < kFinalClearMax)
        status().finalClears += 1;
    return kFinalClearMax;
}
