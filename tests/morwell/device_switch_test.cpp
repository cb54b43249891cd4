// The window/full-screen switch on a real window (null device, under Xvfb):
// the window becomes a borderless pop-up with the nearest display mode and
// comes back to its place and size; without a mode of the format nothing
// changes.
#include <gtest/gtest.h>

#include <SDL.h>

#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_rtarget.h"
#include "platform/d3d9/d3d9_layer.h"
#include "platform/win32/win32_sdl.h"
#include "tests/morwell/test_canvas.h"

namespace {

// Passed both to AdjustWindowRectEx and to CreateWindowExA: the frame size worked out for one
// style fits only a window created with that same style.
constexpr DWORD kStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;

class DeviceSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        // A window class stays registered for the whole process and a second registration of the
        // name fails, so later tests skip it. The flag is set only after success.
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = DefWindowProcA;
            wc.lpszClassName = "DEVICE_SWITCH";
            ASSERT_NE(RegisterClassExA(&wc), 0) << "needs a display (run under Xvfb)";
            registered = true;
        }
        // Starts as the wanted client area and is grown by the caption and borders. Left and top
        // may turn negative, so the outer size is taken as differences.
        RECT frame = {0, 0, 640, 360};
        AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
        window =
            CreateWindowExA(0, "DEVICE_SWITCH", "switch", kStyle, 100, 50, frame.right - frame.left,
                            frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
        d3d9SetBackend(D3D9_BACKEND_NULL);
        kyCanvas = kyTestCanvas(640, 360, window);
        kyDeviceOpen(&kyCanvas, 0);
        ASSERT_NE(kyDeviceGet(), nullptr);
    }
    // Also runs when an assertion in SetUp failed, hence the null checks. The back buffer target
    // goes before the device, and the window they were opened on goes last.
    void TearDown() override {
        if (kyDeviceGet() != nullptr) {
            d3d9AcquireContext(kyDeviceGet());
            kyDeviceLost();
            kyRenderTargetDestroy(&kyBackBufferTarget);
        }
        kyDeviceRelease();
        if (window != nullptr)
            DestroyWindow(window);
    }

    HWND window = nullptr;
};

TEST_F(DeviceSwitch, FullScreenAndBackRestoresTheWindow) {
    RECT before, client;
    ASSERT_TRUE(GetWindowRect(window, &before));
    SDL_Window* sdl = win32SdlWindow(window);
    ASSERT_NE(sdl, nullptr);

    ASSERT_EQ(kyDeviceGoFullscreen(1), S_OK);
    // The pointer is kept and read again after the switch back, so the later checks rely on it
    // showing the current parameters.
    const D3DPRESENT_PARAMETERS* p = kyDeviceGetParams();
    EXPECT_FALSE(p->Windowed);
    EXPECT_EQ(p->PresentationInterval, D3DPRESENT_INTERVAL_ONE);
    EXPECT_EQ(kyCanvas.vsyncPacing, 1);
    // The mode nearest the 640 x 360 window among the display's modes.
    D3DDISPLAYMODE mode;
    // The expected size comes from the same search instead of fixed numbers, because the modes
    // depend on the display the test runs on.
    ASSERT_EQ(kyDeviceFindMode(kyDeviceGetDirect3D(), &mode, 640, 360, 60, D3DFMT_A8R8G8B8), 1);
    EXPECT_EQ(p->BackBufferWidth, mode.Width);
    EXPECT_EQ(p->BackBufferHeight, mode.Height);
    EXPECT_NE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS, 0u);

    ASSERT_EQ(kyDeviceLeaveFullscreen(), S_OK);
    EXPECT_TRUE(kyDeviceIsWindowed());
    EXPECT_EQ(p->BackBufferWidth, 640u);
    EXPECT_EQ(p->BackBufferHeight, 360u);
    EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS, 0u);
    EXPECT_TRUE(IsWindowVisible(window));
    RECT after;
    ASSERT_TRUE(GetWindowRect(window, &after));
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 360);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
}

TEST_F(DeviceSwitch, NoModeOfTheFormatChangesNothing) {
    // Asks for a 16-bit format that the display is expected not to offer, so the switch must fail
    // before it touches the window style.
    kyDeviceSetFullscreenMode(640, 360, D3DFMT_R5G6B5, 60, 1);
    EXPECT_EQ(kyDeviceGoFullscreen(1), E_FAIL);
    EXPECT_TRUE(kyDeviceIsWindowed());
    EXPECT_EQ(SDL_GetWindowFlags(win32SdlWindow(window)) & SDL_WINDOW_BORDERLESS, 0u);
}

TEST(CursorCount, ShowsWhileTheCountIsNotNegative) {
    // ShowCursor returns the count after the change, so taking 1 off gives the count before the
    // call. From 0, the calls return 1, 0, -1 and 0, which leaves the count as it was found.
    const int start = ShowCursor(TRUE) - 1;
    EXPECT_EQ(ShowCursor(FALSE), start);
    EXPECT_EQ(ShowCursor(FALSE), start - 1);
    EXPECT_EQ(ShowCursor(TRUE), start);
}

}  // namespace
