// Stand-ins of the player calls the gimmicks make: they record their calls.
#include "game/gimmick/gm_gmk_ply_calls.h"

#include "game/player/gm_player.h"

// Turns player calls into log entries: each function hands its own name, the player and its
// numeric arguments to gmPlyReactRecord and does nothing else. The player is neither read nor
// written here, so a caller finds his speed and state unchanged on return.
void gmPlyEnterWaterSlider(GM_OBJ_WORK* player, GM_OBJ_WORK*) {
    gmPlyReactRecord("gmPlyEnterWaterSlider", player);
}
// The cart is an unnamed parameter and does not reach the record, so an entry tells who boarded
// but not which cart.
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
