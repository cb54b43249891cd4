// @UTF tables opened over the kit's heap.
#include "library/cri_formats/cri_fmt_report.h"
#include "library/cri_formats/cri_utf.h"

namespace {

// Adapts the kit's heap to the reader's allocator interface: the heap travels as the user pointer,
// and the kind is checked but not passed on to the heap.
void* heapAllocate(void* user, uint32_t size, const char* tag, uint32_t alignment, int32_t kind) {
    if (kind < 0 || kind > 3)
        criFmtReport(kCriFmtErrNoMemory, "E08092651B");
    return criHeap_Alloc(static_cast<CriHeap>(user), static_cast<CriSint32>(size), tag,
                         static_cast<CriSint32>(alignment));
}

void heapFree(void* user, void* block) { criHeap_Free(static_cast<CriHeap>(user), block); }

}  // namespace

UtfRtv* criUtfRtv_CreateOnHeap(CriHeap heap, const void* data, uint32_t dataSize) {
    return criUtfRtv_CreateOnHeap(heap, 1, data, dataSize);
}

UtfRtv* criUtfRtv_CreateOnHeap(CriHeap heap, int32_t kind, const void* data, uint32_t dataSize) {
    if (kind < 0 || kind > 3) {
        criFmtReport(kCriFmtErrNoMemory, "E08092650B");
        kind = 0;
    }
    // A local is enough because Create copies it into the handle, but the heap must outlive the
    // handle. A null heap fails the first allocation and gives a null result.
    const CriUtfAllocator allocator{heapAllocate, heapFree, heap};
    return criUtfRtv_Create(&allocator, kind, data, dataSize);
}
