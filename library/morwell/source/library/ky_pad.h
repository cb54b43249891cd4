// Pads: four records filled once per frame from the first game controller
// (pad 0) or the keyboard (pad 1), their accessors and vibration.
#pragma once

#include <cstdint>

#include "platform/win32/windows.h"

// Button bits, the controller layout.
#define KY_PAD_UP 0x0001
#define KY_PAD_DOWN 0x0002
#define KY_PAD_LEFT 0x0004
#define KY_PAD_RIGHT 0x0008
#define KY_PAD_START 0x0010
#define KY_PAD_BACK 0x0020
#define KY_PAD_LTHUMB 0x0040
#define KY_PAD_RTHUMB 0x0080
#define KY_PAD_LSHOULDER 0x0100
#define KY_PAD_RSHOULDER 0x0200
#define KY_PAD_LTRIGGER 0x0400
#define KY_PAD_RTRIGGER 0x0800
#define KY_PAD_A 0x1000
#define KY_PAD_B 0x2000
#define KY_PAD_X 0x4000
#define KY_PAD_Y 0x8000

// Stick direction bits.
#define KY_STICK_L_UP 0x0001
#define KY_STICK_L_DOWN 0x0002
#define KY_STICK_L_LEFT 0x0004
#define KY_STICK_L_RIGHT 0x0008
#define KY_STICK_R_DOWN 0x1000
#define KY_STICK_R_RIGHT 0x2000
#define KY_STICK_R_LEFT 0x4000
#define KY_STICK_R_UP 0x8000

#define KY_PAD_FLAG_CONNECTED 0x1u
#define KY_PAD_FLAG_DISABLED 0x2u

#define KY_PAD_COUNT 4
#define KY_PAD_REPEAT_FIRST 30
#define KY_PAD_REPEAT_NEXT 5

struct KY_PAD {
    uint32_t flags;
    uint32_t mouseButtons;
    const uint16_t* map;  // 16 button bits; entries 10 and 11 are the right and left mouse buttons
    uint16_t held;
    uint16_t pressed;
    uint16_t released;
    uint16_t repeat;
    int16_t dirRepeatTimer;
    int16_t buttonRepeatTimer;
    uint32_t durations[16];
    uint32_t prevDurations[16];
    int16_t leftX, leftY, rightX, rightY;
    uint16_t leftTrigger, rightTrigger;
    uint16_t stickHeld;
    uint16_t stickPressed;
    uint16_t stickReleased;
    uint16_t stickRepeat;
    uint32_t stickDurations[16];
    uint32_t prevStickDurations[16];
    uint32_t vibrationEnabled;
};

extern KY_PAD kyPad[KY_PAD_COUNT];
extern const uint16_t kyPadDefaultMap[16];
extern const uint16_t kyPadAlternativeMap[16];

// The current pad (-1 until the title screen picks one).
extern int32_t gsCurrentPad;

void kyPadInit();
void kyPadExit();
// map: null selects the default table, the value 1 the alternative table.
void kyPadSetMap(int pad, const uint16_t* map);
#define KY_PAD_MAP_ALTERNATIVE (reinterpret_cast<const uint16_t*>(static_cast<uintptr_t>(1)))
void kyPadSetEnabled(int pad, int flag);
void kyPadReadXInput();
void kyPadVibrate(int pad, uint16_t left, uint16_t right);
void kyPadSetVibrationEnabled(int pad, int flag);

void kyKeyboardInit(HINSTANCE instance, HWND window);
void kyKeyboardRead();
void kyKeyboardToPad();
void kyKeyboardExit();
// The keyboard state of the last kyKeyboardRead (256 bytes, bit 7 = down).
const uint8_t* kyKeyboardGetState();

// Mouse buttons of pad 0, from the window procedure: button 0 left, 1 right;
// down 1 pressed, 0 released. Returns 1 when this is the first button down (the
// window procedure then captures the mouse, SetCapture), -1 when the last button
// was released (ReleaseCapture), else 0.
int kyPadMouseButton(int button, int down);

uint16_t gsPadGetHeld();
uint16_t gsPadGetPressed();
uint16_t gsPadGetPressedAny();
uint16_t gsPadGetRepeat();
uint16_t gsPadGetLeftTrigger();
uint16_t gsPadGetRightTrigger();
int gsPadFindPressed(uint16_t mask);
