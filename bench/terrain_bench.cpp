// Terrain collision over the sample act: one map probe, and one collision
// step of an object walking on the floor while 144 object blocks are
// committed, none of them near it (200 moving objects a frame should stay
// within a millisecond: under 5 microseconds a step).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/sample_act.h"
#include "game/include/gm_map_coll_info.h"
#include "game/include/gm_obj_coll_block.h"
#include "game/include/gm_obj_sys.h"
#include "game/stage/gm_map_coll.h"
#include "game/stage/gm_map_obj.h"
#include "tools/datakit/dk_coll.h"

namespace {

void BM_ProbeTerrain(benchmark::State& state) {
    SampleAct act;
    // Probes in every direction over floor, slope, wall and open air.
    std::vector<GM_COLL_PROBE> probes;
    for (int i = 0; i < 256; ++i) {
        const int32_t x = 40 + (i * 37) % 1960;
        const int32_t y = 200 + (i * 53) % 200;
        probes.push_back(GM_COLL_PROBE{x, y, nullptr, nullptr, 0, static_cast<uint16_t>(i & 3)});
    }
    int32_t sum = 0;
    size_t i = 0;
    for (auto _ : state) {
        sum += gmMapProbeTerrain(&probes[i]);
        i = (i + 1) & 255;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProbeTerrain);

void BM_ObjectCollideFarBlocks(benchmark::State& state) {
    SampleAct act;
    gmObjSys.ledgeMargin = 5;
    // 144 solid boxes along the top of the act, out of every probe's reach.
    static GM_OBJ_WORK owners[GM_COLL_LIST_SIZE];
    static GM_OBJ_COLL_BLOCK blocks[GM_COLL_LIST_SIZE];
    for (int i = 0; i < GM_COLL_LIST_SIZE; ++i) {
        owners[i] = GM_OBJ_WORK{};
        owners[i].pos = GM_OBJ_VEC{(i * 14) << 12, 20 << 12, 0};
        blocks[i] = GM_OBJ_COLL_BLOCK{};
        blocks[i].owner = &owners[i];
        blocks[i].width = 12;
        blocks[i].height = 12;
        gmMapRegisterObjectCollision(&blocks[i]);
    }
    gmMapCommitCollisionList();

    GM_OBJ_WORK walker{};
    static constexpr int8_t kPreset[16] = {2, 4, 2, 4, 2, 4, 2, 4, 1, 1, 1, 1, 1, 1, 2, 2};
    std::memcpy(walker.probeExt, kPreset, sizeof kPreset);
    walker.probeBox[0] = -6;
    walker.probeBox[1] = -12;
    walker.probeBox[2] = 6;
    walker.probeBox[3] = 13;
    walker.pos = GM_OBJ_VEC{600 << 12, (384 - 14) << 12, 0};
    walker.moveFlags = GM_MOVE_ON_GROUND | GM_MOVE_GROUND_MOTION;
    walker.frameMove.x = 3 << 12;
    const GM_OBJ_WORK start = walker;
    for (auto _ : state) {
        walker = start;
        gmMapObjectCollide(&walker);
        benchmark::DoNotOptimize(walker.pos);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObjectCollideFarBlocks);

}  // namespace
