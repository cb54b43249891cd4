// The player's state machine: the routines of the machine that the states
// and the reactions share.
#pragma once

#include <cstdint>

#include "game/include/gm_ply_work.h"
#include "game/player/gm_ply_table.h"

// The rows by kind are gmPlyStateAttrs (gm_player.h).
// The row of the player's current state.
const GM_PLY_STATE_ATTR& gmPlyCurrentAttr(const GM_PLY_WORK* p);

// The per-frame checks and the input transitions; 1 when a transition fired.
int gmPlyCheckInput(GM_OBJ_WORK* player);
// The transformation check before the input transitions.
void gmPlyCheckTransform(GM_OBJ_WORK* player);
// The special stage's maze turn by the stick, and the maze ball's jump.
void gmPlySpecialTurn(GM_OBJ_WORK* player);

// The fall set-up of state 16 and the reactions: airborne along the surface,
// with the air routine.
void gmPlyFallSetup(GM_OBJ_WORK* player);
// The air routines of states 16 and 17 and of many reaction states.
void gmPlyAirMain(GM_PLY_WORK* p);
void gmPlyCartAirMain(GM_PLY_WORK* p);
// Lands with angle 0 and enters the stand state.
void gmPlyStand(GM_OBJ_WORK* player);
// The scripted modes of the state step: the run to the right, the walk of
// gmPlyAutoWalkTo and the stop of gmPlyFreeze.
void gmPlyScriptedRunRight(GM_OBJ_WORK* player);
void gmPlyScriptedWalk(GM_OBJ_WORK* player);
void gmPlyScriptedStop(GM_OBJ_WORK* player);

// The reactions' per-frame routines.
void gmPlyFollowHolder(GM_PLY_WORK* p);
void gmPlyBounceMain(GM_PLY_WORK* p);
void gmPlyFlipperShotMain(GM_PLY_WORK* p);
void gmPlyFlipperRollMain(GM_PLY_WORK* p);
void gmPlyCatapultRollMain(GM_PLY_WORK* p);
void gmPlyDashPanelMain(GM_PLY_WORK* p);
void gmPlyWaterSlideMain(GM_PLY_WORK* p);
void gmPlyBreatheMain(GM_PLY_WORK* p);
void gmPlyPipeMain(GM_PLY_WORK* p);
void gmPlyStopperPullMain(GM_PLY_WORK* p);
void gmPlyStopperDropMain(GM_PLY_WORK* p);
void gmPlyCannonInMain(GM_PLY_WORK* p);
void gmPlyRelaunchMain(GM_PLY_WORK* p);
void gmPlyTankFloatMain(GM_PLY_WORK* p);
void gmPlyLandThenStandMain(GM_PLY_WORK* p);
void gmPlyStaggerMain(GM_PLY_WORK* p);
void gmPlyForceSpinMain(GM_PLY_WORK* p);
void gmPlyForceRollMain(GM_PLY_WORK* p);
void gmPlyForceRollBrakeMain(GM_PLY_WORK* p);
void gmPlyForceRollAirMain(GM_PLY_WORK* p);
void gmPlyCardRoadMain(GM_PLY_WORK* p);
void gmPlyRockPushMain(GM_PLY_WORK* p);
void gmPlyRockBackOffMain(GM_PLY_WORK* p);
void gmPlyRockJumpMain(GM_PLY_WORK* p);
void gmPlyCartBoardMain(GM_PLY_WORK* p);
void gmPlyCartBoardLandMain(GM_PLY_WORK* p);
void gmPlyEndingPoseMain(GM_PLY_WORK* p);
// The ride routines.
void gmPlyRockRideMain(GM_PLY_WORK* p);
void gmPlyGearRideMain(GM_PLY_WORK* p);
void gmPlyCorkscrewMain(GM_PLY_WORK* p);
void gmPlyEndingFlyMain(GM_PLY_WORK* p);
