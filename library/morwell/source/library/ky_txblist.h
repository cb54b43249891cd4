// The texture-list loader of 2D animation archives: the texture list of an
// archive's TXB bundle, created on the draw thread and released again.
#pragma once

#include <cstdint>

struct ZUS_TEXLIST;

struct KY_TXB_LIST {
    ZUS_TEXLIST* list;  // laid out in memory; null until loaded and after a release
    void* memory;       // framework heap block holding the list
    int32_t request;    // the pending load or release request, -1 none
    void* archive;      // KYB archive holding the bundle and its textures
    void* bundle;       // the archive's TXB bundle
};

// Clears the loader and finds the archive's bundle (the first member with the
// extension "txb", else "TXB"); nothing when either is null.
void kyTxbListInit(KY_TXB_LIST* loader, void* archive);
// Lays out the list and queues the creation of every texture; only with a
// bundle, no list yet and nothing pending.
void kyTxbListLoad(KY_TXB_LIST* loader);
// 1 once nothing is pending (a finished request is cleared); 0 without a list.
int kyTxbListIsLoaded(KY_TXB_LIST* loader);
// The list once its textures exist, else null.
ZUS_TEXLIST* kyTxbListGet(KY_TXB_LIST* loader);
// Queues the release of the list's textures; nothing while the load is pending.
void kyTxbListRelease(KY_TXB_LIST* loader);
// 1 once released: the list's memory is given back (after the draw thread
// has drawn every list that may name it) and the loader cleared. A list
// whose release was skipped because its load was pending is released here.
int kyTxbListIsReleased(KY_TXB_LIST* loader);
// At shutdown, on the thread that holds the device: the textures go at once,
// whatever is pending, and the loader is cleared.
void kyTxbListReleaseNow(KY_TXB_LIST* loader);
