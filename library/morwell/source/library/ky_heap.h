// The framework heap: one large block of system memory served in 64-byte
// granules, first fit from either end, and 64-byte aligned system allocations.
#pragma once

#include <cstddef>
#include <cstdint>

// 32 bytes in front of each block's data.
struct KY_HEAP_LINK;
struct KY_HEAP_BLOCK {
    int32_t size;              // data bytes: positive while free, negated while allocated
    KY_HEAP_LINK* linkBefore;  // the link that ends the block before (null for the first block)
    KY_HEAP_LINK* linkAfter;   // this block's own link
    uint32_t guard;            // 0xD2ACD2AC in the first block only
};

// 32 bytes after each block's data.
struct KY_HEAP_LINK {
    uint32_t guard;              // 0xD2ACD2AC in the tail sentinel only
    KY_HEAP_BLOCK* blockBefore;  // the block this link closes
    KY_HEAP_BLOCK* blockAfter;   // the next block (null in the tail sentinel)
    uint32_t flags;              // bit 0: allocated in mode 1
};

static_assert(sizeof(KY_HEAP_BLOCK) == 32 && sizeof(KY_HEAP_LINK) == 32,
              "block bookkeeping must stay 32 bytes so that data stays 64-aligned");

#define KY_HEAP_GRANULE 64
#define KY_HEAP_GUARD 0xD2ACD2ACu

// Allocation modes: 0 low end, 1 high end (both reversed by the direction flag),
// 2 always the low end, 3 always the high end.
enum {
    KY_HEAP_MODE_LOW = 0,
    KY_HEAP_MODE_HIGH = 1,
    KY_HEAP_MODE_LOW_FIXED = 2,
    KY_HEAP_MODE_HIGH_FIXED = 3,
};

void kyHeapInit(size_t size);
// The debug tag (a zero, a source file name, a line number) is accepted and ignored.
void* kyHeapAlloc(size_t size, int mode, int tag = 0, const char* file = nullptr, int line = 0);
void kyHeapFree(void* pointer);
void kyHeapReset();
void kyHeapToggleDirection();
void kyHeapSetFailCallback(void (*callback)());
void kyHeapDestroy();
void gsFree(void* pointer);
void kyMemClear(void* pointer, size_t length);

// For inspection: the first block of the chain (null before kyHeapInit) and the
// number of live allocations.
const KY_HEAP_BLOCK* kyHeapGetFirstBlock();
int kyHeapGetAllocCount();

// System memory aligned to 64 bytes; the second argument is not used.
void* kyAlignedAlloc(size_t size, int unused = 0);
void kyAlignedFree(void* pointer, int unused = 0);
