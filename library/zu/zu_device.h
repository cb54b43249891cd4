// The graphics library's device: state setters with GL-style codes, the save
// and restore of the states primitive drawing changes, the set-up after each
// device creation or reset, shader models and profiles, screen terms, the
// current projection and the view-volume edge terms.
#pragma once

#include <cstdint>

#include "library/zu/zu_matrix.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9_shader.h"

// Screen terms from the back-buffer size: half sizes and extents relative to
// the centre; near and far distances of the view volume.
struct ZUS_SCREEN {
    float halfWidth, halfHeight;
    float left, right, top, bottom;
    float nearDistance, farDistance;
};

// View-volume edge terms: four pairs (e, f).
struct ZUS_VIEW_EDGES {
    float e[4];
    float f[4];
};

// ---- state setters and saving ----
void zuSetRenderState(D3DRENDERSTATETYPE state, DWORD value);
void zuSetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE state, DWORD value);
void zuApplyCullMode(DWORD mode);
void zuApplyBlendState(DWORD enable, uint32_t sourceFactor, uint32_t destFactor, uint32_t equation);
void zuApplyAlphaTestState(DWORD enable, uint32_t compare, DWORD reference);
void zuApplyDepthState(DWORD enable, uint32_t compare, DWORD writeEnable);
// Set the render state from one GL-style code; a code outside its table sets nothing.
void zuMapBlendFactor(D3DRENDERSTATETYPE state, uint32_t code);
void zuMapBlendEquation(D3DRENDERSTATETYPE state, uint32_t code);
void zuMapCompare(D3DRENDERSTATETYPE state, uint32_t code);
void zuSaveDeviceStates();
void zuRestoreDeviceStates();

// Releases a device object the library holds and clears its pointer (none
// stays none).
template <class T>
void zuReleaseAndClear(T*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

// ---- device set-up ----
// 0, or -1 when the shader versions are unknown or the built-in shaders fail.
// A requested level of 4 means the best the device has.
int zuInitDevice(IDirect3DDevice9* device, const D3DPRESENT_PARAMETERS* params, int vertexLevel,
                 int pixelLevel);
// 1 when both of the device's shader versions are known.
int zuCheckShaderVersions(int* vertexLevel, int* pixelLevel);
void zuSelectShaderProfiles(int vertexLevel, int pixelLevel);
void zuReleaseDeviceObjects();
IDirect3DDevice9* zuGetDevice();
void zuSetShaderInclude(ID3DXInclude* include);
ID3DXInclude* zuGetShaderInclude();
void zuSetProjection(const ZUS_MATRIX* matrix, int kind);

// Read access for the library's other modules.
const char* zuGetVertexShaderProfile();
const char* zuGetPixelShaderProfile();
int zuGetVertexShaderLevel();
int zuGetPixelShaderLevel();
const D3DCAPS9* zuGetDeviceCaps();
const D3DPRESENT_PARAMETERS* zuGetPresentParams();
const ZUS_SCREEN* zuGetScreen();
const ZUS_MATRIX* zuGetProjectionMatrix();
const ZUS_MATRIX* zuGetShaderProjectionMatrix();
int zuGetProjectionKind();
const ZUS_VIEW_EDGES* zuGetViewEdges();
