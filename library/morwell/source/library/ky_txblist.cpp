// The texture-list loader of 2D animation archives.
#include "library/morwell/source/library/ky_txblist.h"

#include <cstdio>
#include <cstring>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_txb.h"
#include "library/zu/zu_texture.h"

namespace {

void clearLoader(KY_TXB_LIST* loader) { *loader = {nullptr, nullptr, -1, nullptr, nullptr}; }

// Clears a finished request; true while one is still pending.
bool pending(KY_TXB_LIST* loader) {
    if (loader->request >= 0 && kyDrawReqIsDone(loader->request)) {
        loader->request = -1;
    }
    return loader->request >= 0;
}

void startRelease(KY_TXB_LIST* loader) {
    loader->request = kyTextureListRelease(loader->list);
    loader->list = nullptr;
}

}  // namespace

void kyTxbListInit(KY_TXB_LIST* loader, void* archive) {
    if (loader == nullptr || archive == nullptr) {
        return;
    }
    clearLoader(loader);
    loader->archive = archive;
    KY_ARC_ENTRY* entry = nullptr;
    loader->bundle = kyArcFindByExtension(archive, "txb", nullptr, &entry);
    if (loader->bundle == nullptr) {
        loader->bundle = kyArcFindByExtension(archive, "TXB", nullptr, &entry);
    }
    // An archive relocated without its members (as the stage loader keeps
    // its files) holds the bundle unprepared: it is prepared here within its
    // entry's size; one marked prepared is checked as it stands.
    if (loader->bundle != nullptr && entry != nullptr) {
        kyArcResolveMemberInBlock(loader->bundle, entry->size);
    }
}

void kyTxbListLoad(KY_TXB_LIST* loader) {
    if (loader == nullptr || loader->bundle == nullptr || loader->archive == nullptr ||
        loader->list != nullptr || loader->request >= 0) {
        return;
    }
    const int count = static_cast<int>(kyTxbGetCount(loader->bundle));
    loader->memory = kyHeapAlloc(zuCalcTexListSize(count), KY_HEAP_MODE_LOW);
    if (loader->memory == nullptr) {
        std::fprintf(stderr, "kyTxbListLoad: no memory for a list of %d textures\n", count);
        return;
    }
    zuInitTexList(&loader->list, count, loader->memory);
    // -1 (nothing pending) when the bundle names no texture the archive holds.
    loader->request = kyTextureListLoadQueued(loader->list, kyTxbGetTable(loader->bundle), nullptr,
                                              loader->archive);
}

int kyTxbListIsLoaded(KY_TXB_LIST* loader) {
    if (loader == nullptr || loader->list == nullptr) {
        return 0;
    }
    return pending(loader) ? 0 : 1;
}

ZUS_TEXLIST* kyTxbListGet(KY_TXB_LIST* loader) {
    if (loader == nullptr || loader->request >= 0) {
        return nullptr;
    }
    return loader->list;
}

void kyTxbListRelease(KY_TXB_LIST* loader) {
    if (loader == nullptr || loader->list == nullptr || pending(loader)) {
        return;
    }
    startRelease(loader);
}

int kyTxbListIsReleased(KY_TXB_LIST* loader) {
    if (loader == nullptr || loader->memory == nullptr) {
        return 1;
    }
    if (pending(loader)) {
        return 0;
    }
    if (loader->list != nullptr) {
        // The release was asked for while the load was pending: the textures
        // exist now and go back before the memory does.
        startRelease(loader);
        return 0;
    }
    // Recorded sprites may still name the list until their lists are drawn.
    kyDrawFreeLater(loader->memory, kyHeapFree);
    clearLoader(loader);
    return 1;
}

void kyTxbListReleaseNow(KY_TXB_LIST* loader) {
    if (loader == nullptr) {
        return;
    }
    if (loader->list != nullptr) {
        KY_DRAW_REQ request;
        request.type.store(KY_REQ_RELEASE_TEXTURES);
        std::memset(request.param, 0, sizeof request.param);
        request.param[0] = reinterpret_cast<uintptr_t>(loader->list);
        kyReqReleaseTextures(&request);
    }
    kyHeapFree(loader->memory);
    clearLoader(loader);
}
