// Object drawing: skinned models of 1000 triangles drawn through the
// standard shader on the current GL driver (llvmpipe under Xvfb in CI), and
// the CPU time of the mesh loop on the null backend.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/flow/gs_app.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/zu/zu_draw.h"
#include "library/zu/zu_light.h"
#include "library/zu/zu_material.h"
#include "tests/morwell/rtarget_gl_device.h"
#include "tests/zu/draw_model.h"
#include "tests/zu/null_device_make.h"

namespace {

// 10 bones of 50 quads: 1000 triangles in ten strips.
DkModel skinnedThousand() {
    DkModel m = dkSkinnedModel(10, 50);
    m.subobjects[0].type = 0x207;
    m.materials[0].flags = 0x1;
    return m;
}

void useCache(std::vector<uint8_t>* storage) {
    ZUS_SHADER_SETTINGS settings;
    gsShaderSettings(&settings);
    storage->assign(zuCalcShaderCacheSize(64), 0);
    zuInitShaderCache(&settings, storage->data(), 64);
}

// Compiles the object's programs only (the built-ins stay without one).
void compileObjectPrograms(ZUS_OBJECT* object) {
    const int builtins = zuGetShaderRequestedCount();
    zuRequestObjectShaders(object, 0, 0);
    skipPendingRequests(builtins);
    compilePendingShaders();
}

void BM_SkinnedModelsOnGl(benchmark::State& state) {
    if (!gltest::openDevice(320, 180)) {
        state.SkipWithError("needs a display with OpenGL 4.5");
        return;
    }
    std::vector<uint8_t> cache;
    useCache(&cache);
    {
        BuiltModel model(skinnedThousand());
        compileObjectPrograms(model.object());
        whiteParallelLight({0.0f, 0.0f, -1.0f});
        std::vector<ZUS_MATRIX> palette(10);
        for (int i = 0; i < 10; ++i) {
            zuMakeTranslateMatrix(&palette[size_t(i)], -5.0f, 0.0f, -12.0f);
        }
        const uint8_t black[4] = {0, 0, 0, 255};
        // The first draw links the program; it stays out of the timing.
        kyDrawBeginScene(nullptr, D3DCLEAR_TARGET, black, 1.0f, 0);
        zuDrawObject(model.object(), palette.data(), nullptr, 0x307, 0, 0);
        kyDrawEndScene();
        for (auto _ : state) {
            kyDrawBeginScene(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, black, 1.0f, 0);
            for (int n = 0; n < 200; ++n) {
                zuDrawObject(model.object(), palette.data(), nullptr, 0x307, 0, 0);
            }
            kyDrawEndScene();
            // Reading the picture back waits for the driver to finish it.
            benchmark::DoNotOptimize(gltest::readSurface(kyBackBufferTarget.colorSurfaces[0]));
        }
        state.SetItemsProcessed(state.iterations() * 200);
        state.counters["triangles"] = 1000;
    }
    gltest::releaseDrawing(kyDeviceGet());
    gltest::closeDevice();
}
BENCHMARK(BM_SkinnedModelsOnGl)->Unit(benchmark::kMillisecond);

void BM_MeshLoopOnNullDevice(benchmark::State& state) {
    TestNullDevice null;
    if (testMakeNullDevice(&null) != D3D_OK) {
        state.SkipWithError("the null device cannot be made");
        testCloseNullDevice(&null);
        return;
    }
    IDirect3DDevice9* device = null.device;
    std::vector<uint8_t> cache;
    useCache(&cache);
    {
        // 64 meshes alternating between two materials of the quad.
        DkModel m = dkQuadModel();
        m.materials.push_back(m.materials[0]);
        m.materials[1].flags = 0x1;
        m.subobjects[0].meshes.clear();
        for (int i = 0; i < 64; ++i) {
            m.subobjects[0].meshes.push_back(DkMesh{0, 0, i % 2, 0, 0});
        }
        BuiltModel model(m);
        compileObjectPrograms(model.object());
        whiteParallelLight({0.0f, 0.0f, -1.0f});
        ZUS_MATRIX palette;
        zuMakeUnitMatrix(&palette);
        for (auto _ : state) {
            zuDrawObject(model.object(), &palette, nullptr, 0x307, 0, 0);
            d3d9NullClearCalls(device);
        }
        state.SetItemsProcessed(state.iterations() * 64);
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetVertexDeclaration(nullptr);
        zuResetVertexDeclarationCache();
    }
    zuReleaseShaderPrograms();
    testCloseNullDevice(&null);
}
BENCHMARK(BM_MeshLoopOnNullDevice);

}  // namespace
