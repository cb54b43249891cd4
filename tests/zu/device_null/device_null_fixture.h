// A null-backend device for the library's device tests.
#pragma once

#include <gtest/gtest.h>

#include "library/zu/zu_device.h"
#include "platform/d3d9/d3d9_layer.h"

// Gives each test a windowed 1280 by 720 device on the null backend, chosen before Direct3DCreate9
// runs, and puts the GL backend back afterwards.
class ZuNullDevice : public ::testing::Test {
protected:
    void SetUp() override {
        d3d9SetBackend(D3D9_BACKEND_NULL);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        params = {};
        params.BackBufferWidth = 1280;
        params.BackBufferHeight = 720;
        params.Windowed = TRUE;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &params, &device), D3D_OK);
    }
    void TearDown() override {
        device->Release();
        d3d->Release();
        // The backend and the reported versions are set without a device, so they would otherwise
        // carry over into the next test.
        d3d9SetReportedShaderVersions(0, 0);
        d3d9SetBackend(D3D9_BACKEND_GL);
    }
    // Reads 0 if the query fails.
    DWORD state(D3DRENDERSTATETYPE s) {
        DWORD v = 0;
        device->GetRenderState(s, &v);
        return v;
    }
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS params{};
};
