// Kit heaps: first fit over a caller's block. The bookkeeping lives beside
// the block, so a stray write into the block cannot break the chain.
#include <map>
#include <mutex>
#include <string>

#include "platform/cri/cri.h"

namespace {

// Hands out aligned ranges of one memory block and takes them back. The chunk map covers the block
// from offset 0 to its extent without holes, and two free chunks never lie side by side. Allocate
// splits a free chunk into gap, block and rest, and Free merges a block with its free neighbours.
// The tag and count queries read the same map under the same lock.
struct KitHeap final : CriHeapObj {
    struct Chunk {
        uintptr_t size;
        bool used;
        std::string tag;
    };
    uintptr_t base;
    uintptr_t extent;                   // bytes of the caller's block
    std::map<uintptr_t, Chunk> chunks;  // by offset, covering the block
    std::mutex lock;

    void* Allocate(CriSint32 size, const CriChar8* tag, CriSint32 alignment,
                   CriError* error) override;
    void Free(void* block, CriError* error) override;
};

KitHeap* kitHeap(CriHeap heap) { return static_cast<KitHeap*>(heap); }

void setError(CriError* error, CriError value) {
    if (error != nullptr) {
        *error = value;
    }
}
}  // namespace

CriHeap criHeap_Create(void* memory, CriSint32 size, CriError* error) {
    if (memory == nullptr || size <= 0) {
        setError(error, CRIERR_INVALID_PARAMETER);
        return nullptr;
    }
    KitHeap* heap = new KitHeap;
    heap->base = reinterpret_cast<uintptr_t>(memory);
    heap->extent = static_cast<uintptr_t>(size);
    heap->chunks[0] = {heap->extent, false, {}};
    setError(error, CRIERR_OK);
    return heap;
}

void* KitHeap::Allocate(CriSint32 size, const CriChar8* tag, CriSint32 alignment, CriError* error) {
    // A power of two shares no bit with the number below it: 8 & 7 is 0, while 12 & 11 is 8 and is
    // refused.
    if (size < 0 || alignment <= 0 || (alignment & (alignment - 1)) != 0) {
        setError(error, CRIERR_INVALID_PARAMETER);
        return nullptr;
    }
    // An empty request still takes a byte. With a length of 0 the rest written below would land on
    // the same map key and overwrite the block's own entry.
    const uintptr_t want = size == 0 ? 1 : static_cast<uintptr_t>(size);
    const uintptr_t align = static_cast<uintptr_t>(alignment);
    std::lock_guard<std::mutex> guard(lock);
    for (auto it = chunks.begin(); it != chunks.end(); ++it) {
        if (it->second.used) {
            continue;
        }
        const uintptr_t start = it->first;
        const uintptr_t end = start + it->second.size;
        // The address is rounded up, not the offset, since the block itself may start unaligned:
        // base 0x1004, start 0 and align 16 give 0x1010, so offset 12.
        const uintptr_t aligned = ((base + start + align - 1) & ~(align - 1)) - base;
        if (aligned + want > end) {
            continue;
        }
        if (aligned > start) {
            it->second.size = aligned - start;  // the gap stays free
        } else {
            chunks.erase(it);
        }
        chunks[aligned] = {want, true, tag ? tag : ""};
        if (aligned + want < end) {
            chunks[aligned + want] = {end - aligned - want, false, {}};
        }
        setError(error, CRIERR_OK);
        return reinterpret_cast<void*>(base + aligned);
    }
    criErr_Notify("Kit heap: not enough memory.", static_cast<CriUint32>(size),
                  static_cast<CriUint32>(alignment));
    setError(error, CRIERR_FAILED_TO_ALLOCATE_MEMORY);
    return nullptr;
}

void KitHeap::Free(void* block, CriError* error) {
    std::lock_guard<std::mutex> guard(lock);
    auto it = chunks.find(reinterpret_cast<uintptr_t>(block) - base);
    // Only the exact start of a used block matches, so a null, an inner pointer or a second free
    // ends here and leaves the map as it was.
    if (it == chunks.end() || !it->second.used) {
        criErr_Notify("Kit heap: free of a block the heap does not hold.", 0, 0);
        setError(error, CRIERR_INVALID_PARAMETER);
        return;
    }
    it->second.used = false;
    it->second.tag.clear();
    auto next = std::next(it);
    if (next != chunks.end() && !next->second.used) {
        it->second.size += next->second.size;
        chunks.erase(next);
    }
    // Merging forward comes first because this step may erase the chunk. One look to each side is
    // enough, as free chunks are not neighbours before the call.
    if (it != chunks.begin()) {
        auto prev = std::prev(it);
        if (!prev->second.used) {
            prev->second.size += it->second.size;
            chunks.erase(it);
        }
    }
    setError(error, CRIERR_OK);
}

void criHeap_Destroy(CriHeap heap, CriError* error) {
    delete kitHeap(heap);
    setError(error, CRIERR_OK);
}

void criHeap_Finalize() {}

const CriChar8* criHeap_GetTag(CriHeap heap, const void* block) {
    if (heap == nullptr) {
        return nullptr;
    }
    KitHeap* h = kitHeap(heap);
    std::lock_guard<std::mutex> guard(h->lock);
    auto it = h->chunks.find(reinterpret_cast<uintptr_t>(block) - h->base);
    // The text belongs to the chunk, so the pointer is good only until the block is freed or the
    // heap destroyed.
    return it != h->chunks.end() && it->second.used ? it->second.tag.c_str() : nullptr;
}

CriSint32 criHeap_GetNumBlocks(CriHeap heap) {
    if (heap == nullptr) {
        return 0;
    }
    KitHeap* h = kitHeap(heap);
    std::lock_guard<std::mutex> guard(h->lock);
    CriSint32 count = 0;
    for (const auto& chunk : h->chunks) {
        count += chunk.second.used ? 1 : 0;
    }
    return count;
}
