// Debug displays and debug colouring on the null device: strip colours,
// the vector lines, and the flat colours of the colouring modes.
#include <cstring>

#include "library/zu/zu_draw.h"
#include "library/zu/zu_shader.h"
#include "tests/zu/draw_model.h"
#include "tests/zu/draw_null_device.h"

namespace {

// The quad as two strips that share vertices 1 and 2.
DkModel twoStrips() {
    DkModel m = dkQuadModel();
    m.materials[0].mapKinds = 0x2;
    m.materials[0].maps[0].flags = 0x2;
    m.primLists[0].strips = {3, 3};
    m.primLists[0].indices = {0, 1, 2, 2, 1, 3};
    return m;
}

class DebugDisplays : public DrawNullDevice {
protected:
    void SetUp() override {
        DrawNullDevice::SetUp();
        zuMakeUnitMatrix(&palette);
    }
    // Each ring draw: its primitive type, count and the vertices it drew.
    struct RingDraw {
        uint64_t type, primitives;
        std::vector<uint8_t> bytes;
        uint64_t stride;
    };
    std::vector<RingDraw> ringDraws(size_t vertices(uint64_t type, uint64_t count)) const {
        std::vector<RingDraw> out;
        uint64_t offset = 0, stride = 0;
        for (const D3D9Call& c : d3d9NullCalls(device)) {
            if (c.method == "SetStreamSource" && c.args[1] != 0) {
                offset = c.args[2];
                stride = c.args[3];
            } else if (c.method == "DrawPrimitive") {
                const size_t n = vertices(c.args[0], c.args[2]);
                out.push_back(
                    {c.args[0], c.args[2], ringBytes(UINT(offset), UINT(n * stride)), stride});
            }
        }
        return out;
    }
    static size_t stripVertices(uint64_t, uint64_t primitives) { return primitives + 2; }
    static size_t lineVertices(uint64_t, uint64_t lines) { return lines * 2; }
    static uint32_t colourAt(const RingDraw& d, int vertex) {
        uint32_t c;
        std::memcpy(&c, d.bytes.data() + vertex * d.stride + 12, 4);
        return c;
    }

    ZUS_MATRIX palette;
};

TEST_F(DebugDisplays, EveryStripInItsOwnPairOfColoursTheSameEachDraw) {
    BuiltModel model(twoStrips());
    zuDrawObject(model.object(), &palette, nullptr, 0x307, 0x3000, 0);
    const std::vector<RingDraw> first = ringDraws(stripVertices);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].type, uint64_t(D3DPT_TRIANGLESTRIP));
    EXPECT_EQ(first[0].primitives, 1u);
    EXPECT_EQ(first[0].stride, 16u);  // position and colour
    // A strip of three: A, B, A, alpha 255.
    EXPECT_EQ(colourAt(first[0], 0), colourAt(first[0], 2));
    EXPECT_NE(colourAt(first[0], 0), colourAt(first[0], 1));
    EXPECT_EQ(colourAt(first[0], 1) >> 24, 0xFFu);
    EXPECT_NE(colourAt(first[0], 0), colourAt(first[1], 0));
    // Positions come from the strip's vertices in strip order.
    float p[3];
    std::memcpy(p, first[1].bytes.data() + 2 * 16, 12);
    EXPECT_FLOAT_EQ(p[0], 1.0f);  // vertex 3
    EXPECT_FLOAT_EQ(p[1], 1.0f);

    d3d9NullClearCalls(device);
    zuDrawObject(model.object(), &palette, nullptr, 0x307, 0x3000, 0);
    const std::vector<RingDraw> again = ringDraws(stripVertices);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].bytes, first[0].bytes);
    EXPECT_EQ(again[1].bytes, first[1].bytes);
}

TEST_F(DebugDisplays, NormalLinesForEveryIndexAndNoFrameLinesWithoutTangents) {
    BuiltModel model(twoStrips());
    zuDrawObject(model.object(), &palette, nullptr, 0x307, 0x300, 0);
    const std::vector<RingDraw> lines = ringDraws(lineVertices);
    ASSERT_EQ(lines.size(), 1u);  // normals only: the list has no tangents
    EXPECT_EQ(lines[0].type, uint64_t(D3DPT_LINELIST));
    EXPECT_EQ(lines[0].primitives, 6u);  // one per index: shared vertices twice
    EXPECT_EQ(lines[0].stride, 32u);     // whole vertices of the list
    float from[3], to[3];
    std::memcpy(from, lines[0].bytes.data(), 12);
    std::memcpy(to, lines[0].bytes.data() + 32, 12);
    EXPECT_FLOAT_EQ(to[0], from[0]);
    EXPECT_FLOAT_EQ(to[2], from[2] + 1.0f);  // along the normal (0, 0, 1)

    d3d9NullClearCalls(device);
    zuDrawObject(model.object(), &palette, nullptr, 0x307, 0x200, 0);
    EXPECT_TRUE(calls("DrawPrimitive").empty());
}

TEST_F(DebugDisplays, ColouringModesDrawTheMeshInAFlatColour) {
    BuiltModel model(twoStrips());
    // Only the built-in programs: the debug one exists, the mesh's own does not.
    ASSERT_EQ(compilePendingShaders(), 0);
    ZUS_SHADER_PROFILE debug;
    zuInitShaderProfile(&debug);
    ZUS_SHADER_KEY key;
    const ZUS_SHADER_PROGRAM* program = zuFindShaderProgram(zuMakeShaderKey(&key, &debug));
    ASSERT_NE(program, nullptr);
    struct Case {
        uint32_t mode;
        float rgb[3];
    };
    const Case cases[] = {
        {0x7000, {0, 0, 0}},  // key colour: the mesh's program was never loaded
        {0x6000, {0, 0, 1}},  // unskinned
        {0x2000, {0, 0, 1}},  // one map
        {0x1000, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        zuDrawObject(model.object(), &palette, nullptr, 0x307, c.mode, 0);
        const std::vector<float> diffuse =
            readConstant(device, program->vertexTable, program->vs.frontMaterial.diffuse, true);
        ASSERT_EQ(diffuse.size(), 4u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(diffuse[i], c.rgb[i]) << std::hex << c.mode << " " << i;
        }
        EXPECT_FLOAT_EQ(diffuse[3], 1.0f);
    }
    EXPECT_EQ(lastState(D3DRS_FILLMODE), uint64_t(D3DFILL_WIREFRAME));  // mode 1
    // The per-mesh and per-material colours repeat for the same seeds.
    std::vector<float> seen[2];
    for (int round = 0; round < 2; ++round) {
        zuDrawObject(model.object(), &palette, nullptr, 0x307, 0x4000, 0);
        seen[round] =
            readConstant(device, program->vertexTable, program->vs.frontMaterial.diffuse, true);
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_GT(seen[0][0] + seen[0][1] + seen[0][2], 0.0f);
}

}  // namespace
