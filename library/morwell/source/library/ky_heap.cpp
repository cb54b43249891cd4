#include "library/morwell/source/library/ky_heap.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/morwell/source/library/ky_thread.h"

#if defined(__SANITIZE_ADDRESS__)
#define KY_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KY_HEAP_ASAN 1
#endif
#endif
#ifdef KY_HEAP_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Under AddressSanitizer the data of free blocks is poisoned, so that a use
// after kyHeapFree is reported as one after free() would be; the block
// headers and links stay readable.
void poison(void* at, size_t size) {
#ifdef KY_HEAP_ASAN
    ASAN_POISON_MEMORY_REGION(at, size);
#else
    (void)at;
    (void)size;
#endif
}

// A header a free may read: under AddressSanitizer one inside poisoned data
// (a stale pointer into a free block) is not a block header any more.
bool readable(const void* at, size_t size) {
#ifdef KY_HEAP_ASAN
    return __asan_region_is_poisoned(const_cast<void*>(at), size) == nullptr;
#else
    (void)at;
    (void)size;
    return true;
#endif
}

void unpoison(void* at, size_t size) {
#ifdef KY_HEAP_ASAN
    ASAN_UNPOISON_MEMORY_REGION(at, size);
#else
    (void)at;
    (void)size;
#endif
}

struct HeapState {
    unsigned char* memory;
    size_t memorySize;
    KY_HEAP_BLOCK* first;
    KY_HEAP_LINK* tail;
    int32_t initialFree;
    int allocCount;
    int direction;
    void (*failCallback)();
    CRITICAL_SECTION lock;
    bool lockReady;
    bool doubleFreeLogged;
    bool strayFreeLogged;
};

HeapState heap;

constexpr size_t granule = KY_HEAP_GRANULE;
constexpr size_t bookkeeping = sizeof(KY_HEAP_BLOCK) + sizeof(KY_HEAP_LINK);

KY_HEAP_BLOCK* headerOf(void* data) {
    return reinterpret_cast<KY_HEAP_BLOCK*>(static_cast<unsigned char*>(data) -
                                            sizeof(KY_HEAP_BLOCK));
}

unsigned char* dataOf(KY_HEAP_BLOCK* block) {
    return reinterpret_cast<unsigned char*>(block) + sizeof(KY_HEAP_BLOCK);
}

// One free block between the first header and the tail sentinel.
void layOut() {
    unpoison(heap.memory, heap.memorySize);
    size_t c = ((heap.memorySize - bookkeeping) / granule) * granule;
    heap.first = reinterpret_cast<KY_HEAP_BLOCK*>(heap.memory + sizeof(KY_HEAP_LINK));
    heap.tail = reinterpret_cast<KY_HEAP_LINK*>(heap.memory + c);
    heap.initialFree = static_cast<int32_t>(c - bookkeeping);

    heap.first->size = heap.initialFree;
    heap.first->linkBefore = nullptr;
    heap.first->linkAfter = heap.tail;
    heap.first->guard = KY_HEAP_GUARD;

    heap.tail->guard = KY_HEAP_GUARD;
    heap.tail->blockBefore = heap.first;
    heap.tail->blockAfter = nullptr;
    heap.tail->flags = 0;

    heap.allocCount = 0;
    heap.direction = 0;
    poison(dataOf(heap.first), size_t(heap.first->size));
}

// Splits `block` (free, at least request + 128 bytes) so that the part handed
// out has exactly `request` bytes; returns that part.
KY_HEAP_BLOCK* split(KY_HEAP_BLOCK* block, int32_t request, bool fromLow) {
    int32_t remainder = block->size - request - static_cast<int32_t>(bookkeeping);
    KY_HEAP_LINK* oldLink = block->linkAfter;
    int32_t lowSize = fromLow ? request : remainder;
    int32_t highSize = fromLow ? remainder : request;

    auto* newLink = reinterpret_cast<KY_HEAP_LINK*>(dataOf(block) + lowSize);
    auto* high = reinterpret_cast<KY_HEAP_BLOCK*>(reinterpret_cast<unsigned char*>(newLink) +
                                                  sizeof(KY_HEAP_LINK));
    unpoison(newLink, bookkeeping);

    block->size = lowSize;
    block->linkAfter = newLink;

    newLink->guard = 0;
    newLink->blockBefore = block;
    newLink->blockAfter = high;
    newLink->flags = 0;

    high->size = highSize;
    high->linkBefore = newLink;
    high->linkAfter = oldLink;
    high->guard = 0;
    oldLink->blockBefore = high;

    return fromLow ? block : high;
}

}  // namespace

void kyHeapInit(size_t size) {
    if (heap.memory != nullptr)
        kyHeapDestroy();
    size &= ~(granule - 1);
    void* memory = nullptr;
    // Take what the system can give, 1 KB less at a time (never below one granule of data).
    while (size >= bookkeeping + granule && (memory = std::aligned_alloc(granule, size)) == nullptr)
        size = size >= bookkeeping + granule + 1024 ? (size - 1024) & ~(granule - 1) : 0;
    if (memory == nullptr) {
        std::fprintf(stderr, "kyHeapInit: no memory for the heap\n");
        return;
    }
    heap.memory = static_cast<unsigned char*>(memory);
    heap.memorySize = size;
    layOut();
    heap.failCallback = nullptr;
    heap.doubleFreeLogged = false;
    heap.strayFreeLogged = false;
    kyLockInit(&heap.lock);
    heap.lockReady = true;
}

void* kyHeapAlloc(size_t size, int mode, int, const char*, int) {
    if (!heap.lockReady)
        return nullptr;
    kyLockEnter(&heap.lock);
    // A zero request takes one granule: a block of no data could never be told
    // apart from a free one by its size.
    size_t rounded = size == 0 ? granule : size;
    if (rounded <= INT32_MAX - granule)
        rounded = (rounded + granule - 1) & ~(granule - 1);
    bool fromLow;
    switch (mode) {
        case KY_HEAP_MODE_HIGH: fromLow = heap.direction != 0; break;
        case KY_HEAP_MODE_LOW_FIXED: fromLow = true; break;
        case KY_HEAP_MODE_HIGH_FIXED: fromLow = false; break;
        default: fromLow = heap.direction == 0; break;
    }

    KY_HEAP_BLOCK* found = nullptr;
    if (rounded <= static_cast<size_t>(heap.initialFree)) {
        int32_t request = static_cast<int32_t>(rounded);
        if (fromLow) {
            for (KY_HEAP_BLOCK* b = heap.first; b != nullptr; b = b->linkAfter->blockAfter)
                if (b->size >= request) {
                    found = b;
                    break;
                }
        } else {
            for (KY_HEAP_BLOCK* b = heap.tail->blockBefore; b != nullptr;
                 b = b->linkBefore != nullptr ? b->linkBefore->blockBefore : nullptr)
                if (b->size >= request) {
                    found = b;
                    break;
                }
        }
        if (found != nullptr && found->size > request + static_cast<int32_t>(granule))
            found = split(found, request, fromLow);
    }

    if (found == nullptr) {
        if (heap.failCallback != nullptr)
            heap.failCallback();
        kyLockLeave(&heap.lock);
        return nullptr;
    }

    // What lies past the bytes asked for (the rounding, or a block not worth
    // splitting) stays poisoned: a read past a block's end is reported.
    unpoison(dataOf(found), size);
    poison(dataOf(found) + size, size_t(found->size) - std::min(size, size_t(found->size)));
    found->size = -found->size;
    found->linkAfter->flags = mode == KY_HEAP_MODE_HIGH ? 1u : 0u;
    heap.allocCount++;
    kyLockLeave(&heap.lock);
    return dataOf(found);
}

void kyHeapFree(void* pointer) {
    if (pointer == nullptr || !heap.lockReady)
        return;
    kyLockEnter(&heap.lock);
    auto* bytes = static_cast<unsigned char*>(pointer);
    if (bytes < dataOf(heap.first) || bytes >= reinterpret_cast<unsigned char*>(heap.tail) ||
        (reinterpret_cast<uintptr_t>(bytes) & (granule - 1)) != 0) {
        if (!heap.strayFreeLogged)
            std::fprintf(stderr, "kyHeapFree: %p is not a heap block; ignored\n", pointer);
        heap.strayFreeLogged = true;
        kyLockLeave(&heap.lock);
        return;
    }
    KY_HEAP_BLOCK* block = headerOf(pointer);
    if (!readable(block, sizeof(KY_HEAP_BLOCK)) || block->size >= 0) {
        // Already free: freeing it again would mark it allocated.
        if (!heap.doubleFreeLogged)
            std::fprintf(stderr, "kyHeapFree: block %p is already free; ignored\n", pointer);
        heap.doubleFreeLogged = true;
        kyLockLeave(&heap.lock);
        return;
    }
    if (--heap.allocCount < 0) {
        heap.allocCount = 0;
        kyLockLeave(&heap.lock);
        return;
    }
    block->size = -block->size;

    if (block->linkBefore != nullptr) {
        KY_HEAP_BLOCK* before = block->linkBefore->blockBefore;
        if (before->size > 0) {
            before->size += block->size + static_cast<int32_t>(bookkeeping);
            before->linkAfter = block->linkAfter;
            block->linkAfter->blockBefore = before;
            block = before;
        }
    }
    KY_HEAP_BLOCK* after = block->linkAfter->blockAfter;
    if (after != nullptr && after->size > 0) {
        block->size += after->size + static_cast<int32_t>(bookkeeping);
        block->linkAfter = after->linkAfter;
        after->linkAfter->blockBefore = block;
    }
    poison(dataOf(block), size_t(block->size));
    kyLockLeave(&heap.lock);
}

void kyHeapReset() {
    if (!heap.lockReady)
        return;
    kyLockEnter(&heap.lock);
    layOut();
    kyLockLeave(&heap.lock);
}

void kyHeapToggleDirection() {
    if (!heap.lockReady)
        return;
    kyLockEnter(&heap.lock);
    heap.direction = heap.direction == 0 ? 1 : 0;
    kyLockLeave(&heap.lock);
}

void kyHeapSetFailCallback(void (*callback)()) {
    if (!heap.lockReady)
        return;
    kyLockEnter(&heap.lock);
    heap.failCallback = callback;
    kyLockLeave(&heap.lock);
}

void kyHeapDestroy() {
    if (!heap.lockReady)
        return;
    // Waits for a caller still inside the heap before the lock goes.
    kyLockEnter(&heap.lock);
    kyLockLeave(&heap.lock);
    kyLockDelete(&heap.lock);
    unpoison(heap.memory, heap.memorySize);
    std::free(heap.memory);
    std::memset(static_cast<void*>(&heap), 0, sizeof(heap));
}

void gsFree(void* pointer) { kyHeapFree(pointer); }

void kyMemClear(void* pointer, size_t length) {
    if (pointer != nullptr && length != 0)
        std::memset(pointer, 0, length);
}

const KY_HEAP_BLOCK* kyHeapGetFirstBlock() { return heap.lockReady ? heap.first : nullptr; }

int kyHeapGetAllocCount() { return heap.allocCount; }

void* kyAlignedAlloc(size_t size, int) {
    // aligned_alloc wants a multiple of the alignment.
    size_t rounded = size == 0 ? 64 : (size + 63) & ~static_cast<size_t>(63);
    if (rounded < size)
        return nullptr;
    return std::aligned_alloc(64, rounded);
}

void kyAlignedFree(void* pointer, int) { std::free(pointer); }
