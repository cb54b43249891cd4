#include "game/player/gm_player.h"

#include "game/include/gm_ply_work.h"

// The player comes with its own subsystem; until then a play has no player,
// and the state and motion changes only record their ids.

namespace {
GM_PLY_WORK* work(GM_OBJ_WORK* player) { return reinterpret_cast<GM_PLY_WORK*>(player); }
}  // namespace

GM_OBJ_WORK* gmPlyCreate(int32_t, int32_t, int32_t) { return nullptr; }
void gmPlyCheckTimeLimit(GM_OBJ_WORK*) {}

void gmPlyChangeState(GM_OBJ_WORK* player, int32_t state) {
    work(player)->prevStateId = work(player)->stateId;
    work(player)->stateId = state;
}

void gmPlyChangeMotion(GM_OBJ_WORK* player, int32_t motion) {
    work(player)->prevMotionId = work(player)->motionId;
    work(player)->motionId = motion;
}

void gmPlyLand(GM_OBJ_WORK*, int32_t) {}
void gmPlyClearRide(GM_OBJ_WORK*) {}
void gmPlySetWait(GM_OBJ_WORK* player) {
    if (player != nullptr)
        gmPlyChangeState(player, GM_PLY_STATE_WAIT);
}
void gmPlySetEndingPose(GM_OBJ_WORK* player) { gmPlyChangeState(player, GM_PLY_STATE_ENDING_POSE); }
void gmPlySetEndingFly(GM_OBJ_WORK* player, int32_t) {
    gmPlyChangeState(player, GM_PLY_STATE_ENDING_FLY);
}
void gmPlyStartTransform(GM_OBJ_WORK* player) { gmPlyChangeState(player, GM_PLY_STATE_TRANSFORM); }
void gmPlyAddLife(GM_OBJ_WORK*) {}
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
