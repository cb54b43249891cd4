// The device on a window made by the window layer: CreateDevice finds the
// SDL window behind the HWND and fills the back-buffer size from it.
#include <gtest/gtest.h>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_layer.h"
#include "platform/win32/windows.h"

namespace {
LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // All messages get default handling, since the test needs a window and no behaviour from it.
    return DefWindowProcA(window, message, w, l);
}
}  // namespace

TEST(D3d9OnWindow, CreateDeviceOnACreatedWindow) {
    WNDCLASSEXA wc{};
    // Windows rejects a class whose cbSize is not the size of the structure.
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.lpszClassName = "d3d9 test";
    RegisterClassExA(&wc);
    HWND window = CreateWindowExA(0, "d3d9 test", "d3d9", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    d3d9SetWindowResolver(nullptr);
    d3d9SetBackend(D3D9_BACKEND_GL);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    // Value initialisation leaves the back-buffer size at 0 x 0, so the sizes checked after
    // CreateDevice can only have been filled in by that call.
    D3DPRESENT_PARAMETERS p{};
    p.Windowed = TRUE;
    p.hDeviceWindow = window;
    // The Clear below includes D3DCLEAR_ZBUFFER, which needs a depth buffer to be attached.
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0x44, &p, &device), D3D_OK);
    EXPECT_GT(p.BackBufferWidth, 0u);
    EXPECT_GT(p.BackBufferHeight, 0u);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1.0f, 0),
              D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Teardown runs in reverse of creation, and the window goes last because the device presents
    // to it.
    device->Release();
    d3d->Release();
    DestroyWindow(window);
}
