/*
 * Copies an object and the data it references into one continuous block, and creates the Direct3D
 * 9 buffers and vertex declarations its lists are drawn with. Sizing and copying are one walk:
 * with a null destination the steps only add up bytes, so both passes must take their pieces in
 * the same order. Declarations are shared between lists through a small table keyed by vertex
 * format, and go back through that table so its counts stay right. The last declaration set is
 * remembered to skip repeated device calls, which holds only while nothing else changes it behind
 * this code.
 */
#include "library/zu/zu_objbuf.h"

#include <cstdio>
#include <cstring>

#include "library/zu/zu_device.h"
#include "library/zu/zu_object.h"
#include "library/zu/zu_object_layout.h"
#include "library/zu/zu_prim.h"
#include "library/zu/zu_vertex.h"
#include "platform/d3d9/d3d9_handle.h"

namespace {

// The declaration last set through zuSetVertexDeclaration; null when unknown.
IDirect3DVertexDeclaration9* currentDeclaration = nullptr;

// The cache counts the lists' references itself: the device holds one of
// its own while a declaration is bound, so the object's count does not say
// when the last list let go.
struct CachedDeclaration {
    // The key as masked by zuGetVertexDeclaration: a skinned format asked for unskinned has lost
    // its skin bits and shares the entry of the plain format.
    uint32_t format;
    IDirect3DVertexDeclaration9* declaration;
    // Goes up with each hand-out and down with each release. The entry leaves the table at zero.
    int references;
};
// Entries 0 to cacheCount - 1 are in use, in no particular order, because a removal moves the last
// one into the gap.
CachedDeclaration cache[ZU_DECLARATION_CACHE_SIZE];
int cacheCount = 0;
bool loggedFullCache = false;

// ---- device buffers ----

D3D9HANDLE makeVertexBuffer(size_t bytes, const void* fill) {
    IDirect3DDevice9* device = zuGetDevice();
    IDirect3DVertexBuffer9* buffer = nullptr;
    // An empty buffer is refused before the device is asked. No device, no bytes and a failed
    // creation all end in handle 0, which the callers store as it is.
    if (device == nullptr || bytes == 0 ||
        device->CreateVertexBuffer(static_cast<UINT>(bytes), D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                   &buffer, nullptr) < 0 ||
        buffer == nullptr) {
        return 0;
    }
    void* data = nullptr;
    // A null fill leaves the contents unset, which the software-skinned case relies on.
    if (fill != nullptr && buffer->Lock(0, static_cast<UINT>(bytes), &data, 0) >= 0) {
        std::memcpy(data, fill, bytes);
        buffer->Unlock();
    }
    return d3d9HandleOf(buffer);
}

D3D9HANDLE makeIndexBuffer(size_t bytes, const void* fill) {
    IDirect3DDevice9* device = zuGetDevice();
    IDirect3DIndexBuffer9* buffer = nullptr;
    if (device == nullptr || bytes == 0 ||
        device->CreateIndexBuffer(static_cast<UINT>(bytes), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                  D3DPOOL_DEFAULT, &buffer, nullptr) < 0 ||
        buffer == nullptr) {
        return 0;
    }
    void* data = nullptr;
    // Unlike the vertex version this does not test fill; makePrimBuffer has already returned when
    // there are no indices.
    if (buffer->Lock(0, static_cast<UINT>(bytes), &data, 0) >= 0) {
        std::memcpy(data, fill, bytes);
        buffer->Unlock();
    }
    return d3d9HandleOf(buffer);
}

// The buffer and declaration of a drawable list, filled from data (the
// vertices to upload, or null for none).
void makeListBuffers(ZUS_VERTEX_LIST* list, const void* data, uint32_t flags) {
    // The stride is widened first so that the product is formed in size_t and not in the narrower
    // type of the fields.
    const size_t bytes = size_t{list->stride} * list->count;
    if (zuIsSkinnedFormat(list->format)) {
        // The list's handles and flags stay untouched here, so without the owned flag
        // zuReleaseObjectBuffers passes over it.
        if (flags & ZU_BUILD_NO_SKINNED_BUFFERS) {
            return;
        }
        const bool software = (flags & ZU_BUILD_SOFTWARE_SKINNING) != 0;
        // With software skinning the buffer holds 12 bytes less per vertex: stride 32 and 100
        // vertices give 20 * 100 = 2000 bytes instead of 3200. A stride of 12 or less gives 0, and
        // makeVertexBuffer then returns handle 0.
        const size_t size =
            software ? size_t{list->stride > 12 ? list->stride - 12 : 0} * list->count : bytes;
        // The software buffer has a shorter stride than the source vertices, so a straight copy
        // would not line up and none is made.
        list->vertexBuffer = makeVertexBuffer(size, software ? nullptr : data);
        // Set even when the creation returned 0: the declaration below may still hold a reference,
        // and the release reaches it only through the owned flag.
        list->bufferFlags |= ZU_BUFFER_OWNED | ZU_BUFFER_BUILT;
        // The declaration must describe the bytes in the buffer, so the software case asks for the
        // one without weights and indices. The list owns this reference until
        // zuReleaseObjectBuffers returns it.
        list->declaration = d3d9HandleOf(zuGetVertexDeclaration(list->format, software ? 0 : 1));
        return;
    }
    list->vertexBuffer = makeVertexBuffer(bytes, data);
    list->bufferFlags |= ZU_BUFFER_OWNED | ZU_BUFFER_BUILT;
    list->declaration = d3d9HandleOf(zuGetVertexDeclaration(list->format, 0));
}

void makePrimBuffer(ZUS_PRIM_LIST* prim) {
    const uint16_t* indices = prim->indices.get();
    if (indices == nullptr || prim->indexCount == 0) {
        return;
    }
    prim->indexBuffer = makeIndexBuffer(size_t{prim->indexCount} * 2, indices);
    prim->bufferFlags = ZU_BUFFER_OWNED | ZU_BUFFER_BUILT;
}

// ---- the copy ----

void buildVertexLists(ZUS_OBJECT_LAYOUT& out, ZUS_OBJECT* dest, const ZUS_OBJECT* source,
                      uint32_t flags) {
    // A negative count is treated as an empty table.
    const int count = source->vertexListCount > 0 ? source->vertexListCount : 0;
    const ZUS_VERTEX_LIST_ENTRY* entries = source->vertexLists.get();
    if (count == 0 || entries == nullptr) {
        return;
    }
    // The entry table is taken before the records it will point to. It is null in the sizing pass,
    // hence the tests before every write to it.
    auto* table = out.take<ZUS_VERTEX_LIST_ENTRY>(sizeof(ZUS_VERTEX_LIST_ENTRY) * count);
    if (dest != nullptr) {
        dest->vertexLists.set(table);
    }
    for (int i = 0; i < count; ++i) {
        const ZUS_VERTEX_LIST_ENTRY& entry = entries[i];
        // Stays null for an entry that is neither a list nor a set of streams; its kind is still
        // copied.
        void* record = nullptr;
        if (const ZUS_VERTEX_LIST* src = zuGetEntryVertexList(&entry)) {
            // The copies stand outside the null test below because the sizing pass has to count
            // them too. Moving one inside would make the computed size too small.
            auto* list = out.copy(src, sizeof *src);
            const int paletteCount = src->paletteCount > 0 ? src->paletteCount : 0;
            int32_t* palette = out.copy(src->palette.get(), 4 * size_t(paletteCount));
            const size_t bytes = size_t{src->stride} * src->count;
            // Skinned lists keep their vertices in memory whatever the flags say. Unskinned ones
            // can drop them and live in the device buffer alone.
            const bool keepData =
                zuIsSkinnedFormat(src->format) || !(flags & ZU_BUILD_NO_UNSKINNED_DATA);
            void* data = keepData ? out.copy(src->data.get(), bytes) : nullptr;
            if (list != nullptr) {
                list->data.set(data);
                list->palette.set(palette);
                // The record was copied whole, handles included. They are cleared before new
                // buffers are made, or the copy could end up releasing buffers that belong to the
                // source.
                list->vertexBuffer = 0;
                list->declaration = 0;
                list->bufferFlags = 0;
                // Filled from the source's vertices, since the copy has none when keepData is
                // false.
                makeListBuffers(list, src->data.get(), flags);
                // Vertices that are not copied are read back from the buffer.
                if (!keepData) {
                    list->bufferFlags |= ZU_BUFFER_DEVICE_ONLY;
                }
            }
            record = list;
        } else if (const ZUS_VERTEX_STREAMS* streams = zuGetEntryVertexStreams(&entry)) {
            auto* copy = out.copy(streams, sizeof *streams);
            // The four streams are copied as plain memory, count0 * count1 bytes each; no device
            // buffers are made for them.
            for (int s = 0; s < 4; ++s) {
                const ZUS_VERTEX_STREAM& stream = streams->stream[s];
                void* data = out.copy(stream.data.get(), size_t{stream.count0} * stream.count1);
                if (copy != nullptr) {
                    copy->stream[s].data.set(data);
                }
            }
            record = copy;
        }
        if (table != nullptr) {
            table[i].kind = entry.kind;
            table[i].record.set(record);
        }
    }
}

// Adds up run lengths to find how much data follows from them; a null table counts as 0.
size_t sumOf(const uint16_t* values, uint32_t count) {
    size_t total = 0;
    for (uint32_t i = 0; values != nullptr && i < count; ++i) {
        total += values[i];
    }
    return total;
}

// Copies one primitive record with its arrays and returns the copy, or null when sizing. An
// indexed list is recognised first, then the kind bits choose the layout. A null record or an
// unknown kind takes no space and gives null, while the caller still copies the kind.
void* copyPrimRecord(ZUS_OBJECT_LAYOUT& out, const ZUS_PRIM_LIST_ENTRY& entry) {
    const void* record = entry.record.get();
    if (record == nullptr) {
        return nullptr;
    }
    if (const ZUS_PRIM_LIST* src = zuGetEntryPrimList(&entry)) {
        auto* prim = out.copy(src, sizeof *src);
        uint16_t* lengths = out.copy(src->stripLengths.get(), 2 * size_t{src->stripCount});
        uint16_t* indices = out.copy(src->indices.get(), 2 * size_t{src->indexCount});
        if (prim != nullptr) {
            prim->stripLengths.set(lengths);
            prim->indices.set(indices);
            // Cleared for the same reason as in the vertex lists. The index buffer is then filled
            // from the copy's own indices, which are kept under all flags.
            prim->indexBuffer = 0;
            prim->bufferFlags = 0;
            makePrimBuffer(prim);
        }
        return prim;
    }
    if (entry.kind & (ZU_PRIM_KIND_RUNS_A | ZU_PRIM_KIND_RUNS_B)) {
        const auto* src = static_cast<const ZUS_PRIM_RUNS*>(record);
        auto* copy = out.copy(src, sizeof *src);
        uint16_t* runs = out.copy(src->runs.get(), 2 * size_t{src->runCount});
        // The runs say how many groups there are, each of unit 16-bit values: runs 3, 4 and 5 with
        // a unit of 2 need 12 * 2 * 2 = 48 bytes.
        uint16_t* data =
            out.copy(src->data.get(), sumOf(src->runs.get(), src->runCount) * src->unit * 2);
        if (copy != nullptr) {
            copy->runs.set(runs);
            copy->data.set(data);
        }
        return copy;
    }
    if (entry.kind & (ZU_PRIM_KIND_ARRAY_A | ZU_PRIM_KIND_ARRAY_B)) {
        const auto* src = static_cast<const ZUS_PRIM_ARRAY*>(record);
        auto* copy = out.copy(src, sizeof *src);
        uint16_t* data = out.copy(src->data.get(), size_t{src->count} * src->unit * 2);
        if (copy != nullptr) {
            copy->data.set(data);
        }
        return copy;
    }
    if (entry.kind & ZU_PRIM_KIND_ARRAY2) {
        const auto* src = static_cast<const ZUS_PRIM_ARRAY2*>(record);
        auto* copy = out.copy(src, sizeof *src);
        uint16_t* data = out.copy(src->data.get(), size_t{src->count} * src->unit * 2);
        // The second array has its own count but shares the unit of the first.
        uint16_t* data2 = out.copy(src->data2.get(), size_t{src->count2} * src->unit * 2);
        if (copy != nullptr) {
            copy->data.set(data);
            copy->data2.set(data2);
        }
        return copy;
    }
    return nullptr;
}

void buildPrimLists(ZUS_OBJECT_LAYOUT& out, ZUS_OBJECT* dest, const ZUS_OBJECT* source) {
    const int count = source->primListCount > 0 ? source->primListCount : 0;
    const ZUS_PRIM_LIST_ENTRY* entries = source->primLists.get();
    if (count == 0 || entries == nullptr) {
        return;
    }
    auto* table = out.take<ZUS_PRIM_LIST_ENTRY>(sizeof(ZUS_PRIM_LIST_ENTRY) * count);
    if (dest != nullptr) {
        dest->primLists.set(table);
    }
    for (int i = 0; i < count; ++i) {
        void* record = copyPrimRecord(out, entries[i]);
        if (table != nullptr) {
            table[i].kind = entries[i].kind;
            table[i].record.set(record);
        }
    }
}

// Buffers for an object used where it is: every list filled from its own data.
void buildInPlace(ZUS_OBJECT* object, uint32_t flags) {
    // New handles overwrite what the lists hold without releasing it, so an object that already
    // owns buffers must go through zuReleaseObjectBuffers first. Vertex streams and the unindexed
    // primitive kinds are passed over.
    ZUS_VERTEX_LIST_ENTRY* lists = object->vertexLists.get();
    for (int i = 0; lists != nullptr && i < object->vertexListCount; ++i) {
        if (ZUS_VERTEX_LIST* list = zuGetEntryVertexList(&lists[i])) {
            makeListBuffers(list, list->data.get(), flags);
        }
    }
    ZUS_PRIM_LIST_ENTRY* prims = object->primLists.get();
    for (int i = 0; prims != nullptr && i < object->primListCount; ++i) {
        if (ZUS_PRIM_LIST* prim = zuGetEntryPrimList(&prims[i])) {
            makePrimBuffer(prim);
        }
    }
}

// Matches the whole format word, so the caller must have masked the skin bits already.
int findCached(uint32_t format) {
    for (int i = 0; i < cacheCount; ++i) {
        if (cache[i].format == format) {
            return i;
        }
    }
    return -1;
}

// Which primitive declaration a list without its own is drawn with.
int primDeclarationFor(bool normals, bool colours, int sets) {
    // Indexed by the number of texture coordinate sets. Normals win over colours: normals with one
    // set give 6 whether or not there are colours, colours alone with two sets give 9, neither
    // with no set gives 2.
    static constexpr int kNormals[3] = {5, 6, 10}, kColours[3] = {3, 4, 9}, kPlain[3] = {2, 7, 8};
    if (sets < 0 || sets > 2) {
        return -1;
    }
    return normals ? kNormals[sets] : colours ? kColours[sets] : kPlain[sets];
}

// Works out from the four stream codes what primDeclarationFor needs. Unknown codes add nothing,
// and a later stream's set count replaces an earlier one. Codes 3, 8 and 0x20 in streams 0 to 2
// give normals, colours and one set, so declaration 6.
int streamsDeclaration(const ZUS_VERTEX_STREAMS* s) {
    bool normals = false, colours = false;
    int sets = 0;
    const uint32_t c0 = s->stream[0].code, c1 = s->stream[1].code, c2 = s->stream[2].code,
                   c3 = s->stream[3].code;
    if (c0 == 3 || c0 == 0x403 || c0 == 0x1003) {
        normals = true;
    }
    if (c1 == 2) {
        normals = true;
    } else if (c1 == 8) {
        colours = true;
    } else if (c1 == 0x20) {
        sets = 1;
    } else if (c1 == 0x60) {
        sets = 2;
    }
    if (c2 == 8) {
        colours = true;
    } else if (c2 == 0x20) {
        sets = 1;
    } else if (c2 == 0x40 || c2 == 0x60) {
        sets = 2;
    }
    // A code does not mean the same in every stream: 0x40 gives two sets in stream 2 but one here,
    // so the tests cannot be merged.
    if (c3 == 0x20 || c3 == 0x40) {
        sets = 1;
    } else if (c3 == 0x60) {
        sets = 2;
    }
    return primDeclarationFor(normals, colours, sets);
}

}  // namespace

// Returns the bytes used, or 0 for a null source and for an object built in place. The destination
// needs at least the size zuCalcObjectSize gives for the same flags. A null destination creates no
// device buffers for the lists, since those are made only once a copied list exists.
size_t zuBuildObject(ZUS_OBJECT* dest, ZUS_OBJECT* source, uint32_t flags) {
    if (source == nullptr) {
        return 0;
    }
    if (dest == source) {
        buildInPlace(source, flags);
        return 0;
    }
    ZUS_OBJECT_LAYOUT out{reinterpret_cast<uint8_t*>(dest), 0};
    out.copy(source, sizeof *source);
    if (dest != nullptr) {
        // Every reference of the header is set again below; none stays copied.
        dest->materials.set(nullptr);
        dest->vertexLists.set(nullptr);
        dest->primLists.set(nullptr);
        dest->nodes.set(nullptr);
        dest->subobjects.set(nullptr);
    }
    // The material copier reports its own size, so the position is moved on by hand afterwards. In
    // the sizing pass it gets null, not an offset from a null base.
    const size_t materials =
        zuCopyMaterialTable(dest != nullptr ? out.base + out.used : nullptr,
                            source->materials.get(), source->materialCount, flags);
    if (dest != nullptr && materials != 0) {
        dest->materials.set(reinterpret_cast<ZUS_MATERIAL_ENTRY*>(out.base + out.used));
    }
    out.used += materials;
    buildVertexLists(out, dest, source, flags);
    buildPrimLists(out, dest, source);

    // Rounds up to a multiple of 16: 100 becomes 112 and 112 stays. The offset counts from the
    // start of the block, so the nodes are aligned in memory only if the destination is.
    out.used = (out.used + 15) / 16 * 16;
    const int nodeCount = source->nodeCount > 0 ? source->nodeCount : 0;
    ZUS_NODE* nodes = out.copy(source->nodes.get(), sizeof(ZUS_NODE) * nodeCount);
    if (dest != nullptr) {
        dest->nodes.set(nodes);
    }
    const size_t subobjects = zuCopySubobjects(dest != nullptr ? out.base + out.used : nullptr,
                                               source->subobjects.get(), source->subobjectCount);
    // With nothing copied the reference keeps the null set above and does not point at the end of
    // the block.
    if (dest != nullptr && subobjects != 0) {
        dest->subobjects.set(reinterpret_cast<ZUS_SUBOBJECT*>(out.base + out.used));
    }
    out.used += subobjects;
    return out.used;
}

// The flags must be those of the later build: dropping unskinned vertex data, for one, changes the
// size.
size_t zuCalcObjectSize(ZUS_OBJECT* source, uint32_t flags) {
    return zuBuildObject(nullptr, source, flags);
}

// Gives back the buffers and declarations of the lists that own theirs. Handles and owned flags
// are cleared along the way, so a second call finds nothing to do. A device-only list loses its
// vertices with its buffer.
void zuReleaseObjectBuffers(ZUS_OBJECT* object) {
    if (object == nullptr) {
        return;
    }
    ZUS_VERTEX_LIST_ENTRY* lists = object->vertexLists.get();
    for (int i = 0; lists != nullptr && i < object->vertexListCount; ++i) {
        ZUS_VERTEX_LIST* list = zuGetEntryVertexList(&lists[i]);
        if (list == nullptr || !(list->bufferFlags & ZU_BUFFER_OWNED)) {
            continue;
        }
        if (IDirect3DVertexBuffer9* buffer = d3d9HandleVertexBuffer(list->vertexBuffer)) {
            buffer->Release();
        }
        if (IDirect3DVertexDeclaration9* declaration = d3d9HandleDeclaration(list->declaration)) {
            // A plain Release would leave the table's count too high, and the entry would never be
            // removed.
            zuReleaseVertexDeclaration(declaration);
        }
        list->vertexBuffer = 0;
        list->declaration = 0;
        list->bufferFlags &= ~(ZU_BUFFER_OWNED | ZU_BUFFER_BUILT);
    }
    ZUS_PRIM_LIST_ENTRY* prims = object->primLists.get();
    for (int i = 0; prims != nullptr && i < object->primListCount; ++i) {
        ZUS_PRIM_LIST* prim = zuGetEntryPrimList(&prims[i]);
        if (prim == nullptr || !(prim->bufferFlags & ZU_BUFFER_OWNED)) {
            continue;
        }
        if (IDirect3DIndexBuffer9* buffer = d3d9HandleIndexBuffer(prim->indexBuffer)) {
            buffer->Release();
        }
        prim->indexBuffer = 0;
        prim->bufferFlags &= ~(ZU_BUFFER_OWNED | ZU_BUFFER_BUILT);
    }
}

// Writes the elements and returns their number, end marker included. The order of the steps fixes
// the offsets, so it must match the vertex in memory. Position, float normal, diffuse and one
// float coordinate set lie at 0, 12, 24 and 28, 36 bytes in all, and the result is 5.
int zuMakeVertexElements(D3DVERTEXELEMENT9* elements, uint32_t format, int skinned) {
    int n = 0;
    WORD offset = 0;
    const auto add = [&](BYTE type, BYTE usage, BYTE index, WORD size) {
        elements[n++] = {0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
        offset = static_cast<WORD>(offset + size);
    };
    // Three floats, or one packed word when only the packed bit is set.
    const auto addVector = [&](uint32_t floatBit, uint32_t packedBit, BYTE usage) {
        // The float form wins when both bits are set.
        if (format & floatBit) {
            add(D3DDECLTYPE_FLOAT3, usage, 0, 12);
        } else if (format & packedBit) {
            add(D3DDECLTYPE_DEC3N, usage, 0, 4);
        }
    };
    add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
    // Without skinning the normal follows the position directly, with no gap left for weights or
    // indices.
    if (skinned && zuIsSkinnedFormat(format)) {
        if (format & ZU_VTX_WEIGHTS_PACKED) {
            add(D3DDECLTYPE_DEC3N, D3DDECLUSAGE_BLENDWEIGHT, 0, 4);
        } else {
            add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BLENDWEIGHT, 0, 12);
        }
        if (format & ZU_VTX_BLEND_INDICES) {
            add(D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES, 0, 4);
        }
    }
    addVector(ZU_VTX_NORMAL, ZU_VTX_NORMAL_PACKED, D3DDECLUSAGE_NORMAL);
    if (format & ZU_VTX_DIFFUSE) {
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
    }
    if (format & ZU_VTX_SPECULAR) {
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
    }
    const int sets = zuGetTexCoordSetCount(format);
    const bool half = (format & ZU_VTX_TEXTYPE_MASK) == ZU_VTX_TEXTYPE_HALF;
    for (int i = 0; i < sets; ++i) {
        add(half ? D3DDECLTYPE_FLOAT16_2 : D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD,
            static_cast<BYTE>(i), half ? 4 : 8);
    }
    addVector(ZU_VTX_TANGENT, ZU_VTX_TANGENT_PACKED, D3DDECLUSAGE_TANGENT);
    addVector(ZU_VTX_BINORMAL, ZU_VTX_BINORMAL_PACKED, D3DDECLUSAGE_BINORMAL);
    // Direct3D finds the end of the list by this marker, so the array needs room for it.
    elements[n++] = D3DDECL_END();
    return n;
}

// Hands out the shared declaration for a format, creating it on first use. The caller owns one
// reference and returns it through zuReleaseVertexDeclaration. Null means that the table is full
// or the creation failed.
IDirect3DVertexDeclaration9* zuGetVertexDeclaration(uint32_t format, int skinned) {
    if (!skinned) {
        format &= ~ZU_VTX_SKIN_BITS;
    }
    const int found = findCached(format);
    if (found >= 0) {
        // One device reference goes with each counted one, so every release can drop exactly one
        // of both.
        cache[found].declaration->AddRef();
        ++cache[found].references;
        return cache[found].declaration;
    }
    // Tested after the lookup, so a full table still serves the formats it already has.
    if (cacheCount >= ZU_DECLARATION_CACHE_SIZE) {
        if (!loggedFullCache) {
            loggedFullCache = true;
            std::fprintf(stderr, "zuGetVertexDeclaration: %d declarations in use; 0x%X refused\n",
                         cacheCount, format);
        }
        return nullptr;
    }
    IDirect3DDevice9* device = zuGetDevice();
    D3DVERTEXELEMENT9 elements[ZU_VERTEX_ELEMENT_MAX];
    zuMakeVertexElements(elements, format, skinned);
    IDirect3DVertexDeclaration9* declaration = nullptr;
    // A failure leaves the table as it was, and the next request for the format tries again.
    if (device == nullptr || device->CreateVertexDeclaration(elements, &declaration) < 0 ||
        declaration == nullptr) {
        return nullptr;
    }
    // The reference that came with the creation becomes the first counted one, so no AddRef is
    // needed.
    cache[cacheCount++] = {format, declaration, 1};
    return declaration;
}

// Null for a missing entry or one that is not a plain vertex list. A declaration returned here is
// a new reference that the caller must release.
IDirect3DVertexDeclaration9* zuGetVertexListDeclaration(const ZUS_VERTEX_LIST_ENTRY* entry,
                                                        int skinned) {
    const ZUS_VERTEX_LIST* list = entry != nullptr ? zuGetEntryVertexList(entry) : nullptr;
    return list != nullptr ? zuGetVertexDeclaration(list->format, skinned) : nullptr;
}

// Returns the references the table still counts. A declaration the table does not know is simply
// released, and the result is then the object's own count.
int zuReleaseVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    if (declaration == nullptr) {
        return 0;
    }
    int found = -1;
    for (int i = 0; i < cacheCount; ++i) {
        if (cache[i].declaration == declaration) {
            found = i;
        }
    }
    if (found < 0) {
        return static_cast<int>(declaration->Release());
    }
    const int remaining = --cache[found].references;
    if (remaining == 0) {
        // The last entry fills the gap: removing slot 1 of 4 moves slot 3 there and leaves 3 in
        // use. If the entry is itself the last, it is copied onto itself.
        cache[found] = cache[--cacheCount];
        // A new declaration may come to lie where this one was.
        if (currentDeclaration == declaration) {
            currentDeclaration = nullptr;
        }
    }
    declaration->Release();
    return remaining;
}

int zuGetVertexDeclarationCount() { return cacheCount; }

// Without a device nothing is remembered, so the same declaration is sent once there is one.
void zuSetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    IDirect3DDevice9* device = zuGetDevice();
    if (device == nullptr || declaration == currentDeclaration) {
        return;
    }
    device->SetVertexDeclaration(declaration);
    currentDeclaration = declaration;
}

// Needed after the device's declaration was changed by other means; otherwise the next set could
// be skipped as already current.
void zuResetVertexDeclarationCache() { currentDeclaration = nullptr; }

// Prefers the list's own declaration and leaves the shaders alone in that case. Otherwise it picks
// one of the primitive declarations from the list's format or the stream codes.
void zuSetVertexListDeclaration(const ZUS_VERTEX_LIST_ENTRY* entry) {
    if (entry == nullptr) {
        return;
    }
    int index = -1;
    if (const ZUS_VERTEX_LIST* list = zuGetEntryVertexList(entry)) {
        // Borrowed from the list: no reference is taken, so there is none to release here.
        if (IDirect3DVertexDeclaration9* own = d3d9HandleDeclaration(list->declaration)) {
            zuSetVertexDeclaration(own);
            return;
        }
        const int sets =
            static_cast<int>((list->format & ZU_VTX_TEXSET_MASK) >> ZU_VTX_TEXSET_SHIFT);
        index = primDeclarationFor((list->format & ZU_VTX_NORMAL) != 0,
                                   (list->format & ZU_VTX_DIFFUSE) != 0, sets);
    } else if (const ZUS_VERTEX_STREAMS* streams = zuGetEntryVertexStreams(entry)) {
        index = streamsDeclaration(streams);
    }
    // A format with more than two coordinate sets, or an entry of another kind, leaves the device
    // state as it is.
    if (index < 0) {
        return;
    }
    zuSetPrimVertexDeclaration(index);
    if (IDirect3DDevice9* device = zuGetDevice()) {
        // With both shaders unset, Direct3D 9 draws through the fixed-function pipeline.
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
    }
}
