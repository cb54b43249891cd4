/*
 * Draws two debugging views of a mesh from its vertex and index data: strips in alternating
 * colours, and short lines along normals, tangents and binormals. Both entry points open the
 * vertices as a VertexSource, validate the strips with checkedIndexCount, then hand a writer
 * callback and its source struct to zuDrawRingVertices. The writers check no bounds, so validation
 * must come first. The source must stay open until the last draw, because a device buffer may be
 * locked behind it.
 */
#include "library/zu/zu_debug.h"

#include <cstdio>
#include <cstring>

#include "library/zu/zu_draw.h"
#include "library/zu/zu_material.h"
#include "library/zu/zu_objbuf.h"
#include "library/zu/zu_prim.h"
#include "library/zu/zu_vertex.h"
#include "platform/crt/crt.h"

namespace {

constexpr uint32_t kStripDisplayKind = 0x10;
constexpr uint32_t kNormalLines = 0x100, kFrameLines = 0x200;
constexpr float kLineLength = 1.0f;

// The vertices a display reads: the list's memory, or its device buffer
// locked for reading when only the buffer holds them.
struct VertexSource {
    const uint8_t* data = nullptr;
    uint32_t stride = 0;
    uint32_t count = 0;
    IDirect3DVertexBuffer9* locked = nullptr;
};

// A buffer can be locked and then refused for null data or a short stride, so callers run
// closeSource after a false result too. A vertex needs at least 12 bytes because the writers read
// a three-float position at its start.
bool openSource(const ZUS_VERTEX_LIST* list, VertexSource* s) {
    s->stride = list->stride;
    s->count = list->count;
    if (list->bufferFlags & ZU_BUFFER_DEVICE_ONLY) {
        IDirect3DVertexBuffer9* buffer = d3d9HandleVertexBuffer(list->vertexBuffer);
        void* data = nullptr;
        D3DVERTEXBUFFER_DESC desc;
        if (buffer == nullptr || FAILED(buffer->GetDesc(&desc)) ||
            FAILED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY))) {
            return false;
        }
        s->locked = buffer;
        s->data = static_cast<const uint8_t*>(data);
        // The count is cut to what the buffer holds: 1000 bytes at stride 32 give 31 vertices,
        // even if the list claims 40. Indices from 31 up then fail checkedIndexCount.
        if (s->stride != 0 && desc.Size / s->stride < s->count) {
            s->count = desc.Size / s->stride;
        }
    } else {
        s->data = static_cast<const uint8_t*>(list->data.get());
    }
    return s->data != nullptr && s->stride >= 12;
}

// The locked pointer is not cleared, so call this once per openSource.
void closeSource(VertexSource* s) {
    if (s->locked != nullptr) {
        s->locked->Unlock();
    }
}

// The number of indices the strips use, or -1 when the strips run past the
// index data or an index past the vertices (reported once).
int checkedIndexCount(const ZUS_PRIM_LIST& prims, uint32_t vertexCount) {
    static bool reported = false;
    const uint16_t* lengths = prims.stripLengths.get();
    const uint16_t* indices = prims.indices.get();
    if (lengths == nullptr || indices == nullptr) {
        return -1;
    }
    // Strips lie end to end in the index data, so the sum of their lengths is the number of
    // indices read. Lengths 4 and 3 need 7; with an indexCount of 6 the mesh is refused.
    uint32_t total = 0;
    for (uint32_t s = 0; s < prims.stripCount; ++s) {
        total += lengths[s];
    }
    bool bad = total > prims.indexCount;
    // Testing bad first keeps the loop from reading past the index array when the total is already
    // too large.
    for (uint32_t i = 0; !bad && i < total; ++i) {
        bad = indices[i] >= vertexCount;
    }
    if (bad) {
        if (!reported) {
            reported = true;
            std::fprintf(stderr,
                         "zuDrawDebug: strips run past their indices or vertices; the "
                         "mesh is not shown\n");
        }
        return -1;
    }
    return static_cast<int>(total);
}

// ---- strip display ----

struct StripSource {
    const VertexSource* vertices;
    const uint16_t* indices;  // of this strip
    uint32_t copied;          // position, then weights and indices
    uint32_t colour[2];       // even and odd strip positions
};

// Expands indices into whole vertices of copied + 4 bytes, the stride given to zuDrawRingVertices.
// Since first is an absolute strip position, the strip can be written in pieces: position 3 gets
// colour[1] however the range is split.
void writeStrip(const void* user, uint8_t* out, int first, int count) {
    const StripSource& s = *static_cast<const StripSource*>(user);
    for (int i = 0; i < count; ++i) {
        const int at = first + i;
        std::memcpy(out, s.vertices->data + size_t(s.indices[at]) * s.vertices->stride, s.copied);
        std::memcpy(out + s.copied, &s.colour[at & 1], 4);
        out += s.copied + 4;
    }
}

// Colours bytes blue, green, red and alpha 255, from the strip's seed.
void stripColours(uint32_t seed, uint32_t* colours) {
    // Reseeding for each strip makes its colours depend on the seed alone, so they stay the same
    // from frame to frame.
    srand(seed * 986956175u);
    for (int i = 0; i < 3; ++i) {
        rand();
    }
    for (int c = 0; c < 2; ++c) {
        uint32_t word = 0xFF000000u;
        for (int byte = 0; byte < 3; ++byte) {
            // Scales 0..32767 to 0..255: 32767 gives 255, and 16384 gives 127 after truncation. A
            // larger rand() result would spill into the next colour byte.
            const uint32_t value = static_cast<uint32_t>(static_cast<float>(rand()) * 0.00778222f);
            word |= value << (8 * byte);
        }
        colours[c] = word;
    }
}

// ---- vector display ----

struct VectorSource {
    const VertexSource* vertices;
    const uint16_t* indices;
    bool fixed;         // the same vector at every vertex
    ZUS_VECTOR vector;  // when fixed
    uint32_t offset;    // else read here
    bool packed;
};

// Writes two vertices per index for a line list: even positions are the vertex itself, odd ones a
// copy moved along the vector. Position 7 is thus the tip of the line for indices[3]. Copying the
// whole vertex keeps the list's own declaration valid.
void writeVectors(const void* user, uint8_t* out, int first, int count) {
    const VectorSource& s = *static_cast<const VectorSource*>(user);
    const uint32_t stride = s.vertices->stride;
    for (int i = 0; i < count; ++i) {
        const int at = first + i;
        const uint8_t* in = s.vertices->data + size_t(s.indices[at / 2]) * stride;
        std::memcpy(out, in, stride);
        if (at & 1) {
            ZUS_VECTOR v = s.vector;
            if (!s.fixed && s.packed) {
                uint32_t word;
                std::memcpy(&word, in + s.offset, 4);
                zuDecodePackedNormal(word, &v);
            } else if (!s.fixed) {
                std::memcpy(&v, in + s.offset, 12);
            }
            float p[3];
            std::memcpy(p, out, 12);
            p[0] += kLineLength * v.x;
            p[1] += kLineLength * v.y;
            p[2] += kLineLength * v.z;
            std::memcpy(out, p, 12);
        }
        out += stride;
    }
}

void drawVectors(const ZUS_VERTEX_LIST_ENTRY* entry, ZUS_DRAW_CONTEXT* c, int unskinned,
                 const float* colour, VectorSource* source, int indexCount) {
    const uint32_t size = source->packed ? 4 : 12;
    // A stored vector must end inside the vertex: 12 bytes at offset 20 fit a stride of 32, at
    // offset 24 they do not. Fixed vectors are not read from the vertex, so they skip the test.
    if (!source->fixed && source->offset + size > source->vertices->stride) {
        return;
    }
    zuSetVertexListDeclaration(entry);
    zuBindDebugShader(c, colour, unskinned, 0);
    zuDrawRingVertices(D3DPT_LINELIST, source->vertices->stride, indexCount * 2, writeVectors,
                       source);
}

}  // namespace

void zuDrawDebugStrips(const ZUS_VERTEX_LIST_ENTRY* vertexEntry,
                       const ZUS_PRIM_LIST_ENTRY* primEntry, ZUS_DRAW_CONTEXT* c, int unskinned) {
    const ZUS_VERTEX_LIST* list = zuGetEntryVertexList(vertexEntry);
    const ZUS_PRIM_LIST* prims = zuGetEntryPrimList(primEntry);
    if (list == nullptr || prims == nullptr || !(prims->kind & kStripDisplayKind)) {
        return;
    }
    int kind = ZU_DEBUG_DECL_PLAIN;
    // Position takes 12 bytes, weights 12 more and blend indices 4 more, giving 12, 24 or 28.
    // These leading bytes must agree with the debug declaration that kind selects.
    uint32_t copied = 12;
    if (zuIsSkinnedFormat(list->format)) {
        const bool indexed = (list->format & ZU_VTX_BLEND_INDICES) != 0;
        kind = indexed ? ZU_DEBUG_DECL_INDEXED : ZU_DEBUG_DECL_WEIGHTED;
        copied = indexed ? 28 : 24;
    }
    VertexSource vertices;
    if (!openSource(list, &vertices) || vertices.stride < copied) {
        closeSource(&vertices);
        return;
    }
    if (checkedIndexCount(*prims, vertices.count) >= 0) {
        zuSetVertexDeclaration(zuGetDebugVertexDeclaration(kind));
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        zuBindDebugShader(c, white, unskinned, 1);
        StripSource strip = {&vertices, prims->indices.get(), copied, {0, 0}};
        const uint16_t* lengths = prims->stripLengths.get();
        for (uint32_t s = 0; s < prims->stripCount; ++s) {
            // Mixes subobject, strip and mesh into the seed: subobject 1, strip 2 and mesh 3 give
            // 1 + 20014 + 21 = 20036.
            stripColours(static_cast<uint32_t>(c->subobject) + s * 10007u +
                             static_cast<uint32_t>(c->mesh) * 7u,
                         strip.colour);
            zuDrawRingVertices(D3DPT_TRIANGLESTRIP, copied + 4, lengths[s], writeStrip, &strip);
            strip.indices += lengths[s];
        }
    }
    closeSource(&vertices);
}

void zuDrawDebugNormals(const ZUS_VERTEX_LIST_ENTRY* vertexEntry,
                        const ZUS_PRIM_LIST_ENTRY* primEntry, ZUS_DRAW_CONTEXT* c, int unskinned) {
    const ZUS_VERTEX_LIST* list = zuGetEntryVertexList(vertexEntry);
    const ZUS_PRIM_LIST* prims = zuGetEntryPrimList(primEntry);
    if (list == nullptr || prims == nullptr) {
        return;
    }
    const uint32_t f = list->format;
    // With object-space normals the lines follow fixed axes, Z for the normal, X for the tangent
    // and Y for the binormal.
    const bool objectSpace = (f & ZU_VTX_OBJECT_NORMALS) != 0;
    const bool hasNormal = objectSpace || (f & (ZU_VTX_NORMAL | ZU_VTX_NORMAL_PACKED));
    // Frame lines need both a tangent and a binormal, each as floats or packed; one alone draws
    // neither.
    const bool hasFrame = objectSpace || ((f & (ZU_VTX_TANGENT | ZU_VTX_TANGENT_PACKED)) &&
                                          (f & (ZU_VTX_BINORMAL | ZU_VTX_BINORMAL_PACKED)));
    const bool normals = hasNormal && (c->drawFlags & kNormalLines);
    const bool frames = hasNormal && hasFrame && (c->drawFlags & kFrameLines);
    if (!normals && !frames) {
        return;
    }
    VertexSource vertices;
    if (!openSource(list, &vertices)) {
        closeSource(&vertices);
        return;
    }
    const int indexCount = checkedIndexCount(*prims, vertices.count);
    if (indexCount > 0) {
        const float white[4] = {1, 1, 1, 1}, red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
        // Only the fixed tangent is mirrored; stored tangents are drawn as they are.
        const float tangentX = (f & ZU_VTX_TANGENT_REVERSED) ? -1.0f : 1.0f;
        VectorSource source = {&vertices, prims->indices.get(), objectSpace, {}, 0, false};
        if (normals) {
            source.vector = {0.0f, 0.0f, 1.0f};
            source.offset = zuGetVertexNormalOffset(f);
            // The float form wins when both format bits are set.
            source.packed = !(f & ZU_VTX_NORMAL);
            drawVectors(vertexEntry, c, unskinned, white, &source, indexCount);
        }
        if (frames) {
            source.vector = {tangentX, 0.0f, 0.0f};
            source.offset = zuGetVertexTangentOffset(f);
            source.packed = !(f & ZU_VTX_TANGENT);
            drawVectors(vertexEntry, c, unskinned, red, &source, indexCount);
            source.vector = {0.0f, 1.0f, 0.0f};
            source.offset = zuGetVertexBinormalOffset(f);
            source.packed = !(f & ZU_VTX_BINORMAL);
            drawVectors(vertexEntry, c, unskinned, green, &source, indexCount);
        }
    }
    closeSource(&vertices);
}
