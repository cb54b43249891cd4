// Device capabilities: one set for every device of the layer. Shader model
// 3.0 and eight texture stages are fixed project-wide (shader keys, and so
// archive member names, depend on them).
#include "platform/d3d9/d3d9_internal.h"

#include <atomic>

namespace {
std::atomic<DWORD> g_vertexVersion{0}, g_pixelVersion{0};
}

void d3d9SetReportedShaderVersions(DWORD vertexVersion, DWORD pixelVersion) {
    g_vertexVersion = vertexVersion;
    g_pixelVersion = pixelVersion;
}

namespace d3d9 {

void fillCaps(D3DCAPS9* caps, D3DDEVTYPE type, UINT adapter) {
    *caps = {};
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    caps->MaxTextureWidth = 8192;
    caps->MaxTextureHeight = 8192;
    caps->MaxAnisotropy = 16;
    caps->MaxSimultaneousTextures = kTextureStages;
    caps->MaxTextureBlendStages = kTextureStages;
    caps->MaxStreams = kStreams;
    caps->MaxPrimitiveCount = 0xFFFFF;
    caps->MaxVertexIndex = 0xFFFFFF;
    caps->VertexShaderVersion = g_vertexVersion ? g_vertexVersion.load() : D3DVS_VERSION(3, 0);
    caps->MaxVertexShaderConst = kVertexConstants;
    caps->PixelShaderVersion = g_pixelVersion ? g_pixelVersion.load() : D3DPS_VERSION(3, 0);
    caps->NumSimultaneousRTs = 4;
    caps->PresentationIntervals =
        D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_TWO | D3DPRESENT_INTERVAL_IMMEDIATE;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) {
    if (!caps)
        return D3DERR_INVALIDCALL;
    fillCaps(caps, D3DDEVTYPE_HAL, 0);
    return D3D_OK;
}

}  // namespace d3d9
