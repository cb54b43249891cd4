// A real (GL) device on a plain SDL window of a given size, opened the way
// start-up opens it, for pixel tests under Xvfb. The main thread keeps the
// graphics context.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "library/zu/zu_device.h"
#include "library/zu/zu_objbuf.h"
#include "library/zu/zu_prim.h"
#include "library/zu/zu_shader.h"
#include "platform/d3d9/d3d9_layer.h"
#include "tests/morwell/test_canvas.h"

namespace gltest {

inline SDL_Window*& window() {
    static SDL_Window* w = nullptr;
    return w;
}

// Any handle stands for the test's one window.
inline HWND handle() { return reinterpret_cast<HWND>(uintptr_t{0x40}); }

inline bool openDevice(int width, int height) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // As the window layer makes it: the back buffer is the window's own.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window() =
        SDL_CreateWindow("pixels", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window() == nullptr)
        return false;
    d3d9SetBackend(D3D9_BACKEND_GL);
    d3d9SetWindowResolver([](HWND) { return window(); });
    kyCanvas = kyTestCanvas(width, height, handle());
    kyDeviceOpen(&kyCanvas, 0);
    kyDeviceCreated();
    // The start-up step let the context go; this thread goes on drawing.
    d3d9AcquireContext(kyDeviceGet());
    return kyDeviceGet() != nullptr;
}

inline void closeDevice() {
    if (kyDeviceGet() != nullptr) {
        kyDrawReleaseScreenShaders();
        kyDeviceLost();
        zuResetDynamicVertexBuffer();
        zuReleaseDeviceObjects();
        kyRenderTargetDestroy(&kyBackBufferTarget);
        kyDeviceRelease();
    }
    d3d9SetWindowResolver(nullptr);
    if (window() != nullptr)
        SDL_DestroyWindow(window());
    window() = nullptr;
}

// The texels of a surface or a texture's top level as B, G, R, A words.
inline std::vector<uint32_t> readSurface(IDirect3DSurface9* surface) {
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    std::vector<uint32_t> texels(size_t(desc.Width) * desc.Height);
    D3DLOCKED_RECT locked;
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return {};
    for (UINT y = 0; y < desc.Height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x)
            texels[size_t(y) * desc.Width + x] = row[x];
    }
    surface->UnlockRect();
    return texels;
}

inline std::vector<uint32_t> readTexture(IDirect3DTexture9* texture) {
    IDirect3DSurface9* level = nullptr;
    texture->GetSurfaceLevel(0, &level);
    std::vector<uint32_t> texels = readSurface(level);
    level->Release();
    return texels;
}

// A texel pattern in which every texel differs from its neighbours and from
// every other column, so a shift or a blend by half a pixel shows.
inline uint32_t checker(int x, int y) {
    const uint32_t b = uint32_t(x) & 0xFF;
    const uint32_t g = uint32_t(y) & 0xFF;
    const uint32_t r = (uint32_t(x) >> 8) * 0x40 + ((x ^ y) & 1) * 0x20 + (uint32_t(y) >> 8) * 0x08;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

inline void fillTexture(IDirect3DTexture9* texture, uint32_t (*texel)(int x, int y)) {
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0)))
        return;
    for (UINT y = 0; y < desc.Height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) +
                                                    size_t(y) * locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x)
            row[x] = texel(int(x), int(y));
    }
    texture->UnlockRect(0);
}

// A 4 x 4 texture of one B, G, R, A word (the caller releases it).
inline IDirect3DTexture9* solidTexture(IDirect3DDevice9* device, uint32_t texel) {
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(
            device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr)))
        return nullptr;
    static uint32_t value;
    value = texel;
    fillTexture(texture, [](int, int) { return value; });
    return texture;
}

// What drawing tests leave bound goes (shaders, declaration, stage 0's
// texture), and the standard shader's programs with it.
inline void releaseDrawing(IDirect3DDevice9* device) {
    if (device != nullptr) {
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetVertexDeclaration(nullptr);
        device->SetTexture(0, nullptr);
        zuResetVertexDeclarationCache();
    }
    zuReleaseShaderPrograms();
}

}  // namespace gltest
