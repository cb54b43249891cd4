// Material set-up on the null device: the colour record under the draw
// overrides, blending and tests from the logic record, the texture matrix
// of a map, the fog values, and what a repeated material leaves alone.
#include <cmath>
#include <cstring>
#include <limits>

#include "library/zu/zu_draw.h"
#include "library/zu/zu_material.h"
#include "tests/zu/draw_model.h"
#include "tests/zu/draw_null_device.h"

namespace {

// Holds one colour record and one draw context, rebuilt for each test, on top of the null device.
// The draw overrides and the fog values are library state, so TearDown puts them back for the
// tests that follow.
class Material : public DrawNullDevice {
protected:
    void SetUp() override {
        DrawNullDevice::SetUp();
        // With no flag set, the specularLevel of 2 below has no effect; the end of
        // OverridesOfTheColourRecord sets flag 2 to bring it in.
        colour.flags = 0;
        const float ambient[4] = {0.2f, 0.3f, 0.4f, 0.5f};
        const float diffuse[4] = {0.6f, 0.7f, 0.8f, 0.9f};
        const float specular[4] = {0.5f, 0.5f, 0.5f, 0.25f};
        std::memcpy(colour.ambient, ambient, 16);
        std::memcpy(colour.diffuse, diffuse, 16);
        std::memcpy(colour.specular, specular, 16);
        colour.shininess = 8.0f;
        colour.specularLevel = 2.0f;
        context = {};
        // A cleared context would have 0 here, which is also a valid material index, and material
        // 0 would then pass for a repeat of itself. -1 matches no index.
        context.prevMaterial = -1;
    }
    void TearDown() override {
        zuSetDiffuseOverride(1, 255, 255, 255);
        zuSetAmbientOverride(1, 255, 255, 255);
        zuSetSpecularOverride(1, 255, 255, 255);
        zuSetDiffuseAlphaOverride(1, 255);
        zuSetBlendOverride(0);
        for (int s = 0; s < 16; ++s) {
            zuSetTexOffsetOverride(s, 0, 0, 0);
        }
        zuSetFogEnable(0);
        zuSetFogRange(0, 1);
        DrawNullDevice::TearDown();
    }
    // Applies the record again under the given draw flags and returns the library's own uniform.
    // The reference shows the latest application, so values must be read before the next call.
    const ZUS_MATERIAL_UNIFORM& colourWith(uint32_t drawFlags) {
        context.drawFlags = drawFlags;
        zuApplyMaterialColor(2, &context, &colour);
        return *zuGetMaterialUniform();
    }

    ZUS_MATERIAL_COLOR colour{};
    ZUS_DRAW_CONTEXT context{};
};

TEST_F(Material, OverridesOfTheColourRecord) {
    struct Case {
        const char* what;
        uint32_t flags;
        // The lambdas in the table capture nothing, which lets them convert to this plain function
        // pointer.
        void (*set)();
        float ambient[4], diffuse[4], specular[4];
    };
    // Each override needs its draw flag: 0x100000 for diffuse, 0x200000 for ambient, 0x400000 for
    // specular and 0x800000 for diffuse alpha. Mode 1 replaces, 2 adds and 3 multiplies: ambient
    // 0.2 + 0.5 = 0.7, alpha 0.9 * 0.5 = 0.45, specular (0.5, 0.5, 0.5) times (2, 0, 1) = (1, 0,
    // 0.5). Flag 0x400 clears specular, alpha included, even with an override on.
    const Case cases[] = {
        {"no overrides: the level scales specular only with flag 2",
         0,
         [] {},
         {0.2f, 0.3f, 0.4f, 0.5f},
         {0.6f, 0.7f, 0.8f, 0.9f},
         {0.5f, 0.5f, 0.5f, 0.25f}},
        {"diffuse replaced keeps the material's alpha",
         0x100000,
         [] { zuSetDiffuseOverride(1, 1, 0, 0); },
         {0.2f, 0.3f, 0.4f, 0.5f},
         {1, 0, 0, 0.9f},
         {0.5f, 0.5f, 0.5f, 0.25f}},
        {"ambient replaced forces alpha 1",
         0x200000,
         [] { zuSetAmbientOverride(1, 0, 1, 0); },
         {0, 1, 0, 1},
         {0.6f, 0.7f, 0.8f, 0.9f},
         {0.5f, 0.5f, 0.5f, 0.25f}},
        {"ambient added keeps the material's alpha",
         0x200000,
         [] { zuSetAmbientOverride(2, 0.5f, 0.5f, 0.5f); },
         {0.7f, 0.8f, 0.9f, 0.5f},
         {0.6f, 0.7f, 0.8f, 0.9f},
         {0.5f, 0.5f, 0.5f, 0.25f}},
        {"diffuse alpha halved leaves the colour",
         0x800000,
         [] { zuSetDiffuseAlphaOverride(3, 0.5f); },
         {0.2f, 0.3f, 0.4f, 0.5f},
         {0.6f, 0.7f, 0.8f, 0.45f},
         {0.5f, 0.5f, 0.5f, 0.25f}},
        {"specular multiplied",
         0x400000,
         [] { zuSetSpecularOverride(3, 2, 0, 1); },
         {0.2f, 0.3f, 0.4f, 0.5f},
         {0.6f, 0.7f, 0.8f, 0.9f},
         {1.0f, 0, 0.5f, 0.25f}},
        {"no specular wins over its override",
         0x400400,
         [] { zuSetSpecularOverride(1, 1, 1, 1); },
         {0.2f, 0.3f, 0.4f, 0.5f},
         {0.6f, 0.7f, 0.8f, 0.9f},
         {0, 0, 0, 0}},
        {"an unknown mode changes nothing",
         0x300000,
         [] {
             // Both flags are on in this row, so only the modes 7 and 0 can be the reason that
             // nothing changes.
             zuSetDiffuseOverride(7, 1, 1, 1);
             zuSetAmbientOverride(0, 1, 1, 1);
         },
         {0.2f, 0.3f, 0.4f, 0.5f},
         {0.6f, 0.7f, 0.8f, 0.9f},
         {0.5f, 0.5f, 0.5f, 0.25f}},
    };
    // The overrides are not reset between rows. The red diffuse of the second row is still set
    // when the third runs, and the material's own diffuse is expected there because the diffuse
    // flag is off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        const ZUS_MATERIAL_UNIFORM& r = colourWith(c.flags);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(r.ambient[i], c.ambient[i]) << i;
            EXPECT_FLOAT_EQ(r.diffuse[i], c.diffuse[i]) << i;
            EXPECT_FLOAT_EQ(r.specular[i], c.specular[i]) << i;
        }
        EXPECT_FLOAT_EQ(r.shininess, 8.0f);
    }
    // The level now doubles the specular colour, 0.5 * 2 = 1, but not its alpha.
    colour.flags = 2;
    EXPECT_FLOAT_EQ(colourWith(0).specular[0], 1.0f);
    EXPECT_FLOAT_EQ(colourWith(0).specular[3], 0.25f);
}

TEST_F(Material, TheShadersGetTheSideTheSetUpChose) {
    zuApplyMaterialColor(1, &context, &colour);
    EXPECT_FLOAT_EQ(zuGetMaterialUniform()->diffuse[0], 0.6f);
    zuApplyMaterialColor(0, &context, &colour);
    EXPECT_FLOAT_EQ(zuGetMaterialUniform()->diffuse[0], 0.6f);
    // Left uninitialised on purpose of the check: the values read below must come from
    // zuInitMaterialUniform, which gives black with alpha 1 and shininess 1.
    ZUS_MATERIAL_UNIFORM neutral;
    zuInitMaterialUniform(&neutral);
    EXPECT_FLOAT_EQ(neutral.diffuse[0], 0.0f);
    EXPECT_FLOAT_EQ(neutral.diffuse[3], 1.0f);
    EXPECT_FLOAT_EQ(neutral.shininess, 1.0f);
}

TEST_F(Material, BlendPresetsOfTheBlendOverride) {
    ZUS_MATERIAL_LOGIC logic{};
    logic.flags = 0x1;
    // No preset uses ZERO or MAX for its colour blend, so a value taken from this record instead
    // of the override would show up below.
    logic.sourceBlend = D3DBLEND_ZERO;
    logic.destBlend = D3DBLEND_ZERO;
    logic.blendOp = D3DBLENDOP_MAX;
    struct Case {
        int preset;
        uint64_t source, dest, op;
    };
    const Case cases[] = {
        {0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
        {1, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD},
        {2, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        zuSetBlendOverride(c.preset);
        context.drawFlags = 0x2000000;
        // Clears the call log so that lastState sees only the states set for this preset. For a
        // state not set since then it yields ~0ull, which no 32-bit render state value can equal;
        // the blend factor check depends on that.
        d3d9NullClearCalls(device);
        zuApplyMaterialLogic(&context, &logic);
        EXPECT_EQ(lastState(D3DRS_ALPHABLENDENABLE), 1u);
        EXPECT_EQ(lastState(D3DRS_SRCBLEND), c.source);
        EXPECT_EQ(lastState(D3DRS_DESTBLEND), c.dest);
        EXPECT_EQ(lastState(D3DRS_BLENDOP), c.op);
        EXPECT_EQ(lastState(D3DRS_SRCBLENDALPHA), uint64_t(D3DBLEND_ONE));
        EXPECT_EQ(lastState(D3DRS_DESTBLENDALPHA), uint64_t(D3DBLEND_ZERO));
        EXPECT_EQ(lastState(D3DRS_SEPARATEALPHABLENDENABLE), 0u);
        EXPECT_EQ(lastState(D3DRS_BLENDFACTOR), ~0ull);  // the override leaves it alone
    }
}

TEST_F(Material, TheLogicRecordsBlendAndTests) {
    ZUS_MATERIAL_LOGIC logic{};
    logic.flags = 0x1 | 0x2 | 0x8 | 0x10;
    logic.sourceBlend = D3DBLEND_ONE;
    logic.destBlend = D3DBLEND_ONE;
    logic.alphaSourceBlend = D3DBLEND_ZERO;
    logic.alphaDestBlend = D3DBLEND_SRCALPHA;
    logic.blendOp = D3DBLENDOP_SUBTRACT;
    logic.blendFactor = 0x12345678;
    logic.alphaFunc = D3DCMP_GREATEREQUAL;
    logic.alphaRef = 0x40;
    logic.depthFunc = D3DCMP_LESS;
    zuApplyMaterialLogic(&context, &logic);
    EXPECT_EQ(lastState(D3DRS_SRCBLEND), uint64_t(D3DBLEND_ONE));
    // The record is given just one blend operation, and the alpha channel is expected to use it
    // too, although the alpha factors are separate.
    EXPECT_EQ(lastState(D3DRS_BLENDOPALPHA), uint64_t(D3DBLENDOP_SUBTRACT));
    EXPECT_EQ(lastState(D3DRS_DESTBLENDALPHA), uint64_t(D3DBLEND_SRCALPHA));
    EXPECT_EQ(lastState(D3DRS_SEPARATEALPHABLENDENABLE), 1u);
    EXPECT_EQ(lastState(D3DRS_BLENDFACTOR), 0x12345678u);
    EXPECT_EQ(lastState(D3DRS_ALPHATESTENABLE), 1u);
    EXPECT_EQ(lastState(D3DRS_ALPHAFUNC), uint64_t(D3DCMP_GREATEREQUAL));
    EXPECT_EQ(lastState(D3DRS_ALPHAREF), 0x40u);
    EXPECT_EQ(lastState(D3DRS_ZFUNC), uint64_t(D3DCMP_LESS));
    // The second word's 0x1 turns the alpha test off, draw flag 0x8 the depth test.
    context.drawFlags = 0x8;
    context.drawFlags2 = 0x1;
    // The record is unchanged and still asks for both tests, so this shows that the draw flags win
    // over it.
    zuApplyMaterialLogic(&context, &logic);
    EXPECT_EQ(lastState(D3DRS_ALPHATESTENABLE), 0u);
    EXPECT_EQ(lastState(D3DRS_ZENABLE), 0u);
    // Without blending: one, zero, add.
    logic.flags = 0;
    zuApplyMaterialLogic(&context, &logic);
    EXPECT_EQ(lastState(D3DRS_ALPHABLENDENABLE), 0u);
    // The record still names ONE as its destination factor, but with its flags cleared that value
    // is not used.
    EXPECT_EQ(lastState(D3DRS_DESTBLEND), uint64_t(D3DBLEND_ZERO));
}

TEST_F(Material, TheFlagsSetCullDepthWritesAndTheColourMask) {
    struct Case {
        uint32_t drawFlags, materialFlags;
        uint64_t cull, zwrite, mask;
    };
    // Draw bits 0x20, 0x40 and both together select no culling, CCW and CW. In the last row 0x60
    // gives CW even though the material has 0x1 set, so the draw's choice goes before the
    // material's. The mask has red 1, green 2, blue 4 and alpha 8: taking red and alpha from 15
    // leaves 6, and draw bit 0x80000000 leaves nothing.
    const Case cases[] = {
        {0, 0, D3DCULL_CW, 1, 15},
        {0, 0x1 | 0x100, D3DCULL_NONE, 0, 15},
        {0x40 | 0x4, 0, D3DCULL_CCW, 0, 15},
        {0x20, 0x200 | 0x1000, D3DCULL_NONE, 1, 0x6},  // red and alpha not written
        {0x80000000u | 0x60, 0x1, D3DCULL_CW, 1, 0},
    };
    ZUS_MATERIAL_ENTRY entry{};
    ZUS_MATERIAL material{};
    entry.kind = ZU_MATERIAL_KIND_RECORD;
    entry.material.set(&material);
    context.materialEntry = &entry;
    for (const Case& c : cases) {
        // The flags go into the record behind the context as well as into the argument below, so
        // the two agree whichever one is read.
        material.flags = c.materialFlags;
        context.drawFlags = c.drawFlags;
        zuApplyMaterialFlags(&context, c.materialFlags);
        EXPECT_EQ(lastState(D3DRS_CULLMODE), c.cull) << std::hex << c.drawFlags;
        EXPECT_EQ(lastState(D3DRS_ZWRITEENABLE), c.zwrite);
        EXPECT_EQ(lastState(D3DRS_COLORWRITEENABLE), c.mask);
    }
}

TEST_F(Material, TextureMatricesOfMaps) {
    struct Case {
        const char* what;
        uint32_t kind, mapFlags, drawFlags;
        int stage, coordSet;
        // For a map with two coordinates the first two entries of row 2 hold the translation and
        // the third is 0. Only the identity of the dual paraboloid row has 1 there.
        float row2[3], row0[2];
    };
    // Sets an offset for stage 3 only. It takes effect under draw flag 0x10000000, and stage 2
    // keeps the map's own 0.25 under the same flag.
    zuSetTexOffsetOverride(3, 1, 0.5f, 0.125f);
    ZUS_MATRIX flipOverride;
    zuMakeScaleMatrix(&flipOverride, 2.0f, 2.0f, 1.0f);
    zuSetTextureMatrixOverride(1, &flipOverride);
    // In the scaled row the factor 3 reaches row 0 while the offset stays 0.25; a scaled offset
    // would be 0.75. Kind 0x6 has two kind bits set and takes neither the map's offset nor the
    // override. Flipping v means 1 - v, hence the 1 in row 2. The matrix override needs draw flag
    // 0x1000000 and shows as its scale of 2 in row 0.
    const Case cases[] = {
        {"the translation sits in row 2", 0x2, 0, 0, 0, 0, {0.25f, 0, 0}, {1, 0}},
        {"no offset", 0x2, ZU_TEXMAP_NO_OFFSET, 0, 0, 0, {0, 0, 0}, {1, 0}},
        {"a dual paraboloid map: the identity", 0x400, ZU_TEXMAP_SCALE, 0, 0, 0, {0, 0, 1}, {1, 0}},
        {"scaled after the offset", 0x2, ZU_TEXMAP_SCALE, 0, 0, 0, {0.25f, 0, 0}, {3, 0}},
        {"the offset override of stage 3", 0x2, 0, 0x10000000, 3, 0, {0.5f, 0.125f, 0}, {1, 0}},
        {"the offset override of another stage", 0x2, 0, 0x10000000, 2, 0, {0.25f, 0, 0}, {1, 0}},
        {"two kinds in one map take no offset", 0x6, 0, 0x10000000, 3, 0, {0, 0, 0}, {1, 0}},
        {"generated coordinates flip v", 0x2, ZU_TEXMAP_NO_OFFSET, 0, 0, -1, {0, 1, 0}, {1, 0}},
        {"the matrix override applies first",
         0x2,
         ZU_TEXMAP_NO_OFFSET,
         0x1000000,
         0,
         -2,
         {0, 0, 0},
         {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZUS_TEXMAP map{};
        map.flags = c.kind | c.mapFlags;
        // Each map carries an offset and a scale, so the rows that expect none of it prove that
        // the flags or the kind hold it back. Without ZU_TEXMAP_SCALE the 3 must not appear.
        map.offsetU = 0.25f;
        map.scaleU = 3.0f;
        map.scaleV = 1.0f;
        map.texCoordSet = c.coordSet;
        context.drawFlags = c.drawFlags;
        zuApplyTexMap(c.stage, &context, &map);
        // zuApplyTexMap leaves its result in the shared shader matrices, in the entry of the stage
        // it was called for.
        const ZUS_MATRIX& t = zuShaderMatrices.texture[c.stage];
        EXPECT_FLOAT_EQ(t.m[2][0], c.row2[0]);
        EXPECT_FLOAT_EQ(t.m[2][1], c.row2[1]);
        EXPECT_FLOAT_EQ(t.m[2][2], c.row2[2]);
        EXPECT_FLOAT_EQ(t.m[0][0], c.row0[0]);
        EXPECT_FLOAT_EQ(t.m[0][1], c.row0[1]);
    }
}

TEST_F(Material, TheMapsSamplerStates) {
    // The map refers to the filter and mip records through set(), so all three must live until
    // zuApplyTexMap has run.
    struct Records {
        ZUS_TEXMAP map{};
        ZUS_TEXMAP_FILTER filter{D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC, D3DTEXF_POINT, 4};
        ZUS_TEXMAP_MIP mip{3, 0.5f};
    } r;
    r.map.flags = 0x2;
    r.map.addressU = D3DTADDRESS_MIRROR;
    r.map.addressV = D3DTADDRESS_CLAMP;
    r.map.borderColor = 0xFF00FF00;
    r.map.filter.set(&r.filter);
    r.map.mip.set(&r.mip);
    zuApplyTexMap(1, &context, &r.map);
    auto value = [&](D3DSAMPLERSTATETYPE type) { return lastSampler(1, type); };
    EXPECT_EQ(value(D3DSAMP_ADDRESSU), uint64_t(D3DTADDRESS_MIRROR));
    EXPECT_EQ(value(D3DSAMP_ADDRESSV), uint64_t(D3DTADDRESS_CLAMP));
    EXPECT_EQ(value(D3DSAMP_BORDERCOLOR), 0xFF00FF00u);
    EXPECT_EQ(value(D3DSAMP_MAGFILTER), uint64_t(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(value(D3DSAMP_MAXANISOTROPY), 4u);
    EXPECT_EQ(value(D3DSAMP_MAXMIPLEVEL), 3u);
    // Direct3D takes the bias as a 32-bit word that holds the bits of the float, not a converted
    // number: 0.5 is passed as 0x3F000000. memcpy gets these bits without breaking the aliasing
    // rules.
    uint32_t bias;
    std::memcpy(&bias, &r.mip.mipBias, 4);
    EXPECT_EQ(value(D3DSAMP_MIPMAPLODBIAS), bias);
    EXPECT_EQ(value(D3DSAMP_SRGBTEXTURE), 0u);
}

TEST_F(Material, AMapsTextureIndexIsCheckedAgainstTheCurrentList) {
    IDirect3DTexture9* texture = smallTexture();
    ASSERT_NE(texture, nullptr);
    // Backing storage for the texture list. It must outlive the list's time as the current one,
    // which ends with zuSetTexList(nullptr) below.
    std::vector<uint8_t> bytes;
    zuSetTexList(textureList(&bytes, 1, 0, texture));
    ZUS_TEXMAP map{};
    map.flags = 0x2;
    // The list has one entry, so 1 is just past its end and -1 before its start. Index 0 goes
    // first to leave a texture bound: a bad index then has to unbind the stage and not merely skip
    // it.
    for (int index : {0, 1, -1}) {
        map.textureIndex = index;
        // Keeps anything the call writes to stderr out of the test log; the text itself is not
        // checked.
        testing::internal::CaptureStderr();
        zuApplyTexMap(2, &context, &map);
        testing::internal::GetCapturedStderr();
        IDirect3DBaseTexture9* bound = nullptr;
        device->GetTexture(2, &bound);
        EXPECT_EQ(bound, index == 0 ? texture : nullptr) << index;
        if (bound != nullptr) {
            // GetTexture adds a reference to the texture it returns, and that reference has to be
            // given back here.
            bound->Release();
        }
    }
    // The list is dropped while its bytes still exist, then the stage is unbound, and the test's
    // own reference goes last.
    zuSetTexList(nullptr);
    device->SetTexture(2, nullptr);
    texture->Release();
}

TEST_F(Material, FogOnAndOff) {
    zuSetFogEnable(1);
    zuSetFogColor(0.1f, 0.2f, 0.3f);
    zuSetFogRange(10.0f, 20.0f);
    zuSetDrawFog(1);
    EXPECT_FLOAT_EQ(zuGetDrawFogDensity(), 1.0f);
    EXPECT_FLOAT_EQ(zuGetDrawFogStart(), 10.0f);
    EXPECT_FLOAT_EQ(zuGetDrawFogEnd(), 20.0f);
    // The scale is 1 / (end - start), here 1 / (20 - 10).
    EXPECT_FLOAT_EQ(zuGetDrawFogScale(), 0.1f);
    EXPECT_FLOAT_EQ(zuGetFogColor()[3], 1.0f);
    zuSetDrawFog(0);  // off: beyond the far distance
    EXPECT_FLOAT_EQ(zuGetDrawFogDensity(), 0.0f);
    EXPECT_FLOAT_EQ(zuGetDrawFogStart(), zuGetScreen()->farDistance);
    // An end one unit past the start keeps the scale at 1 / 1 = 1 while fog is off, so no division
    // by zero arises.
    EXPECT_FLOAT_EQ(zuGetDrawFogEnd(), zuGetScreen()->farDistance + 1.0f);
    EXPECT_FLOAT_EQ(zuGetDrawFogScale(), 1.0f);
    // An empty range is not guarded against: 1 / (5 - 5) gives infinity, and the test fixes that
    // result.
    zuSetFogRange(5.0f, 5.0f);
    zuSetDrawFog(1);
    EXPECT_EQ(zuGetDrawFogScale(), std::numeric_limits<float>::infinity());
    // The material's no-fog flag turns the draw's fog off.
    context.drawFlags = 0;
    zuApplyMaterialFlags(&context, ZU_MATFLAG_NO_FOG);
    EXPECT_FLOAT_EQ(zuGetDrawFogDensity(), 0.0f);
    // The context has no material entry in this test, so the flags argument alone decides. Without
    // the no-fog flag the draw's fog comes back, because fog as a whole is still enabled.
    zuApplyMaterialFlags(&context, 0);
    EXPECT_FLOAT_EQ(zuGetDrawFogDensity(), 1.0f);
}

TEST_F(Material, TheSameMaterialAgainSetsNothing) {
    struct Records {
        ZUS_MATERIAL_ENTRY entry{};
        ZUS_MATERIAL material{};
        ZUS_MATERIAL_COLOR colour{};
        ZUS_MATERIAL_LOGIC logic{};
    } r;
    r.entry.kind = ZU_MATERIAL_KIND_RECORD;
    r.entry.material.set(&r.material);
    r.material.color.set(&r.colour);
    r.material.logic.set(&r.logic);
    context.materialEntry = &r.entry;
    // Material 0 after prevMaterial -1 counts as a change, so the first call applies the records
    // in full.
    context.material = 0;
    EXPECT_EQ(zuDefaultMaterialCallback(&context), 1);
    EXPECT_GT(calls("SetRenderState").size(), 1u);
    // The callback knows a repeat by equal indices, so this is what a second draw with the same
    // material looks like. The log is cleared next to count the calls of the repeat alone.
    context.prevMaterial = 0;
    d3d9NullClearCalls(device);
    EXPECT_EQ(zuDefaultMaterialCallback(&context), 1);
    EXPECT_EQ(calls("SetRenderState").size(), 1u);  // the solid fill only
    EXPECT_TRUE(calls("SetTexture").empty());
    EXPECT_TRUE(calls("SetSamplerState").empty());
    // A repeated pass applies it in full again.
    context.pass = 1;
    d3d9NullClearCalls(device);
    zuDefaultMaterialCallback(&context);
    // prevMaterial still equals material here; the nonzero pass is what brings the full set-up
    // back.
    EXPECT_GT(calls("SetRenderState").size(), 1u);
}

}  // namespace
