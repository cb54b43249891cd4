// Vertex formats of model vertex lists and the debug vertex declarations.
//
// One 32-bit format word says which attributes a vertex has; they are stored
// in this order, each only when its bits say so: position, blend weights and
// blend indices (skinned lists), normal, diffuse and specular colours,
// texture coordinate sets, tangent, binormal.
#pragma once

#include <cstdint>

#include "library/zu/zu_matrix.h"

struct IDirect3DVertexDeclaration9;

// ---- format word bits ----
constexpr uint32_t ZU_VTX_POSITION = 0x1;           // three floats
constexpr uint32_t ZU_VTX_NORMAL = 0x2;             // three floats (wins over 0x4)
constexpr uint32_t ZU_VTX_NORMAL_PACKED = 0x4;      // packed 10:10:10
constexpr uint32_t ZU_VTX_DIFFUSE = 0x8;            // 32-bit colour
constexpr uint32_t ZU_VTX_SPECULAR = 0x10;          // 32-bit colour
constexpr uint32_t ZU_VTX_TANGENT = 0x40;           // three floats (wins over 0x80)
constexpr uint32_t ZU_VTX_TANGENT_PACKED = 0x80;    // packed 10:10:10
constexpr uint32_t ZU_VTX_BINORMAL = 0x100;         // three floats (wins over 0x200)
constexpr uint32_t ZU_VTX_BINORMAL_PACKED = 0x200;  // packed 10:10:10
constexpr uint32_t ZU_VTX_BLEND_INDICES = 0x400;    // skinned: four unsigned bytes
constexpr uint32_t ZU_VTX_WEIGHTS_PACKED = 0x800;   // skinned: weights packed 10:10:10
constexpr uint32_t ZU_VTX_SKIN_MASK = 0xF000;       // bits 12-15; 7 means skinned
constexpr uint32_t ZU_VTX_SKINNED = 0x7000;
constexpr uint32_t ZU_VTX_SKIN_BITS = 0xFC00;     // indices, packed weights, skin marker
constexpr uint32_t ZU_VTX_TEXSET_MASK = 0xF0000;  // bits 16-19: set count 1-4
constexpr int ZU_VTX_TEXSET_SHIFT = 16;
constexpr uint32_t ZU_VTX_TEXTYPE_MASK = 0x300000;  // bits 20-21: 0 floats, 3 half floats
constexpr uint32_t ZU_VTX_TEXTYPE_HALF = 0x300000;
constexpr uint32_t ZU_VTX_TANGENT_REVERSED = 0x10000000;
constexpr uint32_t ZU_VTX_OBJECT_NORMALS = 0x40000000;

// A skinned format: bits 12-15 hold 7.
inline bool zuIsSkinnedFormat(uint32_t format) {
    return (format & ZU_VTX_SKIN_MASK) == ZU_VTX_SKINNED;
}
// Texture coordinate sets a vertex holds: 0 for a count outside 1-4 and for
// the coordinate types 1 and 2.
inline int zuGetTexCoordSetCount(uint32_t format) {
    const uint32_t count = (format & ZU_VTX_TEXSET_MASK) >> ZU_VTX_TEXSET_SHIFT;
    const uint32_t type = format & ZU_VTX_TEXTYPE_MASK;
    if (count < 1 || count > 4 || (type != 0 && type != ZU_VTX_TEXTYPE_HALF)) {
        return 0;
    }
    return static_cast<int>(count);
}
// Bytes of one texture coordinate set (8 floats, 4 half floats; 0 for none).
inline int zuGetTexCoordSetSize(uint32_t format) {
    if (zuGetTexCoordSetCount(format) == 0) {
        return 0;
    }
    return (format & ZU_VTX_TEXTYPE_MASK) == ZU_VTX_TEXTYPE_HALF ? 4 : 8;
}

// ---- attribute offsets, in bytes from the vertex start ----
// Size of the position: 12 or 0.
uint32_t zuGetVertexPositionSize(uint32_t format);
// After the position and the blend weights.
uint32_t zuGetVertexWeightsEnd(uint32_t format);
// Of the normal (after position, weights and indices).
uint32_t zuGetVertexNormalOffset(uint32_t format);
// After the normal.
uint32_t zuGetVertexNormalEnd(uint32_t format);
// After the diffuse colour.
uint32_t zuGetVertexDiffuseEnd(uint32_t format);
// Of the texture coordinates (after the specular colour).
uint32_t zuGetVertexTexCoordOffset(uint32_t format);
// Of the tangent (after the texture coordinates).
uint32_t zuGetVertexTangentOffset(uint32_t format);
// Of the binormal (after the tangent).
uint32_t zuGetVertexBinormalOffset(uint32_t format);
// The whole vertex: after the binormal.
uint32_t zuGetVertexSize(uint32_t format);

// Packed 10:10:10: x in bits 0-9, y in 10-19, z in 20-29, each a two's-complement
// 10-bit value divided by 511.
void zuDecodePackedNormal(uint32_t word, ZUS_VECTOR* out);

// ---- debug vertex declarations (stream 0) ----
enum ZU_DEBUG_DECL {
    ZU_DEBUG_DECL_PLAIN = 0,     // position, colour: 16 bytes
    ZU_DEBUG_DECL_WEIGHTED = 1,  // position, weights, colour: 28 bytes
    ZU_DEBUG_DECL_INDEXED = 2,   // position, weights, indices, colour: 32 bytes
    ZU_DEBUG_DECL_COUNT = 3
};

// Creates the three debug vertex declarations on the library's device.
void zuCreateDebugVertexDeclarations();
// Releases them (before a device reset).
void zuReleaseDebugVertexDeclarations();
// One of them, or null before they are created.
IDirect3DVertexDeclaration9* zuGetDebugVertexDeclaration(int kind);
