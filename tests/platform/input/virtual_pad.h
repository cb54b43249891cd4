// A virtual SDL game controller for tests: its buttons and axes are set by the
// test and its rumble requests are recorded.
#pragma once

#include <SDL.h>

#include <cstdint>

// SDL keeps this object's address as the device's userdata and rumble() writes through it, so the
// pad has to stay alive and must not be moved or copied elsewhere while it is attached.
struct VirtualPad {
    int deviceIndex = -1;
    SDL_Joystick* joystick = nullptr;
    int rumbleCalls = 0;
    uint16_t low = 0;
    uint16_t high = 0;

    static int SDLCALL rumble(void* user, Uint16 lowFrequency, Uint16 highFrequency) {
        auto* pad = static_cast<VirtualPad*>(user);
        pad->rumbleCalls++;
        pad->low = lowFrequency;
        pad->high = highFrequency;
        // Zero tells SDL that the rumble request succeeded.
        return 0;
    }

    // Attaches the controller; false when SDL cannot make virtual devices.
    bool attach() {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            return false;
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        // One bit per axis: SDL's six controller axes give (1 << 6) - 1 = 0x3F, the six lowest
        // bits set. The button mask above is built the same way.
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = "test pad";
        desc.userdata = this;
        desc.Rumble = rumble;
        deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
        if (deviceIndex < 0)
            return false;
        joystick = SDL_JoystickOpen(deviceIndex);
        if (joystick == nullptr)
            return false;
        // Has to follow the open, because clear() sets the state through the joystick handle.
        clear();
        return true;
    }

    void detach() {
        // A second call, or one before attach(), ends here.
        if (joystick == nullptr)
            return;
        // The id is read while the handle is still open. Device indices can shift as other
        // controllers come and go, so the loop below finds the device by this id and not by
        // deviceIndex.
        SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
        SDL_GameControllerUpdate();
    }

    void button(SDL_GameControllerButton which, bool down) {
        // SDL applies virtual state at its next joystick update, so a test must update or pump
        // events before it reads the change.
        SDL_JoystickSetVirtualButton(joystick, which, down ? 1 : 0);
    }
    void axis(SDL_GameControllerAxis which, int16_t value) {
        SDL_JoystickSetVirtualAxis(joystick, which, value);
    }
    void clear() {
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
            button(static_cast<SDL_GameControllerButton>(b), false);
        // Zero centres a stick, but in the raw range -32768..32767 it would leave a trigger half
        // pressed, so both triggers are set again below.
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
            axis(static_cast<SDL_GameControllerAxis>(a), 0);
        // Triggers rest at the bottom of their range.
        axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    }
};
