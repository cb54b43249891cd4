#include "game/system/gm_start_demo.h"

// The title card comes with the act screens; until then none is shown.

void gmStartDemoCreate() {}
void gmStartDemoSetHold(int) {}
void gmStartDemoKill() {}
