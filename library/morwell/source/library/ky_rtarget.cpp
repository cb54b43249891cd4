/*
 * Describes groups of Direct3D 9 colour and depth surfaces, makes one group the device's target,
 * and copies its texture to another group or to the back buffer. kyRenderTargetCurrent is the
 * shared state: kyRenderTargetSelect moves it together with the device's bindings, ending the open
 * scene and beginning one on the new set. Both copies select their destination first, so that the
 * source is no longer the render target when it is sampled. kyRenderTargetInitBackBuffer has to
 * run after a device is created, because it fetches the surfaces of the set that a null argument
 * stands for.
 */
#include "library/morwell/source/library/ky_rtarget.h"

#include <cstdio>
#include <cstring>

#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/zu/zu_device.h"
#include "library/zu/zu_objbuf.h"
#include "platform/d3dx9/d3dx9.h"

KY_RENDER_TARGET kyScreenTarget;
KY_RENDER_TARGET kyBackBufferTarget;
KY_RENDER_TARGET* kyRenderTargetCurrent = &kyBackBufferTarget;

namespace {

const char kScreenCopyVs[] =
#include "shaders/ky_screen_copy_vs.glsl.inc"
    ;
const char kScreenCopyPs[] =
#include "shaders/ky_screen_copy_ps.glsl.inc"
    ;

// Shared by both copies: made by the first one and kept until kyDrawReleaseScreenShaders clears
// them.
IDirect3DVertexShader9* screenVs = nullptr;
IDirect3DPixelShader9* screenPs = nullptr;

// A pre-transformed vertex with one texture coordinate pair (24 bytes).
struct ScreenVertex {
    float x, y, z, rhw;
    float u, v;
};
// DrawPrimitiveUP steps through the array by this size, and the FVF fixes the order as position,
// rhw, then texture coordinates. Swapping fields would keep the size and pass this check, yet feed
// wrong values.
static_assert(sizeof(ScreenVertex) == 24, "XYZRHW | TEX1 vertices are 24 bytes");

// The caller owns the returned blob and must release it; a failed compilation is printed and gives
// null.
ID3DXBuffer* compile(const char* source, const char* entry, const char* profile, const char* who) {
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCompileShader(source, static_cast<UINT>(std::strlen(source)), nullptr,
                                         nullptr, entry, profile, 0, &code, &errors, nullptr);
    if (FAILED(hr)) {
        std::fprintf(stderr, "%s: %s: %s\n", who, entry,
                     errors != nullptr ? static_cast<const char*>(errors->GetBufferPointer())
                                       : "compile failed");
    }
    // The message blob can exist after a successful compilation too, for warnings, so it is
    // released on both paths.
    zuReleaseAndClear(errors);
    return code;
}

// The states both copies draw with: texture stage 0 alone, no fog, no
// blending, linear clamped sampling, no culling, no depth.
void applyCopyStates(IDirect3DDevice9* device) {
    // The stage states take effect when no pixel shader is bound: if screenPs could not be made,
    // the fixed pipeline still outputs the texture of stage 0 unchanged.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // Costs nothing once both shaders exist, so the copies need no separate set-up call.
    kyDrawCreateScreenShaders();
    device->SetVertexShader(screenVs);
    device->SetPixelShader(screenPs);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
}

}  // namespace

void kyRenderTargetInitBackBuffer() {
    IDirect3DDevice9* device = kyDeviceGet();
    // The set is refilled at every device creation: drop the surfaces it held.
    zuReleaseAndClear(kyBackBufferTarget.colorSurfaces[0]);
    // Both getters below add a reference to the surface they return. The old references must go
    // before the memset wipes the pointers, or the old surfaces could not be released any more.
    zuReleaseAndClear(kyBackBufferTarget.depthStencil);
    std::memset(&kyBackBufferTarget, 0, sizeof(kyBackBufferTarget));
    kyBackBufferTarget.flags = KY_RTARGET_OWNS_DEPTH;
    kyBackBufferTarget.count = 1;
    kyBackBufferTarget.width = static_cast<int32_t>(kyCanvas.windowWidth);
    kyBackBufferTarget.height = static_cast<int32_t>(kyCanvas.windowHeight);
    // The test uses the height already cut to an integer, so a window less than one pixel high
    // also gets aspect 0 and no division takes place.
    kyBackBufferTarget.aspect =
        kyBackBufferTarget.height != 0 ? kyCanvas.windowWidth / kyCanvas.windowHeight : 0.0f;
    if (device != nullptr) {
        device->GetRenderTarget(0, &kyBackBufferTarget.colorSurfaces[0]);
        device->GetDepthStencilSurface(&kyBackBufferTarget.depthStencil);
    }
    kyRenderTargetCurrent = &kyBackBufferTarget;
}

KY_RENDER_TARGET* kyRenderTargetCreate(KY_RENDER_TARGET* set, int width, int height, int count,
                                       const D3DFORMAT* formats, int depthFormat, uint32_t mask) {
    IDirect3DDevice9* device = kyDeviceGet();
    if (set == nullptr) {
        set =
            static_cast<KY_RENDER_TARGET*>(kyHeapAlloc(sizeof(KY_RENDER_TARGET), KY_HEAP_MODE_LOW));
        if (set == nullptr) {
            std::fprintf(stderr, "kyRenderTargetCreate: no memory for a %dx%d set\n", width,
                         height);
            return nullptr;
        }
        std::memset(set, 0, sizeof(*set));
        set->flags = KY_RTARGET_FROM_HEAP;
    } else {
        // The caller's record is wiped without looking at it, so it may be uninitialised memory,
        // but a set that still holds surfaces must go through kyRenderTargetDestroy first.
        std::memset(set, 0, sizeof(*set));
    }
    if (count < 1 || count > 4) {
        std::fprintf(stderr, "kyRenderTargetCreate: %d colour targets (1 to 4)\n", count);
        // The surface and texture arrays have four places, so a count of 0 becomes 1 and a count
        // of 7 becomes 4 instead of failing the call.
        count = count < 1 ? 1 : 4;
    }
    set->width = width;
    set->height = height;
    set->count = count;
    set->aspect = height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 0.0f;
    // Without a device the set still carries its size and count, but owns no surface and has no
    // depth flag.
    if (device == nullptr) {
        return set;
    }
    if (depthFormat != -1) {
        device->CreateDepthStencilSurface(static_cast<UINT>(width), static_cast<UINT>(height),
                                          static_cast<D3DFORMAT>(depthFormat), D3DMULTISAMPLE_NONE,
                                          0, TRUE, &set->depthStencil, nullptr);
    }
    // Set even when depthFormat is -1. kyRenderTargetSelect then binds a null depth-stencil, which
    // switches depth off for this set instead of leaving the previous set's surface bound.
    set->flags |= KY_RTARGET_OWNS_DEPTH;
    for (int i = 0; i < count; ++i) {
        const uint32_t bit = 1u << i;
        // With count 3 and mask 5, targets 0 and 2 are created and the pointers of target 1 stay
        // null.
        if ((mask & bit) == 0) {
            continue;
        }
        if (formats == nullptr) {
            std::fprintf(stderr, "kyRenderTargetCreate: no formats for the colour targets\n");
            break;
        }
        if (FAILED(D3DXCreateTexture(device, static_cast<UINT>(width), static_cast<UINT>(height), 1,
                                     D3DUSAGE_RENDERTARGET, formats[i], D3DPOOL_DEFAULT,
                                     &set->colorTextures[i])) ||
            set->colorTextures[i] == nullptr) {
            std::fprintf(stderr, "kyRenderTargetCreate: colour target %d of %dx%d failed\n", i,
                         width, height);
            continue;
        }
        // The surface is a second reference beside the texture's own, which is why
        // kyRenderTargetDestroy releases both.
        set->colorTextures[i]->GetSurfaceLevel(0, &set->colorSurfaces[i]);
        // The bit records success, not the request: a target whose texture failed leaves it clear,
        // and the loop goes on with the next one.
        set->flags |= bit;
    }
    return set;
}

void kyRenderTargetDestroy(KY_RENDER_TARGET* set) {
    if (set == nullptr) {
        return;
    }
    if (set->flags & KY_RTARGET_OWNS_DEPTH) {
        zuReleaseAndClear(set->depthStencil);
        zuReleaseAndClear(set->depthTexture);
    }
    // A damaged count must not lead the loop outside the four-element arrays.
    const int count = set->count < 0 ? 0 : (set->count > 4 ? 4 : set->count);
    for (int i = 0; i < count; ++i) {
        zuReleaseAndClear(set->colorSurfaces[i]);
        zuReleaseAndClear(set->colorTextures[i]);
    }
    // Read now, because the memset below clears the flags that tell whether the record goes back
    // to the heap.
    const bool fromHeap = (set->flags & KY_RTARGET_FROM_HEAP) != 0;
    // The current pointer must not be left on a record that is about to be wiped and perhaps
    // freed.
    if (kyRenderTargetCurrent == set) {
        kyRenderTargetCurrent = &kyBackBufferTarget;
    }
    std::memset(set, 0, sizeof(*set));
    if (fromHeap) {
        kyHeapFree(set);
    }
}

KY_RENDER_TARGET* kyRenderTargetSelect(KY_RENDER_TARGET* set, DWORD clearFlags,
                                       const uint8_t* color, float depth, DWORD stencil) {
    if (set == nullptr) {
        set = &kyBackBufferTarget;
    }
    KY_RENDER_TARGET* previous = kyRenderTargetCurrent;
    // Selecting the set that is already current does nothing at all: the scene stays open and the
    // clear flags are ignored.
    if (set != previous) {
        IDirect3DDevice9* device = kyDeviceGet();
        // The old scene ends before the bindings change and the new one begins after them, so the
        // clear and the draws that follow reach the new surfaces.
        kyDrawEndScene();
        kyRenderTargetCurrent = set;
        if (device != nullptr) {
            for (int i = 0; i < set->count && i < 4; ++i) {
                device->SetRenderTarget(static_cast<DWORD>(i), set->colorSurfaces[i]);
            }
            if (set->flags & KY_RTARGET_OWNS_DEPTH) {
                device->SetDepthStencilSurface(set->depthStencil);
            }
        }
        kyDrawBeginScene(set, clearFlags, color, depth, stencil);
    }
    // The back buffer is reported as null, the same value that selects it, so a caller can hand
    // the result straight back to restore the earlier target.
    return previous == &kyBackBufferTarget ? nullptr : previous;
}

KY_RENDER_TARGET* kyRenderTargetGetCurrent() {
    return kyRenderTargetCurrent == &kyBackBufferTarget ? nullptr : kyRenderTargetCurrent;
}

void kyRenderTargetBindTexture(DWORD stage, KY_RENDER_TARGET* set, int index) {
    IDirect3DDevice9* device = kyDeviceGet();
    if (device == nullptr || set == nullptr) {
        return;
    }
    // An index such as -1 or 4 falls through to the depth texture; when that is null, the call
    // unbinds the stage.
    IDirect3DTexture9* texture = index >= 0 && index < set->count && index < 4
                                     ? set->colorTextures[index]
                                     : set->depthTexture;
    device->SetTexture(stage, texture);
}

KY_RENDER_TARGET* kyRenderTargetCapture(KY_RENDER_TARGET* target, const uint8_t* color) {
    IDirect3DDevice9* device = kyDeviceGet();
    if (kyRenderTargetCurrent == &kyBackBufferTarget || target == nullptr || device == nullptr) {
        // Only a set can be copied: the back buffer has no texture to draw from.
        std::fprintf(stderr,
                     "kyRenderTargetCapture: the back buffer is current; nothing captured\n");
        return nullptr;
    }
    KY_RENDER_TARGET* previous = kyRenderTargetSelect(
        target, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, color, 1.0f, 0);
    // When the target was already current, the select neither cleared nor switched anything.
    // Drawing now would sample the very texture being drawn into, so the function stops here.
    if (previous == nullptr || previous == target) {
        return previous;
    }
    kyRenderTargetBindTexture(0, previous, 0);
    const float w = static_cast<float>(target->width);
    const float h = static_cast<float>(target->height);
    // Positions are target pixels and the texture coordinates span 0 to 1, so the whole source is
    // stretched over the target whatever the two sizes are.
    const ScreenVertex strip[4] = {
        {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
        {w, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f},
        {0.0f, h, 0.0f, 1.0f, 0.0f, 1.0f},
        {w, h, 0.0f, 1.0f, 1.0f, 1.0f},
    };
    applyCopyStates(device);
    // The colour textures are created with a single level, so there is no smaller level to filter
    // from.
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ScreenVertex));
    // The FVF replaced the graphics library's declaration.
    zuResetVertexDeclarationCache();
    // Without a colour the clear flags are 0 and the previous set gets its picture back untouched;
    // drawing can continue on top of it.
    kyRenderTargetSelect(previous, color != nullptr ? D3DCLEAR_TARGET : 0, color, 1.0f, 0);
    return previous;
}

// The two halves are independent: one that failed keeps its null pointer and is tried again at the
// next call, while the other is left alone.
void kyDrawCreateShaderPair(const char* vsSource, const char* vsEntry, const char* psSource,
                            const char* psEntry, IDirect3DVertexShader9** vs,
                            IDirect3DPixelShader9** ps, const char* who) {
    IDirect3DDevice9* device = kyDeviceGet();
    if (device == nullptr) {
        return;
    }
    if (*vs == nullptr) {
        if (ID3DXBuffer* code = compile(vsSource, vsEntry, "vs_3_0", who)) {
            device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), vs);
            code->Release();
        }
    }
    if (*ps == nullptr) {
        if (ID3DXBuffer* code = compile(psSource, psEntry, "ps_3_0", who)) {
            device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), ps);
            code->Release();
        }
    }
}

void kyDrawCreateScreenShaders() {
    kyDrawCreateShaderPair(kScreenCopyVs, "ScreenCopyVS", kScreenCopyPs, "ScreenCopyPS", &screenVs,
                           &screenPs, "kyDrawCreateScreenShaders");
}

void kyDrawReleaseShaderPair(IDirect3DVertexShader9** vs, IDirect3DPixelShader9** ps) {
    zuReleaseAndClear(*vs);
    zuReleaseAndClear(*ps);
}

void kyDrawReleaseScreenShaders() { kyDrawReleaseShaderPair(&screenVs, &screenPs); }

// The back buffer stays current afterwards, unlike after kyRenderTargetCapture. With a null set
// and the back buffer already current there is no source, so nothing is drawn, but the print grid
// is still reset.
void kyDrawScreenToBackBuffer(KY_RENDER_TARGET* set, int index) {
    KY_RENDER_TARGET* previous = kyRenderTargetSelect(nullptr, 0, nullptr, 1.0f, 0);
    KY_RENDER_TARGET* source = set != nullptr ? set : previous;
    IDirect3DDevice9* device = kyDeviceGet();
    if (source != nullptr && device != nullptr) {
        kyRenderTargetBindTexture(0, source, index);
        const float w = kyCanvas.windowWidth;
        const float h = kyCanvas.windowHeight;
        // Narrow windows show the middle of the source at the window's aspect.
        float c = 0.0f;
        if (kyCanvas.wide == 0 && h > 0.0f && source->width > 0) {
            const float sw = static_cast<float>(source->width);
            const float sh = static_cast<float>(source->height);
            // The full source height is shown, and c is the share cut from each side. A 1280x720
            // source in a 1024x768 window shows 1024 * 720 / 768 = 960 columns, so c = 320 / 2560
            // = 0.125.
            c = (sw - w * sh / h) / (2.0f * sw);
        }
        // One triangle with legs twice the window's size covers the whole window, and the rest is
        // clipped. With c = 0.125, u runs from 0.125 at x = 0 to 1.625 at x = 2w, hence 0.875 (1 -
        // c) at the right edge; v reaches 1 at y = h.
        const ScreenVertex triangle[3] = {
            {0.0f, 0.0f, 0.0f, 1.0f, c, 0.0f},
            {2.0f * w, 0.0f, 0.0f, 1.0f, 2.0f - 3.0f * c, 0.0f},
            {0.0f, 2.0f * h, 0.0f, 1.0f, c, 2.0f},
        };
        applyCopyStates(device);
        // applyCopyStates leaves the alpha test alone; if it stayed on, source pixels with low
        // alpha could be missing from the window.
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ScreenVertex));
        // Undoes the depth states that applyCopyStates switched off; the copy's other states are
        // not restored here.
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        zuResetVertexDeclarationCache();
    }
    // The debug print's grid follows the window from here on.
    kyDrawResetPrintGrid(kyCanvas.windowWidth, kyCanvas.windowHeight);
}
