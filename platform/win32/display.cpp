// The current display mode, from SDL's first display.
#include <SDL.h>

#include "platform/win32/windows.h"

BOOL EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNumber, DEVMODEA* mode) {
    if (mode == nullptr || deviceName != nullptr || modeNumber != ENUM_CURRENT_SETTINGS)
        return FALSE;
    mode->dmSize = sizeof(DEVMODEA);
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode->dmBitsPerPel = 0;
    mode->dmPelsWidth = 0;
    mode->dmPelsHeight = 0;
    mode->dmDisplayFrequency = 0;
    SDL_DisplayMode current;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetCurrentDisplayMode(0, &current) != 0)
        return TRUE;
    mode->dmBitsPerPel = SDL_BITSPERPIXEL(current.format);
    mode->dmPelsWidth = static_cast<DWORD>(current.w);
    mode->dmPelsHeight = static_cast<DWORD>(current.h);
    mode->dmDisplayFrequency =
        current.refresh_rate > 0 ? static_cast<DWORD>(current.refresh_rate) : 0;
    return TRUE;
}
