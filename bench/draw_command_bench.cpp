// 2000 model draws of one frame recorded on the game side and played on the
// draw side over the null backend: plain model commands, and motion-instance
// commands that carry a pose copy. Reported as ns per draw.
#include <benchmark/benchmark.h>

#include <cstring>

#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_motion.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/zu/zu_device.h"
#include "platform/d3d9/d3d9_layer.h"
#include "tests/zu/model_fixture.h"

namespace {

constexpr int kDraws = 2000;
constexpr uint32_t kKey = 0x10;

// A null device, the draw lists and the heap for one benchmark run.
class Frame {
public:
    Frame() {
        d3d9SetBackend(D3D9_BACKEND_NULL);
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        params_.BackBufferWidth = 64;
        params_.BackBufferHeight = 64;
        params_.Windowed = TRUE;
        d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &params_, &device_);
        zuInitDevice(device_, &params_, 4, 4);
        kyHeapInit(16 << 20);
        kyDrawInit(0x20000, 0x400000, 0x800000);
        kyDrawListInit(0);
        kyRenderStateReset();
        zuMakeUnitMatrix(&kyViewMatrix);
    }
    ~Frame() {
        kyDrawListTerm();
        kyDrawTerm();
        kyHeapDestroy();
        zuReleaseDeviceObjects();
        zuInitDevice(nullptr, nullptr, 4, 4);
        device_->Release();
        d3d_->Release();
        d3d9SetBackend(D3D9_BACKEND_GL);
    }
    // The list recorded since the last swap, played as the draw thread does.
    void play() {
        kyDrawListSwap();
        const int slot = kyDrawListAcquire();
        kyDrawFrameReset();
        kyDrawRunLayer(kKey, 0, 0);
        kyDrawFlushSorted();
        kyDrawListMarkDrawn(slot);
        d3d9NullClearCalls(device_);
    }

private:
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    D3DPRESENT_PARAMETERS params_{};
};

// Seconds per draw, printed with its SI prefix (n for ns).
void reportPerDraw(benchmark::State& state) {
    state.counters["time_per_draw"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kDraws,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

ZUS_MATRIX placement(int i) {
    ZUS_MATRIX m;
    zuMakeTranslateMatrix(&m, static_cast<float>(i % 40), static_cast<float>(i / 40), -10.0f);
    return m;
}

void BM_ObjectDraws(benchmark::State& state) {
    Frame frame;
    PreparedFile model({modelChunk(dkSkinnedModel(8, 2))});
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i) {
            const ZUS_MATRIX m = placement(i);
            kyMatrixPush(&m);
            kyDrawPushObject(kKey, model.object(), nullptr, 0, 0, nullptr);
            kyMatrixPop();
        }
        frame.play();
    }
    reportPerDraw(state);
}
BENCHMARK(BM_ObjectDraws)->Unit(benchmark::kMicrosecond);

void BM_MotionModelDraws(benchmark::State& state) {
    Frame frame;
    PreparedFile model({modelChunk(dkSkinnedModel(8, 2))});
    KY_MOTION_INST* inst = kyMotionCreateDefault(model.object(), KY_MOTION_TWO_CHANNELS);
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i) {
            const ZUS_MATRIX m = placement(i);
            kyMatrixPush(&m);
            kyDrawPushMotionModel(kKey, inst, nullptr, 0, 0, nullptr);
            kyMatrixPop();
        }
        frame.play();
    }
    kyMotionDestroy(inst);
    reportPerDraw(state);
}
BENCHMARK(BM_MotionModelDraws)->Unit(benchmark::kMicrosecond);

}  // namespace
