// A frame of 2000 animated sprites: each advanced (position, scale and
// rotation, texture window and colour channels), queued, sorted, flushed in
// callback mode and drawn by the callback (sprite geometry, batching and the
// primitive calls, on the null device). The pools hold 256 parts, so the
// frame runs in batches of 250 as screens would. Reported per sprite.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/zu/zu_device.h"
#include "library/zu/zu_prim.h"
#include "library/zu/zu_texture.h"
#include "platform/d3d9/d3d9_handle.h"
#include "platform/d3d9/d3d9_layer.h"
#include "tools/datakit/dk_kya.h"

namespace {

constexpr int kSprites = 2000;
constexpr int kBatch = 250;

// 16 parts, each animating every channel of sets A and B over 120 frames
// (the add colour stays 0, so neighbours from one texture share a draw call).
DkKya animated() {
    DkKya kya;
    for (int i = 0; i < 16; ++i) {
        DkKyaPart p;
        p.length = 120;
        p.left = -16, p.top = -16, p.right = 16, p.bottom = 16;
        p.transform = DkKyaTrack{
            0x3,
            {{120,
              {dkKyaScaleRotate(0, DK_KYA_LINEAR, 1, 1, 0),
               dkKyaScaleRotate(60, DK_KYA_LINEAR, 2, 2, 180),
               dkKyaScaleRotate(119, DK_KYA_LINEAR, 1, 1, 360)}},
             {120,
              {dkKyaPosition(0, DK_KYA_SPLINE, 100.0f + i, 100, static_cast<float>(i % 4)),
               dkKyaPosition(30, DK_KYA_SPLINE, 800, 200, 1),
               dkKyaPosition(60, DK_KYA_SPLINE, 800, 600, 2),
               dkKyaPosition(90, DK_KYA_SPLINE, 100, 600, 3)}}}};
        p.material = DkKyaTrack{0x3,
                                {{120,
                                  {dkKyaTexture(0, DK_KYA_LINEAR, 0, 3, 0, 0, 0.25f, 0.25f),
                                   dkKyaTexture(60, DK_KYA_LINEAR, 0, 3, 0.75f, 0.75f, 1, 1)}},
                                 {120,
                                  {dkKyaColor(0, DK_KYA_LINEAR, 0xFFFFFFFFu, 0, 1),
                                   dkKyaColor(60, DK_KYA_LINEAR, 0x8080FFFFu, 0, 1)}}}};
        kya.parts.push_back(p);
    }
    return kya;
}

// A draw task's control block with its two data words.
struct FakeTask {
    KY_TCB tcb;
    uintptr_t work[2];
};

// The null device with the library and a 1 MB vertex ring on it.
struct NullDevice {
    NullDevice() {
        d3d9SetBackend(D3D9_BACKEND_NULL);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = 1280;
        params.BackBufferHeight = 720;
        params.Windowed = TRUE;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &params, &device);
        zuInitDevice(device, &params, 4, 4);
        device->CreateVertexBuffer(1 << 20, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &ring, nullptr);
        zuSetDynamicVertexBuffer(ring, 1 << 20);
        device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr);
        listBytes.assign(zuCalcTexListSize(1), 0);
        zuInitTexList(&list, 1, listBytes.data());
        const D3D9HANDLE handle = d3d9HandleOf(texture);
        std::memcpy(list->entries.get()[0].header + ZU_TEXHEADER_TEXTURE, &handle, 4);
        list->entries.get()[0].identifier = 0;
    }
    ~NullDevice() {
        device->SetTexture(0, nullptr);
        zuResetDynamicVertexBuffer();
        ring->Release();
        texture->Release();
        zuReleaseDeviceObjects();
        zuInitDevice(nullptr, nullptr, 4, 4);
        device->Release();
        d3d->Release();
        d3d9SetBackend(D3D9_BACKEND_GL);
    }
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexBuffer9* ring = nullptr;
    IDirect3DTexture9* texture = nullptr;
    std::vector<uint8_t> listBytes;
    ZUS_TEXLIST* list = nullptr;
};

void BM_AnimatedSprites(benchmark::State& state) {
    NullDevice null;
    kyHeapInit(16 << 20);
    kyDrawInit(0x20000, 0x400000, 0x1000);
    kyDrawListInit(0);
    kyAnim2DInit();
    DkBytes bytes = dkWriteKya(animated());
    std::vector<uint64_t> storage(bytes.size() / 8 + 1);
    std::memcpy(storage.data(), bytes.data(), bytes.size());
    void* data = storage.data();
    kyKyaRelocateInBlock(data, bytes.size());

    std::vector<KY_ANIM2D_NODE*> nodes;
    for (int i = 0; i < kBatch; ++i) {
        nodes.push_back(kyAnim2DCreatePart(data, i % 16, static_cast<float>(i % 120)));
    }
    ZUS_TEXLIST* list = null.list;
    FakeTask task = {};
    for (auto _ : state) {
        for (int batch = 0; batch < kSprites / kBatch; ++batch) {
            kyAnim2DTexList = list;
            for (KY_ANIM2D_NODE* node : nodes) {
                kyAnim2DAdvance(node, 1.0f);
                kyAnim2DQueueTree(node);
            }
            kyAnim2DSortDrawList();
            kyAnim2DFlush();
            kyAnim2DClearDrawList();
            // The callback the flush recorded, as the draw thread runs it.
            const KY_DRAW_LIST* recording = kyDrawGetList(kyDrawGetRecordingSlot());
            const size_t last = recording->commandBytes - sizeof(KY_DRAW_CMD);
            const auto* cmd = reinterpret_cast<const KY_DRAW_CMD*>(
                reinterpret_cast<const unsigned char*>(recording->commands) + last);
            task.work[0] = static_cast<const KY_DRAW_CALLBACK*>(cmd->data)->data[0];
            kyAnim2DDrawSprites(&task.tcb);
        }
        kyDrawListSwap();
        d3d9NullClearCalls(null.device);
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
    state.counters["time_per_sprite"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kSprites),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (KY_ANIM2D_NODE* node : nodes) {
        kyAnim2DFree(node);
    }
    kyAnim2DTerm();
    kyDrawListTerm();
    kyDrawTerm();
    kyHeapDestroy();
}
BENCHMARK(BM_AnimatedSprites)->Unit(benchmark::kMicrosecond);

}  // namespace
