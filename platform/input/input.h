// DirectInput 8 keyboard and XInput controllers over SDL2.
#pragma once

#include "platform/win32/windows.h"

#define DI_OK S_OK
#define DIERR_INVALIDPARAM (static_cast<HRESULT>(0x80070057u))
#define DIERR_NOTACQUIRED (static_cast<HRESULT>(0x8007000Cu))
#define DIERR_INPUTLOST (static_cast<HRESULT>(0x8007001Eu))
#define DIERR_OTHERAPPHASPRIO (static_cast<HRESULT>(0x80070005u))
#define DIERR_DEVICENOTREG (static_cast<HRESULT>(0x80040154u))
#define DIERR_NOINTERFACE (static_cast<HRESULT>(0x80004002u))

#define DIRECTINPUT_VERSION 0x0800

#define DISCL_EXCLUSIVE 0x00000001u
#define DISCL_NONEXCLUSIVE 0x00000002u
#define DISCL_FOREGROUND 0x00000004u
#define DISCL_BACKGROUND 0x00000008u
#define DISCL_NOWINKEY 0x00000010u

// Interface and device identifiers.
struct DIGUID {
    DWORD data1;
    WORD data2;
    WORD data3;
    BYTE data4[8];
};
typedef const DIGUID& REFDIGUID;
extern const DIGUID IID_IDirectInput8A;
extern const DIGUID GUID_SysKeyboard;

// Only the keyboard format exists; the record just names it.
struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwDataSize;
};
extern const DIDATAFORMAT c_dfDIKeyboard;

// DirectInput key numbers (set-1 scan codes; extended keys are 0x80 | code).
#define DIK_ESCAPE 0x01
#define DIK_RETURN 0x1C
#define DIK_LCONTROL 0x1D
#define DIK_A 0x1E
#define DIK_S 0x1F
#define DIK_LSHIFT 0x2A
#define DIK_Z 0x2C
#define DIK_X 0x2D
#define DIK_SPACE 0x39
#define DIK_NUMPADENTER 0x9C
#define DIK_RCONTROL 0x9D
#define DIK_UP 0xC8
#define DIK_LEFT 0xCB
#define DIK_RIGHT 0xCD
#define DIK_DOWN 0xD0

// The keyboard device. Its state is 256 bytes by key number, bit 7 = down.
// A foreground device reads keys only while a window of the program has the
// keyboard focus; without it the state reads all zero and the device must be
// acquired again.
struct IDirectInputDevice8A {
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
    virtual DWORD Release() = 0;

protected:
    virtual ~IDirectInputDevice8A() = default;
};
typedef IDirectInputDevice8A* LPDIRECTINPUTDEVICE8A;

struct IDirectInput8A {
    virtual HRESULT CreateDevice(REFDIGUID guid, LPDIRECTINPUTDEVICE8A* device, void* outer) = 0;
    virtual DWORD Release() = 0;

protected:
    virtual ~IDirectInput8A() = default;
};
typedef IDirectInput8A* LPDIRECTINPUT8A;

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFDIGUID iid, LPVOID* out,
                           void* outer);

// XInput controllers 0-3 (SDL game controllers, in the order they appeared).
#define XUSER_MAX_COUNT 4

#define XINPUT_GAMEPAD_DPAD_UP 0x0001
#define XINPUT_GAMEPAD_DPAD_DOWN 0x0002
#define XINPUT_GAMEPAD_DPAD_LEFT 0x0004
#define XINPUT_GAMEPAD_DPAD_RIGHT 0x0008
#define XINPUT_GAMEPAD_START 0x0010
#define XINPUT_GAMEPAD_BACK 0x0020
#define XINPUT_GAMEPAD_LEFT_THUMB 0x0040
#define XINPUT_GAMEPAD_RIGHT_THUMB 0x0080
#define XINPUT_GAMEPAD_LEFT_SHOULDER 0x0100
#define XINPUT_GAMEPAD_RIGHT_SHOULDER 0x0200
#define XINPUT_GAMEPAD_A 0x1000
#define XINPUT_GAMEPAD_B 0x2000
#define XINPUT_GAMEPAD_X 0x4000
#define XINPUT_GAMEPAD_Y 0x8000

#define ERROR_DEVICE_NOT_CONNECTED 1167u
#define ERROR_BAD_ARGUMENTS 160u

typedef struct _XINPUT_GAMEPAD {
    WORD wButtons;
    BYTE bLeftTrigger;
    BYTE bRightTrigger;
    SHORT sThumbLX;  // +X right
    SHORT sThumbLY;  // +Y up
    SHORT sThumbRX;
    SHORT sThumbRY;
} XINPUT_GAMEPAD;

typedef struct _XINPUT_STATE {
    DWORD dwPacketNumber;  // changes whenever the state does
    XINPUT_GAMEPAD Gamepad;
} XINPUT_STATE;

typedef struct _XINPUT_VIBRATION {
    WORD wLeftMotorSpeed;
    WORD wRightMotorSpeed;
} XINPUT_VIBRATION;

// ERROR_SUCCESS, or ERROR_DEVICE_NOT_CONNECTED when no controller has that index.
// Each call also picks up controllers plugged in or pulled since the last one.
DWORD XInputGetState(DWORD userIndex, XINPUT_STATE* state);
// Motors run at the given speeds until the next call changes them (the layer
// renews the controller's rumble, which lapses after a minute, on later calls).
DWORD XInputSetState(DWORD userIndex, XINPUT_VIBRATION* vibration);

// The key number of an SDL scancode (0 for keys without one).
BYTE inputKeyFromScancode(int scancode);

// Test seam: where the keyboard reads SDL's key state and keyboard focus.
// Null restores SDL_GetKeyboardState and SDL_GetKeyboardFocus.
struct INPUT_KEYBOARD_SOURCE {
    const uint8_t* (*state)(int* count);  // by SDL scancode
    bool (*hasFocus)();
};
void inputSetKeyboardSource(const INPUT_KEYBOARD_SOURCE* source);
