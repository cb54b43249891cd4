#include "game/stage/gm_stage_build.h"

#include "game/include/gs_game_status.h"
#include "game/system/flow/gm_clear_demo.h"
#include "game/system/flow/gm_cutscene.h"
#include "game/system/flow/gm_over.h"

// The stage build comes with the stage world; until then only the act
// screens' textures and the cut-scene stage's own models are built and
// released.

namespace {

constexpr uint16_t kStageCutscene = 29;

}  // namespace

void gmStageRegisterLoadedFiles() {}
void gmStageRegisterEnemyFiles() {}
void gmStageClearModelQueue() {}
int gmStageStepModelBuilds() { return 1; }
int gmStageStepModelReleases() { return 1; }

void gmStageBuildModels() {
    if (gsGameStatus.stageId == kStageCutscene) {
        gmCutsceneLoadModels();
        gmCutsceneLoadRocketModels();
    }
}
int gmStageStepBuilds() { return 1; }
void gmStageBeginStageRelease() {
    if (gsGameStatus.stageId == kStageCutscene) {
        gmCutsceneFreeModels();
        gmCutsceneFreeRocketModels();
    }
}
void gmStageBeginCommonRelease() {
    gmOverReleaseTextures();
    gmClearDemoReleaseTextures();
}
// In order, stopping at the first not done.
int gmStageStepCommonReleases() {
    return gmClearDemoFreeTextures() && gmOverFreeTextures() ? 1 : 0;
}
int gmStageStepZoneReleases() { return 1; }
GM_OBJ_MODEL* gmStageQueueModelBuild(void*, void*, uint32_t, uint32_t, void*) { return nullptr; }
void gmStageQueueModelRelease(GM_OBJ_MODEL*) {}
