/*
 * Exercises the framework heap through its public calls and by reading its block headers directly.
 * The fixture gives each of its tests a fresh 64 KiB heap with a counting failure callback, and
 * destroys it afterwards. Two helpers carry most checks: one walks the block chain and verifies
 * every link on the way, the other sums the free blocks of that walk. Tests therefore usually end
 * by expecting one free block of the initial size, which shows that nothing leaked and all
 * neighbours merged. The last two tests run without a heap.
 */
#include "library/morwell/source/library/ky_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

// A multiple of 64, so the first free block is exactly 65536 - 128 = 65408 bytes.
constexpr size_t heapSize = 64 * 1024;

int failCalls = 0;
void onFail() { failCalls++; }

struct Block {
    uintptr_t offset;  // of the data, from the first block's data
    // Positive for a free block, negative for an allocated one, as the header stores it.
    int32_t size;
};

// The chain from the first block to the tail sentinel, checked for consistency.
std::vector<Block> chain() {
    std::vector<Block> blocks;
    const KY_HEAP_BLOCK* first = kyHeapGetFirstBlock();
    auto base = reinterpret_cast<uintptr_t>(first);
    // The first block must have no link before it; from then on each block must point back at the
    // link just passed.
    const KY_HEAP_LINK* before = nullptr;
    for (const KY_HEAP_BLOCK* b = first; b != nullptr; b = b->linkAfter->blockAfter) {
        EXPECT_EQ(b->linkBefore, before);
        EXPECT_EQ(b->linkAfter->blockBefore, b);
        // The link follows the 32-byte header and the data. The sign only marks allocation, so the
        // magnitude counts: a size of -64 puts the link 96 bytes after the header.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b->linkAfter),
                  reinterpret_cast<uintptr_t>(b) + 32 +
                      static_cast<uint32_t>(b->size < 0 ? -b->size : b->size));
        blocks.push_back({reinterpret_cast<uintptr_t>(b) - base, b->size});
        before = b->linkAfter;
    }
    // After the walk this is the last link, the tail sentinel. It is set only if there was a first
    // block, so the heap must be initialised before calling.
    EXPECT_EQ(before->guard, KY_HEAP_GUARD);
    return blocks;
}

int32_t freeTotal() {
    int32_t total = 0;
    for (const Block& b : chain())
        if (b.size > 0)
            total += b.size;
    return total;
}

struct HeapTest : ::testing::Test {
    int32_t initialFree = 0;
    void SetUp() override {
        kyHeapInit(heapSize);
        failCalls = 0;
        kyHeapSetFailCallback(onFail);
        ASSERT_NE(kyHeapGetFirstBlock(), nullptr);
        // Taken before any allocation, as the figure the heap has to return to once everything is
        // freed.
        initialFree = kyHeapGetFirstBlock()->size;
    }
    void TearDown() override { kyHeapDestroy(); }
};

TEST_F(HeapTest, LayoutAfterInit) {
    // N bytes: header at 32, data at 64, tail at the largest multiple of 64 <= N - 64.
    EXPECT_EQ(initialFree, static_cast<int32_t>(heapSize - 128));
    const KY_HEAP_BLOCK* first = kyHeapGetFirstBlock();
    EXPECT_EQ(first->guard, KY_HEAP_GUARD);
    // The header sits 32 bytes past a 64-byte boundary so that the data, 32 bytes further on,
    // lands on one.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 64, 32u);
    EXPECT_EQ(first->linkAfter->blockAfter, nullptr);
    EXPECT_EQ(kyHeapGetAllocCount(), 0);
}

TEST_F(HeapTest, RequestsRoundToGranulesAndDataIsAligned) {
    const struct {
        size_t request;
        int32_t taken;
    } cases[] = {{1, 64}, {64, 64}, {65, 128}, {200, 256}, {0, 64}};
    // Zero bytes still take a whole granule, and 65 bytes take two.
    for (const auto& c : cases) {
        int32_t before = freeTotal();
        void* p = kyHeapAlloc(c.request, 2);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
        EXPECT_EQ(reinterpret_cast<const KY_HEAP_BLOCK*>(static_cast<char*>(p) - 32)->size,
                  -c.taken)
            << c.request;
        // Data plus 64 bytes of bookkeeping leave the free space.
        EXPECT_EQ(before - freeTotal(), c.taken + 64) << c.request;
        kyHeapFree(p);
        EXPECT_EQ(freeTotal(), initialFree);
    }
}

TEST_F(HeapTest, SplitOnlyWhenMoreThanOneGranuleRemains) {
    // A free hole of request + extra bytes between two allocated blocks.
    for (int32_t extra : {0, 64, 128}) {
        kyHeapReset();
        void* hole = kyHeapAlloc(static_cast<size_t>(192 + extra), 2);
        // Mode 2 allocates from the low end, so this block lies directly after the hole and keeps
        // it from merging with the free space beyond when it is freed.
        void* guard = kyHeapAlloc(64, 2);
        kyHeapFree(hole);
        void* p = kyHeapAlloc(192, 2);
        ASSERT_EQ(p, hole);
        int32_t size = -reinterpret_cast<const KY_HEAP_BLOCK*>(static_cast<char*>(p) - 32)->size;
        // A remainder needs 64 bytes of bookkeeping for itself. From 256 bytes, taking 192 leaves
        // 64 and no room for data, so the whole hole is handed out. From 320 it leaves 128, which
        // makes a free block of 64.
        if (extra <= 64) {
            EXPECT_EQ(size, 192 + extra) << "handed out whole, extra " << extra;
        } else {
            EXPECT_EQ(size, 192);
            std::vector<Block> blocks = chain();
            ASSERT_GE(blocks.size(), 3u);
            EXPECT_EQ(blocks[1].size, 64) << "a 64-byte free block is left";
        }
        kyHeapFree(p);
        kyHeapFree(guard);
        EXPECT_EQ(chain().size(), 1u);
    }
}

TEST_F(HeapTest, EndsByModeAndDirection) {
    // Half the heap is a sufficient border, because the one small block in an empty heap sits at
    // one end or the other.
    auto lowEnd = [](void* p) {
        return reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(kyHeapGetFirstBlock()) <
               heapSize / 2;
    };
    // Modes 0 and 1 take opposite ends and swap when the direction is toggled. Mode 2 stays low
    // and mode 3 stays high in both directions, while 7 behaves like 0.
    const struct {
        bool toggled;
        int mode;
        bool low;
    } cases[] = {
        {false, 0, true}, {false, 1, false}, {false, 2, true}, {false, 3, false}, {false, 7, true},
        {true, 0, false}, {true, 1, true},   {true, 2, true},  {true, 3, false},  {true, 7, false},
    };
    for (const auto& c : cases) {
        // Also puts the direction back, so a toggle in one case does not carry over into the next.
        kyHeapReset();
        if (c.toggled)
            kyHeapToggleDirection();
        void* p = kyHeapAlloc(64, c.mode);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(lowEnd(p), c.low) << "mode " << c.mode << " toggled " << c.toggled;
        if (c.low) {
            EXPECT_EQ(static_cast<char*>(p) - 32,
                      reinterpret_cast<const char*>(kyHeapGetFirstBlock()));
        }
        // Only mode 1 marks its link.
        auto* block = reinterpret_cast<const KY_HEAP_BLOCK*>(static_cast<char*>(p) - 32);
        EXPECT_EQ(block->linkAfter->flags, c.mode == 1 ? 1u : 0u);
    }
}

TEST_F(HeapTest, FreeingAdjacentBlocksInAnyOrderMerges) {
    const int orders[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& order : orders) {
        // Mode 2 fills upwards and mode 3 downwards, so the three blocks are met in both address
        // orders.
        for (int mode : {2, 3}) {
            kyHeapReset();
            void* p[3];
            for (void*& q : p)
                q = kyHeapAlloc(128, mode);
            void* fence = kyHeapAlloc(64, mode);  // keeps the three apart from the rest
            for (int i : order)
                kyHeapFree(p[i]);
            std::vector<Block> blocks = chain();
            int32_t merged = 0;
            // Three data areas of 128 plus the two 64-byte sets of bookkeeping between them: 384 +
            // 128 = 512 bytes.
            for (const Block& b : blocks)
                if (b.size == 3 * 128 + 128)
                    merged++;
            EXPECT_EQ(merged, 1) << "order " << order[0] << order[1] << order[2] << " mode "
                                 << mode;
            kyHeapFree(fence);
            EXPECT_EQ(chain().size(), 1u);
            EXPECT_EQ(freeTotal(), initialFree);
        }
    }
}

TEST_F(HeapTest, OutOfMemoryCallsTheCallbackOnce) {
    EXPECT_EQ(kyHeapAlloc(static_cast<size_t>(initialFree) + 1, 0), nullptr);
    EXPECT_EQ(failCalls, 1);
    // Rounding this size up to a granule in size_t would wrap round to a tiny one; it has to fail
    // like any other oversized request.
    EXPECT_EQ(kyHeapAlloc(SIZE_MAX - 10, 0), nullptr);
    EXPECT_EQ(failCalls, 2);
    // An exact fit succeeds and leaves nothing, so even a single byte fails next.
    void* all = kyHeapAlloc(static_cast<size_t>(initialFree), 1);
    EXPECT_NE(all, nullptr);
    EXPECT_EQ(failCalls, 2);
    EXPECT_EQ(kyHeapAlloc(1, 0), nullptr);
    EXPECT_EQ(failCalls, 3);
    kyHeapFree(all);
    EXPECT_NE(kyHeapAlloc(1, 0), nullptr);
}

TEST_F(HeapTest, BadFreesLeaveTheChainAlone) {
    kyHeapFree(nullptr);
    int local = 0;
    kyHeapFree(&local);  // not from the heap
    EXPECT_EQ(chain().size(), 1u);

    void* a = kyHeapAlloc(64, 2);
    // Keeps the first block from merging with the free space behind it, so its header stays in the
    // chain and the repeated frees meet a block marked free.
    void* b = kyHeapAlloc(64, 2);
    kyHeapFree(a);
    ::testing::internal::CaptureStderr();
    kyHeapFree(a);  // double free: stays free, the count stays right
    kyHeapFree(a);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("already free"), std::string::npos);
    // The first and last occurrence coincide, so two repeated frees gave one message.
    EXPECT_EQ(log.find("already free"), log.rfind("already free")) << "logged once";
    EXPECT_GT(reinterpret_cast<const KY_HEAP_BLOCK*>(static_cast<char*>(a) - 32)->size, 0);
    EXPECT_EQ(kyHeapGetAllocCount(), 1);
    // The block is handed out again once, not twice.
    void* c = kyHeapAlloc(64, 2);
    void* d = kyHeapAlloc(64, 2);
    EXPECT_EQ(c, a);
    EXPECT_NE(d, a);
    kyHeapFree(b);
    kyHeapFree(c);
    kyHeapFree(d);
    EXPECT_EQ(chain().size(), 1u);
    EXPECT_EQ(kyHeapGetAllocCount(), 0);

    // A stale pointer after a reset: its old header still reads allocated, but
    // with nothing allocated the free must not merge it into the chain.
    kyHeapAlloc(64, 2);
    void* stale = kyHeapAlloc(64, 2);
    kyHeapReset();
    kyHeapFree(stale);
    EXPECT_EQ(kyHeapGetAllocCount(), 0);
    EXPECT_EQ(chain().size(), 1u);
    EXPECT_EQ(freeTotal(), initialFree);
}

TEST_F(HeapTest, ResetDiscardsEverythingAndKeepsTheCallback) {
    kyHeapAlloc(1000, 0);
    kyHeapAlloc(1000, 1);
    kyHeapToggleDirection();
    kyHeapReset();
    EXPECT_EQ(kyHeapGetAllocCount(), 0);
    EXPECT_EQ(chain().size(), 1u);
    void* p = kyHeapAlloc(64, 0);
    EXPECT_EQ(static_cast<char*>(p) - 32, reinterpret_cast<const char*>(kyHeapGetFirstBlock()))
        << "direction back to 0";
    // More than the heap can ever hold. The one failure counted shows the callback outlived the
    // reset.
    kyHeapAlloc(heapSize, 0);
    EXPECT_EQ(failCalls, 1);
}

TEST_F(HeapTest, TwoThreadsShareTheHeap) {
    // mode ^ 1 swaps 0 and 1, so each thread works at both ends and the two keep meeting there.
    // The few blocks alive at once are far below the heap size.
    auto churn = [](int mode) {
        for (int i = 0; i < 2000; ++i) {
            void* a = kyHeapAlloc(static_cast<size_t>(64 + (i % 5) * 64), mode);
            void* b = kyHeapAlloc(100, mode ^ 1);
            kyHeapFree(a);
            kyHeapFree(b);
        }
    };
    std::thread other(churn, 0);
    churn(1);
    // Both threads must be finished before the chain is walked, since the walk reads the headers
    // directly.
    other.join();
    EXPECT_EQ(kyHeapGetAllocCount(), 0);
    EXPECT_EQ(chain().size(), 1u);
    EXPECT_EQ(freeTotal(), initialFree);
}

TEST(HeapUninitialised, RefusesQuietly) {
    EXPECT_EQ(kyHeapAlloc(64, 0), nullptr);
    // Not null and aligned to 64, so it is the absence of a heap that must stop this free.
    kyHeapFree(reinterpret_cast<void*>(64));
    kyHeapReset();
    kyHeapDestroy();
}

TEST(AlignedAlloc, SixtyFourByteAligned) {
    for (size_t size : {1u, 63u, 64u, 2048u, 100000u}) {
        void* p = kyAlignedAlloc(size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
        kyMemClear(p, size);
        // The last byte shows that sizes such as 1 and 63 are cleared to their very end.
        EXPECT_EQ(static_cast<unsigned char*>(p)[size - 1], 0);
        kyAlignedFree(p, 0);
    }
    kyAlignedFree(nullptr);
}

}  // namespace
