// One frame of a stage's objects: 200 live objects in the 256-task main list
// run their frame (movement, terrain collision in sub-steps, range check,
// rectangle registration), then the manager runs the collision pass over 80
// rectangles and the draw pass.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "game/system/core/gs_task.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_task.h"

namespace {

constexpr int kObjects = 200;
constexpr int kRectObjects = 40;  // two rectangles each
int hits = 0;

void collide(GM_OBJ_WORK* obj) {
    obj->rideObj = nullptr;
    obj->sideObj = nullptr;
    objCollideStep(obj);
}

void registerRects(GM_OBJ_WORK* obj) {
    for (uint32_t i = 0; i < obj->rectCount; ++i)
        objHitRectRegisterOwned(&obj->rects[i], obj);
}

// Walks back and forth so that everything stays in view.
void pace(GM_OBJ_WORK* obj) {
    if ((++obj->work0 & 31) == 0)
        obj->vel.x = -obj->vel.x;
}

void countHit(GM_HIT_RECT*, GM_HIT_RECT*) { ++hits; }

void BM_ManagerFrame(benchmark::State& state) {
    kyHeapInit(16 << 20);
    KY_TASK_LIST* list = kyTaskListCreate(256, 64);
    kyDrawInit(0x40000, 0x100000, 0x1000);
    kyDrawListInit(0);

    objSystemInit(215, 383, 720.0f, 720.0f);
    gmObjSys.flags = GM_SYS_FLAGS_STAGE;
    gmObjSys.hookCollide = collide;
    gmObjSys.hookAfterHit = registerRects;
    for (int i = 0; i < kObjects; ++i) {
        GM_OBJ_WORK* obj = objCreate(1, 0x1500, 0, sizeof(GM_OBJ_WORK) + 64);
        // 5 pixels a frame: the terrain collision walks two sub-steps.
        obj->pos = GM_OBJ_VEC{(100 + (i * 7) % 180) << 12, (20 + (i * 13) % 180) << 12, 0};
        obj->vel.x = (i & 1) ? 0x5000 : -0x5000;
        obj->viewMargin = 200;
        obj->moveProc = objMoveStep;
        obj->stateProc = pace;
        if (i < kRectObjects) {
            objSetHitRectArray(obj, nullptr, 2);
            for (int r = 0; r < 2; ++r) {
                GM_HIT_RECT* rect = &obj->rects[r];
                objHitRectSet2DActive(rect, -12, -12, 12, 12);
                objHitRectSetGroup(rect, (i & 1) ? 1 : 0, (i & 1) ? 0 : 0x2);
                objHitRectSetAttack(rect, 1, 1);
                objHitRectSetDefence(rect, 0, 0);
                rect->flags |= GM_RECT_STAYS;
                rect->onAttack = countHit;
            }
        }
    }

    for (auto _ : state) {
        kyDrawListSwap();
        kyTaskListExecute(list);
        kyDrawListMarkDrawn(kyDrawListAcquire());
    }
    benchmark::DoNotOptimize(hits);
    int live = 0;
    for (GM_OBJ_WORK* obj = gmObjSys.head; obj != nullptr; obj = obj->next)
        ++live;
    state.counters["live"] = live;
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["per_object"] = benchmark::Counter(
        kObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

    kyTaskKillByGroup(list, 0, 0, 2);
    kyTaskListRun(list);
    kyDrawListTerm();
    kyDrawTerm();
    kyTaskListDestroy(list);
    kyHeapDestroy();
}
BENCHMARK(BM_ManagerFrame);

}  // namespace
