// Recording stand-ins of the player calls of the third zone's gimmicks.
#include "game/gimmick/gm_gmk_ply_calls.h"

#include "game/player/gm_player.h"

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
void gmPlyBubbleEffect(GM_OBJ_WORK* player) { gmPlyReactRecord("gmPlyBubbleEffect", player); }
