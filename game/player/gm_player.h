// The player: creation, the state and motion changes, the effects and the
// tasks and draw objects the stage flow and the scripted stage pieces call.
// Every call takes the player object (its GM_PLY_WORK).
#pragma once

#include <cstdint>

#include "game/include/gm_fx32.h"

struct GM_OBJ_WORK;
struct KY_EFFOBJ_PARAM;

// The player object (a GM_PLY_WORK), or null.
GM_OBJ_WORK* gmPlyCreate(int32_t kind, int32_t padNo, int32_t playerNo);
// The timer check, every frame.
void gmPlyCheckTimeLimit(GM_OBJ_WORK* player);
// Sets the state id (the previous one kept); the caller runs its entry routine.
void gmPlyChangeState(GM_OBJ_WORK* player, int32_t state);
// The same, then the state's entry routine from the kind's table.
void gmPlyChangeStateAndEnter(GM_OBJ_WORK* player, int32_t state);
void gmPlyChangeMotion(GM_OBJ_WORK* player, int32_t motion);
void gmPlyLand(GM_OBJ_WORK* player, int32_t mode);
void gmPlyClearRide(GM_OBJ_WORK* player);
// Holds the player still without control.
void gmPlySetWait(GM_OBJ_WORK* player);
void gmPlySetEndingPose(GM_OBJ_WORK* player);
void gmPlySetEndingFly(GM_OBJ_WORK* player, int32_t flag);
void gmPlyStartTransform(GM_OBJ_WORK* player);
void gmPlyAddLife(GM_OBJ_WORK* player);
// The rebound after destroying an enemy or an item from above.
void gmPlyReboundFromHit(GM_OBJ_WORK* player);
// Points for a defeated enemy (the player's chain), with the pop-up at (x, y).
void gmPlyScoreEnemyDefeat(GM_OBJ_WORK* player, int32_t x, int32_t y);
void gmPlySpinEffectOn(GM_OBJ_WORK* player);
void gmPlyJumpEffect(GM_OBJ_WORK* player);
void gmPlyBrakeDustEffect(GM_OBJ_WORK* player);
void gmPlyBrakeSmokeEffect(GM_OBJ_WORK* player);
void gmPlyTopSpeedEffect(GM_OBJ_WORK* player);
void gmPlyTopSpeedDustEffect(GM_OBJ_WORK* player);
void gmPlyTopSpeedTrailEffect(GM_OBJ_WORK* player);

void gmPlyEfTrailCreate();
void gmPlyEfTrailKill();
void gmPlyPostEfCreate();
void gmPlyPostEfKill();

// Builds the player's draw objects; the step returns 1 once every one has
// finished creating.
void gmPlyModelBuild();
int gmPlyModelReleaseStep();
// Starts releasing both model sets; the free returns 1 once the draw thread
// holds nothing more of them.
void gmPlyModelFlushStart();
int gmPlyModelFree();
// Drops one use of each player file the stage loader stored; a file is freed
// when its last use goes.
void gmPlyReleaseFiles();

// ---- the player's reactions to gimmicks ----
// Stand-ins until the player's reactions land: each records what it was
// asked in gmPlyReactLog and changes nothing of the player.
void gmPlySpringLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y, int32_t stopFirst,
                       int32_t ctrlLock, int32_t cartTilt, int32_t cartFlag);
void gmPlyDashPanelBoost(int32_t direction, GM_OBJ_WORK* player);
void gmPlyGiveShield(GM_OBJ_WORK* player);
void gmPlyGiveInvincibility(GM_OBJ_WORK* player);
void gmPlyStartSpeedUp(GM_OBJ_WORK* player);
void gmPlyAddRings(int32_t delta, GM_OBJ_WORK* player);
void gmPlyEndPowerUps(GM_OBJ_WORK* player);
void gmPlyGoalLock(GM_OBJ_WORK* player);
void gmPlyLeaveCart(GM_OBJ_WORK* player);
void gmPlyEnterGiantRing(GM_OBJ_WORK* player, FX32 x, FX32 y, FX32 z);
void gmPlyAutoWalkTo(GM_OBJ_WORK* player, FX32 x, FX32 y);
void gmPlyKill(GM_OBJ_WORK* player);
void gmPlyForceSpin(GM_OBJ_WORK* player);
// The screen effect of a preset with its parameters (recorded with a null
// player, the preset first).
void gmPlyRequestScreenEffect(int32_t preset, const KY_EFFOBJ_PARAM* param);

struct GM_PLY_REACT_CALL {
    const char* name;  // the reaction's name
    GM_OBJ_WORK* player;
    int32_t args[6];  // in the call's order, the player left out
};
constexpr int GM_PLY_REACT_LOG_MAX = 32;
struct GM_PLY_REACT_LOG {
    int32_t count;  // calls recorded; those past the last entry are only counted
    GM_PLY_REACT_CALL calls[GM_PLY_REACT_LOG_MAX];
};
extern GM_PLY_REACT_LOG gmPlyReactLog;
void gmPlyReactRecord(const char* name, GM_OBJ_WORK* player, int32_t a0 = 0, int32_t a1 = 0,
                      int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0, int32_t a5 = 0);
// ---- end of the reactions' stand-ins ----
