// 2D sprites: queueing evaluated parts into the draw list and taking them out.
#include <cstdio>

#include "library/morwell/source/library/ky_anim2d.h"

namespace {

// A full list is reported once per filling (until it is emptied).
bool gFullReported = false;

// Stores the pointer, not a copy, so the part must outlive its entry; the depth is a snapshot, and
// a later change of z does not affect sorting.
void queuePart(KY_ANIM2D_DRAW_LIST* list, KY_ANIM2D_PART* part) {
    if (list->count >= list->capacity) {
        // A list without storage drops its parts silently.
        if (!gFullReported && list->base != nullptr) {
            gFullReported = true;
            std::fprintf(stderr, "kyAnim2D: the draw list holds %d sprites; further ones dropped\n",
                         list->capacity);
        }
        return;
    }
    list->base[list->count++] = {part, part->z};
    if (list->count > list->highWater) {
        list->highWater = list->count;
    }
}

// Queues a parent before its children, and also the siblings that follow the given node. Recursion
// goes only as deep as the tree.
void queueTree(KY_ANIM2D_DRAW_LIST* list, KY_ANIM2D_NODE* node) {
    for (; node != nullptr; node = node->sibling) {
        if (node->part != nullptr) {
            queuePart(list, node->part);
        }
        queueTree(list, node->child);
    }
}

}  // namespace

int kyAnim2DQueueTree(KY_ANIM2D_NODE* node) {
    KY_ANIM2D_DRAW_LIST* list = kyAnim2DGetDrawList();
    // An empty list starts a new filling, so the full report is armed again.
    if (list->count == 0) {
        gFullReported = false;
    }
    queueTree(list, node);
    return list->count;
}

// Removes the first matching entry only and closes the gap by shifting, which keeps the order of
// the rest.
void kyAnim2DUnqueuePart(const KY_ANIM2D_PART* part) {
    KY_ANIM2D_DRAW_LIST* list = kyAnim2DGetDrawList();
    for (int i = 0; i < list->count; ++i) {
        if (list->base[i].part == part) {
            for (int k = i + 1; k < list->count; ++k) {
                list->base[k - 1] = list->base[k];
            }
            --list->count;
            return;
        }
    }
}

// Walks like queueTree(), following siblings included.
void kyAnim2DUnqueueTree(const KY_ANIM2D_NODE* node) {
    for (; node != nullptr; node = node->sibling) {
        if (node->part != nullptr) {
            kyAnim2DUnqueuePart(node->part);
        }
        kyAnim2DUnqueueTree(node->child);
    }
}
