// Effect data for tests: datakit's bytes copied into a 64-byte aligned block
// (as loaded files are) and resolved with the bounded resolver.
#pragma once

#include <cstring>
#include <vector>

#include "library/morwell/source/library/ky_effect.h"
#include "tools/datakit/dk_kye.h"

struct KyeBlock {
    explicit KyeBlock(const DkBytes& bytes)
        : size(bytes.size()), storage((bytes.size() + 63) / 64 + 1) {
        std::memcpy(data(), bytes.data(), bytes.size());
    }
    char* data() { return reinterpret_cast<char*>(storage.data()); }
    int resolve() { return kyEffectDataRelocateInBlock(data(), size); }
    KY_EFFECT_NODE* at(size_t offset) { return reinterpret_cast<KY_EFFECT_NODE*>(data() + offset); }

    size_t size;
    struct alignas(64) Granule {
        char bytes[64];
    };
    std::vector<Granule> storage;
};

// A resolved block, kept alive for the instances made from it.
inline KyeBlock resolvedBlock(const std::vector<DkKyeNode>& topLevel) {
    KyeBlock block(dkWriteKye(topLevel));
    block.resolve();
    return block;
}
