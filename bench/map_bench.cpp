// One frame of the map task recorded on the null backend: the sample act's
// front and back maps and its drawn layer around the cameras, span 6 (goal:
// under 0.2 milliseconds of the game thread).
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/include/gm_main_work.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_camera.h"
#include "game/stage/gm_map.h"
#include "game/stage/gm_map_coll.h"
#include "game/stage/gm_map_far.h"
#include "game/stage/gm_stage_asset.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_task.h"
#include "tests/zu/null_device_make.h"
#include "tools/datakit/dk_coll.h"
#include "tools/datakit/dk_map.h"

namespace {

// A stage file handed to the stage loader's store routine, as it stores it.
void store(const DkBytes& bytes, int position) {
    KY_FILE_REQUEST request{};
    // The caller's bytes are often a temporary that dies with the call, so the file gets its own
    // heap copy. The request and entry are locals and last only for the store call.
    request.buffer = kyHeapAlloc(bytes.size(), KY_HEAP_MODE_HIGH);
    std::memcpy(request.buffer, bytes.data(), bytes.size());
    request.fileSize = static_cast<uint32_t>(bytes.size());
    GM_LOAD_ENTRY entry{};
    entry.request = &request;
    entry.record = &gmStageAssetMap[0].records[position];
    entry.listPosition = static_cast<uint16_t>(position);
    gmLoadStoreMapFile(&entry);
}

// Swaps and acquires the list, then runs the queued draw requests. The build and release loops
// below call it between steps to let those requests proceed.
void drawnFrame() {
    kyDrawListSwap();
    kyDrawListAcquire();
    kyDrawReqRunAll();
}

void BM_MapFrame(benchmark::State& state) {
    TestNullDevice dev;
    // Leaves before the heap, lists or tasks exist, so there is nothing to tear down.
    if (testMakeNullDevice(&dev) != D3D_OK) {
        state.SkipWithError("no null device");
        return;
    }
    kyHeapInit(32 << 20);
    KY_TASK_LIST* list = kyTaskListCreate(256, 64);
    kyDrawInit(0x40000, 0x100000, 0x40000);
    kyDrawListInit(0);
    kyCanvas.aspect = 16.0f / 9.0f;
    gsGameStatus = GS_GAME_STATUS{};
    gsGameStatus.screenW = 1280.0f;
    gsGameStatus.screenH = 720.0f;
    objSystemInit(215, 383, 720.0f, 720.0f);
    gmObjSys.flags = GM_SYS_FLAGS_STAGE;

    // The model, texture and both motion archives are written from this one vector, which keeps
    // their contents matched.
    const std::vector<DkBlockModel> models = dkSampleBlockModels();
    store(dkSampleActMapArchive(), 0);
    store(dkWriteBlockModelArchive(models), 1);
    store(dkWriteBlockTextureArchive(models), 2);
    store(dkSampleActAttrArchive(), 3);
    store(dkWriteBlockMotionArchive(models, false), 4);
    store(dkWriteBlockMotionArchive(models, true), 5);
    gmMapAllocBlockModels();
    gmMapSetupBlockData();
    // The step returns true once the build is finished. The limit of 100 tries keeps a stalled
    // build from hanging the benchmark.
    for (int i = 0; i < 100 && !gmMapStepBlockModelBuild(); ++i)
        drawnFrame();
    gmMapMainCreate();
    gmCamInitStageCameras();
    // The cameras in the middle of the act, on the floor.
    objCameraGet(0)->follow = ZUS_VECTOR{1000.0f, -400.0f, 50.0f};
    // One frame of all the tasks runs untimed, after the cameras are placed and before measuring
    // starts.
    kyTaskListExecute(list);
    drawnFrame();

    for (auto _ : state) {
        // Calling the map's routine directly, not through the task list, keeps the camera and
        // object tasks out of the time.
        gmMapMain(nullptr);
        drawnFrame();
    }
    state.SetItemsProcessed(state.iterations());

    gmMapKill();
    objCameraKill();
    objKillAll();
    // The killed objects need task frames to go away; the loop stops when the manager's header is
    // null, or after 8 frames.
    for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i) {
        kyTaskListExecute(list);
        drawnFrame();
    }
    // The models are released in steps like the build, and this comes before the stage files are
    // freed and the draw system and heap are shut down.
    gmMapBeginBlockModelRelease();
    for (int i = 0; i < 100 && !gmMapStepBlockModelRelease(); ++i)
        drawnFrame();
    gmStageFreeStageFiles();
    kyTaskKillByGroup(list, 0, 0, 2);
    kyTaskListRun(list);
    kyTaskListReset(list);
    gmMapCollInfo = nullptr;
    kyDrawFreeAllNow();
    kyDrawListTerm();
    kyDrawTerm();
    kyTaskListDestroy(list);
    kyHeapDestroy();
    testCloseNullDevice(&dev);
}
BENCHMARK(BM_MapFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
