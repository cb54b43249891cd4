// The player: creation, the routines of its frame and its release, the state
// and motion changes, the movement resets, the effects and the tasks and draw
// objects the stage flow and the scripted stage pieces call, the model sets.
// Every call takes the player object (its GM_PLY_WORK).
#pragma once

#include <cstdint>

#include "game/include/gm_ply_work.h"

struct GM_OBJ_WORK;
struct GM_HIT_RECT;
struct GS_TASK_HEADER;
struct KY_EFFOBJ_PARAM;
struct KY_MOTION_INST;
struct ZUS_OBJECT;

// The player object (a GM_PLY_WORK) of kind (3, 4 and 7 or more give the
// normal kind), or null when the object cannot be made (with one line).
GM_OBJ_WORK* gmPlyCreate(int32_t kind, int32_t padNo, int32_t playerNo);
// The task release: clears the player's slot of the player table, then
// releases the object.
void gmPlyRelease(GS_TASK_HEADER* header);
// The object's release routines: the first forgets the current draw record
// (and waits), the second gives up the motion player the four draw records
// share and the use of the motion file it took.
int gmPlyReleaseHook(GM_OBJ_WORK* player);
int gmPlyModelReleaseHook(GM_OBJ_WORK* player);

// The routine slots: movement (gmPlySpecialMain in the special stage),
// state, last and draw.
void gmPlyMain(GM_OBJ_WORK* player);
void gmPlySpecialMain(GM_OBJ_WORK* player);
void gmPlyStateStep(GM_OBJ_WORK* player);
void gmPlyLastStep(GM_OBJ_WORK* player);
void gmPlyDraw(GM_OBJ_WORK* player);
// The timer check, every frame.
void gmPlyCheckTimeLimit(GM_OBJ_WORK* player);
// Kills a player squeezed between the ground and a ceiling, or two walls,
// when an object pressed it there.
void gmPlyCheckCrush(GM_OBJ_WORK* player);
// Lands the player on the surface it touches when a landing was requested.
void gmPlyContactLand(GM_OBJ_WORK* player);
// Moves the smoothed camera offset 1/16 toward its target and hands it to
// the follow camera.
void gmPlyUpdateCamOffset(GM_OBJ_WORK* player);
// The common reset before a new movement mode (also the physics again).
void gmPlyResetMovement(GM_OBJ_WORK* player);
// Detaches the player from any holder and clears the ride bits.
void gmPlyClearRide(GM_OBJ_WORK* player);
// Switches the attack box on.
void gmPlyAttackBoxOn(GM_OBJ_WORK* player);
// Copies the kind's physics row into the player, with the under-water and
// speed-up changes.
void gmPlySetPhysics(GM_OBJ_WORK* player);

// The kinds' state entry tables and attribute rows, by kind.
extern const GM_PLY_PROC* const gmPlyStateTables[GM_PLY_KIND_COUNT];
extern const GM_PLY_STATE_ATTR* const gmPlyStateAttrs[GM_PLY_KIND_COUNT];
// Points the player's state entry table and attribute rows at its kind's; a
// kind beyond the tables takes the normal kind's, as creation does.
void gmPlyTakeKindTables(GM_PLY_WORK* p);
// Sets the state (the previous one kept) without its entry routine: a
// holder lets go first, the attack box goes off, a pending turn flips the
// facing.
void gmPlyChangeState(GM_OBJ_WORK* player, int32_t state);
// The same, then the state's entry routine from the kind's table: 1 when an
// entry routine ran.
int gmPlyChangeStateAndEnter(GM_OBJ_WORK* player, int32_t state);
// The state step of the state slot, and the post-state slot (movers and the
// move step).
void gmPlyRunState(GM_OBJ_WORK* player);
void gmPlyStateDispatch(GM_OBJ_WORK* player);
void gmPlyReadInput(GM_OBJ_WORK* player);
// The player bits of this frame from an analog value and the pad's bits.
uint32_t gmPlyMapButtons(int32_t analog, uint32_t padBits, GM_OBJ_WORK* player);
// 1 when right (left) counts as held for this player.
int gmPlyIsRightHeld(GM_OBJ_WORK* player);
int gmPlyIsLeftHeld(GM_OBJ_WORK* player);
// The stick value gimmicks steer the player with.
int32_t gmPlyGetStickX(GM_OBJ_WORK* player);
void gmPlyFindHomingTarget(GM_OBJ_WORK* player);
void gmPlyUpdateWater(GM_OBJ_WORK* player);
// The super form's ring drain, every frame while super.
void gmPlySuperRingDrain(GM_OBJ_WORK* player);
// The body rectangle's defence routine.
void gmPlyDamage(GM_HIT_RECT* self, GM_HIT_RECT* other);
// The death: the dead state with its entry.
void gmPlyKill(GM_OBJ_WORK* player);
// The stand state's entry routine.
void gmPlyStandEntry(GM_OBJ_WORK* player);

// Motion ids: a number of the kind's maps by the facing, on the body or
// the ball model; an id outside 0-103 is taken as 0 (one line).
void gmPlyChangeMotion(GM_OBJ_WORK* player, int32_t motion);
// Toggles the facing and keeps the motion running in the new facing's number.
void gmPlyTurnAround(GM_OBJ_WORK* player);
// A motion state saved from the current draw record, and its restoring.
struct GM_PLY_MOTION_SAVE {
    int32_t motionId;
    int32_t prevMotionId;
    float frame;
    float blendStep;
    float speed;
    uint32_t dispBits;  // GM_DISP_LOOP and GM_DISP_MOTION_END
};
void gmPlySaveMotion(GM_OBJ_WORK* player, GM_PLY_MOTION_SAVE* saved);
void gmPlyRestoreMotion(const GM_PLY_MOTION_SAVE* saved, GM_OBJ_WORK* player);
// The walk and run motions by the ground speed: chosen at a state's entry,
// and stepped up and down every frame of the walk.
void gmPlySetRunMotion(GM_OBJ_WORK* player);
void gmPlyUpdateRunMotion(GM_OBJ_WORK* player);
// Body turns: the 8-frame half turn, the table turn of the fall motions and
// the pending turn whose facing changes at the next state change.
void gmPlyStartBodyTurn(GM_OBJ_WORK* player);
void gmPlyStartTableTurn(GM_OBJ_WORK* player);
void gmPlyStartPendingTurn(GM_OBJ_WORK* player);
// The stretch the draw records take from the frame's movement (after the
// state step).
void gmPlyMotionStretch(GM_OBJ_WORK* player);

void gmPlyLand(GM_OBJ_WORK* player, int32_t mode);
// Holds the player still without control.
void gmPlySetWait(GM_OBJ_WORK* player);
void gmPlySetEndingPose(GM_OBJ_WORK* player);
void gmPlySetEndingFly(GM_OBJ_WORK* player, int32_t flag);
void gmPlyStartTransform(GM_OBJ_WORK* player);
// The super form begins and ends (the form's tables, physics, models).
void gmPlyTransform(GM_OBJ_WORK* player);
void gmPlyUntransform(GM_OBJ_WORK* player);
// Stops the player (landed, scripted) and walks it right to x, where it
// halts; with flag also goal-locked.
void gmPlyFreeze(GM_OBJ_WORK* player, int32_t x, int32_t flag);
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
void gmPlyWalkDustEffect(GM_OBJ_WORK* player);
void gmPlyRunDustEffect(GM_OBJ_WORK* player);
void gmPlySuperRunEffect(GM_OBJ_WORK* player);
// A screen effect of a preset, in a record the caller cleared.
void gmPlyRequestScreenEffect(int32_t preset, KY_EFFOBJ_PARAM* record);
// Moves an effect object by its local offset through the player's draw
// matrix while the player rides a card road.
void gmPlyEffectFollowBody(GM_OBJ_WORK* effect, FX32 x, FX32 y, FX32 z);
// The draw pass and camera an effect of the player draws with.
void gmPlyEffectDrawPass(GM_OBJ_WORK* effect);
// The four draw records' colours back to the defaults.
void gmPlyResetColour(GM_OBJ_WORK* player);

void gmPlyEfTrailCreate();
void gmPlyEfTrailKill();
void gmPlyPostEfCreate();
void gmPlyPostEfKill();
// The post effect's screen capture: binds the capture's texture; draws layer
// 16 and the sorted list into the half-screen capture; and the draw command
// that captures the screen (stages 5 and 9 draw through the screen copy).
// Draw thread.
void gmPlyPostCaptureBind();
void gmPlyPostCaptureDraw();
void gmPlyPostCaptureCallback(void* args);

// The model sets (set 0 normal, set 1 super: a body and a ball model each),
// built from the loaded player files.
struct GM_PLY_MODEL_SET {
    GM_OBJ_MODEL* records;  // one per model of the model file
    int32_t count;
};
extern GM_PLY_MODEL_SET gmPlyModelSets[2];
void gmPlyModelBuild();
// 1 once every built record is ready (or there are none).
int gmPlyModelIsReady();
// Starts releasing both model sets; the free (and its stepwise form, which
// also drops motion loads still queued) returns 1 once the draw thread
// holds nothing more of them.
void gmPlyModelFlushStart();
int gmPlyModelFree();
int gmPlyModelReleaseStep();
// At shutdown with the device held: the device objects of the model sets
// and of the post capture, at once.
void gmPlyReleaseNow();
// The player's draw records from the built sets and its motion file.
void gmPlyModelSetup(GM_OBJ_WORK* player);
// Node routines of the draw records (the player as the argument): the body's
// node 2 into nodeMatrix, then the carried object; the carried object alone.
void gmPlyNodeMatrixCapture(KY_MOTION_INST* motion, ZUS_OBJECT* object, uintptr_t player);
void gmPlyPlaceCarried(KY_MOTION_INST* motion, ZUS_OBJECT* object, uintptr_t player);
// Drops one use of each player file the stage loader stored; a file is freed
// when its last use goes.
void gmPlyReleaseFiles();

// ---- counters, damage, power-ups, breath, super form, mine cart ----
// Signed ring change with the extra lives it gives.
void gmPlyAddRings(int32_t delta, GM_OBJ_WORK* player);
// One ring (and one of the total) from player 0.
void gmPlyTakeRing();
// Points and their pop-up at (x, y).
void gmPlyAddScore(GM_OBJ_WORK* player, int32_t points, FX32 x, FX32 y);
void gmPlyGiveShield(GM_OBJ_WORK* player);
void gmPlyGiveInvincibility(GM_OBJ_WORK* player);
void gmPlyStartSpeedUp(GM_OBJ_WORK* player);
// The countdown number (5 to 0) shown at this air time, or -1.
int32_t gmPlyBreathCountdown(FX32 airTimeMax, FX32 airTimer);
// Ends the super form keeping the motion running (the fall motion in the air
// from the run motions).
void gmPlyUntransformKeepMotion(GM_OBJ_WORK* player);
// At the goal: no super form, no blinking, no invincibility.
void gmPlyEndPowerUps(GM_OBJ_WORK* player);
void gmPlyGoalLock(GM_OBJ_WORK* player);
void gmPlyAutoWalkTo(GM_OBJ_WORK* player, FX32 x, FX32 y);
// Into the mine cart with the cart's terrain box (pixels), and out of it.
void gmPlyEnterCart(GM_OBJ_WORK* player, GM_OBJ_WORK* cart, int16_t left, int16_t top,
                    int16_t right, int16_t bottom);
void gmPlyLeaveCart(GM_OBJ_WORK* player);

// ---- the player's reactions to objects ----
// Speeds are FX32 pixels a frame (negative y up), times frames unless FX32
// is said. The holds take only map objects (made by gmEneCreate): any other
// object is refused with one line. A hold by the object that already holds
// the player is ignored, so contact routines may call it every frame.
// Throws the player with the speeds, with or without its launch motion;
// nothing while dead.
void gmPlyLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y, int32_t launchMotion);
// A push that only ever raises the speed; by the body angle's quadrant on
// the ground. The cart form keeps the facing in the cart's reversed bit.
void gmPlySetPushSpeed(GM_OBJ_WORK* player, int32_t h, int32_t v);
void gmPlyCartSetPushSpeed(GM_OBJ_WORK* player, int32_t h, int32_t v);
// Hangs the player on a holder (hang value: scriptTargetY) and follows it.
void gmPlyAttachToHolder(GM_OBJ_WORK* player, GM_OBJ_WORK* holder, FX32 hang);
// cartTilt -1: the cart keeps its tilt. ctrlLock is FX32 frames.
void gmPlySpringLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y, int32_t stopFirst,
                       int32_t ctrlLock, int32_t cartTilt, int32_t cartFlag);
void gmPlyUpBumperLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y);
void gmPlySteamLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y, int32_t lock);
void gmPlySeesawLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y);
void gmPlyCannonShot(GM_OBJ_WORK* player, int32_t x, int32_t y);
void gmPlyForceLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y);
// The jump out of a crashed cart with upward speed y.
void gmPlyCartSpringJump(GM_OBJ_WORK* player, int32_t y);
void gmPlyBounceOff(GM_OBJ_WORK* player, int32_t h, int32_t v, int32_t hold, int32_t keepAirAction,
                    int32_t noDragTime);
void gmPlyFlipperShot(GM_OBJ_WORK* player, int32_t x, int32_t y, GM_OBJ_WORK* flipper);
void gmPlyFlipperRoll(int32_t noDragTime, GM_OBJ_WORK* player, int32_t h, int32_t v);
// A non-zero roll direction rolls along the body angle at the ground speed
// the catapult set; 0 shoots straight up with the vertical speed.
void gmPlyCatapultShot(GM_OBJ_WORK* player, int32_t direction, int32_t vertical);
void gmPlyHoldInCatapult(GM_OBJ_WORK* player, GM_OBJ_WORK* catapult);
void gmPlyEnterCannon(GM_OBJ_WORK* player, GM_OBJ_WORK* cannon);
// Direction 0 right, 1 left, 2 and 3 up (13.5 pixels a frame).
void gmPlyDashPanelBoost(int32_t direction, GM_OBJ_WORK* player);
void gmPlyEnterWaterSlider(GM_OBJ_WORK* player, GM_OBJ_WORK* slider);
void gmPlyGrabRope(GM_OBJ_WORK* player, GM_OBJ_WORK* rope);
void gmPlyGrabPulley(GM_OBJ_WORK* handle, GM_OBJ_WORK* player);
void gmPlyBreatheBubble(GM_OBJ_WORK* player);
// The steam pipes: the entrance takes the player, the exit throws him out.
void gmPlyEnterSteamPipe(GM_OBJ_WORK* player);
void gmPlyPipeExitLaunch(GM_OBJ_WORK* player, int32_t x);
void gmPlyCatchByStopper(GM_OBJ_WORK* player, GM_OBJ_WORK* stopper);
// The fall out of a stopper, once the player is below its release height.
void gmPlyStopperRelease(GM_OBJ_WORK* player);
void gmPlyRideSeesaw(GM_OBJ_WORK* player, GM_OBJ_WORK* seesaw);
void gmPlyRideGear(GM_OBJ_WORK* player, GM_OBJ_WORK* gear, int32_t resetCamera);
void gmPlyRideCardRoad(GM_OBJ_WORK* player, GM_OBJ_WORK* road);
void gmPlyRideRollingRock(GM_OBJ_WORK* rock, GM_OBJ_WORK* player);
void gmPlyPushRock(GM_OBJ_WORK* player, GM_OBJ_WORK* rock);
void gmPlyHoldInTank(GM_OBJ_WORK* player);
void gmPlyTankFloat(GM_OBJ_WORK* player);
void gmPlyEnterGiantRing(GM_OBJ_WORK* player, FX32 x, FX32 y, FX32 z);
void gmPlyForceRoll(GM_OBJ_WORK* player);
void gmPlyForceRollBrake(GM_OBJ_WORK* player);
void gmPlyForceSpin(GM_OBJ_WORK* player);
// The corkscrew run from a gate at (gateX, gateY); direction bit 0x1: it
// runs to the left.
void gmPlyStartCorkscrew(FX32 gateX, GM_OBJ_WORK* player, GM_OBJ_WORK* gate, FX32 gateY,
                         uint32_t dirBits);
// The boarding of the mine cart (holder = the cart).
void gmPlyBoardCart(GM_OBJ_WORK* player, GM_OBJ_WORK* cart);
void gmPlyStagger(GM_OBJ_WORK* player);
void gmPlyHoldByBoss(GM_OBJ_WORK* player);
void gmPlyEnterCutscene(GM_OBJ_WORK* player);

// ---- the ride steps ----
int gmPlyIsOnCorkscrew(GM_OBJ_WORK* player);
void gmPlyCorkscrewStep(GM_OBJ_WORK* player);
// The gear's ground-speed step, slow or not.
void gmPlyGearRunStep(GM_OBJ_WORK* player, int32_t slow);
// The slope factor of rolling (0 while no-drag runs) and the mode value.
void gmPlyAccelLimitByKind(GM_OBJ_WORK* player);
// The run motions' speed from a ground speed (1.0 in any other motion).
void gmPlySetRunMotionSpeed(GM_OBJ_WORK* player, FX32 speed);
