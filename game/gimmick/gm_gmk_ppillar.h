// The piston pillars' group flags: a group's pillars wait for their flag,
// which the rectangle triggers of type 286 switch on.
#pragma once

#include <cstdint>

constexpr int GM_GMK_PPILLAR_GROUPS = 16;
extern uint8_t gmGmkPPillarGroups[GM_GMK_PPILLAR_GROUPS];

// Switches the group (0-15; any other value does nothing) on.
void gmGmkPPillarSetGroup(int32_t group);
// All 16 groups off.
void gmGmkPPillarClearGroups();
