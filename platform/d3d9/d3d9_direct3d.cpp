// The Direct3D object: adapter 0 and its display modes from SDL, device
// creation with the layer's backend choice and test switches; and the layer
// services of d3d9_layer.h.
#include "platform/d3d9/d3d9_internal.h"
#include "platform/win32/win32_sdl.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

namespace d3d9 {

void fillCaps(D3DCAPS9* caps, D3DDEVTYPE type, UINT adapter);

namespace {

// Guards the settings below. It is not recursive, so a function that holds it must not call
// another one here that takes it.
std::mutex g_settingsLock;
D3D9BackendKind g_backend = D3D9_BACKEND_GL;
// Until a caller chooses, the test hook QUARN_TEST_DEVICE may: "null" runs the
// program on the recording backend (headless runs that check no picture).
bool g_backendChosen = false;

// Called from d3d9GetBackend, which already holds g_settingsLock; taking the lock here as well
// would deadlock. The chosen flag is set first, so whatever the variable holds, the environment is
// read once and the message below appears at most once.
void chooseBackendFromEnvironment() {
    g_backendChosen = true;
    const char* device = std::getenv("QUARN_TEST_DEVICE");
    if (device == nullptr || std::strcmp(device, "gl") == 0)
        return;
    if (std::strcmp(device, "null") == 0) {
        g_backend = D3D9_BACKEND_NULL;
        return;
    }
    std::fprintf(stderr,
                 "QUARN_TEST_DEVICE: \"%s\" is neither gl nor null; the gl device is used\n",
                 device);
}
bool g_failCreate9Ex = false;
// Pairs of device type and behaviour flags whose device creation is made to fail. The flags must
// match exactly: an entry for one combination does not affect another.
std::set<std::pair<DWORD, DWORD>> g_failTries;
D3D9WindowResolver g_resolver = nullptr;

bool tryFails(D3DDEVTYPE type, DWORD behaviour) {
    std::lock_guard<std::mutex> hold(g_settingsLock);
    return g_failTries.count({type, behaviour}) != 0;
}

// Display modes of adapter 0 in one format (SDL gives 32-bit modes; they
// serve both 32-bit formats). A rate of 0 reads as 60.
std::vector<D3DDISPLAYMODE> displayModes(D3DFORMAT format) {
    std::vector<D3DDISPLAYMODE> modes;
    if (format != D3DFMT_X8R8G8B8 && format != D3DFMT_A8R8G8B8)
        return modes;
    // The guard keeps repeated queries from adding to SDL's count of subsystem starts. Without
    // video there are no modes, so callers see a count of 0.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return modes;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        // A mode that SDL cannot describe is dropped, so positions in the result can be lower than
        // SDL's own indices.
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            continue;
        D3DDISPLAYMODE m{UINT(mode.w), UINT(mode.h),
                         UINT(mode.refresh_rate ? mode.refresh_rate : 60), format};
        modes.push_back(m);
    }
    return modes;
}

// One class serves both interfaces; extended_ only decides whether CreateDeviceEx is allowed. It
// starts with one reference, which belongs to the caller of Direct3DCreate9 or Direct3DCreate9Ex.
class Direct3D final : public IDirect3D9Ex {
public:
    explicit Direct3D(bool extended) : extended_(extended) {}
    DWORD AddRef() override { return ++refs_; }
    DWORD Release() override {
        // The count is kept in a local because no member may be read after delete this. The atomic
        // decrement lets exactly one thread see 0.
        DWORD left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    UINT GetAdapterCount() override { return 1; }
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override {
        return adapter == 0 ? static_cast<UINT>(displayModes(format).size()) : 0;
    }
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index,
                             D3DDISPLAYMODE* out) override {
        if (adapter != 0 || !out)
            return D3DERR_INVALIDCALL;
        std::vector<D3DDISPLAYMODE> modes = displayModes(format);
        if (index >= modes.size())
            return D3DERR_INVALIDCALL;
        *out = modes[index];
        return D3D_OK;
    }
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override {
        if (adapter != 0 || !out)
            return D3DERR_INVALIDCALL;
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return D3DERR_NOTAVAILABLE;
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
            return D3DERR_NOTAVAILABLE;
        *out = {UINT(mode.w), UINT(mode.h), UINT(mode.refresh_rate ? mode.refresh_rate : 60),
                D3DFMT_X8R8G8B8};
        return D3D_OK;
    }
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
        if (adapter != 0 || !caps)
            return D3DERR_INVALIDCALL;
        fillCaps(caps, type, adapter);
        return D3D_OK;
    }
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** out) override {
        // create fills an IDirect3DDevice9Ex pointer, whose address cannot pass as the address of
        // a base interface pointer, hence the local. It stays null when creation fails.
        IDirect3DDevice9Ex* device = nullptr;
        HRESULT hr = create(adapter, type, focus, behaviour, params, false, &device);
        if (out)
            *out = device;
        return hr;
    }
    HRESULT CreateDeviceEx(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour,
                           D3DPRESENT_PARAMETERS* params, D3DDISPLAYMODEEX*,
                           IDirect3DDevice9Ex** out) override {
        // An object from Direct3DCreate9 has this method too, but refuses it. The unnamed display
        // mode parameter is ignored.
        if (!extended_)
            return D3DERR_INVALIDCALL;
        return create(adapter, type, focus, behaviour, params, true, out);
    }

private:
    // Shared path of both creation calls. The type and behaviour flags reach only the failure
    // switch and the call record; they do not change how the device is built.
    HRESULT create(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour,
                   D3DPRESENT_PARAMETERS* params, bool extended, IDirect3DDevice9Ex** out) {
        if (!out || !params || adapter != 0)
            return D3DERR_INVALIDCALL;
        *out = nullptr;
        if (tryFails(type, behaviour))
            return D3DERR_NOTAVAILABLE;
        HWND window = params->hDeviceWindow ? params->hDeviceWindow : focus;
        // Read at each creation, so d3d9SetBackend affects later devices and leaves existing ones
        // on their backend.
        std::unique_ptr<Backend> backend =
            d3d9GetBackend() == D3D9_BACKEND_NULL ? makeNullBackend() : makeGlBackend();
        Device* device = new Device(std::move(backend), extended);
        HRESULT hr = device->open(window, params);
        if (FAILED(hr)) {
            device->Release();
            return hr;
        }
        device->record("CreateDevice", {type, behaviour});
        *out = device;
        return D3D_OK;
    }

    bool extended_;
    std::atomic<DWORD> refs_{1};
};

}  // namespace

// The pointer is copied out and called after the lock is gone, so a resolver may itself call the
// layer's settings functions. A resolver replaces the Win32 lookup completely, and it is also
// asked about a null window.
SDL_Window* resolveWindow(HWND window) {
    D3D9WindowResolver resolver;
    {
        std::lock_guard<std::mutex> hold(g_settingsLock);
        resolver = g_resolver;
    }
    if (resolver)
        return resolver(window);
    return window ? win32SdlWindow(window) : nullptr;
}

// The back buffer takes the window's drawable size where the parameters hold 0.
void fillBackBufferSize(D3DPRESENT_PARAMETERS* params, HWND window) {
    if (params->BackBufferWidth && params->BackBufferHeight)
        return;
    int w = 0, h = 0;
    if (SDL_Window* sdl = resolveWindow(window))
        SDL_GL_GetDrawableSize(sdl, &w, &h);
    // With no window, or one without a size yet, the fallback is 1280x720. Each dimension is
    // filled on its own: width 800 and height 0 on a 1024x768 window give 800x768.
    if (w <= 0 || h <= 0)
        w = 1280, h = 720;
    if (!params->BackBufferWidth)
        params->BackBufferWidth = UINT(w);
    if (!params->BackBufferHeight)
        params->BackBufferHeight = UINT(h);
}

}  // namespace d3d9

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    return new d3d9::Direct3D(false);
}

// The failure switch is tested before the SDK version, and *out is null on both of those failures.
// On success the caller owns the object's single reference.
HRESULT Direct3DCreate9Ex(UINT sdkVersion, IDirect3D9Ex** out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    {
        std::lock_guard<std::mutex> hold(d3d9::g_settingsLock);
        if (d3d9::g_failCreate9Ex)
            return D3DERR_NOTAVAILABLE;
    }
    if (sdkVersion != D3D_SDK_VERSION)
        return D3DERR_INVALIDCALL;
    *out = new d3d9::Direct3D(true);
    return D3D_OK;
}

void d3d9SetBackend(D3D9BackendKind kind) {
    std::lock_guard<std::mutex> hold(d3d9::g_settingsLock);
    d3d9::g_backend = kind;
    d3d9::g_backendChosen = true;
}

// The first call settles the backend from the environment unless d3d9SetBackend came earlier; from
// then on the variable is not read again.
D3D9BackendKind d3d9GetBackend() {
    std::lock_guard<std::mutex> hold(d3d9::g_settingsLock);
    if (!d3d9::g_backendChosen)
        d3d9::chooseBackendFromEnvironment();
    return d3d9::g_backend;
}

void d3d9SetFailCreate9Ex(bool fail) {
    std::lock_guard<std::mutex> hold(d3d9::g_settingsLock);
    d3d9::g_failCreate9Ex = fail;
}

void d3d9SetFailDeviceTry(D3DDEVTYPE type, DWORD behaviour, bool fail) {
    std::lock_guard<std::mutex> hold(d3d9::g_settingsLock);
    if (fail)
        d3d9::g_failTries.insert({type, behaviour});
    else
        d3d9::g_failTries.erase({type, behaviour});
}

void d3d9ClearFailSwitches() {
    std::lock_guard<std::mutex> hold(d3d9::g_settingsLock);
    d3d9::g_failCreate9Ex = false;
    d3d9::g_failTries.clear();
}

void d3d9SetWindowResolver(D3D9WindowResolver resolver) {
    std::lock_guard<std::mutex> hold(d3d9::g_settingsLock);
    d3d9::g_resolver = resolver;
}

// A GL context is current on one thread at a time, so the holding thread must release it before
// another acquires it. A null device, or one of another class, is ignored.
void d3d9ReleaseContext(IDirect3DDevice9* device) {
    if (auto* d = dynamic_cast<d3d9::Device*>(device))
        d->backend().releaseContext(*d);
}

void d3d9AcquireContext(IDirect3DDevice9* device) {
    if (auto* d = dynamic_cast<d3d9::Device*>(device))
        d->backend().acquireContext(*d);
}

bool d3d9HoldsContext(IDirect3DDevice9* device) {
    auto* d = dynamic_cast<d3d9::Device*>(device);
    return d && d->backend().holdsContext(*d);
}

bool d3d9BackBufferIsWindow(IDirect3DDevice9* device) {
    auto* d = dynamic_cast<d3d9::Device*>(device);
    return d && d->backend().backBufferIsWindow();
}

int d3d9PendingReleaseCount(IDirect3DDevice9* device) {
    auto* d = dynamic_cast<d3d9::Device*>(device);
    return d ? d->backend().pendingReleases() : 0;
}

// Gives the device's own list, not a copy: further recording or d3d9NullClearCalls changes it, and
// it dies with the device. The static empty list gives other devices something to refer to.
const std::vector<D3D9Call>& d3d9NullCalls(IDirect3DDevice9* device) {
    static const std::vector<D3D9Call> none;
    auto* d = dynamic_cast<d3d9::Device*>(device);
    return d ? d->calls : none;
}

void d3d9NullClearCalls(IDirect3DDevice9* device) {
    if (auto* d = dynamic_cast<d3d9::Device*>(device))
        d->calls.clear();
}

int d3d9LiveObjectCount() { return d3d9::liveObjects(); }

uint64_t d3d9ObjectId(IUnknown* object) { return d3d9::Device::idOf(object); }

// Works for classes built on Tracked. The device and the Direct3D object are not, so for them, as
// for null, the result is 0.
DWORD d3d9RefCount(IUnknown* object) {
    auto* tracked = dynamic_cast<d3d9::Tracked*>(object);
    return tracked ? tracked->refCount() : 0;
}
