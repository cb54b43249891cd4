// The steam vents of the fourth zone (types 218 up, 219 right, 220 down,
// 221 left): a jet that launches the player along it. A vent with a period
// alternates a quiet phase, which shakes and puffs in its last quarter,
// with a steam phase; one without blows all the time. A base piece and a
// dial showing the phase stand behind a periodic vent.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

// work0: frames since a continuous vent's last screen effect; work1: the
// shake step.
struct GM_GMK_PSTEAM_WORK {
    GM_GMK_WORK gmk;
    int32_t direction;  // 0 up, 1 right, 2 down, 3 left
    int16_t timer;      // the phase
    uint16_t launchAngle;
    int16_t power;   // 0 weak, 1 medium, 2 strong
    int16_t period;  // frames of the quiet phase; 0 continuous
    FX32 speed;
    uint16_t touch;  // bit 0 touched this frame, bit 1 the frame before too
    GM_OBJ_WORK* toucher;
    GM_OBJ_WORK* dial;
    GM_OBJ_WORK* steam;
    GM_OBJ_WORK* puffs[3];
    FX32 restX, restY;
};

// The base piece and the dial.
struct GM_GMK_PSTEAM_PART_WORK {
    GM_OBJ_WORK obj;
    GM_OBJ_MODEL model;
};

// A record's power from its flags bits 0-1.
int16_t gmGmkPSteamPower(uint16_t flags);

GM_OBJ_WORK* gmGmkPSteamCreateUp(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkPSteamCreateRight(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkPSteamCreateDown(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
GM_OBJ_WORK* gmGmkPSteamCreateLeft(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
void gmGmkPSteamBuild();
void gmGmkPSteamRelease();
extern GM_GMK_FAMILY gmGmkPSteamFamily;
