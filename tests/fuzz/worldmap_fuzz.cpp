// The world map's archive on arbitrary bytes, read through the file layer
// from the data root as the stage select has it read: the map takes its
// members, builds its 39 models in their rounds, its two ambient effects
// and its glow shaders on the null device (refused members draw nothing),
// runs and draws a few frames, and is flushed; every heap block it took is
// given back.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "game/demo/dm_worldmap.h"
#include "game/flow/gs_app.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_kya.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/morwell/source/library/ky_thread.h"
#include "library/zu/zu_prim.h"
#include "library/zu/zu_shader.h"
#include "platform/d3d9/d3d9_layer.h"
#include "tests/morwell/test_canvas.h"

namespace {

namespace fs = std::filesystem;

ZUS_SHADER_SETTINGS gSettings{};
uint8_t* gShaderCache = nullptr;

// The draw thread's pass on this thread: the callbacks and draw tasks on
// the screen target, the requests, the shader programs asked for.
void drawFrame() {
    kyDrawListSwap();
    const int slot = kyDrawListAcquire();
    kyDrawThreadId.store(GetCurrentThreadId());
    kyRenderStateReset();
    kyDrawFrameReset();
    zuMakeUnitMatrix(&kyViewMatrix);
    zuSetPrim3DMatrix(&kyViewMatrix);
    const uint8_t black[4] = {0, 0, 0, 255};
    if (slot >= 0 && kyDrawBeginScene(&kyScreenTarget, 3, black, 1.0f, 0)) {
        kyDrawRunLayer(KY_LAYER_CALLBACK, 0, 0);
        kyDrawRunTasks();
        kyDrawEndScene();
    }
    kyDrawReqRunAll();
    UINT vsLength = 0, psLength = 0;
    const char* vs = zuGetStdShaderSource(0, &vsLength);
    const char* ps = zuGetStdShaderSource(1, &psLength);
    zuCompilePendingShader(vs, vsLength, ps, psLength);
    if (slot >= 0) {
        kyDrawListMarkDrawn(slot);
    }
    kyDrawThreadId.store(0);
}

void frame(dmWorldMap& map) {
    kySystemServer();
    map.Update();
    map.Draw();
    kyTaskListRun(kyTaskGetMainList());
    drawFrame();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fs::path dir = fs::temp_directory_path() / ("worldmap_fuzz_" + std::to_string(getpid()));
    fs::create_directories(dir / "DEMO/WORLDMAP");
    fs::current_path(dir);
    static const std::string kept = dir.string();
    std::atexit([] { fs::remove_all(kept); });

    d3d9SetBackend(D3D9_BACKEND_NULL);
    kyCanvas = kyTestCanvas(1280, 720, reinterpret_cast<HWND>(uintptr_t{0x40}));
    kyCanvas.aspect = 16.0f / 9.0f;
    kyCanvas.screenWidth = 1280.0f;
    kyCanvas.screenHeight = 720.0f;
    kyDeviceOpen(&kyCanvas, 0);
    kyDeviceCreated();
    d3d9AcquireContext(kyDeviceGet());
    kyHeapInit(64 << 20);
    kyTaskListCreate(256, 64);
    kyDrawInit(0x10000, 0x100000, 0x100000);
    kyDrawListInit(0);
    kyAnim2DInit();
    kyArcRegisterType("KYA", kyKyaRelocate, kyKyaRelocateInBlock);
    kyEffectInit();
    gsShaderSettings(&gSettings);
    gShaderCache = new uint8_t[zuCalcShaderCacheSize(64)]();
    zuInitShaderCache(&gSettings, gShaderCache, 64);
    const D3DFORMAT formats[1] = {D3DFMT_A8R8G8B8};
    kyRenderTargetCreate(&kyScreenTarget, 1280, 720, 1, formats, D3DFMT_D24S8, 0x4031);
    kyFileInit(0, nullptr, 0, 0, 128, 128, 4);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        FILE* f = std::fopen(DM_WORLDMAP_PATH, "wb");
        if (f == nullptr || (size != 0 && std::fwrite(data, 1, size, f) != size)) {
            std::abort();
        }
        std::fclose(f);
    }
    const int heldBefore = kyHeapGetAllocCount();
    {
        auto map = std::make_unique<dmWorldMap>();
        // The last byte opens the final and special stages' markers.
        map->flags |= size != 0 ? (data[size - 1] & 0x18) : 0;
        map->Load();
        for (int i = 0; i < 4000 && !map->IsBuilt(); ++i) {
            frame(*map);
            if ((i & 15) == 15) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
        if (!map->IsBuilt()) {
            std::abort();  // a load that never ends
        }
        map->Activate();
        for (int i = 0; i < 8; ++i) {
            frame(*map);
        }
        map->Flush();
        for (int i = 0; i < 400 && !map->IsFlushed(); ++i) {
            frame(*map);
        }
        if (!map->IsFlushed()) {
            std::abort();
        }
    }
    kyDrawFreeAllNow();
    // The record of calls would grow with every input.
    d3d9NullClearCalls(kyDeviceGet());
    if (kyHeapGetAllocCount() != heldBefore) {
        std::abort();
    }
    return 0;
}
