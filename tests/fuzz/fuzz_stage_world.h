// A stage world for the fuzz targets of the stage's holder and slot files: a
// null device with the graphics library on it, the framework heap, draw lists
// and requests, the main task list and the object system as a play has them.
// A frame runs the game's tasks, then the list as the draw thread would (its
// requests run on this thread). Set up once per process.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/include/gm_main_work.h"
#include "game/include/gm_obj_sys.h"
#include "game/include/gs_game_status.h"
#include "game/stage/gm_stage_build.h"
#include "game/stage/gm_stage_load.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/zu/zu_device.h"
#include "platform/d3d9/d3d9_layer.h"

// The device the null backend records the calls of, and what the set-up
// keeps for the whole run (held here so that the exit's leak check sees them).
inline IDirect3DDevice9* fuzzDevice = nullptr;
inline IDirect3D9* fuzzDirect3D = nullptr;
inline KY_TASK_LIST* fuzzTaskList = nullptr;

inline void fuzzStageWorldInit(size_t heapBytes) {
    d3d9SetBackend(D3D9_BACKEND_NULL);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 1280;
    params.BackBufferHeight = 720;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice9* device = nullptr;
    if (d3d == nullptr ||
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &params, &device) != D3D_OK ||
        zuInitDevice(device, &params, 4, 4) != 0) {
        std::abort();
    }
    fuzzDevice = device;
    fuzzDirect3D = d3d;
    kyHeapInit(heapBytes);
    kyDrawInit(0x40000, 0x40000, 0x40000);
    kyDrawListInit(0);
    fuzzTaskList = kyTaskListCreate(256, 64);
    std::memset(&gmObjSys, 0, sizeof(gmObjSys));
    gmObjSys.frameStep = 4096;
    gmObjSys.modelOptA = 0x10000;
    gmObjSys.modelOptB = 2;
    objDrawEnvInit();
    gsGameStatus.screenW = 1280.0f;
    gsGameStatus.screenH = 720.0f;
}

// A play's start: the stage's records cleared, the object system afresh.
inline void fuzzStageBegin(uint16_t stage) {
    gsGameStatus.stageId = stage;
    std::memset(&gmMainWork, 0, sizeof(gmMainWork));
    gmMainWork.waterLevel = 0xFFFF;
    std::memset(&gmStageFiles, 0, sizeof(gmStageFiles));
    gmStageClearModelQueue();
    objSystemInit(215, 383, 720.0f, 720.0f);
    gmObjSys.flags = GM_SYS_FLAGS_STAGE;
}

// The list recorded so far drawn and its requests run.
inline void fuzzDrawFrame() {
    kyDrawListSwap();
    const int slot = kyDrawListAcquire();
    kyDrawReqRunAll();
    if (slot >= 0) {
        kyDrawListMarkDrawn(slot);
    }
}

// One game frame, then the list drawn.
inline void fuzzStageFrame() {
    kyTaskListExecute(kyTaskGetMainList());
    fuzzDrawFrame();
}

// Drawn frames until every queued request has run (a release queued last
// still reads the files it names), as the unload's waits give them.
inline void fuzzDrainRequests() {
    for (int i = 0; i < 64 && kyDrawReqBacklog() > 0; ++i) {
        fuzzDrawFrame();
    }
    fuzzDrawFrame();
}

// Runs a step (with drawn frames between) until it reports 1.
inline bool fuzzRunUntil(int (*step)(), int frames = 200) {
    for (int i = 0; i < frames; ++i) {
        if (step()) {
            return true;
        }
        fuzzDrawFrame();
    }
    return false;
}

// Every object and task of the play ends; what the lists let go of is freed.
inline void fuzzStageEnd() {
    objKillAll();
    for (int i = 0; i < 8 && gmObjManagerHeader != nullptr; ++i) {
        fuzzStageFrame();
    }
    KY_TASK_LIST* list = kyTaskGetMainList();
    kyTaskKillByGroup(list, 0, 0, 2);
    kyTaskListRun(list);
    kyTaskListReset(list);
    fuzzRunUntil(gmStageStepModelReleases);
    fuzzDrainRequests();
    gmStageFreeStageFiles();
    fuzzDrainRequests();
    kyDrawFreeAllNow();
    // The record of calls would grow with every input.
    d3d9NullClearCalls(fuzzDevice);
}
