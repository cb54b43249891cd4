// The third zone's floating tank (types 216, 217, 335): a tank the player
// rocks with the stick in a water room shut off by dark quads, the gate
// that drops behind the room, and the burst shell left when it breaks.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GM_GMK_DTANK_WORK {
    GM_GMK_WORK gmk;  // work1: the sloshing frame counter
    int32_t side;     // 1: the player came in at or right of the tank
    FX32 anchorX;     // the spawn x + 64 px
    FX32 anchorY;
    FX32 offsetX;  // the player's float point from the anchor
    FX32 offsetY;
    int32_t tilt;         // -5461 to 5461
    int32_t stickCount;   // frames beyond the stick's dead zone
    GM_OBJ_WORK* splash;  // the running zone effect 11, null none
};

// The room window around a tank anchor (draw coordinates, y up, px).
struct GM_GMK_DTANK_ROOM {
    int32_t left, bottom, top;
};
GM_GMK_DTANK_ROOM gmGmkDTankRoom(FX32 anchorX, FX32 anchorY);

GM_OBJ_WORK* gmGmkDTankCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkDTankGateCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkDTankBurstCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
// The tank's states (its state routine is one of these).
void gmGmkDTankWait(GM_OBJ_WORK* obj);
void gmGmkDTankFloat(GM_OBJ_WORK* obj);
void gmGmkDTankSlosh(GM_OBJ_WORK* obj);
void gmGmkDTankAfterBreak(GM_OBJ_WORK* obj);
void gmGmkDTankLeave(GM_OBJ_WORK* obj);
void gmGmkDTankDrained(GM_OBJ_WORK* obj);
void gmGmkDTankDraw(GM_OBJ_WORK* obj);
void gmGmkDTankBuild();
void gmGmkDTankRelease();
extern GM_GMK_FAMILY gmGmkDTankFamily;
