/*
 * Checks the input layer through its public DirectInput and XInput calls. Most keyboard tests swap
 * the layer's key source for functions over fakeState and fakeFocus, so a test sets a key or the
 * focus and sees it in the next GetDeviceState. A device goes through creation, data format,
 * cooperative level and Acquire before it can be read. The pad tests attach a virtual SDL
 * controller, change its buttons and axes, and compare what XInputGetState reports. The key source
 * and the controller belong to the whole process, so the tests that replace or attach them undo it
 * at the end.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/input/virtual_pad.h"

namespace {

// Keyboard state and focus the tests set.
uint8_t fakeState[SDL_NUM_SCANCODES];
// Globals, because the source is made of plain function pointers that carry no context.
bool fakeFocus = true;
const uint8_t* fakeStateRead(int* count) {
    *count = SDL_NUM_SCANCODES;
    // Hands out the array itself, so a later write to fakeState shows at the next read without
    // setting the source again.
    return fakeState;
}
bool fakeHasFocus() { return fakeFocus; }
// The layer is given this object's address, so it needs static lifetime.
const INPUT_KEYBOARD_SOURCE fakeSource = {fakeStateRead, fakeHasFocus};

// Leaves each test with a keyboard device that is configured but not yet acquired; tests call
// Acquire themselves because several check what happens around it.
struct KeyboardTest : ::testing::Test {
    IDirectInput8A* input = nullptr;
    IDirectInputDevice8A* device = nullptr;
    BYTE keys[256];

    void SetUp() override {
        // The globals keep what the previous test left, so keys and focus are reset before the
        // device exists.
        std::memset(fakeState, 0, sizeof(fakeState));
        fakeFocus = true;
        inputSetKeyboardSource(&fakeSource);
        void* object = nullptr;
        ASSERT_EQ(
            DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &object, nullptr),
            DI_OK);
        input = static_cast<IDirectInput8A*>(object);
        ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &device, nullptr), DI_OK);
        ASSERT_EQ(device->SetDataFormat(&c_dfDIKeyboard), DI_OK);
        // DISCL_FOREGROUND ties the device to the focus, which is what makes fakeFocus matter.
        ASSERT_EQ(device->SetCooperativeLevel(nullptr, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE),
                  DI_OK);
    }
    void TearDown() override {
        // TearDown also runs when an ASSERT in SetUp stopped early, so either pointer may still be
        // null.
        if (device)
            device->Release();
        if (input)
            input->Release();
        // Null puts the layer's own source back, which KeyboardSdl relies on.
        inputSetKeyboardSource(nullptr);
    }
};

TEST(KeyTable, SetOneScanCodesAndExtendedKeys) {
    // Extended keys are their base scan code with bit 0x80 added: Return is 0x1C and keypad Enter
    // 0x9C. A scancode without a key gives 0.
    const struct {
        SDL_Scancode scancode;
        BYTE key;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_A, 0x1E},         {SDL_SCANCODE_S, 0x1F},
        {SDL_SCANCODE_Z, 0x2C},      {SDL_SCANCODE_X, 0x2D},         {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_SPACE, 0x39},  {SDL_SCANCODE_F12, 0x58},       {SDL_SCANCODE_KP_0, 0x52},
        {SDL_SCANCODE_UP, 0xC8},     {SDL_SCANCODE_DOWN, 0xD0},      {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},  {SDL_SCANCODE_KP_ENTER, 0x9C},  {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_RALT, 0xB8},   {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_DELETE, 0xD3},
        {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inputKeyFromScancode(c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
    // Both ends of the range are checked: one below the first scancode and one past the last give
    // 0 as well.
    EXPECT_EQ(inputKeyFromScancode(-1), 0);
    EXPECT_EQ(inputKeyFromScancode(SDL_NUM_SCANCODES), 0);

    // No two keys share a number, apart from the aliases SDL has for one key.
    int owners[256] = {};
    // Counts how many scancodes lead to each key number. Results of 0 mean no key and are not
    // counted.
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
        if (BYTE key = inputKeyFromScancode(s))
            owners[key]++;
    for (int key = 1; key < 256; ++key)
        if (key != 0x2B && key != 0xA0 && key != 0xB7) {
            // A number with no scancode is fine, so the limit is at most one and not exactly one.
            EXPECT_LE(owners[key], 1) << key;
        }
}

// QUARN_TEST_KEYS: commands appended to the file while the keyboard reads
// play one after the other, each held its frames and then let up for one;
// a held real key still reads; a line that is no command is skipped; the
// script plays without the window's focus.
TEST(ScriptedKeys, CommandsAppendedToTheFilePlayInTurn) {
    std::memset(fakeState, 0, sizeof(fakeState));
    fakeFocus = true;
    inputSetKeyboardSource(&fakeSource);
    // The process id keeps runs at the same time from sharing a file.
    const std::string path = "/tmp/quarn_keys_" + std::to_string(getpid()) + ".txt";
    // Creates the file empty, so the first read finds a script without commands.
    std::ofstream(path).close();
    // The variable must be set before the device is created and is removed right after, so devices
    // made by later tests do not pick up a script.
    setenv("QUARN_TEST_KEYS", path.c_str(), 1);
    void* object = nullptr;
    ASSERT_EQ(
        DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &object, nullptr),
        DI_OK);
    auto* input = static_cast<IDirectInput8A*>(object);
    IDirectInputDevice8A* device = nullptr;
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &device, nullptr), DI_OK);
    unsetenv("QUARN_TEST_KEYS");
    ASSERT_EQ(device->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE), DI_OK);
    ASSERT_EQ(device->Acquire(), DI_OK);
    BYTE keys[256];
    // What each read shows: 'Z', 'R' (Return), 'S' (the real S key), '-' none.
    auto read = [&] {
        // DI_OK is expected on every read, including those made without focus.
        EXPECT_EQ(device->GetDeviceState(sizeof keys, keys), DI_OK);
        std::string seen;
        // The letters are added in the order Z, R, S, so Return together with the real S key reads
        // "RS".
        if (keys[0x2C])
            seen += 'Z';
        if (keys[0x1C])
            seen += 'R';
        if (keys[0x1F])
            seen += 'S';
        return seen.empty() ? std::string("-") : seen;
    };
    std::vector<std::string> reads;
    reads.push_back(read());
    {
        std::ofstream out(path, std::ios::app);
        // "press Z 2" should give two held reads and one released, and "hop" should take no read
        // at all. The last line has neither its count nor a line end, so it must wait.
        out << "press Z 2\nhop\npress Return 1\npress Z";  // the last line still unended
    }
    // Captured from here because the complaint about "hop" is written while the reads below run.
    testing::internal::CaptureStderr();
    // Reads Z, Z and the release between commands.
    for (int i = 0; i < 3; ++i)
        reads.push_back(read());
    // The real key goes down for the single read in which Return is held, which shows that script
    // and keyboard are merged.
    fakeState[SDL_SCANCODE_S] = 1;
    reads.push_back(read());
    fakeState[SDL_SCANCODE_S] = 0;
    // The first of these is Return's release; the second stays empty because "press Z" is still an
    // unfinished line.
    for (int i = 0; i < 2; ++i)
        reads.push_back(read());
    {
        std::ofstream out(path, std::ios::app);
        // Completes the waiting line to "press Z 1", so the next reads are Z, its release and
        // nothing.
        out << " 1\n";
    }
    for (int i = 0; i < 3; ++i)
        reads.push_back(read());
    // Without the window's focus the script still plays.
    fakeFocus = false;
    {
        std::ofstream out(path, std::ios::app);
        out << "press Return 1\n";
    }
    for (int i = 0; i < 2; ++i)
        reads.push_back(read());
    fakeFocus = true;
    const std::string errors = testing::internal::GetCapturedStderr();
    // Twelve reads in order: 1 before any command, 3 for Z, 1 with S held, 2 idle, 3 after the
    // line is completed and 2 without focus.
    EXPECT_EQ(reads, (std::vector<std::string>{"-", "Z", "Z", "-", "RS", "-", "-", "Z", "-", "-",
                                               "R", "-"}));
    // Comparing the whole text also shows that the complaint came once and that the half-written
    // line caused none.
    EXPECT_EQ(errors, "key script: \"hop\" is not a command; skipped\n");
    device->Release();
    input->Release();
    inputSetKeyboardSource(nullptr);
    std::remove(path.c_str());
}

TEST_F(KeyboardTest, HeldKeysReadWithBitSeven) {
    fakeState[SDL_SCANCODE_Z] = 1;
    fakeState[SDL_SCANCODE_LEFT] = 1;
    ASSERT_EQ(device->Acquire(), DI_OK);
    ASSERT_EQ(device->GetDeviceState(256, keys), DI_OK);
    // All 256 entries are compared, so a stray key fails too. The conditional binds last: either
    // key gives 0x80, the rest 0.
    for (int key = 0; key < 256; ++key)
        EXPECT_EQ(keys[key], key == DIK_Z || key == DIK_LEFT ? 0x80 : 0) << key;
}

TEST_F(KeyboardTest, ForegroundOnlyClearsOnFocusLoss) {
    fakeState[SDL_SCANCODE_X] = 1;
    ASSERT_EQ(device->Acquire(), DI_OK);
    ASSERT_EQ(device->GetDeviceState(256, keys), DI_OK);
    EXPECT_EQ(keys[DIK_X], 0x80);

    fakeFocus = false;
    // Filling the buffer with 0xFF first proves that the failing read cleared it, not that it was
    // zero already.
    std::memset(keys, 0xFF, sizeof(keys));
    // The first read after the loss reports INPUTLOST and drops the acquisition, so the read after
    // the refused Acquire reports NOTACQUIRED.
    EXPECT_EQ(device->GetDeviceState(256, keys), DIERR_INPUTLOST);
    for (BYTE k : keys)
        ASSERT_EQ(k, 0);
    EXPECT_EQ(device->Acquire(), DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(device->GetDeviceState(256, keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keys[DIK_X], 0);

    // Regaining focus is not enough: the device must be acquired again, after which the key still
    // held reads as down.
    fakeFocus = true;
    ASSERT_EQ(device->Acquire(), DI_OK);
    ASSERT_EQ(device->GetDeviceState(256, keys), DI_OK);
    EXPECT_EQ(keys[DIK_X], 0x80);
}

TEST_F(KeyboardTest, RefusesWrongArguments) {
    EXPECT_EQ(device->GetDeviceState(256, keys), DIERR_NOTACQUIRED);  // not acquired yet
    ASSERT_EQ(device->Acquire(), DI_OK);
    // The size must match the 256 bytes of the keyboard format.
    EXPECT_EQ(device->GetDeviceState(128, keys), DIERR_INVALIDPARAM);
    EXPECT_EQ(device->GetDeviceState(256, nullptr), DIERR_INVALIDPARAM);
    IDirectInputDevice8A* other = nullptr;
    // An interface id stands in for a device id the layer does not know.
    EXPECT_EQ(input->CreateDevice(IID_IDirectInput8A, &other, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(other, nullptr);
    // Starts non-null so that the check below proves the failed call wrote null.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, GUID_SysKeyboard, &object, nullptr),
              DIERR_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

TEST(KeyboardSdl, ReadsNothingWithoutAWindowFocus) {
    // The real source: no window of the program has the keyboard focus here.
    void* object = nullptr;
    ASSERT_EQ(
        DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &object, nullptr),
        DI_OK);
    auto* input = static_cast<IDirectInput8A*>(object);
    IDirectInputDevice8A* device = nullptr;
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &device, nullptr), DI_OK);
    device->SetDataFormat(&c_dfDIKeyboard);
    device->SetCooperativeLevel(nullptr, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE);
    // With no focused window the real source refuses a foreground Acquire just as the fake one
    // does with fakeFocus false.
    EXPECT_EQ(device->Acquire(), DIERR_OTHERAPPHASPRIO);
    device->Release();
    input->Release();
}

// Attaches a virtual controller for each test, which then appears as XInput index 0.
struct XInputTest : ::testing::Test {
    VirtualPad pad;
    void SetUp() override {
        // Where SDL cannot make virtual controllers the tests are skipped, not failed.
        if (!pad.attach())
            GTEST_SKIP() << "no virtual controllers: " << SDL_GetError();
    }
    void TearDown() override {
        // The pad is detached first so that the state call sees it gone, and the SDL subsystem is
        // shut down after that.
        pad.detach();
        XINPUT_STATE state;
        XInputGetState(0, &state);  // lets the layer drop the controller
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    XINPUT_STATE read(DWORD index = 0) {
        XINPUT_STATE state;
        // The fill pattern makes a field the call leaves unwritten show up as 0xABAB, not as a
        // believable zero.
        std::memset(&state, 0xAB, sizeof(state));
        EXPECT_EQ(XInputGetState(index, &state), ERROR_SUCCESS);
        return state;
    }
};

TEST_F(XInputTest, ButtonsInTheXInputLayout) {
    const struct {
        SDL_GameControllerButton button;
        WORD bit;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
        {SDL_CONTROLLER_BUTTON_START, 0x0010},
        {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x0040},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0080},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
        {SDL_CONTROLLER_BUTTON_A, 0x1000},
        {SDL_CONTROLLER_BUTTON_B, 0x2000},
        {SDL_CONTROLLER_BUTTON_X, 0x4000},
        {SDL_CONTROLLER_BUTTON_Y, 0x8000},
    };
    for (const auto& c : cases) {
        // Clearing first leaves one button down, so the equality check also catches extra bits.
        pad.clear();
        pad.button(c.button, true);
        EXPECT_EQ(read().Gamepad.wButtons, c.bit) << SDL_GameControllerGetStringForButton(c.button);
    }
    pad.clear();
    EXPECT_EQ(read().Gamepad.wButtons, 0);
}

TEST_F(XInputTest, SticksUpIsPositiveAndTriggersAreBytes) {
    // SDL counts down as positive and XInput counts up, so Y changes sign: 200 becomes -200.
    // Negating -32768 would give 32768, which a SHORT cannot hold, so the result stops at 32767. X
    // passes through unchanged.
    const struct {
        int16_t sdlX, sdlY;
        SHORT x, y;
    } sticks[] = {{0, 0, 0, 0},
                  {32767, -32768, 32767, 32767},
                  {-32768, 32767, -32768, -32767},
                  {100, 200, 100, -200}};
    for (const auto& s : sticks) {
        SCOPED_TRACE(s.sdlX);
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, s.sdlX);
        pad.axis(SDL_CONTROLLER_AXIS_LEFTY, s.sdlY);
        pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, s.sdlX);
        pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, s.sdlY);
        XINPUT_GAMEPAD g = read().Gamepad;
        EXPECT_EQ(g.sThumbLX, s.x);
        EXPECT_EQ(g.sThumbLY, s.y);
        EXPECT_EQ(g.sThumbRX, s.x);
        EXPECT_EQ(g.sThumbRY, s.y);
    }
    // A virtual controller's trigger axis spans the full range; released is its minimum.
    int previous = -1;
    // previous starts at -1, so the first value, 0, already counts as a rise. Each step must then
    // be strictly greater, which shows the range is spread out and not cut at the middle.
    for (int16_t raw : {-32768, -16384, 0, 16384, 32767}) {
        pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, raw);
        pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, raw);
        XINPUT_GAMEPAD g = read().Gamepad;
        EXPECT_EQ(g.bLeftTrigger, g.bRightTrigger);
        EXPECT_GT(g.bLeftTrigger, previous) << raw;
        previous = g.bLeftTrigger;
        if (raw == -32768) {
            EXPECT_EQ(g.bLeftTrigger, 0);
        }
        if (raw == 32767) {
            EXPECT_EQ(g.bLeftTrigger, 255);
        }
    }
}

TEST_F(XInputTest, PacketNumberChangesWithTheState) {
    DWORD first = read().dwPacketNumber;
    // A second read with nothing changed must keep the number, since callers use it to skip
    // unchanged states.
    EXPECT_EQ(read().dwPacketNumber, first);
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_NE(read().dwPacketNumber, first);
}

TEST_F(XInputTest, HotPlugAndNotConnected) {
    XINPUT_STATE state;
    read(0);
    EXPECT_EQ(XInputGetState(1, &state), ERROR_DEVICE_NOT_CONNECTED);
    // Index 1 is a valid but empty slot; 4 is past the four that XInput has, so the error differs.
    EXPECT_EQ(XInputGetState(4, &state), ERROR_BAD_ARGUMENTS);

    // Reading and vibration must both report the loss once the pad is gone.
    pad.detach();
    EXPECT_EQ(XInputGetState(0, &state), ERROR_DEVICE_NOT_CONNECTED);
    XINPUT_VIBRATION vibration = {1, 2};
    EXPECT_EQ(XInputSetState(0, &vibration), ERROR_DEVICE_NOT_CONNECTED);

    // The pad attached again has to return at index 0 and deliver its buttons there.
    ASSERT_TRUE(pad.attach());
    pad.button(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(read(0).Gamepad.wButtons, XINPUT_GAMEPAD_B);
}

TEST_F(XInputTest, VibrationReachesTheMotors) {
    read();
    // Two different values, so swapped motors would be noticed: the left speed goes to the
    // low-frequency motor and the right to the high one, both unscaled.
    XINPUT_VIBRATION vibration = {8192, 65535};
    ASSERT_EQ(XInputSetState(0, &vibration), ERROR_SUCCESS);
    EXPECT_EQ(pad.low, 8192);
    EXPECT_EQ(pad.high, 65535);
    // Zero has to reach the pad as well, or the motors would keep running.
    vibration = {0, 0};
    ASSERT_EQ(XInputSetState(0, &vibration), ERROR_SUCCESS);
    EXPECT_EQ(pad.low, 0);
    EXPECT_EQ(pad.high, 0);
}

}  // namespace
