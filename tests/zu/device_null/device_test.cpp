// The library's device states, their save and restore, shader profiles and
// the projection terms, checked on the null device.
#include "tests/zu/device_null/device_null_fixture.h"

#include <cmath>

namespace {

// The tests run zuInitDevice on the null device, then check what the library did through three
// views: render states read back, the calls the device recorded, and the library's own getters.
// The order of this table matters. The init test pairs it with its expected values by index, and
// the restore test expects the SetRenderState calls in exactly this order, followed by one
// SetTexture for each of the stages 0 to 7.
const D3DRENDERSTATETYPE kSavedStates[11] = {
    D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_BLENDOP, D3DRS_ALPHATESTENABLE,
    D3DRS_ALPHAFUNC,        D3DRS_ALPHAREF, D3DRS_ZENABLE,   D3DRS_ZFUNC,   D3DRS_ZWRITEENABLE,
    D3DRS_CULLMODE};

}  // namespace

TEST_F(ZuNullDevice, InitPutsTheDefaultStatesOnTheDevice) {
    ASSERT_EQ(zuInitDevice(device, &params, 4, 4), 0);
    // Entry i belongs to kSavedStates[i], so the two tables must change together. For example,
    // entries 4 to 6 turn the alpha test on with GREATER and reference 0, which passes pixels with
    // an alpha above 0.
    const DWORD want[11] = {1,
                            D3DBLEND_SRCALPHA,
                            D3DBLEND_INVSRCALPHA,
                            D3DBLENDOP_ADD,
                            1,
                            D3DCMP_GREATER,
                            0,
                            1,
                            D3DCMP_LESSEQUAL,
                            1,
                            D3DCULL_CCW};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(state(kSavedStates[i]), want[i]) << kSavedStates[i];
    EXPECT_EQ(zuGetDevice(), device);
    EXPECT_STREQ(zuGetVertexShaderProfile(), "vs_3_0");
    EXPECT_STREQ(zuGetPixelShaderProfile(), "ps_3_0");
}

TEST_F(ZuNullDevice, CodeTablesMapToDirect3DValues) {
    ASSERT_EQ(zuInitDevice(device, &params, 4, 4), 0);
    // Every mapper takes the state to write as a parameter, so one state can serve all rows. 0 is
    // free to mean "unchanged" because no Direct3D value expected here is 0.
    struct Case {
        void (*map)(D3DRENDERSTATETYPE, uint32_t);
        uint32_t code;
        DWORD want;  // 0: the state keeps its value
    } cases[] = {
        {zuMapBlendFactor, 0, D3DBLEND_ZERO},
        {zuMapBlendFactor, 1, D3DBLEND_ONE},
        {zuMapBlendFactor, 0x300, D3DBLEND_SRCCOLOR},
        {zuMapBlendFactor, 0x308, D3DBLEND_SRCALPHASAT},
        {zuMapBlendFactor, 0x8003, D3DBLEND_ONE},
        {zuMapBlendFactor, 0x309, 0},
        {zuMapBlendEquation, 0x8007, D3DBLENDOP_MIN},
        {zuMapBlendEquation, 0x800A, D3DBLENDOP_SUBTRACT},
        {zuMapBlendEquation, 0x800B, D3DBLENDOP_REVSUBTRACT},
        {zuMapBlendEquation, 0xF006, 6},
        {zuMapBlendEquation, 0x8009, 0},
        {zuMapCompare, 0x200, D3DCMP_NEVER},
        {zuMapCompare, 0x207, D3DCMP_ALWAYS},
        {zuMapCompare, 4, 0},
    };
    for (const Case& c : cases) {
        // 77 is a marker that no row expects as a result. A code the mapper ignores, such as
        // 0x309, one past the last blend factor here, must leave it in place.
        device->SetRenderState(D3DRS_SRCBLEND, 77);
        c.map(D3DRS_SRCBLEND, c.code);
        EXPECT_EQ(state(D3DRS_SRCBLEND), c.want ? c.want : 77u) << std::hex << c.code;
    }
    // GREATER differs from the LESSEQUAL that zuInitDevice sets, so a fallback to the default
    // would show.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
    zuApplyDepthState(1, 4, 1);  // 4 is no compare code: ZFUNC unchanged
    EXPECT_EQ(state(D3DRS_ZFUNC), DWORD(D3DCMP_GREATER));
    zuApplyBlendState(1, 1, 1, 0x8006);
    EXPECT_EQ(state(D3DRS_DESTBLEND), DWORD(D3DBLEND_ONE));
    // The compare code is translated, but the reference value goes through as it is.
    zuApplyAlphaTestState(1, 0x206, 0x40);
    EXPECT_EQ(state(D3DRS_ALPHAFUNC), DWORD(D3DCMP_GREATEREQUAL));
    EXPECT_EQ(state(D3DRS_ALPHAREF), 0x40u);
}

TEST_F(ZuNullDevice, SaveChangeRestoreSendsTheSavedStatesAndKeepsNoReference) {
    ASSERT_EQ(zuInitDevice(device, &params, 4, 4), 0);
    IDirect3DTexture9* tex[2] = {};
    for (IDirect3DTexture9*& t : tex)
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
                  D3D_OK);
    // Two bound stages and six empty ones make the restore handle both textures and null.
    device->SetTexture(0, tex[0]);
    device->SetTexture(5, tex[1]);
    DWORD before[11];
    for (int i = 0; i < 11; ++i)
        before[i] = state(kSavedStates[i]);

    zuSaveDeviceStates();
    zuSaveDeviceStates();  // a second save replaces the first without leaking its references
    // Every state and stage is overwritten, so that a value the restore forgets cannot look right
    // by chance. Stage 5 keeps its own texture here; stage 0 and the empty stages change.
    for (int i = 0; i < 11; ++i)
        device->SetRenderState(kSavedStates[i], 0x99);
    for (DWORD s = 0; s < 8; ++s)
        device->SetTexture(s, tex[1]);
    // Drops the calls made so far, so that the log holds only what the restore sends.
    d3d9NullClearCalls(device);
    zuRestoreDeviceStates();

    const std::vector<D3D9Call>& calls = d3d9NullCalls(device);
    // 11 render states and 8 texture stages; the call for stage s is therefore at index 11 + s.
    ASSERT_EQ(calls.size(), 19u);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(calls[i].method, "SetRenderState");
        EXPECT_EQ(calls[i].args, (std::vector<uint64_t>{kSavedStates[i], before[i]}));
    }
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(calls[11 + s].method, "SetTexture");
        EXPECT_EQ(calls[11 + s].args[0], uint64_t(s));
    }
    IDirect3DBaseTexture9* bound[8];
    for (DWORD s = 0; s < 8; ++s) {
        device->GetTexture(s, &bound[s]);
        // GetTexture adds a reference. It is given back at once so that the counts below stay
        // exact; the pointers remain valid for comparing because tex still holds the textures.
        if (bound[s])
            bound[s]->Release();
    }
    EXPECT_EQ(bound[0], tex[0]);
    EXPECT_EQ(bound[5], tex[1]);
    EXPECT_EQ(bound[1], nullptr);
    EXPECT_EQ(d3d9RefCount(tex[0]), 2u);  // ours and stage 0's
    EXPECT_EQ(d3d9RefCount(tex[1]), 2u);  // ours and stage 5's
    zuRestoreDeviceStates();              // a restore without a save sets the same again
    for (DWORD s = 0; s < 8; ++s)
        device->SetTexture(s, nullptr);
    // With every stage empty only the test's own reference is left, so neither the two saves nor
    // the two restores kept one.
    EXPECT_EQ(d3d9RefCount(tex[0]), 1u);
    for (IDirect3DTexture9* t : tex)
        t->Release();
}

TEST_F(ZuNullDevice, ShaderProfilesFollowTheDeviceVersions) {
    // The profile follows the lower of the device's version and the requested level. In the first
    // row pixel version 2.11 limits request 4 to ps_2_b; in the second a 3.0 device is held to
    // vs_2_a and ps_2_0 by requests 1 and 0. The last row fails with -1 and still leaves profiles
    // selected.
    struct Case {
        DWORD vs, ps;
        int requestV, requestP;
        const char* vertex;
        const char* pixel;
        int result;
    } cases[] = {
        {D3DVS_VERSION(3, 0), D3DPS_VERSION(2, 11), 4, 4, "vs_3_0", "ps_2_b", 0},
        {D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), 1, 0, "vs_2_a", "ps_2_0", 0},
        {D3DVS_VERSION(2, 10), D3DPS_VERSION(2, 10), 4, 4, "vs_2_a", "ps_2_a", 0},
        {D3DVS_VERSION(2, 1), D3DPS_VERSION(3, 1), 4, 4, "vs_2_0", "ps_3_0",
         -1},  // unknown versions
    };
    for (const Case& c : cases) {
        d3d9SetReportedShaderVersions(c.vs, c.ps);
        EXPECT_EQ(zuInitDevice(device, &params, c.requestV, c.requestP), c.result);
        EXPECT_STREQ(zuGetVertexShaderProfile(), c.vertex);
        EXPECT_STREQ(zuGetPixelShaderProfile(), c.pixel);
    }
    // The first call selects a known pair, so the values checked afterwards show that the second
    // changed nothing.
    zuSelectShaderProfiles(3, 3);
    zuSelectShaderProfiles(2, 7);  // vertex level 2 and pixel level 7 change nothing
    EXPECT_STREQ(zuGetVertexShaderProfile(), "vs_3_0");
    EXPECT_STREQ(zuGetPixelShaderProfile(), "ps_3_0");
    EXPECT_EQ(zuGetVertexShaderLevel(), 3);
}

TEST_F(ZuNullDevice, ScreenAndEdgeTermsFor1280x720) {
    ASSERT_EQ(zuInitDevice(device, &params, 4, 4), 0);
    const ZUS_SCREEN* s = zuGetScreen();
    EXPECT_EQ(s->halfWidth, 640.0f);
    EXPECT_EQ(s->halfHeight, 360.0f);
    // Right and bottom are one less than the half size: -640 to 639 covers 1280 pixel columns, and
    // -360 to 359 covers 720 rows.
    EXPECT_EQ(s->right, 639.0f);
    EXPECT_EQ(s->bottom, 359.0f);
    EXPECT_EQ(s->left, -640.0f);
    EXPECT_EQ(s->top, -360.0f);
    EXPECT_EQ(s->farDistance, 10000.0f);
    const ZUS_MATRIX* p = zuGetProjectionMatrix();
    EXPECT_EQ(zuGetProjectionKind(), 0);
    // The reciprocals of the projection's scales are the tangents of the half view angles. Each
    // edge pair is a normalised direction: e = 1 / sqrt(1 + t * t) and f = t * e, so f / e gives
    // the tangent back. Pair 3 has its e negated.
    const float ix = 1.0f / p->m[0][0], iy = 1.0f / p->m[1][1];
    const ZUS_VIEW_EDGES* e = zuGetViewEdges();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::isfinite(e->e[i]) && std::isfinite(e->f[i])) << i;
    EXPECT_FLOAT_EQ(e->f[0] / e->e[0], iy);   // pair 0: t = iy
    EXPECT_FLOAT_EQ(e->f[3] / -e->e[3], ix);  // pair 3: t = ix
    EXPECT_FLOAT_EQ(e->e[0], 1.0f / std::sqrt(1.0f + iy * iy));
    EXPECT_LT(e->e[1], 0.0f);
    // An orthographic projection: the edges are the scaled extents and offsets.
    ZUS_MATRIX ortho;
    zuMakeOrthoMatrix(&ortho, -640, 640, -360, 360, 1, 10000);
    // The pointer e was fetched before this call and is read again after it, so the library must
    // update the edges in place. The extents expected below match the screen's top of -360 and
    // right of 639 with their signs turned; the offset is 0 because the volume is symmetric.
    zuSetProjection(&ortho, 1);
    EXPECT_FLOAT_EQ(e->e[0], 360.0f);
    EXPECT_FLOAT_EQ(e->e[3], -639.0f);
    EXPECT_FLOAT_EQ(e->f[0], 0.0f);
}
