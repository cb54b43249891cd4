#include "game/player/gm_player.h"

#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/online/gs_achieve.h"
#include "game/stage/gm_stage_load.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"

// The player comes with its own subsystem; until then a play has no player,
// and the state and motion changes only record their ids.

namespace {
GM_PLY_WORK* work(GM_OBJ_WORK* player) { return reinterpret_cast<GM_PLY_WORK*>(player); }
// The use count of a file already given up.
constexpr uint16_t kPlayerFileGivenUp = 0x8000;
}  // namespace

GM_OBJ_WORK* gmPlyCreate(int32_t, int32_t, int32_t) { return nullptr; }
void gmPlyCheckTimeLimit(GM_OBJ_WORK*) {}

void gmPlyChangeState(GM_OBJ_WORK* player, int32_t state) {
    work(player)->prevStateId = work(player)->stateId;
    work(player)->stateId = state;
}

void gmPlyChangeStateAndEnter(GM_OBJ_WORK* player, int32_t state) {
    gmPlyChangeState(player, state);
    const GM_PLY_PROC* table = work(player)->stateEntry;
    if (table != nullptr && state >= 0 && state < GM_PLY_STATE_COUNT && table[state] != nullptr)
        table[state](work(player));
}

void gmPlyChangeMotion(GM_OBJ_WORK* player, int32_t motion) {
    work(player)->prevMotionId = work(player)->motionId;
    work(player)->motionId = motion;
}

void gmPlyLand(GM_OBJ_WORK*, int32_t) {}
void gmPlyClearRide(GM_OBJ_WORK*) {}
void gmPlySetWait(GM_OBJ_WORK* player) {
    if (player != nullptr)
        gmPlyChangeState(player, GM_PLY_ST_WAIT);
}
void gmPlySetEndingPose(GM_OBJ_WORK* player) { gmPlyChangeState(player, GM_PLY_ST_ENDING_POSE); }
void gmPlySetEndingFly(GM_OBJ_WORK* player, int32_t) {
    gmPlyChangeState(player, GM_PLY_ST_ENDING_FLY);
}
void gmPlyStartTransform(GM_OBJ_WORK* player) { gmPlyChangeState(player, GM_PLY_ST_TRANSFORM); }
// One more life (at most 1000), then the achievements of a life gained; in
// time attack only the special stages give one.
void gmPlyAddLife(GM_OBJ_WORK* player) {
    const int32_t stage = gsGameStatus.stageId;
    if (gsGameStatus.playMode == 1 && (stage < 21 || stage > 27))
        return;
    const int number = player != nullptr && work(player)->playerNo == 1 ? 1 : 0;
    if (gmMainWork.livesTable[number] < 1000)
        gmMainWork.livesTable[number] += 1;
    gsAchieveCheckGroup(GS_ACHIEVE_GROUP_LIFE);
}
// The rebound and the enemy score come with the player's reactions and
// counters.
void gmPlyReboundFromHit(GM_OBJ_WORK*) {}
void gmPlyScoreEnemyDefeat(GM_OBJ_WORK*, int32_t, int32_t) {}
void gmPlySpinEffectOn(GM_OBJ_WORK*) {}
void gmPlyJumpEffect(GM_OBJ_WORK*) {}
void gmPlyBrakeDustEffect(GM_OBJ_WORK*) {}
void gmPlyBrakeSmokeEffect(GM_OBJ_WORK*) {}
void gmPlyTopSpeedEffect(GM_OBJ_WORK*) {}
void gmPlyTopSpeedDustEffect(GM_OBJ_WORK*) {}
void gmPlyTopSpeedTrailEffect(GM_OBJ_WORK*) {}

void gmPlyEfTrailCreate() {}
void gmPlyEfTrailKill() {}
void gmPlyPostEfCreate() {}
void gmPlyPostEfKill() {}

void gmPlyModelBuild() {}
int gmPlyModelReleaseStep() { return 1; }
void gmPlyModelFlushStart() {}
int gmPlyModelFree() { return 1; }

void gmPlyReleaseFiles() {
    for (GM_STAGE_PLAYER_FILE& file : gmStageFiles.player) {
        if (file.uses == kPlayerFileGivenUp) {
            file = GM_STAGE_PLAYER_FILE{};
            continue;
        }
        if (file.uses == 0 || file.data == nullptr)
            continue;
        file.uses = static_cast<uint16_t>(file.uses - 1);
        if (file.uses == 0) {
            // A recorded draw may still read a motion of it.
            kyDrawFreeLater(file.data, kyHeapFree);
            file = GM_STAGE_PLAYER_FILE{};
        }
    }
}
