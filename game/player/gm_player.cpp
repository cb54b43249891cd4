#include "game/player/gm_player.h"

// The least form of the player: no player object is made, and the state
// and motion changes record only their ids.

// Stands for the player's creation for now: no object.
GM_PLY_WORK* gmPlyCreate(int32_t, int32_t, int32_t) { return nullptr; }
// Stands for the player's timer check for now.
void gmPlyCheckTimeLimit(GM_PLY_WORK*) {}

void gmPlyChangeState(GM_PLY_WORK* player, int32_t state) {
    player->prevState = player->state;
    player->state = state;
}

void gmPlyChangeMotion(GM_PLY_WORK* player, int32_t motion) {
    player->prevMotion = player->motion;
    player->motion = motion;
}

// Stand for the player's movement and effects for now.
void gmPlyLand(GM_PLY_WORK*, int32_t) {}
void gmPlyClearRide(GM_PLY_WORK*) {}
void gmPlySetWait(GM_PLY_WORK* player) { gmPlyChangeState(player, GM_PLY_STATE_WAIT); }
void gmPlySetEndingPose(GM_PLY_WORK* player) { gmPlyChangeState(player, GM_PLY_STATE_ENDING_POSE); }
void gmPlySetEndingFly(GM_PLY_WORK* player, int32_t) {
    gmPlyChangeState(player, GM_PLY_STATE_ENDING_FLY);
}
void gmPlyStartTransform(GM_PLY_WORK* player) { gmPlyChangeState(player, GM_PLY_STATE_TRANSFORM); }
void gmPlyAddLife(GM_PLY_WORK*) {}
void gmPlySpinEffectOn(GM_PLY_WORK*) {}
void gmPlyJumpEffect(GM_PLY_WORK*) {}
void gmPlyBrakeDustEffect(GM_PLY_WORK*) {}
void gmPlyBrakeSmokeEffect(GM_PLY_WORK*) {}
void gmPlyTopSpeedEffect(GM_PLY_WORK*) {}
void gmPlyTopSpeedDustEffect(GM_PLY_WORK*) {}
void gmPlyTopSpeedTrailEffect(GM_PLY_WORK*) {}
void gmPlyEfTrailCreate() {}
void gmPlyPostEfCreate() {}
void gmPlyModelBuild() {}
// Stands for the player's model readiness for now: nothing to wait for.
int gmPlyModelReleaseStep() { return 1; }
