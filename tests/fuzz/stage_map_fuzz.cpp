// A stage's map archive (or its "_ATTR" tables) on arbitrary bytes, handed
// to the stage loader's store routine as a finished read, with the sample
// act's other file beside it: the collision set-up, the drawn block maps and
// their reference bytes are checked, then every cell reader and the probes
// walk the collision over the map and around it, the draw walks run around
// cameras inside and far outside the map (wrapped and clamped), and the map
// task sets up its layers. Nothing may be read outside the files.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/include/gm_main_work.h"
#include "game/include/gm_map_coll_info.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_map.h"
#include "game/stage/gm_map_coll.h"
#include "game/stage/gm_stage_asset.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_task.h"
#include "tests/game/stage/stage_store.h"
#include "tools/datakit/dk_coll.h"
#include "tools/datakit/dk_map.h"

namespace {

DkBytes gMap, gAttr;
uint32_t gPlaced = 0;

// A placement must name a cell of the map walked.
const GM_MAP_DRAWN_MAP* gWalked = nullptr;
void place(void*, int32_t model, int32_t column, int32_t row, uint16_t, float, float, float) {
    if (model <= 0 || model >= gmMapBlockModels.next || column < 0 || row < 0 ||
        column >= gWalked->width || row >= gWalked->height) {
        std::abort();
    }
    ++gPlaced;
}

void walk(const GM_MAP_DRAWN_MAP& map, const GM_MAP_DRAWN_MAP* same) {
    if (map.cells == nullptr) {
        return;
    }
    gWalked = &map;
    const GM_MAP_DRAW_SINK sink{place, nullptr};
    const int32_t w = map.width * 64, h = map.height * 64;
    const int32_t xs[] = {-5 * w - 700, -w - 64, -300, 0, 100, w / 2, w - 1, w + 200, 4 * w + 999};
    const int32_t ys[] = {-h - 64, 0, h / 2, h - 1, h + 500};
    for (int32_t x : xs) {
        for (int32_t y : ys) {
            gmMapDrawBlockRange(map, x, y, 128.0f, same, sink);
            gmMapDrawLayer(map, x, y, -256.0f, true, sink);
            gmMapDrawLayer(map, x, y, -256.0f, false, sink);
        }
    }
}

void probeEverywhere() {
    const GM_MAP_COLL_INFO& c = gmMainWork.mapColl;
    const int32_t w = c.pixelWidth, h = c.pixelHeight;
    const int32_t stepX = w > 0 ? (w / 40 > 7 ? w / 40 : 7) : 61;
    const int32_t stepY = h > 0 ? (h / 30 > 7 ? h / 30 : 7) : 47;
    for (int32_t y = -80; y < h + 80; y += stepY) {
        for (int32_t x = -80; x < w + 80; x += stepX) {
            for (int32_t layer = 0; layer < 2; ++layer) {
                gmMapGetCellHeight(layer, y, x);
                gmMapGetCellWidth(layer, y, x);
                gmMapGetCellAngle(layer, y, x);
                gmMapGetCellAttribute(layer, y, x);
            }
            for (uint16_t dir = 0; dir < 4; ++dir) {
                uint16_t angle = 0;
                int32_t attribute = 0;
                GM_COLL_PROBE probe{x,
                                    y,
                                    &angle,
                                    &attribute,
                                    static_cast<uint16_t>((x & 1) | ((y & 2) ? 0x40 : 0)),
                                    dir};
                gmMapProbeTerrain(&probe);
                gmMapProbeTerrainShort(&probe);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gMap = dkSampleActMapArchive();
    gAttr = dkSampleActAttrArchive();
    kyHeapInit(64 << 20);
    kyDrawInit(0x10000, 0x10000, 0x10000);
    kyDrawListInit(0);
    kyTaskListCreate(64, 8);
    objSystemInit(215, 383, 720.0f, 720.0f);
    gsGameStatus.screenW = 1280.0f;
    gsGameStatus.screenH = 720.0f;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The tables have three members, a map archive nine or more: the input
    // takes the place its member count gives, the sample's file the other.
    uint32_t members = 0;
    if (size >= 8) {
        std::memcpy(&members, data + 4, 4);
    }
    const bool isAttr = members <= 3;
    const int heldBefore = kyHeapGetAllocCount();
    gsGameStatus.stageId = size != 0 ? static_cast<uint16_t>(data[size - 1] % 30) : 0;
    std::memset(&gmStageFiles, 0, sizeof(gmStageFiles));
    std::memset(&gmMainWork, 0, sizeof(gmMainWork));
    const GM_STAGE_ASSET_LIST& list = gmStageAssetMap[0];
    const uint8_t* map = isAttr ? gMap.data() : data;
    const size_t mapSize = isAttr ? gMap.size() : size;
    const uint8_t* attr = isAttr ? data : gAttr.data();
    const size_t attrSize = isAttr ? size : gAttr.size();
    if (!stageStoreFile(map, mapSize, &list.records[0], 0, gmLoadStoreMapFile) ||
        !stageStoreFile(attr, attrSize, &list.records[3], 3, gmLoadStoreMapFile)) {
        std::abort();
    }

    gmMapSetupBlockData();
    gmMapBlockModels = GM_MAP_BLOCK_MODELS{};
    gmMapBlockModels.next = GM_MAP_BLOCK_MODEL_MAX;
    gmMapMainCreate();
    probeEverywhere();
    const GM_MAP_BLOCK_DATA& d = gmMapBlockData;
    for (int wide = 0; wide < 2; ++wide) {
        if (wide) {
            gmMapWideSpanOn();
        }
        walk(d.front, nullptr);
        walk(d.back, &d.front);
        for (const GM_MAP_DRAWN_MAP& layer : d.layers) {
            walk(layer, nullptr);
        }
    }
    // The layer cameras of every slot, with the map's ratios and without.
    const ZUS_VECTOR in[] = {{-1.0e6f, 1.0e6f, 0.0f}, {0.0f, 0.0f, 0.0f}, {500.0f, -300.0f, 9.0f}};
    for (int ratios = 0; ratios < 2; ++ratios) {
        if (ratios) {
            gmMapSetLayerScrollRatios();
        }
        for (const ZUS_VECTOR& v : in) {
            for (int slot = 0; slot <= 5; ++slot) {
                ZUS_VECTOR pos, target;
                gmMapLayerCameraPosition(&v, &v, &pos, &target, slot);
            }
        }
    }

    gmMapKill();
    KY_TASK_LIST* tasks = kyTaskGetMainList();
    kyTaskKillByGroup(tasks, 0, 0, 2);
    kyTaskListRun(tasks);
    kyTaskListReset(tasks);
    gmMapCollInfo = nullptr;
    gmMapBlockModels = GM_MAP_BLOCK_MODELS{};
    gmMapFreeMapFiles();
    kyDrawFreeAllNow();
    if (kyHeapGetAllocCount() != heldBefore) {
        std::abort();
    }
    return 0;
}
