#include "game/system/gm_clear_demo.h"

// The act result comes with the act screens; until then none is shown.

void gmClearDemoCreate() {}
void gmClearDemoRetryMenuCreate() {}
void gmClearDemoKill() {}
void gmClearDemoLoadTextures() {}
int gmClearDemoTexturesReady() { return 1; }
