// The card block, which takes three homing attacks and then spawns a card
// road; the card road, an animated model that carries the player along one
// of four paths through its captured node 11 and then folds away.
#pragma once

#include <cstdint>

#include "game/enemy/gm_snm.h"
#include "game/gimmick/gm_gmk_frame.h"

struct GS_SE_PLAYER;

constexpr int32_t GM_TRUMP_ROAD_NODE = 11;
constexpr uint32_t GM_TRUMP_ROAD_ITEMS = 12;

struct GM_TRUMP_ROAD_WORK {
    GM_GMK_WORK gmk;    // the block's work0: a hit was requested
    GM_SNM_WORK snm;    // the road's node capture
    GS_SE_PLAYER* se;   // the road's looping cue
    uint16_t hitsLeft;  // the block's
    uint16_t folding;   // the road's path motion has ended
};

GM_OBJ_WORK* gmGmkTrumpRoadBlockCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkTrumpRoadCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
// The player's card-road state, each frame: places the player at the road's
// node 11; 0 (nothing done) without a road or once its path has ended.
int gmGmkTrumpRoadAttachPlayer(GM_OBJ_WORK* player);
void gmGmkTrumpRoadBuild();
void gmGmkTrumpRoadRelease();
extern GM_GMK_FAMILY gmGmkTrumpRoadFamily;
