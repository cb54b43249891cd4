// The conveyor belt of the fourth zone (type 133): a thin solid surface that
// carries whoever stands on it at a fixed speed, drawn as two turning end
// drums, an end cap and an upper and a lower strand whose texture scrolls.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"
#include "game/include/gm_eff_obj.h"

struct GM_GMK_BELT_CONV_WORK {
    GM_GMK_WORK gmk;    // the end drum (draw record 0)
    int32_t playerOn;   // 1 while the player stood on the belt in the last frame
    uint16_t reversed;  // 0x8000 reversed, else 0
    int16_t length;     // L, pixels
    int32_t turnStep;
    uint32_t turnTotal;  // wraps
    FX32 speed;          // v
    FX32 lengthOffset;   // +L, or -L reversed
    float u;             // texture scroll, within (-1, 1)
};

// A strand or the end cap: a child object with its own model record.
struct GM_GMK_BELT_CONV_AUX_WORK {
    GM_EFF_OBJ eff;
    GM_OBJ_MODEL model;
    uint16_t index;  // strands: 0 upper, 1 lower
};

// v from the record's flags (low four bits), FX32 pixels a frame.
FX32 gmGmkBeltConvSpeed(uint16_t flags);
// The drums' turn a frame: v x 65536 / 6 / 16, each truncated, in 64 bits.
int32_t gmGmkBeltConvTurnStep(FX32 v);
// The scroll after one frame at speed v, kept within (-1, 1).
float gmGmkBeltConvScroll(float u, FX32 v);

GM_OBJ_WORK* gmGmkBeltConvCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkBeltConvSetup(GM_OBJ_WORK* belt);
void gmGmkBeltConvMain(GM_OBJ_WORK* belt);
void gmGmkBeltConvDraw(GM_OBJ_WORK* belt);
void gmGmkBeltConvCapDraw(GM_OBJ_WORK* cap);
void gmGmkBeltConvStrandDraw(GM_OBJ_WORK* strand);
void gmGmkBeltConvBuild();
void gmGmkBeltConvRelease();
extern GM_GMK_FAMILY gmGmkBeltConvFamily;
