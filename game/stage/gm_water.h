// Water surface: the water level and the task "GM WATER SURFACE" of the water
// zone.
#pragma once

// At the play's start: no water; in the water zone the task is created.
void gmWaterSurfaceInit();
void gmWaterSurfaceKill();
// The water surface stops moving (the time-attack menu).
void gmWaterSurfaceStop();
