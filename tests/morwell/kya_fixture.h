// KYA data for tests: bytes in a 64-byte aligned block (as archive members
// are), and small animations built with datakit.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "tools/datakit/dk_kya.h"

struct KyaBlock {
    explicit KyaBlock(const DkBytes& bytes) : size(bytes.size()), storage(bytes.size() / 64 + 1) {
        std::memcpy(data(), bytes.data(), bytes.size());
    }
    char* data() { return reinterpret_cast<char*>(storage.data()); }
    std::vector<uint8_t> bytes() const {
        const auto* p = reinterpret_cast<const uint8_t*>(storage.data());
        return {p, p + size};
    }
    void put32(uint32_t at, uint32_t value) { std::memcpy(data() + at, &value, 4); }
    uint32_t get32(uint32_t at) {
        uint32_t value;
        std::memcpy(&value, data() + at, 4);
        return value;
    }
    size_t size;
    struct alignas(64) Granule {
        char bytes[64];
    };
    std::vector<Granule> storage;
};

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
