// The canvas record start-up fills for a window of the given client size: the
// 1280 x 720 virtual screen, 60 Hz, A8R8G8B8 buffers with D24S8 depth.
#pragma once

#include "library/morwell/source/library/ky_app.h"
#include "platform/d3d9/d3d9.h"

inline KY_CANVAS kyTestCanvas(int width, int height, HWND window) {
    KY_CANVAS c{};
    c.canvasWidth = 1280.0f;
    c.canvasHeight = 720.0f;
    c.windowWidth = static_cast<float>(width);
    c.windowHeight = static_cast<float>(height);
    c.wide = c.windowWidth / c.windowHeight > 1.5f ? 1 : 0;
    c.refreshRate = 60.0f;
    c.window = window;
    c.backBufferFormat = D3DFMT_A8R8G8B8;
    c.depthStencilFormat = D3DFMT_D24S8;
    c.fullScreenFormat = D3DFMT_A8R8G8B8;
    return c;
}
