// Boss node helpers: the node transform over the fixture's palette as the
// node walk computes it, objects and effects placed at captured nodes, the
// node controllers, and the table published into the draw list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/enemy/gm_boss_node.h"
#include "game/flow/gm_cutscene.h"
#include "game/include/gm_obj_effect.h"
#include "game/include/gm_obj_flags.h"
#include "game/system/object/gm_obj_draw.h"
#include "game/system/object/gm_obj_draw_cmd.h"
#include "library/morwell/source/library/ky_drawcmd.h"
#include "library/zu/zu_node.h"
#include "tests/game/enemy/node_model_fixture.h"
#include "tests/zu/model_fixture.h"

namespace {

// Compares the helpers' matrices and positions with values composed by hand. The first tests call
// them directly: a palette is computed from the model, rewritten by a table and turned back into
// world matrices, and a one-item capture filled by hand places objects and effects. The later ones
// run the object manager, where controllers write table entries from their state and a published
// copy travels through the draw list to the draw. Throughout, then(a, b) applies a first; matrices
// have y up in whole units, while object positions have y down in 4096ths.
ZUS_MATRIX inverse(const ZUS_MATRIX& m) {
    ZUS_MATRIX out = unit();
    zuInvertMatrix(&out, &m);
    return out;
}

GM_NODE_XFORM_ENTRY entry(int32_t node, int32_t mode, uint32_t xflag, const ZUS_MATRIX& mtx,
                          int32_t enabled = 1) {
    // The braces follow the struct's field order, with the matrix first and enabled before mode,
    // which is not the order of the parameters.
    return GM_NODE_XFORM_ENTRY{mtx, node, enabled, mode, xflag};
}

// A published table as the draw list holds it.
struct Published {
    GM_NODE_XFORM_PUBLISHED head;
    // Room for four entries; a case that lists more would write past the end, as the copy loop
    // does not check.
    GM_NODE_XFORM_ENTRY entries[4];
};
// The transform gets one pointer and looks for the entries directly behind the head, so padding
// between the two would shift them all.
static_assert(offsetof(Published, entries) == sizeof(GM_NODE_XFORM_PUBLISHED));

// The fixture's palette from its rest pose, placed by `placement` and seen
// through `view`, and the world matrices back out of it.
class Palette {
public:
    Palette(bool direct, const ZUS_MATRIX& placement, const ZUS_MATRIX& view)
        : file_({modelChunk(dkNodeModel(direct))}), view_(view) {
        ZUS_MATRIX storage[8];
        ZUS_MATRIX_STACK stack;
        zuInitMatrixStack(&stack, storage, 8);
        // The view is part of the base matrix, so the palette holds view-space matrices and
        // world() has to take the view out again.
        const ZUS_MATRIX base = then(placement, view);
        // A node without a palette slot writes nothing, so zeroing gives every matrix a defined
        // value for the later bit-for-bit comparison.
        std::memset(matrices, 0, sizeof matrices);
        zuCalcObjectMatrices(matrices, nullptr, object(), &base, &stack, 0);
    }
    const ZUS_OBJECT* object() const { return file_.object(); }
    // P[k] is B(n), then the node's world, then the view.
    ZUS_MATRIX world(int node) const {
        // With P = B W V, the world is W = inverse(B) P inverse(V). The node must have a palette
        // slot, since its index is used unchecked.
        const ZUS_NODE& n = object()->nodes.get()[node];
        // A directly written node's palette entry has no bind matrix multiplied in, so the
        // identity takes its place and the same formula holds.
        const ZUS_MATRIX bind = (n.flags & ZU_NODE_PALETTE_DIRECT) ? unit() : n.inverseBind;
        return then(then(inverse(bind), matrices[n.paletteIndex]), inverse(view_));
    }

    ZUS_MATRIX matrices[DK_NODE_MODEL_NODES];

private:
    // Owns the model that object() points into, so that pointer must not be used after the Palette
    // has gone.
    PreparedFile file_;
    ZUS_MATRIX view_;
};

// The placed item a capture hook of one item holds.
struct OneItem {
    explicit OneItem(const ZUS_MATRIX& m) {
        // The item keeps its matrix in a type of its own, so the bytes are copied across.
        std::memcpy(item.mtx, &m, sizeof item.mtx);
        hook.count = 1;
        hook.max = 1;
        // The hook points into this same struct; a copied OneItem would still refer to the
        // original's item.
        hook.items = &item;
    }
    GM_SNM_ITEM item{};
    GM_SNM_CAPTURE hook{};
};

}  // namespace

TEST(BossNodeXform, RewritesThePaletteEntryByEntryInTableOrder) {
    // A turned and shifted view makes a missing or doubled view factor show up in the world
    // matrices.
    const ZUS_MATRIX view = then(turnX(0x1000), translate(0.0f, -2.0f, -50.0f));
    const ZUS_MATRIX placed = translate(10.0f, 0.0f, 0.0f);
    // Node 1 keeps the scale of 2 when replaced with bit 0x1, and the scale follows the given
    // matrix: translate(1, 0, 0) ends at x = 2, not 1.
    const ZUS_MATRIX scaledPlacement = then(scaling(2.0f), placed);
    struct Expect {
        int node;
        ZUS_MATRIX world;
    };
    struct Case {
        const char* what;
        bool direct;
        ZUS_MATRIX placement;
        std::vector<GM_NODE_XFORM_ENTRY> entries;
        std::vector<Expect> expect;  // none: the palette stays bit for bit
    };
    // At rest node 1 stands 4 from the root and node 2 another 4 on, so the placement at x = 10
    // gives 14 and 18. Replacing node 1 leaves node 2 at 18 unless node 2 has an entry in its
    // parent's frame: with node 1 at (0, 5, 0) it then lands at (4, 5, 0). A quarter turn in mode
    // 1 swings node 1 about the world's origin to (0, 14, 0); in mode 2 it turns on the spot at
    // (14, 0, 0).
    const Case cases[] = {
        {"a disabled entry leaves its node",
         false,
         placed,
         {entry(1, GM_NODE_XFORM_REPLACE, 0, translate(1, 2, 3), 0)},
         {}},
        {"mode 1 with the identity leaves the node",
         false,
         placed,
         {entry(1, GM_NODE_XFORM_AFTER, 0, unit())},
         {{1, translate(14, 0, 0)}}},
        {"mode 2 with the identity leaves the node",
         false,
         placed,
         {entry(1, GM_NODE_XFORM_BEFORE, 0, unit())},
         {{1, translate(14, 0, 0)}}},
        {"mode 0 with the identity puts the world at the identity",
         false,
         placed,
         {entry(1, GM_NODE_XFORM_REPLACE, 0, unit())},
         {{1, unit()}, {2, translate(18, 0, 0)}}},
        {"mode 0 keeps the node's scale with bit 0x1",
         false,
         scaledPlacement,
         {entry(1, GM_NODE_XFORM_REPLACE, GM_NODE_XFORM_KEEP_SCALE, translate(1, 0, 0))},
         {{1, then(translate(1, 0, 0), scaling(2.0f))}}},
        {"mode 1 applies after the world matrix",
         false,
         placed,
         {entry(1, GM_NODE_XFORM_AFTER, 0, turnZ(0x4000))},
         {{1, then(translate(14, 0, 0), turnZ(0x4000))}}},
        {"mode 2 applies before it, in the node's frame",
         false,
         placed,
         {entry(1, GM_NODE_XFORM_BEFORE, 0, turnZ(0x4000))},
         {{1, then(turnZ(0x4000), translate(14, 0, 0))}}},
        {"bit 0x2: relative to a parent an earlier entry moved",
         false,
         placed,
         {entry(1, GM_NODE_XFORM_REPLACE, 0, translate(0, 5, 0)),
          entry(2, GM_NODE_XFORM_REPLACE, GM_NODE_XFORM_PARENT_FRAME, unit())},
         {{1, translate(0, 5, 0)}, {2, translate(4, 5, 0)}}},
        {"bit 0x2 in mode 1: the child follows its parent from the incoming palette",
         false,
         placed,
         {entry(1, GM_NODE_XFORM_REPLACE, 0, translate(0, 5, 0)),
          entry(2, GM_NODE_XFORM_AFTER, GM_NODE_XFORM_PARENT_FRAME, unit())},
         {{2, translate(4, 5, 0)}}},
        {"a node without a palette slot is skipped",
         false,
         placed,
         {entry(3, GM_NODE_XFORM_REPLACE, 0, translate(1, 1, 1))},
         {}},
        {"a root given in its parent's frame is skipped",
         false,
         placed,
         {entry(0, GM_NODE_XFORM_REPLACE, GM_NODE_XFORM_PARENT_FRAME, unit())},
         {}},
        {"a node past the node table is skipped",
         false,
         placed,
         {entry(9, GM_NODE_XFORM_REPLACE, 0, unit()), entry(-1, GM_NODE_XFORM_AFTER, 0, unit())},
         {}},
        {"a directly written node has no bind matrix",
         true,
         placed,
         {entry(2, GM_NODE_XFORM_REPLACE, 0, translate(1, 0, 0))},
         {{2, translate(1, 0, 0)}}},
    };
    // The transform takes no view argument and reads this global, which must equal the view the
    // palettes are built with.
    kyViewMatrix = view;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Palette p(c.direct, c.placement, view);
        ZUS_MATRIX before[DK_NODE_MODEL_NODES];
        // Taken before the transform runs, because it rewrites the palette in place.
        std::memcpy(before, p.matrices, sizeof before);
        Published table{};
        table.head.count = static_cast<uint32_t>(c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i)
            table.entries[i] = c.entries[i];
        gmBossNodeXform(p.matrices, p.object(), &table);
        if (c.expect.empty()) {
            // Bits rather than near values: a skipped entry must not even send the matrix through
            // an inverse and back.
            EXPECT_EQ(0, std::memcmp(before, p.matrices, sizeof before));
        }
        for (const Expect& e : c.expect) {
            SCOPED_TRACE(e.node);
            EXPECT_TRUE(nearMatrix(p.world(e.node), e.world));
        }
        if (c.direct) {
            // Looks at the raw palette entry as well, which is the new world followed by the view
            // with nothing in front.
            EXPECT_TRUE(nearMatrix(p.matrices[2], then(translate(1, 0, 0), view)));
        }
    }
    // The view is global, so it goes back to the identity for the tests that follow.
    kyViewMatrix = unit();
}

TEST(BossNodePlacement, ObjectsTakeTheNodesRoundedPositionAndOptionallyItsRotation) {
    // In 4096ths, -2.5 is -10240 and 3 is 12288, while 0.00012 is about 0.49 and rounds to 0.
    const ZUS_MATRIX turned = then(turnZ(0x4000), translate(-2.5f, 0.00012f, 3.0f));
    OneItem node(then(scaling(2.0f), turned));
    GM_OBJ_MODEL model{};
    GM_OBJ_WORK obj{};
    obj.model = &model;
    // The flag and a turned matB are set beforehand, so the unrotated call has to clear both
    // rather than merely leave them alone.
    obj.dispFlags = GM_DISP_MATRIX_B;
    model.matB = turnX(0x1000);

    gmBossSetObjectToNode(&obj, &node.hook, 0, nullptr, 0);
    EXPECT_EQ(-10240, obj.pos.x);
    EXPECT_EQ(0, obj.pos.y);
    EXPECT_EQ(12288, obj.pos.z);
    EXPECT_FALSE(obj.dispFlags & GM_DISP_MATRIX_B) << "unrotated at the node";
    EXPECT_TRUE(nearMatrix(model.matB, unit()));

    gmBossSetObjectToNode(&obj, &node.hook, 0, nullptr, 1);
    EXPECT_TRUE(obj.dispFlags & GM_DISP_MATRIX_B);
    EXPECT_TRUE(nearMatrix(model.matB, turnZ(0x4000))) << "the node's rotation, unscaled";

    // The offset's translation turns (and scales) with the node: 1 along x
    // becomes 2 along y, so y falls by 2 px; its rotation comes first.
    const ZUS_MATRIX offset = then(turnX(0x4000), translate(1.0f, 0.0f, 0.0f));
    gmBossSetObjectToNode(&obj, &node.hook, 0, &offset, 0);
    EXPECT_EQ(-10240, obj.pos.x);
    // The node's y of 0.00012 plus 2 makes 8192.49 in 4096ths, which rounds to 8192 and changes
    // sign for the field.
    EXPECT_EQ(-2 * 4096, obj.pos.y);
    // The rotate argument is 0 here, yet the offset brings a rotation of its own, which is enough
    // to switch matB on.
    EXPECT_TRUE(obj.dispFlags & GM_DISP_MATRIX_B);
    EXPECT_TRUE(nearMatrix(model.matB, turnX(0x4000)));
    gmBossSetObjectToNode(&obj, &node.hook, 0, &offset, 1);
    EXPECT_TRUE(nearMatrix(model.matB, then(turnX(0x4000), turnZ(0x4000))));

    // Only the position.
    obj = GM_OBJ_WORK{};
    obj.model = &model;
    gmBossSetObjectPosToNode(&obj, &node.hook, 0);
    EXPECT_EQ(-10240, obj.pos.x);
    // The position-only call leaves the display flags as they were, so no rotation is switched on.
    EXPECT_EQ(0u, obj.dispFlags);
    // An item the hook does not hold changes nothing.
    obj.pos = GM_OBJ_VEC{1, 2, 3};
    // The hook holds one item, so index 1 is the first one out of range; the next call covers a
    // null hook.
    gmBossSetObjectToNode(&obj, &node.hook, 1, nullptr, 1);
    gmBossSetObjectPosToNode(&obj, nullptr, 0);
    EXPECT_EQ(1, obj.pos.x);
    EXPECT_EQ(0u, obj.dispFlags);
}

TEST(BossNodePlacement, AnEffectAlwaysTurnsWithTheNode) {
    OneItem node(then(turnZ(0x4000), translate(1.0f, 2.0f, 0.0f)));
    GM_OBJ_EFFECT record{};
    GM_OBJ_WORK fx{};
    // An effect's turn is written to this record's quaternion, not to a model's matrix, so the
    // object needs no model here.
    fx.effect = &record;
    ZUS_QUATERNION qn;
    const ZUS_MATRIX rz = turnZ(0x4000);
    zuMakeQuaternionFromMatrix(&qn, &rz);

    gmBossSetEffectToNode(&fx, &node.hook, 0, nullptr);
    EXPECT_EQ(4096, fx.pos.x);
    EXPECT_EQ(-8192, fx.pos.y);
    EXPECT_TRUE(record.flags & GM_EFFECT_EXTRA_ROT);
    EXPECT_NEAR(qn.z, record.quat.z, 1e-6f);
    EXPECT_NEAR(qn.w, record.quat.w, 1e-6f);

    // An offset without rotation keeps the node's quaternion; its
    // translation turns with the node.
    const ZUS_MATRIX offset = translate(0.0f, 0.0f, 3.0f);
    // Cleared so that the checks below cannot pass on the quaternion left by the call before.
    record.quat = ZUS_QUATERNION{};
    gmBossSetEffectToNode(&fx, &node.hook, 0, &offset);
    // The offset runs along the axis the node turns about, so its 3 units arrive unchanged: 3 *
    // 4096 = 12288.
    EXPECT_EQ(12288, fx.pos.z);
    EXPECT_NEAR(qn.x, record.quat.x, 1e-6f);
    EXPECT_NEAR(qn.y, record.quat.y, 1e-6f);
    EXPECT_NEAR(qn.z, record.quat.z, 1e-6f);
    EXPECT_NEAR(qn.w, record.quat.w, 1e-6f);

    // With a turned offset: q(N) q(O), the offset's turn first.
    const ZUS_MATRIX turnedOffset = turnX(0x4000);
    gmBossSetEffectToNode(&fx, &node.hook, 0, &turnedOffset);
    ZUS_MATRIX drawn;
    // Compared as matrices, since a quaternion and its negative stand for the same turn.
    zuMakeQuaternionMatrix(&drawn, &record.quat);
    EXPECT_TRUE(nearMatrix(drawn, then(turnX(0x4000), turnZ(0x4000))));
}

class BossNodeObjects : public NodeModelTest {};

TEST_F(BossNodeObjects, AControllerHandsItsMatrixToItsEntryEachFrame) {
    GM_NODE_XFORM_TABLE table;
    ASSERT_EQ(1, gmBossNodeXformTableInit(&table, 2));
    // Add returns the index of the new entry, or -1 when the table is full, in which case the
    // count does not move.
    EXPECT_EQ(0, gmBossNodeXformTableAdd(&table, 5));
    EXPECT_EQ(1, gmBossNodeXformTableAdd(&table, 6));
    EXPECT_EQ(-1, gmBossNodeXformTableAdd(&table, 7)) << "past its room";
    EXPECT_EQ(2, table.count);

    GM_BOSS_NODE_CTRL* c = gmBossNodeCtrlCreate(nullptr, &table, 1);
    ASSERT_NE(nullptr, c);
    GM_OBJ_WORK* obj = &c->eff.obj;
    // The controller is never drawn; it is an object only so that its state procedure runs each
    // frame.
    EXPECT_TRUE(obj->dispFlags & GM_DISP_HIDDEN);
    EXPECT_EQ(nullptr, obj->drawProc);
    EXPECT_EQ(gmBossNodeCtrlMain, obj->stateProc);
    EXPECT_TRUE(nearMatrix(c->mtx, unit(), 0.0f));

    // The entry gets a wrong matrix and is switched on first, so the run must be seen to overwrite
    // both.
    table.entries[1].mtx = translate(1, 1, 1);
    table.entries[1].enabled = 1;
    run();
    EXPECT_TRUE(nearMatrix(table.entries[1].mtx, unit(), 0.0f)) << "no mtxFunc: the identity";
    EXPECT_EQ(0, table.entries[1].enabled);
    // The controller writes the matrix and the enabled flag but leaves the entry's node number
    // alone.
    EXPECT_EQ(6, table.entries[1].node);
    // Any nonzero enable reaches the entry as 1, so the 5 is not copied as it stands.
    c->enable = 5;
    run();
    EXPECT_EQ(1, table.entries[1].enabled);

    // Its position (y negated), turned by rot, moved by ofs in its frame.
    c->mtxFunc = gmBossNodeCtrlMatrix;
    obj->pos = GM_OBJ_VEC{2 * 4096, -3 * 4096, 4096};
    const ZUS_MATRIX rz = turnZ(0x4000);
    zuMakeQuaternionFromMatrix(&c->rot, &rz);
    c->ofs = ZUS_VECTOR{1.0f, 0.0f, 0.0f};
    run();
    // The offset (1, 0, 0) turns to (0, 1, 0) and is added to (2, 3, 1), which puts the origin at
    // (2, 4, 1).
    const ZUS_MATRIX expected = then(then(translate(1, 0, 0), rz), translate(2, 3, 1));
    EXPECT_TRUE(nearMatrix(table.entries[1].mtx, expected));
    EXPECT_TRUE(nearMatrix(table.entries[0].mtx, ZUS_MATRIX{}, 0.0f))
        << "the other entry untouched";

    // An entry outside the table gets nothing.
    table.entries[1].mtx = translate(7, 7, 7);
    // The table holds entries 0 and 1, so index 2 is the first one outside it.
    c->xformEntry = 2;
    run();
    EXPECT_TRUE(nearMatrix(table.entries[1].mtx, translate(7, 7, 7), 0.0f));
    // The controller points at the table, so it is killed and given two runs to go before the
    // table is released.
    obj->objFlags |= GM_OBJ_KILL;
    run();
    run();
    gmBossNodeXformTableRelease(&table);
    EXPECT_EQ(0, table.count);
    EXPECT_EQ(nullptr, table.entries);
}

TEST_F(BossNodeObjects, AControllerFromItsCaptureStandsAtTheOffsetPointWithTheNodesTurn) {
    GM_NODE_XFORM_TABLE table;
    ASSERT_EQ(1, gmBossNodeXformTableInit(&table, 1));
    gmBossNodeXformTableAdd(&table, 2);
    const ZUS_MATRIX rz = turnZ(0x4000);
    // The scale of 3 must not reach the controller: the offset is turned by the node but not
    // lengthened to 3.
    OneItem node(then(then(scaling(3.0f), rz), translate(5.0f, 6.0f, 7.0f)));
    GM_BOSS_NODE_CTRL* c = gmBossNodeCtrlCreate(nullptr, &table, 0);
    ASSERT_NE(nullptr, c);
    c->capHook = &node.hook;
    c->capItem = 0;
    c->ofs = ZUS_VECTOR{1.0f, 0.0f, 0.0f};
    gmBossNodeCtrlFromCapture(c);
    // ofs turned by the node is (0, 1, 0): the controller stands 1 below.
    EXPECT_EQ(5 * 4096, c->eff.obj.pos.x);
    // The node's y of 6 less the turned offset's 1 is 5, negated for the field.
    EXPECT_EQ(-5 * 4096, c->eff.obj.pos.y);
    EXPECT_EQ(7 * 4096, c->eff.obj.pos.z);
    ZUS_MATRIX turn;
    zuMakeQuaternionMatrix(&turn, &c->rot);
    EXPECT_TRUE(nearMatrix(turn, rz));
    // The controller's position and rotation carry no scale, so the entry is told to keep the
    // node's own.
    EXPECT_EQ(GM_NODE_XFORM_KEEP_SCALE, table.entries[0].xflag);
    // Its matrix then puts the node's origin back where the node is.
    gmBossNodeCtrlMatrix(c);
    // The way back: the offset turns to (0, 1, 0) and, added to the controller's (5, 5, 7), gives
    // the node's (5, 6, 7).
    EXPECT_TRUE(nearMatrix(c->mtx, then(rz, translate(5.0f, 6.0f, 7.0f))));

    // Without a captured item nothing moves.
    c->capItem = 3;
    // Zeroed first, so that a move made despite the missing item would show.
    c->eff.obj.pos = GM_OBJ_VEC{};
    gmBossNodeCtrlFromCapture(c);
    EXPECT_EQ(0, c->eff.obj.pos.x);
    gmBossNodeXformTableRelease(&table);
}

namespace {

int xformCalls = 0;
const void* xformData = nullptr;
// Takes the place of the real node transform: it counts the calls and keeps the data pointer, and
// leaves the palette untouched.
void noteXform(ZUS_MATRIX*, const ZUS_OBJECT*, const void* data) {
    ++xformCalls;
    xformData = data;
}

}  // namespace

TEST_F(BossNodeObjects, APublishedTableReachesOnlyTheDrawsOfItsOwnList) {
    GM_OBJ_MODEL& model = model_;
    loadNodeModel(&model);
    GM_OBJ_WORK obj{};
    obj.model = &model;
    obj.dispFlags = GM_DISP_NO_FACING;
    GM_NODE_XFORM_TABLE table;
    ASSERT_EQ(1, gmBossNodeXformTableInit(&table, 2));
    // Add's result serves directly as the index, which holds only while the table has room; both
    // entries fit here.
    table.entries[gmBossNodeXformTableAdd(&table, 1)].mtx = translate(1, 2, 3);
    table.entries[gmBossNodeXformTableAdd(&table, 2)].mode = GM_NODE_XFORM_AFTER;

    gmBossNodeXformPublish(&obj, &table);
    EXPECT_EQ(nullptr, model.nodeXformData) << "no node transform: nothing published";
    gmBossNodeXformInstall(&obj);
    EXPECT_EQ(gmBossNodeXform, model.nodeXform);
    gmBossNodeXformPublish(&obj, &table);
    const auto* copy = static_cast<const GM_NODE_XFORM_PUBLISHED*>(model.nodeXformData);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(2u, copy->count);
    // The published entries are a copy equal to the table's, so the draw does not depend on the
    // table staying as it is.
    EXPECT_EQ(0, std::memcmp(table.entries, gmNodeXformPublishedEntries(copy),
                             2 * sizeof(GM_NODE_XFORM_ENTRY)));

    // Drawn in the list it was published for, the handler runs the model's
    // node transform with the copy; a later frame that does not publish draws
    // without it.
    model.nodeXform = noteXform;
    // The model is filed under this layer key, and the loop below has to run the same key to reach
    // it.
    model.layerKey = 0x40;
    kyDrawSetAppProcs(objDrawDispatch, objSortedDispatch);
    xformCalls = 0;
    // Only the first frame has a published table; the second draws the same model without
    // publishing again.
    for (int f = 0; f < 2; ++f) {
        objDrawModelAt(&obj, &model);
        // The draw only records into the current list; the swap and the acquire turn that list
        // into the one kyDrawRunLayer works through.
        kyDrawListSwap();
        kyDrawListAcquire();
        kyDrawRunLayer(0x40, 0, 0);
        // The counter is not reset between frames: frame 0 brings it to 1 and frame 1 must leave
        // it there.
        EXPECT_EQ(1, xformCalls) << "frame " << f;
        EXPECT_EQ(copy, xformData);
    }
    gmBossNodeXformTableRelease(&table);
}

namespace {

// The cut-scene's ship with the fixture as its model and its part's.
class CutsceneShipNodes : public NodeModelTest {
protected:
    // The part needs a model of its own because its placement writes the rotation into that
    // model's matB.
    GM_OBJ_MODEL partModel_{};
};

ZUS_MATRIX turnY(ANGLE16 a) {
    ZUS_MATRIX m;
    // The maker returns a pointer to the local matrix, and the return copies it out before the
    // local goes.
    return *zuMakeRotateYMatrix(&m, a);
}

}  // namespace

TEST_F(CutsceneShipNodes, TheShipsPartStandsOnItsNodeAndTurnsWithTheShip) {
    GM_OBJ_WORK* ship = gmCutsceneShipCreate(100 * 4096, 50 * 4096);
    ASSERT_NE(nullptr, ship);
    GM_CUTSCENE_SHIP* work = reinterpret_cast<GM_CUTSCENE_SHIP*>(ship);
    GM_OBJ_WORK* part = work->part;
    ASSERT_NE(nullptr, part);
    // The stage's model set is not built here: the fixture stands in, held
    // at the motion's last frame (node 1 a quarter turn about z).
    loadNodeModel(&model_);
    loadNodeModel(&partModel_);
    // A speed of zero stops the motion, so the node's pose is the same in each run and only the
    // ship's turn varies.
    model_.curSpeed = 0.0f;
    ship->model = &model_;
    part->model = &partModel_;
    // The capture is hooked to the ship's model, so it is let go and set up again after the models
    // have been exchanged.
    gmSnmRelease(&work->snm);
    gmSnmInit(&work->snm, ship, 2);

    run();
    // With nothing captured yet there is no node to stand on, so the ship's own position is used.
    EXPECT_EQ(ship->pos.x, part->pos.x) << "not yet drawn: the part follows the ship";
    EXPECT_EQ(ship->pos.y, part->pos.y);
    for (const ANGLE16 turn : {ANGLE16{0}, ANGLE16{0x4000}, ANGLE16{0x2000}}) {
        SCOPED_TRACE(turn);
        ship->angle.y = turn;
        run();  // drawn at the turn
        // Two runs are needed because the capture is filled while the ship is drawn, after the
        // part has already been placed for that frame.
        run();  // the part placed from that draw
        const ZUS_MATRIX shipAt = then(turnY(turn), translate(100.0f, -50.0f, 0.0f));
        // Node 1 is 4 along the ship's x. With no turn it stands at (104, -50, 0), so the part's
        // position is 425984 in x and 204800 in y.
        const ZUS_MATRIX node = then(then(turnZ(0x4000), translate(4.0f, 0.0f, 0.0f)), shipAt);
        // One 4096th of leeway allows for the rounding to whole fixed-point steps.
        EXPECT_NEAR(node.m[3][0] * 4096.0f, part->pos.x, 1.0f);
        EXPECT_NEAR(-node.m[3][1] * 4096.0f, part->pos.y, 1.0f);
        EXPECT_NEAR(node.m[3][2] * 4096.0f, part->pos.z, 1.0f);
        EXPECT_TRUE(part->dispFlags & GM_DISP_MATRIX_B);
        // The node's turn comes first and the ship's second; the ship's place belongs in the
        // position and stays out of matB.
        EXPECT_TRUE(nearMatrix(partModel_.matB, then(turnZ(0x4000), turnY(turn))));
    }
    // The model belongs to the fixture and outlives the ship, so a hook left on it would lead into
    // the ship's released work.
    ship->objFlags |= GM_OBJ_KILL;
    for (int i = 0; i < 3; ++i)
        run();
    EXPECT_EQ(nullptr, model_.afterMotionProc) << "the ship's release unhooks its model";
}
