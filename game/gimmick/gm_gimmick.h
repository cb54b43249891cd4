// Gimmicks: the extra lights of the first and fourth zones and the stage
// tables that a retry clears.
#pragma once

void gmGmkBreakLandSetLights();
void gmGmkGearSetLight();
void gmGmkSpineSetLight();

// Clears the card-turn manager's tables and counters.
void gmGmkTpTurnReset();
// The switch table: all 64 entries zero.
void gmGmkSwitchClearTable();
// The piston pillars' 15 group flags.
void gmGmkPPillarClearGroups();
// The fuse table of the dynamite (stage 9).
void gmGmkDynamiteClearTable();
