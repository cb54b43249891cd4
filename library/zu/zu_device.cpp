/*
 * Keeps the graphics library's one device pointer and the settings that go with it: capabilities,
 * shader levels, screen extents, projection and view edges. zuInitDevice fills them in order of
 * dependence, and the getters at the end hand them to other code. The state setters do nothing
 * without a device, and the zuMap functions translate GL-style codes before calling them.
 * zuSaveDeviceStates and zuRestoreDeviceStates bracket drawing that changes the listed render
 * states or the first eight textures.
 */
#include "library/zu/zu_device.h"

#include <cmath>
#include <cstring>

#include "library/zu/zu_prim.h"
#include "library/zu/zu_texture.h"
#include "library/zu/zu_vertex.h"

namespace {

// Borrowed: zuInitDevice adds no reference and nothing here releases one, so the device must stay
// alive while it is set.
IDirect3DDevice9* g_device = nullptr;
D3DCAPS9 g_caps{};
D3DPRESENT_PARAMETERS g_params{};
int g_vertexLevel = 3;
int g_pixelLevel = 3;
const char* g_vertexProfile = "vs_3_0";
const char* g_pixelProfile = "ps_3_0";
ZUS_SCREEN g_screen{};
ZUS_MATRIX g_projection{};
ZUS_MATRIX g_shaderProjection{};
int g_projectionKind = 0;
ZUS_VIEW_EDGES g_edges{};
ID3DXInclude* g_include = nullptr;

// The eleven saved states; their initial values are the library's defaults,
// which device set-up puts on the device through a restore.
struct SavedState {
    D3DRENDERSTATETYPE state;
    DWORD value;
};
SavedState g_saved[11] = {
    {D3DRS_ALPHABLENDENABLE, 1},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_ALPHATESTENABLE, 1},
    {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_ZENABLE, 1},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ZWRITEENABLE, 1},
    {D3DRS_CULLMODE, D3DCULL_CCW},
};
// Each non-null entry owns the reference that GetTexture added.
IDirect3DBaseTexture9* g_savedTextures[8] = {};

// Indexed by shader level. Vertex level 2 repeats vs_2_a, and zuSelectShaderProfiles does not
// accept it; pixel level 2 is ps_2_b.
constexpr const char* kVertexProfiles[4] = {"vs_2_0", "vs_2_a", "vs_2_a", "vs_3_0"};
constexpr const char* kPixelProfiles[4] = {"ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0"};

bool blendFactorCode(uint32_t code, DWORD* out) {
    if (code == 0)
        return *out = D3DBLEND_ZERO, true;
    if (code == 1)
        return *out = D3DBLEND_ONE, true;
    // GL factors 0x300 to 0x308 run in the same order as D3DBLEND values 3 to 11, so 0x302 (source
    // alpha) becomes 5, D3DBLEND_SRCALPHA. The comma expression stores the value, then returns
    // true.
    if (code >= 0x300 && code <= 0x308)
        return *out = 3 + (code - 0x300), true;
    // The four GL constant-colour and constant-alpha factors are all replaced by one.
    if (code >= 0x8001 && code <= 0x8004)
        return *out = D3DBLEND_ONE, true;
    return false;
}

bool blendEquationCode(uint32_t code, DWORD* out) {
    switch (code) {
        case 0x8006: return *out = D3DBLENDOP_ADD, true;
        case 0x8007: return *out = D3DBLENDOP_MIN, true;
        case 0x8008: return *out = D3DBLENDOP_MAX, true;
        case 0x800A: return *out = D3DBLENDOP_SUBTRACT, true;
        case 0x800B: return *out = D3DBLENDOP_REVSUBTRACT, true;
        case 0xF005:
        case 0xF006: return *out = 6, true;
        default: return false;
    }
}

bool compareCode(uint32_t code, DWORD* out) {
    // Both enumerations share one order, so 0x203 becomes 1 + 3 = 4, D3DCMP_LESSEQUAL.
    if (code >= 0x200 && code <= 0x207)
        return *out = D3DCMP_NEVER + (code - 0x200), true;
    return false;
}

}  // namespace

void zuSetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (g_device)
        g_device->SetRenderState(state, value);
}

void zuSetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE state, DWORD value) {
    if (g_device)
        g_device->SetSamplerState(stage, state, value);
}

void zuApplyCullMode(DWORD mode) { zuSetRenderState(D3DRS_CULLMODE, mode); }

void zuMapBlendFactor(D3DRENDERSTATETYPE state, uint32_t code) {
    DWORD value;
    if (blendFactorCode(code, &value))
        zuSetRenderState(state, value);
}

void zuMapBlendEquation(D3DRENDERSTATETYPE state, uint32_t code) {
    DWORD value;
    if (blendEquationCode(code, &value))
        zuSetRenderState(state, value);
}

void zuMapCompare(D3DRENDERSTATETYPE state, uint32_t code) {
    DWORD value;
    if (compareCode(code, &value))
        zuSetRenderState(state, value);
}

// An unknown code leaves its own state as it was while the others are still set, so old and new
// values can mix.
void zuApplyBlendState(DWORD enable, uint32_t sourceFactor, uint32_t destFactor,
                       uint32_t equation) {
    zuSetRenderState(D3DRS_ALPHABLENDENABLE, enable);
    zuMapBlendFactor(D3DRS_SRCBLEND, sourceFactor);
    zuMapBlendFactor(D3DRS_DESTBLEND, destFactor);
    zuMapBlendEquation(D3DRS_BLENDOP, equation);
}

void zuApplyAlphaTestState(DWORD enable, uint32_t compare, DWORD reference) {
    zuSetRenderState(D3DRS_ALPHATESTENABLE, enable);
    zuMapCompare(D3DRS_ALPHAFUNC, compare);
    zuSetRenderState(D3DRS_ALPHAREF, reference);
}

void zuApplyDepthState(DWORD enable, uint32_t compare, DWORD writeEnable) {
    zuSetRenderState(D3DRS_ZENABLE, enable);
    zuMapCompare(D3DRS_ZFUNC, compare);
    zuSetRenderState(D3DRS_ZWRITEENABLE, writeEnable);
}

// Saves are not nested: a second save replaces the first. The references
// of a save that was never restored are released first, so none leaks.
void zuSaveDeviceStates() {
    if (!g_device)
        return;
    for (SavedState& s : g_saved)
        g_device->GetRenderState(s.state, &s.value);
    for (int i = 0; i < 8; ++i) {
        if (g_savedTextures[i])
            g_savedTextures[i]->Release();
        // Nulled before the call so that a failing GetTexture cannot leave the released pointer
        // behind.
        g_savedTextures[i] = nullptr;
        g_device->GetTexture(static_cast<DWORD>(i), &g_savedTextures[i]);
    }
}

void zuRestoreDeviceStates() {
    if (!g_device)
        return;
    for (const SavedState& s : g_saved)
        g_device->SetRenderState(s.state, s.value);
    for (int i = 0; i < 8; ++i) {
        // The device takes its own reference in SetTexture, so the saved one is released only
        // afterwards. The slots end up null: a second restore without a new save would repeat the
        // render states but unbind all eight textures.
        g_device->SetTexture(static_cast<DWORD>(i), g_savedTextures[i]);
        if (g_savedTextures[i])
            g_savedTextures[i]->Release();
        g_savedTextures[i] = nullptr;
    }
}

// Reads g_caps, so the capabilities must be fetched first. The low word holds major and minor
// version: 0xFFFE020A is major 2, minor 0x0A, level 1. An unlisted version returns 0 but still
// sets a level, 0 when below 3.0 and 3 when above.
int zuCheckShaderVersions(int* vertexLevel, int* pixelLevel) {
    int ok = 1;
    uint32_t vs = g_caps.VertexShaderVersion, ps = g_caps.PixelShaderVersion;
    switch (vs) {
        case 0xFFFE0200: *vertexLevel = 0; break;
        case 0xFFFE020A: *vertexLevel = 1; break;
        case 0xFFFE0300: *vertexLevel = 3; break;
        default:
            *vertexLevel = vs < 0xFFFE0301u ? 0 : 3;
            ok = 0;
            break;
    }
    switch (ps) {
        case 0xFFFF0200: *pixelLevel = 0; break;
        case 0xFFFF020A: *pixelLevel = 1; break;
        case 0xFFFF020B: *pixelLevel = 2; break;
        case 0xFFFF0300: *pixelLevel = 3; break;
        default:
            *pixelLevel = ps < 0xFFFF0301u ? 0 : 3;
            ok = 0;
            break;
    }
    return ok;
}

// A refused level leaves both the profile name and the number unchanged, so the two keep matching.
void zuSelectShaderProfiles(int vertexLevel, int pixelLevel) {
    if (vertexLevel == 0 || vertexLevel == 1 || vertexLevel == 3) {
        g_vertexProfile = kVertexProfiles[vertexLevel];
        g_vertexLevel = vertexLevel;
    }
    if (pixelLevel >= 0 && pixelLevel <= 3) {
        g_pixelProfile = kPixelProfiles[pixelLevel];
        g_pixelLevel = pixelLevel;
    }
}

// Reads g_screen, so the screen terms must be current, and divides by m[0][0] and m[1][1], which
// must not be zero.
void zuSetProjection(const ZUS_MATRIX* matrix, int kind) {
    g_projection = *matrix;
    g_shaderProjection = *matrix;
    g_projectionKind = kind;
    const ZUS_SCREEN& s = g_screen;
    const float p11 = matrix->m[0][0], p22 = matrix->m[1][1];
    if (kind != 1) {
        const float ix = 1.0f / p11, iy = 1.0f / p22;
        // Slopes of the sides in the order top, bottom, right, left: the extent as a fraction of
        // the half size, over the projection scale. Normalising makes e and f a unit pair: t =
        // 0.75 gives n = 1.25, e = 0.8 (negative for bottom and left) and f = 0.6.
        const float t[4] = {(s.top / -s.halfHeight) * iy, (s.bottom / s.halfHeight) * iy,
                            (s.right / s.halfWidth) * ix, (s.left / -s.halfWidth) * ix};
        const float sign[4] = {1.0f, -1.0f, 1.0f, -1.0f};
        for (int i = 0; i < 4; ++i) {
            float n = std::sqrt(1.0f + t[i] * t[i]);
            g_edges.e[i] = sign[i] / n;
            g_edges.f[i] = t[i] / n;
        }
    } else {
        // Here the sides are parallel, so e holds a signed half extent and f the offset from the
        // matrix translation. With p22 = 0.5 and m[3][1] = 0.25 the top side gets e = 2 and f =
        // -0.5.
        const float sy = 1.0f / p22, oy = -matrix->m[3][1] / p22;
        const float sx = 1.0f / p11, ox = -matrix->m[3][0] / p11;
        g_edges.e[0] = (s.top / -s.halfHeight) * sy;
        g_edges.f[0] = oy;
        g_edges.e[1] = -(s.bottom / s.halfHeight) * sy;
        g_edges.f[1] = oy;
        g_edges.e[2] = (s.left / -s.halfWidth) * sx;
        g_edges.f[2] = ox;
        g_edges.e[3] = -(s.right / s.halfWidth) * sx;
        g_edges.f[3] = ox;
    }
}

int zuInitDevice(IDirect3DDevice9* device, const D3DPRESENT_PARAMETERS* params, int vertexLevel,
                 int pixelLevel) {
    g_device = device;
    g_caps = {};
    if (device)
        device->GetDeviceCaps(&g_caps);
    g_params = params ? *params : D3DPRESENT_PARAMETERS{};

    int dv = 0, dp = 0;
    int ok = zuCheckShaderVersions(&dv, &dp);
    // Level 4 takes what the device reports; other requests are capped by it, so 3 on a level 1
    // device gives 1. An unknown version does not stop the set-up, it only makes the final result
    // -1.
    int v = vertexLevel == 4 ? dv : (vertexLevel < dv ? vertexLevel : dv);
    int p = pixelLevel == 4 ? dp : (pixelLevel < dp ? pixelLevel : dp);
    zuSelectShaderProfiles(v, p);

    // Any earlier include handler is dropped, so it has to be set again after each set-up.
    g_include = nullptr;
    const unsigned width = g_params.BackBufferWidth, height = g_params.BackBufferHeight;
    // These terms must be filled before zuSetProjection below. The right and bottom extents stop
    // at the last pixel: width 640 gives left -320 and right 319.
    g_screen.halfWidth = static_cast<float>(width) / 2.0f;
    g_screen.halfHeight = static_cast<float>(height) / 2.0f;
    g_screen.left = -g_screen.halfWidth;
    g_screen.right = static_cast<float>(width - 1) - g_screen.halfWidth;
    g_screen.top = -g_screen.halfHeight;
    g_screen.bottom = static_cast<float>(height - 1) - g_screen.halfHeight;
    g_screen.nearDistance = 1.0f;
    g_screen.farDistance = 10000.0f;

    ZUS_MATRIX projection;
    zuMakePerspectiveMatrix(&projection, 0x1FFF,
                            static_cast<float>(width) / static_cast<float>(height), 1.0f, 10000.0f);
    zuSetProjection(&projection, 0);

    zuEndPrim();

    zuInitDefaultSamplerState();
    zuResetShadowTextures();
    zuResetUserTextures();
    int shaders = zuCreatePrimShaders();
    zuCreateDebugVertexDeclarations();
    return (!ok || shaders < 0) ? -1 : 0;
}

void zuReleaseDeviceObjects() {
    zuReleasePrimShaders();
    zuReleaseDebugVertexDeclarations();
}

IDirect3DDevice9* zuGetDevice() { return g_device; }
void zuSetShaderInclude(ID3DXInclude* include) { g_include = include; }
ID3DXInclude* zuGetShaderInclude() { return g_include; }
const char* zuGetVertexShaderProfile() { return g_vertexProfile; }
const char* zuGetPixelShaderProfile() { return g_pixelProfile; }
int zuGetVertexShaderLevel() { return g_vertexLevel; }
int zuGetPixelShaderLevel() { return g_pixelLevel; }
// Points at the live data, which the next zuInitDevice overwrites.
const D3DCAPS9* zuGetDeviceCaps() { return &g_caps; }
const D3DPRESENT_PARAMETERS* zuGetPresentParams() { return &g_params; }
const ZUS_SCREEN* zuGetScreen() { return &g_screen; }
const ZUS_MATRIX* zuGetProjectionMatrix() { return &g_projection; }
const ZUS_MATRIX* zuGetShaderProjectionMatrix() { return &g_shaderProjection; }
int zuGetProjectionKind() { return g_projectionKind; }
const ZUS_VIEW_EDGES* zuGetViewEdges() { return &g_edges; }
