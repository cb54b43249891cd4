// Water chutes of the third zone (types 115-122): a player who touches one
// on the ground slides along it at 15 px a frame, tilted forward, with one
// spray effect, one looping cue and pad pulses shared by every chute.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GS_SE_PLAYER;

struct GM_GMK_WATER_SLIDER_WORK {
    GM_GMK_WORK gmk;      // work0: kind, work1: slide speed
    GM_OBJ_WORK* held;    // the sliding player, forgotten when it leaves the slide
    GM_OBJ_MODEL second;  // the water running over the chute
};

// The piece (1-3) of a chute type, 0 for the types that make nothing.
int32_t gmGmkWaterSliderPiece(uint16_t type);

GM_OBJ_WORK* gmGmkWaterSliderCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkWaterSliderOnContact(GM_HIT_RECT* self, GM_HIT_RECT* other);
// The spray on the player and the cue, when not running yet, and the pulse
// (the player's slide state calls it too).
void gmGmkWaterSliderStartFx(GM_OBJ_WORK* player);
void gmGmkWaterSliderBuild();
void gmGmkWaterSliderRelease();
extern GM_GMK_FAMILY gmGmkWaterSliderFamily;
// What the water decorations share with the chutes: record n of the set
// (null while it is not built, or beyond it; no line), and the archives of
// the node and material motion slots (null while not loaded).
const GM_OBJ_MODEL* gmGmkWaterSliderSetEntry(int32_t n);
void* gmGmkWaterSliderMotionArchive();
void* gmGmkWaterSliderMatMotionArchive();
// The shared spray and its sound record (null when no slide runs).
extern GM_OBJ_WORK* gmGmkWaterSliderSpray;
extern GS_SE_PLAYER* gmGmkWaterSliderSe;
