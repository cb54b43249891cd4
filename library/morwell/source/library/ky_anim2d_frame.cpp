// 2D frame boxes: a panel of any inner size with 32-unit borders, drawn from
// one corner texture as three triangle strips (top, middle, bottom).
#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/zu/zu_prim.h"

namespace {

constexpr float kBorder = 32.0f;
constexpr int kStripVertices = 8;

// Strip k of the box centred on (x, y): each of the four columns from left to
// right, its upper row's vertex first. The texture's outer edge is at 0, its
// inner edge at 1; the corners mirror it and the inside stretches the inner texels.
void frameStrip(int k, float x, float y, float width, float height, KY_ANIM2D_VERTEX* out) {
    const float left = x - width / 2;
    const float right = left + width;
    const float top = y - height / 2;
    const float bottom = top + height;
    const float columns[4] = {left - kBorder, left, right, right + kBorder};
    const float us[4] = {0, 1, 1, 0};
    const float upper[3] = {top - kBorder, top, bottom};
    const float lower[3] = {top, bottom, bottom + kBorder};
    const float upperV[3] = {0, 1, 1};
    const float lowerV[3] = {1, 1, 0};
    for (int c = 0; c < 4; ++c) {
        out[2 * c] = {columns[c], upper[k], -2.0f, 0xFFFFFFFFu, us[c], upperV[k]};
        out[2 * c + 1] = {columns[c], lower[k], -2.0f, 0xFFFFFFFFu, us[c], lowerV[k]};
    }
    // Centred on the canvas whatever the window: layout type 1.
    kyAnim2DLayoutAdjust(kStripVertices, 1, out);
}

}  // namespace

void kyAnim2DDrawFrameBox(uint32_t layerKey, ZUS_TEXLIST* texList, int32_t texIndex, float x,
                          float y, float width, float height, float depth) {
    for (int k = 0; k < 3; ++k) {
        auto* vertices =
            static_cast<KY_ANIM2D_VERTEX*>(kyDrawAlloc(kStripVertices * sizeof(KY_ANIM2D_VERTEX)));
        if (vertices == nullptr) {
            return;
        }
        frameStrip(k, x, y, width, height, vertices);
        KY_DRAW_PRIM prim = {};
        prim.matrix = nullptr;
        prim.vertices = vertices;
        prim.vertexType = 4;
        prim.kind = 1;
        prim.vertexCount = kStripVertices;
        prim.texList = texList;
        prim.texIndex = texIndex;
        prim.blend = 1;
        prim.depth = depth;
        kyDrawSetBlendPreset(0, &prim);
        prim.alphaTest = 0;
        prim.depthWriteOff = 1;
        prim.depthTest = 0;
        prim.drawNow = 1;
        prim.wrapU = 1;
        prim.wrapV = 1;
        kyDrawPushPrim(layerKey, &prim);
    }
}

void kyAnim2DDrawFrameBoxNow(ZUS_TEXLIST* texList, int32_t texIndex, float x, float y, float width,
                             float height) {
    kyRenderStatePush();
    kyRenderStateReset();
    zuSetPrim3DAlphaTest(0);
    zuSetPrim3DDepthWrite(0);
    zuSetPrim3DDepthTest(0);
    zuSetPrim3DBlendFunc(0x302, 0x303, 0x8006);
    kyRenderStateSetFogEnable(0);
    zuSetPrimTexture(texList, texIndex);
    zuSetPrimTextureMode(0, 0, 1, 1);
    zuBeginPrim3D(4, 1, 0, 0);
    for (int k = 0; k < 3; ++k) {
        KY_ANIM2D_VERTEX vertices[kStripVertices];
        frameStrip(k, x, y, width, height, vertices);
        zuDrawPrim3D(1, vertices, kStripVertices);
    }
    zuEndPrim();
    kyRenderStatePop();
}

void kyAnim2DFrameBoxCallback(KY_TCB* task) {
    const auto* box = reinterpret_cast<const KY_ANIM2D_FRAME_BOX*>(
        static_cast<uintptr_t*>(kyTaskGetWork(task))[0]);
    if (box == nullptr) {
        return;
    }
    kyAnim2DSetCamera();
    kyAnim2DDrawFrameBoxNow(box->texList, box->texIndex, box->x, box->y, box->width, box->height);
}
