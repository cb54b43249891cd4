// Effect data on arbitrary bytes: the bounded resolver must refuse or
// resolve without touching anything outside the member, and whatever it
// resolves must play (instances made, updated, drawn, collected) without
// reading outside it either.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "library/morwell/source/library/ky_effect.h"
#include "library/morwell/source/library/ky_particle.h"
#include "platform/crt/crt.h"
#include "tests/fuzz/fuzz_copy.h"

namespace {
bool inside(const void* p, const char* block, size_t size) {
    const char* c = static_cast<const char*>(p);
    return p == nullptr || (c >= block && c < block + size);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The tag is set so that most inputs reach the tree.
    char* block = fuzzCopy(data, size);
    if (size >= 4) {
        std::memcpy(block + 1, "KYE", 3);
    }
    // Resolved now, or sound as it stands when it claims to be resolved.
    if (kyEffectDataRelocateInBlock(block, size) >= 0 && size >= 4 &&
        kyEffectDataIsResolved(block)) {
        for (int id = 0; id < 4; ++id) {
            if (!inside(kyEffectFindNode(block, id), block, size)) {
                std::abort();
            }
        }
        static bool ready = false;
        if (!ready) {
            kyEffectInit();
            ZUS_MATRIX view;
            kyEffectSetViewMatrix(zuMakeUnitMatrix(&view));
            ready = true;
        }
        srand(1);
        if (KY_EFFECT* effect = kyEffectCreate(block, 0, 0)) {
            for (int frame = 0; frame < 20; ++frame) {
                kyEffectUpdate(effect);
                kyEffectDraw(effect, nullptr, 0);
                if (frame == 10) {
                    kyEffectStop(effect);
                }
            }
            kyEffectKill(effect);
            kyEffectCollect();
        }
        if (kyEffectPoolUsed(0) != 0 || kyEffectPoolUsed(2) != 0 || kyEffectPoolUsed(3) != 0) {
            std::abort();
        }
    }
    std::free(block);
    return 0;
}
