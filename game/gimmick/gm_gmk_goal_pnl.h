// The goal panel that ends an act when the player runs past it, and the giant
// ring beside it (or placed in the map) through which a player holding 50
// rings enters the act's special stage.
#pragma once

#include "game/gimmick/gm_gmk_frame.h"

extern GM_GMK_FAMILY gmGmkGoalPnlFamily;
extern GM_GMK_FAMILY gmGmkSsRingFamily;

// The panel's sparkle while the sequence runs, or null.
extern GM_OBJ_WORK* gmGmkGoalPnlSparkle;

GM_OBJ_WORK* gmGmkGoalPnlCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkSsRingCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
// A giant ring at (x, y).
GM_OBJ_WORK* gmGmkSsRingSpawn(FX32 x, FX32 y);
// Eases the main camera toward the panel: an eighth of the way in x (never
// right of the panel), a thirty-second in y.
void gmGmkGoalPnlCamera(GM_OBJ_WORK* panel);
// Stops the sparkle and forgets it.
void gmGmkGoalPnlStopFx();

void gmGmkGoalPnlBuild();
void gmGmkGoalPnlRelease();
void gmGmkSsRingBuild();
void gmGmkSsRingRelease();
