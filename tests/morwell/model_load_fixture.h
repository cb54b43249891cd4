// A null device with the library set up, the framework heap, draw lists and
// requests, and the file system over a data root of its own: what model and
// texture loads through draw-thread requests need.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/zu/zu_device.h"
#include "tests/zu/device_null/device_null_fixture.h"

class KyModelLoadFixture : public ZuNullDevice {
protected:
    // rootName names the data root; the heap and each draw buffer get the sizes given.
    KyModelLoadFixture(const char* rootName, size_t heapBytes, uint32_t drawBytes)
        : rootName_(rootName), heapBytes_(heapBytes), drawBytes_(drawBytes) {}

    void SetUp() override {
        ZuNullDevice::SetUp();
        ASSERT_EQ(zuInitDevice(device, &params, 4, 4), 0);
        kyHeapInit(heapBytes_);
        kyDrawInit(drawBytes_, drawBytes_, drawBytes_);
        kyDrawListInit(0);
        previous_ = std::filesystem::current_path();
        root_ = std::filesystem::temp_directory_path() /
                (std::string(rootName_) + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        std::filesystem::current_path(root_);
        kyFileInit(0, nullptr, 0, 0, 16, 16, 4, 0);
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

    std::filesystem::path previous_, root_;

private:
    const char* rootName_;
    size_t heapBytes_;
    uint32_t drawBytes_;
};
