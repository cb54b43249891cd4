#include "game/stage/gm_eff.h"

// The effect sets come with the stage world; until then there is nothing to
// build or release.

void gmEffRequestCommonSetBuild() {}
int gmEffStepCommonSetBuild() { return 1; }
int gmEffStepZoneSetBuild() { return 1; }
int gmEffStepEnemySetBuild() { return 1; }
int gmEffStepBossCommonBuild() { return 1; }
int gmEffStepZoneSetRelease() { return 1; }
int gmEffStepBossFileSetBuild() { return 1; }
int gmEffStepBossFileSetRelease() { return 1; }
void gmEffResetBossFileSets() {}
