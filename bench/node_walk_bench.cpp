// The node-matrix walks of a 128-node skinned model: from a node motion
// (the model draws' path), from a pose, and the pose evaluation itself.
#include <benchmark/benchmark.h>

#include <vector>

#include "library/zu/zu_node.h"
#include "tests/zu/model_fixture.h"

namespace {

constexpr int kNodes = 128;

// A binary tree numbered in visiting order (a node, then its subtrees), as
// the motion channels expect; depth 8.
DkModel tree() {
    DkModel m = dkSkinnedModel(kNodes, 1);
    int next = 1;
    std::vector<int> stack = {0};
    std::vector<int> children(kNodes, 0);
    while (next < kNodes && !stack.empty()) {
        const int parent = stack.back();
        if (children[parent] == 2) {
            stack.pop_back();
            continue;
        }
        ++children[parent];
        m.nodes[next].parent = static_cast<int16_t>(parent);
        if (stack.size() < 7) {
            stack.push_back(next);
        }
        ++next;
    }
    dkLinkNodes(m.nodes);
    return m;
}

// Every node turns on three linear angle keys; the root also moves.
DkMotion motion() {
    DkMotion m;
    m.flags = ZU_MOTION_NODE | ZU_PLAY_REPEAT;
    m.start = 0;
    m.end = 60;
    DkChannel move;
    move.flags = ZU_CHANNEL_TRANSLATE_MASK;
    move.keyWord = ZU_KEY_LINEAR | ZU_PLAY_REPEAT;
    move.timeEnd = move.rangeEnd = 60;
    move.keys = {dkKeyFloat3(0, 0, 0, 0), dkKeyFloat3(30, 1, 2, 3), dkKeyFloat3(60, 0, 0, 0)};
    m.channels.push_back(move);
    for (int node = 0; node < kNodes; ++node) {
        DkChannel turn;
        turn.flags = ZU_CHANNEL_ROTATE_XYZ;
        turn.keyWord = ZU_KEY_LINEAR | ZU_PLAY_REPEAT;
        turn.target = node;
        turn.timeEnd = turn.rangeEnd = 60;
        for (int k = 0; k <= 4; ++k) {
            turn.keys.push_back(dkKeyInt3(15.0f * k, 0x300 * k, -0x200 * k, 0x100 * node));
        }
        m.channels.push_back(turn);
    }
    return m;
}

struct Rig {
    Rig() : file({modelChunk(tree()), motionChunk(motion())}), palette(kNodes), storage(32) {
        zuInitMatrixStack(&stack, storage.data(), 32);
    }
    PreparedFile file;
    std::vector<ZUS_MATRIX> palette;
    std::vector<ZUS_MATRIX> storage;
    ZUS_MATRIX_STACK stack;
};

// Nanoseconds per node (the inverted rate prints with an "s" suffix of its own).
void perNode(benchmark::State& state) {
    state.counters["ns_per_node"] = benchmark::Counter(
        static_cast<double>(kNodes) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MotionWalk(benchmark::State& state) {
    Rig rig;
    std::vector<uint32_t> words(kNodes);
    float frame = 0;
    for (auto _ : state) {
        zuCalcObjectMatricesMotion(rig.palette.data(), words.data(), rig.file.object(),
                                   rig.file.motion(), frame, nullptr, &rig.stack, 0);
        benchmark::ClobberMemory();
        frame += 0.5f;
    }
    perNode(state);
}
BENCHMARK(BM_MotionWalk);

void BM_PoseThenPoseWalk(benchmark::State& state) {
    Rig rig;
    std::vector<ZUS_NODE_TRANSFORM> pose(kNodes);
    float frame = 0;
    for (auto _ : state) {
        zuCalcNodeTransforms(pose.data(), rig.file.object(), rig.file.motion(), frame);
        zuCalcObjectMatricesFromTransforms(rig.palette.data(), nullptr, rig.file.object(),
                                           pose.data(), nullptr, &rig.stack, 0);
        benchmark::ClobberMemory();
        frame += 0.5f;
    }
    perNode(state);
}
BENCHMARK(BM_PoseThenPoseWalk);

void BM_RestWalk(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {
        zuCalcObjectMatrices(rig.palette.data(), nullptr, rig.file.object(), nullptr, &rig.stack,
                             0);
        benchmark::ClobberMemory();
    }
    perNode(state);
}
BENCHMARK(BM_RestWalk);

}  // namespace
