// TXB bundles and GBIX headers on arbitrary bytes: the bounded preparation
// must refuse or prepare without touching anything outside the bundle, and
// every look-up afterwards must stay inside it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "library/morwell/source/library/ky_txb.h"
#include "tests/fuzz/fuzz_copy.h"

namespace {
bool inside(const void* p, const uint8_t* block, size_t size) {
    const auto* c = static_cast<const uint8_t*>(p);
    return p == nullptr || (c >= block && c < block + size);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The tag is set so that most inputs reach the tables; byte 0 stays as
    // given, so bundles that claim to be prepared are tried too.
    auto* bundle = reinterpret_cast<uint8_t*>(fuzzCopy(data, size));
    if (size >= 4) {
        std::memcpy(bundle + 1, "TXB", 3);
    }
    // Prepared now, or sound as it stands when it claims to be prepared.
    if (size >= 4 && kyTxbRelocateInBlock(bundle, size) >= 0) {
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
    std::free(bundle);
    return 0;
}
