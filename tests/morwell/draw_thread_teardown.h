// What a test that ran the draw thread takes down once the thread has
// stopped: the screen set with its scene, the frame event and its timer, the
// draw lists.
#pragma once

#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "library/morwell/source/library/ky_thread.h"
#include "platform/d3d9/d3d9_layer.h"

// Asks the draw thread to stop, waits for it (2 s at most), joins and
// releases it; the thread id is cleared.
inline void kyTestStopDrawThread(KY_THREAD* thread) {
    kyThreadRequestStop(thread);
    for (int i = 0; i < 200 && !kyThreadIsFinished(thread); ++i)
        Sleep(10);
    kyThreadJoin(thread);
    kyThreadRelease(thread);
    kyDrawThreadId.store(0);
}

inline void kyTestDrawThreadTeardown(KY_TIMER* frameTimer) {
    d3d9AcquireContext(kyDeviceGet());
    kyRenderTargetSelect(nullptr, 0, nullptr, 1.0f, 0);
    kyDrawEndScene();
    kyRenderTargetDestroy(&kyScreenTarget);
    d3d9ReleaseContext(kyDeviceGet());
    kyDrawSetFrameEvent(nullptr);
    kyTimerDestroy(frameTimer);
    kyDrawListTerm();
    kyDrawTerm();
}
