// Player calls the third zone's gimmicks make that the player does not offer
// yet: recording stand-ins in the player's order (player first), each
// writing what it was asked to gmPlyReactLog and changing nothing.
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
// Small breath bubbles at the player.
void gmPlyBubbleEffect(GM_OBJ_WORK* player);
