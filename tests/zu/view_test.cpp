// View-volume tests against the volume of the device set-up's projection
// (perspective, near 1, far 10000) and of an orthographic one.
#include <gtest/gtest.h>

#include "library/zu/zu_view.h"
#include "tests/zu/device_null/device_null_fixture.h"
#include "tests/zu/model_fixture.h"

namespace {

class ZuView : public ZuNullDevice {
protected:
    void SetUp() override {
        ZuNullDevice::SetUp();
        ASSERT_EQ(zuInitDevice(device, &params, 4, 4), 0);
        zuMakeUnitMatrix(&identity);
    }
    void TearDown() override {
        zuReleaseDeviceObjects();
        ZuNullDevice::TearDown();
    }
    ZUS_MATRIX identity;
};

}  // namespace

TEST_F(ZuView, SpheresAgainstNearFarAndTheEdges) {
    struct Case {
        ZUS_VECTOR center;
        float radius;
        uint32_t result;
    };
    const Case cases[] = {
        {{0, 0, -5}, 1, ZU_VIEW_INSIDE},
        {{0, 0, -1.5f}, 1, ZU_VIEW_NEAR},
        {{0, 0, 0.5f}, 1, ZU_VIEW_OUTSIDE},  // wholly nearer than the near plane
        {{0, 0, -10000}, 1, ZU_VIEW_FAR},
        {{0, 0, -10002}, 1, ZU_VIEW_OUTSIDE},
        {{0, 0, -5000}, 9000, ZU_VIEW_NEAR | ZU_VIEW_FAR},
        {{100, 0, -5}, 1, ZU_VIEW_OUTSIDE},   // beyond the right edge
        {{-100, 0, -5}, 1, ZU_VIEW_OUTSIDE},  // the left
        {{0, 60, -5}, 1, ZU_VIEW_OUTSIDE},    // the top
        {{0, -60, -5}, 1, ZU_VIEW_OUTSIDE},   // the bottom
        {{0, 2.07f, -5}, 1, 0},               // across the top edge only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, zuTestSphere(&c.center, c.radius, &identity))
            << c.center.x << " " << c.center.y << " " << c.center.z;
    }
    const ZUS_VECTOR centre{0, 0, -5};
    EXPECT_EQ(0u, zuTestSphereScaled(&centre, 0.0f, &identity, 3.0f));
    // The scale reaches the near plane: radius 1 x 4.5.
    EXPECT_EQ(ZU_VIEW_NEAR, zuTestSphereScaled(&centre, 1.0f, &identity, 4.5f));
    ZUS_MATRIX scaled;
    zuMakeScaleMatrix(&scaled, 4.5f, 1, 1);
    EXPECT_FLOAT_EQ(4.5f, zuMatrixMaxScale(&scaled));
    EXPECT_EQ(ZU_VIEW_NEAR, zuTestSphereMaxScaled(&centre, 1.0f, &scaled));
}

TEST_F(ZuView, BoxesUseTheirAxesTowardsEachPlane) {
    const ZUS_VECTOR centre{0, 0, -5};
    // Long along x: inside; turned so that x points along z: across near.
    EXPECT_EQ(ZU_VIEW_INSIDE, zuTestBox(&centre, 1.8f, 0.5f, 0.5f, &identity));
    ZUS_MATRIX turned;
    zuMakeRotateYMatrix(&turned, 0x4000);
    zuSetMatrixTranslation(&turned, &centre);
    const ZUS_VECTOR origin{0, 0, 0};
    EXPECT_EQ(ZU_VIEW_NEAR, zuTestBox(&origin, 4.5f, 0.5f, 0.5f, &turned));
    // Long along x reaches past the right edge, but not wholly: crossing only.
    EXPECT_EQ(0u, zuTestBox(&centre, 4.5f, 0.5f, 0.5f, &identity));
}

TEST_F(ZuView, OrthographicVolume) {
    ZUS_MATRIX ortho;
    zuMakeOrthoMatrix(&ortho, -640, 640, -360, 360, 1, 10000);
    zuSetProjection(&ortho, 1);
    const ZUS_VECTOR inside{0, 0, -5}, above{0, 400, -5}, right{700, 0, -5}, edge{0, 360, -5};
    EXPECT_EQ(ZU_VIEW_INSIDE, zuTestSphere(&inside, 1, &identity));
    EXPECT_EQ(ZU_VIEW_OUTSIDE, zuTestSphere(&above, 1, &identity));
    EXPECT_EQ(ZU_VIEW_OUTSIDE, zuTestSphere(&right, 1, &identity));
    EXPECT_EQ(0u, zuTestSphere(&edge, 1, &identity));
}

TEST_F(ZuView, NodeMarkingByOptionsAndFlags) {
    // 0 -> 1 -> 2, and 3 beside 1: node 1's sphere lies far to the right.
    DkModel model;
    for (int i = 0; i < 4; ++i) {
        DkNode n;
        n.palette = static_cast<int16_t>(i);
        n.parent = static_cast<int16_t>(i == 3 ? 0 : i - 1);
        n.boundRadius = 1;
        n.boundCenter = {0, 0, -5};
        model.nodes.push_back(n);
    }
    dkLinkNodes(model.nodes);
    model.nodes[1].boundCenter = {100, 0, -5};
    model.nodes[2].palette = -1;
    PreparedFile file({modelChunk(model)});
    const ZUS_NODE* nodes = file.object()->nodes.get();

    uint32_t words[4] = {};
    zuTestNodeVisibility(words, nodes, 4, 1, &identity, 1.0f, 1);
    EXPECT_EQ(ZU_VIEW_OUTSIDE | ZU_NODEWORD_HIDDEN, words[1]);
    EXPECT_EQ(0u, words[2]);  // only the node itself without option 0x8
    zuTestNodeVisibility(words, nodes, 4, 2, &identity, 1.0f, 1);
    EXPECT_EQ(0u, words[2]);  // no palette index: not tested

    uint32_t all[4] = {};
    zuTestNodeVisibility(all, nodes, 4, 1, &identity, 1.0f, ZU_VIEWTEST_ALL_NODES);
    EXPECT_EQ(all[1], all[2]);  // the outside result reaches the subtree
    EXPECT_EQ(0u, all[3]);

    uint32_t kept[4] = {};
    zuTestNodeVisibility(kept, nodes, 4, 1, &identity, 1.0f, ZU_VIEWTEST_KEEP_OUTSIDE);
    EXPECT_EQ(ZU_VIEW_OUTSIDE | ZU_NODEWORD_OUTSIDE_KEPT, kept[1]);
    // A node already marked is not tested again.
    kept[0] = ZU_NODEWORD_OUTSIDE_KEPT;
    zuTestNodeVisibility(kept, nodes, 4, 0, &identity, 1.0f, 1);
    EXPECT_EQ(ZU_NODEWORD_OUTSIDE_KEPT, kept[0]);
    zuTestNodeVisibility(kept, nodes, 4, 3, &identity, 1.0f, 1);
    EXPECT_EQ(ZU_VIEW_INSIDE, kept[3]);
}

TEST_F(ZuView, AlwaysHiddenNodesAndSubtrees) {
    DkModel model;
    for (int i = 0; i < 3; ++i) {
        DkNode n;
        n.parent = static_cast<int16_t>(i - 1);
        model.nodes.push_back(n);
    }
    dkLinkNodes(model.nodes);
    model.nodes[0].flags = ZU_NODE_HIDDEN;
    model.nodes[1].flags = ZU_NODE_HIDDEN_TREE;
    PreparedFile file({modelChunk(model)});
    const ZUS_NODE* nodes = file.object()->nodes.get();
    uint32_t words[3] = {};
    for (int i = 0; i < 3; ++i) {
        zuTestNodeVisibility(words, nodes, 3, i, &identity, 1.0f, 0);
    }
    EXPECT_EQ(1u, words[0]);
    EXPECT_EQ(1u, words[1]);
    EXPECT_EQ(1u, words[2]);
}
