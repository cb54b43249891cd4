// KYA data for tests: small animations built with datakit, in exact-size
// blocks; evaluated parts built by hand; the runtime over a heap of its own.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_heap.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_kya.h"

// Stores a 32-bit word into a block (tests corrupt data on purpose).
inline void put32(ExactBlock& block, uint32_t at, uint32_t value) {
    std::memcpy(block.data() + at, &value, 4);
}

// A part at (x, y) with a rectangle of half size (w, h) and nothing animated.
inline DkKyaPart kyaStill(float x, float y, float w = 8, float h = 4, uint32_t length = 30) {
    DkKyaPart p;
    p.length = length;
    p.left = -w;
    p.right = w;
    p.top = -h;
    p.bottom = h;
    p.transform = DkKyaTrack{0, {{}, {length, {dkKyaPosition(0, DK_KYA_HOLD, x, y)}}}};
    return p;
}

// One node per part, each showing its part.
inline DkKya kyaOfParts(std::vector<DkKyaPart> parts) {
    DkKya kya;
    kya.parts = std::move(parts);
    for (size_t i = 0; i < kya.parts.size(); ++i) {
        kya.nodes.push_back({static_cast<int>(i), -1, -1});
    }
    return kya;
}

// An evaluated part built by hand: a 20 x 10 white rectangle at (x, y),
// centred layout, alpha blended, untextured, texture window 0..1.
inline KY_ANIM2D_PART handPart(float x, float y, float z = 0) {
    KY_ANIM2D_PART p{};
    p.x = x, p.y = y, p.z = z;
    p.left = -10, p.top = -5, p.right = 10, p.bottom = 5;
    p.layout = 1;
    p.blend = 1;
    p.colorMultiply = 0xFFFFFFFFu;
    p.texIndex = -1;
    p.u1 = p.v1 = 1;
    return p;
}

// The 2D runtime on a framework heap of its own, for each test.
class Anim2DRuntime : public testing::Test {
protected:
    void SetUp() override {
        kyHeapInit(4 << 20);
        kyAnim2DInit();
    }
    void TearDown() override {
        kyAnim2DTerm();
        kyHeapDestroy();
    }
};
