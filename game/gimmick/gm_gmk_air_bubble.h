// Air-bubble spots of the third zone (type 111): a bubbling spot on the
// floor that, under water and after its start delay, releases a large
// bubble at a fixed interval; the bubble sways up to the surface, and a
// player who touches it takes a breath.
#pragma once

#include <cstdint>

#include "game/include/gm_ene_com_work.h"
#include "game/include/gm_map_event_rec.h"

struct GM_HIT_RECT;

// The spot: work0 high half the interval (frames), low half the start delay
// (seconds); work1 the frame count.
GM_OBJ_WORK* gmGmkAirBubbleCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkAirBubbleCreatePlain(GM_MAP_EVENT_REC* record, FX32 x, FX32 y);
void gmGmkAirBubbleRestart(GM_OBJ_WORK* spot);
// Whether a play-field y lies at or below the water surface.
bool gmGmkAirBubbleUnderWater(FX32 y);

void gmGmkAirBubbleWait(GM_OBJ_WORK* spot);
void gmGmkAirBubbleEmit(GM_OBJ_WORK* spot);
void gmGmkAirBubbleSpotFx(GM_OBJ_WORK* fx);
// The bubble (an effect object): its rectangles, rise and sway.
void gmGmkAirBubbleSetup(GM_OBJ_WORK* bubble);
void gmGmkAirBubbleSwayLeft(GM_OBJ_WORK* bubble);
void gmGmkAirBubbleSwayRight(GM_OBJ_WORK* bubble);
void gmGmkAirBubblePop(GM_OBJ_WORK* bubble);
void gmGmkAirBubbleHit(GM_HIT_RECT* self, GM_HIT_RECT* other);
// The gulp effect flying to the player's mouth (work1 its frame count).
void gmGmkAirBubbleGulp(GM_OBJ_WORK* gulp);
