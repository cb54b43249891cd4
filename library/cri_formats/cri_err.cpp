// Kit error reporting: the readers and the kit report through it alike.
#include <atomic>
#include <cstdio>

#include "library/cri_formats/cri_kit.h"

namespace {
std::atomic<CriErrCallback> gErrCallback{nullptr};
}

void criErr_SetCallback(CriErrCallback callback) { gErrCallback.store(callback); }

void criErr_Notify(const CriChar8* message, CriUint32 value1, CriUint32 value2) {
    if (CriErrCallback callback = gErrCallback.load()) {
        callback(message, value1, value2);
    } else {
        // The kit's codes are negative.
        std::fprintf(stderr, "%s (%d, %d)\n", message, static_cast<int32_t>(value1),
                     static_cast<int32_t>(value2));
    }
}
