// What device set-up calls of the primitive module: creating and releasing
// its declarations and 2D pixel shaders, and the end of a batch, which puts
// the saved device states back. The objects live with the recorded state.
#include <cstring>

#include "library/zu/zu_device.h"
#include "library/zu/zu_objbuf.h"
#include "library/zu/zu_prim.h"
#include "library/zu/zu_prim_declarations.h"

namespace {

constexpr const char* kPrim2DSource =
#include "shaders/zu_prim2d_ps.glsl.inc"
    ;
constexpr const char* kEntries[3] = {"Prim2DPS", "Prim2DTexMulPS", "Prim2DTexRepPS"};

}  // namespace

int zuCreatePrimShaders() {
    IDirect3DDevice9* device = zuGetDevice();
    if (device == nullptr) {
        return -1;
    }
    zuReleasePrimShaders();
    for (int i = 0; i < ZU_PRIM_DECL_COUNT; ++i) {
        if (FAILED(device->CreateVertexDeclaration(zu_prim::kDeclarations[i],
                                                   &zuPrimObjects.declarations[i]))) {
            zuPrimObjects.declarations[i] = nullptr;
            return -1;
        }
    }
    for (int i = 0; i < 3; ++i) {
        ID3DXBuffer* code = nullptr;
        if (FAILED(D3DXCompileShader(kPrim2DSource, static_cast<UINT>(std::strlen(kPrim2DSource)),
                                     nullptr, nullptr, kEntries[i], zuGetPixelShaderProfile(), 0,
                                     &code, nullptr, nullptr)) ||
            code == nullptr) {
            return -2;
        }
        HRESULT created = device->CreatePixelShader(
            static_cast<const DWORD*>(code->GetBufferPointer()), &zuPrimObjects.pixelShaders[i]);
        code->Release();
        if (FAILED(created)) {
            zuPrimObjects.pixelShaders[i] = nullptr;
            return -3;
        }
    }
    return 0;
}

void zuReleasePrimShaders() {
    for (IDirect3DPixelShader9*& shader : zuPrimObjects.pixelShaders) {
        zuReleaseAndClear(shader);
    }
    for (IDirect3DVertexShader9*& shader : zuPrimObjects.vertexShaders) {
        zuReleaseAndClear(shader);
    }
    for (IDirect3DVertexDeclaration9*& declaration : zuPrimObjects.declarations) {
        zuReleaseAndClear(declaration);
    }
    // A released declaration may be the device's current one.
    zuResetVertexDeclarationCache();
}

void zuEndPrim() { zuRestoreDeviceStates(); }
