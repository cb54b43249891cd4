// The pulleys of the first zone (types 86-90, 95): a handle hanging from a
// rail that the player grabs and rides, pushing it with the stick or let
// downhill on a sloped rail, thrown off into a jump at either end; its
// wheel, sparks and cue; and the line's fixed pieces.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

struct GS_SE_PLAYER;

// work1: the re-grab delay (frames); userFlags 0x8000: the slow flag; the
// speed is vel.x; the hang tilt is the third hang angle the player reads;
// attachObj: the riding player.
struct GM_GMK_PULLEY_WORK {
    GM_GMK_WORK gmk;
    GS_SE_PLAYER* se;     // holds the "Pulley" cue, or null
    GM_OBJ_WORK* sparks;  // forgotten once dead
    FX32 baseY;           // the handle's y at its spawn point
};
constexpr uint32_t GM_GMK_PULLEY_SLOW = 0x8000;

// The rail's ends for a record at spawn x s.
void gmGmkPulleyRail(const GM_MAP_EVENT_REC* record, FX32 s, FX32* a, FX32* b);
// The throw off a rail end with the handle's speed v.
void gmGmkPulleyThrow(GM_OBJ_WORK* player, FX32 v);

GM_OBJ_WORK* gmGmkPulleyCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkPulleyPartCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkPulleyBuild();
void gmGmkPulleyRelease();
extern GM_GMK_FAMILY gmGmkPulleyFamily;
