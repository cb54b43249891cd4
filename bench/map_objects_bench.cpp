// The map-object spawner's band pass over a 64 x 16-block map of 4000 event
// records, the view moving 8 pixels a frame (goal: under 10 microseconds a
// moved frame).
#include <benchmark/benchmark.h>

#include <memory>

#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_stage_load.h"
#include "library/morwell/source/library/ky_heap.h"
#include "tools/datakit/dk_objgrid.h"

namespace {

void BM_SpawnBandPass(benchmark::State& state) {
    constexpr uint16_t kW = 64, kH = 16;
    kyHeapInit(4 << 20);
    DkMapObjects objects;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1663525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < 4000; ++i) {
        DkMapEvent e;
        e.x = int32_t(next() % (kW * 256));
        e.y = int32_t(next() % (kH * 256));
        e.type = uint16_t(60 + next() % 120);
        objects.events.push_back(e);
    }
    DkObjGrids grids;
    dkWriteObjGrids(kW, kH, objects, &grids);
    gmStageFiles = GM_STAGE_FILES{};
    gmStageFiles.mapMember[6] =
        GM_STAGE_FILE{grids.events.data(), uint32_t(grids.events.size()), nullptr};
    gmStageFiles.mapMember[7] =
        GM_STAGE_FILE{grids.decos.data(), uint32_t(grids.decos.size()), nullptr};
    gmStageFiles.mapMember[8] =
        GM_STAGE_FILE{grids.rings.data(), uint32_t(grids.rings.size()), nullptr};
    gmEvtLoadMapLists();
    gsGameStatus.levelWord = 1;
    gmObjSys.rangeW = 383;
    gmObjSys.rangeH = 215;
    int32_t x = 0;
    for (auto _ : state) {
        x = (x + 8) % (kW * 256 - 384);
        gmObjSys.camPos = GM_OBJ_POINT{x * 4096, 1800 * 4096};
        gmEvtSpawnInView(3);
    }
    state.SetItemsProcessed(state.iterations());
    gmEvtReleaseMapLists();
    kyHeapDestroy();
}
BENCHMARK(BM_SpawnBandPass);

}  // namespace
