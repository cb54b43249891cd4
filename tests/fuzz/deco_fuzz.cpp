// The decoration archive on arbitrary bytes, stored as the stage loader
// stores it and built into its model sets on the null device, in a stage of
// each zone kind: then one decoration of every type is made, runs and draws
// a few frames with the holder (its motions, material motions and glows are
// read from the archive), and everything is released and freed again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/stage/gm_deco.h"
#include "game/stage/gm_evt.h"
#include "tests/fuzz/fuzz_stage_world.h"
#include "tests/game/stage/stage_store.h"

namespace {

const GM_STAGE_ASSET_REC kDecoRecord = {"DECO.KYB", gmLoadModeHeap, nullptr, gmLoadStoreDeco, -1};
// A stage of each zone kind with decorations.
constexpr uint16_t kStages[] = {0, 5, 8, 12, 16};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzStageWorldInit(48 << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int heldBefore = kyHeapGetAllocCount();
    fuzzStageBegin(kStages[size != 0 ? data[size - 1] % 5 : 0]);
    gmObjSys.worldScale = GM_OBJ_VEC{0x3333, 0x3333, 0x3333};
    if (!stageStoreFile(data, size, &kDecoRecord, 0, gmLoadStoreDeco)) {
        std::abort();
    }
    gmDecoBuildModels();
    fuzzRunUntil(gmStageStepModelBuilds);
    gmDecoInitHolder();
    gmDecoPostCreate();
    std::vector<GM_MAP_DECO_REC> records(GM_DECO_TYPE_COUNT);
    for (uint16_t type = 0; type < GM_DECO_TYPE_COUNT; ++type) {
        records[type] = GM_MAP_DECO_REC{1, 1, type};
        if (GM_DECO_CREATOR c = gmDecoCreatorTable[type]) {
            c(&records[type], (100 + 8 * type) * 4096, 300 * 4096, 0);
        }
    }
    for (int i = 0; i < 4; ++i) {
        fuzzStageFrame();
    }
    objKillAll();
    for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i) {
        fuzzStageFrame();
    }
    gmDecoPostRelease();
    gmDecoReleaseModels();
    fuzzStageEnd();
    gmDecoReleaseCopiesNow();
    if (kyHeapGetAllocCount() != heldBefore) {
        std::abort();
    }
    return 0;
}
