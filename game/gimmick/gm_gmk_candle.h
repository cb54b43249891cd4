// The third zone's candles and light triggers (types 297, 300, 301, 312,
// 313): candlesticks that light on touch and weigh on a switch entry, glow
// areas that follow the entry's weight, light triggers, snuffers that mark
// the entry for one pass, and the light-level triggers of the stage light.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GM_GMK_CANDLE_WORK {
    GM_GMK_WORK gmk;
    GM_OBJ_WORK* flame;  // null while unlit
    int32_t id;          // switch entry
    FX32 burnTimer;      // frames left
    int32_t timer;       // the timer contribution t (16 bits unsigned)
    int32_t weight;      // the weight contribution w
    FX32 burnTime;       // 0: burns until snuffed
};

struct GM_GMK_GLOW_AREA_WORK {
    GM_ENE_COM_WORK com;
    int32_t id;
    int32_t width;  // px
    int32_t height;
    int32_t areaFlags;   // bit 0 lit, bit 1 always lit
    int32_t brightness;  // 0 to 32
};

GM_OBJ_WORK* gmGmkCandleStickCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkCandleGlowAreaCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkCandleTriggerCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkCandleContact(GM_HIT_RECT* self, GM_HIT_RECT* other);
void gmGmkCandleBuild();
void gmGmkCandleRelease();
extern GM_GMK_FAMILY gmGmkCandleFamily;
