// The eleven vertex declarations of primitives, all in stream 0.
#pragma once

#include "platform/d3d9/d3d9.h"

namespace zu_prim {

// POSITIONT marks a vertex that is already in screen space, so the device skips its transform. Its
// four floats fill bytes 0 to 15, which is why the next element starts at 16.
constexpr D3DVERTEXELEMENT9 kPositionT = {
    0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0};
// Three floats end at byte 12, the offset of the second element in the untransformed layouts.
constexpr D3DVERTEXELEMENT9 kPosition = {
    0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0};
// A packed colour takes four bytes, so texture coordinates after colour(16) start at 20.
constexpr D3DVERTEXELEMENT9 colour(WORD offset) {
    return {0, offset, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0};
}
constexpr D3DVERTEXELEMENT9 normal(WORD offset) {
    return {0, offset, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0};
}
// Two floats take eight bytes: set 0 at 12 puts set 1 at 20.
constexpr D3DVERTEXELEMENT9 texCoord(WORD offset, BYTE set) {
    return {0, offset, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, set};
}
constexpr D3DVERTEXELEMENT9 kEnd = D3DDECL_END();

// Five elements at most, then the end marker.
constexpr D3DVERTEXELEMENT9 kDeclarations[11][5] = {
    {kPositionT, colour(16), kEnd},
    {kPositionT, colour(16), texCoord(20, 0), kEnd},
    {kPosition, kEnd},
    {kPosition, colour(12), kEnd},
    {kPosition, colour(12), texCoord(16, 0), kEnd},
    {kPosition, normal(12), kEnd},
    {kPosition, normal(12), texCoord(24, 0), kEnd},
    {kPosition, texCoord(12, 0), kEnd},
    {kPosition, texCoord(12, 0), texCoord(20, 1), kEnd},
    {kPosition, colour(12), texCoord(16, 0), texCoord(24, 1), kEnd},
    {kPosition, normal(12), texCoord(24, 0), texCoord(32, 1), kEnd},
};

}  // namespace zu_prim
