// One frame of the ring manager with 64 placed and 32 scattered rings in
// view and a player out of reach (goal: under 15 microseconds a frame).
#include <benchmark/benchmark.h>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/stage/gm_ring.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_task.h"

namespace {

// Measures a steady ring load: the placed rings are spawned once, while the scattered ones are
// counted along their linked list and topped up before each run of the main task list. The top-up
// is inside the timed loop, so its cost is part of the result.
int scatteredCount() {
    int n = 0;
    for (const GM_RING_WORK* r = gmRingManager->scattered.first; r != nullptr; r = r->newer)
        ++n;
    return n;
}

void BM_RingManagerFrame(benchmark::State& state) {
    kyHeapInit(8 << 20);
    kyTaskListCreate(256, 64);
    kyDrawInit(0x40000, 0x40000, 0x40000);
    kyDrawListInit(0);
    objSystemInit(215, 383, 720.0f, 720.0f);
    gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~GM_SYS_RANGE_CHECK;
    // Static, as the global work area keeps a pointer to its object until teardown clears it.
    static GM_PLY_WORK player{};
    player.obj.scale = GM_OBJ_VEC{4096, 4096, 4096};
    player.rects[2] = GM_HIT_RECT{};
    player.rects[2].x0 = -8;
    player.rects[2].x1 = 8;
    player.rects[2].y0 = -19;
    player.rects[2].y1 = 13;
    // Far from the rings, which lie within x 100 to 400 and y 100 to 160.
    player.obj.pos = GM_OBJ_VEC{5000 * 4096, 5000 * 4096, 0};
    gmMainWork.player = &player.obj;
    gmRingManagerCreate();
    gmRingCartGravityY = 0;
    static uint8_t records[64];
    // Sixteen rings to a row, 20 pixels apart: i = 37 is column 5, row 2, at (200, 140).
    for (int i = 0; i < 64; ++i)
        gmRingSpawnPlaced(&records[i], (100 + 20 * (i % 16)) * 4096, (100 + 20 * (i / 16)) * 4096);
    for (auto _ : state) {
        // Keep 32 in the air (each lives about 256 frames).
        for (int n = scatteredCount(); n < 32; ++n)
            gmRingSpawnScattered(200 * 4096, 200 * 4096, 4096, -4096, GM_RING_SCATTERED);
        kyTaskListExecute(kyTaskGetMainList());
    }
    state.SetItemsProcessed(state.iterations());
    // The kill is followed by a task frame so that it can take effect before the player pointer is
    // cleared.
    gmRingKill();
    kyTaskListExecute(kyTaskGetMainList());
    gmMainWork.player = nullptr;
    objKillAll();
    for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i)
        kyTaskListExecute(kyTaskGetMainList());
    kyTaskListDestroy(kyTaskGetMainList());
    kyDrawFreeAllNow();
    kyDrawListTerm();
    kyDrawTerm();
    kyHeapDestroy();
}
BENCHMARK(BM_RingManagerFrame);

}  // namespace
