// What the decorations read of the player effects: the per-frame trail mark,
// the trail block count, the post effect's glow level and the screen-effect
// request. The player effects fill them (least bodies until then).
#pragma once

#include <cstdint>

// 1 once trail group 2 was drawn this frame; the draw sets it.
int32_t gmPlyEfTrailDrawnThisFrame();
void gmPlyEfSetTrailDrawn();
// Trail blocks in use (the refracting decorations draw the trails only at 0).
int32_t gmPlyEfTrailBlockCount();
// The post effect's glow level; above 255 no glow.
int32_t gmPlyPostEfGlowLevel();

// The parameters of a screen effect request.
struct GM_PLY_SCREEN_EFFECT_PARAM {
    float x, y, z;  // pixels, y up
    float size;
    float strength;
};
// Asks the player effects for screen effect preset n.
void gmPlyRequestScreenEffect(int32_t preset, const GM_PLY_SCREEN_EFFECT_PARAM& param);
