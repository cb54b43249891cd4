// The plain creation path (quarn_basic): the Direct3D 9 object and
// CreateDevice only; this program is built without the 9Ex path.
#include "library/morwell/source/library/ky_device.h"

IDirect3D9* kyDeviceCreateDirect3D(int* extended) {
    *extended = 0;
    return Direct3DCreate9(D3D_SDK_VERSION);
}

HRESULT kyDeviceCreateOne(IDirect3D9* direct3d, int, UINT adapter, D3DDEVTYPE type, HWND window,
                          DWORD behaviour, D3DPRESENT_PARAMETERS* params, D3DDISPLAYMODEEX*,
                          IDirect3DDevice9** device) {
    return direct3d->CreateDevice(adapter, type, window, behaviour, params, device);
}

int kyDeviceHasExPath() { return 0; }
