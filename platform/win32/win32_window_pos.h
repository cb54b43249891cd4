// Window placement, style changes and the cursor (the device code's switches
// between a window and full screen use them).
#pragma once

#define HWND_TOP (reinterpret_cast<HWND>(static_cast<intptr_t>(0)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-2)))

#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u

// GWL_STYLE only: the SDL window follows the style (a pop-up without caption
// is borderless, WS_THICKFRAME makes it resizable, WS_VISIBLE shows it).
// Returns the previous style, 0 for another index or a dead window;
// GetWindowLongA reports the new one.
LONG SetWindowLongA(HWND window, int index, LONG value);
// x, y, cx, cy give the window rectangle (frame included), as GetWindowRect
// returns it; the z-order argument is accepted and not used.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// The display counter: the cursor shows while it is 0 or more; returns the new count.
int ShowCursor(BOOL show);
