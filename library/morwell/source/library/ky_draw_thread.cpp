// The draw thread: one pass per frame under the device lock, from the list
// acquire to the present.
#include <atomic>

#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_drawtask.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "library/morwell/source/library/ky_testhooks.h"
#include "library/morwell/source/library/ky_thread.h"
#include "library/zu/zu_device.h"
#include "library/zu/zu_light.h"
#include "library/zu/zu_print.h"
#include "platform/d3d9/d3d9_layer.h"

namespace {

std::atomic<KY_TIMER*> frameTimer{nullptr};
uint8_t clearColor[4] = {0, 0, 0, 255};
int sceneBegun = 0;

// The context hand-over: the main thread asks for the device, and the draw
// thread gives the context up at the end of a pass (or at once when it is
// waiting for the lock).
std::atomic<int> deviceWanted{0};
std::atomic<bool> drawHoldsContext{false};
int takeDepth = 0;          // nesting of kyDrawTakeDevice on the main thread
bool mainAcquired = false;  // the outermost take made the context current

D3DCOLOR toDeviceColor(const uint8_t* rgba) {
    return (static_cast<D3DCOLOR>(rgba[3]) << 24) | (static_cast<D3DCOLOR>(rgba[0]) << 16) |
           (static_cast<D3DCOLOR>(rgba[1]) << 8) | static_cast<D3DCOLOR>(rgba[2]);
}

void drawAcquire(IDirect3DDevice9* device) {
    if (device != nullptr && !d3d9HoldsContext(device)) {
        d3d9AcquireContext(device);
    }
    drawHoldsContext.store(device != nullptr);
}

void drawRelease(IDirect3DDevice9* device) {
    if (drawHoldsContext.load()) {
        if (device != nullptr && d3d9HoldsContext(device)) {
            d3d9ReleaseContext(device);
        }
        drawHoldsContext.store(false);
    }
}

// The stop event resets when it is polled, so a stop seen once stays seen.
struct StopWatch {
    KY_THREAD* thread;
    bool seen = false;
    bool requested() {
        if (!seen && kyThreadIsStopRequested(thread)) {
            seen = true;
        }
        return seen;
    }
};

// The start-up device work (the context, the lights, the screen target) runs
// under the device lock and the hand-over, as a pass does: a main thread that
// takes the device meanwhile waits for it, or is waited for. A stop request
// seen first skips it.
void drawStartUp(StopWatch& stop, CRITICAL_SECTION* deviceLock) {
    while (!stop.requested()) {
        if (deviceWanted.load() || !kyLockTryEnter(deviceLock)) {
            Sleep(1);  // as the passes wait: without spinning
            continue;
        }
        IDirect3DDevice9* device = zuGetDevice();
        drawAcquire(device);
        zuResetLights();
        const D3DFORMAT formats[1] = {D3DFMT_A8R8G8B8};
        kyRenderTargetCreate(&kyScreenTarget, 1280, 720, 1, formats, D3DFMT_D24S8, 0x4031);
        if (deviceWanted.load()) {
            drawRelease(device);
        }
        kyLockLeave(deviceLock);
        return;
    }
}

}  // namespace

void kyDrawSetFrameEvent(KY_TIMER* timer) { frameTimer.store(timer); }

void kyDrawSetClearColor(const uint8_t* rgba) {
    for (int i = 0; i < 4; ++i)
        clearColor[i] = rgba[i];
}

int kyDrawBeginScene(KY_RENDER_TARGET* set, DWORD clearFlags, const uint8_t* color, float depth,
                     DWORD stencil) {
    kyDrawResetPrintGrid(kyCanvas.canvasWidth, kyCanvas.canvasHeight);
    if (color == nullptr) {
        color = clearColor;
    }
    // A set that is not current ends the scene, is bound and comes back here
    // to be cleared and to begin the scene.
    kyRenderTargetSelect(set, clearFlags, color, depth, stencil);
    if (sceneBegun) {
        return 1;
    }
    IDirect3DDevice9* device = zuGetDevice();
    if (device == nullptr) {
        return 0;
    }
    if (clearFlags != 0) {
        device->Clear(0, nullptr, clearFlags, toDeviceColor(color), depth, stencil);
    }
    if (device->BeginScene() < 0) {
        return 0;
    }
    sceneBegun = 1;
    return 1;
}

void kyDrawEndScene() {
    if (!sceneBegun) {
        return;
    }
    if (IDirect3DDevice9* device = zuGetDevice()) {
        device->EndScene();
    }
    sceneBegun = 0;
}

void kyDrawPresent() {
    if (!kyCanvas.vsyncPacing) {
        if (KY_TIMER* timer = kyDrawGetTimer()) {
            kyTimerWait(timer);
        }
    }
    if (IDirect3DDevice9* device = zuGetDevice()) {
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    if (KY_TIMER* timer = frameTimer.load()) {
        kyTimerSignal(timer);
        kyTimerSetPeriod(timer, kyFramePeriod(kyFrameGetSpeedFactor()));
    }
}

DWORD gsDrawThreadMain(KY_THREAD* thread) {
    kyThreadNop(thread);
    clearColor[0] = 0;
    clearColor[1] = 0;
    clearColor[2] = 0;
    clearColor[3] = 255;

    StopWatch stop{thread};
    CRITICAL_SECTION* deviceLock = kyDeviceGetLock();
    drawStartUp(stop, deviceLock);
    while (!stop.requested()) {
        // The main thread is taking the device: give the context up and wait,
        // without touching the device, until it is handed back. The pass only
        // tries the lock; while it is held the thread sleeps in 1 ms steps
        // instead of spinning, and still sees a stop request.
        if (deviceWanted.load()) {
            drawRelease(zuGetDevice());
            Sleep(1);
            continue;
        }
        if (!kyLockTryEnter(deviceLock)) {
            Sleep(1);
            continue;
        }
        IDirect3DDevice9* device = zuGetDevice();
        drawAcquire(device);

        const int slot = kyDrawListAcquire();
        if (slot == -1) {
            if (kyDrawBeginScene(nullptr, 3, clearColor, 1.0f, 0)) {
                kyDrawEndScene();
            }
        } else {
            kyRenderStateReset();
            kyDrawFrameReset();
            if (kyDrawBeginScene(&kyScreenTarget, 3, clearColor, 1.0f, 0)) {
                kyDrawRunLayer(KY_LAYER_CALLBACK, 0, 0);
                kyDrawRunTasks();
                kyDrawScreenToBackBuffer(nullptr, 0);
                kyDrawRunLayer(KY_LAYER_OVERLAY_FIRST, 0, 0);
                kyDrawRunLayer(KY_LAYER_OVERLAY, 0, 0);
                // The device lock stays held; a stop request ends the wait as well.
                while (kyWindowIsInactive() == 1 && !stop.requested()) {
                    Sleep(1);
                }
                zuFlushPrint();
                kyDrawEndScene();
                kyTestScreenshotCheck();
            }
            kyDrawReqRunAll();
            kyDrawListMarkDrawn(slot);
        }
        kyDrawPresent();

        if (deviceWanted.load()) {
            drawRelease(device);
        }
        kyLockLeave(deviceLock);
    }
    drawRelease(zuGetDevice());
    kyThreadExit();
    return 0;
}

void kyDrawTakeDevice() {
    deviceWanted.fetch_add(1);
    kyLockEnter(kyDeviceGetLock());
    if (takeDepth++ > 0) {
        return;
    }
    // The draw thread may have left its last pass just before the request.
    while (drawHoldsContext.load()) {
        Sleep(0);
    }
    IDirect3DDevice9* device = zuGetDevice();
    mainAcquired = device != nullptr && !d3d9HoldsContext(device);
    if (mainAcquired) {
        d3d9AcquireContext(device);
    }
}

void kyDrawGiveDevice() {
    if (--takeDepth == 0) {
        IDirect3DDevice9* device = zuGetDevice();
        if (mainAcquired && device != nullptr && d3d9HoldsContext(device)) {
            d3d9ReleaseContext(device);
        }
        mainAcquired = false;
    }
    deviceWanted.fetch_sub(1);
    kyLockLeave(kyDeviceGetLock());
}
