// The piston pillars of the fourth zone (types 284 push up, 285 down): a
// tall solid pillar that waits for its group's flag, which the rectangle
// triggers of type 286 switch on, then drives until it meets terrain or
// has travelled its distance. A head runs on a little past it and springs
// back; a rod stretches between them.
#pragma once

#include <cstdint>

#include "game/gimmick/gm_gmk_frame.h"

constexpr int GM_GMK_PPILLAR_GROUPS = 16;
extern uint8_t gmGmkPPillarGroups[GM_GMK_PPILLAR_GROUPS];

// Switches the group (0-15; any other value does nothing) on.
void gmGmkPPillarSetGroup(int32_t group);
// All 16 groups off.
void gmGmkPPillarClearGroups();

// userFlags bit 0: stopped; work0: the head's y (written by the head, read
// by the rod).
struct GM_GMK_PPILLAR_WORK {
    GM_GMK_WORK gmk;
    FX32 speed;
};

// The head and the rod: child objects of the pillar. The head's userFlags:
// 0 while its return accelerates, 1 once it slows.
struct GM_GMK_PPILLAR_PART_WORK {
    GM_OBJ_WORK obj;
    GM_OBJ_MODEL model;
    FX32 savedSpeed;  // the head's: the pillar's last speed
};

// A record's speed: |byte 1 x 1024|, 0 giving 4096.
FX32 gmGmkPPillarSpeed(uint8_t byte1);

GM_OBJ_WORK* gmGmkPPillarCreate(GM_MAP_EVENT_REC* record, FX32 x, FX32 y, int32_t extra);
// Queues the set and clears the group flags.
void gmGmkPPillarBuild();
void gmGmkPPillarRelease();
extern GM_GMK_FAMILY gmGmkPPillarFamily;
