// Stage build and release: the model-set queue, the stage's build and
// release steps, the registration of the loaded files as object resources,
// and the boss-data rows of the final stage. Every step returns 1 when done.
#pragma once

#include <cstdint>

using GM_STAGE_PROC = void (*)();

constexpr int GM_BOSS_ROW_COUNT = 5;

// Register and release routines of the boss-data rows 0-4 (the bosses of
// stages 3, 7, 11, 15 and 16); an entry may be empty.
extern const GM_STAGE_PROC gmBossDataBuildTable[GM_BOSS_ROW_COUNT];
extern const GM_STAGE_PROC gmBossDataReleaseTable[GM_BOSS_ROW_COUNT];

// Enters the loaded files into the resource table (the queue is cleared first).
void gmStageRegisterLoadedFiles();
void gmStageRegisterEnemyFiles();
void gmStageClearModelQueue();
int gmStageStepModelBuilds();
int gmStageStepModelReleases();

void gmStageBuildModels();
int gmStageStepBuilds();
void gmStageBeginStageRelease();
void gmStageBeginCommonRelease();
int gmStageStepCommonReleases();
int gmStageStepZoneReleases();

struct GM_OBJ_MODEL;

// Queues the build of a model set from a model archive and its texture
// archive (at most 64 entries); the set's model records (zeroed, one per
// model of the archive), or null when none could be queued.
GM_OBJ_MODEL* gmStageQueueModelBuild(void* modelArchive, void* textureArchive, uint32_t optionA,
                                     uint32_t optionB, void* matMotion);
// Queues the release of a set the build queue made.
void gmStageQueueModelRelease(GM_OBJ_MODEL* models);
