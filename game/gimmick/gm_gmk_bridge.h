// The plank bridges of the first zone (type 176): solid ground between two
// posts that sags under the player, deepest under him and toward the middle.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

// work0: the segment count (2 or 3, five planks each), userFlags: the sag x
// (the player's x while on the bridge), work1: the sag amount (0-16).
using GM_GMK_BRIDGE_WORK = GM_GMK_WORK;

// The block's top (pixels) for a sag amount and the sag x relative to the
// bridge's x.
int32_t gmGmkBridgeSagTop(int32_t segments, FX32 sagDx, int32_t amount);
// A plank's y offset (FX32) below the bridge: 6.5 px plus its share of the sag.
FX32 gmGmkBridgePlankY(int32_t segments, int32_t plank, FX32 sagDx, int32_t amount, int32_t top);

GM_OBJ_WORK* gmGmkBridgeCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkBridgeBuild();
void gmGmkBridgeRelease();
extern GM_GMK_FAMILY gmGmkBridgeFamily;
