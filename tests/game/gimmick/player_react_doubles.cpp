// Recording doubles of the player's reactions for the gimmick program,
// which builds the gimmicks without the player: each call lands in
// gmPlyReactLog with its arguments, the player left out.
#include "game/player/gm_player.h"
#include "tests/game/gimmick/player_react_log.h"

// Each function here keeps the player module's signature but does only one thing: it passes its
// own name, the player and its numeric arguments to gmPlyReactRecord, which appends them to the
// shared gmPlyReactLog. No player state changes, so a gimmick's effect on the player shows only in
// the log. Pointers to the other object, such as a cart or a gear, are dropped. The breath
// countdown is the exception, as it records nothing and returns a fixed value. Nothing here
// empties the log, so entries add up until a caller resets it.
GM_PLY_REACT_LOG gmPlyReactLog = {};

// Arguments a caller leaves out arrive as 0 through the header's defaults, so a recorded 0 can
// mean either a passed zero or an unused slot. The name is kept as a pointer, not copied, so it
// must outlive the log; the string literals passed here do.
void gmPlyReactRecord(const char* name, GM_OBJ_WORK* player, int32_t a0, int32_t a1, int32_t a2,
                      int32_t a3, int32_t a4, int32_t a5) {
    // Only indexes 0 to 31 are written. The lower bound also keeps a negative count from indexing
    // before the array.
    if (gmPlyReactLog.count >= 0 && gmPlyReactLog.count < GM_PLY_REACT_LOG_MAX)
        gmPlyReactLog.calls[gmPlyReactLog.count] =
            GM_PLY_REACT_CALL{name, player, {a0, a1, a2, a3, a4, a5}};
    // Counts a call even when it was not stored: with 32 entries filled, the next call leaves them
    // alone and makes the count 33. A reader must therefore check count against
    // GM_PLY_REACT_LOG_MAX before using count - 1 as an index.
    ++gmPlyReactLog.count;
}

// The player is the second parameter here but still goes into the player field, so delta is
// args[0].
void gmPlyAddRings(int32_t delta, GM_OBJ_WORK* player) {
    gmPlyReactRecord("gmPlyAddRings", player, delta);
}
// There is no player parameter, so the entry holds a null player; a check that reads the player
// from each entry must allow for it.
void gmPlyTakeRing() { gmPlyReactRecord("gmPlyTakeRing", nullptr); }
// Points land in args[0] and the position in args[1] and args[2], still in FX32 units.
void gmPlyAddScore(GM_OBJ_WORK* player, int32_t points, FX32 x, FX32 y) {
    gmPlyReactRecord("gmPlyAddScore", player, points, x, y);
}
void gmPlyGiveShield(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyGiveShield", player); }
void gmPlyGiveInvincibility(GM_OBJ_WORK* player) {
    gmPlyReactRecord("gmPlyGiveInvincibility", player);
}
void gmPlyStartSpeedUp(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyStartSpeedUp", player); }
void gmPlyUntransformKeepMotion(GM_OBJ_WORK* player) {
    gmPlyReactRecord("gmPlyUntransformKeepMotion", player);
}
void gmPlyEndPowerUps(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyEndPowerUps", player); }
// The four box edges widen from 16 to 32 bits with their sign, so a left of -16 reads as -16 in
// args[0].
void gmPlyEnterCart(GM_OBJ_WORK* player, GM_OBJ_WORK* /*cart*/, int16_t left, int16_t top,
                    int16_t right, int16_t bottom) {
    gmPlyReactRecord("gmPlyEnterCart", player, left, top, right, bottom);
}
void gmPlyLeaveCart(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyLeaveCart", player); }
void gmPlyLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y, int32_t launchMotion) {
    gmPlyReactRecord("gmPlyLaunch", player, x, y, launchMotion);
}
void gmPlySetPushSpeed(GM_OBJ_WORK* player, int32_t h, int32_t v) {
    gmPlyReactRecord("gmPlySetPushSpeed", player, h, v);
}
void gmPlyCartSetPushSpeed(GM_OBJ_WORK* player, int32_t h, int32_t v) {
    gmPlyReactRecord("gmPlyCartSetPushSpeed", player, h, v);
}
// The holder is not logged, so a test can check the hang offset in args[0] but not which object
// took the player.
void gmPlyAttachToHolder(GM_OBJ_WORK* player, GM_OBJ_WORK* /*holder*/, FX32 hang) {
    gmPlyReactRecord("gmPlyAttachToHolder", player, hang);
}
// This call fills all six argument slots. A seventh value would need a longer args array and
// another recorder parameter.
void gmPlySpringLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y, int32_t stopFirst,
                       int32_t ctrlLock, int32_t cartTilt, int32_t cartFlag) {
    gmPlyReactRecord("gmPlySpringLaunch", player, x, y, stopFirst, ctrlLock, cartTilt, cartFlag);
}
void gmPlyUpBumperLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y) {
    gmPlyReactRecord("gmPlyUpBumperLaunch", player, x, y);
}
void gmPlySteamLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y, int32_t lock) {
    gmPlyReactRecord("gmPlySteamLaunch", player, x, y, lock);
}
void gmPlySeesawLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y) {
    gmPlyReactRecord("gmPlySeesawLaunch", player, x, y);
}
void gmPlyCannonShot(GM_OBJ_WORK* player, int32_t x, int32_t y) {
    gmPlyReactRecord("gmPlyCannonShot", player, x, y);
}
void gmPlyForceLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y) {
    gmPlyReactRecord("gmPlyForceLaunch", player, x, y);
}
void gmPlyCartSpringJump(GM_OBJ_WORK* player, int32_t y) {
    gmPlyReactRecord("gmPlyCartSpringJump", player, y);
}
// The arguments keep their order: h and v in args[0] and args[1], hold in args[2], keepAirAction
// in args[3] and noDragTime in args[4].
void gmPlyBounceOff(GM_OBJ_WORK* player, int32_t h, int32_t v, int32_t hold, int32_t keepAirAction,
                    int32_t noDragTime) {
    gmPlyReactRecord("gmPlyBounceOff", player, h, v, hold, keepAirAction, noDragTime);
}
void gmPlyFlipperShot(GM_OBJ_WORK* player, int32_t x, int32_t y, GM_OBJ_WORK* /*flipper*/) {
    gmPlyReactRecord("gmPlyFlipperShot", player, x, y);
}
// The time comes before the player in the signature, so it is args[0] and the speeds are args[1]
// and args[2], unlike gmPlyBounceOff, which has the speeds first.
void gmPlyFlipperRoll(int32_t noDragTime, GM_OBJ_WORK* player, int32_t h, int32_t v) {
    gmPlyReactRecord("gmPlyFlipperRoll", player, noDragTime, h, v);
}
void gmPlyCatapultShot(GM_OBJ_WORK* player, int32_t direction, int32_t vertical) {
    gmPlyReactRecord("gmPlyCatapultShot", player, direction, vertical);
}
void gmPlyHoldInCatapult(GM_OBJ_WORK* player, GM_OBJ_WORK* /*catapult*/) {
    gmPlyReactRecord("gmPlyHoldInCatapult", player);
}
void gmPlyEnterCannon(GM_OBJ_WORK* player, GM_OBJ_WORK* /*cannon*/) {
    gmPlyReactRecord("gmPlyEnterCannon", player);
}
void gmPlyDashPanelBoost(int32_t direction, GM_OBJ_WORK* player) {
    gmPlyReactRecord("gmPlyDashPanelBoost", player, direction);
}
void gmPlyEnterWaterSlider(GM_OBJ_WORK* player, GM_OBJ_WORK* /*slider*/) {
    gmPlyReactRecord("gmPlyEnterWaterSlider", player);
}
void gmPlyGrabRope(GM_OBJ_WORK* player, GM_OBJ_WORK* /*rope*/) {
    gmPlyReactRecord("gmPlyGrabRope", player);
}
// The handle comes first and the player second. Both have the same pointer type, so swapping them
// would still compile and would log the handle as the player.
void gmPlyGrabPulley(GM_OBJ_WORK* /*handle*/, GM_OBJ_WORK* player) {
    gmPlyReactRecord("gmPlyGrabPulley", player);
}
void gmPlyBreatheBubble(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyBreatheBubble", player); }
void gmPlyEnterSteamPipe(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyEnterSteamPipe", player); }
void gmPlyPipeExitLaunch(GM_OBJ_WORK* player, int32_t x) {
    gmPlyReactRecord("gmPlyPipeExitLaunch", player, x);
}
void gmPlyCatchByStopper(GM_OBJ_WORK* player, GM_OBJ_WORK* /*stopper*/) {
    gmPlyReactRecord("gmPlyCatchByStopper", player);
}
void gmPlyStopperRelease(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyStopperRelease", player); }
void gmPlyRideSeesaw(GM_OBJ_WORK* player, GM_OBJ_WORK* /*seesaw*/) {
    gmPlyReactRecord("gmPlyRideSeesaw", player);
}
// With the gear dropped, resetCamera is args[0].
void gmPlyRideGear(GM_OBJ_WORK* player, GM_OBJ_WORK* /*gear*/, int32_t resetCamera) {
    gmPlyReactRecord("gmPlyRideGear", player, resetCamera);
}
void gmPlyRideCardRoad(GM_OBJ_WORK* player, GM_OBJ_WORK* /*road*/) {
    gmPlyReactRecord("gmPlyRideCardRoad", player);
}
// The rock leads here, while gmPlyPushRock takes the player first; each logs the player whatever
// its place.
void gmPlyRideRollingRock(GM_OBJ_WORK* /*rock*/, GM_OBJ_WORK* player) {
    gmPlyReactRecord("gmPlyRideRollingRock", player);
}
void gmPlyPushRock(GM_OBJ_WORK* player, GM_OBJ_WORK* /*rock*/) {
    gmPlyReactRecord("gmPlyPushRock", player);
}
void gmPlyHoldInTank(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyHoldInTank", player); }
void gmPlyTankFloat(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyTankFloat", player); }
void gmPlyEnterGiantRing(GM_OBJ_WORK* player, FX32 x, FX32 y, FX32 z) {
    gmPlyReactRecord("gmPlyEnterGiantRing", player, x, y, z);
}
void gmPlyForceRoll(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyForceRoll", player); }
void gmPlyForceRollBrake(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyForceRollBrake", player); }
void gmPlyForceSpin(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyForceSpin", player); }
// The player and the gate stand between the two coordinates in the signature, but the log holds
// gateX, gateY and dirBits side by side in args[0] to args[2]. The cast keeps the bit pattern, so
// a set top bit reads as a negative number until it is cast back to uint32_t.
void gmPlyStartCorkscrew(FX32 gateX, GM_OBJ_WORK* player, GM_OBJ_WORK* /*gate*/, FX32 gateY,
                         uint32_t dirBits) {
    gmPlyReactRecord("gmPlyStartCorkscrew", player, gateX, gateY, static_cast<int32_t>(dirBits));
}
void gmPlyBoardCart(GM_OBJ_WORK* player, GM_OBJ_WORK* /*cart*/) {
    gmPlyReactRecord("gmPlyBoardCart", player);
}
void gmPlyStagger(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyStagger", player); }
void gmPlyHoldByBoss(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyHoldByBoss", player); }
void gmPlyEnterCutscene(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyEnterCutscene", player); }
// The one double with a result: it gives -1 whatever the two positions are and leaves no entry, so
// calls to it do not disturb the counts a test checks.
int32_t gmPlyBreathCountdown(FX32, FX32) { return -1; }
