// Object resources over a null device: the library's device, the framework
// heap, draw lists and requests, the file system over a data root of its
// own, the object system's records zeroed and the drawing environment set.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "game/include/gm_obj_sys.h"
#include "game/system/gm_obj_draw.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "tests/zu/device_null/device_null_fixture.h"

class ObjResTest : public ZuNullDevice {
protected:
    void SetUp() override {
        ZuNullDevice::SetUp();
        ASSERT_EQ(zuInitDevice(device, &params, 4, 4), 0);
        kyHeapInit(16 << 20);
        kyDrawInit(0x40000, 0x40000, 0x40000);
        kyDrawListInit(0);
        previous_ = std::filesystem::current_path();
        root_ = std::filesystem::temp_directory_path() / ("objres_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        std::filesystem::current_path(root_);
        kyFileInit(0, nullptr, 0, 0, 16, 16, 4, 0);
        std::memset(&gmObjSys, 0, sizeof(gmObjSys));
        gmObjSys.frameStep = 4096;
        gmObjSys.modelOptA = 0x10000;
        gmObjSys.modelOptB = 2;
        objDrawEnvInit();
        allocs_ = kyHeapGetAllocCount();
    }
    void TearDown() override {
        kyFileExit();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(root_);
        kyDrawListTerm();
        kyDrawTerm();
        kyHeapDestroy();
        zuReleaseDeviceObjects();
        ZuNullDevice::TearDown();
    }
    // One game frame's swap and one drawn frame's requests.
    static void frame() {
        kyDrawListSwap();
        kyDrawListAcquire();
        kyDrawReqRunAll();
    }
    // Heap blocks taken since the set-up, once every deferred free has run.
    int heapBlocksHeld() const {
        kyDrawFreeAllNow();
        return kyHeapGetAllocCount() - allocs_;
    }

    std::filesystem::path previous_, root_;
    int allocs_ = 0;
};
