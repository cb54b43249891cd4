// Invisible water-level triggers of the third zone (types 102-105 fire when
// the player passes through them in one direction; 106 sets the level at a
// play's start or restart near it): each moves the water surface to a new
// level over a set time.
#pragma once

#include <cstdint>

#include "game/include/gm_ene_com_work.h"
#include "game/include/gm_map_event_rec.h"

// What a record asks for: the target level (pixels, a signed sum kept in 16
// bits), the duration in seconds (the sum of i + 1 over flag bits 0-9), and
// the box (each side at least 34 px).
struct GM_GMK_WATER_LEVEL_PARAMS {
    uint16_t level;
    int32_t seconds;
    int32_t width;
    int32_t height;
};
GM_GMK_WATER_LEVEL_PARAMS gmGmkWaterLevelParams(const GM_MAP_EVENT_REC* record);

// Moves the surface toward level over seconds × 60 frames: only in the third
// zone while the water task exists.
void gmGmkWaterLevelApply(uint16_t level, int32_t seconds);

GM_OBJ_WORK* gmGmkWaterLevelCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkWaterLevelOnContact(GM_HIT_RECT* self, GM_HIT_RECT* other);
