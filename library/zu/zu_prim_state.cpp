// The recorded state of primitives and its appliers.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/zu/zu_device.h"
#include "library/zu/zu_draw.h"
#include "library/zu/zu_material.h"
#include "library/zu/zu_objbuf.h"
#include "library/zu/zu_prim.h"
#include "library/zu/zu_shader.h"
#include "library/zu/zu_texture.h"
#include "library/zu/zu_uniform.h"

namespace {

constexpr uint32_t kSourceAlpha = 0x302, kInverseSourceAlpha = 0x303, kAdd = 0x8006;

// Filled by position, so the values must stay in the field order of ZUS_PRIM_PASS_STATE.
constexpr ZUS_PRIM_PASS_STATE kPassDefaults = {
    1, 0x204, 0, 1, 0x203, 1, 0, kSourceAlpha, kInverseSourceAlpha, kAdd,
};

ZUS_PRIM_STATE initialState() {
    ZUS_PRIM_STATE s{};
    zuMakeUnitMatrix(&s.matrix3D);
    s.diffuse[0] = s.diffuse[1] = s.diffuse[2] = 0.8f;
    s.diffuse[3] = 1.0f;
    s.ambient[0] = s.ambient[1] = s.ambient[2] = 0.2f;
    s.pass2D = kPassDefaults;
    s.pass3D = kPassDefaults;
    return s;
}

// Recorded factors count only when blending is asked for and a blend function was set. Otherwise
// the standard alpha blend is passed, even with blending off, so no factors of an earlier draw
// linger.
void applyBlend(const ZUS_PRIM_PASS_STATE& p, int blend) {
    if (blend && p.blendSet) {
        zuApplyBlendState(1, p.blendSource, p.blendDest, p.blendEquation);
    } else {
        zuApplyBlendState(blend ? 1 : 0, kSourceAlpha, kInverseSourceAlpha, kAdd);
    }
}

void applyPass(const ZUS_PRIM_PASS_STATE& p, int blend) {
    zuApplyAlphaTestState(p.alphaTest, p.alphaFunc, p.alphaRef);
    zuApplyDepthState(p.depthTest, p.depthFunc, p.depthWrite);
    applyBlend(p, blend);
}

// Stage 0 gets the primitive texture with the recorded address modes; the
// entry's own filters stay off, its clamp rule still applies.
void setUpStages() {
    // Only the value 1 clamps; every other recorded value repeats the texture.
    const DWORD u = zuPrimState.wrapU == 1 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
    const DWORD v = zuPrimState.wrapV == 1 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
    zuUnbindTexturesFrom(1);
    zuSetSamplerState(0, D3DSAMP_ADDRESSU, u);
    zuSetSamplerState(0, D3DSAMP_ADDRESSV, v);
    // The lock encloses this one call, so the texture entries of other draws keep their own
    // filters.
    zuLockTexFilters(1);
    zuSetTextureEntry(0, zuPrimState.texture);
    zuLockTexFilters(0);
}

// Sets blendSet as well, which makes applyBlend use these factors instead of the standard ones
// from then on.
void setPassBlend(ZUS_PRIM_PASS_STATE* p, uint32_t source, uint32_t dest, uint32_t equation) {
    p->blendSet = 1;
    p->blendSource = source;
    p->blendDest = dest;
    p->blendEquation = equation;
}

}  // namespace

// Kept apart from the device objects below, so recreating those does not lose the recorded
// settings.
ZUS_PRIM_STATE zuPrimState = initialState();
ZUS_PRIM_DEVICE_OBJECTS zuPrimObjects;

// Clears the recorded texture first, so a call with a bad list or index leaves none instead of the
// previous one.
void zuSetPrimTexture(const ZUS_TEXLIST* list, int index) {
    zuPrimState.texture = nullptr;
    if (list == nullptr || index < 0 || list->count <= 0 || list->entries.get() == nullptr) {
        return;
    }
    if (index >= list->count) {
        std::fprintf(stderr, "zuSetPrimTexture: index %d is past the list's %d entries\n", index,
                     list->count);
        return;
    }
    // Only the address is recorded; the list's entries must stay in place until the last batch
    // that uses them.
    zuPrimState.texture = list->entries.get() + index;
}

// Stores the modes unchecked; they are interpreted when a batch applies its state.
void zuSetPrimTextureMode(int pixelMode2D, int textureMode3D, int wrapU, int wrapV) {
    zuPrimState.pixelMode2D = pixelMode2D;
    zuPrimState.textureMode3D = textureMode3D;
    zuPrimState.wrapU = wrapU;
    zuPrimState.wrapV = wrapV;
}

// Copies as many floats as the recorded arrays hold, so diffuse must point to at least four, alpha
// included.
void zuSetPrimMaterial(const float* diffuse, const float* ambient, float specular) {
    std::memcpy(zuPrimState.diffuse, diffuse, sizeof zuPrimState.diffuse);
    std::memcpy(zuPrimState.ambient, ambient, sizeof zuPrimState.ambient);
    zuPrimState.specular = specular;
}

void zuSetPrim2DAlphaTest(int on) { zuPrimState.pass2D.alphaTest = on; }

void zuSetPrim2DAlphaFunc(uint32_t function, uint32_t reference) {
    zuPrimState.pass2D.alphaFunc = function;
    zuPrimState.pass2D.alphaRef = reference;
}

void zuSetPrim2DBlendFunc(uint32_t source, uint32_t dest, uint32_t equation) {
    setPassBlend(&zuPrimState.pass2D, source, dest, equation);
}

void zuSetPrim3DAlphaFunc(uint32_t function, uint32_t reference) {
    zuPrimState.pass3D.alphaFunc = function;
    zuPrimState.pass3D.alphaRef = reference;
}

void zuSetPrim3DBlendFunc(uint32_t source, uint32_t dest, uint32_t equation) {
    setPassBlend(&zuPrimState.pass3D, source, dest, equation);
}

// Sets everything a 2D batch needs from the pass2D record. The vertices are already in screen
// space, so no vertex shader is bound, and the pixel shader is chosen by texture use and pixel
// mode.
void zuApplyPrim2DState(int blend, int textured) {
    IDirect3DDevice9* device = zuGetDevice();
    if (device == nullptr) {
        return;
    }
    // With culling off, 2D shapes are drawn whichever way their vertices wind.
    zuApplyCullMode(D3DCULL_NONE);
    applyPass(zuPrimState.pass2D, blend);
    if (textured) {
        setUpStages();
        zuSetPrimVertexDeclaration(1);
        device->SetVertexShader(nullptr);
        // Any other pixel mode keeps the pixel shader bound before.
        if (zuPrimState.pixelMode2D == 0) {
            device->SetPixelShader(zuPrimObjects.pixelShaders[ZU_PRIM2D_TEXMUL_PS]);
        } else if (zuPrimState.pixelMode2D == 1) {
            device->SetPixelShader(zuPrimObjects.pixelShaders[ZU_PRIM2D_TEXREP_PS]);
        }
    } else {
        zuUnbindTextures();
        zuSetPrimVertexDeclaration(0);
        device->SetVertexShader(nullptr);
        device->SetPixelShader(zuPrimObjects.pixelShaders[ZU_PRIM2D_PS]);
    }
}

// Applies the pass3D record, then derives the vertex declaration and the cached shader from the
// vertex type. The shader's inputs must agree with the declaration, so both are picked from the
// same type.
void zuApplyPrim3DState(int type, int blend, int cull, int textured, int lighting) {
    IDirect3DDevice9* device = zuGetDevice();
    if (device == nullptr) {
        return;
    }
    constexpr DWORD kCull[3] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
    // A cull value outside 0 to 2 leaves the device's cull mode as it was.
    if (cull >= 0 && cull <= 2) {
        zuApplyCullMode(kCull[cull]);
    }
    applyPass(zuPrimState.pass3D, blend);
    int textureMode = 0;
    if (textured) {
        setUpStages();
        textureMode = zuPrimState.textureMode3D;
    } else {
        zuUnbindTextures();
    }
    zuSetShaderBaseMatrix(nullptr);
    zuSetDrawMatrices(&zuPrimState.matrix3D, 0);
    // Declaration, normals and colours by the vertex type.
    constexpr int kDeclaration[5] = {2, 5, 3, 6, 4};
    // An unknown type keeps the current declaration and gets a shader without normals or colours.
    if (type < 0 || type > 4) {
        zuBindPrimShader(lighting, 0, 0, textured, textureMode);
        return;
    }
    // Type 3, for instance, takes declaration 6 (position, normal, one texture coordinate) and so
    // sets normals to 1 and colours to 0.
    zuSetPrimVertexDeclaration(kDeclaration[type]);
    const int normals = type == 1 || type == 3;
    const int colours = type == 2 || type == 4;
    zuBindPrimShader(lighting, normals, colours, textured, textureMode);
}

// An index out of range is ignored and the previous declaration stays.
void zuSetPrimVertexDeclaration(int index) {
    if (index >= 0 && index < ZU_PRIM_DECL_COUNT) {
        zuSetVertexDeclaration(zuPrimObjects.declarations[index]);
    }
}

// Rounds up in magnitude: 1.2 gives 2 and -1.2 gives -2, while whole numbers stay as they are.
float zuRoundAwayFromZero(float x) { return x < 0.0f ? -std::ceil(-x) : std::ceil(x); }

// Depth after projection of a view-space z, taking x and y as not contributing. With m[2][2] = 2,
// m[3][2] = -2 and m[2][3] = 1, z = 1 gives 0 and z = 2 gives 1.
float zuProjectDepth(float z) {
    const ZUS_MATRIX* p = zuGetProjectionMatrix();
    const float w = z * p->m[2][3];
    // An orthographic matrix (m[2][3] = 0) or z = 0 would divide by zero; the result is then 1.
    if (w == 0.0f) {
        return 1.0f;
    }
    return (z * p->m[2][2] + p->m[3][2]) / w;
}
