// Archive relocation and look-ups on arbitrary bytes: the bounded form must
// refuse or relocate without touching anything outside the block, and every
// look-up afterwards must stay inside it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "library/morwell/source/library/ky_arc.h"

namespace {
bool inside(const void* p, const char* block, size_t size) {
    const char* c = static_cast<const char*>(p);
    return p == nullptr || (c >= block && c <= block + size);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Loaded files sit in 64-byte aligned heap blocks; the copy is exactly as
    // long as the input so that the sanitizer sees any stray access.
    char* block = static_cast<char*>(std::aligned_alloc(64, size ? (size + 63) / 64 * 64 : 64));
    std::memcpy(block, data, size);
    kyArcSetupInBlock(block, size);

    const int count =
        size >= 20 ? static_cast<int>(reinterpret_cast<KY_ARC_HEADER*>(block)->count) : 0;
    const int limit = count < 4096 ? count + 1 : 4096;
    for (int i = 0; i < limit; ++i) {
        KY_ARC_ENTRY* entry = nullptr;
        void* member = kyArcGetByIndex(block, i, &entry);
        if (!inside(member, block, size) || !inside(entry, block, size)) {
            std::abort();
        }
        if (member != nullptr && static_cast<char*>(member) + entry->size > block + size) {
            std::abort();
        }
    }
    const char* names[] = {"A", "A.DDS", "", "X\\Y"};
    for (const char* name : names) {
        if (!inside(kyArcGetByName(block, name, nullptr), block, size)) {
            std::abort();
        }
    }
    int steps = 0;
    for (void* p = kyArcFindByExtension(block, "DDS", nullptr, nullptr);
         p != nullptr && steps < 4096;
         p = kyArcFindByExtension(block, "DDS", p, nullptr), ++steps) {
        if (!inside(p, block, size)) {
            std::abort();
        }
    }
    std::free(block);
    return 0;
}
