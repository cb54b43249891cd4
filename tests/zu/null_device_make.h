// A small windowed device on the null backend with the graphics library set
// up on it, without the test framework, so that benchmarks make it alike.
#pragma once

#include "library/zu/zu_device.h"
#include "platform/d3d9/d3d9_layer.h"

struct TestNullDevice {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS params{};
};

// The device's creation result; the library is set up on it only when it
// was made.
inline HRESULT testMakeNullDevice(TestNullDevice* dev) {
    d3d9SetBackend(D3D9_BACKEND_NULL);
    dev->d3d = Direct3DCreate9(D3D_SDK_VERSION);
    dev->params = {};
    dev->params.BackBufferWidth = 64;
    dev->params.BackBufferHeight = 64;
    dev->params.Windowed = TRUE;
    const HRESULT made =
        dev->d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &dev->params, &dev->device);
    if (made == D3D_OK) {
        zuInitDevice(dev->device, &dev->params, 4, 4);
    }
    return made;
}

// Releases the library's device objects and the device, and gives the GL
// backend back to what follows.
inline void testCloseNullDevice(TestNullDevice* dev) {
    zuReleaseDeviceObjects();
    zuInitDevice(nullptr, nullptr, 4, 4);
    if (dev->device != nullptr)
        dev->device->Release();
    if (dev->d3d != nullptr)
        dev->d3d->Release();
    *dev = {};
    d3d9SetBackend(D3D9_BACKEND_GL);
}
