// Stand-ins of the player calls the gimmicks make: they record their calls.
#include "game/gimmick/gm_gmk_ply_calls.h"

#include "game/player/gm_player.h"

void gmPlyLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y, int32_t launchMotion) {
    gmPlyReactRecord("gmPlyLaunch", player, x, y, launchMotion);
}
void gmPlyUpBumperLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y) {
    gmPlyReactRecord("gmPlyUpBumperLaunch", player, x, y);
}
