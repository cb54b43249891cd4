// The standard shader compiles and links on Mesa for the built-in set and for
// profiles that switch on every option, under the game's and other settings.
#include "tests/zu/shader_std_fixture.h"

#include <functional>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_shader.h"
#include "library/zu/zu_device.h"
#include "tools/datakit/dk_shader.h"

using namespace d3d9test;
using namespace zutest;

namespace {

// The function changes a default profile in place, so a variant lists only the options that differ
// from the default.
struct Variant {
    const char* name;
    std::function<void(ZUS_SHADER_PROFILE&)> set;
};

const Variant kVariants[] = {
    {"lit with every surface map",
     [](ZUS_SHADER_PROFILE& p) {
         p.option[ZU_OPT_VTX_NORMAL] = 1;
         p.option[ZU_OPT_LIGHTING] = p.option[ZU_OPT_SPECULAR] = 1;
         for (int k = ZU_OPT_MAP_BASE; k <= ZU_OPT_MAP_OPACITY; ++k)
             p.option[k] = 1;
         // Set after the loop so that the loop's 1 cannot replace it.
         p.option[ZU_OPT_MAP_DECAL] = 3;
         p.option[ZU_OPT_TEXCOORD0 + 1] = 1;
         // Negative entries are compiled next to ordinary set numbers; entries not named here keep
         // their default.
         p.option[ZU_OPT_TEXCOORD0 + 2] = -1;
         p.option[ZU_OPT_TEXCOORD0 + 3] = -2;
         p.option[ZU_OPT_TEXCOORD0 + 4] = -3;
         p.option[ZU_OPT_TEXCOORD0 + 7] = 4;
     }},
    {"normal map per-pixel lights, two-sided, skinned with indices",
     [](ZUS_SHADER_PROFILE& p) {
         p.option[ZU_OPT_VTX_NORMAL] = p.option[ZU_OPT_LIGHTING] = 1;
         p.option[ZU_OPT_SPECULAR] = p.option[ZU_OPT_TWOSIDED_LIGHTING] = 1;
         p.option[ZU_OPT_VTX_TFM_MODE] = 2;
         p.option[ZU_OPT_NUM_FRAG_PARALLEL_LIGHT] = 1;
         p.option[ZU_OPT_NUM_FRAG_POINT_LIGHT] = 2;
         // 2 is the value the mesh request gives for a map flagged ZU_TEXMAP_NORMAL_AXES2; the
         // next variant uses the plain 1.
         p.option[ZU_OPT_MAP_NORMAL] = 2;
         p.option[ZU_OPT_MAP_SHININESS] = 1;
         p.option[ZU_OPT_VTX_REVERSE_TANGENT] = 1;
     }},
    {"object-space normal map, weights only",
     [](ZUS_SHADER_PROFILE& p) {
         p.option[ZU_OPT_VTX_NORMAL] = p.option[ZU_OPT_LIGHTING] = 1;
         p.option[ZU_OPT_VTX_OBJECT_SPACE_NORMAL] = 1;
         p.option[ZU_OPT_VTX_TFM_MODE] = 1;
         p.option[ZU_OPT_NUM_FRAG_PARALLEL_LIGHT] = 3;
         p.option[ZU_OPT_MAP_NORMAL] = 1;
     }},
    {"user maps, shadows and every user sampler",
     [](ZUS_SHADER_PROFILE& p) {
         p.option[ZU_OPT_VTX_COLOR] = p.option[ZU_OPT_VTX_COLOR_SPECULAR] = 1;
         // Six user maps and two shadow maps already fill eight stages, and the six samplers come
         // on top. A mesh request would drop them, but a profile written by hand is not held to
         // the stage count.
         for (int k = ZU_OPT_MAP_USER1; k < ZU_OPT_MAP_USER1 + 6; ++k)
             p.option[k] = 1;
         p.option[ZU_OPT_SHADOW_MAPS] = 2;
         for (int k = ZU_OPT_SAMPLER2D1; k < ZU_OPT_SAMPLER2D1 + 6; ++k)
             p.option[k] = 1;
         // All bits on: 63 is six bits and 255 the full eight of the draw's profile.
         p.option[ZU_OPT_USER_PROFILE] = 63;
         p.option[ZU_OPT_USER_PROFILE_DRAWOBJ] = 255;
     }},
    {"eight user maps and dual paraboloid",
     [](ZUS_SHADER_PROFILE& p) {
         p.option[ZU_OPT_VTX_NORMAL] = 1;
         p.option[ZU_OPT_MAP_DUALPARABOLOID] = 1;
         for (int k = ZU_OPT_MAP_USER1; k <= ZU_OPT_MAP_USER1 + 7; ++k)
             p.option[k] = 1;
         // 0x15 is binary 10101, every other bit, where the variant above sets them all.
         p.option[ZU_OPT_USER_PROFILE] = 0x15;
     }},
    {"glass",
     [](ZUS_SHADER_PROFILE& p) {
         p.option[ZU_OPT_VTX_NORMAL] = p.option[ZU_OPT_LIGHTING] = 1;
         p.option[ZU_OPT_MAP_BASE] = 1;
         p.option[ZU_OPT_SAMPLER2D1] = 1;
     }},
};

// Starts from the game's settings, so a setting not named here keeps the game's value. Vertex
// normal normalisation is the one switched off.
ZUS_SHADER_SETTINGS allSettings() {
    ZUS_SHADER_SETTINGS s = gameSettings();
    s.RESCALE_NORMAL = s.LIGHT_AMBIENT = s.POINTLIGHT_DISTATTEN = 1;
    s.NORMALIZE_VTX_NORMAL = 0;
    s.MAX_PARALLEL_LIGHT = s.MAX_POINT_LIGHT = s.MAX_SPOT_LIGHT = 3;
    s.DISTANCE_FOG = s.FRAG_FOG = s.NO_SCALE_ENVELOPE = s.CALC_VTX_BINORMAL = 1;
    s.VTX_SPECULAR = 1;
    s.FOG_MODEL = 2;
    return s;
}

}  // namespace

TEST_F(GlDevice, EveryBuiltinProgramLinks) {
    ZUS_SHADER_SETTINGS settings = gameSettings();
    std::vector<uint8_t> storage(zuCalcShaderCacheSize(64));
    zuInitShaderCache(&settings, storage.data(), 64);
    // Setting up the cache requests the built-in programs by itself. The count must match before
    // the loop indexes their records.
    ASSERT_EQ(zuGetShaderRequestedCount(), ZU_BUILTIN_SHADER_COUNT);
    for (int i = 0; i < ZU_BUILTIN_SHADER_COUNT; ++i) {
        ZUS_SHADER_PROFILE p;
        zuUnpackShaderKey(&p, &zuGetShaderProgramRecord(i)->key);
        StdBlobs b = compileStd(settings, p);
        // ASSERT, because after a failed compile there would be no blob to link.
        ASSERT_EQ(b.error, "") << "built-in " << i;
        EXPECT_EQ(linkOnGl(b.vs, b.ps), "") << "built-in " << i;
    }
}

TEST_F(GlDevice, EveryOptionCompilesAndLinks) {
    const ZUS_SHADER_SETTINGS settingSets[] = {gameSettings(), allSettings()};
    for (const ZUS_SHADER_SETTINGS& settings : settingSets) {
        for (const Variant& v : kVariants) {
            for (int fog : {1, 3}) {
                ZUS_SHADER_SETTINGS s = settings;
                // A set whose model is already 1 keeps it, so both passes build the same thing.
                // The all-settings set starts at 2 and is built with 1 and then with 3.
                s.FOG_MODEL = s.FOG_MODEL == 1 ? 1 : fog;
                ZUS_SHADER_PROFILE p = defaultProfile();
                v.set(p);
                SCOPED_TRACE(std::string(v.name) + (s.MAX_SPOT_LIGHT ? ", all settings" : "") +
                             ", fog " + std::to_string(s.FOG_MODEL));
                StdBlobs b = compileStd(s, p);
                ASSERT_EQ(b.error, "");
                EXPECT_EQ(linkOnGl(b.vs, b.ps), "");
            }
        }
    }
}

// The archive datakit writes for the sample data: every pair links, and the
// loader creates every program the library asks for from it.
TEST_F(GlDevice, TheSampleShaderArchiveLinksAndServesEveryRequest) {
    DkBytes archive = dkWriteShaderArchive(dkSampleShaderModels());
    // Relocation has to come before the entry and name references below are followed. The loader
    // later gets this same relocated block.
    ASSERT_EQ(kyArcRelocateInBlock(archive.data(), archive.size()), 1);
    KY_ARC_HEADER* header = reinterpret_cast<KY_ARC_HEADER*>(archive.data());
    ASSERT_GE(header->count, 2u * ZU_BUILTIN_SHADER_COUNT);
    // Entries come in pairs, vertex shader then pixel shader, under one 26-character name that
    // differs only in the extension.
    for (uint32_t i = 0; i + 1 < header->count; i += 2) {
        const KY_ARC_ENTRY* e = header->entries.get();
        const std::string vsName = header->names.get()[i].text;
        ASSERT_EQ(vsName.substr(26), ".VSH");
        ASSERT_EQ(std::string(header->names.get()[i + 1].text), vsName.substr(0, 26) + ".PSH");
        const uint8_t* vs = static_cast<const uint8_t*>(e[i].data.get());
        const uint8_t* ps = static_cast<const uint8_t*>(e[i + 1].data.get());
        EXPECT_EQ(linkOnGl(std::vector<uint8_t>(vs, vs + e[i].size),
                           std::vector<uint8_t>(ps, ps + e[i + 1].size)),
                  "")
            << vsName;
    }

    // The loader creates device shaders, so the library needs the fixture's device before the
    // load.
    zuInitDevice(device, &params, 4, 4);
    ZUS_SHADER_SETTINGS settings = gameSettings();
    std::vector<uint8_t> storage(zuCalcShaderCacheSize(512));
    zuInitShaderCache(&settings, storage.data(), 512);
    // Requests the same models the archive was written from; a program the archive lacks would
    // show up as a null lookup below.
    for (const DkShaderModel& m : dkSampleShaderModels())
        zuRequestObjectShaders(m.object, m.flagsA, m.flagsB);
    const int requested = zuGetShaderRequestedCount();
    EXPECT_EQ(kyShaderLoadPending(archive.data()), 0);
    for (int i = 0; i < requested; ++i)
        EXPECT_NE(zuFindShaderProgram(&zuGetShaderProgramRecord(i)->key), nullptr) << i;
    // The programs go first, while the device and the local cache storage still exist. The library
    // then lets go of its device objects, and the null device detaches it before the fixture
    // closes the real one.
    zuReleaseShaderPrograms();
    zuReleaseDeviceObjects();
    zuInitDevice(nullptr, nullptr, 4, 4);
}
