// The list-file parser on arbitrary text: it ends on every input, reads
// nothing outside the text, and gives the same entries each time through.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "library/morwell/source/library/ky_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact copy without a terminator, so that any read past it is seen.
    std::vector<char> text(data, data + size);
    const char* begin = text.data();

    KY_FILE_LIST_READER counter;
    kyFileListBegin(&counter, begin, size);
    size_t count = 0;
    while (kyFileListNext(&counter, nullptr)) {
        // Every entry takes at least one character of its own.
        if (++count > size) {
            std::abort();
        }
    }

    KY_FILE_LIST_READER reader;
    kyFileListBegin(&reader, begin, size);
    KY_FILE_LIST_ENTRY entry;
    for (size_t i = 0; i < count; ++i) {
        if (!kyFileListNext(&reader, &entry)) {
            std::abort();
        }
        if (entry.written < begin || entry.writtenLength == 0 ||
            entry.writtenLength > size - static_cast<size_t>(entry.written - begin)) {
            std::abort();
        }
        // A path that fits is the text's own, terminated; a longer one is kept empty.
        const size_t kept = entry.writtenLength <= KY_FILE_LIST_PATH_MAX ? entry.writtenLength : 0;
        if (std::memcmp(entry.path, entry.written, kept) != 0 || entry.path[kept] != 0) {
            std::abort();
        }
    }
    if (kyFileListNext(&reader, &entry)) {
        std::abort();
    }
    return 0;
}
