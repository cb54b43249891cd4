#include "game/stage/gm_fix.h"

// The HUD comes with the stage world; until then nothing is shown.

void gmFixMgrCreate() {}
void gmFixRelease() {}
void gmFixLoadTextures() {}
int gmFixTexturesReady() { return 1; }
void gmFixReleaseTextures() {}
int gmFixStepTextureRelease() { return 1; }
GM_FIX_WORK* gmFixGetWork() { return nullptr; }
