// Device creation on the null backend, built once with each program's
// creation path: which Direct3D object and which creation call each takes,
// the three tries, the presentation parameters, the reset sequence and the
// end of the program when no device can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/morwell/source/library/ky_app.h"
#include "library/morwell/source/library/ky_config.h"
#include "library/morwell/source/library/ky_device.h"
#include "library/morwell/source/library/ky_thread.h"
#include "platform/d3d9/d3d9_layer.h"
#include "tests/morwell/test_canvas.h"

#ifndef QUARN_EXPECT_EX_PATH
#error "QUARN_EXPECT_EX_PATH names the creation path this program links"
#endif

namespace {

// The two masks differ just in the vertex processing bit. Tests compare whole masks, so a missing
// multithreaded flag fails them too.
constexpr DWORD kHardware = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;
constexpr DWORD kSoftware = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;

// A Direct3D object that records its creation calls and serves a mode list.
class FakeDirect3D final : public IDirect3D9Ex {
public:
    std::vector<std::string> calls;
    std::vector<D3DDISPLAYMODE> modes;
    // Holds a copy because the mode pointer belongs to the caller; it means something only when
    // gotMode is true.
    D3DDISPLAYMODEEX lastMode{};
    bool gotMode = false;

    // The reference count is a constant because the fake lives on a test's stack and must never
    // delete itself.
    DWORD AddRef() override { return 1; }
    DWORD Release() override { return 1; }
    UINT GetAdapterCount() override { return 1; }
    UINT GetAdapterModeCount(UINT, D3DFORMAT) override { return static_cast<UINT>(modes.size()); }
    // The list is served in the order of modes, whatever format is asked for, so a test controls
    // which entry comes first in a tie.
    HRESULT EnumAdapterModes(UINT, D3DFORMAT, UINT i, D3DDISPLAYMODE* out) override {
        if (i >= modes.size())
            return D3DERR_INVALIDCALL;
        *out = modes[i];
        return D3D_OK;
    }
    HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS9*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                         IDirect3DDevice9** out) override {
        // Creation is logged and then refused with a null device, so a test learns which entry
        // point was chosen without having a device to release.
        calls.push_back("CreateDevice");
        *out = nullptr;
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CreateDeviceEx(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                           D3DDISPLAYMODEEX* mode, IDirect3DDevice9Ex** out) override {
        calls.push_back("CreateDeviceEx");
        gotMode = mode != nullptr;
        if (mode != nullptr)
            lastMode = *mode;
        *out = nullptr;
        return D3DERR_NOTAVAILABLE;
    }
};

// The hooks are lambdas without captures, so they need a variable at namespace scope to log to.
std::vector<std::string> hookCalls;

class DevicePath : public ::testing::Test {
protected:
    // Backend, failure switches, canvas and hooks are process-wide, so each test starts by
    // resetting them. Hooks are cleared here and not in TearDown, so the final release still runs
    // with those the test installed.
    void SetUp() override {
        d3d9SetBackend(D3D9_BACKEND_NULL);
        d3d9ClearFailSwitches();
        kyCanvas = kyTestCanvas(1280, 720, nullptr);
        hookCalls.clear();
        kyDeviceSetCreatedHook(nullptr);
        kyDeviceSetLostHook(nullptr);
    }
    void TearDown() override {
        d3d9ClearFailSwitches();
        kyDeviceRelease();
    }

    // The creation call that made the device: its type and behaviour flags.
    static std::vector<uint64_t> creationArgs() {
        // Returns the arguments of the first logged creation, or an empty list if there is none.
        // ThreeTriesInOrder relies on the empty result when all tries fail and kyDeviceGet() is
        // null.
        for (const D3D9Call& c : d3d9NullCalls(kyDeviceGet())) {
            if (c.method == "CreateDevice")
                return c.args;
        }
        return {};
    }
};

TEST_F(DevicePath, EachProgramTakesItsOwnObject) {
    // The macro is the expected answer for the program being built. Where it is 1, the two cases
    // expect extended 1 and then 0; where it is 0, both expect 0.
    EXPECT_EQ(kyDeviceHasExPath(), QUARN_EXPECT_EX_PATH);
    struct Case {
        bool fail9Ex;
        int extended;  // what this program's path gives
    };
    const Case cases[] = {
        {false, QUARN_EXPECT_EX_PATH},
        {true, 0},  // no 9Ex on the system: quarn falls back to the plain object
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail9Ex ? "9Ex unavailable" : "9Ex available");
        d3d9SetFailCreate9Ex(c.fail9Ex);
        kyDeviceInitParams(nullptr, 0);
        ASSERT_EQ(kyDeviceCreate(), S_OK);
        EXPECT_EQ(kyDeviceIsExtended(), c.extended);
        ASSERT_NE(kyDeviceGet(), nullptr);
        // The same log entry is expected on either path, so the creation arguments must not depend
        // on which object was used.
        EXPECT_EQ(creationArgs(), (std::vector<uint64_t>{D3DDEVTYPE_HAL, kHardware}));
        kyDeviceRelease();
    }
}

TEST_F(DevicePath, TheNineExObjectCreatesThroughCreateDeviceEx) {
    FakeDirect3D fake;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS params{};
    D3DDISPLAYMODEEX mode = {sizeof(D3DDISPLAYMODEEX),       1280, 720, 60, D3DFMT_A8R8G8B8,
                             D3DSCANLINEORDERING_PROGRESSIVE};
    // The second argument tells whether the object is to be treated as the extended one. Return
    // values are ignored since the fake always refuses; the log of calls is what counts.
    kyDeviceCreateOne(&fake, 1, 0, D3DDEVTYPE_HAL, nullptr, kHardware, &params, &mode, &device);
    kyDeviceCreateOne(&fake, 0, 0, D3DDEVTYPE_HAL, nullptr, kHardware, &params, &mode, &device);
#if QUARN_EXPECT_EX_PATH
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"CreateDeviceEx", "CreateDevice"}));
    // Stops the test if no mode arrived, as lastMode would then hold just its zero initial values.
    // The expected size of 24 is six fields of four bytes.
    ASSERT_TRUE(fake.gotMode);
    EXPECT_EQ(fake.lastMode.Size, 24u);
    EXPECT_EQ(fake.lastMode.Width, 1280u);
    EXPECT_EQ(fake.lastMode.ScanLineOrdering, D3DSCANLINEORDERING_PROGRESSIVE);
#else
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"CreateDevice", "CreateDevice"}));
#endif
}

TEST_F(DevicePath, ThreeTriesInOrder) {
    struct Case {
        int failing;  // the first n tries fail
        HRESULT result;
        std::vector<uint64_t> created;
    };
    // A case with n failures should end on try n + 1. With 2, both HAL tries are refused and the
    // device comes from REF with software processing; with 3 nothing is left and the result is
    // E_FAIL.
    const Case cases[] = {
        {0, S_OK, {D3DDEVTYPE_HAL, kHardware}},
        {1, S_OK, {D3DDEVTYPE_HAL, kSoftware}},
        {2, S_OK, {D3DDEVTYPE_REF, kSoftware}},
        {3, E_FAIL, {}},
    };
    const std::pair<D3DDEVTYPE, DWORD> tries[] = {
        {D3DDEVTYPE_HAL, kHardware}, {D3DDEVTYPE_HAL, kSoftware}, {D3DDEVTYPE_REF, kSoftware}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // SetUp runs once per test, not per case, so switches from the previous case must be
        // cleared here.
        d3d9ClearFailSwitches();
        for (int i = 0; i < c.failing; ++i)
            d3d9SetFailDeviceTry(tries[i].first, tries[i].second, true);
        kyDeviceInitParams(nullptr, 0);
        EXPECT_EQ(kyDeviceCreate(), c.result);
        EXPECT_EQ(kyDeviceGet() != nullptr, c.result == S_OK);
        EXPECT_EQ(creationArgs(), c.created);
        kyDeviceRelease();
    }
}

TEST_F(DevicePath, AnAdapterTheSystemLacksGivesAdapterZeroWithOneLine) {
    // A copy is edited so that the shared built-in record keeps its adapter number.
    KY_CONFIG config = kyConfigBuiltIn;
    kyConfig = &config;
    for (int adapter : {0, 1, 5, -1}) {
        SCOPED_TRACE(adapter);
        config.adapter = static_cast<int8_t>(adapter);
        kyDeviceInitParams(nullptr, 0);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(kyDeviceCreate(), S_OK);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(kyDeviceGet(), nullptr);
        const std::string line =
            "display adapter " + std::to_string(adapter) + " of main.conf does not exist";
        EXPECT_EQ(errors.find(line) != std::string::npos, adapter != 0) << errors;
        // Counting newlines catches a warning repeated on each try: adapters 1, 5 and -1 must give
        // exactly one line, adapter 0 none.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), adapter != 0 ? 1 : 0);
        kyDeviceRelease();
    }
    // The global points at a local variable and must be dropped before that variable goes out of
    // scope.
    kyConfig = nullptr;
}

TEST_F(DevicePath, DisplayRateSetsTheIntervalAndTheFrameFactors) {
    struct Case {
        float rate;
        UINT interval;
        int pacing;
    };
    // Only an exact 60 gets the one-refresh interval; 59.94 already counts as different. The
    // factors are 60 divided by the rate, so 75 gives 0.8 and 59.94 gives about 1.001.
    const Case cases[] = {
        {60.0f, D3DPRESENT_INTERVAL_ONE, 1},
        {59.94f, D3DPRESENT_INTERVAL_IMMEDIATE, 0},
        {75.0f, D3DPRESENT_INTERVAL_IMMEDIATE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // The rate has to be in the canvas before the parameters and the device are made from it.
        kyCanvas.refreshRate = c.rate;
        kyDeviceInitParams(nullptr, 0);
        ASSERT_EQ(kyDeviceCreate(), S_OK);
        const D3DPRESENT_PARAMETERS* p = kyDeviceGetParams();
        EXPECT_EQ(p->PresentationInterval, c.interval);
        EXPECT_TRUE(p->Windowed);
        EXPECT_EQ(p->BackBufferCount, 1u);
        EXPECT_EQ(p->SwapEffect, D3DSWAPEFFECT_DISCARD);
        EXPECT_TRUE(p->EnableAutoDepthStencil);
        EXPECT_EQ(p->AutoDepthStencilFormat, D3DFMT_D24S8);
        EXPECT_EQ(kyCanvas.vsyncPacing, c.pacing);
        EXPECT_FLOAT_EQ(kyFrameGetDrawFactor(), 60.0f / c.rate);
        EXPECT_FLOAT_EQ(kyFrameGetSpeedFactor(), 60.0f / c.rate);
        kyDeviceRelease();
    }
    // Device creation changes these global factors, and the last case leaves them at 0.8, so they
    // are put back for later tests.
    kyFrameSetDrawFactor(1.0f);
    kyFrameSetSpeedFactor(1.0f);
}

TEST_F(DevicePath, FindModeTakesTheNearestAndTheFirstOfATie) {
    FakeDirect3D fake;
    D3DDISPLAYMODE mode{};
    // With no modes to choose from, the result is 0.
    EXPECT_EQ(kyDeviceFindMode(&fake, &mode, 1366, 768, 60, D3DFMT_X8R8G8B8), 0);
    // The better match stands second, so taking the first entry would fail: 1360 x 768 is 6 pixels
    // off in width, 1280 x 720 is 86 off in width and 48 in height.
    fake.modes = {{1280, 720, 60, D3DFMT_X8R8G8B8}, {1360, 768, 60, D3DFMT_X8R8G8B8}};
    ASSERT_EQ(kyDeviceFindMode(&fake, &mode, 1366, 768, 60, D3DFMT_X8R8G8B8), 1);
    EXPECT_EQ(mode.Width, 1360u);
    EXPECT_EQ(mode.Height, 768u);
    // Both rates are 1 away from 60, so the earlier entry, 59, must win.
    fake.modes = {{1280, 720, 59, D3DFMT_X8R8G8B8}, {1280, 720, 61, D3DFMT_X8R8G8B8}};
    ASSERT_EQ(kyDeviceFindMode(&fake, &mode, 1280, 720, 60, D3DFMT_X8R8G8B8), 1);
    EXPECT_EQ(mode.RefreshRate, 59u);
}

TEST_F(DevicePath, ResetInPlaceRunsTheHooksAroundAResetOfTheWindowSize) {
    // The nested call happens while the outer reset is still in progress. If it were not ignored,
    // it would run this hook again and recurse without end.
    kyDeviceSetLostHook([] {
        hookCalls.push_back("lost");
        kyDeviceResetInPlace();  // a switch inside a switch is ignored
    });
    kyDeviceSetCreatedHook([] { hookCalls.push_back("created"); });
    kyDeviceOpen(&kyCanvas, 0);
    ASSERT_NE(kyDeviceGet(), nullptr);
    kyDeviceCreated();
    // Both logs are emptied after start-up, so what follows counts the reset alone.
    hookCalls.clear();
    d3d9NullClearCalls(kyDeviceGet());
    kyDeviceResetInPlace();
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"lost", "created"}));
    int resets = 0;
    // The comparison adds 1 for each match. A total above one would mean that the nested call also
    // reached the device.
    for (const D3D9Call& c : d3d9NullCalls(kyDeviceGet()))
        resets += c.method == "Reset";
    EXPECT_EQ(resets, 1);
    // The reset took the size from the window again.
    EXPECT_NE(kyDeviceGetParams()->BackBufferWidth, 0u);
    EXPECT_NE(kyDeviceGetParams()->BackBufferHeight, 0u);
    d3d9AcquireContext(kyDeviceGet());
    kyDeviceLost();
}

TEST_F(DevicePath, GammaRampRunsFromZeroToTheDecodedTop) {
    D3DGAMMARAMP ramp;
    kyGammaBuildRamp(&ramp);
    // The ramp is not a straight line: entry 1 is already 723, where even steps up to 65307 would
    // give about 256. The top stays below the 16-bit limit of 65535. The channels are compared at
    // sample entries, as they should share one curve.
    EXPECT_EQ(ramp.red[0], 0);
    EXPECT_EQ(ramp.red[1], 723);
    EXPECT_EQ(ramp.red[255], 65307);
    EXPECT_EQ(ramp.green[255], ramp.red[255]);
    EXPECT_EQ(ramp.blue[128], ramp.red[128]);
}

using DevicePathDeathTest = DevicePath;

TEST_F(DevicePathDeathTest, NoDeviceAfterThreeTriesEndsTheProgram) {
    // In this style the child process runs the test again from its start, so the environment
    // variable and failure switches set before EXPECT_EXIT are in force there too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("QUARN_TEST_MESSAGEBOX_ANSWER", "yes", 1);
    // All three tries must be refused; if one were left out, kyDeviceOpen would get a device and
    // the child would not exit as expected.
    d3d9SetFailDeviceTry(D3DDEVTYPE_HAL, kHardware, true);
    d3d9SetFailDeviceTry(D3DDEVTYPE_HAL, kSoftware, true);
    d3d9SetFailDeviceTry(D3DDEVTYPE_REF, kSoftware, true);
    EXPECT_EXIT(kyDeviceOpen(&kyCanvas, 0), ::testing::ExitedWithCode(EXIT_FAILURE),
                "no graphics device");
    unsetenv("QUARN_TEST_MESSAGEBOX_ANSWER");
}

}  // namespace
