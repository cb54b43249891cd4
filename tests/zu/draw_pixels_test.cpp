// Drawing on the GL device under Xvfb: 2D primitives through the built-in
// pixel shaders, and a lit, fogged, base-mapped, skinned model through the
// standard shader, checked at a few probe pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/flow/gs_app.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/zu/zu_draw.h"
#include "library/zu/zu_light.h"
#include "library/zu/zu_material.h"
#include "library/zu/zu_texture.h"
#include "platform/d3d9/d3d9_handle.h"
#include "tests/morwell/rtarget_gl_device.h"
#include "tests/zu/draw_model.h"

namespace {

constexpr int kWidth = 320, kHeight = 180;

class DrawPixels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gltest::openDevice(kWidth, kHeight))
            << "needs a display with OpenGL 4.5 (run under Xvfb)";
        device = kyDeviceGet();
    }
    void TearDown() override {
        gltest::releaseDrawing(device);
        zuSetTexList(nullptr);
        if (texture != nullptr) {
            texture->Release();
        }
        gltest::closeDevice();
    }
    void begin() {
        const uint8_t black[4] = {0, 0, 0, 255};
        ASSERT_EQ(kyDrawBeginScene(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, black, 1.0f, 0), 1);
    }
    std::vector<uint32_t> end() {
        kyDrawEndScene();
        return gltest::readSurface(kyBackBufferTarget.colorSurfaces[0]);
    }
    static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) {
        return pixels[size_t(y) * kWidth + x];
    }
    // A 4 x 4 texture of one B, G, R, A word in a one-entry texture list.
    ZUS_TEXLIST* solidTexture(uint32_t texel) {
        texture = gltest::solidTexture(device, texel);
        EXPECT_NE(texture, nullptr);
        return textureList(&listBytes, 1, 0, texture);
    }

    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* texture = nullptr;
    std::vector<uint8_t> listBytes;
    std::vector<uint8_t> cache;  // the shader cache's storage, released in TearDown
};

// Within `tolerance` in each of B, G, R.
::testing::AssertionResult near(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance) {
            return ::testing::AssertionFailure()
                   << "0x" << std::hex << actual << " is not near 0x" << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(DrawPixels, TwoDimensionalPrimitivesThroughTheBuiltInPixelShaders) {
    ZUS_TEXLIST* list = solidTexture(0xFF204080);  // B 0x80, G 0x40, R 0x20
    begin();
    // A coloured triangle in the left third: opaque red.
    const Coloured2D tri[3] = {{10, 10, 0xFF0000FF}, {100, 10, 0xFF0000FF}, {10, 170, 0xFF0000FF}};
    zuBeginPrim2D(1, 0);
    zuDrawPrim2D(0, tri, 3, 0.0f);
    zuEndPrim();
    // A textured strip times half grey, and the same texel alone.
    const float u0 = 0.0f, u1 = 1.0f;
    const Textured2D mul[4] = {{120, 20, 0x808080FF, u0, u0},
                               {200, 20, 0x808080FF, u1, u0},
                               {120, 160, 0x808080FF, u0, u1},
                               {200, 160, 0x808080FF, u1, u1}};
    zuSetPrimTexture(list, 0);
    zuSetPrimTextureMode(0, 0, 1, 1);
    zuBeginPrim2D(2, 0);
    zuDrawPrim2D(1, mul, 4, 0.0f);
    zuEndPrim();
    Textured2D rep[4];
    std::memcpy(rep, mul, sizeof rep);
    for (Textured2D& v : rep) {
        v.x += 100;
    }
    zuSetPrimTextureMode(1, 0, 1, 1);
    zuBeginPrim2D(2, 0);
    zuDrawPrim2D(1, rep, 4, 0.0f);
    zuEndPrim();
    zuSetPrimTexture(nullptr, 0);
    const std::vector<uint32_t> pixels = end();
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    EXPECT_TRUE(near(at(pixels, 30, 40), 0xFFFF0000, 1));
    EXPECT_TRUE(near(at(pixels, 90, 150), 0xFF000000, 1));  // outside the triangle
    EXPECT_TRUE(near(at(pixels, 160, 90), 0xFF102040, 2));  // the texel times 0.5
    EXPECT_TRUE(near(at(pixels, 260, 90), 0xFF204080, 1));  // the texel alone
}

TEST_F(DrawPixels, ALitFoggedBaseMappedSkinnedModel) {
    ZUS_TEXLIST* list = solidTexture(0xFF3264C8);  // B 0xC8, G 0x64, R 0x32
    ZUS_SHADER_SETTINGS settings;
    gsShaderSettings(&settings);
    cache.assign(zuCalcShaderCacheSize(64), 0);
    zuInitShaderCache(&settings, cache.data(), 64);

    // Two bones, one quad each, a base map on the one coordinate set.
    DkModel m = dkSkinnedModel(2, 1);
    m.materials[0].mapKinds = 0x2;
    DkTexMap base;
    base.flags = 0x2;
    m.materials[0].maps.push_back(base);
    m.colors[0].ambient = {0, 0, 0, 1};
    m.colors[0].specularLevel = 0.0f;
    m.materials[0].flags = 0x1;    // both faces
    m.subobjects[0].type = 0x207;  // 0x100 would draw it unskinned
    BuiltModel model(m);
    ASSERT_NE(model.object(), nullptr);

    // Only the mesh's program, compiled from source on the device.
    ZUS_SHADER_PROFILE profile;
    const ZUS_OBJECT* o = model.object();
    ASSERT_EQ(zuMakeMeshShaderProfile(&profile, &o->materials.get()[0], 0, 0,
                                      o->subobjects.get()[0].type, model.vertexList(0)->format),
              0);
    ASSERT_EQ(profile.option[ZU_OPT_VTX_TFM_MODE], 2);
    ASSERT_GE(zuRequestShaderProfile(&profile), 0);
    skipPendingRequests(zuGetPendingShaderProfile(&profile) - 1);  // the built-ins
    ASSERT_EQ(compilePendingShaders(), 0);

    // One white parallel light straight into the screen; linear fog, half
    // way at the model's distance of 5, towards blue.
    whiteParallelLight({0.0f, 0.0f, -1.0f});
    zuSetFogEnable(1);
    zuSetFogColor(0.0f, 0.0f, 1.0f);
    zuSetFogRange(0.0f, 10.0f);
    zuSetTexList(list);

    // Bone 0 puts its quad (x 0..1, y -0.5..0.5) left of the centre at depth
    // 5; bone 1 puts the second quad (x 1..2) one unit higher.
    ZUS_MATRIX palette[2];
    zuMakeTranslateMatrix(&palette[0], -1.0f, 0.0f, -5.0f);
    zuMakeTranslateMatrix(&palette[1], -1.0f, 1.0f, -5.0f);
    begin();
    zuDrawObject(model.object(), palette, nullptr, 0x307, 0, 0);
    const std::vector<uint32_t> pixels = end();
    zuSetFogEnable(0);
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    // Where a view-space point lands on the screen.
    auto project = [](float x, float y, float z, int* px, int* py) {
        const ZUS_MATRIX& p = *zuGetProjectionMatrix();
        const float w = x * p.m[0][3] + y * p.m[1][3] + z * p.m[2][3] + p.m[3][3];
        const float cx = x * p.m[0][0] + y * p.m[1][0] + z * p.m[2][0] + p.m[3][0];
        const float cy = x * p.m[0][1] + y * p.m[1][1] + z * p.m[2][1] + p.m[3][1];
        *px = int((cx / w * 0.5f + 0.5f) * kWidth);
        *py = int((0.5f - cy / w * 0.5f) * kHeight);
    };
    int x, y;
    // The texel, fully lit, half way to the fog colour.
    const uint32_t lit = 0xFF000000u | (0x32 / 2) << 16 | (0x64 / 2) << 8 | (0xC8 + 0xFF) / 2;
    project(-0.5f, 0.0f, -5.0f, &x, &y);
    EXPECT_TRUE(near(at(pixels, x, y), lit, 4)) << x << ", " << y;
    project(0.5f, 0.0f, -5.0f, &x, &y);  // the second quad moved up by its bone
    EXPECT_TRUE(near(at(pixels, x, y), 0xFF000000u, 1)) << x << ", " << y;
    project(0.5f, 1.0f, -5.0f, &x, &y);
    EXPECT_TRUE(near(at(pixels, x, y), lit, 4)) << x << ", " << y;
    project(-0.5f, 1.0f, -5.0f, &x, &y);  // above the first quad
    EXPECT_TRUE(near(at(pixels, x, y), 0xFF000000u, 1)) << x << ", " << y;
}

}  // namespace
