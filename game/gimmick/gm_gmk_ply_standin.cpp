// Stand-ins of the player calls of the second zone's gimmicks: recorded.
#include "game/gimmick/gm_gmk_ply_standin.h"

#include "game/player/gm_player.h"

// Passes each call to gmPlyReactRecord under the function's own name; no score, ring count or
// player state changes here.
void gmPlyAddScore(GM_OBJ_WORK* player, int32_t points, FX32 x, FX32 y) {
    gmPlyReactRecord("gmPlyAddScore", player, points, x, y);
}
// There is no player argument, so the entry carries null in the player's place.
void gmPlyTakeRing() { gmPlyReactRecord("gmPlyTakeRing", nullptr); }
void gmPlyRideCardRoad(GM_OBJ_WORK* player, GM_OBJ_WORK*) {
    gmPlyReactRecord("gmPlyRideCardRoad", player);
}
void gmPlyCatchByStopper(GM_OBJ_WORK* player, GM_OBJ_WORK*) {
    gmPlyReactRecord("gmPlyCatchByStopper", player);
}
void gmPlyStopperRelease(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyStopperRelease", player); }
