// Object resources over a null device: the library's device, the framework
// heap, draw lists and requests, the file system over a data root of its
// own, the object system's records zeroed and the drawing environment set.
#pragma once

#include <cstring>

#include "game/include/gm_obj_sys.h"
#include "game/system/object/gm_obj_draw.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_heap.h"
#include "tests/morwell/model_load_fixture.h"

class ObjResTest : public KyModelLoadFixture {
protected:
    ObjResTest() : KyModelLoadFixture("objres", 16 << 20, 0x40000) {}
    void SetUp() override {
        KyModelLoadFixture::SetUp();
        if (HasFatalFailure())
            return;
        std::memset(&gmObjSys, 0, sizeof(gmObjSys));
        gmObjSys.frameStep = 4096;
        gmObjSys.modelOptA = 0x10000;
        gmObjSys.modelOptB = 2;
        objDrawEnvInit();
        allocs_ = kyHeapGetAllocCount();
    }
    // Heap blocks taken since the set-up, once every deferred free has run.
    int heapBlocksHeld() const {
        kyDrawFreeAllNow();
        return kyHeapGetAllocCount() - allocs_;
    }

    int allocs_ = 0;
};
