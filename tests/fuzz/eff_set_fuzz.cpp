// An effect archive on arbitrary bytes, stored as the stage loader stores it
// (the common archive, or a zone's) and registered in its resource slot:
// the set's build fetches the shared and per-row texture archives and the
// particle models on the null device, effect objects of every row of the
// table play a few frames from the archive's effect data, and the set's
// release gives every slot back before the archive is freed.
#include <cstdint>
#include <cstdlib>

#include "game/include/gm_res_slot.h"
#include "game/stage/gm_eff.h"
#include "game/system/object/gm_obj_res.h"
#include "library/morwell/source/library/ky_particle.h"
#include "tests/fuzz/fuzz_stage_world.h"
#include "tests/game/stage/stage_store.h"

namespace {

const GM_STAGE_ASSET_REC kCommonRecord = {"G_COM/EFF/EFF_CMN.KYB", gmLoadModeHeap, nullptr,
                                          gmLoadStoreEffectArchive, GM_EFF_SLOT_COMMON_ARCHIVE};
const GM_STAGE_ASSET_REC kZoneRecord = {"EFF_ZONE.KYB", gmLoadModeHeap, nullptr,
                                        gmLoadStoreEffectArchive, GM_EFF_SLOT_ZONE_ARCHIVE};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzStageWorldInit(64 << 20);
    kyEffectInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int heldBefore = kyHeapGetAllocCount();
    // The last byte picks the set: the common one, or effect zone 0-5.
    const int32_t zone = size != 0 ? data[size - 1] % (GM_EFF_ZONE_COUNT + 1) - 1 : -1;
    fuzzStageBegin(0);
    objResTableCreate(GM_RES_SLOT_COUNT);
    if (!stageStoreFile(data, size, zone < 0 ? &kCommonRecord : &kZoneRecord, 0,
                        gmLoadStoreEffectArchive)) {
        std::abort();
    }
    gmStageRegisterLoadedFiles();
    if (zone < 0) {
        gmEffRequestCommonSetBuild();
        fuzzRunUntil(gmEffStepCommonSetBuild);
    } else {
        gmEffRequestZoneSetBuild(zone);
        fuzzRunUntil(gmEffStepZoneSetBuild);
    }
    const int32_t rows = zone < 0 ? GM_EFF_COMMON_ROWS : gmEffZoneTables[zone].count;
    for (int32_t row = 0; row < rows; ++row) {
        GM_OBJ_WORK* obj =
            zone < 0 ? gmEffCreate(row, nullptr) : gmEffCreateZoneEffect(row, nullptr, zone);
        if (obj != nullptr) {
            obj->pos = GM_OBJ_VEC{(200 + 4 * row) * 4096, 300 * 4096, 0};
        }
    }
    for (int i = 0; i < 6; ++i) {
        fuzzStageFrame();
    }
    // The objects go first (they give their references back), then the set,
    // while the object system and its resource table still live.
    objMarkAllDead();
    for (int i = 0; i < 4; ++i) {
        fuzzStageFrame();
    }
    kyEffectCollect();
    if (zone < 0) {
        gmEffRequestCommonSetRelease();
        fuzzRunUntil(gmEffStepCommonSetRelease);
    } else {
        gmEffRequestZoneSetRelease(zone);
        fuzzRunUntil(gmEffStepZoneSetRelease);
    }
    fuzzStageEnd();
    if (kyHeapGetAllocCount() != heldBefore) {
        std::abort();
    }
    return 0;
}
