// XInput controllers over SDL game controllers, picked up as they are plugged in.
#include <SDL.h>

#include "platform/input/input.h"

namespace {

struct Slot {
    SDL_GameController* controller;
    SDL_JoystickID id;
    XINPUT_GAMEPAD last;
    DWORD packet;
    WORD leftMotor;
    WORD rightMotor;
    Uint64 rumbleIssued;  // SDL ticks of the last rumble request
};

Slot slots[XUSER_MAX_COUNT];
bool subsystemOpened = false;

// SDL ends a rumble after at most this long; XInput motors run until changed.
constexpr Uint32 rumbleLength = 0xFFFF;
constexpr Uint64 rumbleRefresh = 30000;

void clearSlots() {
    for (Slot& slot : slots)
        slot = Slot{};
}

bool ensureSubsystem() {
    if (subsystemOpened && SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        // Someone shut SDL down: the handles are gone with it.
        clearSlots();
        subsystemOpened = false;
    }
    if (!subsystemOpened) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            return false;
        subsystemOpened = true;
    }
    return true;
}

// Asking again with the same speeds moves the rumble's end further out.
void issueRumble(Slot& slot) {
    bool on = slot.leftMotor != 0 || slot.rightMotor != 0;
    SDL_GameControllerRumble(slot.controller, slot.leftMotor, slot.rightMotor,
                             on ? rumbleLength : 0);
    slot.rumbleIssued = SDL_GetTicks64();
}

bool knownController(SDL_JoystickID id) {
    for (const Slot& slot : slots)
        if (slot.controller != nullptr && slot.id == id)
            return true;
    return false;
}

// Drops pulled controllers, takes new ones into free slots and keeps motors running.
void refresh() {
    SDL_GameControllerUpdate();
    for (Slot& slot : slots) {
        if (slot.controller != nullptr && !SDL_GameControllerGetAttached(slot.controller)) {
            SDL_GameControllerClose(slot.controller);
            slot = Slot{};
        }
    }
    int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (!SDL_IsGameController(index))
            continue;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        if (id < 0 || knownController(id))
            continue;
        Slot* free = nullptr;
        for (Slot& slot : slots)
            if (slot.controller == nullptr) {
                free = &slot;
                break;
            }
        if (free == nullptr)
            break;
        SDL_GameController* controller = SDL_GameControllerOpen(index);
        if (controller == nullptr)
            continue;
        *free = Slot{};
        free->controller = controller;
        free->id = id;
    }
    Uint64 now = SDL_GetTicks64();
    for (Slot& slot : slots)
        if (slot.controller != nullptr && (slot.leftMotor != 0 || slot.rightMotor != 0) &&
            now - slot.rumbleIssued >= rumbleRefresh)
            issueRumble(slot);
}

SHORT stickX(SDL_GameController* controller, SDL_GameControllerAxis axis) {
    return static_cast<SHORT>(SDL_GameControllerGetAxis(controller, axis));
}

// SDL's Y axes grow downwards, XInput's upwards.
SHORT stickY(SDL_GameController* controller, SDL_GameControllerAxis axis) {
    int value = SDL_GameControllerGetAxis(controller, axis);
    return static_cast<SHORT>(value == -32768 ? 32767 : -value);
}

BYTE trigger(SDL_GameController* controller, SDL_GameControllerAxis axis) {
    int value = SDL_GameControllerGetAxis(controller, axis);
    if (value <= 0)
        return 0;
    return static_cast<BYTE>((value * 255 + 16383) / 32767);
}

WORD buttons(SDL_GameController* controller) {
    static constexpr struct {
        SDL_GameControllerButton button;
        WORD bit;
    } map[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
        {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
        {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
        {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
        {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
        {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
    };
    WORD result = 0;
    for (const auto& entry : map)
        if (SDL_GameControllerGetButton(controller, entry.button))
            result |= entry.bit;
    return result;
}

bool samePad(const XINPUT_GAMEPAD& a, const XINPUT_GAMEPAD& b) {
    return a.wButtons == b.wButtons && a.bLeftTrigger == b.bLeftTrigger &&
           a.bRightTrigger == b.bRightTrigger && a.sThumbLX == b.sThumbLX &&
           a.sThumbLY == b.sThumbLY && a.sThumbRX == b.sThumbRX && a.sThumbRY == b.sThumbRY;
}

// The slot of controller userIndex after taking in plugs and pulls; null when
// no controller has that index.
Slot* connectedSlot(DWORD userIndex) {
    if (!ensureSubsystem())
        return nullptr;
    refresh();
    Slot& slot = slots[userIndex];
    return slot.controller != nullptr ? &slot : nullptr;
}

}  // namespace

DWORD XInputGetState(DWORD userIndex, XINPUT_STATE* state) {
    if (userIndex >= XUSER_MAX_COUNT || state == nullptr)
        return ERROR_BAD_ARGUMENTS;
    Slot* slot = connectedSlot(userIndex);
    if (slot == nullptr)
        return ERROR_DEVICE_NOT_CONNECTED;
    XINPUT_GAMEPAD pad{};
    pad.wButtons = buttons(slot->controller);
    pad.bLeftTrigger = trigger(slot->controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    pad.bRightTrigger = trigger(slot->controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    pad.sThumbLX = stickX(slot->controller, SDL_CONTROLLER_AXIS_LEFTX);
    pad.sThumbLY = stickY(slot->controller, SDL_CONTROLLER_AXIS_LEFTY);
    pad.sThumbRX = stickX(slot->controller, SDL_CONTROLLER_AXIS_RIGHTX);
    pad.sThumbRY = stickY(slot->controller, SDL_CONTROLLER_AXIS_RIGHTY);
    if (!samePad(pad, slot->last))
        slot->packet++;
    slot->last = pad;
    state->dwPacketNumber = slot->packet;
    state->Gamepad = pad;
    return ERROR_SUCCESS;
}

DWORD XInputSetState(DWORD userIndex, XINPUT_VIBRATION* vibration) {
    if (userIndex >= XUSER_MAX_COUNT || vibration == nullptr)
        return ERROR_BAD_ARGUMENTS;
    Slot* slot = connectedSlot(userIndex);
    if (slot == nullptr)
        return ERROR_DEVICE_NOT_CONNECTED;
    slot->leftMotor = vibration->wLeftMotorSpeed;
    slot->rightMotor = vibration->wRightMotorSpeed;
    issueRumble(*slot);
    return ERROR_SUCCESS;
}
