// Shader profiles and keys: packing, byte order, range masking, primitive
// keys and the map kinds the draw flags switch off; and the option defines.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "library/zu/zu_shader.h"
#include "tests/zu/shader_null_device.h"

namespace {

ZUS_SHADER_PROFILE profile() {
    ZUS_SHADER_PROFILE p;
    zuInitShaderProfile(&p);
    return p;
}

ZUS_SHADER_KEY keyOf(const ZUS_SHADER_PROFILE& p) {
    ZUS_SHADER_KEY k;
    zuMakeShaderKey(&k, &p);
    return k;
}

// Words run from the lowest bits up: a holds bits 0 to 31 of the key, b bits 32 to 63, and so on.
ZUS_SHADER_KEY words(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return {{a, b, c, d}}; }

}  // namespace

// Stays outside the unnamed namespace, beside the key type, so that gtest's templates find it by
// argument-dependent lookup when EXPECT_EQ compares two keys. PrintTo is found in the same way for
// failure messages.
bool operator==(const ZUS_SHADER_KEY& a, const ZUS_SHADER_KEY& b) {
    return zuCompareShaderKey(&a, &b) == 0;
}

void PrintTo(const ZUS_SHADER_KEY& k, std::ostream* os) {
    *os << std::hex << k.word[0] << ' ' << k.word[1] << ' ' << k.word[2] << ' ' << k.word[3];
}

TEST(ShaderKey, DefaultProfilePacksToTheCoordinateBiasAndBack) {
    // The eight coordinate entries take 3 bits each from bit 42 and store the value plus 3. A
    // default of 0 is therefore stored as binary 011, and eight of those make 0xB6DB6C00. The last
    // entry begins at bit 63, so its upper two bits fall into word 2 and leave the 1 there.
    EXPECT_EQ(keyOf(profile()), words(0, 0xB6DB6C00, 1, 0));
    ZUS_SHADER_PROFILE back;
    const ZUS_SHADER_KEY k = keyOf(profile());
    zuUnpackShaderKey(&back, &k);
    for (int i = 0; i < ZU_SHADER_OPTION_COUNT; ++i)
        EXPECT_EQ(back.option[i], 0) << i;
    // A key of all zeros is not the default key: taking the bias off gives -3 in the eight
    // coordinate entries and 0 elsewhere.
    const ZUS_SHADER_KEY zero = words(0, 0, 0, 0);
    zuUnpackShaderKey(&back, &zero);
    for (int i = 0; i < ZU_SHADER_OPTION_COUNT; ++i)
        EXPECT_EQ(back.option[i], i >= ZU_OPT_TEXCOORD0 && i < ZU_OPT_TEXCOORD0 + 8 ? -3 : 0) << i;
}

TEST(ShaderKey, FieldsSitWhereTheLayoutPutsThem) {
    struct Case {
        int option, value;
        ZUS_SHADER_KEY key;  // relative to the default key
    };
    // A value is shifted to the first bit of its field. A transform mode of 2 gives 2 << 5 = 0x40;
    // a user profile of 63 gives 63 << 2 = 0xFC, and with the 1 from the last coordinate entry
    // word 2 becomes 0xFD. Coordinate 4 is stored as 7, which sets both of that entry's bits in
    // word 2. Moving a field changes these numbers.
    const Case cases[] = {
        {ZU_OPT_VTX_COLOR, 1, words(0x1, 0xB6DB6C00, 1, 0)},
        {ZU_OPT_VTX_TFM_MODE, 2, words(0x40, 0xB6DB6C00, 1, 0)},
        {ZU_OPT_MAP_NORMAL, 2, words(0x8000, 0xB6DB6C00, 1, 0)},
        {ZU_OPT_SHADOW_MAPS, 2, words(0, 0xB6DB6C08, 1, 0)},
        {ZU_OPT_SAMPLERCUBE1 + 1, 1, words(0, 0xB6DB6E00, 1, 0)},  // cube 2, bit 41
        // The last coordinate entry spans words 1 and 2: -3 stores 0 there.
        {ZU_OPT_TEXCOORD0 + 7, -3, words(0, 0x36DB6C00, 0, 0)},
        {ZU_OPT_TEXCOORD0 + 7, 4, words(0, 0xB6DB6C00, 3, 0)},
        {ZU_OPT_USER_PROFILE, 63, words(0, 0xB6DB6C00, 0xFD, 0)},
        {ZU_OPT_USER_PROFILE_DRAWOBJ, 255, words(0, 0xB6DB6C00, 0xFF01, 0)},
    };
    for (const Case& c : cases) {
        // A fresh profile for each case, so the key differs from the default in one field only.
        ZUS_SHADER_PROFILE p = profile();
        p.option[c.option] = c.value;
        EXPECT_EQ(keyOf(p), c.key) << "option " << c.option << " = " << c.value;
        ZUS_SHADER_PROFILE back;
        const ZUS_SHADER_KEY k = keyOf(p);
        // Unpacking has to give the value back, the negative coordinate included.
        zuUnpackShaderKey(&back, &k);
        EXPECT_EQ(back.option[c.option], c.value) << "option " << c.option;
    }
}

TEST(ShaderKey, KeysOrderByTheirFirstDifferingByte) {
    ZUS_SHADER_PROFILE colour = profile(), colour1 = profile(), user = profile();
    colour.option[ZU_OPT_VTX_COLOR] = 1;
    colour1.option[ZU_OPT_VTX_COLOR_SPECULAR] = 1;
    // This value sits in byte 9 of the key. The comparison is settled at byte 0, where colour has
    // 1 and user has 0, so the 255 further on does not count.
    user.option[ZU_OPT_USER_PROFILE_DRAWOBJ] = 255;  // a high byte only
    const ZUS_SHADER_KEY a = keyOf(colour), b = keyOf(colour1), c = keyOf(user);
    EXPECT_EQ(zuCompareShaderKey(&a, &b), -1);
    EXPECT_EQ(zuCompareShaderKey(&b, &a), 1);
    EXPECT_EQ(zuCompareShaderKey(&c, &a), -1);  // byte 0 is zero
    EXPECT_EQ(zuCompareShaderKey(&a, &a), 0);
    // Not the numeric order: 0x100 is the larger number, its first byte the smaller.
    const ZUS_SHADER_KEY low = words(1, 0, 0, 0), high = words(0x100, 0, 0, 0);
    // In byte order the first key starts 00 01 and the second 01 00, so 0x100 sorts first. The
    // program cache sorts and searches by this order, so both must use the same comparison.
    EXPECT_EQ(zuCompareShaderKey(&high, &low), -1);
}

TEST(ShaderKey, OutOfRangeValuesAreMaskedAndReportedOnce) {
    ZUS_SHADER_PROFILE p = profile();
    p.option[ZU_OPT_TEXCOORD0] = 9;            // 12 stored: masked to 4, i.e. a value of 1
    p.option[ZU_OPT_USER_PROFILE] = 0x41;      // masked to 1
    p.option[ZU_OPT_VTX_COLOR_SPECULAR] = -1;  // masked to 1
    testing::internal::CaptureStderr();
    const ZUS_SHADER_KEY k = keyOf(p);
    // Packs the same bad profile again: three options are out of range, so three lines in the log
    // mean that the second pass reported nothing.
    keyOf(p);
    const std::string log = testing::internal::GetCapturedStderr();
    ZUS_SHADER_PROFILE back;
    zuUnpackShaderKey(&back, &k);
    EXPECT_EQ(back.option[ZU_OPT_TEXCOORD0], 1);
    EXPECT_EQ(back.option[ZU_OPT_USER_PROFILE], 1);
    EXPECT_EQ(back.option[ZU_OPT_VTX_COLOR_SPECULAR], 1);
    // Without the mask, bit 6 of 0x41 would land in the draw user profile, the fourth bit of 12 in
    // the next coordinate entry, and the -1 in the bits above its own. The neighbours must still
    // read 0.
    for (int i = 0; i < ZU_SHADER_OPTION_COUNT; ++i) {
        if (i != ZU_OPT_TEXCOORD0 && i != ZU_OPT_USER_PROFILE && i != ZU_OPT_VTX_COLOR_SPECULAR) {
            EXPECT_EQ(back.option[i], 0) << "option " << i << " took spilt bits";
        }
    }
    size_t lines = 0;
    for (char ch : log)
        lines += ch == '\n';
    EXPECT_EQ(lines, 3u) << log;
}

TEST(ShaderKey, PrimitiveKeys) {
    ZUS_SHADER_KEY k;
    zuMakePrimShaderKey(&k, 0, 0, 0, 0, 0);
    ZUS_SHADER_PROFILE p = profile();
    // Specular is on even with all five arguments at 0. The same profile is built up for the later
    // checks, so it stays set there.
    p.option[ZU_OPT_SPECULAR] = 1;
    EXPECT_EQ(k, keyOf(p));
    zuMakePrimShaderKey(&k, 1, 1, 1, 1, 1);
    p.option[ZU_OPT_LIGHTING] = p.option[ZU_OPT_VTX_NORMAL] = p.option[ZU_OPT_VTX_COLOR] = 1;
    p.option[ZU_OPT_MAP_BASE] = 1;
    // Mode 1 selects the generated coordinate, stored as -1, where a mode of 2 below gives the
    // ordinary set 0.
    p.option[ZU_OPT_TEXCOORD0] = -1;
    EXPECT_EQ(k, keyOf(p));
    zuMakePrimShaderKey(&k, 1, 1, 1, 1, 2);  // any other mode reads set 0
    p.option[ZU_OPT_TEXCOORD0] = 0;
    EXPECT_EQ(k, keyOf(p));
}

TEST(ShaderKey, EnabledMapKinds) {
    // There are 20 map kinds, one bit each, and the low ten draw flags switch none of them off.
    EXPECT_EQ(zuGetEnabledMapKinds(0xFFFFFFFF, 0x3FF), 0xFFFFFu);
    // Flag 0x400 takes away kind bit 0 and flag 0x8000 kind bit 4. A first argument of 0 disables
    // nothing by itself.
    EXPECT_EQ(zuGetEnabledMapKinds(0, 0x400 | 0x8000), 0xFFFFFu & ~0x1u & ~0x10u);
    // Everything off leaves base and the three decals.
    EXPECT_EQ(zuGetEnabledMapKinds(0, 0x3FFFC00), 0x2u | 0x4u | 0x80u | 0x100u);
}

// ---- defines ----

namespace {

ZUS_SHADER_SETTINGS gameSettings() { return gameShaderSettings(); }

// The map makes lookups by name easy but loses the sequence and would hide a repeated name, so the
// caller can also collect the pairs in the order they were made.
std::map<std::string, std::string> definesOf(const ZUS_SHADER_PROFILE& p,
                                             std::vector<std::string>* order = nullptr) {
    ZUS_SHADER_SETTINGS s = gameSettings();
    // One pair more than the defines: the list ends with a pair of null pointers, as D3DX expects
    // of a macro array, and that is what index 96 checks.
    D3DXMACRO pairs[ZU_SHADER_DEFINE_COUNT + 1];
    char text[ZU_SHADER_DEFINE_TEXT_SIZE];
    EXPECT_EQ(zuMakeShaderDefinesFor(pairs, text, sizeof text, &s, &p), 96);
    EXPECT_EQ(pairs[96].Name, nullptr);
    EXPECT_EQ(pairs[96].Definition, nullptr);
    std::map<std::string, std::string> out;
    for (int i = 0; i < 96; ++i) {
        // Copies into strings, because the pairs and the text are locals that end with this call.
        out[pairs[i].Name] = pairs[i].Definition;
        if (order)
            order->push_back(std::string(pairs[i].Name) + "=" + pairs[i].Definition);
    }
    return out;
}

}  // namespace

TEST(ShaderDefines, DefaultProfileUnderTheGameSettings) {
    std::vector<std::string> order;
    definesOf(profile(), &order);
    // The sequence is compared as well as the values. A texture of -1 means that the map is
    // absent, while 0 would be the first sampler; a coordinate define stays 0 for an absent map.
    // These 52 lines, 16 for the user maps, 8 for shadows and samplers, 4 totals and 16 single
    // bits make the 96 that definesOf expects.
    std::vector<std::string> want = {
        "ZUD_PROF_NORMALIZE_VTX_NORMAL=1",
        "ZUD_PROF_RESCALE_NORMAL=0",
        "ZUD_PROF_VTX_SPECULAR=0",
        "ZUD_PROF_MAX_PARALLEL_LIGHT=1",
        "ZUD_PROF_MAX_POINT_LIGHT=0",
        "ZUD_PROF_MAX_SPOT_LIGHT=0",
        "ZUD_PROF_LIGHT_AMBIENT=0",
        "ZUD_PROF_POINTLIGHT_DISTATTEN=0",
        "ZUD_PROF_SPOTLIGHT_DISTATTEN=0",
        "ZUD_PROF_CALC_VTX_BINORMAL=0",
        "ZUD_PROF_FOG_MODEL=1",
        "ZUD_PROF_DISTANCE_FOG=0",
        "ZUD_PROF_FRAG_FOG=0",
        "ZUD_PROF_MAX_USER_UNIFORM=4",
        "ZUD_PROF_NO_SCALE_ENVELOPE=0",
        "ZUD_OPT_VTX_COLOR=0",
        "ZUD_OPT_VTX_COLOR_SPECULAR=0",
        "ZUD_OPT_VTX_NORMAL=0",
        "ZUD_OPT_VTX_OBJECT_SPACE_NORMAL=0",
        "ZUD_OPT_VTX_REVERSE_TANGENT=0",
        "ZUD_OPT_VTX_TFM_MODE=0",
        "ZUD_OPT_LIGHTING=0",
        "ZUD_OPT_SPECULAR=0",
        "ZUD_OPT_TWOSIDED_LIGHTING=0",
        "ZUD_OPT_TANGENT_SPACE=0",
        "ZUD_OPT_FRAG_LIGHTING=0",
        "ZUD_OPT_NUM_FRAG_PARALLEL_LIGHT=0",
        "ZUD_OPT_NUM_FRAG_POINT_LIGHT=0",
        "ZUD_OPT_TEX_NORMAL=-1",
        "ZUD_OPT_NORMALMAP_AXLY=0",
        "ZUD_OPT_TEXCOORD_NORMAL=0",
        "ZUD_OPT_TEX_BASE=-1",
        "ZUD_OPT_TEXCOORD_BASE=0",
        "ZUD_OPT_TEX_DECAL=-1",
        "ZUD_OPT_TEXCOORD_DECAL=0",
        "ZUD_OPT_TEX_DECAL2=-1",
        "ZUD_OPT_TEXCOORD_DECAL2=0",
        "ZUD_OPT_TEX_DECAL3=-1",
        "ZUD_OPT_TEXCOORD_DECAL3=0",
        "ZUD_OPT_TEX_SPECULAR=-1",
        "ZUD_OPT_TEXCOORD_SPECULAR=0",
        "ZUD_OPT_TEX_SHININESS=-1",
        "ZUD_OPT_TEXCOORD_SHININESS=0",
        "ZUD_OPT_TEX_DUALPARABOLOID=-1",
        "ZUD_OPT_TEX_ENVMASK=-1",
        "ZUD_OPT_TEXCOORD_ENVMASK=0",
        "ZUD_OPT_TEX_MODULATE=-1",
        "ZUD_OPT_TEXCOORD_MODULATE=0",
        "ZUD_OPT_TEX_ADD=-1",
        "ZUD_OPT_TEXCOORD_ADD=0",
        "ZUD_OPT_TEX_OPACITY=-1",
        "ZUD_OPT_TEXCOORD_OPACITY=0",
    };
    for (int u = 1; u <= 8; ++u) {
        want.push_back("ZUD_OPT_TEX_USER" + std::to_string(u) + "=-1");
        want.push_back("ZUD_OPT_TEXCOORD_USER" + std::to_string(u) + "=0");
    }
    // Shadows and samplers have a texture number but no coordinate define, unlike the user maps
    // above.
    for (const char* s :
         {"TEX_SHADOW", "TEX_SHADOW2", "TEX_SAMPLER2D1", "TEX_SAMPLER2D2", "TEX_SAMPLER3D1",
          "TEX_SAMPLER3D2", "TEX_SAMPLERCUBE1", "TEX_SAMPLERCUBE2"})
        want.push_back(std::string("ZUD_OPT_") + s + "=-1");
    want.push_back("ZUD_OPT_MAX_TEXCOORD=0");
    want.push_back("ZUD_OPT_MAX_TEXMAP=0");
    want.push_back("ZUD_USER_PROFILE=0");
    want.push_back("ZUD_USER_PROFILE_DRAWOBJ=0");
    for (const char* prefix : {"ZUD_USER_PROFILE_", "ZUD_USER_PROFILE_DRAWOBJ_"})
        for (const char* bit : {"01", "02", "04", "08", "10", "20", "40", "80"})
            want.push_back(std::string(prefix) + bit + "=0");
    EXPECT_EQ(order, want);
}

TEST(ShaderDefines, TextureAssignment) {
    struct Case {
        const char* name;
        // Applied on top of a default profile, so a case lists only the options it changes.
        std::vector<std::pair<int, int>> options;  // option index, value
        std::map<std::string, std::string> expect;
    };
    // Maps that are present take texture numbers in a fixed order, starting with normal, base and
    // the decals, then shadows and samplers. Coordinate entries are handed out in the same order,
    // but the dual paraboloid map takes none: in the second case base has texture 0 and entry 0
    // (set 2), the paraboloid texture 1, and the mask texture 2 with entry 1 (set 3). MAX_TEXCOORD
    // is the highest set plus one, here 4, so a lone generated coordinate of -1 gives 0. The
    // single-bit defines carry the bit's value: 0x41 yields 1 and 64.
    const Case cases[] = {
        {"normal map on set 0, base on set 1",
         {{ZU_OPT_MAP_NORMAL, 1}, {ZU_OPT_MAP_BASE, 1}, {ZU_OPT_TEXCOORD0 + 1, 1}},
         {{"ZUD_OPT_TEX_NORMAL", "0"},
          {"ZUD_OPT_TEXCOORD_NORMAL", "0"},
          {"ZUD_OPT_TEX_BASE", "1"},
          {"ZUD_OPT_TEXCOORD_BASE", "1"},
          {"ZUD_OPT_TANGENT_SPACE", "1"},
          {"ZUD_OPT_NORMALMAP_AXLY", "0"},
          {"ZUD_OPT_MAX_TEXCOORD", "2"},
          {"ZUD_OPT_MAX_TEXMAP", "2"}}},
        {"dual paraboloid between base and environment mask",
         {{ZU_OPT_MAP_BASE, 1},
          {ZU_OPT_MAP_DUALPARABOLOID, 1},
          {ZU_OPT_MAP_ENVMASK, 1},
          {ZU_OPT_TEXCOORD0, 2},
          {ZU_OPT_TEXCOORD0 + 1, 3}},
         {{"ZUD_OPT_TEX_BASE", "0"},
          {"ZUD_OPT_TEXCOORD_BASE", "2"},
          {"ZUD_OPT_TEX_DUALPARABOLOID", "1"},
          {"ZUD_OPT_TEX_ENVMASK", "2"},
          {"ZUD_OPT_TEXCOORD_ENVMASK", "3"},
          {"ZUD_OPT_MAX_TEXCOORD", "4"},
          {"ZUD_OPT_MAX_TEXMAP", "3"}}},
        {"two decals of a count of 2, and the second axis layout",
         {{ZU_OPT_MAP_NORMAL, 2}, {ZU_OPT_MAP_DECAL, 2}},
         {{"ZUD_OPT_NORMALMAP_AXLY", "1"},
          {"ZUD_OPT_TEX_DECAL", "1"},
          {"ZUD_OPT_TEX_DECAL2", "2"},
          {"ZUD_OPT_TEX_DECAL3", "-1"},
          {"ZUD_OPT_TEXCOORD_DECAL3", "0"}}},
        {"a generated coordinate on the only map",
         {{ZU_OPT_MAP_BASE, 1}, {ZU_OPT_TEXCOORD0, -1}},
         {{"ZUD_OPT_TEXCOORD_BASE", "-1"},
          {"ZUD_OPT_MAX_TEXCOORD", "0"},
          {"ZUD_OPT_MAX_TEXMAP", "1"}}},
        {"shadows and user samplers after the maps",
         {{ZU_OPT_MAP_BASE, 1},
          {ZU_OPT_SHADOW_MAPS, 2},
          {ZU_OPT_SAMPLER2D1, 1},
          {ZU_OPT_SAMPLERCUBE1, 1}},
         {{"ZUD_OPT_TEX_SHADOW", "1"},
          {"ZUD_OPT_TEX_SHADOW2", "2"},
          {"ZUD_OPT_TEX_SAMPLER2D1", "3"},
          {"ZUD_OPT_TEX_SAMPLER2D2", "-1"},
          {"ZUD_OPT_TEX_SAMPLERCUBE1", "4"},
          {"ZUD_OPT_MAX_TEXMAP", "5"}}},
        {"per-pixel lights",
         {{ZU_OPT_NUM_FRAG_POINT_LIGHT, 2}},
         {{"ZUD_OPT_FRAG_LIGHTING", "1"}, {"ZUD_OPT_NUM_FRAG_POINT_LIGHT", "2"}}},
        {"draw user profile 0x41, material user profile 0x22",
         {{ZU_OPT_USER_PROFILE_DRAWOBJ, 0x41}, {ZU_OPT_USER_PROFILE, 0x22}},
         {{"ZUD_USER_PROFILE_DRAWOBJ", "65"},
          {"ZUD_USER_PROFILE_DRAWOBJ_01", "1"},
          {"ZUD_USER_PROFILE_DRAWOBJ_02", "0"},
          {"ZUD_USER_PROFILE_DRAWOBJ_40", "64"},
          {"ZUD_USER_PROFILE_DRAWOBJ_80", "0"},
          {"ZUD_USER_PROFILE", "34"},
          {"ZUD_USER_PROFILE_02", "2"},
          {"ZUD_USER_PROFILE_20", "32"},
          {"ZUD_USER_PROFILE_01", "0"}}},
    };
    for (const Case& c : cases) {
        ZUS_SHADER_PROFILE p = profile();
        for (auto [option, value] : c.options)
            p.option[option] = value;
        std::map<std::string, std::string> got = definesOf(p);
        // A name missing from the output reads as an empty string here, which no expected value
        // equals, so a lost define fails too. Defines that a case does not list are not checked.
        for (const auto& [name, value] : c.expect)
            EXPECT_EQ(got[name], value) << c.name << ": " << name;
    }
}

TEST(ShaderDefines, TooSmallATextIsRefused) {
    ZUS_SHADER_SETTINGS s = gameSettings();
    ZUS_SHADER_PROFILE p = profile();
    D3DXMACRO pairs[ZU_SHADER_DEFINE_COUNT + 1];
    char text[256];
    // 256 bytes cannot hold the text of all the defines. The call must answer -1 and not a smaller
    // count, which a caller could take for a complete list.
    EXPECT_EQ(zuMakeShaderDefinesFor(pairs, text, sizeof text, &s, &p), -1);
}
