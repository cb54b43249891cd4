// Virtual keys, the keyboard state of the messages taken so far, and the
// characters of a US layout.
#include <cstring>

#include "platform/win32/window_internal.h"

namespace {
BYTE keyState[256];
}

Win32KeyCodes win32KeyFromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        return {static_cast<BYTE>('A' + (sc - SDL_SCANCODE_A)), 0, false};
    }
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) {
        return {static_cast<BYTE>('1' + (sc - SDL_SCANCODE_1)), 0, false};
    }
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) {
        return {static_cast<BYTE>(VK_F1 + (sc - SDL_SCANCODE_F1)), 0, false};
    }
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) {
        return {static_cast<BYTE>(VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1)), 0, false};
    }
    switch (sc) {
        case SDL_SCANCODE_0: return {'0', 0, false};
        case SDL_SCANCODE_RETURN: return {VK_RETURN, 0, false};
        case SDL_SCANCODE_KP_ENTER: return {VK_RETURN, 0, true};
        case SDL_SCANCODE_ESCAPE: return {VK_ESCAPE, 0, false};
        case SDL_SCANCODE_BACKSPACE: return {VK_BACK, 0, false};
        case SDL_SCANCODE_TAB: return {VK_TAB, 0, false};
        case SDL_SCANCODE_SPACE: return {VK_SPACE, 0, false};
        case SDL_SCANCODE_MINUS: return {VK_OEM_MINUS, 0, false};
        case SDL_SCANCODE_EQUALS: return {VK_OEM_PLUS, 0, false};
        case SDL_SCANCODE_LEFTBRACKET: return {VK_OEM_4, 0, false};
        case SDL_SCANCODE_RIGHTBRACKET: return {VK_OEM_6, 0, false};
        case SDL_SCANCODE_BACKSLASH: return {VK_OEM_5, 0, false};
        case SDL_SCANCODE_SEMICOLON: return {VK_OEM_1, 0, false};
        case SDL_SCANCODE_APOSTROPHE: return {VK_OEM_7, 0, false};
        case SDL_SCANCODE_GRAVE: return {VK_OEM_3, 0, false};
        case SDL_SCANCODE_COMMA: return {VK_OEM_COMMA, 0, false};
        case SDL_SCANCODE_PERIOD: return {VK_OEM_PERIOD, 0, false};
        case SDL_SCANCODE_SLASH: return {VK_OEM_2, 0, false};
        case SDL_SCANCODE_CAPSLOCK: return {VK_CAPITAL, 0, false};
        case SDL_SCANCODE_PRINTSCREEN: return {VK_SNAPSHOT, 0, true};
        case SDL_SCANCODE_SCROLLLOCK: return {VK_SCROLL, 0, false};
        case SDL_SCANCODE_PAUSE: return {VK_PAUSE, 0, false};
        case SDL_SCANCODE_INSERT: return {VK_INSERT, 0, true};
        case SDL_SCANCODE_HOME: return {VK_HOME, 0, true};
        case SDL_SCANCODE_PAGEUP: return {VK_PRIOR, 0, true};
        case SDL_SCANCODE_DELETE: return {VK_DELETE, 0, true};
        case SDL_SCANCODE_END: return {VK_END, 0, true};
        case SDL_SCANCODE_PAGEDOWN: return {VK_NEXT, 0, true};
        case SDL_SCANCODE_RIGHT: return {VK_RIGHT, 0, true};
        case SDL_SCANCODE_LEFT: return {VK_LEFT, 0, true};
        case SDL_SCANCODE_DOWN: return {VK_DOWN, 0, true};
        case SDL_SCANCODE_UP: return {VK_UP, 0, true};
        case SDL_SCANCODE_NUMLOCKCLEAR: return {VK_NUMLOCK, 0, true};
        case SDL_SCANCODE_KP_DIVIDE: return {VK_DIVIDE, 0, true};
        case SDL_SCANCODE_KP_MULTIPLY: return {VK_MULTIPLY, 0, false};
        case SDL_SCANCODE_KP_MINUS: return {VK_SUBTRACT, 0, false};
        case SDL_SCANCODE_KP_PLUS: return {VK_ADD, 0, false};
        case SDL_SCANCODE_KP_0: return {VK_NUMPAD0, 0, false};
        case SDL_SCANCODE_KP_PERIOD: return {VK_DECIMAL, 0, false};
        case SDL_SCANCODE_APPLICATION: return {VK_APPS, 0, true};
        case SDL_SCANCODE_LCTRL: return {VK_CONTROL, VK_LCONTROL, false};
        case SDL_SCANCODE_RCTRL: return {VK_CONTROL, VK_RCONTROL, true};
        case SDL_SCANCODE_LSHIFT: return {VK_SHIFT, VK_LSHIFT, false};
        case SDL_SCANCODE_RSHIFT: return {VK_SHIFT, VK_RSHIFT, false};
        case SDL_SCANCODE_LALT: return {VK_MENU, VK_LMENU, false};
        case SDL_SCANCODE_RALT: return {VK_MENU, VK_RMENU, true};
        case SDL_SCANCODE_LGUI: return {VK_LWIN, 0, true};
        case SDL_SCANCODE_RGUI: return {VK_RWIN, 0, true};
        default: return {0, 0, false};
    }
}

void win32KeyStateApply(BYTE generic, BYTE side, bool down) {
    if (down) {
        // Bit 0 toggles on each press (Caps Lock and Num Lock read it).
        if ((keyState[generic] & 0x80) == 0) {
            keyState[generic] ^= 0x01;
        }
        keyState[generic] |= 0x80;
        if (side != 0)
            keyState[side] |= 0x80;
    } else {
        if (side != 0)
            keyState[side] &= static_cast<BYTE>(~0x80);
        // The generic modifier stays down while the other side's key is held.
        const bool otherSideDown =
            (generic == VK_SHIFT && ((keyState[VK_LSHIFT] | keyState[VK_RSHIFT]) & 0x80)) ||
            (generic == VK_CONTROL && ((keyState[VK_LCONTROL] | keyState[VK_RCONTROL]) & 0x80)) ||
            (generic == VK_MENU && ((keyState[VK_LMENU] | keyState[VK_RMENU]) & 0x80));
        if (!otherSideDown)
            keyState[generic] &= static_cast<BYTE>(~0x80);
    }
}

BOOL GetKeyboardState(BYTE* out) {
    if (out == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memcpy(out, keyState, sizeof(keyState));
    return TRUE;
}

int ToAscii(UINT vk, UINT scanCode, const BYTE* state, WORD* out, UINT) {
    if (state == nullptr || out == nullptr || (scanCode & 0x8000) != 0) {
        return 0;
    }
    const bool shift = (state[VK_SHIFT] & 0x80) != 0;
    const bool ctrl = (state[VK_CONTROL] & 0x80) != 0;
    const bool caps = (state[VK_CAPITAL] & 0x01) != 0;
    int ch = 0;
    if (vk >= 'A' && vk <= 'Z') {
        ch = ctrl ? static_cast<int>(vk - 'A' + 1)
                  : static_cast<int>((shift != caps) ? vk : vk + ('a' - 'A'));
    } else if (vk >= '0' && vk <= '9') {
        if (!ctrl)
            ch = shift ? ")!@#$%^&*("[vk - '0'] : static_cast<int>(vk);
    } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
        ch = static_cast<int>('0' + (vk - VK_NUMPAD0));
    } else {
        struct Pair {
            UINT vk;
            char plain, shifted;
        };
        static constexpr Pair table[] = {
            {VK_SPACE, ' ', ' '},     {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},
            {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'},
            {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
            {VK_OEM_5, '\\', '|'},    {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
            {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},       {VK_SUBTRACT, '-', '-'},
            {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'},
        };
        switch (vk) {
            case VK_RETURN: ch = ctrl ? 10 : 13; break;
            case VK_BACK: ch = ctrl ? 127 : 8; break;
            case VK_TAB: ch = ctrl ? 0 : 9; break;
            case VK_ESCAPE: ch = 27; break;
            default:
                for (const Pair& p : table) {
                    if (p.vk == vk) {
                        ch = (ctrl && vk != VK_SPACE) ? 0 : (shift ? p.shifted : p.plain);
                        break;
                    }
                }
        }
    }
    if (ch == 0) {
        return 0;
    }
    *out = static_cast<WORD>(ch);
    return 1;
}
