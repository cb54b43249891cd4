#include "game/stage/gm_stage_load.h"

// The stage loader comes with the stage world; until then a stage has no
// files and a load finishes at once.

namespace {
int loaderStatus = GM_LOAD_NONE;
}

void gmLoadCreate(int32_t, uint16_t, const uint16_t*) { loaderStatus = GM_LOAD_FINISHED; }
void gmLoadBbCreate(int32_t) { loaderStatus = GM_LOAD_FINISHED; }
void gmLoadKill() { loaderStatus = GM_LOAD_NONE; }
int gmLoadGetStatus() { return loaderStatus; }

void gmStageFreeCommonFiles() {}
void gmStageFreeStageFiles() {}
void gmStageFreeEnemyFiles() {}

GM_STAGE_FILES gmStageFiles = {};
