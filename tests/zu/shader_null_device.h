// A null-backend device with the graphics library set up on it, and a
// shader cache under the game's settings, for the shader tests that check
// what is created and released.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "game/system/gs_app.h"
#include "library/zu/zu_device.h"
#include "library/zu/zu_shader.h"
#include "platform/d3d9/d3d9_layer.h"

inline ZUS_SHADER_SETTINGS gameShaderSettings() {
    ZUS_SHADER_SETTINGS s;
    gsShaderSettings(&s);
    return s;
}

class ShaderNullDevice : public ::testing::Test {
protected:
    void SetUp() override {
        d3d9SetBackend(D3D9_BACKEND_NULL);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        params.BackBufferWidth = 64;
        params.BackBufferHeight = 64;
        params.Windowed = TRUE;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &params, &device), D3D_OK);
        zuInitDevice(device, &params, 4, 4);
        live = d3d9LiveObjectCount();
        initCache(512);
    }
    void TearDown() override {
        zuReleaseShaderPrograms();
        EXPECT_EQ(d3d9LiveObjectCount(), live) << "a shader object leaked";
        zuReleaseDeviceObjects();
        zuInitDevice(nullptr, nullptr, 4, 4);
        device->Release();
        d3d->Release();
        d3d9SetBackend(D3D9_BACKEND_GL);
    }
    void initCache(int capacity) {
        settings = gameShaderSettings();
        storage.assign(zuCalcShaderCacheSize(capacity), 0xCD);
        zuInitShaderCache(&settings, storage.data(), capacity);
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS params{};
    ZUS_SHADER_SETTINGS settings{};
    std::vector<uint8_t> storage;
    int live = 0;
};
