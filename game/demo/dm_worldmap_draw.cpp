// The world map's drawing: what the game thread records (two draw-thread
// callbacks with the frame's copy, the 2D groups under their layer keys, the
// effects under theirs) and what the callbacks draw: the perspective and
// orthographic camera passes over the models, the effects' overlay space,
// the cursor, the glow filter of the map behind the list overlay, the
// overlay, then the shade quad, the sparkle and the flash.
#include <cstring>
#include <new>

#include "game/demo/dm_screen.h"
#include "game/demo/dm_worldmap.h"
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_particle.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/morwell/source/library/ky_thread.h"
#include "library/zu/zu_light.h"
#include "library/zu/zu_objbuf.h"
#include "library/zu/zu_prim.h"

namespace {

constexpr ANGLE16 kEffectFov = 8191;
constexpr ANGLE16 kMapFov = 10558;
constexpr float kOrthoHalf = 17.82f;    // the orthographic pass's half height
constexpr float kOverlayHalf = 360.0f;  // the effects' overlay space
constexpr DWORD kClearAll = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
constexpr uint8_t kBlack[4] = {0, 0, 0, 255};

// The glow filter's tap offsets in texels, along x for the first quad and y
// for the second.
constexpr float kTaps[4] = {0.0f, 1.5f, 3.5f, -5.0f};

ZUS_MATRIX viewOf(const float eye[3], const float target[3], ANGLE16 fov, float nearDistance,
                  float farDistance) {
    ZUS_CAMERA camera;
    std::memset(&camera, 0, sizeof camera);
    camera.fov = fov;
    camera.aspect = kyCanvas.aspect;
    camera.nearDistance = nearDistance;
    camera.farDistance = farDistance;
    camera.eye = ZUS_VECTOR{eye[0], eye[1], eye[2]};
    camera.target = ZUS_VECTOR{target[0], target[1], target[2]};
    camera.up = ZUS_VECTOR{0.0f, 1.0f, 0.0f};
    ZUS_MATRIX view;
    zuMakeTargetUpVectorViewMatrix(&view, &camera);
    return view;
}

// The view becomes the library's current view and 3D primitive matrix.
void useView(const ZUS_MATRIX& view) {
    kyViewMatrix = view;
    zuSetPrim3DMatrix(&view);
}

void useOrtho(float halfWidth, float halfHeight, float nearDistance, float farDistance) {
    ZUS_MATRIX projection;
    zuMakeOrthoMatrix(&projection, -halfWidth, halfWidth, -halfHeight, halfHeight, nearDistance,
                      farDistance);
    kySetProjection(&projection, 1);
}

// The effects' space: a view from the eye over the origin and the box of
// +-360 x aspect by +-360.
void useOverlaySpace(const float eye[3], float nearDistance, float farDistance) {
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    useView(viewOf(eye, origin, kEffectFov, nearDistance, farDistance));
    useOrtho(kOverlayHalf * kyCanvas.aspect, kOverlayHalf, nearDistance, farDistance);
}

void runLayer(uint32_t key) {
    kyDrawRunLayer(key, 0, 0);
    kyDrawFlushSorted();
}

// A full-screen quad of the filter: corners at (0, 0)-(w, h), set k of the
// coordinates shifted by tap k along x (or y).
void glowQuad(DM_SCN_GLOW_VERTEX out[4], float w, float h, bool vertical) {
    const float corner[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        DM_SCN_GLOW_VERTEX& v = out[i];
        v.x = corner[i][0] * w;
        v.y = corner[i][1] * h;
        v.z = 0.0f;
        v.rhw = 1.0f;
        v.diffuse = 0xFFFFFFFFu;
        for (int k = 0; k < 4; ++k) {
            v.uv[k][0] = corner[i][0] + (vertical ? 0.0f : kTaps[k] / 1280.0f);
            v.uv[k][1] = corner[i][1] + (vertical ? kTaps[k] / 720.0f : 0.0f);
        }
    }
}

void callbackPasses(KY_TCB* task) {
    const auto* frame = reinterpret_cast<const DM_WORLDMAP_FRAME*>(dmScnCallbackData(task));
    if (frame != nullptr)
        frame->map->DrawPasses(*frame);
}

void callbackLate(KY_TCB* task) {
    const auto* frame = reinterpret_cast<const DM_WORLDMAP_FRAME*>(dmScnCallbackData(task));
    if (frame != nullptr)
        frame->map->DrawLate(*frame);
}

// A group recorded under a layer key; the 2D layer settings come back after.
void recordGroup(dmScnGroup* group, uint32_t key) {
    const int32_t mode = kyAnim2DLayerMode;
    const uint32_t layerKey = kyAnim2DLayerKey;
    kyAnim2DLayerMode = 1;
    kyAnim2DLayerKey = key;
    group->Draw();
    dmScreenFlush2D();
    kyAnim2DLayerMode = mode;
    kyAnim2DLayerKey = layerKey;
}

void setEffectCamera(const float eye[3]) {
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const ZUS_MATRIX view = viewOf(eye, origin, kEffectFov, -200.0f, 1800.0f);
    kyEffectSetViewMatrix(&view);
    const ZUS_VECTOR at = {eye[0], eye[1], eye[2]};
    kyEffectSetEyePosition(&at);
}

}  // namespace

void dmWorldMap::GetFrame(DM_WORLDMAP_FRAME* out) {
    out->map = this;
    out->flags = flags;
    out->strength = glow.strength;
    out->glowBuilt = glow.IsBuilt() ? 1 : 0;
    out->vertexShader = glow.shaders.vertexShader;
    out->pixelShader = glow.shaders.pixelShader;
    // The perspective camera from the camera model's nodes 1 (eye) and 2
    // (target); the origin while it is not built.
    out->cameraValid = 0;
    for (int i = 0; i < 3; ++i)
        out->eye[i] = out->target[i] = 0.0f;
    const dmScnModel& camera = models[0];
    const ZUS_NODE* nodes = camera.object != nullptr ? camera.object->nodes.get() : nullptr;
    if ((camera.flags & DM_SCN_BUILT) && nodes != nullptr && camera.object->nodeCount > 2) {
        out->cameraValid = 1;
        const ZUS_VECTOR& e = nodes[1].translation;
        const ZUS_VECTOR& t = nodes[2].translation;
        out->eye[0] = e.x, out->eye[1] = e.y, out->eye[2] = e.z;
        out->target[0] = t.x, out->target[1] = t.y, out->target[2] = t.z;
    }
    for (int m = 0; m < DM_WORLDMAP_MODELS; ++m)
        models[m].GetDrawState(&out->models[m]);
    shade.CopyTo(&out->shade);
    flash.CopyTo(&out->flash);
}

void dmWorldMap::Draw() {
    if (!IsBuilt())
        return;
    if (kyIsDrawThread(0)) {
        // As the members stand: only for owners whose game thread holds still.
        auto* frame = new (std::nothrow) DM_WORLDMAP_FRAME;
        if (frame == nullptr)
            return;
        GetFrame(frame);
        DrawPasses(*frame);
        DrawLate(*frame);
        delete frame;
        return;
    }
    // Both callbacks read one copy.
    if (void* frame = dmScnPushCallbackCopy(callbackPasses, 0x1000, sizeof(DM_WORLDMAP_FRAME))) {
        GetFrame(static_cast<DM_WORLDMAP_FRAME*>(frame));
        kyDrawPushCallbackData(callbackLate, 0x7000, reinterpret_cast<uintptr_t>(frame));
        lastDrawSerial_ = kyDrawGetRecordSerial();
    }
    recordGroup(&cursor, DM_WORLDMAP_LAYER_CURSOR);
    recordGroup(&overlay, DM_WORLDMAP_LAYER_OVERLAY);
    const float eye[3] = {0.0f, 0.0f, 1000.0f};
    setEffectCamera(eye);
    ambient[0].Draw();
    ambient[1].Draw();
    if (flags & DM_WORLDMAP_PLAY_SPECIAL) {
        const float special[3] = {246.799f, -307.307f, 1000.0f};
        setEffectCamera(special);
    }
    sparkle.Draw();
}

void dmWorldMap::DrawPasses(const DM_WORLDMAP_FRAME& frame) {
    kyDrawSetClearColor(kBlack);
    // The glow begins: the scene goes into set A while the overlay is up.
    float latched = 0.0f;
    if (frame.glowBuilt) {
        latched = frame.strength;
        glow.latched = latched;
        if (latched > 0.5f)
            kyRenderTargetSelect(glow.scene.DrawSet(), kClearAll, kBlack, 1.0f, 0);
    }
    // Models 0-2 in perspective, from the camera model's eye and target.
    const ZUS_MATRIX view = viewOf(frame.eye, frame.target, kMapFov, 1.0f, 1000.0f);
    useView(view);
    ZUS_MATRIX projection;
    zuMakePerspectiveMatrix(&projection, kMapFov, kyCanvas.aspect, 1.0f, 1000.0f);
    kySetProjection(&projection, 0);
    for (int m = 0; m < 3; ++m) {
        dmScnModel::DrawState(frame.models[m]);
        kyDrawFlushSorted();
    }
    // Models 3-38 orthographic, from the same eye.
    useOrtho(kOrthoHalf * kyCanvas.aspect, kOrthoHalf, -1000.0f, 1000.0f);
    for (int m = 3; m < DM_WORLDMAP_MODELS; ++m) {
        dmScnModel::DrawState(frame.models[m]);
        kyDrawFlushSorted();
    }
    // The ambient effects' overlay space.
    const float overlayEye[3] = {0.0f, 0.0f, 100.0f};
    useOverlaySpace(overlayEye, -4000.0f, 6000.0f);
    runLayer(DM_WORLDMAP_LAYER_AMBIENT0);
    useOrtho(kOverlayHalf * kyCanvas.aspect, kOverlayHalf, -5000.0f, 5000.0f);
    runLayer(DM_WORLDMAP_LAYER_AMBIENT1);
    // The cursor, blurred with the map; the overlay after the filter, sharp.
    kyAnim2DSetCamera();
    runLayer(DM_WORLDMAP_LAYER_CURSOR);
    drawGlow(frame, latched);
    kyAnim2DSetCamera();
    runLayer(DM_WORLDMAP_LAYER_OVERLAY);
}

void dmWorldMap::DrawLate(const DM_WORLDMAP_FRAME& frame) {
    if (!(frame.flags & DM_WORLDMAP_BUILT))
        return;
    dmScnQuad::DrawCopy(frame.shade);
    kyDrawFlushSorted();
    const float eye[3] = {0.0f, 0.0f, 1000.0f};
    useOverlaySpace(eye, -200.0f, 1800.0f);
    runLayer(DM_WORLDMAP_LAYER_SPARKLE);
    dmScnQuad::DrawCopy(frame.flash);
    kyDrawFlushSorted();
}

// The map drawn so far (set A) is filtered along x into set B, then along y
// into the screen target, straight on the device.
void dmWorldMap::drawGlow(const DM_WORLDMAP_FRAME& frame, float latched) {
    IDirect3DDevice9* device = kyDeviceGet();
    if (!frame.glowBuilt || latched <= 0.5f || device == nullptr)
        return;
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX4);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    if (frame.vertexShader != nullptr && frame.pixelShader != nullptr) {
        device->SetVertexShader(frame.vertexShader);
        device->SetPixelShader(frame.pixelShader);
    }
    DM_SCN_GLOW_VERTEX quad[4];
    KY_RENDER_TARGET* previous =
        kyRenderTargetSelect(glow.filtered.DrawSet(), kClearAll, kBlack, 1.0f, 0);
    kyRenderTargetBindTexture(0, previous, 0);
    glowQuad(quad, 1280.0f, 720.0f, false);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(DM_SCN_GLOW_VERTEX));
    previous = kyRenderTargetSelect(&kyScreenTarget, kClearAll, kBlack, 1.0f, 0);
    kyRenderTargetBindTexture(0, previous, 0);
    glowQuad(quad, kyCanvas.screenWidth, kyCanvas.screenHeight, true);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(DM_SCN_GLOW_VERTEX));
    zuResetVertexDeclarationCache();
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}
