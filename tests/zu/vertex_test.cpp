// Vertex format offsets, packed normals and the debug declarations.
#include <gtest/gtest.h>

#include "library/zu/zu_vertex.h"
#include "tests/zu/device_null/device_null_fixture.h"

TEST(ZuVertex, AttributeOffsetsFollowTheFormatWord) {
    struct Case {
        uint32_t format;
        uint32_t normal, texCoords, tangent, binormal, size;
    };
    const Case cases[] = {
        {0x3, 12, 24, 24, 24, 24},       // position, float normal
        {0x7403, 28, 40, 40, 40, 40},    // skinned, float weights and indices
        {0x14B, 12, 28, 28, 40, 52},     // diffuse, float tangent and binormal
        {0x20041, 12, 12, 28, 40, 40},   // two sets of two floats, float tangent
        {0x7C05, 20, 24, 24, 24, 24},    // packed weights and normal
        {0x3302A1, 12, 12, 24, 28, 32},  // three half-float sets, packed binormal
        {0x110001, 12, 12, 12, 12, 12},  // coordinate type 1: no sets
        {0x50001, 12, 12, 12, 12, 12},   // a set count of 5: none
        {0x6403, 12, 24, 24, 24, 24},    // bits 12-15 of 6: not skinned
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.normal, zuGetVertexNormalOffset(c.format)) << std::hex << c.format;
        EXPECT_EQ(c.texCoords, zuGetVertexTexCoordOffset(c.format)) << std::hex << c.format;
        EXPECT_EQ(c.tangent, zuGetVertexTangentOffset(c.format)) << std::hex << c.format;
        EXPECT_EQ(c.binormal, zuGetVertexBinormalOffset(c.format)) << std::hex << c.format;
        EXPECT_EQ(c.size, zuGetVertexSize(c.format)) << std::hex << c.format;
    }
    EXPECT_EQ(0u, zuGetVertexPositionSize(0x2));
    EXPECT_EQ(24u, zuGetVertexWeightsEnd(0x7403));
}

TEST(ZuVertex, PackedNormalsDecodeOver511) {
    ZUS_VECTOR v;
    zuDecodePackedNormal(0x1FF, &v);
    EXPECT_FLOAT_EQ(1.0f, v.x);
    zuDecodePackedNormal(0x201, &v);
    EXPECT_FLOAT_EQ(-1.0f, v.x);
    zuDecodePackedNormal(0x200, &v);
    EXPECT_FLOAT_EQ(-512.0f / 511.0f, v.x);
    zuDecodePackedNormal((0x1FFu << 10) | (0x3FFu << 20), &v);
    EXPECT_FLOAT_EQ(0.0f, v.x);
    EXPECT_FLOAT_EQ(1.0f, v.y);
    EXPECT_FLOAT_EQ(-1.0f / 511.0f, v.z);
}

TEST_F(ZuNullDevice, DebugDeclarationsComeWithTheDeviceSetUp) {
    ASSERT_EQ(zuInitDevice(device, &params, 4, 4), 0);
    const uint16_t colourAt[3] = {12, 24, 28};
    for (int kind = 0; kind < ZU_DEBUG_DECL_COUNT; ++kind) {
        IDirect3DVertexDeclaration9* d = zuGetDebugVertexDeclaration(kind);
        ASSERT_NE(nullptr, d);
        D3DVERTEXELEMENT9 e[8];
        UINT n = 8;
        d->GetDeclaration(e, &n);
        ASSERT_EQ(static_cast<UINT>(kind + 3), n);
        EXPECT_EQ(D3DDECLUSAGE_COLOR, e[n - 2].Usage);
        EXPECT_EQ(colourAt[kind], e[n - 2].Offset);
    }
    zuReleaseDeviceObjects();
    EXPECT_EQ(nullptr, zuGetDebugVertexDeclaration(0));
}
