// A gl-backend device on a hidden SDL window, for pixel tests under Xvfb.
#pragma once

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_layer.h"
#include "platform/d3dx9/d3dx9.h"

namespace d3d9test {

// Gives each pixel test a fresh Direct3D 9 device on the GL backend, drawing to one small hidden
// window that is created once and reused by later tests. SetUp installs a resolver that maps the
// made-up window handle to this SDL window, then creates the device and notes the number of live
// layer objects. Tests draw with the helpers and read pixels back by locking a surface. TearDown
// checks for GL errors and that the object count is back at its starting value, so a test must
// release everything it creates.
inline SDL_Window*& testWindow() {
    static SDL_Window* window = nullptr;
    return window;
}
// Ignores the handle, so whatever window the device names, it draws to the test window.
inline SDL_Window* resolveTestWindow(HWND) { return testWindow(); }
inline HWND fakeWindow() { return reinterpret_cast<HWND>(uintptr_t(0x1000)); }

// The field order must match kVertexFvf: four floats, the colour, then two floats, 28 bytes in
// all. drawQuad passes sizeof(Vertex) as the stride, so a field added here alone would break the
// layout.
struct Vertex {  // XYZRHW | DIFFUSE | TEX1
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class GlDevice : public ::testing::Test {
protected:
    static constexpr UINT kSize = 16;

    void SetUp() override {
        // If window creation fails the pointer stays null, and the next test tries again.
        if (!testWindow()) {
            ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
            // SDL applies these attributes when the window and its context are created, so they
            // must be set first. Depth and stencil sizes agree with the D24S8 format requested
            // below.
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
            // The back buffer's size: it is the window's own framebuffer.
            testWindow() = SDL_CreateWindow("d3d9 test", 0, 0, kSize, kSize,
                                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            ASSERT_NE(testWindow(), nullptr) << SDL_GetError();
        }
        // The resolver and backend are chosen before the Direct3D object and the device are
        // created.
        d3d9SetWindowResolver(resolveTestWindow);
        d3d9SetBackend(D3D9_BACKEND_GL);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        params = {};
        params.BackBufferWidth = kSize;
        params.BackBufferHeight = kSize;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.hDeviceWindow = fakeWindow();
        params.Windowed = TRUE;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        // Present does not wait for the display's refresh.
        params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, fakeWindow(),
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
                  D3D_OK);
        // Counted after the device exists, so whatever the layer creates along with it belongs to
        // the baseline.
        liveAtStart = d3d9LiveObjectCount();
    }

    void TearDown() override {
        // glGetError needs a current context, so it is asked only while this device holds it.
        if (device && d3d9HoldsContext(device)) {
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the layer made a GL error";
        }
        // The count is compared before the device is released, because the baseline includes the
        // device's own objects.
        if (device) {
            EXPECT_EQ(d3d9LiveObjectCount(), liveAtStart) << "a layer object leaked";
            device->Release();
        }
        if (d3d)
            d3d->Release();
    }

    // Pixels of the current render target 0 as 0xAARRGGBB.
    std::vector<uint32_t> readTarget() {
        IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(device->GetRenderTarget(0, &surface), D3D_OK);
        std::vector<uint32_t> out = readSurface(surface);
        // GetRenderTarget adds a reference; without this release the leak check in TearDown could
        // fail.
        surface->Release();
        return out;
    }
    std::vector<uint32_t> readSurface(IDirect3DSurface9* surface) {
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<uint32_t> out(desc.Width * desc.Height);
        // Rows are copied one by one because the pitch may be larger than width times four. The
        // copy takes four bytes a pixel, so the surface must have a 32-bit format.
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&out[y * desc.Width],
                        static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, desc.Width * 4);
        surface->UnlockRect();
        return out;
    }

    // A screen-space rectangle of pre-transformed vertices as a strip.
    static void quad(Vertex out[4], float x0, float y0, float x1, float y1, float z, D3DCOLOR c,
                     float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
        // The corners go top left, top right, bottom left, bottom right, the order in which a
        // strip of two triangles fills the rectangle. An rhw of 1 means no perspective.
        out[0] = {x0, y0, z, 1, c, u0, v0};
        out[1] = {x1, y0, z, 1, c, u1, v0};
        out[2] = {x0, y1, z, 1, c, u0, v1};
        out[3] = {x1, y1, z, 1, c, u1, v1};
    }
    void drawQuad(const Vertex q[4]) {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(device->SetFVF(kVertexFvf), D3D_OK);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(Vertex)), D3D_OK);
    }
    // Plain state: no culling, depth, blending or alpha test.
    void plainStates() {
        // Direct3D culls by default and enables depth testing when the device has an automatic
        // depth buffer, as this one does, so both need switching off.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    }

    // The texels are rows of w without gaps, at least w * h of them. Only level 0 is filled, so a
    // caller asking for more levels must supply the rest. The caller releases the texture.
    IDirect3DTexture9* makeTexture(UINT w, UINT h, const std::vector<uint32_t>& texels,
                                   UINT levels = 1) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(w, h, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                        nullptr),
                  D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[y * w],
                        w * 4);
        texture->UnlockRect(0);
        return texture;
    }

    // Compiles HLSL and creates the shader named by the template argument, so the profile must be
    // of the same kind. Returns null if compilation fails; otherwise the caller releases the
    // shader, and also the constant table if it asked for one.
    template <class Shader>
    Shader* compile(const char* source, const char* entry, const char* profile,
                    ID3DXConstantTable** table = nullptr, const D3DXMACRO* defines = nullptr) {
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        HRESULT hr = D3DXCompileShader(source, UINT(std::strlen(source)), defines, nullptr, entry,
                                       profile, 0, &code, &errors, table);
        EXPECT_EQ(hr, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer())
                                         : "");
        // Released before the result is checked, since the compiler may return messages in either
        // case and the early return would leak them.
        if (errors)
            errors->Release();
        if (FAILED(hr))
            return nullptr;
        Shader* shader = nullptr;
        const DWORD* words = static_cast<const DWORD*>(code->GetBufferPointer());
        // The branch must be chosen at compile time: the shader pointer has the right type for
        // just one of the two calls.
        if constexpr (std::is_same_v<Shader, IDirect3DVertexShader9>)
            EXPECT_EQ(device->CreateVertexShader(words, &shader), D3D_OK);
        else
            EXPECT_EQ(device->CreatePixelShader(words, &shader), D3D_OK);
        code->Release();
        return shader;
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS params{};
    int liveAtStart = 0;
};

// Channel-wise compare with a tolerance.
inline ::testing::AssertionResult closeTo(uint32_t got, uint32_t want, int tolerance = 2) {
    for (int s = 0; s < 32; s += 8) {
        // Widened to int so that the difference can be negative. With the default tolerance, 0x80
        // matches 0x82 but not 0x83.
        int a = int((got >> s) & 0xFF), b = int((want >> s) & 0xFF);
        if (std::abs(a - b) > tolerance) {
            char text[48];
            std::snprintf(text, sizeof text, "got 0x%08X want 0x%08X", got, want);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace d3d9test
