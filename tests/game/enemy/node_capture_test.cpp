// Node-matrix capture: the hook list installed on a model and called while
// the object drawing records it, the captured world matrices of chosen
// nodes, the block's limits and release, and an object placed at a
// captured matrix.
#include <gtest/gtest.h>

#include <cstring>

#include "game/enemy/gm_snm.h"
#include "game/include/gm_obj_flags.h"
#include "game/system/object/gm_obj_draw.h"
#include "tests/game/enemy/node_model_fixture.h"

namespace {

class NodeCapture : public NodeModelTest {
protected:
    void SetUp() override {
        NodeModelTest::SetUp();
        loadNodeModel(&model_);
        owner_.model = &model_;
        owner_.scale = GM_OBJ_VEC{4096, 4096, 4096};
        owner_.pos = GM_OBJ_VEC{10 * 4096, 0, 0};
        owner_.dispFlags = GM_DISP_NO_FACING;
    }
    void draw() { objDrawModelAt(&owner_, &model_); }
    static ZUS_MATRIX matrixOf(const float* m) {
        ZUS_MATRIX out;
        std::memcpy(&out, m, sizeof out);
        return out;
    }

    GM_OBJ_WORK owner_{};
};

int otherHookRuns = 0;
void countRun(KY_MOTION_INST*, ZUS_OBJECT*, void* user) {
    EXPECT_EQ(&otherHookRuns, user);
    ++otherHookRuns;
}

}  // namespace

TEST_F(NodeCapture, ANodeReadsZeroUntilDrawnThenItsChainedWorldMatrix) {
    GM_SNM_WORK block;
    gmSnmInit(&block, &owner_, 2);
    EXPECT_EQ(gmNodeHookDispatch, model_.afterMotionProc);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&block.hooks), model_.afterMotionArg);
    const float* end = gmSnmGetMatrix(&block, 2);
    ASSERT_NE(nullptr, end);
    EXPECT_EQ(end, gmSnmGetMatrix(&block, 2)) << "asked twice, one item";
    EXPECT_EQ(1, block.capture.count);
    const float zeros[16] = {};
    EXPECT_EQ(0, std::memcmp(zeros, end, sizeof zeros)) << "nothing before the first draw";

    draw();
    // Node 1 stands a quarter turn about z at the motion's end: node 2's
    // offset of 4 along x points along y, on top of the object's transform.
    const ZUS_MATRIX expected = then(turnZ(0x4000), translate(14.0f, 4.0f, 0.0f));
    EXPECT_TRUE(nearMatrix(matrixOf(end), expected));
    EXPECT_EQ(0, kyMatrixGetStack()->depth);

    // A node asked for later is filled from the next draw on.
    const float* root = gmSnmGetMatrix(&block, 0);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(0, std::memcmp(zeros, root, sizeof zeros));
    draw();
    EXPECT_TRUE(nearMatrix(matrixOf(root), translate(10.0f, 0.0f, 0.0f)));
    gmSnmRelease(&block);
}

TEST_F(NodeCapture, EveryHookOfTheListRunsUpToTheTail) {
    GM_SNM_WORK block;
    gmSnmInit(&block, &owner_, 1);
    GM_NODE_HOOK other{};
    other.routine = countRun;
    other.user = &otherHookRuns;
    gmNodeHookAppend(&block.hooks, &other);
    EXPECT_EQ(&other, block.hooks.tail.prev);
    EXPECT_EQ(&block.capture.hook, other.prev);
    otherHookRuns = 0;
    const float* end = gmSnmGetMatrix(&block, 2);
    draw();
    EXPECT_EQ(1, otherHookRuns);
    EXPECT_NE(0.0f, end[15]) << "the capture hook ran too";

    gmSnmRelease(&block);
    EXPECT_EQ(nullptr, model_.afterMotionProc);
    EXPECT_EQ(0u, model_.afterMotionArg);
    EXPECT_EQ(nullptr, other.next) << "the hooks are unlinked";
    EXPECT_EQ(nullptr, other.prev);
    EXPECT_EQ(0, block.tag[0]);
    draw();
    EXPECT_EQ(1, otherHookRuns) << "the model draws without hooks";
    gmSnmRelease(&block);  // a second release does nothing
    EXPECT_EQ(nullptr, gmSnmGetMatrix(&block, 2)) << "a released block gives nothing";
}

TEST_F(NodeCapture, TheBlockHoldsNodes0To31AndAtMostItsCapacity) {
    const int held = heapBlocksHeld();
    GM_SNM_WORK block;
    gmSnmInit(&block, &owner_, 2);
    EXPECT_EQ(nullptr, gmSnmGetMatrix(&block, 32));
    EXPECT_EQ(nullptr, gmSnmGetMatrix(&block, -1));
    EXPECT_NE(nullptr, gmSnmGetMatrix(&block, 31));
    EXPECT_NE(nullptr, gmSnmGetMatrix(&block, 0));
    EXPECT_EQ(nullptr, gmSnmGetMatrix(&block, 1)) << "a third node in a block of two";
    EXPECT_NE(nullptr, gmSnmGetMatrix(&block, 0)) << "a node it holds is still given";
    EXPECT_EQ(2, block.capture.count);
    // Node 31 lies past the model's four nodes: it reads as the object's
    // transform alone, never past the node table.
    draw();
    gmSnmRelease(&block);
    EXPECT_EQ(held, heapBlocksHeld()) << "the items are freed";
}

TEST_F(NodeCapture, AnObjectAtACapturedMatrixTakesItsRoundedPositionAndUnitRotation) {
    GM_OBJ_MODEL model{};
    GM_OBJ_WORK obj{};
    obj.model = &model;
    const ZUS_MATRIX m = then(then(scaling(2.0f), turnZ(0x4000)), translate(-2.5f, 0.00012f, 2.5f));
    gmSnmSetObjectToMatrix(&obj, reinterpret_cast<const float*>(&m));
    EXPECT_EQ(-10240, obj.pos.x) << "rounded half away from zero";
    EXPECT_EQ(0, obj.pos.y) << "0.00012 px is below half a unit; y negated";
    EXPECT_EQ(10240, obj.pos.z);
    EXPECT_TRUE(obj.dispFlags & GM_DISP_MATRIX_B);
    EXPECT_TRUE(nearMatrix(model.matB, turnZ(0x4000))) << "axes of unit length, no translation";
}
