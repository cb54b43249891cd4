// The cue sheets' loader creation callback.
#include "library/cri_formats/cri_au_loader.h"

#include <atomic>

namespace {
std::atomic<CriAuFileLoaderCreationCallback> gCallback{nullptr};
std::atomic<void*> gUser{nullptr};
}  // namespace

void criAuFileLoader_SetCreationCallback(CriAuFileLoaderCreationCallback callback, void* user) {
    // The user pointer is stored before the callback, so a criAuFileLoader_Create that sees the
    // first callback installed also sees the user pointer that belongs to it.
    gUser.store(user);
    gCallback.store(callback);
}

CriBool criAuFileLoader_HasCreationCallback() { return gCallback.load() != nullptr; }

CriAuFileLoader* criAuFileLoader_Create(CriHeap heap) {
    CriAuFileLoaderCreationCallback callback = gCallback.load();
    return callback ? callback(gUser.load(), heap) : nullptr;
}
