// Stand-ins of the player's reactions to gimmicks: they record their calls.
#include "game/player/gm_player.h"

// Stands in for the player's gimmick reactions by logging calls instead of moving the player. Each
// reaction hands its own name, the player and its numeric arguments to gmPlyReactRecord, which
// appends them to this one shared log in call order. The log starts zeroed and nothing here clears
// it, so a caller that wants a fresh list has to reset it first.
GM_PLY_REACT_LOG gmPlyReactLog = {};

// Files the numbers in a0 to a5 in the order they are passed. A reaction with fewer than six
// numbers leaves the rest to default arguments, so an entry alone can't tell an omitted value from
// a passed one that equals the default; the name says how many slots count.
void gmPlyReactRecord(const char* name, GM_OBJ_WORK* player, int32_t a0, int32_t a1, int32_t a2,
                      int32_t a3, int32_t a4, int32_t a5) {
    // Both bounds matter: a negative count would index before the array. Calls past
    // GM_PLY_REACT_LOG_MAX are dropped, so a full log holds the earliest calls rather than the
    // latest.
    if (gmPlyReactLog.count >= 0 && gmPlyReactLog.count < GM_PLY_REACT_LOG_MAX)
        gmPlyReactLog.calls[gmPlyReactLog.count] =
            GM_PLY_REACT_CALL{name, player, {a0, a1, a2, a3, a4, a5}};
    // Dropped calls are counted too, so count may exceed the number of stored entries. A loop over
    // calls has to stop at the smaller of count and GM_PLY_REACT_LOG_MAX.
    ++gmPlyReactLog.count;
}

void gmPlySpringLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y, int32_t stopFirst,
                       int32_t ctrlLock, int32_t cartTilt, int32_t cartFlag) {
    gmPlyReactRecord("gmPlySpringLaunch", player, x, y, stopFirst, ctrlLock, cartTilt, cartFlag);
}
// The player comes second in this signature; the entry still holds it in the player field, with
// direction in a0.
void gmPlyDashPanelBoost(int32_t direction, GM_OBJ_WORK* player) {
    gmPlyReactRecord("gmPlyDashPanelBoost", player, direction);
}
void gmPlyGiveShield(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyGiveShield", player); }
void gmPlyGiveInvincibility(GM_OBJ_WORK* player) {
    gmPlyReactRecord("gmPlyGiveInvincibility", player);
}
void gmPlyStartSpeedUp(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyStartSpeedUp", player); }
void gmPlyAddRings(int32_t delta, GM_OBJ_WORK* player) {
    gmPlyReactRecord("gmPlyAddRings", player, delta);
}
void gmPlyEndPowerUps(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyEndPowerUps", player); }
void gmPlyLeaveCart(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyLeaveCart", player); }
void gmPlyEnterGiantRing(GM_OBJ_WORK* player, FX32 x, FX32 y, FX32 z) {
    gmPlyReactRecord("gmPlyEnterGiantRing", player, x, y, z);
}
void gmPlyForceSpin(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyForceSpin", player); }
void gmPlyBounceOff(GM_OBJ_WORK* player, int32_t h, int32_t v, int32_t hold, int32_t keepAirAction,
                    int32_t noDragTime) {
    gmPlyReactRecord("gmPlyBounceOff", player, h, v, hold, keepAirAction, noDragTime);
}
void gmPlyPushRock(GM_OBJ_WORK* player, GM_OBJ_WORK*) { gmPlyReactRecord("gmPlyPushRock", player); }
// The player is the second object here, unlike in gmPlyPushRock. The first object isn't recorded.
void gmPlyRideRollingRock(GM_OBJ_WORK*, GM_OBJ_WORK* player) {
    gmPlyReactRecord("gmPlyRideRollingRock", player);
}
void gmPlyForceRoll(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyForceRoll", player); }
void gmPlyForceRollBrake(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyForceRollBrake", player); }
void gmPlyForceLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y) {
    gmPlyReactRecord("gmPlyForceLaunch", player, x, y);
}
void gmPlyEnterWaterSlider(GM_OBJ_WORK* player, GM_OBJ_WORK*) {
    gmPlyReactRecord("gmPlyEnterWaterSlider", player);
}
void gmPlyBoardCart(GM_OBJ_WORK* player, GM_OBJ_WORK*) {
    gmPlyReactRecord("gmPlyBoardCart", player);
}
void gmPlyCartSpringJump(GM_OBJ_WORK* player, int32_t y) {
    gmPlyReactRecord("gmPlyCartSpringJump", player, y);
}
void gmPlyBreatheBubble(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyBreatheBubble", player); }
void gmPlyLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y, int32_t launchMotion) {
    gmPlyReactRecord("gmPlyLaunch", player, x, y, launchMotion);
}
void gmPlyUpBumperLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y) {
    gmPlyReactRecord("gmPlyUpBumperLaunch", player, x, y);
}
void gmPlyEnterSteamPipe(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyEnterSteamPipe", player); }
void gmPlySetPushSpeed(GM_OBJ_WORK* player, int32_t h, int32_t v) {
    gmPlyReactRecord("gmPlySetPushSpeed", player, h, v);
}
void gmPlyPipeExitLaunch(GM_OBJ_WORK* player, int32_t x) {
    gmPlyReactRecord("gmPlyPipeExitLaunch", player, x);
}
void gmPlySteamLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y, int32_t lock) {
    gmPlyReactRecord("gmPlySteamLaunch", player, x, y, lock);
}
void gmPlyAddScore(GM_OBJ_WORK* player, int32_t points, FX32 x, FX32 y) {
    gmPlyReactRecord("gmPlyAddScore", player, points, x, y);
}
// There is no player parameter, so the entry holds a null player; code that walks the log must not
// dereference that field unchecked.
void gmPlyTakeRing() { gmPlyReactRecord("gmPlyTakeRing", nullptr); }
void gmPlyRideCardRoad(GM_OBJ_WORK* player, GM_OBJ_WORK*) {
    gmPlyReactRecord("gmPlyRideCardRoad", player);
}
void gmPlyCatchByStopper(GM_OBJ_WORK* player, GM_OBJ_WORK*) {
    gmPlyReactRecord("gmPlyCatchByStopper", player);
}
void gmPlyStopperRelease(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyStopperRelease", player); }
void gmPlyFlipperShot(GM_OBJ_WORK* player, int32_t x, int32_t y, GM_OBJ_WORK*) {
    gmPlyReactRecord("gmPlyFlipperShot", player, x, y);
}
// The slots follow the signature with the player taken out: noDragTime in a0, h in a1, v in a2. In
// gmPlyBounceOff the argument of the same name lands in a4.
void gmPlyFlipperRoll(int32_t noDragTime, GM_OBJ_WORK* player, int32_t h, int32_t v) {
    gmPlyReactRecord("gmPlyFlipperRoll", player, noDragTime, h, v);
}
void gmPlyEnterCannon(GM_OBJ_WORK* player, GM_OBJ_WORK*) {
    gmPlyReactRecord("gmPlyEnterCannon", player);
}
void gmPlyCannonShot(GM_OBJ_WORK* player, int32_t x, int32_t y) {
    gmPlyReactRecord("gmPlyCannonShot", player, x, y);
}
void gmPlyHoldInCatapult(GM_OBJ_WORK* player, GM_OBJ_WORK*) {
    gmPlyReactRecord("gmPlyHoldInCatapult", player);
}
void gmPlyCatapultShot(GM_OBJ_WORK* player, int32_t rollDirection, int32_t vertical) {
    gmPlyReactRecord("gmPlyCatapultShot", player, rollDirection, vertical);
}
void gmPlyRideSeesaw(GM_OBJ_WORK* player, GM_OBJ_WORK*) {
    gmPlyReactRecord("gmPlyRideSeesaw", player);
}
void gmPlySeesawLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y) {
    gmPlyReactRecord("gmPlySeesawLaunch", player, x, y);
}
void gmPlyGrabRope(GM_OBJ_WORK* player, GM_OBJ_WORK*) { gmPlyReactRecord("gmPlyGrabRope", player); }
void gmPlyGrabPulley(GM_OBJ_WORK*, GM_OBJ_WORK* player) {
    gmPlyReactRecord("gmPlyGrabPulley", player);
}
// The two gate coordinates stand apart in the signature but fill a0 and a1, with dirBits in a2;
// the second object is left out. The cast keeps the bit pattern, so a set top bit reads back as a
// negative number.
void gmPlyStartCorkscrew(FX32 gateX, GM_OBJ_WORK* player, GM_OBJ_WORK*, FX32 gateY,
                         uint32_t dirBits) {
    gmPlyReactRecord("gmPlyStartCorkscrew", player, gateX, gateY, static_cast<int32_t>(dirBits));
}
