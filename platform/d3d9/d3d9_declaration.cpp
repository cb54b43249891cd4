// Vertex declarations: the element list, checked, and the attribute location
// of each usage that our GLSL declares its inputs at.
#include "platform/d3d9/d3d9_internal.h"

#include <cstdio>

namespace d3d9 {

// Locations: 0 position (also POSITIONT), 1 blend weight, 2 blend indices,
// 3 normal, 4-5 colour 0-1, 6-13 texture coordinates 0-7, 14 tangent, 15 binormal.
int attributeLocation(BYTE usage, BYTE usageIndex) {
    // Usages that take a single index answer -1 for any other; -1 means our shaders have no input
    // for the element. TEXCOORD 3 gives 6 + 3 = 9 and TEXCOORD 7 gives 13, just below the tangent;
    // COLOR 2 gives -1.
    switch (usage) {
        case D3DDECLUSAGE_POSITION:
        case D3DDECLUSAGE_POSITIONT: return usageIndex == 0 ? 0 : -1;
        case D3DDECLUSAGE_BLENDWEIGHT: return usageIndex == 0 ? 1 : -1;
        case D3DDECLUSAGE_BLENDINDICES: return usageIndex == 0 ? 2 : -1;
        case D3DDECLUSAGE_NORMAL: return usageIndex == 0 ? 3 : -1;
        case D3DDECLUSAGE_COLOR: return usageIndex < 2 ? 4 + usageIndex : -1;
        case D3DDECLUSAGE_TEXCOORD: return usageIndex < 8 ? 6 + usageIndex : -1;
        case D3DDECLUSAGE_TANGENT: return usageIndex == 0 ? 14 : -1;
        case D3DDECLUSAGE_BINORMAL: return usageIndex == 0 ? 15 : -1;
        default: return -1;
    }
}

// Copies elements up to the end marker (Stream 0xFF) or MAXD3DDECLLENGTH. A bad element clears
// valid but the loop goes on, so each bad one is reported; callers must look at valid afterwards.
Declaration::Declaration(Device* device, const D3DVERTEXELEMENT9* list) : Object(device) {
    for (int i = 0; i < MAXD3DDECLLENGTH && list[i].Stream != 0xFF; ++i) {
        const D3DVERTEXELEMENT9& e = list[i];
        bool typeOk = e.Type <= D3DDECLTYPE_UBYTE4N || e.Type == D3DDECLTYPE_DEC3N ||
                      e.Type == D3DDECLTYPE_FLOAT16_2 || e.Type == D3DDECLTYPE_FLOAT16_4;
        int loc = attributeLocation(e.Usage, e.UsageIndex);
        if (e.Stream >= kStreams || !typeOk || loc < 0) {
            std::fprintf(
                stderr,
                "d3d9: vertex element %d (stream %u type %u usage %u/%u) is not supported\n", i,
                e.Stream, e.Type, e.Usage, e.UsageIndex);
            valid = false;
        }
        if (e.Usage == D3DDECLUSAGE_POSITIONT)
            pretransformed = true;
        // One bit per attribute location: a DEC3N normal at location 3 sets 0x8. The loc test
        // keeps a refused element from shifting by -1.
        if (e.Type == D3DDECLTYPE_DEC3N && loc >= 0)
            dec3nMask = uint16_t(dec3nMask | (1u << loc));
        elements.push_back(e);
    }
}

Declaration::~Declaration() { device_->backend().declarationDestroyed(*this); }

HRESULT Declaration::GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count) {
    if (!count)
        return D3DERR_INVALIDCALL;
    // The count includes the end marker, so three elements give 4. Calling with a null out first
    // yields the size; out must have room for that many, as count is not read as a capacity.
    UINT n = static_cast<UINT>(elements.size()) + 1;
    if (out) {
        for (size_t i = 0; i < elements.size(); ++i)
            out[i] = elements[i];
        out[elements.size()] = D3DVERTEXELEMENT9 D3DDECL_END();
    }
    *count = n;
    return D3D_OK;
}

}  // namespace d3d9
