// Dash panels (types 107-110), which boost a player touching them on the
// ground, and the direction signs of the third zone (types 287-290).
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

GM_OBJ_WORK* gmGmkDashPCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkDSignCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkDashPBuild();
void gmGmkDashPRelease();
void gmGmkDSignBuild();
void gmGmkDSignRelease();
extern GM_GMK_FAMILY gmGmkDashPFamily;
extern GM_GMK_FAMILY gmGmkDSignFamily;
