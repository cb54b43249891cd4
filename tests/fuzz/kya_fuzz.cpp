// KYA preparation on arbitrary bytes: the bounded form must refuse or prepare
// without touching anything outside the block, and whatever it accepts must
// instantiate, evaluate at any time, queue and free without a stray access or
// a walk that never ends. The input starts with a byte of time selection;
// the rest is the animation.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_kya.h"
#include "tests/fuzz/fuzz_copy.h"

namespace {

const float kTimes[] = {0.0f, 0.5f, 1.0f, 7.25f, 19.0f, 60.0f, 1.0e9f, -3.0f};

void exercise(const void* data, uint8_t selector) {
    const KY_KYA_HEADER* header = kyKyaGetHeader(data);
    if (header == nullptr) {
        return;
    }
    const float time = kTimes[selector % 8];
    const float step = kTimes[(selector >> 3) % 8];
    const uint32_t parts = header->partCount < 32 ? header->partCount + 1 : 32;
    const uint32_t nodes = header->nodeCount < 32 ? header->nodeCount + 1 : 32;
    for (uint32_t p = 0; p < parts; ++p) {
        KY_ANIM2D_NODE* node = kyAnim2DCreatePart(data, static_cast<int32_t>(p), time);
        kyAnim2DAdvance(node, step);
        kyAnim2DIsEnd(node);
        kyAnim2DIsTransformEnd(node);
        kyAnim2DQueueTree(node);
        kyAnim2DFree(node);
    }
    for (uint32_t n = 0; n < nodes; ++n) {
        KY_ANIM2D_NODE* node = kyAnim2DCreateNode(data, static_cast<int32_t>(n), time, 1);
        kyAnim2DAdvance(node, step);
        kyAnim2DAdvance(node, step);
        kyAnim2DQueueTree(node);
        kyAnim2DSortDrawList();
        kyAnim2DFree(node);
    }
    kyAnim2DClearDrawList();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kyHeapInit(8 << 20);
    kyAnim2DInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const uint8_t selector = data[0];
    ++data;
    --size;
    char* block = fuzzCopy(data, size);
    const int prepared = kyKyaRelocateInBlock(block, size);
    if (prepared >= 0) {
        exercise(block, selector);
        // What was prepared checks as sound when it is handed in again.
        if (kyKyaRelocateInBlock(block, size) != 0 && prepared == 1) {
            std::abort();
        }
        exercise(block, selector);
    }
    std::free(block);
    return 0;
}
