// Inside the platform layers only: the SDL window behind a window handle,
// so that the device layer can create its GL context on it.
#pragma once

#include "platform/win32/windows.h"

struct SDL_Window;

SDL_Window* win32SdlWindow(HWND window);
