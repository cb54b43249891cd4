#include "game/stage/gm_water.h"

#include <cstring>

#include "game/include/gm_main_work.h"
#include "game/stage/gm_stage_load.h"

// The water surface comes with the stage world; until then no stage has
// water, and only the archive the loader stores is kept and freed.

void gmWaterSurfaceInit() { gmMainWork.waterLevel = 0xFFFF; }
void gmWaterSurfaceKill() {}
void gmWaterSurfaceStop() {}

namespace {
GM_WATER_MODEL_HOLDER holder = {};
}  // namespace

GM_WATER_MODEL_HOLDER* gmWaterModelHolder = nullptr;

void gmWaterModelHolderInit() {
    std::memset(&holder, 0, sizeof(holder));
    gmWaterModelHolder = &holder;
}

void gmWaterBuildStart() {}
int gmWaterBuildStep() { return 1; }
int gmWaterReleaseStep() { return 1; }

void gmWaterFreeModelArchive() {
    if (gmWaterModelHolder == nullptr)
        return;
    gmStageFreeHolderArchive(&gmWaterModelHolder->archive, &gmWaterModelHolder->archiveSize);
    gmWaterModelHolder = nullptr;
}
