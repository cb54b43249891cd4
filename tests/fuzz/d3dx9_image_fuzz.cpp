// Fuzz target: arbitrary bytes read as a DDS or TGA image and made into a
// texture on a null-backend device, with the file's size and levels, scaled
// to powers of two with a full mip chain, and with a colour key.
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_layer.h"
#include "platform/d3dx9/d3dx9.h"

namespace {

IDirect3DDevice9* nullDevice() {
    static IDirect3DDevice9* device = [] {
        d3d9SetBackend(D3D9_BACKEND_NULL);
        IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 64;
        p.BackBufferHeight = 64;
        p.Windowed = TRUE;
        IDirect3DDevice9* made = nullptr;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                          &made);
        d3d->Release();
        return made;
    }();
    return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IDirect3DDevice9* device = nullDevice();
    if (!device || size > (1u << 20))
        return 0;
    const UINT bytes = static_cast<UINT>(size);
    D3DXIMAGE_INFO info;
    if (FAILED(D3DXGetImageInfoFromFileInMemory(data, bytes, &info)))
        return 0;
    struct Way {
        UINT size, levels;
        DWORD filter;
        D3DCOLOR key;
    } ways[] = {{D3DX_DEFAULT_NONPOW2, D3DX_FROM_FILE, D3DX_FILTER_NONE, 0},
                {D3DX_DEFAULT, D3DX_DEFAULT, D3DX_FILTER_LINEAR, 0},
                {D3DX_DEFAULT_NONPOW2, 1, D3DX_FILTER_POINT, 0xFF000000}};
    for (const Way& w : ways) {
        IDirect3DTexture9* texture = nullptr;
        if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(
                device, data, bytes, w.size, w.size, w.levels, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                w.filter, w.filter, w.key, nullptr, nullptr, &texture)))
            texture->Release();
    }
    d3d9NullClearCalls(device);
    return 0;
}
