// The far-background archive on arbitrary bytes, stored as the stage loader
// stores it, its model sets built on the null device, and the far objects
// of a stage of each zone kind set up (their models, node and material
// motions come from the archive's members) and run through a few frames
// with the far camera before everything is released and freed again.
#include <cstdint>
#include <cstdlib>

#include "game/stage/gm_camera.h"
#include "game/stage/gm_map_far.h"
#include "tests/fuzz/fuzz_stage_world.h"
#include "tests/game/stage/stage_store.h"

namespace {

const GM_STAGE_ASSET_REC kFarRecord = {"MAPFAR.KYB", gmLoadModeHeap, nullptr, gmLoadStoreMapFar,
                                       -1};
// A stage of each zone kind, and the two with a set-up of their own.
constexpr uint16_t kStages[] = {0, 3, 4, 7, 8, 12, 16, 21, 29};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzStageWorldInit(48 << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int heldBefore = kyHeapGetAllocCount();
    fuzzStageBegin(kStages[size != 0 ? data[size - 1] % 9 : 0]);
    if (!stageStoreFile(data, size, &kFarRecord, 6, gmLoadStoreMapFar)) {
        std::abort();
    }
    gmMapFarBuildModels();
    fuzzRunUntil(gmStageStepModelBuilds);
    gmMapFarCreate();
    gmCamInitStageCameras();
    for (int i = 0; i < 4; ++i) {
        fuzzStageFrame();
    }
    gmMapFarClearObjects();
    gmMapFarRelease();
    objCameraKill();
    objKillAll();
    for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i) {
        fuzzStageFrame();
    }
    gmMapFarReleaseModels();
    fuzzStageEnd();
    if (kyHeapGetAllocCount() != heldBefore) {
        std::abort();
    }
    return 0;
}
