// One frame of the player object over the sample act: its move, state and
// post-state slots (input, checks, movers, the move step) and the terrain
// collision sub-steps, the pad running it back and forth and jumping
// (goal: under 20 microseconds a frame).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/sample_act.h"
#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gm_ply_work.h"
#include "game/include/gs_game_status.h"
#include "game/player/gm_player.h"
#include "game/stage/gm_map_coll.h"
#include "game/stage/gm_map_obj.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_pad.h"
#include "library/morwell/source/library/ky_task.h"
#include "tools/datakit/dk_coll.h"

namespace {

void collide(GM_OBJ_WORK* obj) {
    obj->rideObj = nullptr;
    obj->sideObj = nullptr;
    objCollideStep(obj);
}

// The world and the player, made once: the benchmark body runs several
// times and the object system keeps its list.
GM_OBJ_WORK* samplePlayer() {
    static GM_OBJ_WORK* player = [] {
        kyTaskListCreate(256, 64);
        kyHeapInit(8 << 20);
        kyDrawInit(0x40000, 0x40000, 0x40000);
        gsGameStatus = GS_GAME_STATUS{};
        gsGameStatus.statusFlag = GS_STATUS_MENU_START;
        gmMainWork = GM_MAIN_WORK{};
        static SampleAct act;
        objSetTerrainHooks(GM_OBJ_TERRAIN_HOOKS{gmMapObjectCollide, gmMapCommitCollisionList,
                                                gmMapForgetCollInfo});
        objSystemInit(215, 383, 720.0f, 720.0f);
        // Without the manager's pass the rectangles are not registered.
        gmObjSys.flags = GM_SYS_FLAGS_STAGE & ~(GM_SYS_RANGE_CHECK | GM_SYS_HIT_RECTS);
        gmObjSys.hookCollide = collide;
        gmMainWork.checkpointX = 100 << 12;
        gmMainWork.checkpointY = 370 << 12;
        GM_OBJ_WORK* made = gmPlyCreate(0, 0, 0);
        gmMainWork.player = made;
        gsCurrentPad = 0;
        kyPad[0] = KY_PAD{};
        return made;
    }();
    return player;
}

void BM_PlayerFrame(benchmark::State& state) {
    GM_OBJ_WORK* player = samplePlayer();
    int frame = 0;
    for (auto _ : state) {
        const int phase = frame % 240;
        uint16_t held = phase < 120 ? KY_PAD_RIGHT : KY_PAD_LEFT;
        if (phase % 120 >= 60 && phase % 120 < 80)
            held |= KY_PAD_A;
        kyPad[0].held = held;
        objRun(player->taskHeader);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayerFrame);

}  // namespace
