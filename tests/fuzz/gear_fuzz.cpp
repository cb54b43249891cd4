// The gear archive (G_ZONE4/GMK/GMK_GEAR.KYB) on arbitrary bytes, stored and
// registered as the stage loader and the stage build do, then checked by the
// gears' build: when it keeps the archive, each tooth table and the disc's
// cells with their angles become a gear's collision block (turned, mirrored
// or neither), which the map probe and the cell reads measure over the whole
// block and around it. Nothing may be read outside the members.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/gimmick/gm_gmk_gear.h"
#include "game/include/gm_obj_coll_block.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_map_coll.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"
#include "tests/game/stage/stage_store.h"

namespace {

const GM_STAGE_ASSET_REC kGearRecord = {"G_ZONE4/GMK/GMK_GEAR.KYB", gmLoadModeHeap, nullptr,
                                        gmLoadStoreGimmickFile, 968};

// Member i's cells (and the disc's angles) as one gear's block, measured.
void measureBlock(uint8_t* cells, uint8_t* angles, uint32_t flags, uint16_t turn) {
    GM_OBJ_WORK owner{};
    owner.pos = GM_OBJ_VEC{1000 * 4096, 800 * 4096, 0};
    owner.dispFlags = flags & 0x3;
    owner.angle.z = turn;
    GM_OBJ_COLL_BLOCK block{};
    block.owner = &owner;
    block.width = GM_GMK_GEAR_BLOCK_PX;
    block.height = GM_GMK_GEAR_BLOCK_PX;
    block.left = -GM_GMK_GEAR_BLOCK_PX / 2;
    block.top = -GM_GMK_GEAR_BLOCK_PX / 2;
    block.flags = 0x18000020 | (flags & GM_BLOCK_TURNED);
    block.cells = cells;
    block.cellAngles = angles;
    gmMapRegisterObjectCollision(&block);
    gmMapCommitCollisionList();
    const int32_t x0 = 1000 - GM_GMK_GEAR_BLOCK_PX / 2 - 9, y0 = 800 - GM_GMK_GEAR_BLOCK_PX / 2 - 9;
    for (int32_t y = y0; y < y0 + GM_GMK_GEAR_BLOCK_PX + 18; y += 5) {
        for (int32_t x = x0; x < x0 + GM_GMK_GEAR_BLOCK_PX + 18; x += 3) {
            uint16_t angle = 0;
            int32_t attribute = 0;
            gmMapObjBlockReadHeight(&block, x, y, 0, &angle, &attribute);
            gmMapObjBlockReadWidth(&block, x, y, 0, &angle, &attribute);
            for (uint16_t dir = 0; dir < 4; ++dir) {
                GM_COLL_PROBE probe{x, y, &angle, &attribute, 0, dir};
                gmMapProbeObjBlock(&block, &probe);
            }
        }
    }
    gmMapCommitCollisionList();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kyHeapInit(32 << 20);
    kyDrawInit(0x10000, 0x10000, 0x10000);
    kyDrawListInit(0);
    objSystemInit(215, 383, 720.0f, 720.0f);
    gsGameStatus.stageId = 12;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int heldBefore = kyHeapGetAllocCount();
    std::memset(&gmStageFiles, 0, sizeof(gmStageFiles));
    if (!stageStoreFile(data, size, &kGearRecord, 0, gmLoadStoreGimmickFile)) {
        std::abort();
    }
    gmStageRegisterLoadedFiles();
    gmGmkGearBuild();
    const GM_GMK_GEAR_DATA& d = gmGmkGearData;
    if (d.built) {
        for (int i = 0; i <= 16; i += 2) {
            uint8_t* angles = i == 16 ? d.member[17] : nullptr;
            measureBlock(d.member[i], angles, 0, 0);
            measureBlock(d.member[i], angles, 0x3, 0x2345);
            measureBlock(d.member[i], angles, GM_BLOCK_TURNED | 0x1, 0xC000);
        }
    }
    gmGmkGearRelease();
    gmStageClearModelQueue();
    gmStageFreeStageFiles();
    kyDrawFreeAllNow();
    if (kyHeapGetAllocCount() != heldBefore) {
        std::abort();
    }
    return 0;
}
