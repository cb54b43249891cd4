#include "game/system/gm_over.h"

// The game-over screen comes with the act screens; until then none is shown.

void gmOverMgrCreate(int) {}
void gmOverMgrKill() {}
void gmOverLoadTextures() {}
int gmOverTexturesReady() { return 1; }
