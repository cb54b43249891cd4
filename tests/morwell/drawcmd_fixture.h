// A null-backend device with the graphics library and the draw lists set up,
// a two-node model, and a material set-up that records what each mesh draw
// was given instead of drawing it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/zu/zu_draw.h"
#include "tests/morwell/motion_fixture.h"
#include "tests/zu/draw_null_device.h"

// One mesh the drawer handed to the material set-up.
struct SeenMesh {
    int node;
    uint32_t mask;
    uint32_t flagsA;
    uint32_t flagsB;
    ZUS_VECTOR position;  // of the mesh's palette matrix
    float diffuse;        // red of its material's diffuse colour
    KY_RENDER_STATE state;
};

inline std::vector<SeenMesh> seenMeshes;

inline int recordMesh(ZUS_DRAW_CONTEXT* c) {
    SeenMesh s{};
    s.node = c->node;
    s.mask = c->subobjectMask;
    s.flagsA = c->drawFlags;
    s.flagsB = c->drawFlags2;
    const ZUS_MATRIX& m = c->palette[c->node];
    s.position = ZUS_VECTOR{m.m[3][0], m.m[3][1], m.m[3][2]};
    const ZUS_MATERIAL* material = zuGetEntryMaterial(c->materialEntry);
    s.diffuse = material != nullptr ? material->color.get()->diffuse[0] : -1.0f;
    kyRenderStateGet(&s.state);
    seenMeshes.push_back(s);
    return 0;  // nothing is drawn
}

// Two nodes (node 1 one unit along x from node 0), one mesh on each.
inline DkModel twoNodeModel(bool transparent) {
    DkModel m = dkQuadModel();
    m.flags = transparent ? ZU_OBJECT_TRANSPARENT : 0;
    m.colors[0].diffuse = {0.25f, 0.5f, 0.75f, 1.0f};
    DkNode second = m.nodes[0];
    second.palette = 1;
    second.parent = 0;
    second.translation = {1.0f, 0.0f, 0.0f};
    m.nodes.push_back(second);
    dkLinkNodes(m.nodes);
    m.subobjects[0].meshes.push_back(DkMesh{1, 1, 0, 0, 0});
    return m;
}

inline ZUS_MATRIX translate(float x, float y, float z) {
    ZUS_MATRIX m;
    zuMakeTranslateMatrix(&m, x, y, z);
    return m;
}

inline ZUS_MATRIX scale(float s) {
    ZUS_MATRIX m;
    zuMakeScaleMatrix(&m, s, s, s);
    return m;
}

class DrawCmdDevice : public DrawNullDevice {
protected:
    void SetUp() override {
        DrawNullDevice::SetUp();
        kyHeapInit(8 << 20);
        kyDrawInit(0x20000, 0x100000, 0x100000);
        kyDrawListInit(0);
        kyRenderStateReset();
        kyMatrixReset();
        // The view looks down -z: models drawn at the origin stand 10 units in front.
        kyViewMatrix = translate(0, 0, -10);
        seenMeshes.clear();
    }
    void TearDown() override {
        kyDrawSortedReset();
        kyDrawSetAppProcs(nullptr, nullptr);
        kyDrawListTerm();
        kyDrawTerm();
        kyMatrixReset();
        EXPECT_EQ(0, kyHeapGetAllocCount()) << "an instance block was not freed";
        kyHeapDestroy();
        DrawNullDevice::TearDown();
    }

    // Closes the recorded list and plays one layer of it as the draw thread would.
    void play(uint32_t key, uint32_t a = 0, uint32_t b = 0) {
        kyDrawListSwap();
        const int slot = kyDrawListAcquire();
        kyDrawFrameReset();
        kyDrawRunLayer(key, a, b);
        kyDrawListMarkDrawn(slot);
    }

    int drawCalls(const char* method) const { return static_cast<int>(calls(method).size()); }
};
