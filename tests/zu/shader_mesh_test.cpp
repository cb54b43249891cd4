// The mesh, debug and object requests of the standard shader: the profile a
// model mesh gets from its material, vertex format and draw flags.
#include <gtest/gtest.h>

#include <vector>

#include "library/zu/zu_object.h"
#include "library/zu/zu_shader.h"
#include "library/zu/zu_vertex.h"

namespace {

// One material with up to ten maps, in one block so that its references hold.
struct Material {
    ZUS_MATERIAL_ENTRY entry{};
    ZUS_MATERIAL material{};
    ZUS_MATERIAL_COLOR colour{};
    ZUS_TEXMAP maps[10]{};

    // The three references are set once, to this object's own members. The default kind is one the
    // mesh request accepts; passing 0 builds an entry it refuses.
    explicit Material(uint32_t kind = ZU_MATERIAL_KIND_RECORD) {
        entry.kind = kind;
        entry.material.set(&material);
        material.color.set(&colour);
        material.maps.set(maps);
    }
    Material(const Material&) = delete;
    // Appends a map of the given flag word reading coordinate set `set`.
    Material& map(uint32_t flags, int32_t set = 0) {
        // mapCount is both the next free slot and the count the request reads, so maps are walked
        // in the order of the chained calls. At most ten calls fit the array.
        maps[material.mapCount].flags = flags;
        maps[material.mapCount].texCoordSet = set;
        ++material.mapCount;
        return *this;
    }
};

// Builds a profile from a request that must succeed. The check is EXPECT because ASSERT needs a
// function returning void. The default subobject 0x105 carries bit 0x100, which rules out
// skinning, so a test of skinning passes its own.
ZUS_SHADER_PROFILE meshProfile(const Material& m, uint32_t a = 0, uint32_t b = 0,
                               uint32_t subobject = 0x105, uint32_t format = 0x3) {
    ZUS_SHADER_PROFILE p;
    EXPECT_EQ(zuMakeMeshShaderProfile(&p, &m.entry, a, b, subobject, format), 0);
    return p;
}

}  // namespace

TEST(MeshShaderProfile, ANonStandardMaterialGivesTheDefault) {
    Material m(0);
    m.map(0x2);
    ZUS_SHADER_PROFILE p;
    // p starts uninitialised, and the map and the format would switch options on for an accepted
    // material. Zeros throughout therefore show that the call writes the default even when it
    // refuses.
    EXPECT_EQ(zuMakeMeshShaderProfile(&p, &m.entry, 0, 0, 0x105, 0x7403), -1);
    for (int32_t v : p.option)
        EXPECT_EQ(v, 0);
}

TEST(MeshShaderProfile, VertexOptionsFromTheFormat) {
    Material m;
    struct Case {
        uint32_t format, subobject;
        int colour, colour1, normal, objectNormals, reversed, mode;
    };
    // Either of bits 0x2 and 0x4 gives a normal (0x7403, 0x7005), and 0x10 alone gives both colour
    // options. With 7 in bits 12-15 the mode is 2 when 0x400 is set and 1 when it is not; 0x6403
    // holds 6 there and gets 0.
    const Case cases[] = {
        {0x1, 0, 0, 0, 0, 0, 0, 0},
        {0x7403 | 0x18 | ZU_VTX_OBJECT_NORMALS | ZU_VTX_TANGENT_REVERSED, 0, 1, 1, 1, 1, 1, 2},
        {0x7005, 0, 0, 0, 1, 0, 0, 1},
        {0x7405, 0x100, 0, 0, 1, 0, 0, 0},  // the subobject is not skinned
        {0x6403 | 0x10, 0, 1, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ZUS_SHADER_PROFILE p = meshProfile(m, 0, 0, c.subobject, c.format);
        SCOPED_TRACE(c.format);
        EXPECT_EQ(p.option[ZU_OPT_VTX_COLOR], c.colour);
        EXPECT_EQ(p.option[ZU_OPT_VTX_COLOR_SPECULAR], c.colour1);
        EXPECT_EQ(p.option[ZU_OPT_VTX_NORMAL], c.normal);
        EXPECT_EQ(p.option[ZU_OPT_VTX_OBJECT_SPACE_NORMAL], c.objectNormals);
        EXPECT_EQ(p.option[ZU_OPT_VTX_REVERSE_TANGENT], c.reversed);
        EXPECT_EQ(p.option[ZU_OPT_VTX_TFM_MODE], c.mode);
    }
}

TEST(MeshShaderProfile, LightingOptions) {
    struct Case {
        const char* name;
        uint32_t materialFlags, drawFlags;
        float level, specularRed;
        int lighting, specular, twoSided, fragParallel, fragPoint;
    };
    // Specular needs a lit mesh and either a nonzero level with a nonzero colour, or draw bit
    // 0x400000, which needs neither. Bit 0x400 beats that override. Lighting goes off through
    // material bit 0x2 or draw bit 0x80.
    const Case cases[] = {
        {"lit, no specular colour", 0, 0, 1.0f, 0.0f, 1, 0, 0, 0, 0},
        {"specular colour and level", 0, 0, 0.5f, 0.2f, 1, 1, 0, 0, 0},
        {"specular level 0", 0, 0, 0.0f, 1.0f, 1, 0, 0, 0, 0},
        {"specular switched off by the draw", 0, 0x400 | 0x400000, 1.0f, 1.0f, 1, 0, 0, 0, 0},
        {"specular override", 0, 0x400000, 0.0f, 0.0f, 1, 1, 0, 0, 0},
        {"unlit by the draw", 0x8, 0x80, 0.0f, 0.0f, 0, 0, 1, 0, 0},
        {"unlit material", 0x2 | 0x8, 0x400000 | 0xF0000, 1.0f, 1.0f, 0, 0, 0, 0, 0},
        {"per-pixel light counts", 0, 0x90000, 0.0f, 0.0f, 1, 0, 0, 1, 2},
    };
    for (const Case& c : cases) {
        Material m;
        m.material.flags = c.materialFlags;
        m.colour.specularLevel = c.level;
        m.colour.specular[0] = c.specularRed;
        ZUS_SHADER_PROFILE p = meshProfile(m, c.drawFlags);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(p.option[ZU_OPT_LIGHTING], c.lighting);
        EXPECT_EQ(p.option[ZU_OPT_SPECULAR], c.specular);
        // Material bit 0x8 asks for two sides. It survives a draw made unlit by 0x80 but not a
        // material made unlit by 0x2.
        EXPECT_EQ(p.option[ZU_OPT_TWOSIDED_LIGHTING], c.twoSided);
        // The counts are two-bit fields of the draw flags: bits 16-19 of 0x90000 are binary 1001,
        // so bits 16-17 give 1 parallel light and bits 18-19 give 2 point lights. An unlit
        // material gets 0 for both even with all four bits set.
        EXPECT_EQ(p.option[ZU_OPT_NUM_FRAG_PARALLEL_LIGHT], c.fragParallel);
        EXPECT_EQ(p.option[ZU_OPT_NUM_FRAG_POINT_LIGHT], c.fragPoint);
    }
}

TEST(MeshShaderProfile, TextureMapsAndTheirCoordinateEntries) {
    {
        Material m;  // decal 2 then decal: the last seen wins
        // 0x80 stands for decal value 2 and 0x4 for 1. Both write the same option, yet each map
        // takes its own coordinate entry.
        m.map(0x80, 1).map(0x4, 2);
        ZUS_SHADER_PROFILE p = meshProfile(m);
        EXPECT_EQ(p.option[ZU_OPT_MAP_DECAL], 1);
        EXPECT_EQ(p.option[ZU_OPT_TEXCOORD0], 1);
        EXPECT_EQ(p.option[ZU_OPT_TEXCOORD0 + 1], 2);
    }
    {
        Material m;
        m.map(0x4).map(0x80);
        EXPECT_EQ(meshProfile(m).option[ZU_OPT_MAP_DECAL], 2);
    }
    {
        Material m;  // a two-kind map is skipped; the dual paraboloid takes no entry
        // Only the last two maps reach the coordinate entries: the normal map puts -1 in entry 0
        // and the mask puts 1 in entry 1. The sets 3 and 2 of the first two maps appear nowhere,
        // and entry 2 keeps 0.
        m.map(0x2 | 0x8, 3).map(0x400, 2).map(0x1 | ZU_TEXMAP_NORMAL_AXES2, -1).map(0x800, 1);
        ZUS_SHADER_PROFILE p = meshProfile(m);
        EXPECT_EQ(p.option[ZU_OPT_MAP_BASE], 0);
        EXPECT_EQ(p.option[ZU_OPT_MAP_SPECULAR], 0);
        EXPECT_EQ(p.option[ZU_OPT_MAP_DUALPARABOLOID], 1);
        EXPECT_EQ(p.option[ZU_OPT_MAP_NORMAL], 2);
        EXPECT_EQ(p.option[ZU_OPT_MAP_ENVMASK], 1);
        EXPECT_EQ(p.option[ZU_OPT_TEXCOORD0], -1);
        EXPECT_EQ(p.option[ZU_OPT_TEXCOORD0 + 1], 1);
        EXPECT_EQ(p.option[ZU_OPT_TEXCOORD0 + 2], 0);
    }
    {
        Material m;  // kinds switched off by the second word, and no textures at all
        m.map(0x1).map(0x2).map(0x10);
        ZUS_SHADER_PROFILE p = meshProfile(m, 0, 0x400 | 0x8000);
        EXPECT_EQ(p.option[ZU_OPT_MAP_NORMAL], 0);
        EXPECT_EQ(p.option[ZU_OPT_MAP_MODULATE], 0);
        EXPECT_EQ(p.option[ZU_OPT_MAP_BASE], 1);
        // These words also ask for a shadow map (1 << 29) and a user sampler (1 << 26), and bit
        // 0x800 must still leave the whole range at 0.
        p = meshProfile(m, 0x800 | 0x20000000, 0x4000000);
        for (int k = ZU_OPT_MAP_NORMAL; k < ZU_OPT_TEXCOORD0; ++k)
            EXPECT_EQ(p.option[k], 0) << k;
    }
    {
        Material m;  // user maps 1 and 8
        // The user map kinds are consecutive bits, so the eighth is 0x1000 << 7 = 0x80000.
        m.map(0x1000).map(0x80000, 3);
        ZUS_SHADER_PROFILE p = meshProfile(m);
        EXPECT_EQ(p.option[ZU_OPT_MAP_USER1], 1);
        EXPECT_EQ(p.option[ZU_OPT_MAP_USER1 + 7], 1);
        EXPECT_EQ(p.option[ZU_OPT_TEXCOORD0 + 1], 3);
    }
}

TEST(MeshShaderProfile, ShadowsAndUserSamplersTakeTheStagesLeft) {
    const int n = zuGetTextureStageCount();
    // The expected numbers below are worked out for eight stages, so another count stops the test
    // here.
    ASSERT_EQ(n, 8);
    struct Case {
        int maps;
        uint32_t shadowBits, userBits;
        int shadows, samplers;
    };
    // Material maps take stages first, then shadow maps, then user samplers. In the second row 1 +
    // 2 leaves five stages, so one of the six requested samplers is dropped.
    const Case cases[] = {
        {1, 1, 0x3F, 1, 6},                     // 1 + 1 + 6 stages
        {1, 2, 0x3F, 2, 5}, {6, 2, 0x3, 2, 0},  // 6 + 2: full
        {7, 2, 0x1, 1, 0},                      // only one stage left: one shadow map
        {8, 1, 0x1, 0, 0},                      // the stage count reached
        {9, 0, 0x1, 0, 0},                      // more maps than stages: still only eight walked
    };
    for (const Case& c : cases) {
        Material m;
        // Each map gets a single user kind, since a map with two kinds would be skipped. The ninth
        // wraps round to 0x1000.
        for (int i = 0; i < c.maps; ++i)
            m.map(0x1000u << (i % 8));
        ZUS_SHADER_PROFILE p = meshProfile(m, c.shadowBits << 29, c.userBits << 26);
        SCOPED_TRACE(c.maps);
        EXPECT_EQ(p.option[ZU_OPT_SHADOW_MAPS], c.shadows);
        int samplers = 0;
        // The sum counts the samplers granted; which of the requested ones were dropped is not
        // checked.
        for (int k = 0; k < 6; ++k)
            samplers += p.option[ZU_OPT_SAMPLER2D1 + k];
        EXPECT_EQ(samplers, c.samplers);
    }
}

TEST(MeshShaderProfile, UserProfiles) {
    // Both records hold 9 in userProfile, but it reaches the profile only when the entry's kind
    // carries the long bit.
    Material shortForm, longForm(ZU_MATERIAL_KIND_RECORD | ZU_MATERIAL_KIND_LONG);
    shortForm.material.userProfile = 9;
    longForm.material.userProfile = 9;
    EXPECT_EQ(meshProfile(shortForm).option[ZU_OPT_USER_PROFILE], 0);
    EXPECT_EQ(meshProfile(longForm).option[ZU_OPT_USER_PROFILE], 9);
    // The draw's profile is the eight bits from bit 2 up: 0x3FC >> 2 is 255, and the two low bits
    // set beside it must not change that. 0x4 gives 1.
    EXPECT_EQ(meshProfile(shortForm, 0, 0x3FC | 0x3).option[ZU_OPT_USER_PROFILE_DRAWOBJ], 255);
    EXPECT_EQ(meshProfile(shortForm, 0, 0x4).option[ZU_OPT_USER_PROFILE_DRAWOBJ], 1);
}

TEST(MeshShaderProfile, DebugProfile) {
    Material m;
    ZUS_SHADER_PROFILE p;
    // The format has no colour bits, so the colour option comes from the last argument.
    zuMakeDebugShaderProfile(0x7403, &p, &m.entry, 0, 1);
    EXPECT_EQ(p.option[ZU_OPT_VTX_COLOR], 1);
    EXPECT_EQ(p.option[ZU_OPT_VTX_TFM_MODE], 2);
    zuMakeDebugShaderProfile(0x7003, &p, &m.entry, 0x100, 0);
    EXPECT_EQ(p.option[ZU_OPT_VTX_TFM_MODE], 0);
    // 15 contains all the bits of 7, so this fails if the skinning check becomes a mask test
    // instead of a comparison.
    zuMakeDebugShaderProfile(0xF403, &p, &m.entry, 0, 0);  // bits 12-15 are 15: not skinned
    EXPECT_EQ(p.option[ZU_OPT_VTX_TFM_MODE], 0);
    Material other(0);
    // With an accepted material this format would be skinned by weights, mode 1; the refused
    // material leaves the default 0.
    zuMakeDebugShaderProfile(0x7003, &p, &other.entry, 0, 0);
    EXPECT_EQ(p.option[ZU_OPT_VTX_TFM_MODE], 0);
}

// ---- object requests ----

namespace {

// Two materials, two vertex lists (unskinned, skinned with indices), and
// three subobjects, the last of which no draw pass selects.
struct Model {
    ZUS_OBJECT object{};
    ZUS_MATERIAL_ENTRY entries[2]{};
    ZUS_MATERIAL materials[2]{};
    ZUS_MATERIAL_COLOR colour{};
    ZUS_TEXMAP base{};
    ZUS_VERTEX_LIST_ENTRY listEntries[2]{};
    ZUS_VERTEX_LIST lists[2]{};
    ZUS_SUBOBJECT subobjects[3]{};
    // One pool for all subobjects: the first takes meshes 0 and 1, the second mesh 2 and the third
    // mesh 3.
    ZUS_MESH meshes[4]{};

    Model() {
        object.materialCount = 2;
        object.materials.set(entries);
        for (int i = 0; i < 2; ++i) {
            entries[i].kind = ZU_MATERIAL_KIND_RECORD;
            entries[i].material.set(&materials[i]);
            materials[i].color.set(&colour);
            listEntries[i].kind = ZU_VERTEX_KIND_LIST;
            listEntries[i].record.set(&lists[i]);
        }
        base.flags = 0x2;
        materials[1].mapCount = 1;
        materials[1].maps.set(&base);
        object.vertexListCount = 2;
        object.vertexLists.set(listEntries);
        lists[0].format = 0x3;
        lists[1].format = 0x740B;
        object.subobjectCount = 3;
        object.subobjects.set(subobjects);
        // Bit 0x100 or 0x200 puts a subobject in a draw pass. The second has only 0x200, so its
        // mesh can be skinned; the third has neither bit.
        const uint32_t types[3] = {0x101, 0x201, 0x001};
        const int first[3] = {0, 2, 3}, counts[3] = {2, 1, 1};
        for (int i = 0; i < 3; ++i) {
            subobjects[i].type = types[i];
            subobjects[i].meshCount = counts[i];
            subobjects[i].meshes.set(&meshes[first[i]]);
        }
        meshes[0].material = 0, meshes[0].vertexList = 0;
        meshes[1].material = 1, meshes[1].vertexList = 0;
        meshes[2].material = 1, meshes[2].vertexList = 1;
        meshes[3].material = 0, meshes[3].vertexList = 1;
    }
    Model(const Model&) = delete;
};

class ObjectRequests : public ::testing::Test {
protected:
    void SetUp() override {
        ZUS_SHADER_SETTINGS s;
        zuClearShaderSettings(&s);
        // The cache works in this block, so it is a member that lasts as long as the test.
        storage.resize(zuCalcShaderCacheSize(40));
        zuInitShaderCache(&s, storage.data(), 40);
    }
    std::vector<uint8_t> storage;
};

}  // namespace

TEST_F(ObjectRequests, EveryMeshOfTheSelectedSubobjectsAndTheUnskinnedVariant) {
    Model model;
    // Mesh 0: lit, no maps; mesh 1: base map; mesh 2: the base map, skinned (and unskinned).
    EXPECT_EQ(zuRequestObjectShaders(&model.object, 0, 0), ZU_BUILTIN_SHADER_COUNT + 4);
    ZUS_SHADER_PROFILE p;
    // Records are appended in mesh order after the built-in ones: +0 and +1 are meshes 0 and 1, +2
    // is mesh 2 skinned and +3 its unskinned variant. Mesh 3 adds none.
    zuUnpackShaderKey(&p, &zuGetShaderProgramRecord(ZU_BUILTIN_SHADER_COUNT + 2)->key);
    EXPECT_EQ(p.option[ZU_OPT_VTX_TFM_MODE], 2);
    EXPECT_EQ(p.option[ZU_OPT_MAP_BASE], 1);
    zuUnpackShaderKey(&p, &zuGetShaderProgramRecord(ZU_BUILTIN_SHADER_COUNT + 3)->key);
    EXPECT_EQ(p.option[ZU_OPT_VTX_TFM_MODE], 0);
    // Asking again adds nothing; other flags make other keys.
    EXPECT_EQ(zuRequestObjectShaders(&model.object, 0, 0), ZU_BUILTIN_SHADER_COUNT + 4);
    // 0x80 makes the draw unlit, which changes the key of all four requests, so four more records
    // follow.
    EXPECT_EQ(zuRequestObjectShaders(&model.object, 0x80, 0), ZU_BUILTIN_SHADER_COUNT + 8);
}

TEST_F(ObjectRequests, ANonStandardMaterialOrABadIndexRefuses) {
    Model model;
    // Mesh 0 uses the other material and is fine, but one refused mesh is enough to make the whole
    // call return -1.
    model.entries[1].kind = 0;
    EXPECT_EQ(zuRequestObjectShaders(&model.object, 0, 0), -1);
    Model bad;
    // Material 5 is past the object's count of 2. Unlike the case above, this one must also print
    // a message, hence the captured stderr.
    bad.meshes[1].material = 5;
    testing::internal::CaptureStderr();
    EXPECT_EQ(zuRequestObjectShaders(&bad.object, 0, 0), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ObjectRequests, AFullCacheRefuses) {
    Model model;
    ZUS_SHADER_SETTINGS s;
    zuClearShaderSettings(&s);
    // Starts the cache again in the same block with a smaller capacity, too small for the built-in
    // programs plus the model's four.
    zuInitShaderCache(&s, storage.data(), 32);
    EXPECT_EQ(zuRequestObjectShaders(&model.object, 0, 0), -1);
    // The refused request leaves the count at the capacity, not past it.
    EXPECT_EQ(zuGetShaderRequestedCount(), 32);
}
