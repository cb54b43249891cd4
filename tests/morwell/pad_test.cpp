/*
 * Drives the pad layer through simulated input and compares the global kyPad records and the gsPad
 * getters with hand-worked values. Controller input comes from a VirtualPad that SDL sees as a
 * device; keyboard input comes from a fake key array behind an INPUT_KEYBOARD_SOURCE. Nothing
 * reaches a pad record until a read runs: a test changes an input, calls kyPadReadXInput or the
 * keyboard pair in frame(), then looks at held, pressed, released and repeat. Controllers land in
 * pad 0 and the keyboard in pad 1. Pads, configuration and gsCurrentPad are global, so the
 * fixtures rebuild them around each test.
 */
#include "library/morwell/source/library/ky_pad.h"
#include "library/morwell/source/library/ky_testhooks.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "library/morwell/source/library/ky_config.h"
#include "platform/input/input.h"
#include "tests/platform/input/virtual_pad.h"

namespace {

// Indexed by SDL scancode, nonzero meaning down. It outlives a single test, so
// KeyboardPadTest::SetUp and several loops clear it before relying on its contents.
uint8_t fakeKeys[SDL_NUM_SCANCODES];
bool fakeFocus = true;
const uint8_t* fakeStateRead(int* count) {
    *count = SDL_NUM_SCANCODES;
    // Hands out the array itself, so a key written by a test shows at the next keyboard read
    // without installing the source again.
    return fakeKeys;
}
bool fakeHasFocus() { return fakeFocus; }
// The input layer is given this object's address, so it needs static storage;
// KeyboardPadTest::TearDown takes it out again with a null source.
const INPUT_KEYBOARD_SOURCE fakeSource = {fakeStateRead, fakeHasFocus};

// Base fixture: starts from the built-in configuration and freshly initialised pads, with no
// controller attached. Tests that need one call attach(), so the others can check what happens
// without it.
struct PadTest : ::testing::Test {
    VirtualPad pad;
    void SetUp() override {
        kyConfigFree();
        kyConfigUseBuiltIn();
        kyPadInit();
        // -1 means no current pad, for which the gsPad getters return 0. Tests overwrite this
        // global, so it is set again here.
        gsCurrentPad = -1;
    }
    void TearDown() override {
        pad.detach();
        // Has to come after the detach, so that the read finds the controller gone, and before the
        // subsystem it reads from is shut down.
        kyPadReadXInput();  // lets the input layer drop the controller
        // Tests that never bring up the controller subsystem have nothing to shut down, hence the
        // check.
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        kyConfigFree();
    }
    void attach() {
        if (!pad.attach())
            GTEST_SKIP() << "no virtual controllers: " << SDL_GetError();
    }
};

// Frames at which a held input repeats, over `frames` frames.
template <typename Read>
std::vector<int> repeatFrames(int frames, Read read, uint16_t (*word)(const KY_PAD&),
                              const KY_PAD& p) {
    // `p` refers to the live record, and `word` is looked at after `read` has run the frame. Frame
    // 0 is therefore the first read, and a run of 46 frames can report indices 0 to 45.
    std::vector<int> at;
    for (int frame = 0; frame < frames; ++frame) {
        read(frame);
        if (word(p) != 0)
            at.push_back(frame);
    }
    return at;
}

// Checks the state SetUp leaves. The map is compared by address, and a search for all 16 bits
// finds no pad, which gives -1.
TEST_F(PadTest, InitialState) {
    for (const KY_PAD& p : kyPad) {
        EXPECT_EQ(p.vibrationEnabled, 1u);
        EXPECT_EQ(p.map, kyPadDefaultMap);
        EXPECT_EQ(p.flags, 0u);
    }
    EXPECT_EQ(gsCurrentPad, -1);
    EXPECT_EQ(gsPadGetHeld(), 0);
    EXPECT_EQ(gsPadFindPressed(0xFFFF), -1);
}

TEST_F(PadTest, ControllerButtonsEdgesAndDurations) {
    attach();
    // A read with no button down comes first, so the next one sees A go from up to down.
    kyPadReadXInput();
    EXPECT_NE(kyPad[0].flags & KY_PAD_FLAG_CONNECTED, 0u);
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    kyPadReadXInput();
    EXPECT_EQ(kyPad[0].held, KY_PAD_A);
    EXPECT_EQ(kyPad[0].pressed, KY_PAD_A);
    // Entry 12 is the counter belonging to KY_PAD_A. It is already 1 in the frame of the press and
    // 2 one read later.
    EXPECT_EQ(kyPad[0].durations[12], 1u);
    kyPadReadXInput();
    EXPECT_EQ(kyPad[0].pressed, 0);
    EXPECT_EQ(kyPad[0].durations[12], 2u);
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    kyPadReadXInput();
    EXPECT_EQ(kyPad[0].released, KY_PAD_A);
    EXPECT_EQ(kyPad[0].held, 0);
    // A release restarts the counter for the new state, so it shows 1 again, while the finished
    // count of 2 moves to prevDurations.
    EXPECT_EQ(kyPad[0].durations[12], 1u);
    EXPECT_EQ(kyPad[0].prevDurations[12], 2u) << "how long it was held";
}

// A held direction repeats in the frame of the press, 30 frames later and then at intervals of 5:
// 0, 30, 35, 40, 45. The run is 46 frames long so that frame 45 is included.
TEST_F(PadTest, RepeatOnPressThenAfterThirtyThenEveryFive) {
    attach();
    auto hold = [&](int frame) {
        if (frame == 0)
            pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
        kyPadReadXInput();
    };
    // A lambda without captures converts to the function pointer repeatFrames takes. The cast is
    // needed because & yields an int, while the pointer type returns uint16_t.
    auto repeat = [](const KY_PAD& p) { return static_cast<uint16_t>(p.repeat & KY_PAD_LEFT); };
    EXPECT_EQ(repeatFrames(46, hold, repeat, kyPad[0]), (std::vector<int>{0, 30, 35, 40, 45}));
}

// The wait is shared by the directions rather than kept for each. Left alone would repeat at 35,
// but the press of up at 32 gives left a repeat at once and starts a new wait: 32 + 30 = 62, then
// 67.
TEST_F(PadTest, SecondDirectionRestartsTheWait) {
    attach();
    auto hold = [&](int frame) {
        if (frame == 0)
            pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
        if (frame == 32)
            pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
        kyPadReadXInput();
    };
    auto repeat = [](const KY_PAD& p) { return static_cast<uint16_t>(p.repeat & KY_PAD_LEFT); };
    // Left repeats at 0 and 30, then again with up at 32, 62, 67.
    EXPECT_EQ(repeatFrames(68, hold, repeat, kyPad[0]), (std::vector<int>{0, 30, 32, 62, 67}));
}

TEST_F(PadTest, StickDirectionsAboveSixteenThousand) {
    attach();
    // The stick limit is exclusive on both sides: 16384 and -16384 give no bit, 16385 and -16385
    // do. The exact limit is tried on the left X axis; the other axes check which bit each
    // direction gives.
    const struct {
        SDL_GameControllerAxis axis;
        int16_t sdl;
        uint16_t bits;
    } cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 16384, 0},
        {SDL_CONTROLLER_AXIS_LEFTX, 16385, KY_STICK_L_RIGHT},
        {SDL_CONTROLLER_AXIS_LEFTX, -16384, 0},
        {SDL_CONTROLLER_AXIS_LEFTX, -16385, KY_STICK_L_LEFT},
        {SDL_CONTROLLER_AXIS_LEFTY, -16385, KY_STICK_L_UP},  // SDL's Y grows downwards
        {SDL_CONTROLLER_AXIS_LEFTY, 16385, KY_STICK_L_DOWN},
        {SDL_CONTROLLER_AXIS_RIGHTX, 16385, KY_STICK_R_RIGHT},
        {SDL_CONTROLLER_AXIS_RIGHTX, -16385, KY_STICK_R_LEFT},
        {SDL_CONTROLLER_AXIS_RIGHTY, -16385, KY_STICK_R_UP},
        {SDL_CONTROLLER_AXIS_RIGHTY, 16385, KY_STICK_R_DOWN},
    };
    for (const auto& c : cases) {
        // A read with the inputs cleared separates the cases. Otherwise an axis pushed in an
        // earlier case could add its bit, and a direction still held would not count as newly
        // pressed.
        pad.clear();
        kyPadReadXInput();
        pad.axis(c.axis, c.sdl);
        kyPadReadXInput();
        EXPECT_EQ(kyPad[0].stickHeld, c.bits) << c.axis << " " << c.sdl;
        EXPECT_EQ(kyPad[0].stickPressed, c.bits) << c.axis << " " << c.sdl;
    }
    // The getters below work on the current pad, so one has to be chosen. Stick bits stay out of
    // gsPadGetPressed but appear in gsPadGetPressedAny and gsPadGetRepeat.
    gsCurrentPad = 0;
    pad.clear();
    kyPadReadXInput();
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -20000);
    kyPadReadXInput();
    EXPECT_EQ(gsPadGetPressed(), 0);
    EXPECT_EQ(gsPadGetPressedAny(), KY_STICK_L_LEFT);
    EXPECT_EQ(gsPadGetRepeat(), KY_STICK_L_LEFT);
}

TEST_F(PadTest, TriggerButtonsAbove128) {
    attach();
    gsCurrentPad = 0;
    // Raw virtual values whose controller readings come out at 128 and 129.
    int16_t at128 = 0, at129 = 0;
    // Searches for the raw values instead of computing them, so the test does not depend on how an
    // axis is scaled to a byte. The loop variable is an int because 32752 + 16 no longer fits in
    // int16_t. As 0 doubles as "not found", a match at raw 0 is replaced by the next match.
    for (int raw = -32768; raw <= 32767 && at129 == 0; raw += 16) {
        pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, static_cast<int16_t>(raw));
        kyPadReadXInput();
        if (kyPad[0].leftTrigger == 128 && at128 == 0)
            at128 = static_cast<int16_t>(raw);
        if (kyPad[0].leftTrigger == 129)
            at129 = static_cast<int16_t>(raw);
    }
    ASSERT_NE(at129, 0);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, at128);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, at128);
    kyPadReadXInput();
    EXPECT_EQ(gsPadGetLeftTrigger(), 128);
    // The reading itself is passed on at 128, but the trigger's button bit needs at least 129.
    EXPECT_EQ(gsPadGetHeld() & (KY_PAD_LTRIGGER | KY_PAD_RTRIGGER), 0);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, at129);
    kyPadReadXInput();
    // The right trigger is still at 128 here, which shows that the two sides are judged
    // separately.
    EXPECT_EQ(gsPadGetHeld() & (KY_PAD_LTRIGGER | KY_PAD_RTRIGGER), KY_PAD_LTRIGGER);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, at129);
    kyPadReadXInput();
    EXPECT_EQ(gsPadGetHeld() & (KY_PAD_LTRIGGER | KY_PAD_RTRIGGER),
              KY_PAD_LTRIGGER | KY_PAD_RTRIGGER);
    EXPECT_EQ(gsPadGetRightTrigger(), 129);
}

TEST_F(PadTest, DisabledOrAbsentControllerGivesNothing) {
    attach();
    pad.button(SDL_CONTROLLER_BUTTON_B, true);
    // Disabling a pad hides its input, not its presence: held stays 0 while the connected flag is
    // set.
    kyPadSetEnabled(0, 0);
    kyPadReadXInput();
    EXPECT_EQ(kyPad[0].held, 0);
    EXPECT_NE(kyPad[0].flags & KY_PAD_FLAG_CONNECTED, 0u);
    // An index of -1 addresses all pads. B has been down throughout, so it appears with the next
    // read.
    kyPadSetEnabled(-1, 1);
    kyPadReadXInput();
    EXPECT_EQ(kyPad[0].held, KY_PAD_B);
    pad.detach();
    kyPadReadXInput();
    EXPECT_EQ(kyPad[0].flags & KY_PAD_FLAG_CONNECTED, 0u);
    EXPECT_EQ(kyPad[0].held, 0);
    // Losing the controller counts as letting go: the button held in the previous read gets its
    // released edge.
    EXPECT_EQ(kyPad[0].released, KY_PAD_B);
}

// The result of kyPadMouseButton tells the caller what to do with the mouse capture: 1 to take it,
// -1 to give it up, 0 to leave it. With the default map, button 0 acts as X and button 1 as Y on
// pad 0.
TEST_F(PadTest, MouseButtonsOnlyWhileConnected) {
    EXPECT_EQ(kyPadMouseButton(0, 1), 1) << "first button down captures";
    EXPECT_EQ(kyPadMouseButton(1, 1), 0);
    kyPadReadXInput();  // no controller
    EXPECT_EQ(kyPad[0].held, 0);
    attach();
    // The buttons went down before the controller was attached. Their state is kept all the while
    // and merged in once the pad is connected.
    kyPadReadXInput();
    EXPECT_EQ(kyPad[0].held, KY_PAD_X | KY_PAD_Y);
    EXPECT_EQ(kyPadMouseButton(0, 0), 0);
    kyPadReadXInput();
    EXPECT_EQ(kyPad[0].held, KY_PAD_Y);
    EXPECT_EQ(kyPadMouseButton(1, 0), -1) << "last button up releases";
    kyPadReadXInput();
    EXPECT_EQ(kyPad[0].held, 0);
}

// Two switches must both be on for a rumble to go out: the configuration's and the pad's own.
// rumbleCalls counts what reached the virtual controller, so an unchanged count proves that a
// request was dropped.
TEST_F(PadTest, VibrationGatedByConfigurationAndPadSwitch) {
    attach();
    kyPadReadXInput();
    kyPadVibrate(0, 1000, 2000);
    EXPECT_EQ(pad.rumbleCalls, 1);
    EXPECT_EQ(pad.low, 1000);
    EXPECT_EQ(pad.high, 2000);

    // Both ways of addressing are tried, one pad and all pads, since each has to respect the
    // switch.
    kyConfig->vibration = 0;
    kyPadVibrate(0, 3000, 3000);
    kyPadVibrate(-1, 3000, 3000);
    EXPECT_EQ(pad.rumbleCalls, 1) << "vibration off in the configuration";
    kyConfig->vibration = 1;

    // This call sends a rumble of its own with both strengths 0, which takes the count from 1 to
    // 2.
    kyPadSetVibrationEnabled(0, 0);
    EXPECT_EQ(pad.rumbleCalls, 2) << "disabling stops the motors at once";
    EXPECT_EQ(pad.low, 0);
    EXPECT_EQ(pad.high, 0);
    kyPadVibrate(0, 5000, 5000);
    kyPadVibrate(-1, 5000, 5000);
    EXPECT_EQ(pad.rumbleCalls, 2) << "the pad's switch is off";

    // Switching back on sends nothing: the count goes from 2 to 3 through the kyPadVibrate call
    // alone, which reaches the single controller once.
    kyPadSetVibrationEnabled(-1, 1);
    kyPadVibrate(-1, 7000, 0);
    EXPECT_EQ(pad.rumbleCalls, 3);
    EXPECT_EQ(pad.low, 7000);
    kyPadVibrate(3, 1, 1);  // no controller 3: nothing reaches pad 0
    EXPECT_EQ(pad.rumbleCalls, 3);
}

TEST_F(PadTest, MapsSelectMouseBits) {
    // KY_PAD_MAP_ALTERNATIVE is passed in place of a map pointer and selects the built-in
    // alternative; a null pointer selects the default map again.
    kyPadSetMap(-1, KY_PAD_MAP_ALTERNATIVE);
    EXPECT_EQ(kyPad[2].map, kyPadAlternativeMap);
    kyPadSetMap(2, nullptr);
    EXPECT_EQ(kyPad[2].map, kyPadDefaultMap);
    // Static because a pad refers to its map by address. Mouse button 0 takes its bits from entry
    // 11 (0x0010) and button 1 from entry 10 (0x0020), so both down give 0x0030.
    static const uint16_t custom[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0020, 0x0010, 0, 0, 0, 0};
    kyPadSetMap(0, custom);
    kyPadMouseButton(0, 1);
    // mouseButtons changes within the call itself; no pad read is needed.
    EXPECT_EQ(kyPad[0].mouseButtons, 0x0010u);
    kyPadMouseButton(1, 1);
    EXPECT_EQ(kyPad[0].mouseButtons, 0x0030u);
}

// Adds a keyboard under the test's control. The fake source is installed before kyKeyboardInit and
// removed after kyKeyboardExit, so the keyboard code does not meet the real one in between.
struct KeyboardPadTest : PadTest {
    void SetUp() override {
        PadTest::SetUp();
        std::memset(fakeKeys, 0, sizeof(fakeKeys));
        fakeFocus = true;
        inputSetKeyboardSource(&fakeSource);
        kyKeyboardInit(nullptr, nullptr);
    }
    void TearDown() override {
        kyKeyboardExit();
        inputSetKeyboardSource(nullptr);
        PadTest::TearDown();
    }
    // One keyboard frame: the first call takes in the key state, the second turns it into pad 1's
    // words and edges. Both are needed for a key to show in kyPad[1].
    void frame() {
        kyKeyboardRead();
        kyKeyboardToPad();
    }
};

TEST_F(KeyboardPadTest, ConfiguredKeysFillPadOne) {
    const struct {
        SDL_Scancode key;
        uint16_t bit;
    } cases[] = {
        {SDL_SCANCODE_LEFT, KY_PAD_LEFT},    {SDL_SCANCODE_RIGHT, KY_PAD_RIGHT},
        {SDL_SCANCODE_UP, KY_PAD_UP},        {SDL_SCANCODE_DOWN, KY_PAD_DOWN},
        {SDL_SCANCODE_Z, KY_PAD_A},          {SDL_SCANCODE_X, KY_PAD_B},
        {SDL_SCANCODE_A, KY_PAD_X},          {SDL_SCANCODE_S, KY_PAD_Y},
        {SDL_SCANCODE_RETURN, KY_PAD_START}, {SDL_SCANCODE_Q, 0},
    };
    for (const auto& c : cases) {
        // A frame with no key down goes before each case, so that the key under test gives a fresh
        // press edge. Q is bound to nothing and must leave the words at 0.
        std::memset(fakeKeys, 0, sizeof(fakeKeys));
        frame();
        fakeKeys[c.key] = 1;
        frame();
        EXPECT_EQ(kyPad[1].held, c.bit) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(kyPad[1].pressed, c.bit) << SDL_GetScancodeName(c.key);
    }
    // Pad 1 reports itself connected although no controller is attached; the keyboard is enough.
    EXPECT_NE(kyPad[1].flags & KY_PAD_FLAG_CONNECTED, 0u);
    EXPECT_EQ(kyPad[1].stickHeld, 0);
    EXPECT_EQ(kyPad[1].durations[4], 0u) << "no durations for the keyboard";

    gsCurrentPad = 1;
    std::memset(fakeKeys, 0, sizeof(fakeKeys));
    frame();
    fakeKeys[SDL_SCANCODE_RETURN] = 1;
    frame();
    EXPECT_EQ(gsPadFindPressed(KY_PAD_START), 1);
    EXPECT_EQ(gsPadGetPressed(), KY_PAD_START);
}

TEST_F(KeyboardPadTest, KeyRepeatAndFocusLoss) {
    auto hold = [&](int frame) {
        if (frame == 0)
            fakeKeys[SDL_SCANCODE_Z] = 1;
        // The lambda's parameter hides the fixture's frame(), so its two calls are written out
        // here.
        kyKeyboardRead();
        kyKeyboardToPad();
    };
    auto repeat = [](const KY_PAD& p) { return static_cast<uint16_t>(p.repeat & KY_PAD_A); };
    EXPECT_EQ(repeatFrames(36, hold, repeat, kyPad[1]), (std::vector<int>{0, 30, 35}));
    // Z is still 1 in fakeKeys. The lost focus alone makes it read as up, with a released edge, so
    // a key cannot stay stuck when the window loses the focus.
    fakeFocus = false;
    frame();
    EXPECT_EQ(kyPad[1].held, 0) << "keys read as released without the focus";
    EXPECT_EQ(kyPad[1].released, KY_PAD_A);
}

TEST_F(KeyboardPadTest, KeyCodesOutsideTheStateNeverPress) {
    // The fake state has 512 entries, all set to 1 below, so 256 would read as down if it were
    // looked up. A and B staying up shows that codes from 256 on are refused, and Start shows that
    // the keys were read at all.
    kyConfig->keys[KY_CONFIG_KEY_A] = 256;
    kyConfig->keys[KY_CONFIG_KEY_B] = 0xFFFFFFFF;
    std::memset(fakeKeys, 1, sizeof(fakeKeys));
    frame();
    EXPECT_EQ(kyPad[1].held & (KY_PAD_A | KY_PAD_B), 0);
    EXPECT_NE(kyPad[1].held & KY_PAD_START, 0);
}

TEST_F(PadTest, FindPressedScansAllPads) {
    // The pressed words are written directly, as the search uses what the last read left. One
    // shared bit is enough and the lowest index wins: Start or A gives pad 2, not pad 3.
    kyPad[3].pressed = KY_PAD_START;
    kyPad[2].pressed = KY_PAD_A;
    EXPECT_EQ(gsPadFindPressed(KY_PAD_START), 3);
    EXPECT_EQ(gsPadFindPressed(KY_PAD_START | KY_PAD_A), 2);
    EXPECT_EQ(gsPadFindPressed(KY_PAD_B), -1);
    EXPECT_EQ(gsPadGetPressed(), 0) << "no current pad";
    // An index past the last pad gives 0 just as -1 does.
    gsCurrentPad = 4;
    EXPECT_EQ(gsPadGetPressedAny(), 0);
    gsCurrentPad = 3;
    EXPECT_EQ(gsPadGetPressed(), KY_PAD_START);
}

// QUARN_TEST_PAD: the words appended to the file reach the pad read in
// that frame, one a frame, while it is the active pad (or none is), with
// their edges; a line that is no command is skipped.
TEST_F(KeyboardPadTest, ScriptedPadWordsReachTheActivePad) {
    const std::string path = "/tmp/quarn_pad_" + std::to_string(getpid()) + ".txt";
    std::ofstream(path).close();
    // The variable is looked up during kyPadInit, so SetUp's call has to be repeated with it set.
    // It is removed straight afterwards so that later tests start without a script.
    setenv("QUARN_TEST_PAD", path.c_str(), 1);
    kyPadInit();
    unsetenv("QUARN_TEST_PAD");
    {
        // The inner scope closes the stream, which puts the lines in the file before the first
        // frame reads them.
        std::ofstream out(path, std::ios::app);
        out << "hold 0x1000 2\nhold 9 x\nhold 0x8 1\nhold 0 1\nhold 0x10 2\n";
    }
    testing::internal::CaptureStderr();
    std::vector<uint16_t> held, pressed;
    for (int i = 0; i < 7; ++i) {
        // Pad 1 is active from the fourth frame on; pad 0 before it.
        gsCurrentPad = i < 3 ? -1 : (i < 5 ? 0 : 1);
        // Counting from 0, no pad is active in frames 0 to 2, pad 0 in 3 and 4, pad 1 from 5. The
        // script advances regardless: "hold 0 1" fills frame 3, and the first frame of 0x10 falls
        // in frame 4, where pad 0 is active. Pad 1 sees just its second frame, with a press edge
        // because it held nothing before.
        frame();
        held.push_back(kyPad[1].held);
        pressed.push_back(kyPad[1].pressed);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "pad script: \"hold 9 x\" is not a command; skipped\n");
    EXPECT_EQ(held, (std::vector<uint16_t>{0x1000, 0x1000, 0x8, 0, 0, 0x10, 0}));
    EXPECT_EQ(pressed, (std::vector<uint16_t>{0x1000, 0, 0x8, 0, 0, 0x10, 0}));
    kyPadExit();
    std::remove(path.c_str());
}

// "await TEXT" holds the script until the program signals TEXT: a signal
// given before the wait is kept, each wait takes one, and the line after the
// wait plays in the frame that sees it.
TEST_F(KeyboardPadTest, ScriptedPadWaitsForTheSignalledMarker) {
    const std::string path = "/tmp/quarn_pad_await_" + std::to_string(getpid()) + ".txt";
    std::ofstream(path).close();
    setenv("QUARN_TEST_PAD", path.c_str(), 1);
    kyPadInit();
    unsetenv("QUARN_TEST_PAD");
    {
        std::ofstream out(path, std::ios::app);
        out << "hold 0x8 1\nawait stage 0 set up\nhold 0x10 1\nawait stage 0 set up\nhold 0x4 1\n";
    }
    gsCurrentPad = 1;
    std::vector<uint16_t> held;
    for (int i = 0; i < 7; ++i) {
        if (i == 2)
            kyTestSignal("stage 1 set up");  // another marker: no effect
        if (i == 3) {
            // Given twice because each wait uses one up: the first lets 0x10 play in frame 3, the
            // second is kept and lets 0x4 play in frame 4.
            kyTestSignal("stage 0 set up");
            kyTestSignal("stage 0 set up");
        }
        frame();
        held.push_back(kyPad[1].held);
    }
    EXPECT_EQ(held, (std::vector<uint16_t>{0x8, 0, 0, 0x10, 0x4, 0, 0}));
    // A hold until a marker: cut short by the signal, which it takes.
    {
        // The signal in frame 2 ends the hold of 100 early and 0x1 plays in that same frame. Since
        // the hold took that signal, the await still blocks in frame 3, and 0x2 has to wait for
        // the signal in frame 4.
        std::ofstream out(path, std::ios::app);
        out << "hold 0x8 100 until player: dead\nhold 0x1 1\nawait player: dead\nhold 0x2 1\n";
    }
    held.clear();
    for (int i = 0; i < 6; ++i) {
        if (i == 2 || i == 4)
            kyTestSignal("player: dead");
        frame();
        held.push_back(kyPad[1].held);
    }
    EXPECT_EQ(held, (std::vector<uint16_t>{0x8, 0x8, 0x1, 0, 0x2, 0}));
    kyPadExit();
    std::remove(path.c_str());
}

// QUARN_TEST_PAD_ASK: once the script's lines have run out, each read asks
// ("ask N", N counting the reads) and waits for the answer, which plays in
// that read; lines given ahead play without asking.
TEST_F(KeyboardPadTest, ScriptedPadAsksForEachWordOnceItsLinesRunOut) {
    const std::string path = "/tmp/quarn_pad_ask_" + std::to_string(getpid()) + ".txt";
    const std::string askPath = path + ".ask";
    std::ofstream(path) << "hold 0x8 2\n";
    std::ofstream(askPath).close();
    setenv("QUARN_TEST_PAD", path.c_str(), 1);
    setenv("QUARN_TEST_PAD_ASK", askPath.c_str(), 1);
    kyPadInit();
    unsetenv("QUARN_TEST_PAD");
    unsetenv("QUARN_TEST_PAD_ASK");
    gsCurrentPad = 1;
    // Answers each ask with the word 0x100 times the number of asks seen.
    std::thread answerer([&] {
        size_t seen = 0;
        while (seen < 3) {
            std::ifstream in(askPath);
            size_t lines = 0;
            for (std::string line; std::getline(in, line);)
                ++lines;
            for (; seen < lines; ++seen)
                std::ofstream(path, std::ios::app)
                    << "hold 0x" << std::hex << (seen + 1) * 0x100 << " 1\n";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::vector<uint16_t> held;
    for (int i = 0; i < 5; ++i) {
        frame();
        held.push_back(kyPad[1].held);
    }
    answerer.join();
    EXPECT_EQ(held, (std::vector<uint16_t>{0x8, 0x8, 0x100, 0x200, 0x300}));
    std::ifstream in(askPath);
    std::stringstream asks;
    asks << in.rdbuf();
    // N counts reads from 1. The first two were served by "hold 0x8 2", so the first question is
    // number 3.
    EXPECT_EQ(asks.str(), "ask 3\nask 4\nask 5\n");
    kyPadExit();
    std::remove(path.c_str());
    std::remove(askPath.c_str());
}

}  // namespace
