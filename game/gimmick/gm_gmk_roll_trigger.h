// Invisible map objects without models: the forced-roll rectangles (types
// 185 start, 186 end) that put the player into and out of the forced roll,
// and the timing markers (293, 294) that count frames into a timing counter
// of the decoration holder once their place comes into view.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

// 1 when the player's position lies inside the rectangle kept in the
// object's third box corners, bounds included.
int32_t gmGmkRollTriggerIsInside(GM_OBJ_WORK* rect, GM_OBJ_WORK* player);
GM_OBJ_WORK* gmGmkRollTriggerCreateStart(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkRollTriggerCreateEnd(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);

// A marker counts up to this many frames, once per play.
constexpr int32_t GM_GMK_ONCE_MARKER_FRAMES = 510;
GM_OBJ_WORK* gmGmkOnceMarkerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
// Makes an existing map object a timing marker.
void gmGmkOnceMarkerInit(GM_OBJ_WORK* obj);
// A bare map object (first two boxes inactive, no state).
GM_OBJ_WORK* gmGmkOnceMarkerCreatePlain(GM_MAP_EVENT_REC* record, FX32 x, FX32 y);
