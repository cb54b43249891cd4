// Archive preparation and look-ups on arbitrary bytes: the bounded forms must
// refuse or prepare without touching anything outside the block, and every
// look-up afterwards must stay inside it. The input is prepared twice: set up
// whole, and relocated with its members (nested ones included) resolved one
// by one from their entries, as loaders do.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "library/morwell/source/library/ky_arc.h"
#include "tests/fuzz/fuzz_copy.h"

namespace {

const char* gBlock = nullptr;
size_t gSize = 0;

bool inside(const void* p, size_t bytes = 0) {
    const char* c = static_cast<const char*>(p);
    return p == nullptr || (c >= gBlock && bytes <= gSize && c <= gBlock + gSize - bytes);
}

// A kind whose sized handler reads every byte it is given: the size handed
// over must keep it inside the block.
int probeSized(void* data, size_t size) {
    if (!inside(data, size)) {
        std::abort();
    }
    unsigned sum = 0;
    for (size_t i = 0; i < size; ++i) {
        sum += static_cast<const unsigned char*>(data)[i];
    }
    return sum % 2 == 0 ? 1 : -1;
}
int probe(void*) { return 1; }

// The archive holds at least a header.
void checkLookUps(char* archive) {
    const int count = static_cast<int>(reinterpret_cast<KY_ARC_HEADER*>(archive)->count);
    const int limit = count < 4096 ? count + 1 : 4096;
    for (int i = 0; i < limit; ++i) {
        KY_ARC_ENTRY* entry = nullptr;
        void* member = kyArcGetByIndex(archive, i, &entry);
        if (!inside(entry, entry ? sizeof *entry : 0) ||
            !inside(member, member ? entry->size : 0)) {
            std::abort();
        }
    }
    const char* names[] = {"A", "A.DDS", "", "X\\Y"};
    for (const char* name : names) {
        if (!inside(kyArcGetByName(archive, name, nullptr))) {
            std::abort();
        }
    }
    int steps = 0;
    for (void* p = kyArcFindByExtension(archive, "DDS", nullptr, nullptr);
         p != nullptr && steps < 4096;
         p = kyArcFindByExtension(archive, "DDS", p, nullptr), ++steps) {
        if (!inside(p)) {
            std::abort();
        }
    }
}

// Resolves every member of a relocated archive from its entry, then walks
// into the nested archives that were prepared.
void resolveMembers(char* archive, int depth) {
    if (depth > 8 || archive[0] != '!') {
        return;
    }
    const uint32_t count = reinterpret_cast<KY_ARC_HEADER*>(archive)->count;
    for (uint32_t i = 0; i < count && i < 4096; ++i) {
        KY_ARC_ENTRY* entry = nullptr;
        char* member = static_cast<char*>(kyArcGetByIndex(archive, static_cast<int>(i), &entry));
        if (member == nullptr) {
            continue;
        }
        kyArcResolveMemberInBlock(member, entry->size);
        if (entry->size >= sizeof(KY_ARC_HEADER) && std::memcmp(member, "!KYB", 4) == 0) {
            checkLookUps(member);
            resolveMembers(member, depth + 1);
        }
    }
}

char* copyOf(const uint8_t* data, size_t size) {
    char* block = fuzzCopy(data, size);
    gBlock = block;
    gSize = size;
    return block;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kyArcRegisterType("FZZ", probe, probeSized);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char* block = copyOf(data, size);
    kyArcSetupInBlock(block, size);
    if (size >= sizeof(KY_ARC_HEADER)) {
        checkLookUps(block);
    }
    std::free(block);

    block = copyOf(data, size);
    if (kyArcRelocateInBlock(block, size) >= 0) {
        checkLookUps(block);
        resolveMembers(block, 0);
    }
    kyArcResolveMemberInBlock(block, size);
    std::free(block);
    return 0;
}
