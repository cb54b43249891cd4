// Scroll-limit areas: invisible objects that shut the camera into a part of
// the map by moving the stage limits toward targets (set areas, types 132 and
// 332) and open it again by moving them back to the map's edges (release
// areas, types 177 and 333); and the direct set of the stage flow.
#pragma once

#include <cstdint>

#include "game/include/gm_ene_com_work.h"

struct GS_TASK_HEADER;

// A set area: the common work, then the four targets (whole pixels). Its side
// bits (0x1 left, 0x2 top, 0x4 right, 0x8 bottom) are the user word.
struct GM_GMK_SCROLL_AREA_WORK {
    GM_ENE_COM_WORK com;
    int32_t target[4];  // left, top, right, bottom
};
// A release area is the common work alone: side bits in the user word, the
// release step (pixels a frame) in work0, the frame count in work1.

// The set area moving the limits now, or null.
extern GM_GMK_SCROLL_AREA_WORK* gmGmkScrollAreaRegistered;

// The main camera's view edges in whole pixels (y down); all 0 without a
// camera.
struct GM_GMK_VIEW_EDGES {
    int32_t left, top, right, bottom;
};
GM_GMK_VIEW_EDGES gmGmkScrollViewEdges();
// The virtual screen is the wide one (1280 px): the areas that the goal and
// the capsule spawn take their wide sizes.
bool gmGmkScrollWide();

GM_OBJ_WORK* gmGmkScrollAreaCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkScrollFreeCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
// Sets the stage limits the record flags at once to the area the record
// gives at (x, y): no object, no transition.
void gmGmkScrollAreaApply(const GM_MAP_EVENT_REC* record, FX32 x, FX32 y);
// A set area (type 332) of the record's flags and parameters at (x, y).
GM_OBJ_WORK* gmGmkScrollAreaSpawnSet(const GM_MAP_EVENT_REC* record, FX32 x, FX32 y);
// A release area (type 333) of the sides given.
GM_OBJ_WORK* gmGmkScrollAreaSpawnFree(uint32_t sides);

void gmGmkScrollAreaWait(GM_OBJ_WORK* obj);
void gmGmkScrollAreaMove(GM_OBJ_WORK* obj);
void gmGmkScrollFreeWait(GM_OBJ_WORK* obj);
void gmGmkScrollFreeMove(GM_OBJ_WORK* obj);
void gmGmkScrollAreaOnRelease(GS_TASK_HEADER* header);
