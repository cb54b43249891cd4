// Breakable ground of the first zone (types 125 and 124, mirrored): a ledge
// that shakes for 45 frames once the player stands wholly on it, then
// crumbles away; and the first zone's two extra stage lights.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

// The light slots of the first zone's two extra directional lights.
constexpr int GM_GMK_BLAND_LIGHT_SLOTS[2] = {4, 5};

extern const int8_t gmGmkBLandShake[4];

struct GM_GMK_BLAND_WORK {
    GM_GMK_WORK gmk;
    int32_t countdown;  // frames
    int32_t shake;      // 0-3
    int16_t facing;     // 0 (type 125) or 0x8000 (type 124)
    FX32 spanLow;       // trigger span from the object's x
    FX32 spanHigh;
};

GM_OBJ_WORK* gmGmkBLandCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, uint16_t facing);
GM_OBJ_WORK* gmGmkBLandCreateForward(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkBLandCreateReversed(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkBLandMain(GM_OBJ_WORK* obj);
void gmGmkBLandCrumble(GM_OBJ_WORK* obj);
void gmGmkBLandFallMain(GM_OBJ_WORK* obj);
void gmGmkBLandBuild();
void gmGmkBLandRelease();

extern GM_GMK_FAMILY gmGmkBLandFamily;
