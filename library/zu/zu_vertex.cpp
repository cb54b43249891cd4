/*
 * Works out where each attribute of a vertex lies from its format word, and owns the vertex
 * declarations for debug drawing. The offset functions form a chain, each adding one attribute's
 * size to the result of the one before, so a change to one size moves everything behind it. The
 * declarations are created on the device, handed out by kind and released as a group.
 */
#include "library/zu/zu_vertex.h"

#include "library/zu/zu_device.h"
#include "platform/d3d9/d3d9.h"

namespace {

// Three floats, or one packed word when only the packed bit is set.
uint32_t vectorSize(uint32_t format, uint32_t floatBit, uint32_t packedBit) {
    if (format & floatBit) {
        return 12;
    }
    return (format & packedBit) ? 4 : 0;
}

uint32_t weightsSize(uint32_t format) {
    // The weight and index bits count only in a skinned format; elsewhere they take no space.
    if (!zuIsSkinnedFormat(format)) {
        return 0;
    }
    return (format & ZU_VTX_WEIGHTS_PACKED) ? 4 : 12;
}

uint32_t indicesSize(uint32_t format) {
    return (zuIsSkinnedFormat(format) && (format & ZU_VTX_BLEND_INDICES)) ? 4 : 0;
}

// A 10-bit two's-complement field.
int32_t signed10(uint32_t bits) {
    const int32_t v = static_cast<int32_t>(bits & 0x3FF);
    // Bit 9 is the sign: 0x1FF stays 511, 0x200 becomes -512 and 0x3FF becomes -1.
    return (v & 0x200) ? v - 0x400 : v;
}

// Null marks a declaration that does not exist, either not yet created or failed.
IDirect3DVertexDeclaration9* debugDeclarations[ZU_DEBUG_DECL_COUNT] = {};

constexpr D3DVERTEXELEMENT9 kPlain[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    D3DDECL_END(),
};
constexpr D3DVERTEXELEMENT9 kWeighted[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0},
    {0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    D3DDECL_END(),
};
constexpr D3DVERTEXELEMENT9 kIndexed[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0},
    {0, 24, D3DDECLTYPE_UBYTE4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0},
    {0, 28, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    D3DDECL_END(),
};
// Indexed by ZU_DEBUG_DECL, so the order must match that enum.
constexpr const D3DVERTEXELEMENT9* kDebugElements[ZU_DEBUG_DECL_COUNT] = {kPlain, kWeighted,
                                                                          kIndexed};

}  // namespace

uint32_t zuGetVertexPositionSize(uint32_t format) { return (format & ZU_VTX_POSITION) ? 12 : 0; }

uint32_t zuGetVertexWeightsEnd(uint32_t format) {
    return zuGetVertexPositionSize(format) + weightsSize(format);
}

uint32_t zuGetVertexNormalOffset(uint32_t format) {
    return zuGetVertexWeightsEnd(format) + indicesSize(format);
}

uint32_t zuGetVertexNormalEnd(uint32_t format) {
    return zuGetVertexNormalOffset(format) +
           vectorSize(format, ZU_VTX_NORMAL, ZU_VTX_NORMAL_PACKED);
}

uint32_t zuGetVertexDiffuseEnd(uint32_t format) {
    return zuGetVertexNormalEnd(format) + ((format & ZU_VTX_DIFFUSE) ? 4 : 0);
}

uint32_t zuGetVertexTexCoordOffset(uint32_t format) {
    return zuGetVertexDiffuseEnd(format) + ((format & ZU_VTX_SPECULAR) ? 4 : 0);
}

uint32_t zuGetVertexTangentOffset(uint32_t format) {
    return zuGetVertexTexCoordOffset(format) +
           static_cast<uint32_t>(zuGetTexCoordSetCount(format) * zuGetTexCoordSetSize(format));
}

uint32_t zuGetVertexBinormalOffset(uint32_t format) {
    return zuGetVertexTangentOffset(format) +
           vectorSize(format, ZU_VTX_TANGENT, ZU_VTX_TANGENT_PACKED);
}

// For format 0x1000B, with position, normal, diffuse colour and one set of float coordinates, the
// sum is 12 + 12 + 4 + 8 = 36 bytes.
uint32_t zuGetVertexSize(uint32_t format) {
    return zuGetVertexBinormalOffset(format) +
           vectorSize(format, ZU_VTX_BINORMAL, ZU_VTX_BINORMAL_PACKED);
}

// Dividing by 511 maps 511 to exactly 1, while the lowest value, -512, comes out slightly below
// -1. Bits 30 and 31 are ignored.
void zuDecodePackedNormal(uint32_t word, ZUS_VECTOR* out) {
    out->x = static_cast<float>(signed10(word)) / 511.0f;
    out->y = static_cast<float>(signed10(word >> 10)) / 511.0f;
    out->z = static_cast<float>(signed10(word >> 20)) / 511.0f;
}

void zuCreateDebugVertexDeclarations() {
    IDirect3DDevice9* device = zuGetDevice();
    if (device == nullptr) {
        return;
    }
    for (int i = 0; i < ZU_DEBUG_DECL_COUNT; ++i) {
        // Existing declarations are skipped, so a repeated call leaks nothing and tries again
        // those that failed.
        if (debugDeclarations[i] == nullptr &&
            device->CreateVertexDeclaration(kDebugElements[i], &debugDeclarations[i]) < 0) {
            debugDeclarations[i] = nullptr;
        }
    }
}

void zuReleaseDebugVertexDeclarations() {
    for (IDirect3DVertexDeclaration9*& declaration : debugDeclarations) {
        // The slots must end up null, or zuCreateDebugVertexDeclarations would skip them after a
        // device reset.
        zuReleaseAndClear(declaration);
    }
}

IDirect3DVertexDeclaration9* zuGetDebugVertexDeclaration(int kind) {
    if (kind < 0 || kind >= ZU_DEBUG_DECL_COUNT) {
        return nullptr;
    }
    // Hands out the stored pointer without adding a reference, so callers must not release it.
    return debugDeclarations[kind];
}
