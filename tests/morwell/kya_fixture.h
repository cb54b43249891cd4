// KYA data for tests: small animations built with datakit, in exact-size blocks.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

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
