// The torch of the third zone (type 296): once its record comes into view
// the player carries it on the body's node, with a flame of chained effects
// that leans against the player's speed and a glow in the ball motions.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

constexpr int GM_GMK_TORCH_LINKS = 3;

struct GM_GMK_TORCH_WORK {
    GM_GMK_WORK gmk;  // userFlags bit 0: the single-link flame is shown
    // The flame chain from the torch outward (each link the parent of the
    // next); links that die on their own are forgotten each frame.
    GM_OBJ_WORK* links[GM_GMK_TORCH_LINKS];
    GM_OBJ_WORK* glow;
};

// The lean of a flame link (ANGLE16, before its parent's angle is added)
// for a speed in FX32 pixels a frame: -4 x s degrees within +-15.
int32_t gmGmkTorchLean(FX32 speed);
// Whether a player motion hides the torch and its flame.
bool gmGmkTorchHidingMotion(int32_t motion);

GM_OBJ_WORK* gmGmkTorchCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkTorchBuild();
void gmGmkTorchRelease();
extern GM_GMK_FAMILY gmGmkTorchFamily;
