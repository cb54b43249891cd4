// Node helpers on the GL device under Xvfb, through the object system: the
// fixture model drawn with a node override that moves its chain's end, and a
// bar pinned with the rotate flag to that node as captured, turning with it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "game/enemy/gm_boss_node.h"
#include "game/include/gm_obj_flags.h"
#include "game/include/gm_obj_model.h"
#include "game/system/core/gs_task.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_res.h"
#include "game/system/object/gm_object.h"
#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_heap.h"
#include "tests/game/system/obj_gl_fixture.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_node_model.h"
#include "tools/datakit/dk_texture.h"

namespace {

// Checks by drawn pixels that a node override and a node capture keep apart. The boss captures
// node 2 as its motion poses it, while its draw publishes a table that replaces that node's matrix
// for drawing alone. The bar's state procedure reads the capture every frame, so the bar stands at
// the posed node and the node's own quad appears at the overridden place. The capture, the table
// entry and the install must be set up before the frames run; the last frame's pixels are then
// sampled at world points.
constexpr uint32_t kBarColour = 0xFFE0E040;

// The boss: its model, capture block and override table in its work.
struct Boss {
    // Must stay the first member: the draw, the release and the bar's state cast between the
    // object's pointer and the Boss.
    GM_OBJ_WORK obj;
    GM_SNM_WORK snm;
    GM_NODE_XFORM_TABLE table;
};

void bossDraw(GM_OBJ_WORK* obj) {
    // Published again for each draw, and before it, because a published table serves only the draw
    // list it was put into.
    gmBossNodeXformPublish(obj, &reinterpret_cast<Boss*>(obj)->table);
    objDrawStandard(obj);
}

void bossRelease(GS_TASK_HEADER* header) {
    Boss* boss = static_cast<Boss*>(gsTaskGetWork(header));
    // The capture block and the table lie inside the boss's work, so both are let go before
    // objRelease ends the object that holds them.
    gmSnmRelease(&boss->snm);
    gmBossNodeXformTableRelease(&boss->table);
    objRelease(header);
}

// A state procedure receives only its own object, so the bar finds the boss through this pointer;
// it is set before barState is attached.
GM_OBJ_WORK* pinnedTo = nullptr;
void barState(GM_OBJ_WORK* obj) {
    // Item 0 is the boss's only captured node, and the final 1 asks for the node's rotation as
    // well as its position.
    gmBossSetObjectToNode(obj, &reinterpret_cast<Boss*>(pinnedTo)->snm.capture, 0, nullptr, 1);
}

// A 4 x 1 bar along x in one colour, unlit.
DkBytes barArchive() {
    DkModel m = dkQuadModel();
    // With ambient and diffuse black and emission full, lights add nothing and the texel colour
    // arrives on screen unchanged.
    m.colors[0].ambient = {0, 0, 0, 1};
    m.colors[0].diffuse = {0, 0, 0, 1};
    m.colors[0].emission = {1, 1, 1, 1};
    m.materials[0].mapKinds = 0x2;
    m.materials[0].maps[0].flags = 0x2;
    DkBytes& v = m.vertexLists[0].data;
    // Each vertex takes 32 bytes with x and y first. A corner at (1, 1) becomes (2, 0.5), which
    // gives the bar its 4 by 1 size.
    for (size_t at = 0; at + 8 <= v.size(); at += 32) {
        float x, y;
        std::memcpy(&x, &v[at], 4);
        std::memcpy(&y, &v[at + 4], 4);
        dkPut32(v, at, dkFloatBits(x * 2.0f));
        dkPut32(v, at + 4, dkFloatBits(y * 0.5f));
    }
    DkTexEntry texture;
    texture.name = "BAR.GBX";
    DkBytes texels;
    // Sixteen equal texels fill the 4 x 4 texture, low byte first: 0xFFE0E040 is stored as 40 E0
    // E0 FF.
    for (int i = 0; i < 16; ++i)
        texels.insert(texels.end(), {uint8_t(kBarColour), uint8_t(kBarColour >> 8),
                                     uint8_t(kBarColour >> 16), 0xFF});
    return dkWriteKyb({{"BAR.ZNO", dkWriteModelFile(m, {texture})},
                       {"BAR.GBX", dkWriteGbix(0x7006, 4, 4, 1, dkTwiddle(texels, 4, 4, 4))}});
}

::testing::AssertionResult near(uint32_t actual, uint32_t expected, int tolerance) {
    // The shifts 0, 8 and 16 cover the three colour channels; the top byte, alpha, is not
    // compared.
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure()
                   << "0x" << std::hex << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

class BossNodePixels : public ObjGlTest {
protected:
    GM_OBJ_WORK* modelObject(size_t size, void* archive) {
        GM_OBJ_WORK* obj = objCreate(0, 0x1500, 0, size);
        EXPECT_NE(nullptr, obj);
        // EXPECT_NE records the failure but goes on, so the null is handed back for the caller's
        // ASSERT to stop the test.
        if (obj == nullptr)
            return nullptr;
        obj->model =
            static_cast<GM_OBJ_MODEL*>(kyHeapAlloc(sizeof(GM_OBJ_MODEL), KY_HEAP_MODE_LOW));
        *obj->model = GM_OBJ_MODEL{};
        obj->objFlags |= GM_OBJ_OWN_MODEL | GM_OBJ_NO_RANGE_CHECK;
        obj->drawProc = objDrawStandard;
        obj->dispFlags = GM_DISP_NO_FACING;
        objModelSetup(obj->model, 0, archive, archive, 0, 0);
        return obj;
    }
};

}  // namespace

TEST_F(BossNodePixels, AnOverrideMovesADrawnNodeAndAPinnedObjectTurnsWithItsNode) {
    ExactBlock nodes(dkWriteNodeModelArchive(false));
    ExactBlock bar(barArchive());
    ASSERT_EQ(1, kyArcSetupInBlock(nodes.data(), nodes.size()));
    ASSERT_EQ(1, kyArcSetupInBlock(bar.data(), bar.size()));

    GM_OBJ_WORK* obj = modelObject(sizeof(Boss), nodes.data());
    ASSERT_NE(nullptr, obj);
    Boss* boss = reinterpret_cast<Boss*>(obj);
    objModelLoadMotion(nullptr, obj->model, 0, 1, "NODE.MOT", 0, nodes.data(), 64, 16);
    obj->model->curFrame = DK_NODE_MOTION_END - 1.0f;  // node 1 a quarter turn about z
    obj->drawProc = bossDraw;
    gsTaskSetRelease(bossRelease, obj->taskHeader);
    gmSnmInit(&boss->snm, obj, 1);
    // Asking for node 2 takes the capture's single place, which makes it the item 0 that barState
    // reads.
    ASSERT_NE(nullptr, gmSnmGetMatrix(&boss->snm, 2));
    ASSERT_EQ(1, gmBossNodeXformTableInit(&boss->table, 1));
    GM_NODE_XFORM_ENTRY& end = boss->table.entries[gmBossNodeXformTableAdd(&boss->table, 2)];
    // This is the node's whole world placement, since the mode replaces it: far from the posed (4,
    // 4), so the two places cannot be confused.
    zuMakeTranslateMatrix(&end.mtx, -8.0f, -4.0f, 0.0f);
    end.mode = GM_NODE_XFORM_REPLACE;
    end.enabled = 1;
    gmBossNodeXformInstall(obj);

    pinnedTo = obj;
    GM_OBJ_WORK* pinned = modelObject(sizeof(GM_OBJ_WORK), bar.data());
    ASSERT_NE(nullptr, pinned);
    pinned->stateProc = barState;

    std::vector<uint32_t> pixels;
    // The early frames get the models ready and fill the capture the bar depends on; only the last
    // frame's pixels are kept.
    for (int i = 0; i < 6; ++i)
        pixels = frame(true);
    ASSERT_EQ(1, objModelIsReady(obj->model));
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    // The default camera: 50 units away, a vertical field of 45 degrees.
    const float unitsPerPixel = 2.0f * 50.0f * 0.41421356f / kHeight;
    // Takes world units with y up to a pixel, with rows counted downwards. The view is about 41.4
    // units high, so y = 4 lies about a tenth of the height above the middle.
    auto at = [&](float x, float y) {
        const int px = kWidth / 2 + int(x / unitsPerPixel);
        const int py = kHeight / 2 - int(y / unitsPerPixel);
        return pixels[size_t(py) * kWidth + px];
    };
    EXPECT_TRUE(near(at(0.0f, 0.0f), dkNodeModelColour(0), 2)) << "the root's quad";
    EXPECT_TRUE(near(at(4.0f, 0.0f), dkNodeModelColour(1), 2)) << "node 1 as posed";
    EXPECT_TRUE(near(at(-8.0f, -4.0f), dkNodeModelColour(2), 2)) << "node 2 where overridden";
    // Captured as posed, node 2 stands at (4, 4) turned a quarter turn: the
    // bar pinned there stands upright.
    EXPECT_TRUE(near(at(4.0f, 5.5f), kBarColour, 2)) << "the bar's upper end";
    EXPECT_TRUE(near(at(4.0f, 2.5f), kBarColour, 2)) << "its lower end";
    // An upright bar at x = 4 reaches only from 3.5 to 4.5, while one lying down would reach 6 and
    // cover this point.
    EXPECT_TRUE(near(at(5.7f, 4.0f), 0xFF000000, 1)) << "not lying along x";
    EXPECT_TRUE(near(at(4.0f, 4.0f), kBarColour, 2)) << "node 2's own quad is not drawn there";
}
