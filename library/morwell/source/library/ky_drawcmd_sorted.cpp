// The depth-sorted pass: deferred draws of one frame, drawn far to near.
#include <cstdio>
#include <utility>

#include "library/morwell/source/library/ky_drawcmd.h"

namespace {

struct SortedItem {
    // Signed, and the larger key is drawn first. Records deferred with depths 2.5 and 1.0 get keys
    // 250 and 100, so the one at 2.5 is drawn before the other.
    int32_t key;
    KY_DRAW_CMD* command;
};

// Draw thread only.
SortedItem items[KY_DRAW_SORTED_MAX];
int itemCount = 0;
bool reportedFull = false;

void playSorted(KY_DRAW_CMD* command) {
    switch (command->handler) {
        // The built-in deferred forms are matched before the default branch, so the registered
        // procedure sees a non-negative handler only when no case here names it.
        case KY_DRAW_SORTED_OBJECT:
        case KY_DRAW_SORTED_OBJECT2: kyDrawCmdObjectDeferred(command, 0, 0); break;
        case KY_DRAW_SORTED_PRIM2D: kyDrawCmdPrim2DDeferred(command, 0, 0); break;
        case KY_DRAW_SORTED_PRIM: kyDrawCmdPrimDeferred(command, 0, 0); break;
        default:
            if (command->handler >= 0) {
                if (KY_DRAW_HANDLER proc = kyDrawGetSortedProc()) {
                    proc(command, 0, 0);
                }
            } else {
                static bool reported = false;
                if (!reported) {
                    reported = true;
                    std::fprintf(stderr, "kyDrawFlushSorted: an item of handler %d is skipped\n",
                                 command->handler);
                }
            }
            break;
    }
}

}  // namespace

// Only the pointer is stored, so the command and its payload must stay in place until the flush
// has played them.
void kyDrawAddSorted(KY_DRAW_CMD* command, int32_t depthKey) {
    if (command == nullptr) {
        return;
    }
    if (itemCount >= KY_DRAW_SORTED_MAX) {
        if (!reportedFull) {
            reportedFull = true;
            std::fprintf(stderr,
                         "kyDrawAddSorted: the sorted list holds %d items; more are dropped\n",
                         KY_DRAW_SORTED_MAX);
        }
        return;
    }
    items[itemCount++] = SortedItem{depthKey, command};
}

void kyDrawFlushSorted() {
    const int n = itemCount;
    itemCount = 0;
    if (n == 0) {
        return;
    }
    // Selection sort by descending key; of equal keys the later item comes first.
    for (int i = 0; i < n; ++i) {
        int best = i;
        for (int j = i; j < n; ++j) {
            // The >= picks the last of equal keys in the array as this pass finds it, after the
            // swaps of earlier passes. Keys A 5, B 9, C 5 come out as B, C, A.
            if (items[j].key >= items[best].key) {
                best = j;
            }
        }
        std::swap(items[i], items[best]);
    }
    // Items set blend, depth and texture state one after another, so one push and pop brackets the
    // whole pass.
    kyRenderStatePush();
    for (int i = 0; i < n; ++i) {
        playSorted(items[i].command);
    }
    kyRenderStatePop();
}

int kyDrawGetSortedCount() { return itemCount; }

void kyDrawSortedReset() { itemCount = 0; }
