// Shared between the window layer's own sources only.
#pragma once

#include <SDL.h>

#include "platform/win32/windows.h"

// Virtual key of an SDL scan code: the generic code (VK_SHIFT for either
// Shift) and the side-specific one (VK_LSHIFT); 0 when the key has none.
struct Win32KeyCodes {
    BYTE generic;
    BYTE side;
    bool extended;
};
Win32KeyCodes win32KeyFromScancode(SDL_Scancode scancode);

// Applies a key or mouse-button message taken from the queue to the keyboard state.
void win32KeyStateApply(BYTE generic, BYTE side, bool down);

// Around a message box: a process forked meanwhile is the box's, and a
// termination request ends it.
void win32BoxBegin();
void win32BoxEnd();
