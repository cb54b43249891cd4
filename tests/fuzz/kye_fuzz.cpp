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

namespace {
bool inside(const void* p, const char* block, size_t size) {
    const char* c = static_cast<const char*>(p);
    return p == nullptr || (c >= block && c < block + size);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Loaded members sit at 64-byte boundaries; the copy is exactly as long
    // as the input so that the sanitizer sees any stray access. The tag is
    // set so that most inputs reach the tree.
    char* block = static_cast<char*>(std::aligned_alloc(64, size ? (size + 63) / 64 * 64 : 64));
    std::memcpy(block, data, size);
    if (size >= 4) {
        std::memcpy(block + 1, "KYE", 3);
    }
    if (kyEffectDataRelocateInBlock(block, size) == 1) {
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
