// A file handed to a store routine of the stage loader as a finished read of
// an asset record at a list position would hand it: its bytes in a heap block
// of exactly their size, which the store then owns.
#pragma once

#include <cstddef>
#include <cstring>

#include "game/stage/gm_stage_load.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"

// False when the heap has no room for the file.
inline bool stageStoreFile(const void* data, size_t size, const GM_STAGE_ASSET_REC* record,
                           uint16_t position, void (*store)(GM_LOAD_ENTRY*)) {
    KY_FILE_REQUEST request{};
    request.buffer = kyHeapAlloc(size, KY_HEAP_MODE_HIGH);
    if (request.buffer == nullptr)
        return false;
    if (size != 0)
        std::memcpy(request.buffer, data, size);
    request.fileSize = static_cast<uint32_t>(size);
    GM_LOAD_ENTRY entry{};
    entry.request = &request;
    entry.record = record;
    entry.listPosition = position;
    store(&entry);
    return true;
}
