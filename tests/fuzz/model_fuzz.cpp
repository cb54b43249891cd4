// Model chunk files on arbitrary bytes: the preparation must refuse or
// relocate without touching anything outside the file, and what it accepts
// must then measure, walk and evaluate inside it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "library/morwell/source/library/ky_model.h"
#include "library/zu/zu_motion.h"
#include "library/zu/zu_node.h"
#include "library/zu/zu_objbuf.h"
#include "library/zu/zu_object.h"
#include "tests/fuzz/fuzz_copy.h"

// Each input is parsed in place in its own exact-size copy, and nothing more happens unless
// kyModelParse returns 1. The accepted file then goes through three stages: texture names, node
// matrices with and without motions, and the last node alone. Caps of 64 names, 4096 nodes and 4
// motions keep one input's cost bounded whatever counts it claims.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* file = reinterpret_cast<uint8_t*>(fuzzCopy(data, size));
    ZUS_OBJECT* object = nullptr;
    KY_TEXLIST_DESC* description = nullptr;
    if (kyModelParse(&object, &description, file, size) == 1) {
        // A second preparation finds the file relocated and changes nothing.
        kyModelParse(&object, &description, file, size);
        for (uint32_t i = 0; description != nullptr && i < description->count && i < 64; ++i) {
            const char* name = description->entries.get()[i].name.get();
            // A name that ends inside the file can't be longer than it; strlen running off the
            // block is itself reported by AddressSanitizer.
            if (name != nullptr && std::strlen(name) > size) {
                std::abort();
            }
        }
        // The count comes from the input and sizes the buffers below, so it is limited before
        // anything is allocated.
        if (object != nullptr && object->nodeCount < 4096) {
            zuCalcObjectSize(object, 0);
            // The extra element keeps each buffer non-empty when the node count is 0.
            std::vector<ZUS_MATRIX> palette(object->nodeCount + 1), storage(32);
            std::vector<uint32_t> words(object->nodeCount + 1);
            std::vector<ZUS_NODE_TRANSFORM> pose(object->nodeCount + 1);
            ZUS_MATRIX_STACK stack;
            zuInitMatrixStack(&stack, storage.data(), 32);
            zuCalcObjectMatrices(palette.data(), words.data(), object, nullptr, &stack, 0);
            for (int n = 0; n < 4; ++n) {
                ZUS_MOTION* motion = kyModelFindMotion(file, size, "QZMO", n);
                if (motion == nullptr) {
                    break;
                }
                // Before the start, on it, between two whole frames, and far past any ordinary
                // end.
                for (float frame : {-3.0f, 0.0f, 7.5f, 1.0e6f}) {
                    zuCalcNodeTransforms(pose.data(), object, motion, frame);
                    zuCalcObjectMatricesMotion(palette.data(), words.data(), object, motion, frame,
                                               nullptr, &stack, 0);
                    zuCalcNodeHideFlags(words.data(), object->nodeCount, motion, frame);
                }
            }
            ZUS_MATRIX single;
            zuCalcNodeMatrix(&single, object, object->nodeCount - 1, nullptr);
            // The motion loop leaves its last pose here, or none was computed, so the pose is set
            // afresh before the single-node call reads it.
            zuInitNodeTransforms(pose.data(), object);
            zuCalcNodeMatrixFromTransforms(&single, object, object->nodeCount - 1, pose.data(),
                                           nullptr);
        }
    }
    std::free(file);
    return 0;
}
