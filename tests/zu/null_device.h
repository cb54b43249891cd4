// A small windowed device on the null backend with the graphics library set
// up on it, for tests that record what is created and released.
#pragma once

#include <gtest/gtest.h>

#include "tests/zu/null_device_make.h"

// Fails the calling test when the device cannot be made.
inline void testOpenNullDevice(TestNullDevice* dev) { ASSERT_EQ(testMakeNullDevice(dev), D3D_OK); }
