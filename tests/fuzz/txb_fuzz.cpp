// TXB bundles and GBIX headers on arbitrary bytes: the bounded preparation
// must refuse or prepare without touching anything outside the bundle, and
// every look-up afterwards must stay inside it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "library/morwell/source/library/ky_txb.h"

namespace {
bool inside(const void* p, const uint8_t* block, size_t size) {
    const auto* c = static_cast<const uint8_t*>(p);
    return p == nullptr || (c >= block && c < block + size);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* bundle = static_cast<uint8_t*>(::operator new(size ? size : 1, std::align_val_t(64)));
    std::memcpy(bundle, data, size);
    if (size >= 4) {
        bundle[0] = '#';
        std::memcpy(bundle + 1, "TXB", 3);
    }
    if (kyTxbRelocateInBlock(bundle, size) == 1) {
        const uint32_t count = kyTxbGetCount(bundle);
        for (uint32_t i = 0; i < count + 2 && i < 4096; ++i) {
            kyTxbGetFilterCode(bundle, i);
            kyTxbGetAddressCode(bundle, i);
            const char* name = kyTxbGetName(bundle, i);
            if (!inside(name, bundle, size) ||
                (name != nullptr &&
                 std::strlen(name) >= size - (name - reinterpret_cast<char*>(bundle)))) {
                std::abort();
            }
        }
        // A prepared bundle is not prepared again.
        if (kyTxbRelocateInBlock(bundle, size) != 0) {
            std::abort();
        }
    }
    uint8_t header[64];
    const uint8_t* texels = kyGbixSkipHeader(header, data, size);
    if (texels != nullptr && (texels < data || texels > data + size)) {
        std::abort();
    }
    ::operator delete(bundle, std::align_val_t(64));
    return 0;
}
