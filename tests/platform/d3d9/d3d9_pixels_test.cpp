// Pixel tests of the gl backend: what reaches the render target, read back
// with LockRect.
#include "tests/platform/d3d9/d3d9_gl_fixture.h"

#include <thread>

using namespace d3d9test;

namespace {

// Colours are 0xAARRGGBB with full alpha. The tests clear to opaque black and compare whole
// texels, so a wrong alpha fails as surely as a wrong colour.
constexpr D3DCOLOR kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kBlack = 0xFF000000;

// 4x4 texels with every channel distinct, so a neighbour mixed in shows.
std::vector<uint32_t> distinctTexels() {
    // Red rises by 16 per texel, green falls by 16, and blue depends on the column. Texel 5 has
    // red 80, green 255 - 80 = 175 and blue 80, giving 0xFF50AF50. No channel passes 255, so none
    // spills into its neighbour.
    std::vector<uint32_t> t(16);
    for (uint32_t i = 0; i < 16; ++i)
        t[i] = 0xFF000000 | ((i * 16) << 16) | ((255 - i * 16) << 8) | ((i % 4) * 80);
    return t;
}

// A 16x16 image as text, one line a row: '.' black, R, G, B, '?' anything else.
std::string picture(const std::vector<uint32_t>& px) {
    // The leading newline puts the first row on a line of its own in a failure message, so
    // expected pictures need one too. The row length is fixed at 16, whatever the size of the
    // image.
    std::string out = "\n";
    for (size_t i = 0; i < px.size(); ++i) {
        // The match is exact, alpha included: a red that is off by one already prints as '?'.
        // Blended overlaps such as red plus green show up the same way.
        out += px[i] == kBlack   ? '.'
               : px[i] == kRed   ? 'R'
               : px[i] == kGreen ? 'G'
               : px[i] == kBlue  ? 'B'
                                 : '?';
        if (i % 16 == 15)
            out += '\n';
    }
    return out;
}

// Clamping matters as much as the filter: with wrapping, a sample slightly off at the border would
// mix in texels from the opposite edge. Only sampler 0 is changed.
void linearSampling(IDirect3DDevice9* device) {
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

// Outputs the texture's colour unchanged, so any difference in the target comes from where the
// texels were sampled. The entry point has its own name, which is handed to compile along with the
// source.
const char* const kTexturedPs = R"(#version 450 core
in vec4 v_TexCoord0;
layout(location = 0) out vec4 o_Color;
uniform sampler2D s_Tex;
void TexPS() { o_Color = texture(s_Tex, v_TexCoord0.xy); }
)";

}  // namespace

// A 4x4 texture drawn 1:1 with linear filtering: any half-pixel error would
// mix neighbouring texels.
TEST_F(GlDevice, PreTransformedQuadMapsTexelCentresExactly) {
    std::vector<uint32_t> texels = distinctTexels();
    IDirect3DTexture9* texture = makeTexture(4, 4, texels);
    plainStates();
    linearSampling(device);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    Vertex q[4];
    // Pre-transformed coordinates have pixel centres on whole numbers, so pixel 4 spans 3.5 to
    // 4.5. With the left edge at 3.5, its centre lies (4 - 3.5) / 4 = 0.125 into the texture,
    // exactly the centre of texel 0.
    quad(q, 4 - 0.5f, 4 - 0.5f, 8 - 0.5f, 8 - 0.5f, 0, 0xFFFFFFFF);
    drawQuad(q);
    std::vector<uint32_t> px = readTarget();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE(closeTo(px[(y + 4) * kSize + x + 4], texels[y * 4 + x], 1))
                << x << "," << y;
    // The pixels diagonally outside the two opposite corners must stay black, which shows that the
    // quad didn't grow by a pixel.
    EXPECT_EQ(px[3 * kSize + 3], kBlack);
    EXPECT_EQ(px[8 * kSize + 8], kBlack);
    // The bound texture is also held by the device, so it is unbound first; the release then drops
    // the last reference.
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlDevice, VertexShaderQuadMapsTexelCentresExactly) {
    // Clip-space positions shifted by half a pixel, as a D3D9 shader does.
    const char* vs = R"(#version 450 core
layout(location = 0) in vec4 a_Position;
layout(location = 6) in vec4 a_TexCoord0;
uniform vec4 u_HalfPixel;
out vec4 v_TexCoord0;
void QuadVS() {
    gl_Position = vec4(a_Position.xy + u_HalfPixel.xy, 0.0, 1.0);
    v_TexCoord0 = a_TexCoord0;
}
)";
    ID3DXConstantTable* table = nullptr;
    IDirect3DVertexShader9* vshader =
        compile<IDirect3DVertexShader9>(vs, "QuadVS", "vs_3_0", &table);
    IDirect3DPixelShader9* pshader = compile<IDirect3DPixelShader9>(kTexturedPs, "TexPS", "ps_3_0");
    ASSERT_TRUE(vshader && pshader && table);
    // Drawn 1:1 into a 4x4 viewport.
    D3DVIEWPORT9 viewport = {0, 0, 4, 4, 0.0f, 1.0f};
    device->SetViewport(&viewport);
    // Four pixels span 2 units of clip space, so a pixel is 0.5 and half a pixel 0.25. The shift
    // goes left and up; y is positive because clip space points upwards.
    float half[4] = {-1.0f / 4, 1.0f / 4, 0, 0};
    // The constant is set before the vertex shader is bound. That works because the value goes to
    // the device's registers, not to the currently bound shader.
    ASSERT_EQ(table->SetVector(device, table->GetConstantByName(nullptr, "u_HalfPixel"),
                               reinterpret_cast<const D3DXVECTOR4*>(half)),
              D3D_OK);
    std::vector<uint32_t> texels = distinctTexels();
    IDirect3DTexture9* texture = makeTexture(4, 4, texels);
    plainStates();
    linearSampling(device);
    device->SetTexture(0, texture);
    device->SetVertexShader(vshader);
    device->SetPixelShader(pshader);
    // Position takes 12 bytes and the coordinates 8, which matches the offsets 0 and 12 in the
    // declaration and the stride of 20.
    struct V {
        float x, y, z, u, v;
    } v[4] = {{-1, 1, 0, 0, 0}, {1, 1, 0, 1, 0}, {-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}};
    // The usages decide which shader input each element feeds: POSITION arrives at location 0 and
    // TEXCOORD 0 at location 6.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &decl), D3D_OK);
    device->SetVertexDeclaration(decl);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(V)), D3D_OK);
    std::vector<uint32_t> px = readTarget();
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 4; ++x)
            EXPECT_TRUE(closeTo(px[y * kSize + x], texels[y * 4 + x], 1)) << x << "," << y;
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetVertexDeclaration(nullptr);
    device->SetTexture(0, nullptr);
    decl->Release();
    texture->Release();
    vshader->Release();
    pshader->Release();
    table->Release();
}

// Ties on edges follow the top-left rule: a pixel whose centre lies on a
// primitive's top or left edge is filled, on its bottom or right edge not.
// Quads with edges on whole pixel coordinates (the pixel centres), three of
// them sharing edges, drawn additively: a gap shows black, an overlap a mix.
// Pre-transformed and through a vertex shader, on the back buffer and on a
// render target.
TEST_F(GlDevice, EdgesOnPixelCentresFollowTheTopLeftRule) {
    // Maps pixel coordinates 0 to 16 onto clip space -1 to 1 without a half-pixel shift: x = 4
    // becomes -0.5. The same vertices can then be drawn with and without the shader and must give
    // the same picture.
    const char* vs = R"(#version 450 core
layout(location = 0) in vec4 a_Position;
layout(location = 4) in vec4 a_Color0;
out vec4 v_Color0;
out vec4 v_TexCoord0;
out vec4 v_TexCoord1;
void PixelsVS() {
    gl_Position = vec4(a_Position.x / 8.0 - 1.0, 1.0 - a_Position.y / 8.0, 0.0, 1.0);
    v_Color0 = a_Color0;
    v_TexCoord0 = vec4(0.0);
    v_TexCoord1 = vec4(0.0);
}
)";
    IDirect3DVertexShader9* vshader = compile<IDirect3DVertexShader9>(vs, "PixelsVS", "vs_3_0");
    ASSERT_NE(vshader, nullptr);
    IDirect3DTexture9* target = nullptr;
    // The render target has the size of the back buffer, so the same coordinates and the same
    // expected pictures serve for both surfaces.
    ASSERT_EQ(device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* targetSurface = nullptr;
    IDirect3DSurface9* back = nullptr;
    target->GetSurfaceLevel(0, &targetSurface);
    device->GetRenderTarget(0, &back);
    // Three quads sharing edges; two squares cut along their diagonals into
    // triangles of two colours (the diagonal's centres go to the triangle
    // whose left edge it is).
    std::vector<Vertex> triangles;
    // Appends to the shared list, so the order of the calls decides which vertices belong to which
    // scene.
    auto triangle = [&](float x0, float y0, float x1, float y1, float x2, float y2, D3DCOLOR c) {
        for (auto [x, y] : {std::pair{x0, y0}, {x1, y1}, {x2, y2}})
            triangles.push_back({x, y, 0, 1, c, 0, 0});
    };
    // Splits the rectangle along its "/" diagonal. If both halves drew the pixels on it, red plus
    // red would still be red, so the scene with two-coloured squares is needed to catch that
    // overlap.
    auto rect = [&](float x0, float y0, float x1, float y1, D3DCOLOR c) {
        triangle(x0, y0, x1, y0, x0, y1, c);
        triangle(x1, y0, x1, y1, x0, y1, c);
    };
    // Red reaches up to x = 8 and green begins there. Column 8 lies on red's right edge and
    // green's left edge, so it must be green alone, and red fills columns 4 to 7.
    rect(4, 4, 8, 8, kRed);
    rect(8, 4, 12, 8, kGreen);
    rect(4, 8, 8, 12, kBlue);
    const char* const sharedEdges =
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "....RRRRGGGG....\n"
        "....RRRRGGGG....\n"
        "....RRRRGGGG....\n"
        "....RRRRGGGG....\n"
        "....BBBB........\n"
        "....BBBB........\n"
        "....BBBB........\n"
        "....BBBB........\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n";
    // Marks where the second scene begins: 3 rectangles of 2 triangles make 18 vertices.
    const size_t sharedCount = triangles.size();
    // The centres on this diagonal have x + y = 8. They lie on the right edge of the red triangle
    // and the left edge of the green one, so pixel (5, 3) must be green.
    triangle(2, 2, 6, 2, 2, 6, kRed);  // "/" diagonal
    triangle(6, 2, 6, 6, 2, 6, kGreen);
    // Here the diagonal is the left edge of the blue triangle, so the pixels with x = y, such as
    // (10, 10), must be blue.
    triangle(9, 9, 13, 9, 13, 13, kBlue);  // "\" diagonal
    triangle(9, 9, 13, 13, 9, 13, kRed);
    const char* const diagonals =
        "................\n"
        "................\n"
        "..RRRR..........\n"
        "..RRRG..........\n"
        "..RRGG..........\n"
        "..RGGG..........\n"
        "................\n"
        "................\n"
        "................\n"
        ".........BBBB...\n"
        ".........RBBB...\n"
        ".........RRBB...\n"
        ".........RRRB...\n"
        "................\n"
        "................\n"
        "................\n";
    // The scenes point into the vector's storage, so they are built after the last vertex is
    // added; a later push_back could move the storage and leave the pointers dangling.
    struct Scene {
        const Vertex* vertices;
        UINT triangles;
        const char* picture;
    } scenes[] = {
        {triangles.data(), UINT(sharedCount / 3), sharedEdges},
        {triangles.data() + sharedCount, UINT((triangles.size() - sharedCount) / 3), diagonals}};
    plainStates();
    // Source and destination are simply added. On black, a pixel drawn once keeps its colour, one
    // drawn by both red and green turns yellow, and one drawn by nobody stays black.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    for (IDirect3DSurface9* surface : {back, targetSurface}) {
        for (bool shader : {false, true}) {
            for (const Scene& scene : scenes) {
                SCOPED_TRACE(std::string(surface == back ? "back buffer" : "render target") +
                             (shader ? ", vertex shader" : ", pre-transformed"));
                device->SetRenderTarget(0, surface);
                device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
                // Without a vertex shader the layer uses the coordinates as screen positions; with
                // one, the same vertex format only supplies the shader's inputs.
                device->SetVertexShader(shader ? vshader : nullptr);
                device->SetFVF(kVertexFvf);
                ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, scene.triangles,
                                                  scene.vertices, sizeof(Vertex)),
                          D3D_OK);
                EXPECT_EQ(picture(readSurface(surface)), std::string("\n") + scene.picture);
                // Makes sure that the back buffer is still the window's framebuffer, so the rule
                // is really tested there and not on a texture that took its place.
                EXPECT_EQ(d3d9BackBufferIsWindow(device), true);
            }
        }
    }
    // The back buffer becomes the target again before the render target's references are released.
    device->SetRenderTarget(0, back);
    device->SetVertexShader(nullptr);
    back->Release();
    targetSurface->Release();
    target->Release();
    vshader->Release();
}

// The left triangle winds clockwise on screen, the right one counter-clockwise.
TEST_F(GlDevice, CullModesKeepTheRightFaces) {
    plainStates();
    // With y pointing down, (0,0), (8,0), (0,16) turns clockwise, while (8,0), (8,16), (16,0) goes
    // down first and so turns the other way.
    Vertex tris[6] = {{0, 0, 0, 1, kRed, 0, 0},    {8, 0, 0, 1, kRed, 0, 0},
                      {0, 16, 0, 1, kRed, 0, 0},   {8, 0, 0, 1, kGreen, 0, 0},
                      {8, 16, 0, 1, kGreen, 0, 0}, {16, 0, 0, 1, kGreen, 0, 0}};
    struct Case {
        DWORD cull;
        // The culling constant names the winding that is removed: D3DCULL_CCW must leave only the
        // clockwise triangle, the red one.
        bool clockwiseShown, counterShown;
    } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}};
    for (const Case& c : cases) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        device->SetRenderState(D3DRS_CULLMODE, c.cull);
        device->SetFVF(kVertexFvf);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, tris, sizeof(Vertex)), D3D_OK);
        std::vector<uint32_t> px = readTarget();
        // Pixels (2, 2) and (12, 2) lie well inside the left and right triangles, so edge rules
        // play no part in the result.
        EXPECT_EQ(px[2 * kSize + 2], c.clockwiseShown ? kRed : kBlack) << "cull " << c.cull;
        EXPECT_EQ(px[2 * kSize + 12], c.counterShown ? kGreen : kBlack) << "cull " << c.cull;
    }
}

// A clear covers the viewport and the given rectangles within it, and with
// the scissor test on only what lies inside the scissor rectangle as well.
TEST_F(GlDevice, ClearKeepsToViewportRectanglesAndScissor) {
    // This clear comes before the smaller viewport is set, so it covers the whole target and
    // leaves a black frame to compare with.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    D3DVIEWPORT9 viewport = {2, 2, 12, 12, 0.0f, 1.0f};
    device->SetViewport(&viewport);
    const RECT scissor = {0, 0, 8, 16};
    // Setting the rectangle doesn't switch the test on. The red clear that follows must ignore it
    // and fill columns and rows 2 to 13.
    device->SetScissorRect(&scissor);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);  // scissor off: the viewport
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    // The viewport's columns 2 to 13 and the scissor's 0 to 7 share columns 2 to 7, so only these
    // turn green.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
    // Both rectangles reach past the allowed area on purpose. The first is cut to columns 2 to 7
    // of rows 10 and 11, the second to rows 2 to 13 of column 6.
    const D3DRECT rects[2] = {{0, 10, 16, 12}, {6, 0, 7, 16}};
    device->Clear(2, rects, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    EXPECT_EQ(picture(readTarget()), std::string("\n") +
                                         "................\n"
                                         "................\n"
                                         "..GGGGBGRRRRRR..\n"
                                         "..GGGGBGRRRRRR..\n"
                                         "..GGGGBGRRRRRR..\n"
                                         "..GGGGBGRRRRRR..\n"
                                         "..GGGGBGRRRRRR..\n"
                                         "..GGGGBGRRRRRR..\n"
                                         "..GGGGBGRRRRRR..\n"
                                         "..GGGGBGRRRRRR..\n"
                                         "..BBBBBBRRRRRR..\n"
                                         "..BBBBBBRRRRRR..\n"
                                         "..GGGGBGRRRRRR..\n"
                                         "..GGGGBGRRRRRR..\n"
                                         "................\n"
                                         "................\n");
}

TEST_F(GlDevice, DepthRunsFromZeroToOneWithLessEqual) {
    plainStates();
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // Depth starts at 1.0, the far end, so the first quad drawn at each pixel passes the test.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
    Vertex q[4];
    quad(q, 0, 0, 8, 16, 0.5f, kRed);  // left half at 0.5
    drawQuad(q);
    // On the left 0.7 is not less than or equal to the stored 0.5, so red stays; on the right it
    // is compared with the cleared 1.0 and passes.
    quad(q, 0, 0, 16, 16, 0.7f, kGreen);  // behind on the left, visible on the right
    drawQuad(q);
    quad(q, 0, 0, 4, 16, 0.5f, kBlue);  // equal depth passes
    drawQuad(q);
    // Depth 0.0 is the near limit. If the layer mapped the range wrongly, this quad could be
    // clipped away and green would remain in column 14.
    quad(q, 12, 0, 16, 16, 0.0f, kRed);  // depth 0 is inside the volume
    drawQuad(q);
    std::vector<uint32_t> px = readTarget();
    // The four columns 2, 6, 10 and 14 each sample one outcome: equal depth, the first quad kept,
    // the background quad, and the near limit.
    EXPECT_EQ(px[8 * kSize + 2], kBlue);
    EXPECT_EQ(px[8 * kSize + 6], kRed);
    EXPECT_EQ(px[8 * kSize + 10], kGreen);
    EXPECT_EQ(px[8 * kSize + 14], kRed);
}

TEST_F(GlDevice, AlphaTestAgainstReferenceAndSwitchedOff) {
    plainStates();
    // The left quad has alpha 0x80, exactly the reference, and the right one 0x81, just above it.
    // Comparisons that differ only in how they treat equality therefore give different results.
    device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    // The same shader in turn with the test on and off (the layer leaves the
    // test out of the variant drawn while it is off).
    const struct {
        BOOL enable;
        DWORD func;
        D3DCOLOR left, right;
    } cases[] = {
        {TRUE, D3DCMP_GREATER, kBlack, 0x8100FF00},  // equal to the reference: rejected
        {FALSE, D3DCMP_GREATER, 0x80FF0000, 0x8100FF00},
        {TRUE, D3DCMP_NEVER, kBlack, kBlack},
        {TRUE, D3DCMP_ALWAYS, 0x80FF0000, 0x8100FF00},
        {TRUE, D3DCMP_LESSEQUAL, 0x80FF0000, kBlack},
    };
    for (const auto& c : cases) {
        device->SetRenderState(D3DRS_ALPHATESTENABLE, c.enable);
        device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        Vertex q[4];
        // Blending plays no part in the expected colours, so a quad that passes leaves its own
        // alpha in the target, as in 0x80FF0000.
        quad(q, 0, 0, 8, 16, 0, 0x80FF0000);
        drawQuad(q);
        quad(q, 8, 0, 16, 16, 0, 0x8100FF00);
        drawQuad(q);
        std::vector<uint32_t> px = readTarget();
        EXPECT_EQ(px[8 * kSize + 4], c.left) << "test " << c.enable << " func " << c.func;
        EXPECT_EQ(px[8 * kSize + 12], c.right) << "test " << c.enable << " func " << c.func;
    }
}

TEST_F(GlDevice, BlendPresets) {
    plainStates();
    // The target is cleared to under, a quad of colour over is blended on top, and want is the
    // result. In the first case the red channels give 0x40 + 0x30 = 0x70, while alpha stops at
    // 0xFF.
    struct Case {
        DWORD src, dst, op;
        D3DCOLOR under, over, want;
    } cases[] = {
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xFF402010, 0xFF302010, 0xFF704020},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0xFF0000FF, 0x80FF0000,
         0xBF80007F},
        {D3DBLEND_ONE, D3DBLEND_ONE, 99, 0xFF101010, 0xFF202020,
         0xFF303030},  // unknown operation adds
    };
    for (const Case& c : cases) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, c.under, 1.0f, 0);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, c.src);
        device->SetRenderState(D3DRS_DESTBLEND, c.dst);
        device->SetRenderState(D3DRS_BLENDOP, c.op);
        // The state must read back as it was set, even for the operation 99: the fallback to
        // adding applies to the drawing, not to the stored value.
        DWORD back = 0;
        device->GetRenderState(D3DRS_BLENDOP, &back);
        EXPECT_EQ(back, c.op);
        Vertex q[4];
        quad(q, 0, 0, 16, 16, 0, c.over);
        drawQuad(q);
        EXPECT_TRUE(closeTo(readTarget()[5 * kSize + 5], c.want))
            << "src " << c.src << " op " << c.op;
    }
}

TEST_F(GlDevice, RenderTargetDrawnThenSampled) {
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 8, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                D3DPOOL_DEFAULT, &target),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
    plainStates();
    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    D3DVIEWPORT9 vp;
    device->GetViewport(&vp);
    // Setting target 0 also sets the viewport to the size of the new target, so the draws below
    // need no SetViewport.
    EXPECT_EQ(vp.Width, 8u);
    EXPECT_EQ(vp.Height, 4u);
    device->SetDepthStencilSurface(nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    Vertex q[4];
    quad(q, 0, 0, 4, 4, 0, kRed);  // left half of the target red
    drawQuad(q);
    // The texture stops being the render target before it is bound for sampling, and the viewport
    // grows back to the back buffer's size.
    ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, kSize);
    // Sample the target over the whole back buffer (point filter).
    device->SetTexture(0, target);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // Eight texels across 16 pixels make each texel 2 pixels wide. Pixel 3 falls on texel 1, in
    // the red half, and pixel 12 on texel 6, in the blue half.
    quad(q, -0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0, 0xFFFFFFFF);
    drawQuad(q);
    std::vector<uint32_t> px = readTarget();
    EXPECT_EQ(px[8 * kSize + 3], kRed);
    EXPECT_EQ(px[8 * kSize + 12], kBlue);
    device->SetTexture(0, nullptr);
    surface->Release();
    back->Release();
    target->Release();
}

namespace {

// Builds the 128 bytes in front of the pixel data of a DDS file: the four-byte magic and a
// 124-byte header. The caller appends the texels. A compressed format passes its fourcc with zero
// bits and masks, an uncompressed one the other way round.
std::vector<uint8_t> ddsHeader(uint32_t w, uint32_t h, uint32_t mips, uint32_t pfFlags,
                               uint32_t fourcc, uint32_t bits, uint32_t r, uint32_t g, uint32_t b,
                               uint32_t a) {
    std::vector<uint8_t> out(128, 0);
    // Copies the value in the machine's own byte order, which gives a valid file only on a
    // little-endian machine. The offsets count from the start of the file, magic included.
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    std::memcpy(out.data(), "DDS ", 4);
    put(4, 124);
    // The flag for the mip count is added only when there is more than one level.
    put(8, 0x1007 | (mips > 1 ? 0x20000 : 0));
    put(12, h);
    put(16, w);
    put(28, mips);
    put(76, 32);
    put(80, pfFlags);
    put(84, fourcc);
    put(88, bits);
    put(92, r);
    put(96, g);
    put(100, b);
    put(104, a);
    put(108, 0x1000);
    return out;
}

}  // namespace

TEST_F(GlDevice, DdsUploadsA8R8G8B8AndDxt5) {
    // A8R8G8B8: 2x2 texels, read back through the lock and drawn.
    std::vector<uint8_t> argb = ddsHeader(2, 2, 1, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    // In row order: red and green on top, blue and white below. Four different colours show a
    // swapped channel as well as a flipped or mirrored image.
    const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    argb.insert(argb.end(), reinterpret_cast<const uint8_t*>(texels),
                reinterpret_cast<const uint8_t*>(texels) + 16);
    // DXT5: one block, colour 0 red, colour 1 blue, every index 0; alpha 0x40 everywhere.
    std::vector<uint8_t> dxt5 =
        ddsHeader(4, 4, 1, 0x4, MAKEFOURCC('D', 'X', 'T', '5'), 0, 0, 0, 0, 0);
    const uint8_t block[16] = {0x40, 0x40, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    dxt5.insert(dxt5.end(), block, block + 16);

    D3DXIMAGE_INFO info;
    // Checks that the format can be read from the file in memory alone, before any texture is
    // created.
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(dxt5.data(), UINT(dxt5.size()), &info), D3D_OK);
    EXPECT_EQ(info.Format, D3DFMT_DXT5);
    IDirect3DTexture9* a = nullptr;
    IDirect3DTexture9* d = nullptr;
    // The size is taken from the file without rounding to a power of two, D3DFMT_UNKNOWN takes the
    // file's format, and just one level is made.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, argb.data(), UINT(argb.size()),
                                                  D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, nullptr, nullptr, &a),
              D3D_OK);
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, dxt5.data(), UINT(dxt5.size()),
                                                  D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, nullptr, nullptr, &d),
              D3D_OK);
    D3DSURFACE_DESC desc;
    d->GetLevelDesc(0, &desc);
    // The texture keeps the compressed format of the file instead of being expanded to 32 bits on
    // loading.
    EXPECT_EQ(desc.Format, D3DFMT_DXT5);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(a->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Texel 1 is the right one of the top row. It reads back as green, so loading changed neither
    // the order of the rows nor that of the channels.
    EXPECT_EQ(static_cast<uint32_t*>(locked.pBits)[1], 0xFF00FF00u);
    a->UnlockRect(0);

    plainStates();
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    Vertex q[4];
    device->SetTexture(0, a);
    // Two texels across 8 pixels make each one 4x4 pixels. Pixel (1, 1) therefore shows texel 0,
    // (6, 1) texel 1 and (1, 6) texel 2.
    quad(q, -0.5f, -0.5f, 8 - 0.5f, 8 - 0.5f, 0, 0xFFFFFFFF);
    drawQuad(q);
    device->SetTexture(0, d);
    // The compressed texture fills the 8x8 square to the right, so pixel (10, 2) shows it with its
    // alpha of 0x40.
    quad(q, 8 - 0.5f, -0.5f, 16 - 0.5f, 8 - 0.5f, 0, 0xFFFFFFFF);
    drawQuad(q);
    std::vector<uint32_t> px = readTarget();
    EXPECT_EQ(px[1 * kSize + 1], 0xFFFF0000u);
    EXPECT_EQ(px[1 * kSize + 6], 0xFF00FF00u);
    EXPECT_EQ(px[6 * kSize + 1], 0xFF0000FFu);
    EXPECT_EQ(px[2 * kSize + 10], 0x40FF0000u);
    device->SetTexture(0, nullptr);
    a->Release();
    d->Release();
}

TEST_F(GlDevice, DefaultMipChainIsBuiltWithTheBoxFilter) {
    // 4x4: top half white, bottom half black; level 2 (1x1) is mid grey.
    std::vector<uint8_t> dds = ddsHeader(4, 4, 1, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    for (int i = 0; i < 16; ++i) {
        uint32_t t = i < 8 ? 0xFFFFFFFF : 0xFF000000;
        dds.insert(dds.end(), reinterpret_cast<uint8_t*>(&t), reinterpret_cast<uint8_t*>(&t) + 4);
    }
    IDirect3DTexture9* texture = nullptr;
    // D3DX_DEFAULT as the level count asks for the full chain: 4x4, 2x2 and 1x1, which makes three
    // levels although the file holds one.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, dds.data(), UINT(dds.size()),
                                                  D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_FILTER_BOX, 0, nullptr, nullptr, &texture),
              D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    D3DLOCKED_RECT locked;
    // Each texel of level 1 averages a 2x2 block of level 0. The upper blocks are all white, so
    // the top row stays pure white.
    ASSERT_EQ(texture->LockRect(1, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<uint32_t*>(locked.pBits)[0], 0xFFFFFFFFu);  // level 1: top row white
    texture->UnlockRect(1);
    // Drawn into one pixel with a mip filter: the smallest level shows.
    plainStates();
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    device->SetTexture(0, texture);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    Vertex q[4];
    // The quad covers only pixel (0, 0), so 4 texels shrink to 1 pixel and level log2(4) = 2 is
    // chosen. Its texel averages two white and two black ones to 127.5, about 0x80; the blue clear
    // would show if nothing was drawn.
    quad(q, -0.5f, -0.5f, 0.5f, 0.5f, 0, 0xFFFFFFFF);
    drawQuad(q);
    EXPECT_TRUE(closeTo(readTarget()[0], 0xFF808080));
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlDevice, ResetFillsSizesAndKeepsTextureContents) {
    std::vector<uint32_t> texels = distinctTexels();
    IDirect3DTexture9* texture = makeTexture(4, 4, texels);
    D3DPRESENT_PARAMETERS p = params;
    // A size of 0 asks Reset to take the window's size, which is compared below with what SDL
    // reports for the same window.
    p.BackBufferWidth = 0;
    p.BackBufferHeight = 0;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(testWindow(), &w, &h);
    EXPECT_EQ(p.BackBufferWidth, UINT(w));
    EXPECT_EQ(p.BackBufferHeight, UINT(h));
    D3DVIEWPORT9 vp;
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, UINT(w));
    // Reset puts the states back to their defaults, so the plain drawing states have to be set
    // again. The texture was created before Reset and needs no reloading.
    plainStates();
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTexture(0, texture);
    Vertex q[4];
    quad(q, -0.5f, -0.5f, 4 - 0.5f, 4 - 0.5f, 0, 0xFFFFFFFF);
    drawQuad(q);
    std::vector<uint32_t> px = readTarget();
    // The rows of the result are w pixels long, which needn't be kSize after this Reset. Pixel (3,
    // 2) must match texel 2 * 4 + 3 = 11 exactly.
    EXPECT_EQ(px[2 * w + 3], texels[2 * 4 + 3]);
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GlDevice, RegisterFileSurvivesShaderSwitches) {
    // Both entry points come from one source, so they share its uniforms. The constant table
    // belongs to FirstPS, which uses only u_Color.
    const char* source = R"(#version 450 core
uniform vec4 u_Color;
uniform vec4 u_Other;
layout(location = 0) out vec4 o_Color;
void FirstPS() { o_Color = u_Color; }
void SecondPS() { o_Color = u_Color * u_Other.w + u_Color; }
)";
    ID3DXConstantTable* table = nullptr;
    IDirect3DPixelShader9* first =
        compile<IDirect3DPixelShader9>(source, "FirstPS", "ps_3_0", &table);
    IDirect3DPixelShader9* second = compile<IDirect3DPixelShader9>(source, "SecondPS", "ps_3_0");
    ASSERT_TRUE(first && second && table);
    D3DXCONSTANT_DESC desc;
    // Passed by address: it tells GetConstantDesc how many descriptions fit into desc.
    UINT n = 1;
    table->GetConstantDesc(table->GetConstantByName(nullptr, "u_Other"), &desc, &n);
    EXPECT_EQ(desc.RegisterCount, 0u);  // FirstPS never reads it
    plainStates();
    device->SetPixelShader(first);
    // The temporary vector lives until the end of this statement, so its data is valid for the
    // length of the call.
    table->SetVector(device, "u_Color",
                     reinterpret_cast<const D3DXVECTOR4*>(std::vector<float>{0, 1, 0, 1}.data()));
    Vertex q[4];
    quad(q, 0, 0, 8, 16, 0, 0);
    drawQuad(q);
    device->SetPixelShader(second);  // u_Color is c0 in both; u_Other (c1) stays 0
    // Nothing sets u_Color again after the switch. SecondPS computes green * 0 + green, so the
    // right half is green only if the register kept its value.
    quad(q, 8, 0, 16, 16, 0, 0);
    drawQuad(q);
    std::vector<uint32_t> px = readTarget();
    EXPECT_EQ(px[4 * kSize + 4], kGreen);
    EXPECT_EQ(px[4 * kSize + 12], kGreen);
    device->SetPixelShader(nullptr);
    first->Release();
    second->Release();
    table->Release();
}

// Each stage has its own register file: a uniform named alike in the vertex
// and the pixel shader reads its own stage's registers, and a change of one
// stage's value leaves the other stage's alone.
TEST_F(GlDevice, UniformsNamedAlikeInBothStagesAreIndependent) {
    // One text holds both stages. VERTEX_SHADER decides whether v_Tint is an output or an input,
    // while the uniforms are declared the same for both.
    const char* source = R"(#version 450 core
layout(location = 0) in vec4 a_Position;
uniform vec4 u_Tint;
struct Light { vec4 colour; };
uniform Light u_Light[2];
#ifdef VERTEX_SHADER
out vec4 v_Tint;
#else
in vec4 v_Tint;
layout(location = 0) out vec4 o_Color;
#endif
void TintVS() {
    gl_Position = vec4(a_Position.x / 8.0 - 1.0, 1.0 - a_Position.y / 8.0, 0.0, 1.0);
    v_Tint = u_Tint + u_Light[1].colour;
}
void TintPS() { o_Color = vec4(v_Tint.r, u_Tint.g, u_Light[1].colour.b, 1.0); }
)";
    ID3DXConstantTable* vsTable = nullptr;
    ID3DXConstantTable* psTable = nullptr;
    IDirect3DVertexShader9* vshader =
        compile<IDirect3DVertexShader9>(source, "TintVS", "vs_3_0", &vsTable);
    IDirect3DPixelShader9* pshader =
        compile<IDirect3DPixelShader9>(source, "TintPS", "ps_3_0", &psTable);
    ASSERT_TRUE(vshader && pshader && vsTable && psTable);
    // Writes one value through the given stage's own table. The fourth component is 0 because
    // neither shader uses it. A failing ASSERT leaves only this lambda.
    auto set = [&](ID3DXConstantTable* table, const char* name, float r, float g, float b) {
        const float v[4] = {r, g, b, 0};
        D3DXHANDLE h = table->GetConstantByName(nullptr, name);
        // u_Light is an array of structures, so its handle can't take the vector directly: the
        // path goes to element 1 and from there to the member colour.
        if (std::strcmp(name, "u_Light") == 0)
            h = table->GetConstantByName(table->GetConstantElement(h, 1), "colour");
        ASSERT_EQ(table->SetVector(device, h, reinterpret_cast<const D3DXVECTOR4*>(v)), D3D_OK);
    };
    set(vsTable, "u_Tint", 1, 0, 0);  // the vertex stage's red reaches the pixel through v_Tint
    set(psTable, "u_Tint", 0, 0.5f, 0);
    set(vsTable, "u_Light", 0, 0, 0);
    set(psTable, "u_Light", 0, 0, 1);
    plainStates();
    device->SetVertexShader(vshader);
    device->SetPixelShader(pshader);
    // The vertices hold a position alone, four floats or 16 bytes each. With a vertex shader
    // bound, these pixel coordinates reach a_Position and the shader maps them to clip space.
    device->SetFVF(D3DFVF_XYZRHW);
    const float quadVertices[4][4] = {{0, 0, 0, 1}, {8, 0, 0, 1}, {0, 16, 0, 1}, {8, 16, 0, 1}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quadVertices, 16), D3D_OK);
    // Red is the vertex stage's tint 1 plus its light 0, green the pixel stage's 0.5 or 0x80, and
    // blue the pixel stage's light 1: 0xFFFF80FF.
    EXPECT_TRUE(closeTo(readTarget()[4 * kSize + 4], 0xFFFF80FF, 1));
    // A new vertex value changes only what the vertex stage computes.
    set(vsTable, "u_Tint", 0, 1, 1);
    // The shaders aren't bound again between the draws, so a changed value has to be picked up by
    // the next draw on its own.
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quadVertices, 16), D3D_OK);
    EXPECT_TRUE(closeTo(readTarget()[4 * kSize + 4], 0xFF0080FF, 1));
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    vshader->Release();
    pshader->Release();
    vsTable->Release();
    psTable->Release();
}

TEST_F(GlDevice, StructArrayMemberSetThroughElementHandlesReachesTheShader) {
    // LightPS reads one member of each element and leaves spare out. The array size comes from a
    // macro, so it has to be expanded before the table can give the number of elements.
    const char* source = R"(#version 450 core
#define LIGHTS 2
struct Light { vec4 ambient; vec4 diffuse; float spare; };
uniform Light u_Light[LIGHTS];
layout(location = 0) out vec4 o_Color;
void LightPS() { o_Color = u_Light[1].diffuse + u_Light[0].ambient; }
)";
    ID3DXConstantTable* table = nullptr;
    IDirect3DPixelShader9* shader =
        compile<IDirect3DPixelShader9>(source, "LightPS", "ps_3_0", &table);
    ASSERT_TRUE(shader && table);
    D3DXHANDLE lights = table->GetConstantByName(nullptr, "u_Light");
    D3DXCONSTANT_DESC desc;
    UINT n = 1;
    ASSERT_EQ(table->GetConstantDesc(lights, &desc, &n), D3D_OK);
    EXPECT_EQ(desc.Elements, 2u);
    // Each of the three members takes a register, even the single float: 2 elements of 3 registers
    // make 6.
    EXPECT_EQ(desc.RegisterCount, 6u);
    D3DXHANDLE second = table->GetConstantElement(lights, 1);
    ASSERT_NE(second, nullptr);
    D3DXHANDLE diffuse = table->GetConstantByName(second, "diffuse");
    table->GetConstantDesc(diffuse, &desc, &n);
    // Element 1 starts at register 3, after the three of element 0, and diffuse is its second
    // member: 3 + 1 = 4.
    EXPECT_EQ(desc.RegisterIndex, 4u);
    EXPECT_EQ(desc.RegisterCount, 1u);
    // No shader code reads spare. It reports no registers of its own, though it still counts in
    // the layout of the structure.
    table->GetConstantDesc(table->GetConstantByName(second, "spare"), &desc, &n);
    EXPECT_EQ(desc.RegisterCount, 0u);
    float blue[4] = {0, 0, 1, 1};
    ASSERT_EQ(table->SetVector(device, diffuse, reinterpret_cast<const D3DXVECTOR4*>(blue)),
              D3D_OK);
    plainStates();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    device->SetPixelShader(shader);
    Vertex q[4];
    quad(q, 0, 0, 16, 16, 0, 0);
    drawQuad(q);
    // The ambient value of element 0 was not set and adds 0, so the pixel shows the vector written
    // to register 4 unchanged.
    EXPECT_EQ(readTarget()[5 * kSize + 5], kBlue);
    device->SetPixelShader(nullptr);
    shader->Release();
    table->Release();
}

// Matrices, unsigned and boolean vectors reach the shader from the float
// registers; cube and 3D samplers keep their types in the table.
TEST_F(GlDevice, EveryUniformTypeOfTheTableReachesTheShader) {
    // Each kind of uniform drives its own channel, so a wrong one can be told from the result. The
    // two samplers are read but multiplied by 0.0, which keeps their missing textures out of the
    // colour.
    const char* source = R"(#version 450 core
uniform mat2 u_Turn;
uniform uint u_Level;
uniform bvec2 u_Switch;
uniform samplerCube s_Sky;
uniform sampler3D s_Volume;
layout(location = 0) out vec4 o_Color;
void TypesPS() {
    vec4 unbound = texture(s_Sky, vec3(1.0, 0.0, 0.0)) + texture(s_Volume, vec3(0.5));
    o_Color = vec4(u_Turn[1][0], float(u_Level) / 255.0, u_Switch.y ? 1.0 : 0.0, 1.0) + unbound * 0.0;
}
)";
    ID3DXConstantTable* table = nullptr;
    IDirect3DPixelShader9* shader =
        compile<IDirect3DPixelShader9>(source, "TypesPS", "ps_3_0", &table);
    ASSERT_TRUE(shader && table);
    D3DXCONSTANT_DESC desc;
    UINT n = 1;
    table->GetConstantDesc(table->GetConstantByName(nullptr, "s_Sky"), &desc, &n);
    EXPECT_EQ(desc.Type, D3DXPT_SAMPLERCUBE);
    table->GetConstantDesc(table->GetConstantByName(nullptr, "s_Volume"), &desc, &n);
    EXPECT_EQ(desc.Type, D3DXPT_SAMPLER3D);
    D3DXMATRIX turn{};
    // In GLSL u_Turn[1][0] is column 1, row 0, and the D3DX matrix names the same element m[0][1].
    // A transposed upload would give the shader 0 instead of 0.5.
    turn.m[0][1] = 0.5f;  // row 0, column 1: the second register's first component
    ASSERT_EQ(table->SetMatrix(device, "u_Turn", &turn), D3D_OK);
    // The integer is kept in a float register and converted back in the shader: 128 / 255 gives a
    // green of 0x80.
    ASSERT_EQ(table->SetInt(device, "u_Level", 128), D3D_OK);
    // Only the second component is true, so blue is 0xFF only if the two values arrive in order.
    const INT switches[2] = {0, 1};
    ASSERT_EQ(table->SetIntArray(device, "u_Switch", switches, 2), D3D_OK);
    plainStates();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    device->SetPixelShader(shader);
    Vertex q[4];
    quad(q, 0, 0, 16, 16, 0, 0);
    drawQuad(q);
    EXPECT_TRUE(closeTo(readTarget()[5 * kSize + 5], 0xFF8080FF, 1));
    device->SetPixelShader(nullptr);
    shader->Release();
    table->Release();
}

// The stand-in for draws without a pixel shader, one program per
// combination of stage states, met in turn: each combination shows its own
// result (two stages, both coordinate sets, the alpha operations, a stage
// without a texture, a disabled first stage).
TEST_F(GlDevice, FixedFunctionStagesFollowTheirStates) {
    const uint32_t tint = 0x80402010;  // texture 0, 1x1
    const uint32_t half = 0x40808080;  // texture 1, 1x1
    IDirect3DTexture9* first = makeTexture(1, 1, {tint});
    IDirect3DTexture9* second = makeTexture(1, 1, {half});
    plainStates();
    // One row sets both stages and names the colour expected. The arguments arg01 and arg02 serve
    // stage 0's colour and alpha operations alike. The vertex colour is 0xFFFFFF00 throughout, so
    // a product with it clears blue and keeps the other channels.
    struct Case {
        DWORD op0, arg01, arg02, alphaOp0;
        bool texture0;
        DWORD op1, alphaOp1;
        bool texture1;
        // For a worked case, modulating the tint 0x402010 with the half grey 0x80 gives 0x201008.
        // Alpha is taken from the second texture there, hence 0x40201008.
        D3DCOLOR want;
    } cases[] = {
        // stage 0 alone: the texture, the vertex colour, their product
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, true, D3DTOP_DISABLE,
         D3DTOP_DISABLE, false, tint},
        {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, true, D3DTOP_DISABLE,
         D3DTOP_DISABLE, false, 0xFFFFFF00},
        {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, true, D3DTOP_DISABLE,
         D3DTOP_DISABLE, false, 0x80402000},
        // alpha DISABLE keeps the current (vertex) alpha
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, true, D3DTOP_DISABLE,
         D3DTOP_DISABLE, false, 0xFF402010},
        // stage 1 modulates the current colour with its texture
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, true, D3DTOP_MODULATE,
         D3DTOP_SELECTARG1, true, 0x40201008},
        // stage 0 without a texture passes the vertex colour on to stage 1
        {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, false, D3DTOP_MODULATE,
         D3DTOP_DISABLE, true, 0xFF808000},
        // a disabled stage 0 ends the stages: the vertex colour
        {D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, true, D3DTOP_MODULATE,
         D3DTOP_MODULATE, true, 0xFFFFFF00},
    };
    for (int round = 0; round < 2; ++round) {  // the second round uses the cached programs
        for (const Case& c : cases) {
            // Each case sets both textures and all the stage states it depends on, so the order of
            // the cases and the second round can't change a result.
            device->SetTexture(0, c.texture0 ? first : nullptr);
            device->SetTexture(1, c.texture1 ? second : nullptr);
            device->SetTextureStageState(0, D3DTSS_COLOROP, c.op0);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg01);
            device->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg02);
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp0);
            device->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.arg01);
            device->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.arg02);
            device->SetTextureStageState(1, D3DTSS_COLOROP, c.op1);
            device->SetTextureStageState(1, D3DTSS_ALPHAOP, c.alphaOp1);
            device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);  // the second set
            device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
            // Position with rhw, colour and two coordinate sets take 16 + 4 + 16 = 36 bytes, in
            // the order the FVF below prescribes. All coordinates are 0.5, the middle of the 1x1
            // textures.
            struct V {
                float x, y, z, rhw;
                D3DCOLOR colour;
                float u0, v0, u1, v1;
            } v[4] = {{0, 0, 0, 1, 0xFFFFFF00, 0.5f, 0.5f, 0.5f, 0.5f},
                      {16, 0, 0, 1, 0xFFFFFF00, 0.5f, 0.5f, 0.5f, 0.5f},
                      {0, 16, 0, 1, 0xFFFFFF00, 0.5f, 0.5f, 0.5f, 0.5f},
                      {16, 16, 0, 1, 0xFFFFFF00, 0.5f, 0.5f, 0.5f, 0.5f}};
            device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2);
            ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(V)), D3D_OK);
            // A tolerance of 1 allows for rounding in the products. The message finds the case's
            // index by subtracting the start of the array.
            EXPECT_TRUE(closeTo(readTarget()[5 * kSize + 5], c.want, 1))
                << "case " << (&c - cases) << " round " << round;
        }
    }
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    first->Release();
    second->Release();
}

// The back buffer is the window's own framebuffer: a lock reads its
// rectangle the right way up and an unlock writes it back the same way.
// A back buffer of another size than the window is a texture instead,
// scaled into the window at Present, and reads back as well.
TEST_F(GlDevice, BackBufferLocksOnTheWindowAndOnATexture) {
    // The first size equals the window's and the second is half of it, which covers both kinds of
    // back buffer with the same checks.
    for (UINT size : {kSize, kSize / 2}) {
        SCOPED_TRACE(size == kSize ? "the window" : "a texture");
        D3DPRESENT_PARAMETERS p = params;
        p.BackBufferWidth = p.BackBufferHeight = size;
        ASSERT_EQ(device->Reset(&p), D3D_OK);
        // The red rows and the green column overlap at the corner, where green wins because it is
        // cleared last. The image differs from its flipped and mirrored copies.
        const D3DRECT top = {0, 0, LONG(size), 2}, left = {0, 0, 1, LONG(size)};
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        device->Clear(1, &top, D3DCLEAR_TARGET, kRed, 1.0f, 0);
        device->Clear(1, &left, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
        EXPECT_EQ(d3d9BackBufferIsWindow(device), size == kSize);
        IDirect3DSurface9* back = nullptr;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        // Rows inside the lock count from its own top: row(0) is image row 1, still red, and
        // row(1) is image row 2, already black.
        const RECT corner = {0, 1, 3, 4};  // rows 1-3, columns 0-2
        D3DLOCKED_RECT locked;
        ASSERT_EQ(back->LockRect(&locked, &corner, 0), D3D_OK);
        // Pitch is in bytes and may be larger than the locked width, so rows are stepped through a
        // byte pointer.
        auto row = [&](int y) {
            return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) +
                                               y * locked.Pitch);
        };
        EXPECT_EQ(row(0)[0], kGreen);
        EXPECT_EQ(row(0)[1], kRed);
        EXPECT_EQ(row(1)[1], kBlack);
        row(2)[2] = kBlue;  // pixel (2, 3)
        back->UnlockRect();
        std::vector<uint32_t> px = readSurface(back);
        // The written pixel must land at (2, 3) and leave (2, 2) black. If the rows were turned
        // over on the way back, blue would appear in another row.
        EXPECT_EQ(px[3 * size + 2], kBlue);
        EXPECT_EQ(px[2 * size + 2], kBlack);
        // Pixel (5, 1) lies outside the locked rectangle and keeps the red of the clear.
        EXPECT_EQ(px[1 * size + 5], kRed);
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        back->Release();
    }
}

// An unlock sends only the locked rectangle: what the device drew around it
// stays, although a discarding lock never read it back.
TEST_F(GlDevice, RenderTargetUnlockSendsOnlyTheLockedRectangle) {
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* back = nullptr;
    target->GetSurfaceLevel(0, &surface);
    device->GetRenderTarget(0, &back);
    device->SetRenderTarget(0, surface);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    // The texture stops being the render target before it is locked. The red clear exists only on
    // the device at this point, since no lock has read it back.
    device->SetRenderTarget(0, back);
    D3DLOCKED_RECT locked;
    // Covers two texels in one row, (2, 2) and (3, 2). pBits points to the first of them, so
    // indices 0 and 1 are enough.
    const RECT r = {2, 2, 4, 3};
    ASSERT_EQ(target->LockRect(0, &locked, &r, D3DLOCK_DISCARD), D3D_OK);
    static_cast<uint32_t*>(locked.pBits)[0] = kBlue;
    static_cast<uint32_t*>(locked.pBits)[1] = kGreen;
    target->UnlockRect(0);
    std::vector<uint32_t> px = readSurface(surface);
    EXPECT_EQ(px[2 * 8 + 2], kBlue);
    EXPECT_EQ(px[2 * 8 + 3], kGreen);
    // Pixel (4, 2) is the direct neighbour on the right. If the unlock sent the whole level, it
    // would lose the red that the CPU copy never received. Rows here are 8 pixels long, not kSize.
    EXPECT_EQ(px[2 * 8 + 4], kRed);
    EXPECT_EQ(px[0], kRed);
    surface->Release();
    back->Release();
    target->Release();
}

TEST_F(GlDevice, ContextHandsOverBetweenThreads) {
    EXPECT_TRUE(d3d9HoldsContext(device));
    d3d9ReleaseContext(device);
    EXPECT_FALSE(d3d9HoldsContext(device));
    // Written by the thread and read only after the join, so the two threads don't race for it.
    bool drawn = false;
    std::thread draw([&] {
        d3d9AcquireContext(device);
        // The clear is issued only if the thread really got the context, and drawn records both
        // results.
        drawn = d3d9HoldsContext(device) &&
                device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0) == D3D_OK;
        d3d9ReleaseContext(device);
    });
    draw.join();
    EXPECT_TRUE(drawn);
    // The reading below and the fixture's cleanup use the device on this thread, so the context
    // has to come back first.
    d3d9AcquireContext(device);
    ASSERT_TRUE(d3d9HoldsContext(device));
    EXPECT_EQ(readTarget()[0], kGreen);
}

// Objects released on a thread without the context keep their GL objects
// until a thread holding it next calls the device; nothing is touched
// without the context and nothing is lost.
TEST_F(GlDevice, ReleaseWithoutTheContextWaitsForTheContextsThread) {
    IDirect3DTexture9* texture = makeTexture(4, 4, distinctTexels());
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
    IDirect3DPixelShader9* shader = compile<IDirect3DPixelShader9>(kTexturedPs, "TexPS", "ps_3_0");
    ASSERT_NE(shader, nullptr);
    plainStates();
    device->SetPixelShader(shader);  // links a program that the release must forget
    device->SetTexture(0, texture);
    Vertex q[4];
    quad(q, 0, 0, 4, 4, 0, kRed);
    drawQuad(q);
    // The shader and texture are unbound before the thread starts. Otherwise the device would
    // still hold references, and the releases there would not be the last ones.
    device->SetPixelShader(nullptr);
    device->SetTexture(0, nullptr);
    d3d9ReleaseContext(device);
    std::thread([&] {
        texture->Release();
        vb->Release();
        shader->Release();
    }).join();
    // One entry each for the texture, the vertex buffer and the shader: they are queued because
    // the releasing thread doesn't hold the context.
    EXPECT_EQ(d3d9PendingReleaseCount(device), 3);
    d3d9AcquireContext(device);
    // Taking the context doesn't empty the queue by itself; the next device call on this thread
    // does, here the Clear.
    EXPECT_EQ(d3d9PendingReleaseCount(device), 3);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    EXPECT_EQ(d3d9PendingReleaseCount(device), 0);
}

TEST_F(GlDevice, PresentWaitsForTheDisplayPeriodWithoutSwapControl) {
    D3DPRESENT_PARAMETERS p = params;
    p.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    auto start = std::chrono::steady_clock::now();
    // The first Present may return at once, so six calls guarantee only five waits.
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Five periods at 60 Hz take about 0.083 seconds; dividing by 61 lowers the limit to 0.082 and
    // leaves room for timer error.
    EXPECT_GT(seconds, 5 * (1.0 / 61));  // paced at no more than the display rate
}

TEST_F(GlDevice, BackBufferSavesAsBmpAndAdapterModesComeFromTheDisplay) {
    // Red, green and blue differ, so the order of the bytes in the file can be checked. The
    // uniform colour makes the order of the rows irrelevant.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    std::string path = ::testing::TempDir() + "d3d9_shot.bmp";
    RECT r{0, 0, 2, 3};
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, back, nullptr, &r), D3D_OK);
    back->Release();
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Larger than the 78 bytes expected, so a file that is too long shows up in the count instead
    // of being cut off at the right size.
    uint8_t file[128] = {};
    size_t n = std::fread(file, 1, sizeof file, f);
    std::fclose(f);
    // The file is removed before the first check on its contents, so a failing ASSERT doesn't
    // leave it behind.
    std::remove(path.c_str());
    // Two pixels take 6 bytes, padded to 8 per row; three rows and the 54 bytes of headers make
    // 78.
    ASSERT_EQ(n, 54u + 3 * 8);  // rows of 2 x 3 bytes padded to 8
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[54], 0x30);  // blue, green, red
    EXPECT_EQ(file[55], 0x20);
    EXPECT_EQ(file[56], 0x10);

    UINT count = d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
    ASSERT_GT(count, 0u);
    D3DDISPLAYMODE mode;
    ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 0, &mode), D3D_OK);
    EXPECT_GT(mode.Width, 0u);
    EXPECT_GT(mode.RefreshRate, 0u);  // a rate of 0 reads as 60
    // Modes are numbered from 0, so the index count is the first one past the end.
    EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, count, &mode), D3DERR_INVALIDCALL);
}

// DEC3N components reach the shader as c / 511 (so -512 is a little below
// -1) with w = 1, and POSITIONT shares location 0 with POSITION.
TEST_F(GlDevice, Dec3nReachesTheShaderAsValueOver511) {
    const char* vs = R"(#version 450 core
layout(location = 0) in vec4 a_Position;
layout(location = 3) in vec4 a_Normal;
out vec4 v_Normal;
void PackedVS() {
    gl_Position = vec4((a_Position.x + 0.5) / 8.0 - 1.0, 1.0 - (a_Position.y + 0.5) / 8.0, 0.0, 1.0);
    v_Normal = a_Normal;
}
)";
    // Each component gets its own channel. Blue tests whether -z - 1 exceeds 0.001: -512 / 511 is
    // about -1.00196, leaving 0.00196, while a value clamped to -1 would leave 0.
    const char* ps = R"(#version 450 core
in vec4 v_Normal;
layout(location = 0) out vec4 o_Color;
void PackedPS() { o_Color = vec4(v_Normal.x, v_Normal.y, -v_Normal.z - 1.0 > 0.001 ? 1.0 : 0.0, v_Normal.w); }
)";
    IDirect3DVertexShader9* vshader = compile<IDirect3DVertexShader9>(vs, "PackedVS", "vs_3_0");
    IDirect3DPixelShader9* pshader = compile<IDirect3DPixelShader9>(ps, "PackedPS", "ps_3_0");
    ASSERT_TRUE(vshader && pshader);
    // The position has four floats, so the packed normal starts at byte 16 and the vertex is 20
    // bytes long.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                          {0, 16, D3DDECLTYPE_DEC3N, 0, D3DDECLUSAGE_NORMAL, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &decl), D3D_OK);
    // Each component has ten bits, the lowest for x. 0x200 is the smallest signed ten-bit number,
    // -512.
    const uint32_t packed = 511u | (256u << 10) | (0x200u << 20);  // x 511, y 256, z -512
    struct V {
        float x, y, z, w;
        uint32_t n;
    } v[4] = {
        {0, 0, 0, 1, packed}, {16, 0, 0, 1, packed}, {0, 16, 0, 1, packed}, {16, 16, 0, 1, packed}};
    plainStates();
    device->SetVertexShader(vshader);
    device->SetPixelShader(pshader);
    device->SetVertexDeclaration(decl);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(V)), D3D_OK);
    // Red is 511 / 511 = 1, green 256 / 511, about 0.501 or 0x80, blue the passed test on z, and
    // alpha the w of 1.
    EXPECT_TRUE(closeTo(readTarget()[5 * kSize + 5], 0xFFFF80FF, 1));
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetVertexDeclaration(nullptr);
    decl->Release();
    vshader->Release();
    pshader->Release();
}

// Points and lines land on the pixels whose centres they name.
TEST_F(GlDevice, PointsAndLinesCoverTheirPixels) {
    plainStates();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    device->SetFVF(kVertexFvf);
    // The vertex lies exactly on the centre of pixel (3, 2), so that pixel turns red and its
    // neighbour (4, 2) must not.
    Vertex point[1] = {{3, 2, 0, 1, kRed, 0, 0}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, point, sizeof(Vertex)), D3D_OK);
    // Runs along the centres of row 8. The check on row 7 would catch a line that slipped up by
    // half a pixel.
    Vertex line[2] = {{0, 8, 0, 1, kGreen, 0, 0}, {16, 8, 0, 1, kGreen, 0, 0}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(Vertex)), D3D_OK);
    // Three vertices make two segments: down column 12, then right along row 6. Pixels (12, 3) and
    // (14, 6) check one each.
    Vertex strip[3] = {
        {12, 0, 0, 1, kBlue, 0, 0}, {12, 6, 0, 1, kBlue, 0, 0}, {16, 6, 0, 1, kBlue, 0, 0}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_LINESTRIP, 2, strip, sizeof(Vertex)), D3D_OK);
    std::vector<uint32_t> px = readTarget();
    EXPECT_EQ(px[2 * kSize + 3], kRed);
    EXPECT_EQ(px[2 * kSize + 4], kBlack);
    EXPECT_EQ(px[8 * kSize + 5], kGreen);
    EXPECT_EQ(px[7 * kSize + 5], kBlack);
    EXPECT_EQ(px[3 * kSize + 12], kBlue);
    EXPECT_EQ(px[6 * kSize + 14], kBlue);
}

TEST_F(GlDevice, IndexedDrawFromBuffers) {
    plainStates();
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    // Room for eight vertices, of which only the last four are written and drawn.
    ASSERT_EQ(device->CreateVertexBuffer(8 * sizeof(Vertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                         &vb, nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                        &ib, nullptr),
              D3D_OK);
    void* data = nullptr;
    vb->Lock(4 * sizeof(Vertex), 4 * sizeof(Vertex), &data, 0);  // the quad sits at vertices 4-7
    quad(static_cast<Vertex*>(data), 8, 8, 16, 16, 0, kGreen);
    vb->Unlock();
    // The leading 9s must be skipped. If the start index were ignored, the strip would begin with
    // vertex 9 + 4 = 13, beyond the eight in the buffer.
    const uint16_t indices[6] = {9, 9, 0, 1, 2, 3};  // a strip from index 2 on, base vertex 4
    ib->Lock(0, 0, &data, 0);
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    device->SetFVF(kVertexFvf);
    device->SetStreamSource(0, vb, 0, sizeof(Vertex));
    device->SetIndices(ib);
    // The arguments are base vertex 4, lowest index 0, 4 vertices, start index 2 and 2 triangles.
    // The strip uses indices 0 to 3, which the base moves to vertices 4 to 7.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 4, 0, 4, 2, 2), D3D_OK);
    std::vector<uint32_t> px = readTarget();
    EXPECT_EQ(px[12 * kSize + 12], kGreen);
    EXPECT_EQ(px[4 * kSize + 4], kBlack);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    vb->Release();
    ib->Release();
}

// Pre-transformed vertices with a colour and four coordinate sets (52 bytes)
// drawn from user memory under a vertex shader: every set reaches its input.
TEST_F(GlDevice, FourCoordinateSetsOfPreTransformedVerticesReachTheVertexShader) {
    // Each set feeds one component, u or v in turn. d3d9_Viewport isn't declared in this source,
    // so compile has to supply it; its z and w serve as the width and height in pixels.
    const char* vs = R"(#version 450 core
layout(location = 0) in vec4 a_Position;
layout(location = 6) in vec4 a_TexCoord0;
layout(location = 7) in vec4 a_TexCoord1;
layout(location = 8) in vec4 a_TexCoord2;
layout(location = 9) in vec4 a_TexCoord3;
out vec4 v_Sets;
void SetsVS() {
    vec2 p = a_Position.xy - vec2(0.5);
    gl_Position = vec4(p.x / d3d9_Viewport.z * 2.0 - 1.0, 1.0 - p.y / d3d9_Viewport.w * 2.0, 0.0, 1.0);
    v_Sets = vec4(a_TexCoord0.x, a_TexCoord1.y, a_TexCoord2.x, a_TexCoord3.y);
}
)";
    const char* ps = R"(#version 450 core
in vec4 v_Sets;
layout(location = 0) out vec4 o_Color;
void SetsPS() { o_Color = vec4(v_Sets.x, v_Sets.y, v_Sets.z + v_Sets.w, 1.0); }
)";
    IDirect3DVertexShader9* vshader = compile<IDirect3DVertexShader9>(vs, "SetsVS", "vs_3_0");
    IDirect3DPixelShader9* pshader = compile<IDirect3DPixelShader9>(ps, "SetsPS", "ps_3_0");
    ASSERT_TRUE(vshader && pshader);
    struct V {
        float x, y, z, rhw;
        D3DCOLOR diffuse;
        float uv[4][2];
    };
    // 16 bytes of position, 4 of colour and 4 sets of 8 bytes each. The check fails the build if
    // padding ever makes the structure differ from the vertex format.
    static_assert(sizeof(V) == 52);
    // Red from set 0's u, green from set 1's v, blue from set 2's u plus set 3's v.
    V v[4];
    const float corners[4][2] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}};
    // The component the shader doesn't use is 0.9 in each set, so swapping u and v would change
    // the colour. The values are equal at all four corners, and the colour is the same across the
    // whole quad.
    for (int i = 0; i < 4; ++i)
        v[i] = {corners[i][0],
                corners[i][1],
                0,
                1,
                0xFFFFFFFF,
                {{0.2f, 0.9f}, {0.9f, 0.6f}, {0.25f, 0.9f}, {0.9f, 0.5f}}};
    plainStates();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX4), D3D_OK);
    device->SetVertexShader(vshader);
    device->SetPixelShader(pshader);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(V)), D3D_OK);
    std::vector<uint32_t> px = readTarget();
    // Looks at the first pixel, at (9, 7) and at the last one, so the quad must also cover the
    // whole target. 0.2, 0.6 and 0.25 + 0.5 become 0x33, 0x99 and 0xBF.
    for (int at : {0, 7 * int(kSize) + 9, int(kSize * kSize) - 1})
        EXPECT_TRUE(closeTo(px[size_t(at)], 0xFF3399BF, 2)) << std::hex << px[size_t(at)];
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    vshader->Release();
    pshader->Release();
}
