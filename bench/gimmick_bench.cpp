// One manager frame of 150 live gimmicks (springs, dash panels, checkpoints
// and item boxes with their contact boxes, the boxes' solid blocks) and a
// player body touching some of them: the objects' frames, then the collision
// pass.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "game/flow/gm_main.h"
#include "game/gimmick/gm_gmk_dash_p.h"
#include "game/gimmick/gm_gmk_item.h"
#include "game/gimmick/gm_gmk_p_marker.h"
#include "game/gimmick/gm_gmk_spring.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_ply_work.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_task.h"

namespace {

// Builds a small stage without loading files: the model families get ready-made records, the
// gimmicks are created from event records, and one player body is set among them. The timed loop
// then runs the whole task list once per iteration. The draw list is swapped, acquired and marked
// drawn but not played, so the time covers game work and command recording, not playback.
constexpr int kGimmicks = 150;
// Positions are fixed point with 12 fraction bits, so 180 * kPx = 737280 stands for pixel 180.
constexpr FX32 kPx = 4096;

// Marks the records ready with no request pending, so no load has to run first. The family keeps a
// raw pointer into the vector: it must not grow or go away while the set is in use.
void fill(GM_GMK_FAMILY* family, std::vector<GM_OBJ_MODEL>& records, int count) {
    records.assign(static_cast<size_t>(count), GM_OBJ_MODEL{});
    for (GM_OBJ_MODEL& m : records) {
        m.flags = GM_MODEL_READY;
        m.request = -1;
    }
    family->set = GM_MODEL_SET{records.data(), count};
}

void BM_GimmickFrame(benchmark::State& state) {
    kyHeapInit(16 << 20);
    KY_TASK_LIST* list = kyTaskListCreate(256, 64);
    kyDrawInit(0x40000, 0x100000, 0x1000);
    kyDrawListInit(0);
    objSystemInit(215, 383, 720.0f, 720.0f);
    gmObjSys.flags = GM_SYS_FLAGS_STAGE;
    gmObjSys.hookCollide = [](GM_OBJ_WORK* obj) { objCollideStep(obj); };
    gmObjSys.hookAfterHit = gmObjRegisterHitRects;

    std::vector<GM_OBJ_MODEL> springs, panels, markers, items;
    fill(&gmGmkSpringFamily, springs, 3);
    fill(&gmGmkDashPFamily, panels, 1);
    fill(&gmGmkPMarkerFamily, markers, 1);
    fill(&gmGmkItemFamily, items, 3);
    gmMainWork.checkpointNo = 0;

    // The creators receive pointers to these records. A deque keeps its elements in place on
    // push_back, where a growing vector would move them.
    std::deque<GM_MAP_EVENT_REC> records;
    for (int i = 0; i < kGimmicks; ++i) {
        // Scatters the gimmicks over x 20 to 359 and y 40 to 199 in a repeatable way: i = 20 gives
        // 20 + 460 % 340 = 140 and 40 + 740 % 160 = 140.
        const FX32 x = (20 + (i * 23) % 340) * kPx;
        const FX32 y = (40 + (i * 37) % 160) * kPx;
        switch (i % 4) {
            case 0:
                records.push_back({0x10, 0x10, uint16_t(70 + i % 10), 0, {2, 0, 0, 0}, 0});
                gmGmkSpringCreate(&records.back(), x, y, 0);
                break;
            case 1:
                records.push_back({0x10, 0x10, uint16_t(107 + i % 4), 0, {0, 0, 0, 0}, 0});
                gmGmkDashPCreate(&records.back(), x, y, 0);
                break;
            case 2:
                records.push_back({0x10, 0x10, 129, 0, {uint8_t(i), 0, 0, 0}, 0});
                gmGmkPMarkerCreate(&records.back(), x, y, 0);
                break;
            default:
                records.push_back({0x10, 0x10, uint16_t(63 + i % 5), 0x1, {0, 0, 0, 0}, 0});
                gmGmkItemCreate(&records.back(), x, y, 0);
                break;
        }
    }
    // A player body over the middle of the field, standing.
    auto* p = reinterpret_cast<GM_PLY_WORK*>(objCreate(1, 0x1100, 0, sizeof(GM_PLY_WORK)));
    p->obj.category = 1;
    p->obj.moveFlags |= GM_MOVE_NO_TERRAIN | GM_MOVE_ON_GROUND;
    p->obj.pos = GM_OBJ_VEC{180 * kPx, 120 * kPx, 0};
    objSetHitRectArray(&p->obj, p->rects, 1);
    // Around the body at (180, 120) this box covers x 140 to 220 and y 80 to 160, inside the
    // scattered field.
    objHitRectSet2DActive(&p->rects[0], -40, -40, 40, 40);
    objHitRectSetGroup(&p->rects[0], 0, 0x2);
    p->rects[0].owner = &p->obj;
    p->rects[0].atkBits = 1;
    p->rects[0].immuneBits = 0xFFFF;
    p->rects[0].flags |= GM_RECT_STAYS;

    for (auto _ : state) {
        kyDrawListSwap();
        kyTaskListExecute(list);
        kyDrawListMarkDrawn(kyDrawListAcquire());
    }
    // The inverted rate gives seconds per gimmick: a frame of 15 microseconds reads as 100 ns.
    state.counters["per_gimmick"] = benchmark::Counter(
        kGimmicks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

    kyTaskKillByGroup(list, 0, 0, 2);
    kyTaskListRun(list);
    // The families are globals pointing into this function's vectors, so they are emptied before
    // it returns.
    for (GM_GMK_FAMILY* f :
         {&gmGmkSpringFamily, &gmGmkDashPFamily, &gmGmkPMarkerFamily, &gmGmkItemFamily})
        f->set = GM_MODEL_SET{};
    kyDrawListTerm();
    kyDrawTerm();
    kyTaskListDestroy(list);
    kyHeapDestroy();
}
BENCHMARK(BM_GimmickFrame);

}  // namespace
