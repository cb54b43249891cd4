#include "game/enemy/gm_snm.h"

#include <cstring>

#include "game/enemy/gm_boss.h"
#include "library/morwell/source/library/ky_heap.h"

// The hooks reach the model with the object drawing; until then a block
// keeps its items and every captured matrix reads zero.

namespace {

constexpr char kTag[8] = "SNM SYS";

bool live(const GM_SNM_WORK* block) {
    return block != nullptr && std::memcmp(block->tag, kTag, sizeof kTag) == 0;
}

}  // namespace

void gmSnmInit(GM_SNM_WORK* block, GM_OBJ_WORK* owner, uint32_t n) {
    std::memset(block, 0, sizeof *block);
    block->capacity = n;
    block->hooks.head.next = &block->hooks.tail;
    block->hooks.tail.prev = &block->hooks.head;
    GM_SNM_CAPTURE& capture = block->capture;
    capture.max = static_cast<uint16_t>(n);
    capture.hook.user = &capture;
    if (n > 0) {
        capture.items = static_cast<GM_SNM_ITEM*>(kyHeapAlloc(n * sizeof(GM_SNM_ITEM), 0));
        if (capture.items != nullptr)
            std::memset(capture.items, 0, n * sizeof(GM_SNM_ITEM));
        else
            capture.max = 0;
    }
    capture.hook.prev = &block->hooks.head;
    capture.hook.next = &block->hooks.tail;
    block->hooks.head.next = &capture.hook;
    block->hooks.tail.prev = &capture.hook;
    block->owner = owner;
    for (int32_t& s : block->slot)
        s = -1;
    std::memcpy(block->tag, kTag, sizeof kTag);
}

float* gmSnmGetMatrix(GM_SNM_WORK* block, int32_t node) {
    if (!live(block) || node < 0 || node >= GM_SNM_NODES)
        return nullptr;
    GM_SNM_CAPTURE& capture = block->capture;
    if (block->slot[node] < 0) {
        if (capture.count >= capture.max)
            return nullptr;
        capture.items[capture.count].node = node;
        block->slot[node] = capture.count;
        capture.count += 1;
    }
    return capture.items[block->slot[node]].mtx;
}

void gmSnmRelease(GM_SNM_WORK* block) {
    if (!live(block))
        return;
    gmBossClearNodeHooks(block->owner);
    GM_SNM_CAPTURE& capture = block->capture;
    if (capture.items != nullptr)
        kyHeapFree(capture.items);
    std::memset(&capture, 0, sizeof capture);
    block->tag[0] = 0;
}
