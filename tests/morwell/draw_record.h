// The commands recorded so far into the open command list, for tests that
// check what drawing code records.
#pragma once

#include <vector>

#include "library/morwell/source/library/ky_draw.h"

inline std::vector<KY_DRAW_CMD> recordedCommands() {
    std::vector<KY_DRAW_CMD> out;
    const KY_DRAW_LIST* list = kyDrawGetList(kyDrawGetRecordingSlot());
    if (list == nullptr || list->commands == nullptr) {
        return out;
    }
    const uint32_t first = sizeof(KY_DRAW_LIST_HEADER) + list->commands->reservedSize;
    const auto* cmd = reinterpret_cast<const KY_DRAW_CMD*>(
        reinterpret_cast<const unsigned char*>(list->commands) + first);
    const int count = (list->commandBytes - static_cast<int>(first)) / int(sizeof(KY_DRAW_CMD));
    out.assign(cmd, cmd + count);
    return out;
}

// Command lists for recording tests: set up in SetUp, torn down after.
struct RecordingLists {
    RecordingLists() {
        kyDrawInit(0x10000, 0x200000, 0x1000);
        kyDrawListInit(0);
    }
    ~RecordingLists() {
        kyDrawListTerm();
        kyDrawTerm();
    }
};
