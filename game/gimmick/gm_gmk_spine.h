// Spike rows (types 91-94 fixed, 97 and 98 retracting, with their layers
// 365 and 366) and the second zone's boss-arena needles (base 263, needle
// 367; 368 makes nothing), both from the common spike archives.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

// A spike kind by spawn type.
struct GM_GMK_SPINE_KIND {
    uint16_t type;
    uint16_t direction;  // 0 up, 1 left, 2 down, 3 right, 4 retracting up, 5 retracting down
    uint16_t width, height;
    int16_t left, top;
    int16_t hurtX0, hurtX1, hurtY0, hurtY1;
    uint16_t blockAngle;
    uint16_t modelAngle;
};
extern const GM_GMK_SPINE_KIND gmGmkSpineKinds[6];
const GM_GMK_SPINE_KIND* gmGmkSpineKindOf(uint16_t type);

// A layer's copies: offsets along the row and depths, pixels.
struct GM_GMK_SPINE_COPY {
    int16_t along;
    int16_t z;  // the third layer's depth (the others draw at their own)
};

// Move bits.
enum : uint32_t {
    GM_GMK_SPINE_BLOCK_STEP = 0x1,
    GM_GMK_SPINE_GROWING = 0x2,
    GM_GMK_SPINE_SHRINKING = 0x4,
};

struct GM_GMK_SPINE_WORK {
    GM_GMK_WORK gmk;
    int32_t moveCount;  // frames
    int32_t extended;   // 1 extended, 0 retracted
    int32_t blockStep;  // calls of the block step
    uint32_t moveBits;  // GM_GMK_SPINE_*
    uint16_t direction;
    uint16_t firstMove;  // 1 until the first move
};

struct GM_GMK_NEEDLE_WORK {
    GM_GMK_WORK gmk;
    FX32 baseHeight;  // y of the sunk needle
    int32_t count;    // frames within the state
};

GM_OBJ_WORK* gmGmkSpineCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSpineMoveCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSpinePartACreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSpinePartBCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkSpineFixed(GM_OBJ_WORK* obj);
void gmGmkSpineWait(GM_OBJ_WORK* obj);
void gmGmkSpineStartMove(GM_OBJ_WORK* obj);
void gmGmkSpineMove(GM_OBJ_WORK* obj);
void gmGmkSpineMoveEnd(GM_OBJ_WORK* obj);
void gmGmkSpineBlockStep(GM_OBJ_WORK* obj);
void gmGmkSpinePartAFollow(GM_OBJ_WORK* obj);
void gmGmkSpineDraw(GM_OBJ_WORK* obj);
void gmGmkSpinePartADraw(GM_OBJ_WORK* obj);
void gmGmkSpinePartBDraw(GM_OBJ_WORK* obj);
void gmGmkSpineBuild();
void gmGmkSpineRelease();

GM_OBJ_WORK* gmGmkNeedleBaseCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkNeedleCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkNeedleCreateNone(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkNeedleDown(GM_OBJ_WORK* obj);
void gmGmkNeedleRise(GM_OBJ_WORK* obj);
void gmGmkNeedleUp(GM_OBJ_WORK* obj);
void gmGmkNeedleSink(GM_OBJ_WORK* obj);
void gmGmkNeedleDraw(GM_OBJ_WORK* obj);
// The boss's calls: every needle (record type 367) rises unless it rises or
// is up already ("Boss2_06" each), or sinks unless it sinks or is down.
void gmGmkNeedleRaise();
void gmGmkNeedleLower();
void gmGmkNeedleBuild();
void gmGmkNeedleRelease();

extern GM_GMK_FAMILY gmGmkSpineFamily;
extern GM_GMK_FAMILY gmGmkNeedleFamily;
