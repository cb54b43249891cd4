// Draw throughput of the gl backend on the current GL driver (llvmpipe under
// Xvfb in CI): a 1000-quad user-pointer batch, and a 1280x720 textured copy.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_layer.h"

namespace {

SDL_Window* g_window = nullptr;
SDL_Window* resolve(HWND) { return g_window; }

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

struct Bench {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    bool ok = false;

    explicit Bench(UINT w, UINT h) {
        if (!g_window) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
                return;
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            g_window = SDL_CreateWindow("bench", 0, 0, int(w), int(h),
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            if (!g_window)
                return;
        }
        d3d9SetWindowResolver(resolve);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = w;
        p.BackBufferHeight = h;
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ok = d3d->CreateDevice(0, D3DDEVTYPE_HAL, reinterpret_cast<HWND>(uintptr_t(1)), 0x44, &p,
                               &device) == D3D_OK;
        if (ok) {
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            device->SetRenderState(D3DRS_ZENABLE, FALSE);
            device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        }
    }
    ~Bench() {
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
    }
    // Waits for the GPU by reading one pixel back.
    void finish() {
        IDirect3DSurface9* s = nullptr;
        device->GetRenderTarget(0, &s);
        D3DLOCKED_RECT locked;
        RECT r{0, 0, 1, 1};
        s->LockRect(&locked, &r, D3DLOCK_READONLY);
        s->UnlockRect();
        s->Release();
    }
};

void quadBatch(benchmark::State& state) {
    Bench b(1280, 720);
    if (!b.ok) {
        state.SkipWithError("no GL 4.5 device");
        return;
    }
    std::vector<Vertex> v;
    for (int i = 0; i < 1000; ++i) {
        float x = float(i % 40) * 32, y = float(i / 40) * 28;
        Vertex q[4] = {{x, y, 0, 1, 0x80FF8040, 0, 0},
                       {x + 24, y, 0, 1, 0x80FF8040, 1, 0},
                       {x, y + 20, 0, 1, 0x80FF8040, 0, 1},
                       {x + 24, y + 20, 0, 1, 0x80FF8040, 1, 1}};
        for (int k : {0, 1, 2, 2, 1, 3})
            v.push_back(q[k]);
    }
    b.device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    b.device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    b.device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (auto _ : state) {
        b.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2000, v.data(), sizeof(Vertex));
        b.finish();
    }
    state.counters["batches/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(quadBatch)->Unit(benchmark::kMillisecond);

void fullScreenCopy(benchmark::State& state) {
    Bench b(1280, 720);
    if (!b.ok) {
        state.SkipWithError("no GL 4.5 device");
        return;
    }
    IDirect3DTexture9* source = nullptr;
    b.device->CreateTexture(1280, 720, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                            &source, nullptr);
    b.device->SetTexture(0, source);
    b.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    b.device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    b.device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    Vertex q[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                   {1279.5f, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                   {-0.5f, 719.5f, 0, 1, 0xFFFFFFFF, 0, 1},
                   {1279.5f, 719.5f, 0, 1, 0xFFFFFFFF, 1, 1}};
    for (auto _ : state) {
        b.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(Vertex));
        b.finish();
    }
    state.counters["copies/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    b.device->SetTexture(0, nullptr);
    source->Release();
}
BENCHMARK(fullScreenCopy)->Unit(benchmark::kMillisecond);

}  // namespace
