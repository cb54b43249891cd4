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

// The target of side 0-3 (left, top, right, bottom) of an area record at
// (px, py) whole pixels: bytes 0 and 1 (signed) place the area from the
// position, bytes 2 and 3 give its size, all in 2-pixel units.
inline int32_t gmGmkScrollAreaTarget(const GM_MAP_EVENT_REC* record, int side, int32_t px,
                                     int32_t py) {
    const int32_t b0 = static_cast<int8_t>(record->param[0]);
    const int32_t b1 = static_cast<int8_t>(record->param[1]);
    switch (side) {
        case 0: return px + 2 * b0;
        case 1: return py + 2 * b1;
        case 2: return px + 2 * (b0 + record->param[2]);
        default: return py + 2 * (b1 + record->param[3]);
    }
}

GM_OBJ_WORK* gmGmkScrollAreaCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkScrollFreeCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
// Sets the stage limits the record flags at once to the area the record
// gives at (x, y): no object, no transition (in gm_gimmick.cpp, with the
// stage flow's other entries).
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
