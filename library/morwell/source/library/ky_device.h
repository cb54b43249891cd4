// The graphics device of the main window: presentation parameters, creation,
// the application's hooks, the steps around a reset, window/full-screen
// switches, display modes and a few device utilities.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9.h"
#include "platform/win32/windows.h"

struct KY_CANVAS;
struct KY_RENDER_TARGET;

// The application's hooks: after every creation or reset, and before every
// reset or destruction of the device.
void kyDeviceSetCreatedHook(void (*hook)());
void kyDeviceSetLostHook(void (*hook)());

// Start-up: parameters, device and target sets for the canvas's window. When
// no device can be made the program tells the user and ends with exit code 1.
// The start-up call of kyDeviceCreated (outside a reset or switch) ends the
// main thread's device work: it lets the graphics context go, so that the
// draw thread can take it.
void kyDeviceOpen(KY_CANVAS* canvas, int fullScreen);
void kyDeviceInitParams(HWND window, int fullScreen);
HRESULT kyDeviceCreate();
// Three tries (hardware, software vertex processing, reference device): 0 or E_FAIL.
HRESULT kyDeviceCreateTry(UINT adapter, HWND window, D3DDISPLAYMODEEX* mode);
void kyDeviceCreated();
void kyDeviceLost();
HRESULT kyDeviceGoFullscreen(int saveStyle);
HRESULT kyDeviceLeaveFullscreen();
void kyDeviceEnterFullscreen(int saveStyle);
void kyDeviceSetFullscreenMode(UINT width, UINT height, D3DFORMAT format, UINT refreshRate,
                               int fullScreen);
// 1 when a mode of the format was found (the nearest by the sum of differences).
int kyDeviceFindMode(IDirect3D9* direct3d, D3DDISPLAYMODE* mode, UINT width, UINT height,
                     UINT refreshRate, D3DFORMAT format);
void kyDeviceSnapParamsToMode(D3DPRESENT_PARAMETERS* params);
void kyDeviceRelease();

HRESULT kyScreenshotSave(const char* fileName, const RECT* rect);
void kyGammaBuildRamp(D3DGAMMARAMP* ramp);
void kyGammaSetRamp(const D3DGAMMARAMP* ramp);
void kyGammaApply();

// The shader include handler: the procedure gets (operation, kind, record);
// operation 0 kind 5 opens, operation 1 kind 1 closes.
struct KY_DX_INCLUDE_RECORD {
    D3DXINCLUDE_TYPE type;
    const char* fileName;
    const void* parentData;
    const void** data;      // open: receives the file's bytes
    UINT* bytes;            // open: receives their count
    const void* closeData;  // close: the bytes to free
};
typedef HRESULT (*KY_DX_INCLUDE_PROC)(int operation, int kind, KY_DX_INCLUDE_RECORD* record);

class CKyDxInclude : public ID3DXInclude {
public:
    HRESULT Open(D3DXINCLUDE_TYPE type, const char* fileName, const void* parentData,
                 const void** data, UINT* bytes) override;
    HRESULT Close(const void* data) override;
};

void kyDeviceSetIncludeHandler(KY_DX_INCLUDE_PROC proc);
CKyDxInclude* kyDeviceGetIncludeHandler();
HRESULT kyDeviceShaderInclude(int operation, int kind, KY_DX_INCLUDE_RECORD* record);
// The folder the default include procedure reads from ("" by default).
void kyDeviceSetShaderIncludeDir(const char* dir);

// The device (null before kyDeviceOpen), its Direct3D object and the 9Ex flag.
IDirect3DDevice9* kyDeviceGet();
IDirect3D9* kyDeviceGetDirect3D();
int kyDeviceIsExtended();
// The presentation parameters last used for creation or Reset.
D3DPRESENT_PARAMETERS* kyDeviceGetParams();
// The Windowed value of the current presentation parameters.
BOOL kyDeviceIsWindowed();
// The device render target set, made with the device at the canvas size.
KY_RENDER_TARGET* kyDeviceGetTargetSet();

// The device lock, shared by the draw thread (each whole pass) and the main
// thread (resets and switches).
CRITICAL_SECTION* kyDeviceGetLock();

// Both return at once while a switch is running (same thread); both take the
// device from the draw thread (kyDrawTakeDevice) around the reset.
void kyDeviceToggleFullscreen(int toFullScreen, int value);
void kyDeviceResetInPlace();

// The creation path, the only code in which the two programs differ: quarn
// links the 9Ex path (the 9Ex object first, CreateDeviceEx with it), quarn_basic
// the plain path. *extended is 1 when the object is the 9Ex one.
IDirect3D9* kyDeviceCreateDirect3D(int* extended);
HRESULT kyDeviceCreateOne(IDirect3D9* direct3d, int extended, UINT adapter, D3DDEVTYPE type,
                          HWND window, DWORD behaviour, D3DPRESENT_PARAMETERS* params,
                          D3DDISPLAYMODEEX* mode, IDirect3DDevice9** device);
// 1 in the program built with the 9Ex path.
int kyDeviceHasExPath();
