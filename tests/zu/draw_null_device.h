// The null-backend device of the shader tests with a dynamic vertex ring,
// and readers of the calls it recorded, for the drawing tests.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "library/zu/zu_objbuf.h"
#include "library/zu/zu_prim.h"
#include "tests/zu/shader_null_device.h"

class DrawNullDevice : public ShaderNullDevice {
protected:
    void SetUp() override {
        ShaderNullDevice::SetUp();
        makeRing(1 << 20);
        d3d9NullClearCalls(device);
    }
    void TearDown() override {
        // What the draws left bound holds references of its own.
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetVertexDeclaration(nullptr);
        zuResetVertexDeclarationCache();
        for (DWORD stage = 0; stage < 16; ++stage) {
            device->SetTexture(stage, nullptr);
        }
        zuResetDynamicVertexBuffer();
        if (ring != nullptr) {
            ring->Release();
        }
        ShaderNullDevice::TearDown();
    }
    void makeRing(UINT bytes) {
        zuResetDynamicVertexBuffer();
        if (ring != nullptr) {
            ring->Release();
        }
        ASSERT_EQ(
            device->CreateVertexBuffer(bytes, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &ring, nullptr),
            D3D_OK);
        zuSetDynamicVertexBuffer(ring, bytes);
    }
    std::vector<D3D9Call> calls(const char* method) const {
        std::vector<D3D9Call> out;
        for (const D3D9Call& c : d3d9NullCalls(device)) {
            if (c.method == method) {
                out.push_back(c);
            }
        }
        return out;
    }
    // The value the recorded calls last gave a render state (or `none`).
    uint64_t lastState(D3DRENDERSTATETYPE state, uint64_t none = ~0ull) const {
        uint64_t value = none;
        for (const D3D9Call& c : d3d9NullCalls(device)) {
            if (c.method == "SetRenderState" && c.args[0] == state) {
                value = c.args[1];
            }
        }
        return value;
    }
    // A 4 x 4 texture of the device (the caller releases it).
    IDirect3DTexture9* smallTexture() const {
        IDirect3DTexture9* texture = nullptr;
        device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr);
        return texture;
    }
    // The value the recorded calls last gave a sampler state of a stage.
    uint64_t lastSampler(DWORD stage, D3DSAMPLERSTATETYPE type, uint64_t none = ~0ull) const {
        uint64_t value = none;
        for (const D3D9Call& c : d3d9NullCalls(device)) {
            if (c.method == "SetSamplerState" && c.args[0] == stage && c.args[1] == type) {
                value = c.args[2];
            }
        }
        return value;
    }
    // Bytes of the ring at offset.
    std::vector<uint8_t> ringBytes(UINT offset, UINT size) const {
        void* data = nullptr;
        std::vector<uint8_t> out(size);
        if (SUCCEEDED(ring->Lock(offset, size, &data, D3DLOCK_READONLY))) {
            std::memcpy(out.data(), data, size);
            ring->Unlock();
        }
        return out;
    }

    IDirect3DVertexBuffer9* ring = nullptr;
};
