// The standard shader's pixels on Mesa: the game's main path (one parallel
// light, per-vertex linear fog, the user uniforms), the glass lookup into
// the scene copy, two-sided lighting and the infinite factors of equal spot
// angles and equal fog distances.
#include "tests/zu/shader_std_fixture.h"

#include <cmath>
#include <sstream>

using namespace d3d9test;
using namespace zutest;

namespace {

struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
};

const D3DVERTEXELEMENT9 kMeshElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    D3DDECL_END(),
};

class StdPixels : public GlDevice {
protected:
    void SetUp() override {
        GlDevice::SetUp();
        ASSERT_EQ(device->CreateVertexDeclaration(kMeshElements, &declaration), D3D_OK);
        plainStates();
    }
    void TearDown() override {
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetVertexDeclaration(nullptr);
        releaseProgram();
        if (declaration)
            declaration->Release();
        GlDevice::TearDown();
    }
    void releaseProgram() {
        for (IUnknown* o : {static_cast<IUnknown*>(vs), static_cast<IUnknown*>(ps),
                            static_cast<IUnknown*>(vsTable), static_cast<IUnknown*>(psTable)})
            if (o)
                o->Release();
        vs = nullptr, ps = nullptr, vsTable = nullptr, psTable = nullptr;
    }

    // Builds the variant and binds it, with identity matrices: view space is
    // clip space in x and y, and every pixel lies at clip depth 0.5.
    void use(const ZUS_SHADER_SETTINGS& s, const ZUS_SHADER_PROFILE& p) {
        releaseProgram();
        StdBlobs b = compileStd(s, p);
        ASSERT_EQ(b.error, "");
        ASSERT_EQ(device->CreateVertexShader(reinterpret_cast<const DWORD*>(b.vs.data()), &vs),
                  D3D_OK);
        ASSERT_EQ(device->CreatePixelShader(reinterpret_cast<const DWORD*>(b.ps.data()), &ps),
                  D3D_OK);
        D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(b.vs.data()), &vsTable);
        D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(b.ps.data()), &psTable);
        device->SetVertexShader(vs);
        device->SetPixelShader(ps);
        device->SetVertexDeclaration(declaration);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        D3DXMATRIX mvp{};
        mvp._11 = mvp._22 = mvp._44 = 1.0f;
        mvp._43 = 0.5f;
        matrix("u_ModelViewMatrix", identity);
        matrix("u_NormalMatrix", identity);
        matrix("u_ModelViewProjectionMatrix", mvp.m[0]);
        material({0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1});
        fogOff();
    }

    // Resolves "a.b", "a[i].b" or "a" in one table (null when not there).
    static D3DXHANDLE resolve(ID3DXConstantTable* t, const std::string& path) {
        std::string name = path, member;
        size_t dot = path.find('.');
        if (dot != std::string::npos)
            name = path.substr(0, dot), member = path.substr(dot + 1);
        int element = -1;
        size_t open = name.find('[');
        if (open != std::string::npos) {
            element = std::atoi(name.c_str() + open + 1);
            name = name.substr(0, open);
        }
        D3DXHANDLE h = t->GetConstantByName(nullptr, name.c_str());
        if (h && element >= 0)
            h = t->GetConstantElement(h, UINT(element));
        if (h && !member.empty())
            h = t->GetConstantByName(h, member.c_str());
        return h;
    }
    // Writes the uniform on each side that has it.
    void floats(const std::string& path, std::vector<float> v) {
        for (ID3DXConstantTable* t : {vsTable, psTable})
            if (D3DXHANDLE h = resolve(t, path))
                t->SetFloatArray(device, h, v.data(), UINT(v.size()));
    }
    void matrix(const std::string& path, const float* m) {
        D3DXMATRIX x;
        std::memcpy(x.m, m, sizeof x.m);
        for (ID3DXConstantTable* t : {vsTable, psTable})
            if (D3DXHANDLE h = resolve(t, path))
                t->SetMatrix(device, h, &x);
    }
    void integer(const std::string& path, int v) {
        for (ID3DXConstantTable* t : {vsTable, psTable})
            if (D3DXHANDLE h = resolve(t, path))
                t->SetInt(device, h, v);
    }
    void material(std::vector<float> ambient, std::vector<float> diffuse,
                  std::vector<float> sceneColour) {
        floats("u_FrontMaterial.ambient", ambient);
        floats("u_FrontMaterial.diffuse", diffuse);
        floats("u_FrontMaterial.specular", {0, 0, 0, 1});
        floats("u_FrontMaterial.emission", {0, 0, 0, 1});
        floats("u_FrontMaterial.shininess", {1});
        floats("u_FrontLightModelProduct", sceneColour);
    }
    // The per-draw fog of a draw without fog: density 0 past the far distance.
    void fogOff() { fog({0.5f, 0.5f, 0.5f, 1}, 0.0f, 10000.0f, 10001.0f, 1.0f); }
    void fog(std::vector<float> colour, float density, float start, float end, float scale) {
        floats("u_Fog.color", colour);
        floats("u_Fog.density", {density});
        floats("u_Fog.start", {start});
        floats("u_Fog.end", {end});
        floats("u_Fog.scale", {scale});
    }
    void parallelLight(int slot, std::vector<float> colour, std::vector<float> toLight) {
        const std::string e = "u_LightSource[" + std::to_string(slot) + "].";
        floats(e + "diffuse", colour);
        floats(e + "ambient", {0, 0, 0, 0});
        floats(e + "specular", colour);
        floats(e + "position", toLight);
    }

    // A full-screen quad at view depth z (a clockwise strip on screen) with one normal.
    void drawQuad(float z, float nx = 0, float ny = 0, float nz = 1, bool clockwise = true) {
        MeshVertex q[4] = {{-1, 1, z, nx, ny, nz},
                           {1, 1, z, nx, ny, nz},
                           {-1, -1, z, nx, ny, nz},
                           {1, -1, z, nx, ny, nz}};
        if (!clockwise)
            std::swap(q[1], q[2]);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(MeshVertex)), D3D_OK);
    }
    uint32_t centre() { return readTarget()[8 * kSize + 8]; }
    static uint32_t rgb(float r, float g, float b) {
        auto c = [](float v) {
            return uint32_t(std::lround(std::fmin(std::fmax(v, 0.f), 1.f) * 255));
        };
        return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
    }

    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    ID3DXConstantTable* vsTable = nullptr;
    ID3DXConstantTable* psTable = nullptr;
};

ZUS_SHADER_PROFILE lit() {
    ZUS_SHADER_PROFILE p = defaultProfile();
    p.option[ZU_OPT_VTX_NORMAL] = 1;
    p.option[ZU_OPT_LIGHTING] = 1;
    return p;
}

}  // namespace

TEST_F(StdPixels, OneParallelLight) {
    use(gameSettings(), lit());
    material({0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.1f, 0.1f, 0.1f, 1});
    parallelLight(0, {1, 0.5f, 0, 1}, {0, 0, 1, 0});
    integer("u_NumParallelLight", 1);
    struct Case {
        float nx, nz;
        uint32_t want;
    };
    const float s = std::sqrt(0.75f);
    const Case cases[] = {
        {0, 1, rgb(0.6f, 0.35f, 0.1f)},       // facing the light
        {s, 0.5f, rgb(0.35f, 0.225f, 0.1f)},  // at 60 degrees
        {0, -1, rgb(0.1f, 0.1f, 0.1f)},       // facing away: the scene colour
    };
    for (const Case& c : cases) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        drawQuad(0, c.nx, 0, c.nz);
        EXPECT_TRUE(closeTo(centre(), c.want)) << c.nx << ", " << c.nz;
    }
    // No lit light: only the scene colour.
    integer("u_NumParallelLight", 0);
    drawQuad(0);
    EXPECT_TRUE(closeTo(centre(), rgb(0.1f, 0.1f, 0.1f)));
}

TEST_F(StdPixels, PerVertexLinearFog) {
    use(gameSettings(), defaultProfile());
    material({0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1});
    fog({0, 0, 1, 1}, 1.0f, 10.0f, 110.0f, 0.01f);
    struct Case {
        float depth;
        uint32_t want;
    };
    const Case cases[] = {
        {-5, rgb(1, 0, 0)},         // before the start
        {-60, rgb(0.5f, 0, 0.5f)},  // half way
        {-200, rgb(0, 0, 1)},       // past the end
    };
    for (const Case& c : cases) {
        drawQuad(c.depth);
        EXPECT_TRUE(closeTo(centre(), c.want)) << c.depth;
    }
    fogOff();
    drawQuad(-200);
    EXPECT_TRUE(closeTo(centre(), rgb(1, 0, 0))) << "fog switched off for the draw";
}

TEST_F(StdPixels, EqualFogDistancesMakeAWallWithoutNaN) {
    use(gameSettings(), defaultProfile());
    material({0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1});
    fog({0, 1, 0, 1}, 1.0f, 50.0f, 50.0f, INFINITY);
    const std::pair<float, uint32_t> cases[] = {
        {-49, rgb(1, 0, 0)}, {-50, rgb(0, 1, 0)}, {-51, rgb(0, 1, 0)}};
    for (auto [depth, want] : cases) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
        drawQuad(depth);
        EXPECT_TRUE(closeTo(centre(), want)) << depth;
    }
}

TEST_F(StdPixels, DrawUserProfilesTintAndAdd) {
    struct Case {
        int profile;
        uint32_t want;
    };
    const Case cases[] = {
        {0x01, rgb(0.4f, 0.8f, 0.2f)},            // colour * user uniform 0
        {0x02, rgb(0.4f + 0.5f, 0.8f, 0.2f)},     // + user uniform 1 weighted by its w
        {0x03, rgb(0.32f + 0.5f, 0.64f, 0.04f)},  // both bits: tinted twice, then added
    };
    for (const Case& c : cases) {
        ZUS_SHADER_PROFILE p = defaultProfile();
        p.option[ZU_OPT_USER_PROFILE_DRAWOBJ] = c.profile;
        use(gameSettings(), p);
        material({0, 0, 0, 1}, {0.5f, 1, 1, 1}, {0, 0, 0, 1});
        floats("u_UserUniform", {0.8f, 0.8f, 0.2f, 0, 1, 0, 0, 0.5f});
        drawQuad(0);
        EXPECT_TRUE(closeTo(centre(), c.want)) << c.profile;
    }
}

TEST_F(StdPixels, GlassSamplesTheSceneCopyBehindIt) {
    ZUS_SHADER_PROFILE p = lit();
    p.option[ZU_OPT_LIGHTING] = 0;
    p.option[ZU_OPT_SAMPLER2D1] = 1;
    use(gameSettings(), p);
    material({0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1});
    // The scene copy: four quadrants, top-left red, top-right green,
    // bottom-left blue, bottom-right white.
    std::vector<uint32_t> texels(kSize * kSize);
    for (UINT y = 0; y < kSize; ++y)
        for (UINT x = 0; x < kSize; ++x)
            texels[y * kSize + x] = y < kSize / 2 ? (x < kSize / 2 ? 0xFFFF0000 : 0xFF00FF00)
                                                  : (x < kSize / 2 ? 0xFF0000FF : 0xFFFFFFFF);
    IDirect3DTexture9* scene = makeTexture(kSize, kSize, texels);
    device->SetTexture(0, scene);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    // The projection rows: the identity; the stage matrix: the identity.
    floats("u_UserUniform", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    matrix("u_TextureMatrix", identity);
    drawQuad(0);
    std::vector<uint32_t> px = readTarget();
    EXPECT_TRUE(closeTo(px[3 * kSize + 3], 0xFFFF0000));
    EXPECT_TRUE(closeTo(px[3 * kSize + 12], 0xFF00FF00));
    EXPECT_TRUE(closeTo(px[12 * kSize + 3], 0xFF0000FF));
    EXPECT_TRUE(closeTo(px[12 * kSize + 12], 0xFFFFFFFF));
    // A tilted normal moves the lookup by 0.04 x its x, here 0.032 of the
    // width. With a copy that turns green from u = 29 / 64 on, pixel 7 of a
    // row (u = 7 / 16 at its centre) reads red unmoved and green moved.
    std::vector<uint32_t> edge(64 * 64);
    for (UINT y = 0; y < 64; ++y)
        for (UINT x = 0; x < 64; ++x)
            edge[y * 64 + x] = x < 29 ? 0xFFFF0000 : 0xFF00FF00;
    IDirect3DTexture9* edged = makeTexture(64, 64, edge);
    device->SetTexture(0, edged);
    drawQuad(0);
    EXPECT_TRUE(closeTo(readTarget()[3 * kSize + 7], 0xFFFF0000));
    drawQuad(0, 0.8f, 0, 0.6f);
    EXPECT_TRUE(closeTo(readTarget()[3 * kSize + 7], 0xFF00FF00));
    edged->Release();
    device->SetTexture(0, nullptr);
    scene->Release();
}

TEST_F(StdPixels, TwoSidedLightingLightsTheBackWithTheNormalReversed) {
    ZUS_SHADER_PROFILE p = lit();
    p.option[ZU_OPT_TWOSIDED_LIGHTING] = 1;
    use(gameSettings(), p);
    material({0, 0, 0, 1}, {1, 1, 1, 1}, {0.2f, 0.2f, 0.2f, 1});
    parallelLight(0, {0, 0.6f, 0, 1}, {0, 0, 1, 0});
    integer("u_NumParallelLight", 1);
    drawQuad(0, 0, 0, 1, true);  // the front faces the light
    EXPECT_TRUE(closeTo(centre(), rgb(0.2f, 0.8f, 0.2f)));
    drawQuad(0, 0, 0, -1, false);  // seen from behind: the reversed normal faces it
    EXPECT_TRUE(closeTo(centre(), rgb(0.2f, 0.8f, 0.2f)));
    drawQuad(0, 0, 0, 1, false);  // the back of a surface facing the light
    EXPECT_TRUE(closeTo(centre(), rgb(0.2f, 0.2f, 0.2f)));
}

TEST_F(StdPixels, EqualSpotAnglesGiveAHardCone) {
    ZUS_SHADER_SETTINGS s = gameSettings();
    s.MAX_PARALLEL_LIGHT = 0;
    s.MAX_SPOT_LIGHT = 1;
    s.SPOTLIGHT_DISTATTEN = 1;
    use(s, lit());
    material({0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1});
    // A spot 10 units in front of the quad's centre, pointing at it, cone of
    // cosine 0.995 (about 5.7 degrees): only the middle of the screen is in it.
    floats("u_LightSource[0].diffuse", {1, 1, 1, 1});
    floats("u_LightSource[0].specular", {0, 0, 0, 0});
    floats("u_LightSource[0].position", {0, 0, 10, 0});
    floats("u_LightSource[0].spotDirection", {0, 0, -1, 100});
    floats("u_LightSource[0].spotExponent", {1});
    floats("u_LightSource[0].spotCosCutoff", {0.995f});
    floats("u_LightSource[0].constantAttenuation", {1});
    floats("u_LightSource[0].linearAttenuation", {0});
    floats("u_LightSource[0].quadraticAttenuation", {0});
    integer("u_NumParallelLight", 0);
    integer("u_NumPointLight", 0);
    integer("u_NumSpotLight", 1);
    for (float scale : {INFINITY, -999999995904.0f}) {
        floats("u_SpotLightAngleScale", {scale});
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
        drawQuad(0);
        std::vector<uint32_t> px = readTarget();
        // Per vertex: the corners are outside the cone, so the middle of the
        // quad interpolates their darkness; a 16-unit quad at 10 units sees
        // every vertex outside. Both scales give the same finite result.
        EXPECT_TRUE(closeTo(px[8 * kSize + 8], 0xFF000000)) << scale;
        EXPECT_TRUE(closeTo(px[1 * kSize + 1], 0xFF000000)) << scale;
    }
    // A quad small enough to lie inside the cone is fully lit by both.
    for (float scale : {INFINITY, -999999995904.0f}) {
        floats("u_SpotLightAngleScale", {scale});
        MeshVertex q[4] = {{-0.2f, 0.2f, 0, 0, 0, 1},
                           {0.2f, 0.2f, 0, 0, 0, 1},
                           {-0.2f, -0.2f, 0, 0, 0, 1},
                           {0.2f, -0.2f, 0, 0, 0, 1}};
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(MeshVertex)), D3D_OK);
        EXPECT_TRUE(closeTo(centre(), 0xFFFFFFFF)) << scale;
    }
}

// A base map and a decal on coordinate set 0, each on its own sampler unit in
// sampler-index order, the decal's coordinates moved by its stage matrix.
TEST_F(StdPixels, BaseAndDecalMapsReadTheirOwnStages) {
    struct TexVertex {
        float x, y, z, u, v;
    };
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END(),
    };
    ZUS_SHADER_PROFILE p = defaultProfile();
    p.option[ZU_OPT_MAP_BASE] = 1;
    p.option[ZU_OPT_MAP_DECAL] = 1;
    use(gameSettings(), p);
    IDirect3DVertexDeclaration9* texDecl = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &texDecl), D3D_OK);
    device->SetVertexDeclaration(texDecl);
    floats("u_TexBaseAlpha", {1});
    floats("u_TexDecalAlpha", {1});
    // Base: left half red, right half green. Decal: white where u < 0.5, clear elsewhere.
    std::vector<uint32_t> base(kSize * kSize), decal(kSize * kSize);
    for (UINT y = 0; y < kSize; ++y)
        for (UINT x = 0; x < kSize; ++x) {
            base[y * kSize + x] = x < kSize / 2 ? 0xFFFF0000 : 0xFF00FF00;
            decal[y * kSize + x] = x < kSize / 2 ? 0xFFFFFFFF : 0x00000000;
        }
    IDirect3DTexture9* baseTexture = makeTexture(kSize, kSize, base);
    IDirect3DTexture9* decalTexture = makeTexture(kSize, kSize, decal);
    device->SetTexture(0, baseTexture);
    device->SetTexture(1, decalTexture);
    // Stage 1 moves its coordinates by half the width (the translation sits in row 2).
    const float matrices[32] = {1, 0, 0, 0, 0, 1, 0, 0, 0,    0, 1, 0, 0, 0, 0, 1,
                                1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1};
    for (ID3DXConstantTable* t : {vsTable})
        t->SetMatrixArray(device, resolve(t, "u_TextureMatrix"),
                          reinterpret_cast<const D3DXMATRIX*>(matrices), 2);
    TexVertex q[4] = {{-1, 1, 0, 0, 0}, {1, 1, 0, 1, 0}, {-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(TexVertex)), D3D_OK);
    std::vector<uint32_t> px = readTarget();
    EXPECT_TRUE(closeTo(px[8 * kSize + 3], 0xFFFF0000));   // base red, the decal clear there
    EXPECT_TRUE(closeTo(px[8 * kSize + 12], 0xFFFFFFFF));  // the moved decal covers the right
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    device->SetVertexDeclaration(declaration);
    texDecl->Release();
    baseTexture->Release();
    decalTexture->Release();
}
