// The drawn frame of a pixel test on the GL device: the recorded list
// swapped in and played as the draw thread plays it (the callback layer,
// then the draw tasks) over black; gives the back buffer's pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "tests/morwell/rtarget_gl_device.h"

namespace gltest {

inline std::vector<uint32_t> playRecordedFrame() {
    kyDrawListSwap();
    kyDrawListAcquire();
    const uint8_t black[4] = {0, 0, 0, 255};
    if (kyDrawBeginScene(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, black, 1.0f, 0) != 1)
        return {};
    kyDrawRunLayer(KY_LAYER_CALLBACK, 0, 0);
    kyDrawRunTasks();
    kyDrawEndScene();
    return readSurface(kyBackBufferTarget.colorSurfaces[0]);
}

}  // namespace gltest
