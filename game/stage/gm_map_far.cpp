#include "game/stage/gm_map_far.h"

#include <cstring>

#include "game/stage/gm_stage_load.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"

// The far backgrounds come with the stage world; until then there is none,
// and only the far data the loader stores is kept and freed.

void gmMapFarCreate() {}
void gmMapFarRelease() {}
void gmMapFarClearObjects() {}

GM_MAP_FAR_WORK* gmMapFarWork = nullptr;
GM_MAP_FAR_DATA gmMapFarData = {};

void gmMapFarDataReset() { std::memset(&gmMapFarData, 0, sizeof(gmMapFarData)); }

void gmMapFarFreeData() {
    if (gmMapFarData.attached != nullptr)
        kyDrawFreeLater(gmMapFarData.attached, kyHeapFree);
    gmStageFreeHolderArchive(&gmMapFarData.archive, &gmMapFarData.archiveSize);
    std::memset(&gmMapFarData, 0, sizeof(gmMapFarData));
}

void gmMapFarBuildModels() {}
void gmMapFarReleaseModels() {}
