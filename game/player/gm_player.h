// The player: creation, state and motion changes and the effects the stage
// flow and the scripted stage pieces call.
#pragma once

#include <cstdint>

#include "game/include/gm_ply_work.h"

// The player object, or null when none could be made.
GM_PLY_WORK* gmPlyCreate(int32_t kind, int32_t pad, int32_t playerNumber);
void gmPlyCheckTimeLimit(GM_PLY_WORK* player);
void gmPlyChangeState(GM_PLY_WORK* player, int32_t state);
void gmPlyChangeMotion(GM_PLY_WORK* player, int32_t motion);
void gmPlyLand(GM_PLY_WORK* player, int32_t mode);
void gmPlyClearRide(GM_PLY_WORK* player);
void gmPlySetWait(GM_PLY_WORK* player);
void gmPlySetEndingPose(GM_PLY_WORK* player);
void gmPlySetEndingFly(GM_PLY_WORK* player, int32_t flag);
void gmPlyStartTransform(GM_PLY_WORK* player);
void gmPlyAddLife(GM_PLY_WORK* player);
void gmPlySpinEffectOn(GM_PLY_WORK* player);
void gmPlyJumpEffect(GM_PLY_WORK* player);
void gmPlyBrakeDustEffect(GM_PLY_WORK* player);
void gmPlyBrakeSmokeEffect(GM_PLY_WORK* player);
void gmPlyTopSpeedEffect(GM_PLY_WORK* player);
void gmPlyTopSpeedDustEffect(GM_PLY_WORK* player);
void gmPlyTopSpeedTrailEffect(GM_PLY_WORK* player);
void gmPlyEfTrailCreate();
void gmPlyPostEfCreate();
void gmPlyModelBuild();
// 1 when every player draw object has finished creating.
int gmPlyModelReleaseStep();
