// A small windowed device on the null backend with the graphics library set
// up on it, for tests that record what is created and released.
#pragma once

#include <gtest/gtest.h>

#include "library/zu/zu_device.h"
#include "platform/d3d9/d3d9_layer.h"

struct TestNullDevice {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS params{};
};

// Fails the calling test when the device cannot be made.
inline void testOpenNullDevice(TestNullDevice* dev) {
    d3d9SetBackend(D3D9_BACKEND_NULL);
    dev->d3d = Direct3DCreate9(D3D_SDK_VERSION);
    dev->params = {};
    dev->params.BackBufferWidth = 64;
    dev->params.BackBufferHeight = 64;
    dev->params.Windowed = TRUE;
    ASSERT_EQ(dev->d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &dev->params, &dev->device),
              D3D_OK);
    zuInitDevice(dev->device, &dev->params, 4, 4);
}

// Releases the library's device objects and the device, and gives the GL
// backend back to the tests that follow.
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
