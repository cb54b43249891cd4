// The map-object spawner's band pass over a 64 x 16-block map of 4000 event
// records, the view moving 8 pixels a frame (goal: under 10 microseconds a
// moved frame). The records' creators make real objects, so the pass has the
// task list, the draw lists and the object system of a stage; the objects
// made run their frames with the pass and leave when out of range, as in play,
// which frees their records to be made again on the next lap.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_evt.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_task.h"
#include "tools/datakit/dk_objgrid.h"

namespace {

void BM_SpawnBandPass(benchmark::State& state) {
    constexpr uint16_t kW = 64, kH = 16;
    kyHeapInit(16 << 20);
    KY_TASK_LIST* list = kyTaskListCreate(256, 64);
    kyDrawInit(0x40000, 0x100000, 0x1000);
    kyDrawListInit(0);
    objSystemInit(215, 383, 720.0f, 720.0f);
    gmObjSys.flags = GM_SYS_FLAGS_STAGE;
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
    int32_t x = 0;
    for (auto _ : state) {
        x = (x + 8) % (kW * 256 - 384);
        gmObjSys.camPos = GM_OBJ_POINT{x * 4096, 1800 * 4096};
        kyDrawListSwap();
        gmEvtSpawnInView(3);
        kyTaskListExecute(list);
        kyDrawListMarkDrawn(kyDrawListAcquire());
    }
    int live = 0;
    for (GM_OBJ_WORK* obj = gmObjSys.head; obj != nullptr; obj = obj->next)
        ++live;
    state.counters["live"] = live;
    state.SetItemsProcessed(state.iterations());
    kyTaskKillByGroup(list, 0, 0, 2);
    kyTaskListRun(list);
    gmEvtReleaseMapLists();
    kyDrawListTerm();
    kyDrawTerm();
    kyTaskListDestroy(list);
    kyHeapDestroy();
}
BENCHMARK(BM_SpawnBandPass);

}  // namespace
