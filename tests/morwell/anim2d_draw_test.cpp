// 2D drawing on the draw thread, read back from the null device's calls: the
// callback's runs (one draw call each) and blends, the frame box drawn at
// once, and primitive records with their state.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/morwell/source/library/ky_anim2d.h"
#include "library/morwell/source/library/ky_primrec.h"
#include "library/morwell/source/library/ky_task.h"
#include "library/zu/zu_prim.h"
#include "platform/d3d9/d3d9_handle.h"
#include "tests/morwell/kya_fixture.h"
#include "tests/zu/draw_model.h"
#include "tests/zu/draw_null_device.h"

namespace {

// A draw task's control block with its two data words.
struct FakeTask {
    // drawSprites hands over just the address of this member, so the callback can reach the data
    // words only by their place behind it. Keep the control block first and the words right after
    // it.
    KY_TCB tcb;
    uintptr_t work[2];
};

// What each DrawPrimitive drew with.
struct Draw {
    uint64_t type;
    uint64_t primitives;
    // The value last given to D3DRS_ALPHABLENDENABLE, so 1 is blending on and 0 opaque.
    uint64_t blend;
    uint64_t source;
    uint64_t dest;
    uint64_t texture;  // stage 0's texture id, 0 none
    uint64_t alphaRef;
};

// Gives the tests a texture list whose two entries hold different textures, so a switch of texture
// index shows up as a different texture id in the recorded calls.
class Draw2D : public DrawNullDevice {
protected:
    void SetUp() override {
        DrawNullDevice::SetUp();
        textures[0] = smallTexture();
        textures[1] = smallTexture();
        // The helper takes a single texture, so the second entry is patched below with its own
        // handle and identifier.
        list = textureList(&listBytes, 2, 0, textures[0]);
        const D3D9HANDLE second = d3d9HandleOf(textures[1]);
        std::memcpy(list->entries.get()[1].header + ZU_TEXHEADER_TEXTURE, &second, 4);
        list->entries.get()[1].identifier = 1;
        // The camera is set before the calls are cleared, so whatever it sends to the device stays
        // out of the tests' results.
        kyAnim2DSetCamera();
        d3d9NullClearCalls(device);
    }
    void TearDown() override {
        for (IDirect3DTexture9* t : textures) {
            t->Release();
        }
        DrawNullDevice::TearDown();
    }
    // Replays the recorded calls in order, keeping the latest value of each watched state, and
    // takes a snapshot at each DrawPrimitive.
    std::vector<Draw> draws() const {
        std::vector<Draw> out;
        // The state carries over from draw to draw, as on a real device, so a draw that sets
        // nothing reports what it inherits. A field reads 0 until its first call after the last
        // clear.
        Draw state{};
        for (const D3D9Call& c : d3d9NullCalls(device)) {
            if (c.method == "SetRenderState") {
                if (c.args[0] == D3DRS_ALPHABLENDENABLE)
                    state.blend = c.args[1];
                if (c.args[0] == D3DRS_SRCBLEND)
                    state.source = c.args[1];
                if (c.args[0] == D3DRS_DESTBLEND)
                    state.dest = c.args[1];
                if (c.args[0] == D3DRS_ALPHAREF)
                    state.alphaRef = c.args[1];
            } else if (c.method == "SetTexture" && c.args[0] == 0) {
                state.texture = c.args[1];
            } else if (c.method == "DrawPrimitive") {
                state.type = c.args[0];
                // DrawPrimitive takes type, start vertex and primitive count, so the third
                // argument counts triangles or lines, not vertices.
                state.primitives = c.args[2];
                out.push_back(state);
            }
        }
        return out;
    }
    // Calls the draw callback directly, without recording a command. The flush, the task and the
    // parts are locals, so they last just for this call.
    void drawSprites(std::vector<KY_ANIM2D_PART> parts) {
        KY_ANIM2D_FLUSH flush{static_cast<uint32_t>(parts.size()), parts.data()};
        FakeTask task{};
        task.work[0] = reinterpret_cast<uintptr_t>(&flush);
        kyAnim2DDrawSprites(&task.tcb);
    }

    IDirect3DTexture9* textures[2] = {};
    // Storage handed to textureList for building the list, so it has to stay unchanged while list
    // is in use.
    std::vector<uint8_t> listBytes;
    ZUS_TEXLIST* list = nullptr;
};

TEST_F(Draw2D, CallbackRunsShareOneDrawCallAndBlendByKind) {
    // Neighbours that can share a draw are merged: parts 0-1, 2, 3-4, 5 and 6 make five runs.
    std::vector<KY_ANIM2D_PART> parts(7, handPart(100, 100));
    for (int i : {0, 1, 2}) {
        parts[i].texList = list;
        parts[i].texIndex = i == 2 ? 1 : 0;  // the third differs only in its index
    }
    parts[3].wrap = 0;  // untextured parts share a call whatever their wrap flags
    parts[4].wrap = 3;
    parts[5].blend = 2;
    parts[6].blend = 0;
    drawSprites(parts);
    const std::vector<Draw> d = draws();
    ASSERT_EQ(5u, d.size());
    // A sprite is two triangles, so the runs of two sprites draw 4 and the single ones 2.
    const uint64_t triangles[5] = {4, 2, 4, 2, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(uint64_t(D3DPT_TRIANGLELIST), d[i].type) << i;
        EXPECT_EQ(triangles[i], d[i].primitives) << i;
    }
    EXPECT_NE(0u, d[0].texture);
    EXPECT_NE(d[0].texture, d[1].texture);
    EXPECT_EQ(0u, d[2].texture);
    EXPECT_EQ(1u, d[0].blend);
    EXPECT_EQ(uint64_t(D3DBLEND_SRCALPHA), d[0].source);
    EXPECT_EQ(uint64_t(D3DBLEND_INVSRCALPHA), d[0].dest);
    EXPECT_EQ(uint64_t(D3DBLEND_SRCCOLOR), d[3].source) << "kind 2: the colour blend";
    EXPECT_EQ(uint64_t(D3DBLEND_DESTCOLOR), d[3].dest);
    EXPECT_EQ(0u, d[4].blend) << "kind 0 draws opaque";
}

TEST_F(Draw2D, FrameBoxDrawnAtOnceIsThreeClampedStrips) {
    kyAnim2DDrawFrameBoxNow(list, 1, 480, 360, 400, 200);
    const std::vector<Draw> d = draws();
    ASSERT_EQ(3u, d.size());
    for (const Draw& strip : d) {
        EXPECT_EQ(uint64_t(D3DPT_TRIANGLESTRIP), strip.type);
        // A strip of 8 vertices gives 8 - 2 = 6 triangles.
        EXPECT_EQ(6u, strip.primitives);
        EXPECT_EQ(1u, strip.blend);
        EXPECT_NE(0u, strip.texture);
    }
    EXPECT_EQ(uint64_t(D3DTADDRESS_CLAMP), lastSampler(0, D3DSAMP_ADDRESSU));
    EXPECT_EQ(uint64_t(D3DTADDRESS_CLAMP), lastSampler(0, D3DSAMP_ADDRESSV));
}

TEST_F(Draw2D, PrimitiveRecordsApplyTheirStateAndDrawByMode) {
    // Two vertices of two floats each, which makes a single line.
    const float line[4] = {10, 10, 200, 100};
    GS_PRIM_RECORD record{};
    record.prim.vertices = line;
    record.prim.vertexType = 1;
    record.prim.kind = 0;
    record.prim.vertexCount = 2;
    record.prim.texList = list;
    record.prim.texIndex = 0;
    record.prim.blend = 1;
    record.prim.sourceFactor = 1;
    record.prim.destFactor = 1;
    record.prim.blendEquation = 0x8006;
    record.prim.alphaTest = 1;
    record.is2D = 1;
    record.mode = 1;
    gsDrawPrimitiveRecord(&record);
    std::vector<Draw> d = draws();
    ASSERT_EQ(1u, d.size());
    EXPECT_EQ(uint64_t(D3DPT_LINELIST), d[0].type);
    // The record's factor 1 comes out as D3DBLEND_ONE for both source and destination.
    EXPECT_EQ(uint64_t(D3DBLEND_ONE), d[0].source);
    EXPECT_EQ(uint64_t(D3DBLEND_ONE), d[0].dest);
    EXPECT_EQ(16u, d[0].alphaRef) << "records test alpha above 16";

    // Another mode draws nothing but leaves its state applied.
    d3d9NullClearCalls(device);
    record.mode = 3;
    // The first record used factor 1, so finding 0x302 below proves that this record's state was
    // applied even though nothing was drawn.
    record.prim.sourceFactor = 0x302;
    gsDrawPrimitiveRecord(&record);
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(0x302u, zuPrimState.pass2D.blendSource);
    // zuPrimState is global and outlives the test, so the flag is cleared to keep this record's
    // blend from reaching later tests.
    zuPrimState.pass2D.blendSet = 0;
}

}  // namespace
