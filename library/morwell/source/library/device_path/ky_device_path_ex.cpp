// The 9Ex creation path (quarn): the 9Ex object when the system offers it,
// and CreateDeviceEx for every try made with it; the plain object otherwise.
#include "library/morwell/source/library/ky_device.h"

IDirect3D9* kyDeviceCreateDirect3D(int* extended) {
    IDirect3D9Ex* direct3dEx = nullptr;
    if (SUCCEEDED(Direct3DCreate9Ex(D3D_SDK_VERSION, &direct3dEx)) && direct3dEx != nullptr) {
        *extended = 1;
        return direct3dEx;
    }
    *extended = 0;
    return Direct3DCreate9(D3D_SDK_VERSION);
}

HRESULT kyDeviceCreateOne(IDirect3D9* direct3d, int extended, UINT adapter, D3DDEVTYPE type,
                          HWND window, DWORD behaviour, D3DPRESENT_PARAMETERS* params,
                          D3DDISPLAYMODEEX* mode, IDirect3DDevice9** device) {
    if (extended) {
        IDirect3DDevice9Ex* deviceEx = nullptr;
        const HRESULT hr = static_cast<IDirect3D9Ex*>(direct3d)->CreateDeviceEx(
            adapter, type, window, behaviour, params, mode, &deviceEx);
        *device = deviceEx;
        return hr;
    }
    return direct3d->CreateDevice(adapter, type, window, behaviour, params, device);
}

int kyDeviceHasExPath() { return 1; }
