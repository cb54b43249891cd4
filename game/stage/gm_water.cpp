#include "game/stage/gm_water.h"

#include "game/include/gm_main_work.h"

// The water surface comes with the stage world; until then no stage has water.

void gmWaterSurfaceInit() { gmMainWork.waterLevel = 0xFFFF; }
void gmWaterSurfaceKill() {}
void gmWaterSurfaceStop() {}
