// Draw cost of the gl backend against plain OpenGL doing the same work on the
// same context and target (llvmpipe under Xvfb in CI), in one run: a
// 1000-quad user-pointer batch, and a 1280x720 textured copy onto the back
// buffer and into a render target. Each iteration runs both ways in turn and
// waits for the result by reading one pixel back, after a few untimed rounds
// (each side's first draws compile its shaders for the rasterizer); the time
// reported is the layer's, and the counters give the median of each side and
// of the ratio layer / GL over the pairs.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/d3d9_plain_gl.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_layer.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

SDL_Window* g_window = nullptr;
SDL_Window* resolve(HWND) { return g_window; }

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

using Clock = std::chrono::steady_clock;

struct Bench {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    bool ok = false;

    Bench() {
        if (!g_window) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
                return;
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
            g_window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            if (!g_window)
                return;
        }
        d3d9SetWindowResolver(resolve);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = kWidth;
        p.BackBufferHeight = kHeight;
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
    // Waits for the drawing by reading one pixel of render target 0 back.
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

// The plain GL side: one program, one vertex array, one buffer, drawn into the
// window's framebuffer, with the layer's vertex layout.
struct Plain {
    GLuint program = 0, vao = 0, buffer = 0;

    Plain(const char* vs, const char* fs) {
        program = plainProgram(vs, fs);
        glCreateBuffers(1, &buffer);
        glCreateVertexArrays(1, &vao);
        glEnableVertexArrayAttrib(vao, 0);
        glVertexArrayAttribFormat(vao, 0, 4, GL_FLOAT, GL_FALSE, 0);
        glEnableVertexArrayAttrib(vao, 1);
        glVertexArrayAttribFormat(vao, 1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 16);
        glEnableVertexArrayAttrib(vao, 2);
        glVertexArrayAttribFormat(vao, 2, 2, GL_FLOAT, GL_FALSE, 20);
        for (GLuint a = 0; a < 3; ++a)
            glVertexArrayAttribBinding(vao, a, 0);
        glVertexArrayVertexBuffer(vao, 0, buffer, 0, sizeof(Vertex));
    }
    ~Plain() {
        glDeleteProgram(program);
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &buffer);
    }
    // One upload and one draw into the window (or a framebuffer object).
    void draw(GLenum mode, const std::vector<Vertex>& v, GLuint framebuffer = 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        glUseProgram(program);
        glBindVertexArray(vao);
        glNamedBufferData(buffer, GLsizeiptr(v.size() * sizeof(Vertex)), v.data(), GL_STREAM_DRAW);
        glDrawArrays(mode, 0, GLsizei(v.size()));
    }
    static void finish(GLuint framebuffer = 0) {
        uint8_t pixel[4];
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, pixel);
    }
};

// Pixel positions to clip space; the upper-left clip origin is the layer's.
const char* const kPlainVs = R"(#version 450 core
layout(location = 0) in vec4 a_Position;
layout(location = 1) in vec4 a_Color;
layout(location = 2) in vec2 a_TexCoord;
out vec4 v_Color;
out vec2 v_TexCoord;
void main() {
    gl_Position = vec4(a_Position.x / 640.0 - 1.0, 1.0 - a_Position.y / 360.0, 0.0, 1.0);
    v_Color = a_Color;
    v_TexCoord = a_TexCoord;
}
)";
const char* const kPlainColourFs = R"(#version 450 core
in vec4 v_Color;
layout(location = 0) out vec4 o_Color;
void main() { o_Color = v_Color; }
)";
const char* const kPlainTextureFs = R"(#version 450 core
in vec2 v_TexCoord;
layout(binding = 0) uniform sampler2D s_Texture;
layout(location = 0) out vec4 o_Color;
void main() { o_Color = texture(s_Texture, v_TexCoord); }
)";

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Runs `layer` and `plain` in turn each iteration; reports the layer's time,
// and the medians of both sides and of the paired ratio (the machine's speed
// drifts less within one pair than across the run). Both sides run a few
// times first: each side's first draw on a new context compiles its shaders
// for the rasterizer, tens of milliseconds that would swamp a mean.
template <class Layer, class Gl>
void compare(benchmark::State& state, Layer layer, Gl plain) {
    for (int i = 0; i < 3; ++i) {
        layer();
        plain();
    }
    std::vector<double> layerTimes, plainTimes, ratios;
    for (auto _ : state) {
        auto t0 = Clock::now();
        layer();
        auto t1 = Clock::now();
        plain();
        auto t2 = Clock::now();
        layerTimes.push_back(seconds(t1 - t0));
        plainTimes.push_back(seconds(t2 - t1));
        ratios.push_back(layerTimes.back() / plainTimes.back());
        state.SetIterationTime(layerTimes.back());
    }
    state.counters["layer_ms"] = median(layerTimes) * 1000.0;
    state.counters["gl_ms"] = median(plainTimes) * 1000.0;
    state.counters["layer_per_gl"] = median(ratios);
}

void quadBatch(benchmark::State& state) {
    Bench b;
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
    Plain gl(kPlainVs, kPlainColourFs);
    compare(
        state,
        [&] {
            b.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2000, v.data(), sizeof(Vertex));
            b.finish();
        },
        [&] {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            gl.draw(GL_TRIANGLES, v);
            Plain::finish();
        });
}
BENCHMARK(quadBatch)->Unit(benchmark::kMillisecond)->UseManualTime();

// The textured copy of a 1280x720 texture, onto the back buffer (the window)
// or into a render target (a framebuffer object, where the pixel stage reads
// its inputs at the tie offset).
void copy(benchmark::State& state, bool intoTarget) {
    Bench b;
    if (!b.ok) {
        state.SkipWithError("no GL 4.5 device");
        return;
    }
    IDirect3DTexture9* source = nullptr;
    IDirect3DTexture9* target = nullptr;
    IDirect3DSurface9* targetSurface = nullptr;
    b.device->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                            D3DPOOL_DEFAULT, &source, nullptr);
    if (intoTarget) {
        b.device->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                D3DPOOL_DEFAULT, &target, nullptr);
        target->GetSurfaceLevel(0, &targetSurface);
        b.device->SetRenderTarget(0, targetSurface);
        b.device->SetDepthStencilSurface(nullptr);
    }
    b.device->SetTexture(0, source);
    b.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    b.device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    b.device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    const std::vector<Vertex> q = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                                   {kWidth - 0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                                   {-0.5f, kHeight - 0.5f, 0, 1, 0xFFFFFFFF, 0, 1},
                                   {kWidth - 0.5f, kHeight - 0.5f, 0, 1, 0xFFFFFFFF, 1, 1}};
    Plain gl(kPlainVs, kPlainTextureFs);
    GLuint texture = 0, sampler = 0, into = 0, fbo = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, kWidth, kHeight);
    glCreateSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (intoTarget) {
        glCreateTextures(GL_TEXTURE_2D, 1, &into);
        glTextureStorage2D(into, 1, GL_RGBA8, kWidth, kHeight);
        glCreateFramebuffers(1, &fbo);
        glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, into, 0);
    }
    compare(
        state,
        [&] {
            b.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q.data(), sizeof(Vertex));
            b.finish();
        },
        [&] {
            glDisable(GL_BLEND);
            glBindTextureUnit(0, texture);
            glBindSampler(0, sampler);
            gl.draw(GL_TRIANGLE_STRIP, q, fbo);
            Plain::finish(fbo);
        });
    glDeleteTextures(1, &texture);
    glDeleteTextures(1, &into);
    glDeleteFramebuffers(1, &fbo);
    glDeleteSamplers(1, &sampler);
    b.device->SetTexture(0, nullptr);
    if (targetSurface)
        targetSurface->Release();
    if (target)
        target->Release();
    source->Release();
}

void fullScreenCopy(benchmark::State& state) { copy(state, false); }
BENCHMARK(fullScreenCopy)->Unit(benchmark::kMillisecond)->UseManualTime();

void copyIntoTarget(benchmark::State& state) { copy(state, true); }
BENCHMARK(copyIntoTarget)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
