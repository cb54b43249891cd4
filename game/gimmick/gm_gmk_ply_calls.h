// Player calls the gimmicks make whose player side is not built yet. Each
// stand-in records its call in gmPlyReactLog and changes nothing of the
// player.
#pragma once

#include <cstdint>

struct GM_OBJ_WORK;

// The slide state on a water chute (holder = the slider).
void gmPlyEnterWaterSlider(GM_OBJ_WORK* player, GM_OBJ_WORK* slider);
// The boarding state of the mine cart (holder = the cart).
void gmPlyBoardCart(GM_OBJ_WORK* player, GM_OBJ_WORK* cart);
// The jump out of a crashed cart with upward speed y.
void gmPlyCartSpringJump(GM_OBJ_WORK* player, int32_t y);
// The breathing state after an air bubble.
void gmPlyBreatheBubble(GM_OBJ_WORK* player);
// Throws the player with the speeds (FX32 pixels a frame), with or
// without its launch motion.
void gmPlyLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y, int32_t launchMotion);
// The up bumper's throw (FX32 pixels a frame).
void gmPlyUpBumperLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y);
// The steam pipes: the entrance takes the player, the mouth blows him
// along (FX32 pixels a frame), the exit throws him out.
void gmPlyEnterSteamPipe(GM_OBJ_WORK* player);
void gmPlySetPushSpeed(GM_OBJ_WORK* player, int32_t h, int32_t v);
void gmPlyPipeExitLaunch(GM_OBJ_WORK* player, int32_t x);
// The steam vent's launch (FX32 pixels a frame; the control lock FX32
// frames, 0 or less none).
void gmPlySteamLaunch(GM_OBJ_WORK* player, int32_t x, int32_t y, int32_t lock);
