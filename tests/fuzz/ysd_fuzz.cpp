// The staff list's YSD table on arbitrary bytes: every accessor over every
// entry and line must stay inside the file, a text it hands out must end
// inside it, and the staff roll's page check and line layout must take what
// the accessors give (as the roll does when it prepares a page).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/demo/dm_staff_roll.h"
#include "game/demo/dm_ysd.h"
#include "tests/fuzz/fuzz_copy.h"

namespace {

const uint8_t* gBegin = nullptr;
size_t gSize = 0;

void mustBeInside(const void* p) {
    const auto* c = static_cast<const uint8_t*>(p);
    if (p != nullptr && (c < gBegin || c >= gBegin + gSize)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* file = reinterpret_cast<uint8_t*>(fuzzCopy(data, size));
    gBegin = file;
    gSize = size;
    const DM_YSD_IMAGE image{file, size};
    const uint32_t entries = dmYsdEntryCount(image);
    if (entries > size) {
        std::abort();
    }
    // One entry past the count reads as absent.
    for (uint32_t entry = 0; entry <= entries; ++entry) {
        dmYsdEntryFirst(image, entry);
        if (dmYsdEntryHasSecond(image, entry) && dmYsdEntrySecond(image, entry) < 0) {
            std::abort();
        }
        dmYsdEntryHasThird(image, entry);
        const uint32_t lines = dmYsdEntryLineCount(image, entry);
        const bool whole = dmYsdEntryIsWhole(image, entry) != 0;
        for (uint32_t line = 0; line <= lines && line < 4096; ++line) {
            const uint32_t type = dmYsdLineValue(image, entry, line);
            mustBeInside(dmYsdLineData(image, entry, line));
            const char* text = dmYsdLineText(image, entry, line);
            mustBeInside(text);
            if (whole && line < lines && text == nullptr) {
                std::abort();
            }
            if (text == nullptr || type >= DM_STAFF_LINE_TYPES) {
                continue;
            }
            // What the roll draws of a checked line.
            if (std::strlen(text) >= size) {
                std::abort();
            }
            dmStaffRollTextWidth(text, dmStaffLineTypes[type].scale);
            dmStaffRollLineShift(1, static_cast<int32_t>(line & 1), static_cast<int32_t>(entry),
                                 static_cast<int32_t>(entries), static_cast<int32_t>(line));
        }
    }
    std::free(file);
    return 0;
}
