/*
 * Turns controller, mouse and keyboard input into per-pad button words with press and release
 * edges, auto-repeat and durations. Pad 0 takes the controller and mouse buttons, pad 1 the
 * keyboard; both go through updatePad, which compares the new words with those of the previous
 * call, so each reader should run once per frame. kyKeyboardRead has to come before
 * kyKeyboardToPad, which works from the key state it fetched. The gsPad getters read the pad
 * chosen by gsCurrentPad and give 0 while that is not a valid pad.
 */
#include "library/morwell/source/library/ky_pad.h"

#include <cstring>

#include "library/morwell/source/library/ky_config.h"
#include "library/morwell/source/library/ky_testhooks.h"
#include "platform/input/input.h"

KY_PAD kyPad[KY_PAD_COUNT];
int32_t gsCurrentPad = -1;

const uint16_t kyPadDefaultMap[16] = {0x0004, 0x0008, 0x0002, 0x0001, 0x0010, 0,      0,      0,
                                      0x2000, 0x1000, 0x8000, 0x4000, 0x0020, 0x0800, 0x0200, 0};
// Differs from the default map in entries 0-3 only, so the mouse buttons, which use entries 10 and
// 11, give the same bits with either map.
const uint16_t kyPadAlternativeMap[16] = {0x0002, 0x0001, 0x0008, 0x0004, 0x0010, 0,
                                          0,      0,      0x2000, 0x1000, 0x8000, 0x4000,
                                          0x0020, 0x0800, 0x0200, 0};

namespace {

// The two masks share no bit and together cover all 16, so every bit repeats under exactly one
// timer.
constexpr uint16_t directionBits = 0x000F;
constexpr uint16_t otherBits = 0xFFF0;
// The comparisons are strict: a stick at 16384 gives no direction and 16385 does; a trigger counts
// from 129 on.
constexpr int16_t stickThreshold = 16384;
constexpr uint8_t triggerThreshold = 128;

IDirectInput8A* directInput = nullptr;
IDirectInputDevice8A* keyboard = nullptr;
uint8_t keyState[256];
uint32_t mouseDown = 0;  // bit 0 left, bit 1 right

bool validPad(int pad) { return pad >= 0 && pad < KY_PAD_COUNT; }

// Whether a pad argument (a pad number, or -1 for all) takes in pad i.
bool selects(int pad, int i) { return pad == -1 || pad == i; }

// One repeat group (the direction bits or the other bits): on a new press the
// wait restarts at 30 frames, afterwards the held bits repeat every 5 frames.
void repeatGroup(KY_PAD& pad, int16_t& timer, uint16_t mask) {
    // A new press reports every held bit of the group at once and restarts their common wait. With
    // a press at frame 0, repeats follow at frames 30, 35 and 40; pressing a second direction at
    // frame 10 reports both and moves the next repeat to frame 40.
    bool fresh = ((pad.pressed | pad.stickPressed) & mask) != 0;
    if (fresh) {
        timer = KY_PAD_REPEAT_FIRST;
    } else {
        timer = static_cast<int16_t>(timer - 1);
        if (timer != 0)
            return;
        timer = KY_PAD_REPEAT_NEXT;
    }
    pad.repeat |= pad.held & mask;
    pad.stickRepeat |= pad.stickHeld & mask;
}

// Each entry counts the frames a bit has spent in its present state, up or down. A button released
// after 12 frames held gets previous 12 and starts its released count at 1.
void countDurations(uint32_t* durations, uint32_t* previous, uint16_t changed) {
    for (int bit = 0; bit < 16; ++bit) {
        if ((changed >> bit) & 1u) {
            previous[bit] = durations[bit];
            durations[bit] = 1;
        } else {
            durations[bit]++;
        }
    }
}

// Edges, repeat and (for the controller) durations of one frame's input.
void updatePad(KY_PAD& pad, uint16_t buttons, uint16_t sticks, bool keepDurations) {
    // The comparison needs the old held word, so that is replaced only afterwards. Held 0x0011 and
    // new 0x0012 give changed 0x0003, pressed 0x0002 and released 0x0001.
    uint16_t changed = static_cast<uint16_t>(pad.held ^ buttons);
    pad.pressed = changed & buttons;
    pad.released = changed & static_cast<uint16_t>(~buttons);
    pad.held = buttons;

    uint16_t stickChanged = static_cast<uint16_t>(pad.stickHeld ^ sticks);
    pad.stickPressed = stickChanged & sticks;
    pad.stickReleased = stickChanged & static_cast<uint16_t>(~sticks);
    pad.stickHeld = sticks;

    // The repeat words are cleared once here because both groups add their bits to them; the calls
    // come after the edges, which repeatGroup reads.
    pad.repeat = 0;
    pad.stickRepeat = 0;
    repeatGroup(pad, pad.dirRepeatTimer, directionBits);
    repeatGroup(pad, pad.buttonRepeatTimer, otherBits);

    if (keepDurations) {
        countDurations(pad.durations, pad.prevDurations, changed);
        countDurations(pad.stickDurations, pad.prevStickDurations, stickChanged);
    }
}

// Works on the axes stored in the pad, so they must be updated first. A diagonal sets two bits.
uint16_t stickDirections(const KY_PAD& pad) {
    uint16_t sticks = 0;
    if (pad.leftY > stickThreshold)
        sticks |= KY_STICK_L_UP;
    if (pad.leftY < -stickThreshold)
        sticks |= KY_STICK_L_DOWN;
    if (pad.leftX < -stickThreshold)
        sticks |= KY_STICK_L_LEFT;
    if (pad.leftX > stickThreshold)
        sticks |= KY_STICK_L_RIGHT;
    if (pad.rightX < -stickThreshold)
        sticks |= KY_STICK_R_LEFT;
    if (pad.rightX > stickThreshold)
        sticks |= KY_STICK_R_RIGHT;
    if (pad.rightY < -stickThreshold)
        sticks |= KY_STICK_R_DOWN;
    if (pad.rightY > stickThreshold)
        sticks |= KY_STICK_R_UP;
    return sticks;
}

const KY_PAD* currentPad() { return validPad(gsCurrentPad) ? &kyPad[gsCurrentPad] : nullptr; }

}  // namespace

void kyPadInit() {
    std::memset(static_cast<void*>(kyPad), 0, sizeof(kyPad));
    for (KY_PAD& pad : kyPad) {
        // These fields need values other than the zero fill: vibration starts enabled and the map
        // is never left null.
        pad.vibrationEnabled = 1;
        pad.map = kyPadDefaultMap;
    }
    mouseDown = 0;
    kyTestHooksInit();
}

void kyPadExit() { kyTestHooksExit(); }

void kyPadSetMap(int pad, const uint16_t* map) {
    if (map == nullptr)
        map = kyPadDefaultMap;
    else if (map == KY_PAD_MAP_ALTERNATIVE)
        map = kyPadAlternativeMap;
    for (int i = 0; i < KY_PAD_COUNT; ++i)
        if (selects(pad, i))
            kyPad[i].map = map;
}

void kyPadSetEnabled(int pad, int flag) {
    for (int i = 0; i < KY_PAD_COUNT; ++i) {
        if (!selects(pad, i))
            continue;
        if (flag == 0)
            kyPad[i].flags |= KY_PAD_FLAG_DISABLED;
        else
            kyPad[i].flags &= ~KY_PAD_FLAG_DISABLED;
    }
}

void kyPadReadXInput() {
    KY_PAD& pad = kyPad[0];
    XINPUT_STATE state = {};
    // The state is read for a disabled pad too, so the connected flag stays current.
    if (XInputGetState(0, &state) == ERROR_SUCCESS)
        pad.flags |= KY_PAD_FLAG_CONNECTED;
    else
        pad.flags &= ~KY_PAD_FLAG_CONNECTED;

    uint16_t buttons = 0;
    if ((pad.flags & KY_PAD_FLAG_CONNECTED) != 0 && (pad.flags & KY_PAD_FLAG_DISABLED) == 0) {
        const XINPUT_GAMEPAD& gamepad = state.Gamepad;
        // The mask drops bits 10 and 11 of the device word; trigger bits are added below from the
        // analog values.
        buttons = static_cast<uint16_t>((gamepad.wButtons & 0xF3FF) | pad.mouseButtons);
        pad.leftX = gamepad.sThumbLX;
        pad.leftY = gamepad.sThumbLY;
        pad.rightX = gamepad.sThumbRX;
        pad.rightY = gamepad.sThumbRY;
        pad.leftTrigger = gamepad.bLeftTrigger;
        pad.rightTrigger = gamepad.bRightTrigger;
        if (gamepad.bLeftTrigger > triggerThreshold)
            buttons |= KY_PAD_LTRIGGER;
        if (gamepad.bRightTrigger > triggerThreshold)
            buttons |= KY_PAD_RTRIGGER;
    } else {
        // With the axes zeroed and the word empty, updatePad reports releases for what was held,
        // except for bits the test word supplies.
        pad.leftX = pad.leftY = pad.rightX = pad.rightY = 0;
        pad.leftTrigger = pad.rightTrigger = 0;
    }
    buttons |= kyTestPadWord(0);
    updatePad(pad, buttons, stickDirections(pad), true);
}

void kyPadVibrate(int pad, uint16_t left, uint16_t right) {
    if (kyConfig == nullptr || kyConfig->vibration == 0)
        return;
    XINPUT_VIBRATION vibration = {left, right};
    for (int i = 0; i < KY_PAD_COUNT; ++i)
        if (selects(pad, i) && kyPad[i].vibrationEnabled != 0)
            XInputSetState(static_cast<DWORD>(i), &vibration);
}

void kyPadSetVibrationEnabled(int pad, int flag) {
    // The stop has to be sent before the flag is cleared, because kyPadVibrate skips pads whose
    // vibration is off.
    if (flag == 0)
        kyPadVibrate(pad, 0, 0);
    for (int i = 0; i < KY_PAD_COUNT; ++i)
        if (selects(pad, i))
            kyPad[i].vibrationEnabled = static_cast<uint32_t>(flag);
}

void kyKeyboardInit(HINSTANCE instance, HWND window) {
    // Releasing any earlier device first lets this be called again, for instance with another
    // window.
    kyKeyboardExit();
    void* object = nullptr;
    DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &object, nullptr);
    directInput = static_cast<IDirectInput8A*>(object);
    if (directInput == nullptr)
        return;
    directInput->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr);
    // If a step fails, keyboard stays null and kyKeyboardRead does nothing; kyKeyboardExit still
    // releases the interface.
    if (keyboard == nullptr)
        return;
    keyboard->SetDataFormat(&c_dfDIKeyboard);
    keyboard->SetCooperativeLevel(window, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE);
}

void kyKeyboardRead() {
    if (keyboard == nullptr)
        return;
    // A foreground device is lost when its window loses the focus, so it is acquired anew before
    // each read; on a device already acquired this has no effect.
    keyboard->Acquire();
    keyboard->GetDeviceState(sizeof(keyState), keyState);
}

void kyKeyboardToPad() {
    KY_PAD& pad = kyPad[1];
    pad.flags |= KY_PAD_FLAG_CONNECTED;
    // The order must match kyConfig->keys: the key number at index i sets the bit at index i.
    static constexpr uint16_t keyBits[9] = {
        KY_PAD_LEFT, KY_PAD_RIGHT, KY_PAD_UP, KY_PAD_DOWN,  KY_PAD_A,
        KY_PAD_B,    KY_PAD_X,     KY_PAD_Y,  KY_PAD_START,
    };
    uint16_t buttons = 0;
    if (kyConfig != nullptr)
        for (int i = 0; i < 9; ++i) {
            uint32_t code = kyConfig->keys[i];
            // Only key numbers 0-255 exist in the key state.
            if (code < sizeof(keyState) && (keyState[code] & 0x80) != 0)
                buttons |= keyBits[i];
        }
    buttons |= kyTestPadWord(1);
    // This pad has no stick input and its durations are not counted.
    updatePad(pad, buttons, 0, false);
}

void kyKeyboardExit() {
    if (keyboard != nullptr) {
        keyboard->Unacquire();
        keyboard->Release();
        keyboard = nullptr;
    }
    if (directInput != nullptr) {
        directInput->Release();
        directInput = nullptr;
    }
    // Clearing the state keeps keys that were down from staying held after the device is gone.
    std::memset(keyState, 0, sizeof(keyState));
}

const uint8_t* kyKeyboardGetState() { return keyState; }

int kyPadMouseButton(int button, int down) {
    if (button != 0 && button != 1)
        return 0;
    KY_PAD& pad = kyPad[0];
    const uint16_t* map = pad.map != nullptr ? pad.map : kyPadDefaultMap;
    uint16_t bit = map[button == 0 ? 11 : 10];
    // The earlier state decides the result: 1 when the first button goes down, -1 when the last
    // comes up, otherwise 0. Left down, right down, left up, right up returns 1, 0, 0, -1.
    uint32_t before = mouseDown;
    if (down != 0) {
        mouseDown |= 1u << button;
        pad.mouseButtons |= bit;
        return before == 0 ? 1 : 0;
    }
    mouseDown &= ~(1u << button);
    pad.mouseButtons &= ~static_cast<uint32_t>(bit);
    return before != 0 && mouseDown == 0 ? -1 : 0;
}

uint16_t gsPadGetHeld() {
    const KY_PAD* pad = currentPad();
    return pad != nullptr ? pad->held : 0;
}

uint16_t gsPadGetPressed() {
    const KY_PAD* pad = currentPad();
    return pad != nullptr ? pad->pressed : 0;
}

uint16_t gsPadGetPressedAny() {
    const KY_PAD* pad = currentPad();
    return pad != nullptr ? static_cast<uint16_t>(pad->pressed | pad->stickPressed) : 0;
}

uint16_t gsPadGetRepeat() {
    const KY_PAD* pad = currentPad();
    return pad != nullptr ? static_cast<uint16_t>(pad->repeat | pad->stickRepeat) : 0;
}

uint16_t gsPadGetLeftTrigger() {
    const KY_PAD* pad = currentPad();
    return pad != nullptr ? pad->leftTrigger : 0;
}

uint16_t gsPadGetRightTrigger() {
    const KY_PAD* pad = currentPad();
    return pad != nullptr ? pad->rightTrigger : 0;
}

int gsPadFindPressed(uint16_t mask) {
    // The lowest pad number wins when several match. Stick presses are not considered, and
    // gsCurrentPad is left unchanged.
    for (int i = 0; i < KY_PAD_COUNT; ++i)
        if ((kyPad[i].pressed & mask) != 0)
            return i;
    return -1;
}
