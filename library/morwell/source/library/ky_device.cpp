/*
 * Creates the main window's Direct3D 9 device, switches it between window and full screen, and
 * carries its objects across resets; smaller parts save screenshots, set a gamma ramp and load
 * shader includes. The state sits in file-scope variables: two parameter templates, one of which
 * is copied to currentParams before a creation or a switch. kyDeviceOpen fills the templates and
 * creates the device, but kyDeviceCreated is a separate call that must follow it. Later changes go
 * through runDeviceChange, which brackets the reset with kyDeviceLost and kyDeviceCreated while
 * the draw thread is kept off the device.
 */
#include "library/morwell/source/library/ky_device.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_config.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "library/morwell/source/library/ky_thread.h"
#include "library/zu/zu_device.h"
#include "library/zu/zu_prim.h"
#include "platform/d3d9/d3d9_layer.h"

namespace {

// 1 MiB. The same constant sizes the buffer and tells the zu library its capacity, so the two
// cannot drift apart.
constexpr UINT kDynamicVertexBytes = 0x100000;

IDirect3D9* direct3d = nullptr;
int extendedObject = 0;
IDirect3DDevice9* device = nullptr;

// The first two are templates and currentParams is the working copy handed to Direct3D, which may
// write values such as the chosen back buffer size into it. Copying keeps those values out of the
// templates.
D3DPRESENT_PARAMETERS windowedParams;
D3DPRESENT_PARAMETERS fullScreenParams;
D3DPRESENT_PARAMETERS currentParams;
int fullScreenWanted = 0;

HWND deviceWindow = nullptr;
// Window state taken before going full screen. kyDeviceLeaveFullscreen restores the style and
// outer rectangle from it and sizes the back buffer from the client rectangle.
LONG savedStyle = 0;
RECT savedWindowRect;
RECT savedClientRect;

KY_CANVAS* canvas = &kyCanvas;
void (*createdHook)() = nullptr;
void (*lostHook)() = nullptr;
IDirect3DVertexBuffer9* dynamicVertexBuffer = nullptr;
KY_RENDER_TARGET deviceTarget;

KY_DX_INCLUDE_PROC includeProc = nullptr;
CKyDxInclude includeHandler;
std::string includeDir;

// Set for the whole of runDeviceChange. It stops nested requests and also tells kyDeviceCreated
// whether it runs at start-up or inside a switch. It is a plain int, so it guards against re-entry
// on one thread, not against a second thread.
int switchBusy = 0;

struct DeviceTry {
    D3DDEVTYPE type;
    DWORD behaviour;
};
// Tried in order, fastest first. All carry the multithreaded flag because the main thread and the
// draw thread both use the device.
constexpr DeviceTry kTries[3] = {
    {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED},
    {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED},
    {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED},
};

// Presents wait for the display unless the interval is immediate.
void updatePacing() {
    // Reads currentParams, so a caller has to assign the new parameters first.
    canvas->vsyncPacing =
        currentParams.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE ? 1 : 0;
}

// After a switch: with pacing by the display the draw timer restarts its period.
void updatePacingAfterSwitch() {
    updatePacing();
    if (canvas->vsyncPacing != 0) {
        if (KY_TIMER* timer = kyDrawGetTimer()) {
            kyTimerSetPeriod(timer, kyFramePeriod(kyFrameGetDrawFactor()));
        }
    }
}

// Must run while the window still has its windowed shape; once the style and size have changed,
// the rectangles to return to are gone.
void saveWindowRects() {
    GetWindowRect(deviceWindow, &savedWindowRect);
    GetClientRect(deviceWindow, &savedClientRect);
}

UINT configuredAdapter() {
    // The configuration's adapter byte is signed; one the system does not have
    // (a negative one included) would make every creation try fail.
    const int adapter = kyConfig != nullptr ? kyConfig->adapter : 0;
    // Needs direct3d to exist already; without it the count is 0 and adapter 0 is chosen. With one
    // adapter, a configured 1 fails the check below (1 >= 1) and also gives 0.
    const UINT count = direct3d != nullptr ? direct3d->GetAdapterCount() : 0;
    if (adapter < 0 || static_cast<UINT>(adapter) >= count) {
        std::fprintf(stderr,
                     "kyDevice: display adapter %d of main.conf does not exist (%u adapters); "
                     "using adapter 0\n",
                     adapter, count);
        return 0;
    }
    return static_cast<UINT>(adapter);
}

}  // namespace

void kyDeviceSetCreatedHook(void (*hook)()) { createdHook = hook; }
void kyDeviceSetLostHook(void (*hook)()) { lostHook = hook; }

void kyDeviceInitParams(HWND window, int fullScreen) {
    deviceWindow = window;
    savedStyle = GetWindowLongA(window, GWL_STYLE);
    GetWindowRect(window, &savedWindowRect);

    const float refresh = canvas->refreshRate;
    // The back buffer size stays zero here, which in windowed mode makes Direct3D use the window's
    // client size.
    windowedParams = D3DPRESENT_PARAMETERS{};
    windowedParams.BackBufferCount = 1;
    windowedParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    windowedParams.hDeviceWindow = window;
    windowedParams.Windowed = TRUE;
    windowedParams.EnableAutoDepthStencil = TRUE;
    windowedParams.AutoDepthStencilFormat = D3DFMT_D24S8;
    // The rate is truncated before the comparison: 60.0 waits for the display, while 59.94 becomes
    // 59 and presents at once, as does 144. Full screen below always waits.
    windowedParams.PresentationInterval =
        static_cast<int>(refresh) == 60 ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;

    fullScreenParams = windowedParams;
    fullScreenParams.Windowed = FALSE;
    fullScreenParams.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    fullScreenWanted = fullScreen;
    // Cleared until kyDeviceCreated installs the default procedure.
    includeProc = nullptr;

    // A display that reports no rate counts as 60.
    const float drawFactor = refresh > 0.0f ? 60.0f / refresh : 1.0f;
    // The factor is 60 Hz steps per display frame: 120 Hz gives 0.5, 30 Hz gives 2.
    kyFrameSetDrawFactor(drawFactor);
    kyFrameSetSpeedFactor(drawFactor);
}

void kyDeviceOpen(KY_CANVAS* record, int fullScreen) {
    canvas = record != nullptr ? record : &kyCanvas;
    // Only the lowest bit counts, so a value of 2 starts windowed. The full-screen size, format
    // and rate are filled in after this call because it rebuilds both templates from scratch.
    kyDeviceInitParams(canvas->window, fullScreen & 1);
    fullScreenParams.BackBufferWidth = static_cast<UINT>(canvas->windowWidth);
    fullScreenParams.BackBufferHeight = static_cast<UINT>(canvas->windowHeight);
    fullScreenParams.BackBufferFormat = static_cast<D3DFORMAT>(canvas->fullScreenFormat);
    fullScreenParams.FullScreen_RefreshRateInHz = static_cast<UINT>(canvas->refreshRate);

    if (FAILED(kyDeviceCreate())) {
        // Nothing can be drawn without a device: say so and end.
        std::fprintf(stderr, "kyDeviceOpen: no graphics device after three tries\n");
        MessageBoxA(nullptr, "The graphics device could not be created.\nGlimmerun cannot start.",
                    "Glimmerun", MB_OK);
        std::exit(EXIT_FAILURE);
    }
    kyRenderTargetInitBackBuffer();
    const D3DFORMAT formats[1] = {static_cast<D3DFORMAT>(canvas->backBufferFormat)};
    kyRenderTargetCreate(&deviceTarget, static_cast<int>(canvas->canvasWidth),
                         static_cast<int>(canvas->canvasHeight), 1, formats,
                         canvas->depthStencilFormat, 0x31);
}

HRESULT kyDeviceCreate() {
    direct3d = kyDeviceCreateDirect3D(&extendedObject);
    if (direct3d == nullptr) {
        return E_FAIL;
    }
    D3DDISPLAYMODEEX modeEx;
    // Stays null for a windowed start. In full screen it repeats the size, rate and format of the
    // parameters, since CreateDeviceEx requires the two to agree.
    D3DDISPLAYMODEEX* mode = nullptr;
    if (fullScreenWanted == 0) {
        currentParams = windowedParams;
    } else {
        // Saves the style and rectangles before making the window a popup, so a program started in
        // full screen can still return to a window.
        kyDeviceEnterFullscreen(1);
        currentParams = fullScreenParams;
        modeEx.Size = sizeof(D3DDISPLAYMODEEX);
        modeEx.Width = fullScreenParams.BackBufferWidth;
        modeEx.Height = fullScreenParams.BackBufferHeight;
        modeEx.RefreshRate = fullScreenParams.FullScreen_RefreshRateInHz;
        modeEx.Format = fullScreenParams.BackBufferFormat;
        modeEx.ScanLineOrdering = D3DSCANLINEORDERING_PROGRESSIVE;
        mode = &modeEx;
    }
    const HRESULT hr = kyDeviceCreateTry(configuredAdapter(), deviceWindow, mode);
    ShowCursor(FALSE);
    updatePacing();
    return hr;
}

// Uses currentParams and direct3d, so kyDeviceCreate sets both first. A try counts only when it
// succeeds and also yields a device; the global is written only then.
HRESULT kyDeviceCreateTry(UINT adapter, HWND window, D3DDISPLAYMODEEX* mode) {
    for (const DeviceTry& t : kTries) {
        IDirect3DDevice9* created = nullptr;
        if (SUCCEEDED(kyDeviceCreateOne(direct3d, extendedObject, adapter, t.type, window,
                                        t.behaviour, &currentParams, mode, &created)) &&
            created != nullptr) {
            device = created;
            return S_OK;
        }
    }
    return E_FAIL;
}

void kyDeviceCreated() {
    if (device == nullptr) {
        return;
    }
    zuInitDevice(device, &currentParams, 4, 4);
    zuSetShaderInclude(&includeHandler);
    // Replaces whatever procedure was set before. One set through kyDeviceSetIncludeHandler has to
    // be set again after this point, for which the created hook below runs late enough.
    includeProc = kyDeviceShaderInclude;
    // After kyDeviceLost this is already null; the release matters when the function is called
    // again without it.
    if (dynamicVertexBuffer != nullptr) {
        dynamicVertexBuffer->Release();
        dynamicVertexBuffer = nullptr;
    }
    if (SUCCEEDED(device->CreateVertexBuffer(kDynamicVertexBytes, D3DUSAGE_DYNAMIC, 0,
                                             D3DPOOL_DEFAULT, &dynamicVertexBuffer, nullptr))) {
        zuSetDynamicVertexBuffer(dynamicVertexBuffer, kDynamicVertexBytes);
    } else {
        std::fprintf(stderr, "kyDeviceCreated: no dynamic vertex buffer\n");
    }
    if (createdHook != nullptr) {
        createdHook();
    }
    // The start-up device work ends here: the context goes to the draw thread.
    if (!switchBusy && d3d9HoldsContext(device)) {
        // Inside a switch the context is kept, because runDeviceChange still has to hand the
        // device back through kyDrawGiveDevice.
        d3d9ReleaseContext(device);
    }
}

// Must run before a reset: plain Direct3D 9 fails Reset while default-pool resources, such as the
// dynamic vertex buffer, are alive. The hook lets the application drop its own.
void kyDeviceLost() {
    kyRenderTargetDestroy(&deviceTarget);
    if (lostHook != nullptr) {
        lostHook();
    }
    if (dynamicVertexBuffer != nullptr) {
        dynamicVertexBuffer->Release();
        dynamicVertexBuffer = nullptr;
    }
}

void kyDeviceEnterFullscreen(int saveStyle) {
    // Zero keeps the style saved earlier, for a caller whose window no longer has its windowed
    // style.
    if (saveStyle) {
        savedStyle = GetWindowLongA(deviceWindow, GWL_STYLE);
    }
    saveWindowRects();
    // Setting the style replaces every bit, so WS_VISIBLE has to be given again.
    SetWindowLongA(deviceWindow, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE));
}

HRESULT kyDeviceGoFullscreen(int saveStyle) {
    D3DDISPLAYMODE mode;
    // Without a matching mode the function leaves before touching the window or currentParams, so
    // the windowed state stays as it was.
    if (!kyDeviceFindMode(
            direct3d, &mode, fullScreenParams.BackBufferWidth, fullScreenParams.BackBufferHeight,
            fullScreenParams.FullScreen_RefreshRateInHz, fullScreenParams.BackBufferFormat)) {
        return E_FAIL;
    }
    // The nearest real mode is written into the template itself, so later switches start from
    // these values rather than the ones first asked for.
    fullScreenParams.BackBufferWidth = mode.Width;
    fullScreenParams.BackBufferHeight = mode.Height;
    fullScreenParams.FullScreen_RefreshRateInHz = mode.RefreshRate;
    kyDeviceEnterFullscreen(saveStyle);
    currentParams = fullScreenParams;
    updatePacingAfterSwitch();
    return device != nullptr ? device->Reset(&currentParams) : E_FAIL;
}

HRESULT kyDeviceLeaveFullscreen() {
    currentParams = windowedParams;
    // The size is given explicitly because the window is still the full-screen popup at this
    // point, and zero would take that client size.
    currentParams.BackBufferWidth = static_cast<UINT>(savedClientRect.right - savedClientRect.left);
    currentParams.BackBufferHeight =
        static_cast<UINT>(savedClientRect.bottom - savedClientRect.top);
    const HRESULT hr = device != nullptr ? device->Reset(&currentParams) : E_FAIL;
    // Style and position are restored after the Reset, once the device has given up the full
    // screen. HWND_NOTOPMOST below undoes the topmost state that full-screen mode can leave on the
    // window.
    SetWindowLongA(deviceWindow, GWL_STYLE,
                   static_cast<LONG>(static_cast<DWORD>(savedStyle) | WS_VISIBLE));
    SetWindowPos(deviceWindow, HWND_NOTOPMOST, savedWindowRect.left, savedWindowRect.top,
                 savedWindowRect.right - savedWindowRect.left,
                 savedWindowRect.bottom - savedWindowRect.top, SWP_SHOWWINDOW);
    updatePacingAfterSwitch();
    return hr;
}

// Only stores the values. The mode is used by the next kyDeviceCreate or kyDeviceGoFullscreen, and
// the full-screen wish by kyDeviceCreate alone; kyDeviceInitParams overwrites them.
void kyDeviceSetFullscreenMode(UINT width, UINT height, D3DFORMAT format, UINT refreshRate,
                               int fullScreen) {
    fullScreenParams.BackBufferWidth = width;
    fullScreenParams.BackBufferHeight = height;
    fullScreenParams.BackBufferFormat = format;
    fullScreenParams.FullScreen_RefreshRateInHz = refreshRate;
    fullScreenWanted = fullScreen;
}

int kyDeviceFindMode(IDirect3D9* object, D3DDISPLAYMODE* mode, UINT width, UINT height,
                     UINT refreshRate, D3DFORMAT format) {
    if (object == nullptr || mode == nullptr) {
        return 0;
    }
    const UINT count = object->GetAdapterModeCount(0, format);
    // A mode must be nearer than this to be taken at all. When none is, the result is 0 and *mode
    // is left unwritten.
    long long best = 1000000;
    int found = 0;
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE m;
        if (FAILED(object->EnumAdapterModes(0, format, i, &m))) {
            continue;
        }
        // Widened to a signed type because an unsigned 600 - 720 would wrap. One hertz weighs as
        // much as one pixel: for 1280 x 720 at 60, a 1280 x 720 mode at 75 scores 15 and beats
        // 1280 x 768 at 60, which scores 48.
        const long long d = std::llabs(static_cast<long long>(m.Height) - height) +
                            std::llabs(static_cast<long long>(m.Width) - width) +
                            std::llabs(static_cast<long long>(m.RefreshRate) - refreshRate);
        // Strictly less, so the first of equally near modes wins.
        if (d < best) {
            *mode = {m.Width, m.Height, m.RefreshRate, format};
            best = d;
            found = 1;
        }
    }
    return found;
}

// Leaves the parameters unchanged when they are null or no mode is found.
void kyDeviceSnapParamsToMode(D3DPRESENT_PARAMETERS* params) {
    D3DDISPLAYMODE mode;
    if (params != nullptr &&
        kyDeviceFindMode(direct3d, &mode, params->BackBufferWidth, params->BackBufferHeight,
                         params->FullScreen_RefreshRateInHz, params->BackBufferFormat)) {
        params->BackBufferWidth = mode.Width;
        params->BackBufferHeight = mode.Height;
        params->FullScreen_RefreshRateInHz = mode.RefreshRate;
    }
}

// Drops the device before the object that made it, and nulls both so that a second call does
// nothing. The vertex buffer and the target set are not released here; kyDeviceLost does that and
// belongs before this call.
void kyDeviceRelease() {
    if (device != nullptr) {
        device->Release();
        device = nullptr;
    }
    if (direct3d != nullptr) {
        direct3d->Release();
        direct3d = nullptr;
    }
    extendedObject = 0;
}

// Call it before Present: with the discard swap effect the back buffer's contents are undefined
// afterwards. Without a rectangle it saves the top-left 320 x 320 pixels.
HRESULT kyScreenshotSave(const char* fileName, const RECT* rect) {
    if (device == nullptr) {
        return E_FAIL;
    }
    IDirect3DSurface9* surface = nullptr;
    const HRESULT hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface);
    if (FAILED(hr)) {
        return hr;
    }
    const RECT whole = {0, 0, 320, 320};
    const HRESULT saved = D3DXSaveSurfaceToFileA(fileName, D3DXIFF_BMP, surface, nullptr,
                                                 rect != nullptr ? rect : &whole);
    // GetBackBuffer added a reference, which has to go whether or not the save succeeded; a
    // leftover one would block a later Reset.
    surface->Release();
    return saved;
}

void kyGammaBuildRamp(D3DGAMMARAMP* ramp) {
    for (int i = 0; i < 256; ++i) {
        // Dividing by 256 keeps the last entry below full: entry 255 comes to about 65300, not
        // 65535. Entry 128 (a = 0.5) gives b of about 0.735 and c of about 0.542, a level near
        // 35500, slightly brighter than linear. Only entry 0 takes the straight part of the sRGB
        // curve.
        const double a = i / 256.0;
        // sRGB encode, then the Rec. 709 decode.
        const double b = a <= 0.0031308 ? 12.92 * a : 1.055 * std::pow(a, 1.0 / 2.4) - 0.055;
        const double c = b <= 0.0812 ? b / 4.5 : std::pow((b + 0.099) / 1.099, 1.0 / 0.45);
        const WORD level = static_cast<WORD>(c * 65535.0);
        ramp->red[i] = level;
        ramp->green[i] = level;
        ramp->blue[i] = level;
    }
}

void kyGammaSetRamp(const D3DGAMMARAMP* ramp) {
    if (device != nullptr) {
        device->SetGammaRamp(0, 0, ramp);
    }
}

void kyGammaApply() {
    D3DGAMMARAMP ramp;
    kyGammaBuildRamp(&ramp);
    kyGammaSetRamp(&ramp);
}

HRESULT CKyDxInclude::Open(D3DXINCLUDE_TYPE type, const char* fileName, const void* parentData,
                           const void** data, UINT* bytes) {
    if (includeProc == nullptr) {
        return 0;
    }
    // Opening and closing share one procedure type, so the arguments travel in a record; closeData
    // is null here, and it is the only field that counts in Close.
    KY_DX_INCLUDE_RECORD record = {type, fileName, parentData, data, bytes, nullptr};
    return includeProc(0, 5, &record);
}

HRESULT CKyDxInclude::Close(const void* data) {
    if (includeProc == nullptr) {
        return 0;
    }
    KY_DX_INCLUDE_RECORD record = {D3DXINC_LOCAL, nullptr, nullptr, nullptr, nullptr, data};
    return includeProc(1, 1, &record);
}

void kyDeviceSetIncludeHandler(KY_DX_INCLUDE_PROC proc) { includeProc = proc; }
CKyDxInclude* kyDeviceGetIncludeHandler() { return &includeHandler; }
// The folder is joined to the file name as it stands, so it needs its own trailing separator: "fx"
// and "a.h" would give "fxa.h".
void kyDeviceSetShaderIncludeDir(const char* dir) { includeDir = dir != nullptr ? dir : ""; }

HRESULT kyDeviceShaderInclude(int operation, int kind, KY_DX_INCLUDE_RECORD* record) {
    if (record == nullptr) {
        return E_FAIL;
    }
    if (operation == 0 && kind == 5) {
        const std::string path = includeDir + (record->fileName != nullptr ? record->fileName : "");
        void* data = nullptr;
        const uint32_t size = kyFileLoad(path.c_str(), &data, 16);
        // A size of 0 counts as failure, and a buffer that cannot be handed over is freed here.
        if (size == 0 || record->data == nullptr || record->bytes == nullptr) {
            if (data != nullptr)
                kyAlignedFree(data);
            return E_FAIL;
        }
        *record->data = data;
        *record->bytes = size;
        // The buffer now belongs to the caller until the close operation below frees it with the
        // matching kyAlignedFree.
        return 0;
    }
    if (operation == 1 && kind == 1) {
        if (record->closeData != nullptr) {
            kyAlignedFree(const_cast<void*>(record->closeData));
        }
        return 0;
    }
    return E_FAIL;
}

IDirect3DDevice9* kyDeviceGet() { return device; }
IDirect3D9* kyDeviceGetDirect3D() { return direct3d; }
int kyDeviceIsExtended() { return extendedObject; }
// This is the live record, not a copy: a change made through it goes into the next
// kyDeviceResetInPlace, except for the back buffer size.
D3DPRESENT_PARAMETERS* kyDeviceGetParams() { return &currentParams; }
BOOL kyDeviceIsWindowed() { return currentParams.Windowed; }
KY_RENDER_TARGET* kyDeviceGetTargetSet() { return &deviceTarget; }

CRITICAL_SECTION* kyDeviceGetLock() {
    static CRITICAL_SECTION lock;
    // A static initialiser runs once even when two threads arrive together, so the lock is
    // initialised exactly once, on first use; the flag exists only for that effect.
    static const bool ready = (kyLockInit(&lock), true);
    (void)ready;
    return &lock;
}

namespace {
// A reset or a switch: with the device taken from the draw thread, the
// device's objects go, `change` resets the device, and they are made again.
// A request made while one runs (on the same thread) is ignored.
template <class Change>
void runDeviceChange(Change change) {
    // Window messages sent during a reset can lead back here on the same thread; a nested run
    // would release objects in the middle of the outer one.
    if (switchBusy) {
        return;
    }
    switchBusy = 1;
    kyDrawTakeDevice();
    kyDeviceLost();
    zuReleaseDeviceObjects();
    change();
    kyDeviceCreated();
    kyDrawGiveDevice();
    // Cleared last, so that kyDeviceCreated above still sees a switch in progress and keeps the
    // context.
    switchBusy = 0;
}
}  // namespace

void kyDeviceToggleFullscreen(int toFullScreen, int value) {
    runDeviceChange([&] {
        if (toFullScreen) {
            // The value says whether to save the window style first; it has no effect when leaving
            // full screen.
            kyDeviceGoFullscreen(value);
        } else {
            kyDeviceLeaveFullscreen();
        }
    });
}

void kyDeviceResetInPlace() {
    runDeviceChange([] {
        // Zero takes the window's client size.
        currentParams.BackBufferWidth = 0;
        // Direct3D writes the size it chose back into currentParams, so both fields must be zeroed
        // before each reset, or the previous size would be used again.
        currentParams.BackBufferHeight = 0;
        if (device != nullptr) {
            device->Reset(&currentParams);
        }
    });
}
