// The water surface's model archive on arbitrary bytes, stored as the stage
// loader stores it in the water zone's act, its strips, their material
// motions and the two distortion textures built on the null device (the
// textures are made from its members 4 and 5 by draw requests), the surface
// run through a few frames, then released and freed again.
#include <cstdint>
#include <cstdlib>

#include "game/stage/gm_camera.h"
#include "game/stage/gm_water.h"
#include "tests/fuzz/fuzz_stage_world.h"
#include "tests/game/stage/stage_store.h"

namespace {

const GM_STAGE_ASSET_REC kWaterRecord = {"GMK_WATER_SF_MDL.KYB", gmLoadModeHeap, nullptr,
                                         gmLoadStoreWaterModel, -1};
constexpr uint16_t kWaterStage = 8;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzStageWorldInit(48 << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int heldBefore = kyHeapGetAllocCount();
    fuzzStageBegin(kWaterStage);
    if (!stageStoreFile(data, size, &kWaterRecord, 0, gmLoadStoreWaterModel)) {
        std::abort();
    }
    gmWaterBuildStart();
    fuzzRunUntil(gmWaterBuildStep);
    gmCamInitStageCameras();
    gmWaterSurfaceInit();
    gmWaterSurfaceSetLevel(4, 300);
    for (int i = 0; i < 6; ++i) {
        fuzzStageFrame();
    }
    gmWaterSurfaceKill();
    objCameraKill();
    objKillAll();
    for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i) {
        fuzzStageFrame();
    }
    if (!fuzzRunUntil(gmWaterReleaseStep)) {
        std::abort();
    }
    gmWaterFreeModelArchive();
    fuzzStageEnd();
    if (kyHeapGetAllocCount() != heldBefore) {
        std::abort();
    }
    return 0;
}
