// Two invisible triggers: the corkscrew gate (type 160), which starts the
// player's corkscrew run when he runs through it on the ground fast enough
// in its direction, and the warp shift (type 260), which moves the player,
// the enemies, the effects, the scattered rings and the camera by a fixed
// offset in one frame, so that a stretch of the stage repeats unseen.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GM_GMK_WARP_SHIFT_WORK {
    GM_ENE_COM_WORK com;
    uint32_t request;  // bit 0: shift in the next state routine
};

GM_OBJ_WORK* gmGmkCorkscrewCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkCorkscrewOnTouch(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkCorkscrewMain(GM_OBJ_WORK* obj);

GM_OBJ_WORK* gmGmkWarpShiftCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkWarpShiftOnTouch(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkWarpShiftMain(GM_OBJ_WORK* obj);
// Moves the players, enemies, effect objects (and their live particles),
// scattered rings and the main camera by (dx, dy), then spawns what the new
// view covers.
void gmGmkWarpShiftApply(FX32 dx, FX32 dy);
