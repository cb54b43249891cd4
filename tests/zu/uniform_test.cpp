// Standard-shader uniforms on the null device: the handles a stored program
// looks up, and what the binders upload into the device's registers.
#include <cstring>

#include "library/zu/zu_draw.h"
#include "library/zu/zu_light.h"
#include "library/zu/zu_material.h"
#include "library/zu/zu_uniform.h"
#include "tests/zu/draw_model.h"
#include "tests/zu/draw_null_device.h"

namespace {

class Uniforms : public DrawNullDevice {
protected:
    void SetUp() override {
        DrawNullDevice::SetUp();
        zuResetLights();
        ZUS_MATRIX identity;
        zuSetLightViewMatrix(zuMakeUnitMatrix(&identity));
    }
    void TearDown() override {
        zuResetLights();
        zuSetFogEnable(0);
        zuSetFogRange(0, 1);
        zuSetAmbientLight(0, 0, 0);
        DrawNullDevice::TearDown();
    }
    // The cache under the game's settings with one more point light.
    void initWithPointLight() {
        zuReleaseShaderPrograms();
        settings = gameShaderSettings();
        settings.MAX_POINT_LIGHT = 1;
        zuInitShaderCache(&settings, storage.data(), 512);
    }
    ZUS_SHADER_PROGRAM* primProgram(int lighting, int normals, int textured) {
        ZUS_SHADER_KEY key;
        zuMakePrimShaderKey(&key, lighting, normals, 0, textured, 0);
        return zuFindShaderProgram(&key);
    }
    std::vector<float> vertexValue(const ZUS_SHADER_PROGRAM* p, D3DXHANDLE h) {
        return readConstant(device, p->vertexTable, h, true);
    }
    std::vector<float> pixelValue(const ZUS_SHADER_PROGRAM* p, D3DXHANDLE h) {
        return readConstant(device, p->pixelTable, h, false);
    }
};

TEST_F(Uniforms, ParallelThenPointRecordsGoToTheElementSetsThatTheMaximaLeave) {
    initWithPointLight();
    ASSERT_EQ(compilePendingShaders(), 0);
    const float white[4] = {1, 1, 1, 1};
    for (int slot = 0; slot < 2; ++slot) {
        ZUS_LIGHT l{};
        const ZUS_VECTOR dir = {0.0f, 0.0f, slot == 0 ? -1.0f : 1.0f};
        zuInitLight(&l, white, 1.0f, &dir);
        zuSetLight(slot, &l, ZU_LIGHT_PARALLEL);
        zuSwitchLight(slot, 1);
    }
    ZUS_LIGHT point{};
    const ZUS_VECTOR at = {3.0f, 4.0f, 5.0f};
    zuInitLight(&point, white, 1.0f, &at);
    point.point.falloffStart = 1.0f;
    point.point.falloffEnd = 9.0f;
    zuSetLight(2, &point, ZU_LIGHT_POINT);
    zuSwitchLight(2, 1);
    zuUpdateLights();

    zuBindPrimShader(1, 1, 0, 0, 0);
    const ZUS_SHADER_PROGRAM* p = primProgram(1, 1, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->vs.lights[1].position, nullptr);
    EXPECT_FLOAT_EQ(vertexValue(p, p->vs.lights[0].position)[2], 1.0f);  // minus (0, 0, -1)
    // Set 1 holds the point light's record 2, after both lit parallel lights.
    const std::vector<float> pointPosition = vertexValue(p, p->vs.lights[1].position);
    EXPECT_FLOAT_EQ(pointPosition[0], 3.0f);
    EXPECT_FLOAT_EQ(pointPosition[1], 4.0f);
    EXPECT_FLOAT_EQ(vertexValue(p, p->vs.numParallelLight)[0], 1.0f);
    EXPECT_FLOAT_EQ(vertexValue(p, p->vs.numPointLight)[0], 1.0f);
    EXPECT_FLOAT_EQ(vertexValue(p, p->vs.pointLightFallOffScale)[0], 0.125f);
}

TEST_F(Uniforms, ThePrimitiveBinderUploadsFogMaterialAndSceneColour) {
    ASSERT_EQ(compilePendingShaders(), 0);
    zuSetFogEnable(1);
    zuSetFogColor(0.5f, 0.25f, 0.125f);
    zuSetFogRange(100.0f, 300.0f);
    zuSetAmbientLight(0.5f, 0.5f, 0.5f);
    const float diffuse[4] = {0.1f, 0.2f, 0.3f, 0.4f}, ambient[3] = {0.4f, 0.6f, 0.8f};
    zuSetPrimMaterial(diffuse, ambient, 0.75f);
    zuBindPrimShader(1, 1, 0, 0, 0);
    const ZUS_SHADER_PROGRAM* p = primProgram(1, 1, 0);
    ASSERT_NE(p, nullptr);
    IDirect3DVertexShader9* bound = nullptr;
    device->GetVertexShader(&bound);
    EXPECT_EQ(bound, p->vertexShader);
    if (bound != nullptr) {
        bound->Release();
    }
    EXPECT_EQ(zuGetCurrentShaderProgram(), p);
    // The vertex stage computes the fog factor, the pixel stage mixes the colour in.
    ASSERT_NE(p->vs.fog.end, nullptr);
    ASSERT_NE(p->ps.fog.color, nullptr);
    EXPECT_EQ(p->vs.fog.color, nullptr);
    const std::vector<float> colour = pixelValue(p, p->ps.fog.color);
    EXPECT_FLOAT_EQ(colour[1], 0.25f);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);
    EXPECT_FLOAT_EQ(vertexValue(p, p->vs.fog.end)[0], 300.0f);
    EXPECT_FLOAT_EQ(vertexValue(p, p->vs.fog.scale)[0], 1.0f / 200.0f);
    EXPECT_FLOAT_EQ(vertexValue(p, p->vs.frontMaterial.diffuse)[3], 0.4f);
    EXPECT_FLOAT_EQ(vertexValue(p, p->vs.frontMaterial.specular)[0], 0.75f);
    EXPECT_FLOAT_EQ(vertexValue(p, p->vs.frontMaterial.shininess)[0], 255.0f);
    // Light-model ambient x ambient + emission (0, 0, 0, 1).
    const std::vector<float> scene = vertexValue(p, p->vs.frontLightModelProduct);
    EXPECT_FLOAT_EQ(scene[2], 0.4f);
    EXPECT_FLOAT_EQ(scene[3], 1.0f);  // the ambient light's alpha stays 0
    // Fog switched off globally: the range lies beyond the far distance.
    zuSetFogEnable(0);
    zuBindPrimShader(1, 1, 0, 0, 0);
    EXPECT_FLOAT_EQ(vertexValue(p, p->vs.fog.end)[0], zuGetScreen()->farDistance + 1.0f);
    EXPECT_FLOAT_EQ(vertexValue(p, p->vs.fog.density)[0], 0.0f);
}

TEST_F(Uniforms, APrimitiveWithoutAProgramFallsBackToTheCurrentKeyWithoutUploading) {
    // Nothing compiled: no program for any key.
    std::memset(zuGetCurrentShaderKey(), 0, sizeof(ZUS_SHADER_KEY));
    zuBindPrimShader(1, 0, 1, 1, 1);
    EXPECT_EQ(zuGetCurrentShaderProgram(), nullptr);
    const std::vector<D3D9Call> shaders = calls("SetVertexShader");
    ASSERT_FALSE(shaders.empty());
    EXPECT_EQ(shaders.back().args[0], 0u);
    EXPECT_TRUE(calls("SetVertexShaderConstantF").empty());
    EXPECT_TRUE(calls("SetPixelShaderConstantF").empty());
}

TEST_F(Uniforms, HandlesExistOnlyForWhatTheVariantReads) {
    // A base and an add map; the second draw word switches the add map off
    // and asks for draw user profile 2, which reads the user uniforms.
    const uint32_t second = 0x10000 | (0x2 << 2);
    DkModel m = dkQuadModel();
    m.materials[0].mapKinds = 0x2 | 0x20;
    DkTexMap add;
    add.flags = 0x20;
    add.level = 0.5f;
    m.materials[0].maps[0].flags = 0x2;
    m.materials[0].maps[0].level = 0.75f;
    m.materials[0].maps[0].offsetU = 0.25f;
    m.materials[0].maps.push_back(add);
    BuiltModel model(m);
    ASSERT_GE(zuRequestObjectShaders(model.object(), 0, second), 0);
    ASSERT_EQ(compilePendingShaders(), 0);
    zuSetUserUniform(2, 1, 2, 3, 4);
    zuSetUserUniform(256, 9, 9, 9, 9);  // outside the table: ignored
    EXPECT_EQ(zuGetUserUniform(256), nullptr);
    ZUS_MATRIX palette;
    zuMakeUnitMatrix(&palette);
    zuDrawObject(model.object(), &palette, nullptr, 0x307, 0, second);
    const ZUS_SHADER_PROGRAM* p = zuGetCurrentShaderProgram();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ps.texAddLevel, nullptr);
    EXPECT_EQ(p->vs.modelViewBoneMatrix, nullptr);  // unskinned
    EXPECT_NE(p->vs.fog.fog, nullptr);              // the game's fog is per vertex
    ASSERT_NE(p->ps.texBaseAlpha, nullptr);
    EXPECT_FLOAT_EQ(pixelValue(p, p->ps.texBaseAlpha)[0], 0.75f);
    ASSERT_NE(p->ps.userUniform, nullptr);
    const std::vector<float> user = pixelValue(p, p->ps.userUniform);
    ASSERT_EQ(user.size(), 16u);  // the game's four user uniforms
    EXPECT_FLOAT_EQ(user[8], 1.0f);
    EXPECT_FLOAT_EQ(user[11], 4.0f);
    // The base map's texture matrix went up with the material: its offset
    // in row 2, which is the third value of register 0 (column 0).
    ASSERT_NE(p->vs.textureMatrix, nullptr);
    EXPECT_FLOAT_EQ(vertexValue(p, p->vs.textureMatrix)[2], 0.25f);
}

}  // namespace
