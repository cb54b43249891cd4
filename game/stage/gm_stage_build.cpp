#include "game/stage/gm_stage_build.h"

// The stage build comes with the stage world; until then there is nothing to
// build or release.

void gmStageRegisterLoadedFiles() {}
void gmStageRegisterEnemyFiles() {}
void gmStageClearModelQueue() {}
int gmStageStepModelBuilds() { return 1; }
int gmStageStepModelReleases() { return 1; }

void gmStageBuildModels() {}
int gmStageStepBuilds() { return 1; }
void gmStageBeginStageRelease() {}
void gmStageBeginCommonRelease() {}
int gmStageStepCommonReleases() { return 1; }
int gmStageStepZoneReleases() { return 1; }
