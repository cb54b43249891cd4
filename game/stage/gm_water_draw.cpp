// The water surface's draw-thread parts: the distortion quad drawn from the
// water's frame copy with the offset and gray maps, the frame capture into
// that copy and the render-state reset after the surface; and the flat quad
// of the water-zone gimmicks.
#include <cmath>
#include <cstdio>

#include "game/stage/gm_screen_copy.h"
#include "game/stage/gm_water.h"
#include "game/system/object/gm_obj_draw.h"
#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "library/zu/zu_objbuf.h"

namespace {

// Pre-transformed: x, y in target pixels, z, rhw; the colour; three
// texture coordinates (frame copy, offset map, gray map).
struct DistortVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u0, v0;
    float u1, v1;
    float u2, v2;
};
static_assert(sizeof(DistortVertex) == 44);

constexpr float kQuadZ = 0.0125f;
constexpr float kHalfWidth = 0.575f;  // of the screen width, either side of the centre
constexpr float kAngleUnit = 6.2831853f / 65536.0f;

KY_RENDER_TARGET copyTarget = {};
bool copyReported = false;

void sampler(IDirect3DDevice9* device, DWORD stage, DWORD address) {
    device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device->SetSamplerState(stage, D3DSAMP_ADDRESSU, address);
    device->SetSamplerState(stage, D3DSAMP_ADDRESSV, address);
}

}  // namespace

KY_RENDER_TARGET* gmWaterCopyTarget() { return &copyTarget; }

void gmWaterCaptureFrame(void*) {
    KY_RENDER_TARGET* copy = gmScreenCopyFit(&copyTarget);
    if (copy == nullptr) {
        if (!copyReported)
            std::fprintf(stderr,
                         "gmWaterCaptureFrame: the back buffer is current; the water "
                         "distortion has no frame copy\n");
        copyReported = true;
        return;
    }
    kyRenderTargetCapture(copy, nullptr);
}

void gmWaterReleaseCopyNow() { gmScreenCopyRelease(&copyTarget); }

void gmWaterRenderStateReset(void*) {
    IDirect3DDevice9* device = kyDeviceGet();
    if (device == nullptr)
        return;
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

void gmWaterDistortionDraw(const GM_WATER_DISTORT& d) {
    IDirect3DDevice9* device = kyDeviceGet();
    KY_RENDER_TARGET* current = kyRenderTargetCurrent;
    if (device == nullptr || current == nullptr || d.vs == nullptr || d.ps == nullptr)
        return;
    IDirect3DTexture9* frame = d.frameCopy != nullptr ? d.frameCopy->colorTextures[0] : nullptr;
    if (frame == nullptr)
        return;
    const float w = static_cast<float>(current->width);
    const float h = static_cast<float>(current->height);
    const float cx = w * 0.5f;
    const float cy = h * 0.5f;
    // The line: camera-space pixels up from the view centre; the view's
    // height fills the target.
    const float perPixel = d.viewH > 0.0f ? h / d.viewH : 1.0f;
    const float top = cy - d.line * perPixel;
    const float half = kHalfWidth * w;
    const float bottom = cy + half;  // a turned quad still reaches the lower corners
    const float height = bottom - top;
    if (height <= 0.0f)
        return;
    const float c = std::cos(static_cast<float>(d.roll) * kAngleUnit);
    const float s = std::sin(static_cast<float>(d.roll) * kAngleUnit);
    // Corners before the turn: (x offset from the centre, y), and their place
    // across the quad (0-1 in x and y).
    const float corner[4][4] = {{-half, top, 0.0f, 0.0f},
                                {half, top, 1.0f, 0.0f},
                                {-half, bottom, 0.0f, 1.0f},
                                {half, bottom, 1.0f, 1.0f}};
    // The offset map: once across the quad's width, square texels.
    const float aspect = height / (2.0f * half);
    DistortVertex v[4];
    for (int i = 0; i < 4; ++i) {
        const float dx = corner[i][0];
        const float dy = corner[i][1] - cy;
        const float x = cx + dx * c - dy * s;
        const float y = cy + dx * s + dy * c;
        v[i] = DistortVertex{x,
                             y,
                             kQuadZ,
                             1.0f,
                             d.colour,
                             x / w,
                             y / h,
                             corner[i][2] + d.offsetU,
                             corner[i][3] * aspect + d.offsetV,
                             corner[i][2],
                             corner[i][3]};
    }
    device->SetTexture(0, frame);
    device->SetTexture(1, d.offsetTexture);
    device->SetTexture(2, d.grayTexture);
    sampler(device, 0, D3DTADDRESS_CLAMP);
    sampler(device, 1, D3DTADDRESS_WRAP);
    sampler(device, 2, D3DTADDRESS_CLAMP);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX3);
    device->SetVertexShader(d.vs);
    device->SetPixelShader(d.ps);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(DistortVertex));
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTexture(1, nullptr);
    device->SetTexture(2, nullptr);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // The FVF replaced the graphics library's declaration.
    zuResetVertexDeclarationCache();
}

void gmDrawFlatQuad(float x0, float y0, float x1, float y1) {
    struct ColourVertex {
        float x, y, z;
        uint32_t colour;  // the primitives' RGBA word
    };
    constexpr uint32_t kLayer = 9;
    constexpr float kDepth = 320.0f;
    // The primitives' RGBA word: white with alpha 0, so the blend leaves
    // the screen weighted by its own alpha (dark where that alpha is low).
    constexpr uint32_t rgba = 0xFFFFFF00u;
    auto* v = static_cast<ColourVertex*>(kyDrawAlloc(6 * sizeof(ColourVertex)));
    if (v == nullptr)
        return;
    v[0] = {x0, y0, kDepth, rgba};
    v[1] = {x1, y0, kDepth, rgba};
    v[2] = {x0, y1, kDepth, rgba};
    v[3] = {x1, y0, kDepth, rgba};
    v[4] = {x1, y1, kDepth, rgba};
    v[5] = {x0, y1, kDepth, rgba};
    KY_DRAW_PRIM prim = {};
    prim.vertices = v;
    prim.vertexType = 2;
    prim.kind = 0;
    prim.vertexCount = 6;
    prim.texIndex = -1;
    prim.blend = 1;
    prim.depth = kDepth;
    prim.sourceFactor = 770;  // source alpha
    prim.destFactor = 772;    // destination alpha
    prim.blendEquation = 32774;
    prim.drawNow = 1;
    objPushMatrixMul(kLayer, nullptr);
    kyDrawPushPrim(kLayer, &prim);
    objPushMatrixPop(kLayer);
}
