// A null-backend device with the graphics library set up on it, and a
// shader cache under the game's settings, for the shader tests that check
// what is created and released.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "game/flow/gs_app.h"
#include "library/zu/zu_shader.h"
#include "tests/zu/null_device.h"

inline ZUS_SHADER_SETTINGS gameShaderSettings() {
    ZUS_SHADER_SETTINGS s;
    gsShaderSettings(&s);
    return s;
}

class ShaderNullDevice : public ::testing::Test {
protected:
    void SetUp() override {
        testOpenNullDevice(&null);
        ASSERT_NE(null.device, nullptr);
        d3d = null.d3d;
        device = null.device;
        params = null.params;
        live = d3d9LiveObjectCount();
        initCache(512);
    }
    void TearDown() override {
        zuReleaseShaderPrograms();
        EXPECT_EQ(d3d9LiveObjectCount(), live) << "a shader object leaked";
        testCloseNullDevice(&null);
    }
    void initCache(int capacity) {
        settings = gameShaderSettings();
        storage.assign(zuCalcShaderCacheSize(capacity), 0xCD);
        zuInitShaderCache(&settings, storage.data(), capacity);
    }

    TestNullDevice null;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS params{};
    ZUS_SHADER_SETTINGS settings{};
    std::vector<uint8_t> storage;
    int live = 0;
};
