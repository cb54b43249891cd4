// Model objects and motion files from datakit for the motion-instance and
// draw-command tests: a chain of nodes along x, and node motions that move
// node 0 to a fixed x over a frame range of their own.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_motion.h"
#include "tests/zu/model_fixture.h"
#include "tools/datakit/datakit.h"

// A motion whose frames run from start to start + 10 and that holds node 0
// at x = value.
inline DkMotion moveMotion(float value, float start = 0.0f) {
    DkMotion m;
    m.flags = ZU_MOTION_NODE | ZU_PLAY_CLAMP;
    m.start = start;
    m.end = start + 10.0f;
    m.channels = {
        everywhereChannel(ZU_CHANNEL_TRANSLATE_X, ZU_KEY_LINEAR, {dkKeyFloat(start, value)})};
    return m;
}

// A file of one chunk per motion.
inline DkBytes motionFile(const std::vector<DkMotion>& motions, const char* id = "QZMO") {
    std::vector<DkChunk> chunks;
    for (const DkMotion& m : motions) {
        chunks.push_back(motionChunk(m, id));
    }
    return dkWriteChunkFile(chunks);
}

// `nodes` nodes, each the child of the one before.
inline DkModel chainModel(int nodes) {
    DkModel m;
    for (int i = 0; i < nodes; ++i) {
        DkNode n;
        n.parent = static_cast<int16_t>(i - 1);
        n.translation = {i == 0 ? 0.0f : 1.0f, 0.0f, 0.0f};
        m.nodes.push_back(n);
    }
    dkLinkNodes(m.nodes);
    return m;
}

// Bytes in a 64-byte aligned block, as loaded files are.
class FileBlock {
public:
    explicit FileBlock(const DkBytes& bytes)
        : size_(bytes.size()), storage_(bytes.size() / 64 + 1) {
        std::memcpy(data(), bytes.data(), bytes.size());
    }
    uint8_t* data() { return reinterpret_cast<uint8_t*>(storage_.data()); }
    size_t size() const { return size_; }

private:
    struct alignas(64) Granule {
        uint8_t bytes[64];
    };
    size_t size_;
    std::vector<Granule> storage_;
};

// The framework heap for the instances.
class MotionHeap : public ::testing::Test {
protected:
    void SetUp() override { kyHeapInit(8 << 20); }
    void TearDown() override {
        EXPECT_EQ(0, kyHeapGetAllocCount()) << "an instance block was not freed";
        kyHeapDestroy();
    }
};
