// What the player's files share inside the player module.
#pragma once

#include <cstdint>

#include "game/include/gm_ply_work.h"
#include "game/player/gm_ply_table.h"

// The player's work of a player object.
GM_PLY_WORK* gmPlyWork(GM_OBJ_WORK* player);
// The kind's motion map.
const GM_PLY_MOTION_MAP& gmPlyMotionMap(const GM_PLY_WORK* p);
// The motion number of an id (0-103) for a facing, through the carrying
// table while an object is carried.
int32_t gmPlyMotionNumber(const GM_PLY_WORK* p, int32_t id, bool left);
// The draw record of a model index of the set in use, or null when that
// model was never built.
GM_OBJ_MODEL* gmPlyDrawRecord(GM_PLY_WORK* p, int32_t model);
// Attaches the motion file once the current record's model is ready (the
// set-up queues it while the model is still loading).
void gmPlyAttachMotionWhenReady(GM_PLY_WORK* p);
// Makes the shared motion player animate a record's model, when that model
// has no more nodes than the motion player was made for (else one line).
void gmPlySetRecordObject(GM_PLY_WORK* p, GM_OBJ_MODEL* record);
// Releases the post capture's target at once (shutdown).
void gmPlyReleasePostCaptureNow();

// The movers the state attribute rows choose (each picks its forced-speed,
// cart or normal form), rolling friction, the reactions' forced-roll mover,
// the angle step in the air, and the cart and special-stage move steps.
void gmPlyGroundMove(GM_OBJ_WORK* player);
void gmPlyAirMove(GM_OBJ_WORK* player);
void gmPlyRollFriction(GM_OBJ_WORK* player);
void gmPlyForceRollMove(GM_OBJ_WORK* player);
void gmPlyAngleStep(GM_OBJ_WORK* player);
void gmPlyCartMoveStep(GM_OBJ_WORK* player);
void gmPlySpecialMoveStep(GM_OBJ_WORK* player);
// The acceleration reduced above the fade start toward 1/32 at the limit.
int32_t gmPlyFadeAccel(int32_t accel, FX32 speed, FX32 fadeStart, FX32 limit);
