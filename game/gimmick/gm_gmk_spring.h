// Springs (types 70-79, 100, 101): launch the player in one of eight
// directions with a strength from the record; may hide, wait for a switch
// or tilt the mine cart.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

// One row of the spring geometry, by type - 70 (type - 90 for 100, 101).
struct GM_GMK_SPRING_ROW {
    int16_t box[4];  // x0, y0, x1, y1 pixels, any order
    uint16_t angle;  // z
    int32_t model;
    int32_t idleMotion;
    int32_t bounceMotion;
    int8_t dirX;  // launch direction: -1, 0 or 1 on each axis
    int8_t dirY;
};
constexpr int GM_GMK_SPRING_ROWS = 12;
extern const GM_GMK_SPRING_ROW gmGmkSpringTable[GM_GMK_SPRING_ROWS];

// The row of a type, -1 for a type that is not a spring.
int32_t gmGmkSpringRowOf(uint32_t type);
// The launch speed of a type and record parameter 0: (x, y) per frame.
void gmGmkSpringLaunchVector(uint32_t type, uint8_t param0, int32_t* x, int32_t* y);
// The cart tilt of record parameter 3: (n - 1) x 0x4000 for 1-4, else -1.
int32_t gmGmkSpringCartTilt(uint8_t param3);

struct GM_GMK_SPRING_WORK {
    GM_GMK_WORK gmk;  // work0: the bounce motion, work1: the idle motion
    int32_t row;
};

GM_OBJ_WORK* gmGmkSpringCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkSpringBuild();
void gmGmkSpringRelease();
extern GM_GMK_FAMILY gmGmkSpringFamily;
