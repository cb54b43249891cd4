// Primitives on the null device: the ring's locks, the vertices written to
// it, the splitting of batches larger than the ring, the recorded render
// state with its appliers, and the states put back at the end of a batch.
#include <cstring>

#include "library/zu/zu_device.h"
#include "tests/zu/draw_model.h"
#include "tests/zu/draw_null_device.h"

namespace {

// Draws 2D and 3D primitives between their begin and end calls on the recording null device, then
// reads back the device's calls, its states and the bytes written to the dynamic vertex ring. A
// draw copies vertices into the ring, in several pieces when they do not fit, and the end call
// restores what the begin call changed. Blend settings, texture and colour live in the global
// zuPrimState and outlast a batch, so tests that change them put them back where it matters.
// Screen is the 20-byte layout of a coloured 2D vertex as it lies in the ring.
struct Screen {
    float x, y, z, rhw;
    uint32_t argb;
};

class Prims : public DrawNullDevice {
protected:
    // One entry per DrawPrimitive call, in order. Argument 2 is the primitive count, so a triangle
    // list of six vertices shows as 2.
    std::vector<uint64_t> drawnPrimitives() const {
        std::vector<uint64_t> out;
        for (const D3D9Call& c : calls("DrawPrimitive")) {
            out.push_back(c.args[2]);
        }
        return out;
    }
};

TEST_F(Prims, RingLocksWrapWithDiscardAndContinueWithNoOverwrite) {
    // The size is in bytes, as are the lock sizes below.
    makeRing(100);
    void* data = nullptr;
    EXPECT_EQ(zuLockDynamicVertexBuffer(&data, 60), uint32_t(D3DLOCK_NOOVERWRITE));
    zuUnlockDynamicVertexBuffer();
    EXPECT_EQ(zuGetDynamicVertexOffset(), 0u);
    // 60 + 60 is more than 100, so the lock starts again at 0 and discards the old contents, which
    // the device may still be drawing from.
    EXPECT_EQ(zuLockDynamicVertexBuffer(&data, 60), uint32_t(D3DLOCK_DISCARD));
    zuUnlockDynamicVertexBuffer();
    EXPECT_EQ(zuGetDynamicVertexOffset(), 0u);
    // 60 + 30 = 90 still fits, so the lock continues at 60 and promises not to touch the bytes
    // already handed out.
    EXPECT_EQ(zuLockDynamicVertexBuffer(&data, 30), uint32_t(D3DLOCK_NOOVERWRITE));
    zuUnlockDynamicVertexBuffer();
    EXPECT_EQ(zuGetDynamicVertexOffset(), 60u);
    EXPECT_NE(data, nullptr);
    // More than the ring holds locks nothing.
    EXPECT_EQ(zuLockDynamicVertexBuffer(&data, 101), uint32_t(D3DLOCK_DISCARD));
    // The returned flag alone does not tell success: it is DISCARD here too. A caller has to test
    // the pointer.
    EXPECT_EQ(data, nullptr);
}

TEST_F(Prims, ColouredVerticesKeepTheirPlaceTexturedOnesMoveHalfAPixel) {
    const Coloured2D tri[3] = {{10, 20, 0x11223344}, {30, 20, 0x11223344}, {10, 40, 0x11223344}};
    zuBeginPrim2D(1, 0);
    zuDrawPrim2D(0, tri, 3, 0.0f);
    zuEndPrim();
    // The offset is that of the latest lock, so these are the bytes of the draw just made.
    std::vector<uint8_t> bytes = ringBytes(zuGetDynamicVertexOffset(), 3 * sizeof(Screen));
    Screen first;
    std::memcpy(&first, bytes.data(), sizeof first);
    // Coloured vertices are not shifted, unlike the textured ones below, where 10 becomes 9.5.
    EXPECT_FLOAT_EQ(first.x, 10.0f);
    EXPECT_FLOAT_EQ(first.y, 20.0f);
    EXPECT_FLOAT_EQ(first.rhw, 1.0f);
    EXPECT_EQ(first.argb, 0x44112233u);  // 0xRRGGBBAA turned to 0xAARRGGBB

    const Textured2D tex[3] = {
        {10, 20, 0xFF0000FF, 0.25f, 0.75f}, {30, 20, 0xFF0000FF, 1, 0}, {10, 40, 0xFF0000FF, 0, 1}};
    zuBeginPrim2D(2, 0);
    zuDrawPrim2D(0, tex, 3, 0.0f);
    zuEndPrim();
    bytes = ringBytes(zuGetDynamicVertexOffset(), 28);
    // Seven words make a 28-byte textured vertex: x, y, z, rhw, the packed colour, u and v. Word 4
    // is the colour, which means nothing when read as a float.
    float f[7];
    std::memcpy(f, bytes.data(), sizeof f);
    EXPECT_FLOAT_EQ(f[0], 9.5f);
    EXPECT_FLOAT_EQ(f[1], 19.5f);
    EXPECT_FLOAT_EQ(f[5], 0.25f);
    EXPECT_FLOAT_EQ(f[6], 0.75f);
    const std::vector<D3D9Call> streams = calls("SetStreamSource");
    ASSERT_FALSE(streams.empty());
    // The last SetStreamSource call is the one that unsets the stream, so the draw's own is the
    // one before it.
    EXPECT_EQ(streams[streams.size() - 2].args[3], 28u);  // drawn with the textured stride
    EXPECT_EQ(streams.back().args[1], 0u);                // and the stream unset afterwards
}

TEST_F(Prims, BatchesAreSplitIntoPiecesTheRingHolds) {
    struct Case {
        const char* what;
        int ringVertices;  // of 20 bytes (coloured 2D)
        int kind;          // 0 list, 1 strip
        int count;
        std::vector<uint64_t> pieces;  // primitives per draw
    };
    // In the even-strip case a ring of 7 vertices is rounded down to pieces of 6. Vertices 0-5
    // give 4 triangles, and the next piece starts at 4, repeating two vertices, so 4-9 give the
    // other 4. An even step keeps the triangles' winding; an odd one would flip it. A ring of 3
    // rounds down to 2 vertices, which make no triangle, so nothing is drawn.
    const Case cases[] = {
        {"a list of 7 draws two triangles", 100, 0, 7, {2}},
        {"a list in pieces of whole triangles", 7, 0, 12, {2, 2}},
        {"a strip repeats two vertices a piece", 6, 1, 10, {4, 4}},
        {"a strip piece is even", 7, 1, 10, {4, 4}},
        {"a strip shorter than 3 draws nothing", 100, 1, 2, {}},
        {"a ring of two vertices draws no strip", 2, 1, 6, {}},
        {"a ring of three vertices draws no long strip", 3, 1, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ring sizes are given in vertices in the table; a coloured 2D vertex takes 20 bytes.
        makeRing(static_cast<UINT>(c.ringVertices * 20));
        std::vector<Coloured2D> v(static_cast<size_t>(c.count), {1, 2, 0xFFFFFFFF});
        // Without this the draws of the previous case would be counted again.
        d3d9NullClearCalls(device);
        zuBeginPrim2D(1, 0);
        zuDrawPrim2D(c.kind, v.data(), c.count, 0.0f);
        zuEndPrim();
        EXPECT_EQ(drawnPrimitives(), c.pieces);
    }
}

TEST_F(Prims, ATinyRingDrawsNoTexturedStrip) {
    // 100 / 28 leaves room for 3 whole vertices, and an even strip piece would have only 2.
    makeRing(100);  // three 28-byte vertices
    std::vector<Textured2D> strip(6, {1, 2, 0xFFFFFFFF, 0, 0});
    zuBeginPrim2D(2, 0);
    zuDrawPrim2D(1, strip.data(), 6, 0.0f);
    zuEndPrim();
    EXPECT_TRUE(calls("DrawPrimitive").empty());
}

TEST_F(Prims, LinesAndPointsSplitAsTheirKind) {
    makeRing(5 * 20);
    // Nine points of two floats: an odd number, so the line list must leave its last point out.
    std::vector<float> points(2 * 9, 1.0f);
    zuBeginPrim2D(1, 0);
    zuDrawPrim2DLines(0, points.data(), 9, 0.0f);  // 8 points used: pieces of 4
    zuDrawPrim2DLines(1, points.data(), 9, 0.0f);  // 5, then 5 from the last point
    zuDrawPrim2DPoints(points.data(), 9, 0.0f);    // 5 and 4
    zuEndPrim();
    // These are primitives, not points: 4 points make 2 separate lines, 5 points make a strip of 4
    // lines, and points count as themselves.
    EXPECT_EQ(drawnPrimitives(), (std::vector<uint64_t>{2, 2, 4, 4, 5, 4}));
    const std::vector<D3D9Call> draws = calls("DrawPrimitive");
    // Each of the three calls was split in two, so draws 0, 2 and 4 are the first pieces of each.
    EXPECT_EQ(draws[0].args[0], uint64_t(D3DPT_LINELIST));
    EXPECT_EQ(draws[2].args[0], uint64_t(D3DPT_LINESTRIP));
    EXPECT_EQ(draws[4].args[0], uint64_t(D3DPT_POINTLIST));
}

TEST_F(Prims, EveryPrimitiveKindDrawsOnce) {
    struct Vertex3D {
        float f[8];
    };
    // Only the number of draws is checked, so the same three vertices are passed for each type.
    std::vector<Vertex3D> v(3, Vertex3D{{0, 0, 0, 0, 0, 1, 0, 0}});
    for (int type = 0; type <= 4; ++type) {
        d3d9NullClearCalls(device);
        zuBeginPrim3D(type, 0, 1, 0);
        zuDrawPrim3D(0, v.data(), 3);
        zuEndPrim();
        // Type 0 (positions only) is for lines and points.
        EXPECT_EQ(calls("DrawPrimitive").size(), type == 0 ? 0u : 1u) << type;
    }
    d3d9NullClearCalls(device);
    const float colour[4] = {1, 0, 0, 1};
    const float line[6] = {0, 0, 0, 1, 1, 1};
    zuBeginPrim3DColor(colour, 0);
    zuDrawPrim3DLines(0, line, 2);
    zuDrawPrim3DPoints(line, 2);
    zuEndPrim3DColor();
    const float points[4] = {1, 2, 3, 4};
    zuBeginPrim2D(1, 1);
    zuDrawPrim2DLines(0, points, 2, 0.0f);
    zuDrawPrim2DPoints(points, 2, 0.0f);
    zuEndPrim();
    // Two points make one line and two points, first for the 3D pair and then for the 2D pair.
    EXPECT_EQ(drawnPrimitives(), (std::vector<uint64_t>{1, 2, 1, 2}));
    // A type beyond 4 draws nothing.
    d3d9NullClearCalls(device);
    zuBeginPrim3D(5, 0, 0, 0);
    zuDrawPrim3D(0, v.data(), 3);
    zuEndPrim();
    EXPECT_TRUE(calls("DrawPrimitive").empty());
}

TEST_F(Prims, TheEndPutsBackTheStatesAndTexturesTheBeginFound) {
    IDirect3DTexture9* texture = smallTexture();
    ASSERT_NE(texture, nullptr);
    // Bound to stage 1 to show that the end call restores more than the first stage.
    device->SetTexture(1, texture);
    const D3DRENDERSTATETYPE states[] = {
        D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,        D3DRS_DESTBLEND,
        D3DRS_BLENDOP,          D3DRS_ALPHATESTENABLE, D3DRS_ALPHAFUNC,
        D3DRS_ALPHAREF,         D3DRS_ZENABLE,         D3DRS_ZFUNC,
        D3DRS_ZWRITEENABLE,     D3DRS_CULLMODE};
    DWORD before[11];
    for (int i = 0; i < 11; ++i) {
        // Each state gets a different value, 7 to 17, so a value put back into the wrong state
        // would show.
        device->SetRenderState(states[i], 7 + i);
        before[i] = 7 + i;
    }
    const Coloured2D tri[3] = {};
    zuSetPrim2DBlendFunc(1, 1, 0x800A);
    zuBeginPrim2D(1, 1);
    zuDrawPrim2D(0, tri, 3, 0.5f);
    // Cull mode was 17 before the batch. Seeing it changed here shows that the later comparison
    // tests a real restore.
    EXPECT_EQ(lastState(D3DRS_CULLMODE), uint64_t(D3DCULL_NONE));
    zuEndPrim();
    for (int i = 0; i < 11; ++i) {
        DWORD value = 0;
        device->GetRenderState(states[i], &value);
        EXPECT_EQ(value, before[i]) << states[i];
    }
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(1, &bound);
    EXPECT_EQ(bound, texture);
    // GetTexture adds a reference, which has to be given back before the count below means
    // anything.
    bound->Release();
    device->SetTexture(1, nullptr);
    // The stage was unbound just before, so the test's own reference is the last one. A batch that
    // kept a reference would make this more than 0.
    EXPECT_EQ(texture->Release(), 0u);  // no reference left held
    // The flag is global and outlives the fixture's device, so later tests would blend with this
    // test's function.
    zuPrimState.pass2D.blendSet = 0;
}

TEST_F(Prims, ASetBlendReplacesTheDefaultForBlendedPrimitivesOnly) {
    const Coloured2D tri[3] = {};
    zuSetPrim2DBlendFunc(1, 1, 0x8006);
    // Blended first, then unblended while the custom function is still set: the second pass must
    // fall back to SRCALPHA and INVSRCALPHA.
    for (int blend : {1, 0}) {
        d3d9NullClearCalls(device);
        zuBeginPrim2D(1, blend);
        zuDrawPrim2D(0, tri, 3, 0.0f);
        EXPECT_EQ(lastState(D3DRS_ALPHABLENDENABLE), uint64_t(blend));
        EXPECT_EQ(lastState(D3DRS_SRCBLEND), uint64_t(blend ? D3DBLEND_ONE : D3DBLEND_SRCALPHA));
        EXPECT_EQ(lastState(D3DRS_DESTBLEND),
                  uint64_t(blend ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA));
        zuEndPrim();
    }
    zuPrimState.pass2D.blendSet = 0;
}

TEST_F(Prims, TexturedStateWrapsPixelModesAndTheClearedTexture) {
    IDirect3DTexture9* texture = smallTexture();
    ASSERT_NE(texture, nullptr);
    std::vector<uint8_t> buffer;
    ZUS_TEXLIST* list = textureList(&buffer, 2, 1, texture);

    // Index 1 is the second and last entry of a two-entry list.
    zuSetPrimTexture(list, 1);
    zuSetPrimTextureMode(0, 0, 1, 2);  // clamp u; 2 is not clamp
    zuBeginPrim2D(2, 0);
    EXPECT_EQ(lastSampler(0, D3DSAMP_ADDRESSU), uint64_t(D3DTADDRESS_CLAMP));
    EXPECT_EQ(lastSampler(0, D3DSAMP_ADDRESSV), uint64_t(D3DTADDRESS_WRAP));
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, texture);
    if (bound != nullptr) {
        bound->Release();
    }
    IDirect3DPixelShader9* texMul = nullptr;
    device->GetPixelShader(&texMul);
    // Pixel mode 0 binds the library's own texture shader.
    EXPECT_EQ(texMul, zuPrimObjects.pixelShaders[ZU_PRIM2D_TEXMUL_PS]);
    zuEndPrim();

    // Pixel mode 2 keeps the pixel shader bound before.
    zuSetPrimTextureMode(2, 0, 0, 0);
    zuBeginPrim2D(2, 0);
    IDirect3DPixelShader9* kept = nullptr;
    device->GetPixelShader(&kept);
    // The shader from the first batch is still bound after that batch ended, so leaving it alone
    // yields the same pointer.
    EXPECT_EQ(kept, texMul);
    zuEndPrim();
    // GetPixelShader added a reference on each of the two calls, even though both returned the
    // same shader.
    for (IDirect3DPixelShader9* s : {texMul, kept}) {
        if (s != nullptr) {
            s->Release();
        }
    }

    // A negative index clears the texture: stage 0 gets none.
    zuSetPrimTexture(list, -1);
    // An index out of range on either side clears the current texture instead of keeping the
    // previous one.
    EXPECT_EQ(zuPrimState.texture, nullptr);
    zuSetPrimTexture(list, 2);  // past the list
    EXPECT_EQ(zuPrimState.texture, nullptr);
    zuSetPrimTextureMode(0, 0, 0, 0);
    d3d9NullClearCalls(device);
    zuBeginPrim2D(2, 0);
    // Starts as a pointer that is not null, so a null afterwards can only have been written by
    // GetTexture. It is compared but never followed.
    bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    zuEndPrim();
    texture->Release();
}

TEST_F(Prims, ColourLinesUseTheirColourOnlyBetweenBeginAndEnd) {
    const float red[4] = {1, 0, 0, 0.5f};
    // Copied before the begin call, since zuPrimState.diffuse itself is overwritten by it.
    const float before[4] = {zuPrimState.diffuse[0], zuPrimState.diffuse[1], zuPrimState.diffuse[2],
                             zuPrimState.diffuse[3]};
    zuBeginPrim3DColor(red, 0);
    EXPECT_EQ(std::memcmp(zuPrimState.diffuse, red, sizeof red), 0);
    zuEndPrim3DColor();
    // The end call puts the earlier colour back, so the colour of these lines does not leak into
    // later 3D primitives.
    EXPECT_EQ(std::memcmp(zuPrimState.diffuse, before, sizeof before), 0);
    // A null colour is accepted and gives an alpha of 0.
    zuBeginPrim3DColor(nullptr, 0);
    EXPECT_FLOAT_EQ(zuPrimState.diffuse[3], 0.0f);
    zuEndPrim3DColor();
}

TEST(PrimMath, ProjectedDepthAndRounding) {
    // A copy, not the pointer: the calls below replace the library's global projection, and both
    // matrix and kind are put back afterwards.
    ZUS_MATRIX saved = *zuGetProjectionMatrix();
    const int kind = zuGetProjectionKind();
    ZUS_MATRIX ortho;
    zuSetProjection(zuMakeOrthoMatrix(&ortho, -1, 1, -1, 1, 1, 100), 1);
    // With the orthographic kind, 1, the result is 1 for this depth.
    EXPECT_FLOAT_EQ(zuProjectDepth(-10.0f), 1.0f);
    ZUS_MATRIX perspective;
    zuSetProjection(zuMakePerspectiveMatrix(&perspective, 0x2000, 1.0f, 1.0f, 100.0f), 0);
    const ZUS_MATRIX& p = perspective;
    // Projected z divided by projected w for a point on the view axis, where x and y add nothing
    // to either.
    EXPECT_FLOAT_EQ(zuProjectDepth(-10.0f),
                    (-10.0f * p.m[2][2] + p.m[3][2]) / (-10.0f * p.m[2][3]));
    // Restored before the rounding checks, which do not depend on the projection.
    zuSetProjection(&saved, kind);
    // The magnitude is rounded up and the sign kept, so 1.2 becomes 2 and -1.2 becomes -2, while a
    // whole number stays as it is.
    EXPECT_FLOAT_EQ(zuRoundAwayFromZero(1.2f), 2.0f);
    EXPECT_FLOAT_EQ(zuRoundAwayFromZero(-1.2f), -2.0f);
    EXPECT_FLOAT_EQ(zuRoundAwayFromZero(3.0f), 3.0f);
}

}  // namespace
