// Node matrices: the rest, pose and motion walks, palettes, joint chains and
// the single-node matrices, on objects and motions written by datakit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/zu/zu_node.h"
#include "library/zu/zu_view.h"
#include "tests/zu/model_fixture.h"

namespace {

constexpr float kTolerance = 1e-4f;

// A matrix stack with its own storage. The stack keeps a pointer into the vector, so the vector
// must not be resized, and a copied Walker would still work on the storage of the first.
struct Walker {
    explicit Walker(int capacity = 32) : storage(capacity) {
        zuInitMatrixStack(&stack, storage.data(), capacity);
    }
    std::vector<ZUS_MATRIX> storage;
    ZUS_MATRIX_STACK stack;
};

ZUS_MATRIX translation(float x, float y, float z) {
    ZUS_MATRIX m;
    zuMakeTranslateMatrix(&m, x, y, z);
    return m;
}

// Rows 0 to 2 are the images of the x, y and z axes, and row 3 is the translation. The fourth
// column is dropped.
ZUS_VECTOR row(const ZUS_MATRIX& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }

void expectVector(const ZUS_VECTOR& expected, const ZUS_VECTOR& actual, float tolerance = 1e-4f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Palette flag 0x8 on every node, so that the palette holds the world matrices.
DkModel direct(DkModel model) {
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        model.nodes[i].flags |= ZU_NODE_PALETTE_DIRECT;
        model.nodes[i].palette = static_cast<int16_t>(i);
    }
    return model;
}

// A small tree with rotations in every order, scales and a normalised axis.
DkModel mixedTree() {
    // Nodes 1 and 4 hang below node 0, and nodes 2 and 3 below node 1, so a walk has to go down,
    // sideways and back up.
    DkModel m;
    const uint32_t flags[5] = {0, ZU_NODE_ORDER_XZY, ZU_NODE_ORDER_ZXY, ZU_NODE_NORMALIZE_Y,
                               ZU_NODE_BASE_ORIENT};
    const int16_t parents[5] = {-1, 0, 1, 1, 0};
    // The values grow with the index to keep the nodes distinct: node 4, for example, is moved by
    // (5, 2, -1) and scaled by (1.4, 1, 1.3). The unequal scales make the order of scaling and
    // turning matter.
    for (int i = 0; i < 5; ++i) {
        DkNode n;
        n.flags = flags[i];
        n.parent = parents[i];
        n.translation = {1.0f + i, 0.5f * i, -0.25f * i};
        n.rotation = {0x1000 * i, 0x0800 + 0x300 * i, 0x2000 - 0x100 * i};
        n.scale = {1.0f + 0.1f * i, 1.0f, 0.5f + 0.2f * i};
        m.nodes.push_back(n);
    }
    dkLinkNodes(m.nodes);
    return direct(m);
}

// The two-joint chain under a root, with nodes below and beside its end,
// beside its middle and beside its root, numbered in visiting order.
DkModel chainWithNeighbours(uint32_t bend) {
    DkModel m = dkChainModel(true);
    // The bend choice belongs to the middle joint: node 1 is the chain's root, 2 its middle and 3
    // its end.
    m.nodes[2].flags |= bend;
    // Appends a node, so the order of the calls below decides the numbers 4 to 7.
    auto add = [&m](int16_t parent, std::array<float, 3> t) {
        DkNode n;
        n.parent = parent;
        n.translation = t;
        m.nodes.push_back(n);
    };
    add(3, {1, 0, 0});  // 4: the end's child
    add(2, {0, 0, 1});  // 5: beside the end
    add(1, {0, 2, 0});  // 6: beside the middle
    add(0, {0, 0, 3});  // 7: beside the chain root
    dkLinkNodes(m.nodes);
    // Has to follow the additions, so that the new nodes get their palette entries too.
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        m.nodes[i].palette = static_cast<int16_t>(i);
    }
    return m;
}

// Walks the object in its rest position on a fresh stack and returns the palette. Without a base
// the root starts from the identity. The palette has room for one entry per node, so palette
// numbers must stay below the node count.
std::vector<ZUS_MATRIX> restWalk(const ZUS_OBJECT* object, const ZUS_MATRIX* base = nullptr) {
    Walker w;
    std::vector<ZUS_MATRIX> palette(object->nodeCount);
    zuCalcObjectMatrices(palette.data(), nullptr, object, base, &w.stack, 0);
    return palette;
}

// Like restWalk, but takes the local transforms from `pose`, which needs one entry for each node.
std::vector<ZUS_MATRIX> poseWalk(const ZUS_OBJECT* object, const ZUS_NODE_TRANSFORM* pose,
                                 const ZUS_MATRIX* base = nullptr) {
    Walker w;
    std::vector<ZUS_MATRIX> palette(object->nodeCount);
    zuCalcObjectMatricesFromTransforms(palette.data(), nullptr, object, pose, base, &w.stack, 0);
    return palette;
}

}  // namespace

// Four ways to the same matrices are compared: the walk at rest, the walk over a rest pose, and
// the calculation of a single node from the object and from the pose. The base is not the
// identity, so a way that ignores it fails.
TEST(ZuNodeMatrices, RestWalkEqualsPoseWalkOfTheRestPose) {
    PreparedFile file({modelChunk(mixedTree())});
    const ZUS_MATRIX base = translation(3, -2, 1);
    std::vector<ZUS_NODE_TRANSFORM> pose(5);
    zuInitNodeTransforms(pose.data(), file.object());
    const auto rest = restWalk(file.object(), &base);
    const auto posed = poseWalk(file.object(), pose.data(), &base);
    for (int i = 0; i < 5; ++i) {
        EXPECT_LT(maxDifference(rest[i], posed[i]), kTolerance) << "node " << i;
        ZUS_MATRIX single;
        zuCalcNodeMatrix(&single, file.object(), i, &base);
        EXPECT_LT(maxDifference(rest[i], single), kTolerance) << "node " << i;
        zuCalcNodeMatrixFromTransforms(&single, file.object(), i, pose.data(), &base);
        EXPECT_LT(maxDifference(posed[i], single), kTolerance) << "node " << i;
    }
}

// Without the flag an entry takes a vertex from its bind position to the world; with it the entry
// is the node's world matrix. The base moves the line of nodes by 5, so node i stands at 5 + i.
TEST(ZuNodeMatrices, PalettesWithAndWithoutTheDirectFlag) {
    const ZUS_MATRIX base = translation(5, 0, 0);
    DkModel skinned = dkSkinnedModel(3, 1);
    PreparedFile file({modelChunk(skinned)});
    const auto palette = restWalk(file.object(), &base);
    for (int i = 0; i < 3; ++i) {
        // A vertex at the node's bind position lands on its world position.
        const ZUS_VECTOR bind{static_cast<float>(i), 0, 0};
        ZUS_VECTOR out;
        zuTransformPoint(&out, &palette[i], &bind);
        expectVector({5.0f + i, 0, 0}, out);
    }
    PreparedFile worlds({modelChunk(direct(skinned))});
    // From here on this variable hides the function of the same name, so the model has to be
    // converted before it.
    const auto direct = restWalk(worlds.object(), &base);
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(maxDifference(translation(5.0f + i, 0, 0), direct[i]), kTolerance);
    }
}

// The translation of the end node serves as the target. It gives only the direction: (0, 3, 4) has
// length 5 and becomes (0, 0.6, 0.8), and the end stays one bone length away.
TEST(ZuNodeMatrices, OneJointChainAimsAtItsTarget) {
    DkModel model = dkChainModel(false);
    model.nodes[2].translation = {0, 3, 4};
    PreparedFile file({modelChunk(model)});
    std::vector<ZUS_NODE_TRANSFORM> pose(3);
    zuInitNodeTransforms(pose.data(), file.object());
    auto palette = poseWalk(file.object(), pose.data());
    // The bone along the target direction; its end at L1 along it.
    expectVector({0, 0.6f, 0.8f}, row(palette[1], 0));
    expectVector({0, 0.6f, 0.8f}, row(palette[2], 3));
    // A root scaled by 2 along x: the end at twice the bone length.
    pose[1].scale.x = 2;
    // The changed scale is only in the pose, so the same file is walked again. Both the x axis and
    // the distance to the end double.
    palette = poseWalk(file.object(), pose.data());
    expectVector({0, 1.2f, 1.6f}, row(palette[1], 0));
    expectVector({0, 1.2f, 1.6f}, row(palette[2], 3));
}

// Both bones have length 1, so the chain reaches at most 2. At a distance of sqrt 2 the bones
// enclose a right angle, since 1 + 1 = 2, and two solutions exist: the bend flag selects the
// middle joint at (0, 1, 0) over the one at (1, 0, 0).
TEST(ZuNodeMatrices, TwoJointChainsAtEachReachAndBend) {
    struct Case {
        ZUS_VECTOR target;
        uint32_t bend;
        ZUS_VECTOR middle, end;
    };
    const Case cases[] = {
        {{2, 0, 0}, 0, {1, 0, 0}, {2, 0, 0}},  // reach 2: straight
        {{0, 3, 0}, 0, {0, 1, 0}, {0, 2, 0}},  // out of reach: 2 along root-middle
        {{1, 1, 0}, 0, {1, 0, 0}, {1, 1, 0}},  // reach sqrt 2: a right angle
        {{1, 1, 0}, ZU_NODE_CHAIN_BEND, {0, 1, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        DkModel model = chainWithNeighbours(c.bend);
        // The target is set in the model before the file is built, because the rest walk reads it
        // from the prepared object.
        model.nodes[3].translation = {c.target.x, c.target.y, c.target.z};
        PreparedFile file({modelChunk(model)});
        const auto m = restWalk(file.object());
        expectVector({0, 0, 0}, row(m[1], 3));
        expectVector(c.middle, row(m[2], 3));
        expectVector(c.end, row(m[3], 3));
        // Only the two targets at sqrt 2 have perpendicular bones; row 0 of a joint is the
        // direction of its bone.
        if (c.target.x == 1 && c.target.y == 1) {
            const ZUS_VECTOR a = row(m[1], 0), b = row(m[2], 0);
            EXPECT_NEAR(0.0f, zuDotVector(&a, &b), kTolerance);
        }
        // The walk goes on below and beside the end, the middle and the root.
        const ZUS_MATRIX below = translation(1, 0, 0), besideEnd = translation(0, 0, 1),
                         besideMiddle = translation(0, 2, 0), besideRoot = translation(0, 0, 3);
        ZUS_MATRIX expected;
        // The expected matrix is the parent's solved matrix combined with the child's own
        // translation, so a neighbour must follow the joint as the chain has turned it. Comparing
        // with m[3], m[2], m[1] and m[0] in turn shows that the walk returned to the right level.
        EXPECT_LT(maxDifference(*zuMultiplyMatrix(&expected, &m[3], &below), m[4]), kTolerance);
        EXPECT_LT(maxDifference(*zuMultiplyMatrix(&expected, &m[2], &besideEnd), m[5]), kTolerance);
        EXPECT_LT(maxDifference(*zuMultiplyMatrix(&expected, &m[1], &besideMiddle), m[6]),
                  kTolerance);
        EXPECT_LT(maxDifference(*zuMultiplyMatrix(&expected, &m[0], &besideRoot), m[7]),
                  kTolerance);
        // One node of the chain from a pose: the same matrices.
        std::vector<ZUS_NODE_TRANSFORM> pose(8);
        zuInitNodeTransforms(pose.data(), file.object());
        // Even when asked for a single joint, the calculation has to solve the chain: its own rest
        // transform would not give these matrices.
        for (int node : {1, 2, 3}) {
            ZUS_MATRIX single;
            zuCalcNodeMatrixFromTransforms(&single, file.object(), node, pose.data(), nullptr);
            EXPECT_LT(maxDifference(m[node], single), kTolerance) << "node " << node;
        }
    }
}

TEST(ZuNodeMatrices, MotionWalkMatchesThePoseAndFallsBackToRest) {
    DkModel model = direct(dkSkinnedModel(4, 1));
    DkMotion motion;
    // The motion ends at 10 while its channels clamp. At frame 20 the clamped channels alone would
    // keep the last turn, so the rest pose expected there comes from the motion's range.
    motion.flags = ZU_MOTION_NODE | ZU_PLAY_ONCE;
    motion.start = 0;
    motion.end = 10;
    // Nodes 1 to 3 turn about z by different amounts: at frame 5 they are halfway, at 0x800,
    // 0x1000 and 0x1800. Node 0 has no channel and stays at rest.
    for (int node = 1; node < 4; ++node) {
        DkChannel c;
        c.flags = ZU_CHANNEL_ROTATE_Z;
        c.keyWord = ZU_KEY_LINEAR | ZU_PLAY_CLAMP;
        c.target = node;
        c.timeEnd = c.rangeEnd = 10;
        c.keys = {dkKeyInt(0, 0), dkKeyInt(10, 0x1000 * node)};
        motion.channels.push_back(c);
    }
    DkChannel hide;
    hide.flags = ZU_CHANNEL_VISIBILITY;
    hide.keyWord = ZU_KEY_CONSTANT | ZU_PLAY_CLAMP;
    hide.target = 3;
    hide.timeEnd = hide.rangeEnd = 10;
    hide.keys = {dkKeyInt(0, 1)};
    motion.channels.push_back(hide);
    PreparedFile file({modelChunk(model), motionChunk(motion)});
    const ZUS_OBJECT* object = file.object();

    // The reference takes two steps, first the pose and then the walk, where the motion walk below
    // does both in one.
    std::vector<ZUS_NODE_TRANSFORM> pose(4);
    zuCalcNodeTransforms(pose.data(), object, file.motion(), 5);
    const auto posed = poseWalk(object, pose.data());
    Walker w;
    std::vector<ZUS_MATRIX> walked(4);
    uint32_t words[4] = {};
    zuCalcObjectMatricesMotion(walked.data(), words, object, file.motion(), 5, nullptr, &w.stack,
                               0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(maxDifference(posed[i], walked[i]), kTolerance) << "node " << i;
    }
    // Only node 3 has a visibility channel, and its constant key is 1. The word of node 2 stays 0.
    EXPECT_EQ(1u, words[3]);
    EXPECT_EQ(0u, words[2]);

    // Outside a play-once motion: the rest pose.
    zuCalcObjectMatricesMotion(walked.data(), nullptr, object, file.motion(), 20, nullptr, &w.stack,
                               0);
    // The second walk used the same stack as the first, so it also depends on the first having
    // left the stack usable.
    const auto rest = restWalk(object);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(maxDifference(rest[i], walked[i]), kTolerance) << "node " << i;
    }
}

TEST(ZuNodeMatrices, TreesDeeperThanTheStackAreRefused) {
    PreparedFile file({modelChunk(dkSkinnedModel(40, 1))});
    ASSERT_EQ(40, zuGetNodeTreeDepth(file.object()));
    std::vector<ZUS_MATRIX> palette(40);
    // A recognisable matrix in the palette shows whether a walk has written to it.
    ZUS_MATRIX marker = translation(7, 7, 7);
    for (ZUS_MATRIX& m : palette) {
        m = marker;
    }
    Walker shallow(32);
    zuCalcObjectMatrices(palette.data(), nullptr, file.object(), nullptr, &shallow.stack, 0);
    // Entry 0 is the telling one: a walk that only gave up on reaching the stack's limit would
    // already have written the root.
    EXPECT_EQ(0.0f, maxDifference(marker, palette[0]));
    EXPECT_EQ(0u, shallow.stack.depth);
    Walker deep(41);
    zuCalcObjectMatrices(palette.data(), nullptr, file.object(), nullptr, &deep.stack, 0);
    // At rest and without a base, a skinning entry leaves vertices where they are, so even the
    // deepest node gives the identity.
    EXPECT_LT(maxDifference(translation(0, 0, 0), palette[39]), kTolerance);
    EXPECT_EQ(0u, deep.stack.depth);
}

TEST(ZuNodeMatrices, AimAndNormaliseLeaveDegenerateInputsAlone) {
    ZUS_MATRIX m, before;
    zuMakeRotateXYZMatrix(&m, 0x1234, 0x0567, 0x0890);
    before = m;
    const ZUS_VECTOR zero{0, 0, 0};
    // A zero vector has no direction, so the matrix must stay exactly as it was; the comparison
    // allows no tolerance.
    zuAimMatrixX(&m, &zero);
    EXPECT_EQ(0.0f, maxDifference(before, m));
    // Straight along z: the y turn still happens.
    zuMakeUnitMatrix(&m);
    const ZUS_VECTOR up{0, 0, 2};
    zuAimMatrixX(&m, &up);
    // The x axis now points along z with length 1, although the vector has length 2.
    expectVector({0, 0, 1}, row(m, 0));
    const ZUS_VECTOR down{0, 0, -3};
    zuMakeUnitMatrix(&m);
    zuAimMatrixX(&m, &down);
    expectVector({0, 0, -1}, row(m, 0));
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(std::isfinite(m.m[k][0]) && std::isfinite(m.m[k][1]) &&
                    std::isfinite(m.m[k][2]));
    }
    // A zero row stays zero; another row becomes a unit one.
    m = before;
    // Row 1 has length 0, where scaling to unit length would divide by zero. Row 2 becomes (3, 0,
    // 0), which normalises to (1, 0, 0).
    m.m[1][0] = m.m[1][1] = m.m[1][2] = 0;
    m.m[2][0] = 3;
    m.m[2][1] = m.m[2][2] = 0;
    zuNormalizeMatrixAxis(&m, 1);
    zuNormalizeMatrixAxis(&m, 2);
    expectVector({0, 0, 0}, row(m, 1));
    expectVector({1, 0, 0}, row(m, 2));
}
