// Window placement, style changes and the cursor over SDL.
#include <SDL.h>

#include <atomic>

#include "platform/win32/win32_sdl.h"
#include "platform/win32/windows.h"

namespace {
// Starts at 0, which counts as shown; two hides take it to -2, so two shows must follow.
std::atomic<int> cursorCount{0};
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags) {
    SDL_Window* sdl = IsWindow(window) ? win32SdlWindow(window) : nullptr;
    if (sdl == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The frame the window's style adds around its client area.
    RECT frame = {0, 0, 0, 0};
    // SDL places and sizes the client area, while x, y, cx and cy describe the outer window. With
    // a frame of {-8, -31, 8, 8}, x 100 becomes 108 and cx 816 becomes 800.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE, 0);
    if ((flags & SWP_NOMOVE) == 0) {
        SDL_SetWindowPosition(sdl, x - frame.left, y - frame.top);
    }
    if ((flags & SWP_NOSIZE) == 0) {
        const int width = cx - (frame.right - frame.left);
        const int height = cy - (frame.bottom - frame.top);
        // A request no larger than the frame keeps the old size, and the call still returns TRUE.
        if (width > 0 && height > 0)
            SDL_SetWindowSize(sdl, width, height);
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(window, SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(window, SW_HIDE);
    return TRUE;
}

int ShowCursor(BOOL show) {
    const int count = show ? ++cursorCount : --cursorCount;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return count;
}
