// The render state: reset, the overrides and their flag bits, the stack, the
// setting commands and the projection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/zu/zu_device.h"
#include "platform/d3d9/d3d9_layer.h"
#include "recording_zu.h"

namespace {

using Calls = std::vector<std::string>;

// The device is created once for the suite and shared through static members, while the render
// state and zuCalls are global. Tests stay independent only because SetUp resets the state,
// empties the stack and clears the recording before each one.
class RenderState : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        d3d9SetBackend(D3D9_BACKEND_NULL);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = 1280;
        pp.BackBufferHeight = 720;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        // A failed assertion returns from this function, so zuInitDevice is not reached without a
        // device.
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &pp, &device), D3D_OK);
        zuInitDevice(device, &pp, 4, 4);
    }
    void SetUp() override {
        kyRenderStateReset();
        while (kyRenderStateGetDepth() > 0)
            kyRenderStatePop();
        // Comes last because the reset itself records calls, which would otherwise head every
        // test's list.
        zuCalls.clear();
    }
    // Depth settings are also checked on the device itself, since the recorded lines show only the
    // setters' arguments and not what the device ended up with.
    static DWORD renderState(D3DRENDERSTATETYPE state) {
        DWORD value = 0;
        device->GetRenderState(state, &value);
        return value;
    }
    static inline IDirect3D9* d3d = nullptr;
    static inline IDirect3DDevice9* device = nullptr;
};

TEST_F(RenderState, ResetAppliesTheDefaultsAndKeepsTheFog) {
    kyRenderStateSetFogRange(10.0f, 20.0f);
    kyRenderStateSetColor1(1, 0.5f, 0.5f, 0.5f);
    // Puts the device's depth state away from the defaults, so that the checks after the reset can
    // tell a restored value from an untouched one.
    zuApplyDepthState(1, 0x204, 0);  // compare greater, no writes
    zuCalls.clear();

    kyRenderStateReset();
    // The vectors are compared element by element, so the order of the calls counts as well as
    // their arguments. The colour set above is back to 1 1 1 in mode 3, but the fog range still
    // reads 10 20.
    const Calls expected = {
        "diffuse 3 1 1 1",
        "ambient 3 1 1 1",
        "alpha 3 1",
        "specular 3 1 1 1",
        "blend 0",
        "texmatrix 1 0.5 0.5 0.5 0.5",
        "texoffset 0 2 0 0",
        "texoffset 1 2 0 0",
        "texoffset 2 2 0 0",
        "texoffset 3 2 0 0",
        "fog 0",
        "fogcolor 0 0 0",
        "fogrange 10 20",
        "2d test 1",
        "2d func 4",
        "2d write 1",
        "3d test 1",
        "3d func 4",
        "3d write 1",
    };
    EXPECT_EQ(zuCalls, expected);
    const KY_RENDER_STATE* s = kyRenderStateGet(nullptr);
    // The reset hands the library modes such as 3 and 1, yet no override bit is set: a bit marks
    // an override made through a setter, not the defaults.
    EXPECT_EQ(s->flags[0], 0u);
    // Compare code 4 is none of the library's: the device keeps its function.
    EXPECT_EQ(renderState(D3DRS_ZFUNC), DWORD(D3DCMP_GREATER));
    EXPECT_EQ(renderState(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(renderState(D3DRS_ZWRITEENABLE), 1u);

    // The texture matrix maps (x, y) to (0.5x + 0.5, 0.5y + 0.5).
    const ZUS_MATRIX& m = s->texMatrix;
    // Row vector times matrix, with the translation in row 3: x = 0.25 gives 0.625 and y = -1
    // gives 0.
    const float x = 0.25f, y = -1.0f;
    EXPECT_FLOAT_EQ(x * m.m[0][0] + y * m.m[1][0] + m.m[3][0], 0.5f * x + 0.5f);
    EXPECT_FLOAT_EQ(x * m.m[0][1] + y * m.m[1][1] + m.m[3][1], 0.5f * y + 0.5f);
    EXPECT_EQ(m.m[2][2], 0.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
}

TEST_F(RenderState, AnOverrideOfModeMinusOneClearsItsBitWithoutTheLibrary) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to this plain function pointer and setters
        // of different signatures fit one table.
        void (*set)(int mode);
        uint32_t bit;
    };
    const Case cases[] = {
        {"color1", [](int mode) { kyRenderStateSetColor1(mode, 1, 0, 0); }, KY_RS_COLOR1},
        {"color2", [](int mode) { kyRenderStateSetColor2(mode, 1, 0, 0); }, KY_RS_COLOR2},
        {"color3", [](int mode) { kyRenderStateSetColor3(mode, 1, 0, 0); }, KY_RS_COLOR3},
        {"alpha", [](int mode) { kyRenderStateSetAlpha(mode, 0.5f); }, KY_RS_ALPHA},
        {"texmatrix",
         [](int mode) {
             ZUS_MATRIX m = {};
             kyRenderStateSetTexMatrix(mode, &m);
         },
         KY_RS_TEXMATRIX},
        {"blend", [](int mode) { kyRenderStateSetBlendPreset(mode == -1 ? -1 : 1); }, KY_RS_BLEND},
        {"texoffset", [](int mode) { kyRenderStateSetTexOffset(0, mode, 0.25f, 0); },
         KY_RS_TEXOFFSET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zuCalls.clear();
        c.set(1);
        EXPECT_EQ(zuCalls.size(), 1u);
        // Compared for equality, not masked: a bit left over from the previous case or set by
        // mistake would fail here too.
        EXPECT_EQ(kyRenderStateGet(nullptr)->flags[0], c.bit);
        zuCalls.clear();
        c.set(-1);
        EXPECT_TRUE(zuCalls.empty());
        EXPECT_EQ(kyRenderStateGet(nullptr)->flags[0], 0u);
    }
    // The -1 is still stored in the state, although the library was not called with it.
    EXPECT_EQ(kyRenderStateGet(nullptr)->color1.mode, -1);
    EXPECT_EQ(kyRenderStateGet(nullptr)->blendPreset, -1);
}

TEST_F(RenderState, TextureOffsetsShareOneBit) {
    // Slot -1 addresses all four slots, giving one library call for each.
    kyRenderStateSetTexOffset(-1, 1, 0.5f, 0.25f);
    EXPECT_EQ(zuCalls, (Calls{"texoffset 0 1 0.5 0.25", "texoffset 1 1 0.5 0.25",
                              "texoffset 2 1 0.5 0.25", "texoffset 3 1 0.5 0.25"}));
    EXPECT_EQ(kyRenderStateGet(nullptr)->flags[0], KY_RS_TEXOFFSET);
    zuCalls.clear();
    kyRenderStateSetTexOffset(2, -1, 0, 0);  // slot 2 off switches all four off
    EXPECT_TRUE(zuCalls.empty());
    const KY_RENDER_STATE* s = kyRenderStateGet(nullptr);
    EXPECT_EQ(s->flags[0], 0u);
    EXPECT_EQ(s->texOffset[2].mode, -1);
    // Only the shared bit went; slot 1 keeps its stored mode of 1, so a slot's mode alone does not
    // tell whether the offsets are active.
    EXPECT_EQ(s->texOffset[1].mode, 1);
    kyRenderStateSetTexOffset(4, 1, 0, 0);  // no such slot
    EXPECT_TRUE(zuCalls.empty());
}

TEST_F(RenderState, PopRestoresTheStateAndTheLibrarysSettings) {
    kyRenderStateSetColor2(2, 0.1f, 0.2f, 0.3f);
    kyRenderStateSetFogEnable(1);
    KY_RENDER_STATE before;
    kyRenderStateGet(&before);
    zuCalls.clear();
    // Applying the saved copy records the reference list. The pop further down has to produce
    // exactly the same calls, so the test needs no literal list of its own.
    kyRenderStateApply(&before);
    const Calls applyBefore = zuCalls;

    kyRenderStatePush();
    // From here to the depth call, every group of settings is moved away from the saved copy, so a
    // group that the pop forgot would show up in the comparison.
    kyRenderStateSetColor1(1, 1, 0, 0);
    kyRenderStateSetColor2(-1, 0, 0, 0);
    kyRenderStateSetAlpha(3, 0.5f);
    kyRenderStateSetBlendPreset(2);
    kyRenderStateSetTexOffset(-1, 3, 2, 2);
    kyRenderStateSetFogEnable(0);
    kyRenderStateSetFogColor(1, 0, 1);
    kyRenderStateSetFogRange(5, 6);
    kyRenderStateSetDepth(0, 0x207, 0);
    EXPECT_EQ(renderState(D3DRS_ZFUNC), DWORD(D3DCMP_ALWAYS));
    zuCalls.clear();
    kyRenderStatePop();

    EXPECT_EQ(zuCalls, applyBefore);
    // A byte comparison covers the whole structure, including fields that no other check here
    // names.
    EXPECT_EQ(std::memcmp(kyRenderStateGet(nullptr), &before, sizeof(before)), 0);
    EXPECT_EQ(renderState(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(renderState(D3DRS_ZWRITEENABLE), 1u);
}

TEST_F(RenderState, TheStackIsEightDeepAndItsBoundsAreSkipped) {
    // The alpha serves as a label for each saved state: pushes 0 to 7 fill the stack, and the push
    // at alpha 8 finds it full.
    for (int i = 0; i < 9; ++i) {
        kyRenderStateSetAlpha(1, static_cast<float>(i));
        kyRenderStatePush();  // the ninth is skipped
    }
    EXPECT_EQ(kyRenderStateGetDepth(), 8);
    // The live alpha is 8 at this point, so the first pop must bring back 7 and the last one 0.
    // Had the ninth push overwritten an entry, one of these values would be off.
    for (int i = 7; i >= 0; --i) {
        kyRenderStatePop();
        EXPECT_EQ(kyRenderStateGet(nullptr)->alpha, static_cast<float>(i));
    }
    zuCalls.clear();
    kyRenderStatePop();  // empty: nothing is applied
    EXPECT_TRUE(zuCalls.empty());
    EXPECT_EQ(kyRenderStateGetDepth(), 0);
}

TEST_F(RenderState, SettingCommandsActWhenTheirLayerIsPlayed) {
    kyDrawInit(0x1000, 0x1000, 0x1000);
    kyDrawListInit(0);
    ZUS_MATRIX m = {};
    m.m[0][0] = 2.0f;
    kyDrawPushColorOverride(0x10, 1, 1, 0, 0);
    kyDrawPushColorOverride2(0x10, 2, 0, 1, 0);
    kyDrawPushAlphaOverride(0x10, 3, 0.5f);
    kyDrawPushColorOverride3(0x10, 1, 0, 0, 1);
    kyDrawPushTexMatrixOverride(0x10, 1, &m);
    kyDrawPushBlendPreset(0x10, 1);
    kyDrawPushTexOffsetOverride(0x10, 1, 1, 0.5f, 0.5f);
    // 0x102 is nonzero but its low byte is 0x02, so bit 0 is clear. Testing the whole value for
    // nonzero would wrongly turn the fog on.
    kyDrawPushFogEnable(0x10, 0x102);  // bit 0 of the low byte: off
    kyDrawPushFogColor(0x10, 0.25f, 0.5f, 0.75f);
    kyDrawPushFogRange(0x10, 1, 100);
    // The parameter block comes from the draw allocator because the command carries only a
    // pointer, which is read when the layer is played. Its fields run write, then compare, after
    // the first one, whereas kyRenderStateSetDepth takes the compare in the middle.
    auto* depth = static_cast<KY_RS_DEPTH_PARAM*>(kyDrawAlloc(sizeof(KY_RS_DEPTH_PARAM)));
    *depth = KY_RS_DEPTH_PARAM{1, 0, 0x201};
    kyDrawPushCommand(0x10, -26, depth);
    // Would set fog bit 0 if it ran; the fog check below therefore also shows that only layer 0x10
    // was played.
    kyDrawPushFogEnable(0x20, 1);  // another layer
    kyDrawListSwap();
    kyDrawListAcquire();
    // The list has to be swapped and acquired first; the checks below then read what the commands
    // left in the state.
    kyDrawRunLayer(0x10, 0, 0);

    const KY_RENDER_STATE* s = kyRenderStateGet(nullptr);
    // Exactly the seven override bits: the fog and depth commands change the state without setting
    // a bit in this word.
    EXPECT_EQ(s->flags[0], KY_RS_COLOR1 | KY_RS_COLOR2 | KY_RS_ALPHA | KY_RS_COLOR3 |
                               KY_RS_TEXMATRIX | KY_RS_BLEND | KY_RS_TEXOFFSET);
    EXPECT_EQ(s->color2.mode, 2);
    EXPECT_EQ(s->alpha, 0.5f);
    EXPECT_EQ(s->texMatrix.m[0][0], 2.0f);
    EXPECT_EQ(s->texOffset[1].u, 0.5f);
    EXPECT_EQ(s->fogEnable & 1, 0);
    EXPECT_EQ(s->fogB, 0.75f);
    EXPECT_EQ(s->fogEnd, 100.0f);
    EXPECT_EQ(s->depthWrite, 0);
    EXPECT_EQ(s->depthCompare, 0x201);
    // The compare code reached the device as well: 0x201 arrives as D3DCMP_LESS.
    EXPECT_EQ(renderState(D3DRS_ZFUNC), DWORD(D3DCMP_LESS));
    kyDrawListTerm();
    kyDrawTerm();
}

TEST_F(RenderState, TheProjectionIsStoredAndHandedToTheLibrary) {
    ZUS_MATRIX m = {};
    m.m[0][0] = 1.5f;
    m.m[1][1] = 2.0f;
    m.m[2][2] = 1.0f;
    m.m[3][3] = 1.0f;
    kySetProjection(&m, 1);
    m.m[0][0] = 9.0f;  // the copy is kept, not the caller's matrix
    EXPECT_EQ(kyGetProjection()->m[0][0], 1.5f);
    EXPECT_EQ(kyGetProjectionKind(), 1);
    // Read back through the library's own getters, which shows that both the matrix and the kind
    // were passed on and not just stored.
    EXPECT_EQ(zuGetProjectionMatrix()->m[1][1], 2.0f);
    EXPECT_EQ(zuGetProjectionKind(), 1);
}

}  // namespace
