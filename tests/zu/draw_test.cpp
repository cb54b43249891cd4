// Object drawing on the null device: which subobjects and meshes are drawn,
// the per-mesh matrices and bones, repeated passes, and what a mesh uploads
// when the one before it had the same program and material.
#include <cstring>

#include "library/zu/zu_draw.h"
#include "library/zu/zu_material.h"
#include "library/zu/zu_uniform.h"
#include "tests/zu/draw_model.h"
#include "tests/zu/draw_null_device.h"

namespace {

// The quad with a base map, as `meshes` meshes of one subobject.
DkModel quads(int meshes, uint32_t type = 0x307) {
    DkModel m = dkQuadModel();
    m.materials[0].mapKinds = 0x2;
    m.materials[0].maps[0].flags = 0x2;
    m.subobjects[0].type = type;
    // The meshes are identical, so they share material, vertex list, node and palette entry. That
    // lets a test see what a second mesh can skip.
    m.subobjects[0].meshes.assign(static_cast<size_t>(meshes), DkMesh{0, 0, 0, 0, 0});
    return m;
}

class Drawing : public DrawNullDevice {
protected:
    void SetUp() override {
        DrawNullDevice::SetUp();
        zuMakeUnitMatrix(&palette[0]);
        zuMakeUnitMatrix(&palette[1]);
    }
    void TearDown() override {
        // The callback is global; without this reset, threePasses would stay installed for the
        // tests that follow.
        zuSetMaterialCallback(nullptr);
        DrawNullDevice::TearDown();
    }
    // Requests and compiles the programs of the object.
    void compileFor(ZUS_OBJECT* object, uint32_t flags = 0) {
        // The request must come first, since only pending requests are compiled. The log is
        // cleared last so that the tests count the calls of the draw alone. A failed assertion
        // here leaves only this helper, not the calling test.
        ASSERT_GE(zuRequestObjectShaders(object, flags, 0), 0);
        ASSERT_EQ(compilePendingShaders(), 0);
        d3d9NullClearCalls(device);
    }
    // The recorded calls, split at every indexed draw.
    std::vector<std::vector<D3D9Call>> byDraw() const {
        // Starts with one empty group, and each draw opens another without being stored itself. n
        // draws thus give n + 1 groups: group i holds the calls leading up to draw i, and the last
        // holds those after the final draw.
        std::vector<std::vector<D3D9Call>> out(1);
        for (const D3D9Call& c : d3d9NullCalls(device)) {
            if (c.method == "DrawIndexedPrimitive") {
                out.emplace_back();
            } else {
                out.back().push_back(c);
            }
        }
        return out;
    }
    static int count(const std::vector<D3D9Call>& calls, const char* method) {
        int n = 0;
        for (const D3D9Call& c : calls) {
            n += c.method == method;
        }
        return n;
    }

    ZUS_MATRIX palette[2];
};

TEST_F(Drawing, ASecondMeshOfTheSameProgramAndMaterialUploadsOnlyItsMatrices) {
    BuiltModel model(quads(2));
    ASSERT_NE(model.object(), nullptr);
    compileFor(model.object());
    zuDrawObject(model.object(), palette, nullptr, 0x307, 0, 0);
    const auto draws = byDraw();
    ASSERT_EQ(draws.size(), 3u);  // before, between and after the two draws
    // The first draw has nothing to reuse, so it sets the shaders and uploads the material
    // constants.
    EXPECT_GT(count(draws[0], "SetPixelShaderConstantF"), 0);
    EXPECT_GT(count(draws[0], "SetVertexShader"), 0);
    // The second mesh: model-view, normal and model-view-projection matrices only.
    EXPECT_EQ(count(draws[1], "SetVertexShaderConstantF"), 3);
    EXPECT_EQ(count(draws[1], "SetPixelShaderConstantF"), 0);
    EXPECT_EQ(count(draws[1], "SetRenderState"), 1);  // the solid fill of the set-up
    EXPECT_EQ(count(draws[1], "SetVertexShader"), 0);
}

// The callback is a plain function with no user data, so it reports through this global, which the
// test clears first.
std::vector<int> seenPasses;

// Asks for two more passes, counting them itself.
int threePasses(ZUS_DRAW_CONTEXT* c) {
    seenPasses.push_back(c->pass);
    zuDefaultMaterialCallback(c);
    // Decided before the counter moves on: passes 0 and 1 ask for another, pass 2 does not, which
    // makes three draws.
    c->repeat = c->pass < 2;
    ++c->pass;
    return 1;
}

TEST_F(Drawing, ARepeatedPassDrawsAgainAndUploadsTheMaterialAgain) {
    BuiltModel model(quads(1));
    compileFor(model.object());
    seenPasses.clear();
    zuSetMaterialCallback(threePasses);
    zuDrawObject(model.object(), palette, nullptr, 0x307, 0, 0);
    EXPECT_EQ(seenPasses, (std::vector<int>{0, 1, 2}));
    const auto draws = byDraw();
    // Three draws give four groups; group 2 holds the calls between the second and third draws.
    ASSERT_EQ(draws.size(), 4u);
    // Same program and material, but a pass counter other than 0.
    EXPECT_GT(count(draws[2], "SetPixelShaderConstantF"), 0);
}

TEST_F(Drawing, DrawFlagBitZeroDrawsNothingAndLeavesTheContext) {
    BuiltModel model(quads(1));
    // A marker value: it survives only if the draw returns before it writes the context.
    zuDrawContext.material = 12345;
    zuDrawObject(model.object(), palette, nullptr, 0x307, 0x1, 0);
    EXPECT_TRUE(calls("DrawIndexedPrimitive").empty());
    EXPECT_EQ(zuDrawContext.material, 12345);
}

TEST_F(Drawing, SubobjectsNeedOneBitOfEachPassGroup) {
    DkModel m = quads(1);
    for (uint32_t type : {0x100u, 0x302u}) {
        DkSubobject s = m.subobjects[0];
        s.type = type;
        m.subobjects.push_back(s);
    }
    // The three subobjects now have the types 0x101, 0x100 and 0x302.
    m.subobjects[0].type = 0x101;
    BuiltModel model(m);
    struct Case {
        uint32_t mask;
        size_t draws;
    };
    // 0x100 has no bit of 0x7: never drawn; 0x80000000 stands for every kind.
    for (const Case& c : {Case{0x80000000u, 2}, Case{0x301, 1}, Case{0x7, 0}, Case{0x100, 0}}) {
        d3d9NullClearCalls(device);
        zuDrawObject(model.object(), palette, nullptr, c.mask, 0, 0);
        EXPECT_EQ(calls("DrawIndexedPrimitive").size(), c.draws) << std::hex << c.mask;
    }
}

TEST_F(Drawing, HiddenNodesSkipTheirMeshes) {
    DkModel m = quads(2);
    DkNode second;
    second.parent = 0;
    m.nodes.push_back(second);
    dkLinkNodes(m.nodes);
    m.subobjects[0].meshes[1].node = 1;
    BuiltModel model(m);
    // One word per node: the 1 hides node 1, which holds the second mesh, so only the first is
    // drawn.
    uint32_t nodeFlags[2] = {0, 1};
    zuDrawObject(model.object(), palette, nodeFlags, 0x307, 0, 0);
    EXPECT_EQ(calls("DrawIndexedPrimitive").size(), 1u);
}

TEST_F(Drawing, AMeshWithoutAPaletteEntryDrawsWithTheIdentity) {
    DkModel m = quads(1);
    m.subobjects[0].meshes[0].palette = -1;
    BuiltModel model(m);
    // Entry 0 is moved away from the identity, so using it by mistake for palette index -1 would
    // show.
    zuMakeTranslateMatrix(&palette[0], 5, 6, 7);
    zuDrawObject(model.object(), palette, nullptr, 0x307, 0, 0);
    ZUS_MATRIX identity;
    zuMakeUnitMatrix(&identity);
    EXPECT_EQ(maxDifference(zuShaderMatrices.world, identity), 0.0f);
    // With an identity model-view, the combined matrix must equal the shader projection.
    EXPECT_EQ(maxDifference(zuShaderMatrices.modelView, identity), 0.0f);
    EXPECT_EQ(maxDifference(zuShaderMatrices.modelViewProjection, *zuGetShaderProjectionMatrix()),
              0.0f);

    // The counterpart: the same palette with mesh index 0 does pick up the translation.
    BuiltModel placed(quads(1));
    zuDrawObject(placed.object(), palette, nullptr, 0x307, 0, 0);
    EXPECT_EQ(maxDifference(zuShaderMatrices.modelView, palette[0]), 0.0f);
}

// A skinned vertex list in memory with its palette behind it.
struct SkinnedList {
    ZUS_OBJECT object{};
    ZUS_SUBOBJECT subobject{};
    ZUS_MESH mesh{};
    ZUS_VERTEX_LIST_ENTRY entry{};
    ZUS_VERTEX_LIST list{};
    int32_t palette[20];
    ZUS_MATRIX matrices[20];

    SkinnedList(uint32_t format, int count) {
        // The links refer to the struct's own members, so it must stay in place and outlive any
        // context made from it.
        object.nodeCount = 20;
        object.subobjects.set(&subobject);
        subobject.meshes.set(&mesh);
        entry.kind = ZU_VERTEX_KIND_LIST;
        entry.record.set(&list);
        list.format = format;
        list.paletteCount = count;
        list.palette.set(palette);
        for (int i = 0; i < 20; ++i) {
            // The palette runs backwards while matrix i shifts x by i. Slot i must therefore show
            // a shift of 19 - i, which tells a lookup through the palette from one by slot number.
            palette[i] = 19 - i;
            zuMakeTranslateMatrix(&matrices[i], float(i), 0, 0);
        }
    }
    ZUS_DRAW_CONTEXT context() {
        ZUS_DRAW_CONTEXT c{};
        c.object = &object;
        c.vertexListEntry = &entry;
        return c;
    }
};

TEST(Bones, ThreeWeightsWithoutIndicesBlendNeutralSlotsBeyondThePalette) {
    SkinnedList skin(0x7003, 2);
    // Fills every bone with a scale of 3, so that written slots can be told from untouched ones.
    for (ZUS_MATRIX& b : zuShaderMatrices.bones) {
        zuMakeScaleMatrix(&b, 3, 3, 3);
    }
    zuSetSkinMatrixPalette(skin.matrices);
    const ZUS_DRAW_CONTEXT c = skin.context();
    zuSetMeshBoneMatrices(&c, 0);
    EXPECT_EQ(zuShaderMatrices.boneCount, 2);
    EXPECT_FLOAT_EQ(zuShaderMatrices.boneCountFloat, 2.0f);
    EXPECT_FLOAT_EQ(zuShaderMatrices.bones[0].m[3][0], 19.0f);
    EXPECT_FLOAT_EQ(zuShaderMatrices.bones[1].m[3][0], 18.0f);
    ZUS_MATRIX identity;
    zuMakeUnitMatrix(&identity);
    // Three weights imply a fourth, so a vertex blends slots 0 to 3. The palette fills only two,
    // and the other two must become the identity instead of keeping old contents.
    EXPECT_EQ(maxDifference(zuShaderMatrices.bones[2], identity), 0.0f);
    EXPECT_EQ(maxDifference(zuShaderMatrices.bones[3], identity), 0.0f);
    EXPECT_FLOAT_EQ(zuShaderMatrices.bones[4].m[0][0], 3.0f);  // untouched
}

TEST(Bones, APaletteAboveSixteenIsClampedAndReportedOnce) {
    SkinnedList skin(0x7403, 20);
    zuSetSkinMatrixPalette(skin.matrices);
    const ZUS_DRAW_CONTEXT c = skin.context();
    testing::internal::CaptureStderr();
    zuSetMeshBoneMatrices(&c, 0);
    // The second call repeats the overflow to show that it is not reported again.
    zuSetMeshBoneMatrices(&c, 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(zuShaderMatrices.boneCount, 16);
    // The first 16 entries are kept: slot 15 takes matrix 19 - 15 = 4.
    EXPECT_FLOAT_EQ(zuShaderMatrices.bones[15].m[3][0], 4.0f);
    EXPECT_NE(log.find("more than 16"), std::string::npos);
    // The first and last match coincide only if the text occurs once; the check before it rules
    // out that both searches found nothing.
    EXPECT_EQ(log.find("more than 16"), log.rfind("more than 16"));
}

TEST(Matrices, InverseTransposeOfTheUpper3x3) {
    ZUS_MATRIX m, n;
    zuMakeScaleMatrix(&m, 2.0f, 4.0f, 0.5f);
    // The translation must not affect the result, as only the upper 3x3 is inverted.
    zuTranslateMatrix(&m, &m, 9, 9, 9);
    n.m[3][3] = 7.0f;
    n.m[0][3] = 5.0f;
    zuInvertTransposeMatrix3x3(&n, &m);
    // For a pure scale the inverse transpose holds the reciprocals: 1/2, 1/4 and 1/0.5.
    EXPECT_FLOAT_EQ(n.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(n.m[1][1], 0.25f);
    EXPECT_FLOAT_EQ(n.m[2][2], 2.0f);
    EXPECT_FLOAT_EQ(n.m[3][3], 7.0f);  // row and column 3 untouched
    EXPECT_FLOAT_EQ(n.m[0][3], 5.0f);
    ZUS_MATRIX singular{};
    zuInvertTransposeMatrix3x3(&n, &singular);
    // A matrix without an inverse gives 0 here, replacing the 0.25 left by the first call.
    EXPECT_FLOAT_EQ(n.m[1][1], 0.0f);
}

}  // namespace
