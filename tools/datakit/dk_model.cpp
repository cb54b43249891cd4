// Chunk files, model objects, motions and texture-list descriptions, laid
// out from the format tables (offsets written as numbers on purpose: the
// writer does not share the reader's records).
#include "tools/datakit/dk_model.h"

#include <cstring>
#include <map>
#include <utility>

namespace {

// Lays out models, motions and texture lists as relocatable blocks and packs blocks into a chunk
// file. A DkBlock only grows; its offsets count from its own start, and it remembers which fields
// are pointers. dkBuildModel, dkBuildMotion and dkBuildTexListDesc reserve a fixed head first,
// then append tables and point the head at them, while the ready-made models only fill the
// descriptions that dkBuildModel takes. dkWriteChunkFile comes last: it rebases the remembered
// fields from block offsets to file offsets and lists them for relocation. Fields that are not set
// stay zero, which serves as null.
size_t alignUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

void putFloats(DkBlock& b, size_t at, const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        b.putFloat(at + 4 * i, values[i]);
    }
}

DkBytes words(std::initializer_list<uint32_t> list) {
    DkBytes out;
    size_t at = 0;
    for (uint32_t w : list) {
        dkPut32(out, at, w);
        at += 4;
    }
    return out;
}

// The padding is not counted anywhere, as callers store the number of values themselves: three
// values take 6 bytes and are padded to 8. An empty list stays empty, so pointTo leaves its field
// null.
DkBytes halves(const std::vector<uint16_t>& values) {
    DkBytes out;
    for (size_t i = 0; i < values.size(); ++i) {
        dkPut16(out, 2 * i, values[i]);
    }
    out.resize(alignUp(out.size(), 4), 0);
    return out;
}

// Appends data and points the field at it; nothing (a null field) for none.
void pointTo(DkBlock& b, size_t field, const DkBytes& data, size_t align = 4) {
    // A null field must also stay out of the pointer list: a listed field holding 0 would be
    // rebased to the start of the chunk's data and no longer read as null.
    if (!data.empty()) {
        b.pointer(field, b.append(data, align));
    }
}

}  // namespace

// Returns an offset rather than an address, because the resize may move the bytes; earlier offsets
// stay valid. With 88 bytes used, a request aligned to 16 starts at 96. The gap and the new bytes
// are zero, and the builders rely on that for the fields they skip.
size_t DkBlock::alloc(size_t size, size_t align) {
    const size_t at = alignUp(bytes_.size(), align);
    bytes_.resize(at + size, 0);
    return at;
}

size_t DkBlock::append(const DkBytes& data, size_t align) {
    const size_t at = alloc(data.size(), align);
    // An empty vector may return a null data(), which memcpy must not be given even for zero
    // bytes.
    if (!data.empty()) {
        std::memcpy(bytes_.data() + at, data.data(), data.size());
    }
    return at;
}

// The target is an offset in this block. Call it once for a field: a second call would list the
// field twice, and dkWriteChunkFile would add the chunk's base to it twice.
void DkBlock::pointer(size_t at, size_t target) {
    put32(at, static_cast<uint32_t>(target));
    pointers_.push_back(at);
}

void DkBlock::putFloat(size_t at, float value) { put32(at, dkFloatBits(value)); }

// The file is a 32-byte header, the chunks, an optional end chunk and the relocation table.
// Offsets inside the chunks and in the relocation words count from byte 32 (kArea), while the
// header's own offsets at 12 and 20 count from the start of the file.
DkBytes dkWriteChunkFile(const std::vector<DkChunk>& chunks, const DkChunkOptions& options) {
    constexpr size_t kArea = 32;
    DkBytes out(kArea, 0);
    std::vector<uint32_t> relocations;
    size_t at = kArea;
    uint32_t count = 0;
    for (const DkChunk& chunk : chunks) {
        // Head (identifier, size, data offset), padding, then the data.
        const size_t data = at + 16;
        // Chunks start and end on multiples of 16, so an alignment of up to 16 inside a block
        // still holds in the file.
        const size_t end = alignUp(data + chunk.data.bytes().size(), 16);
        out.resize(end, 0);
        dkPutText(out, at, chunk.id.substr(0, 4));
        // The size leaves out the identifier and the size word itself but includes the padding.
        // For 20 data bytes in the first chunk, at is 32, data 48 and end 80, so the size is 40
        // and the data offset below is 16.
        dkPut32(out, at + 4, static_cast<uint32_t>(end - at - 8));
        dkPut32(out, at + 8, static_cast<uint32_t>(data - kArea));
        if (!chunk.data.bytes().empty()) {
            std::memcpy(out.data() + data, chunk.data.bytes().data(), chunk.data.bytes().size());
        }
        for (size_t field : chunk.data.pointers()) {
            // Reads back the block offset and adds the chunk's base: in the first chunk, 88
            // becomes 16 + 88 = 104. The top byte is widened to unsigned before the shift, since a
            // byte of 128 or more shifted by 24 does not fit a signed int.
            const uint32_t target =
                static_cast<uint32_t>(data - kArea) +
                (out[data + field] | out[data + field + 1] << 8 | out[data + field + 2] << 16 |
                 uint32_t(out[data + field + 3]) << 24);
            dkPut32(out, data + field, target);
            // The flags share the word with the field's offset, so a pointer field must lie on a
            // multiple of 4 to leave the two low bits free. Field 20 of the first chunk is listed
            // as 36.
            relocations.push_back(static_cast<uint32_t>(data + field - kArea) |
                                  (options.relocationFlags & 3));
        }
        at = end;
        ++count;
    }
    if (options.end) {
        // The end chunk is only an identifier and a zero size, without a data offset or padding,
        // yet it counts as a chunk.
        out.resize(at + 8, 0);
        dkPutText(out, at, "QEND");
        at += 8;
        ++count;
    }
    // Extra entries are taken as they are, with no rebasing and no flags, and follow the computed
    // ones.
    for (uint32_t extra : options.extraRelocations) {
        relocations.push_back(extra);
    }
    const size_t table = alignUp(at, 16);
    out.resize(table + 16 + 4 * relocations.size(), 0);
    // A raw count replaces only the stored number; the table itself is still written in full.
    dkPut32(out, table + 8,
            options.rawRelocationCount.value_or(static_cast<uint32_t>(relocations.size())));
    for (size_t i = 0; i < relocations.size(); ++i) {
        dkPut32(out, table + 16 + 4 * i, relocations[i]);
    }
    // The header is filled in at the end because the chunk count and the table's position are
    // known only now.
    dkPut32(out, 8, options.rawChunkCount.value_or(count));
    dkPut32(out, 12, static_cast<uint32_t>(kArea));
    dkPut32(out, 20, static_cast<uint32_t>(table));
    return out;
}

// ---- model objects ----

void dkLinkNodes(std::vector<DkNode>& nodes) {
    // Holds the most recently linked child of each node, so a new child is attached in one step
    // and siblings keep index order. Parents -1, 0, 0, 1 give node 0 child 1, node 1 sibling 2 and
    // node 1 child 3.
    std::vector<int> last(nodes.size(), -1);
    // Old links are cleared first, so the function can be run again after parents change.
    for (DkNode& n : nodes) {
        n.child = n.sibling = -1;
    }
    for (size_t i = 1; i < nodes.size(); ++i) {
        const int p = nodes[i].parent;
        // A node whose parent is out of range joins no list. Node 0 is not looked at, as the loop
        // starts at 1.
        if (p < 0 || static_cast<size_t>(p) >= nodes.size()) {
            continue;
        }
        if (last[p] < 0) {
            nodes[p].child = static_cast<int16_t>(i);
        } else {
            nodes[last[p]].sibling = static_cast<int16_t>(i);
        }
        last[p] = static_cast<int>(i);
    }
}

namespace {

// Header 88 bytes: centre, radius, then (count, table) pairs at 16, 24, 32,
// the node count at 40 and nodes at 48, subobjects at 56/60, flags at 68.
void buildMaterials(DkBlock& b, const DkModel& m) {
    if (m.materials.empty()) {
        return;
    }
    // The entries are a kind word and a record pointer. They are reserved together so that they
    // stay contiguous while the records grow behind them.
    const size_t table = b.alloc(8 * m.materials.size());
    b.pointer(20, table);
    // Maps from a colour or logic index to the offset of its written record, so materials that
    // name the same index share one record.
    std::map<int, size_t> colors, logics;
    for (size_t i = 0; i < m.materials.size(); ++i) {
        const DkMaterial& mat = m.materials[i];
        b.put32(table + 8 * i, mat.kind);
        // Without this bit the entry is just its kind word and a null pointer.
        if (!(mat.kind & 0x10000000)) {
            continue;
        }
        // The second bit adds one word at 28 for the user profile; the shorter record ends right
        // after the maps pointer at 24.
        const size_t rec = b.alloc((mat.kind & 0x20000000) ? 32 : 28);
        b.pointer(table + 8 * i + 4, rec);
        b.put32(rec, mat.flags);
        b.put32(rec + 4, mat.userValue);
        // An index outside the list, such as -1, leaves the pointer null instead of failing.
        if (mat.color >= 0 && static_cast<size_t>(mat.color) < m.colors.size()) {
            if (!colors.count(mat.color)) {
                const DkColor& c = m.colors[mat.color];
                const size_t at = b.alloc(76);
                b.put32(at, c.flags);
                putFloats(b, at + 4, c.ambient.data(), 4);
                putFloats(b, at + 20, c.diffuse.data(), 4);
                putFloats(b, at + 36, c.specular.data(), 4);
                putFloats(b, at + 52, c.emission.data(), 4);
                b.putFloat(at + 68, c.shininess);
                b.putFloat(at + 72, c.specularLevel);
                colors[mat.color] = at;
            }
            b.pointer(rec + 8, colors[mat.color]);
        }
        if (mat.logic >= 0 && static_cast<size_t>(mat.logic) < m.logics.size()) {
            if (!logics.count(mat.logic)) {
                const DkLogic& g = m.logics[mat.logic];
                const size_t at = b.alloc(28);
                b.put32(at, g.flags);
                b.put16(at + 4, g.sourceBlend);
                b.put16(at + 6, g.destBlend);
                b.put16(at + 8, g.alphaSourceBlend);
                b.put16(at + 10, g.alphaDestBlend);
                b.put32(at + 12, g.blendFactor);
                b.put16(at + 16, g.blendOp);
                b.put16(at + 20, g.alphaFunc);
                b.put16(at + 22, g.depthFunc);
                b.bytes()[at + 24] = g.alphaRef;
                logics[mat.logic] = at;
            }
            b.pointer(rec + 12, logics[mat.logic]);
        }
        b.put32(rec + 16, mat.mapKinds);
        b.put32(rec + 20, static_cast<uint32_t>(mat.maps.size()));
        if (mat.kind & 0x20000000) {
            b.put32(rec + 28, mat.userProfile);
        }
        if (mat.maps.empty()) {
            continue;
        }
        // All map records are reserved before any filter, mip or texture entry, because the reader
        // steps through them 64 bytes at a time from a single pointer.
        const size_t maps = b.alloc(64 * mat.maps.size());
        b.pointer(rec + 24, maps);
        for (size_t k = 0; k < mat.maps.size(); ++k) {
            const DkTexMap& t = mat.maps[k];
            const size_t at = maps + 64 * k;
            b.put32(at, t.flags);
            b.put32(at + 4, static_cast<uint32_t>(t.texture));
            b.put32(at + 8, static_cast<uint32_t>(t.texCoordSet));
            b.putFloat(at + 12, t.level);
            b.putFloat(at + 16, t.offsetU);
            b.putFloat(at + 20, t.offsetV);
            b.putFloat(at + 24, t.scaleU);
            b.putFloat(at + 28, t.scaleV);
            b.put16(at + 32, t.addressU);
            b.put16(at + 34, t.addressV);
            b.put32(at + 36, t.borderColor);
            // The optional parts are separate small records; one that is absent leaves its pointer
            // null.
            if (t.filter) {
                const size_t f = b.alloc(8);
                for (int q = 0; q < 4; ++q) {
                    b.put16(f + 2 * q, (*t.filter)[q]);
                }
                b.pointer(at + 40, f);
            }
            if (t.mip) {
                const size_t f = b.alloc(8);
                b.put32(f, t.mip->first);
                b.putFloat(f + 4, t.mip->second);
                b.pointer(at + 44, f);
            }
            if (t.textureEntry) {
                DkBytes entry = *t.textureEntry;
                // Brings the entry to a fixed 96 bytes: a shorter one is padded with zeros, a
                // longer one is cut.
                entry.resize(96, 0);
                b.pointer(at + 48, b.append(entry));
            }
        }
    }
}

// The kind word selects the record's layout: bit 0 for one interleaved array with a node palette,
// otherwise any bit of 0xFF0000 for four separate streams. Any other kind gets a table entry with
// a null pointer.
void buildVertexLists(DkBlock& b, const DkModel& m) {
    if (m.vertexLists.empty()) {
        return;
    }
    const size_t table = b.alloc(8 * m.vertexLists.size());
    b.pointer(28, table);
    for (size_t i = 0; i < m.vertexLists.size(); ++i) {
        const DkVertexList& v = m.vertexLists[i];
        b.put32(table + 8 * i, v.kind);
        if (v.kind & 0x1) {
            // Format, stride at 8, count at 12, data at 16, palette at 20/24.
            const size_t rec = b.alloc(48);
            b.pointer(table + 8 * i + 4, rec);
            b.put32(rec, v.format);
            b.put32(rec + 8, v.stride);
            // The argument of value_or is computed even when a raw count is set, so the test
            // against a zero stride is needed in both cases. A partial vertex at the end is not
            // counted: 100 bytes at stride 32 give 3.
            b.put32(rec + 12, v.rawCount.value_or(
                                  v.stride ? static_cast<uint32_t>(v.data.size() / v.stride) : 0));
            pointTo(b, rec + 16, v.data);
            b.put32(rec + 20, static_cast<uint32_t>(v.palette.size()));
            DkBytes palette;
            for (size_t k = 0; k < v.palette.size(); ++k) {
                dkPut32(palette, 4 * k, static_cast<uint32_t>(v.palette[k]));
            }
            pointTo(b, rec + 24, palette);
        } else if (v.kind & 0xFF0000) {
            const size_t rec = b.alloc(64);
            b.pointer(table + 8 * i + 4, rec);
            // All four stream slots are written; one without data keeps its code and counts beside
            // a null pointer.
            for (int s = 0; s < 4; ++s) {
                const DkVertexStream& st = v.streams[s];
                b.put32(rec + 16 * s, st.code);
                b.put32(rec + 16 * s + 4, st.count0);
                b.put32(rec + 16 * s + 8, st.count1);
                pointTo(b, rec + 16 * s + 12, st.data);
            }
        }
    }
}

// The tests on the kind run in order and the first match picks one of four layouts. The kind is
// stored twice, in the table entry and at the start of the record, and the two must agree.
void buildPrimLists(DkBlock& b, const DkModel& m) {
    if (m.primLists.empty()) {
        return;
    }
    const size_t table = b.alloc(8 * m.primLists.size());
    b.pointer(36, table);
    for (size_t i = 0; i < m.primLists.size(); ++i) {
        const DkPrimList& p = m.primLists[i];
        b.put32(table + 8 * i, p.kind);
        if (p.kind & 0x1) {
            // Kind, index count, strip count, strips, indices, buffer, flags.
            const size_t rec = b.alloc(32);
            b.pointer(table + 8 * i + 4, rec);
            b.put32(rec, p.kind);
            // As with the strip count below, the raw value changes only the number stored, not the
            // index data, so the two can be made to differ.
            b.put32(rec + 4, p.rawIndexCount.value_or(static_cast<uint32_t>(p.indices.size())));
            b.put32(rec + 8, p.rawStripCount.value_or(static_cast<uint32_t>(p.strips.size())));
            pointTo(b, rec + 12, halves(p.strips));
            pointTo(b, rec + 16, halves(p.indices));
        } else if (p.kind & 0x30000) {
            // Kind, unit, run count, runs, data.
            const size_t rec = b.alloc(20);
            b.pointer(table + 8 * i + 4, rec);
            b.put32(rec, p.kind);
            b.put32(rec + 4, p.unit);
            b.put32(rec + 8, static_cast<uint32_t>(p.runs.size()));
            pointTo(b, rec + 12, halves(p.runs));
            pointTo(b, rec + 16, halves(p.indices));
        } else if (p.kind & 0xC0000) {
            // Kind, unit, count, data.
            const size_t rec = b.alloc(16);
            b.pointer(table + 8 * i + 4, rec);
            b.put32(rec, p.kind);
            b.put32(rec + 4, p.unit);
            // The count is in units, not in 16-bit values: 12 values with a unit of 4 give 3. A
            // unit of 0 gives 0 rather than a division by zero.
            b.put32(rec + 8, p.unit ? static_cast<uint32_t>(p.indices.size() / p.unit) : 0);
            pointTo(b, rec + 12, halves(p.indices));
        } else if (p.kind & 0x100000) {
            // Kind, unit, count, data, count 2, data 2.
            const size_t rec = b.alloc(24);
            b.pointer(table + 8 * i + 4, rec);
            b.put32(rec, p.kind);
            b.put32(rec + 4, p.unit);
            b.put32(rec + 8, p.unit ? static_cast<uint32_t>(p.indices.size() / p.unit) : 0);
            pointTo(b, rec + 12, halves(p.indices));
            b.put32(rec + 16, p.count2);
            pointTo(b, rec + 20, halves(p.data2));
        }
    }
}

void buildNodes(DkBlock& b, const DkModel& m) {
    // Written before the test for an empty list, so a raw node count can be stored beside a null
    // node table.
    b.put32(40,
            static_cast<uint32_t>(m.rawNodeCount.value_or(static_cast<int32_t>(m.nodes.size()))));
    if (m.nodes.empty()) {
        return;
    }
    // 144 bytes a node: flags, four 16-bit links, translation at 12, angles
    // at 24, scale at 36, inverse bind at 48, bounds at 112, 124, 132.
    const size_t nodes = b.alloc(144 * m.nodes.size(), 16);
    b.pointer(48, nodes);
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        const DkNode& n = m.nodes[i];
        const size_t at = nodes + 144 * i;
        b.put32(at, n.flags);
        // The links are signed indices stored in 16 bits, so -1 for none becomes 0xFFFF.
        b.put16(at + 4, static_cast<uint16_t>(n.palette));
        b.put16(at + 6, static_cast<uint16_t>(n.parent));
        b.put16(at + 8, static_cast<uint16_t>(n.child));
        b.put16(at + 10, static_cast<uint16_t>(n.sibling));
        putFloats(b, at + 12, n.translation.data(), 3);
        for (int k = 0; k < 3; ++k) {
            // The angles are integers and are stored as such, unlike the floats of the translation
            // and scale around them.
            b.put32(at + 24 + 4 * k, static_cast<uint32_t>(n.rotation[k]));
        }
        putFloats(b, at + 36, n.scale.data(), 3);
        putFloats(b, at + 48, n.inverseBind.data(), 16);
        putFloats(b, at + 112, n.boundCenter.data(), 3);
        b.putFloat(at + 124, n.boundRadius);
        // The radius ends at 128, so the word there stays zero; the extents fill the record up to
        // its 144 bytes.
        putFloats(b, at + 132, n.boundExtents.data(), 3);
    }
}

// A table entry is five words: type, mesh count, mesh pointer, extra count and extra pointer. An
// empty mesh or extra list leaves a zero count and a null pointer.
void buildSubobjects(DkBlock& b, const DkModel& m) {
    if (m.subobjects.empty()) {
        return;
    }
    const size_t table = b.alloc(20 * m.subobjects.size());
    b.pointer(60, table);
    for (size_t i = 0; i < m.subobjects.size(); ++i) {
        const DkSubobject& s = m.subobjects[i];
        const size_t at = table + 20 * i;
        b.put32(at, s.type);
        b.put32(at + 4, static_cast<uint32_t>(s.meshes.size()));
        b.put32(at + 12, static_cast<uint32_t>(s.extra.size()));
        if (!s.meshes.empty()) {
            // Ten words a mesh: node, palette, material, vertex list and
            // primitive list at words 4-8.
            const size_t meshes = b.alloc(40 * s.meshes.size());
            b.pointer(at + 8, meshes);
            for (size_t k = 0; k < s.meshes.size(); ++k) {
                const DkMesh& mesh = s.meshes[k];
                const size_t w = meshes + 40 * k;
                b.put32(w + 16, static_cast<uint32_t>(mesh.node));
                b.put32(w + 20, static_cast<uint32_t>(mesh.palette));
                b.put32(w + 24, static_cast<uint32_t>(mesh.material));
                b.put32(w + 28, static_cast<uint32_t>(mesh.vertexList));
                b.put32(w + 32, static_cast<uint32_t>(mesh.primList));
            }
        }
        DkBytes extra;
        for (size_t k = 0; k < s.extra.size(); ++k) {
            dkPut32(extra, 4 * k, s.extra[k]);
        }
        pointTo(b, at + 16, extra);
    }
}

}  // namespace

DkBlock dkBuildModel(const DkModel& m) {
    DkBlock b;
    // Must be the block's first allocation, since the build functions write to fixed header
    // offsets counted from 0.
    b.alloc(88, 16);
    putFloats(b, 0, m.center.data(), 3);
    b.putFloat(12, m.radius);
    // The counts are set here and the table pointer in the word after each is set by its build
    // function. The nodes differ: buildNodes writes both their count and their pointer.
    b.put32(16, static_cast<uint32_t>(m.materials.size()));
    b.put32(24, static_cast<uint32_t>(m.vertexLists.size()));
    b.put32(32, static_cast<uint32_t>(m.primLists.size()));
    b.put32(56, static_cast<uint32_t>(m.subobjects.size()));
    b.put32(68, m.flags);
    buildMaterials(b, m);
    buildVertexLists(b, m);
    buildPrimLists(b, m);
    buildNodes(b, m);
    buildSubobjects(b, m);
    return b;
}

// ---- ready-made models ----

namespace {

void putVertexFloats(DkBytes& out, size_t at, std::initializer_list<float> values) {
    for (float v : values) {
        dkPut32(out, at, dkFloatBits(v));
        at += 4;
    }
}

}  // namespace

// Black ambient and diffuse take away what lights would add through them, and full emission stands
// in for it. The specular part keeps DkColor's default.
DkColor dkUnlitColour() {
    DkColor colour;
    colour.ambient = {0, 0, 0, 1};
    colour.diffuse = {0, 0, 0, 1};
    colour.emission = {1, 1, 1, 1};
    return colour;
}

DkVertexList dkQuadVertices(float cx, float cy) {
    // Position, float normal, one set of two floats: 32 bytes.
    DkVertexList v;
    v.format = 0x10003;
    v.stride = 32;
    // The corners run row by row rather than around the edge, so indices 0, 1, 2, 3 form the
    // square as one triangle strip.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        // The v coordinate runs against y: the corner at (-1, 1) gets (0, 0) and the one at (-1,
        // -1) gets (0, 1). The eight floats fill the stride of 32.
        putVertexFloats(v.data, 32 * i,
                        {cx + corners[i][0], cy + corners[i][1], 0.0f, 0.0f, 0.0f, 1.0f,
                         (corners[i][0] + 1) / 2, (1 - corners[i][1]) / 2});
    }
    return v;
}

DkModel dkQuadModel() {
    DkModel m;
    // The corners lie about 1.414 from the centre, so 1.5 encloses the square.
    m.radius = 1.5f;
    m.colors.push_back(DkColor{});
    m.logics.push_back(DkLogic{});
    DkMaterial mat;
    mat.mapKinds = 0x1;
    mat.maps.push_back(DkTexMap{});
    m.materials.push_back(mat);
    m.vertexLists.push_back(dkQuadVertices(0.0f, 0.0f));
    DkPrimList p;
    // One strip of four indices; the strip lengths must add up to the number of indices.
    p.strips = {4};
    p.indices = {0, 1, 2, 3};
    m.primLists.push_back(p);
    DkNode root;
    root.palette = 0;
    root.boundRadius = 1.5f;
    m.nodes.push_back(root);
    DkSubobject s;
    s.meshes.push_back(DkMesh{0, 0, 0, 0, 0});
    m.subobjects.push_back(s);
    return m;
}

// Builds a chain of nodes one unit apart in x, each carrying its own ribbon of quads one unit
// long. quads must be at least 1, because the vertex positions divide by it.
DkModel dkSkinnedModel(int nodeCount, int quads) {
    DkModel m;
    m.radius = static_cast<float>(nodeCount);
    m.colors.push_back(DkColor{});
    m.logics.push_back(DkLogic{});
    m.materials.push_back(DkMaterial{});
    for (int i = 0; i < nodeCount; ++i) {
        DkNode n;
        n.palette = static_cast<int16_t>(i);
        // The first node gets parent -1 and becomes the root; the others hang on the node before
        // them.
        n.parent = static_cast<int16_t>(i - 1);
        n.translation = {i == 0 ? 0.0f : 1.0f, 0.0f, 0.0f};
        // Node i rests at x = i, the sum of the unit steps above it, so its inverse bind moves x
        // back by i.
        n.inverseBind[12] = -static_cast<float>(i);
        n.boundRadius = 1.0f;
        m.nodes.push_back(n);
    }
    dkLinkNodes(m.nodes);
    // Position, three weights, four indices, float normal, one coordinate
    // set: 48 bytes.
    DkVertexList v;
    v.format = 0x17403;
    v.stride = 48;
    DkPrimList p;
    // A strip of quads has one more column of vertices than it has quads, with two vertices a
    // column: 2 quads need 6.
    const int perNode = 2 * (quads + 1);
    for (int i = 0; i < nodeCount; ++i) {
        v.palette.push_back(i);
    }
    for (int i = 0; i < nodeCount; ++i) {
        for (int k = 0; k <= quads; ++k) {
            for (int side = 0; side < 2; ++side) {
                // The start is taken before anything is added, as the writes below lengthen the
                // data. The parts are 24 bytes of position and weights, 4 of indices and 20 of
                // normal and coordinates, 48 in all.
                const size_t at = v.data.size();
                putVertexFloats(v.data, at,
                                {static_cast<float>(i) + static_cast<float>(k) / quads,
                                 side ? 0.5f : -0.5f, 0.0f, 1.0f, 0.0f, 0.0f});
                // The word holds four one-byte palette indices. Only the first is set, matching
                // the weight of 1 on it, so i must fit in a byte.
                dkPut32(v.data, at + 24, static_cast<uint32_t>(i));
                putVertexFloats(
                    v.data, at + 28,
                    {0.0f, 0.0f, 1.0f, static_cast<float>(k) / quads, static_cast<float>(side)});
            }
        }
    }
    for (int i = 0; i < nodeCount; ++i) {
        p.strips.push_back(static_cast<uint16_t>(perNode));
        // Neighbouring ribbons share no vertices, as theirs follow different nodes. With 6
        // vertices a node, node 1's strip uses 6 to 11. The indices are 16-bit, which limits
        // nodeCount * perNode to 65536.
        for (int k = 0; k < perNode; ++k) {
            p.indices.push_back(static_cast<uint16_t>(i * perNode + k));
        }
    }
    m.vertexLists.push_back(v);
    m.primLists.push_back(p);
    DkSubobject s;
    s.meshes.push_back(DkMesh{0, -1, 0, 0, 0});
    m.subobjects.push_back(s);
    return m;
}

// Fills only nodes, so dkBuildModel writes zero counts and null tables for everything else.
DkModel dkChainModel(bool twoJoints) {
    DkModel m;
    DkNode root;
    m.nodes.push_back(root);
    DkNode start;
    start.parent = 0;
    start.flags = twoJoints ? 0x8000 : 0x4000;
    start.palette = 1;
    start.boundExtents = {1.0f, 0.1f, 0.1f};
    m.nodes.push_back(start);
    if (twoJoints) {
        DkNode middle;
        middle.parent = 1;
        middle.flags = 0x10000;
        middle.palette = 2;
        middle.boundExtents = {1.0f, 0.1f, 0.1f};
        m.nodes.push_back(middle);
    }
    DkNode end;
    // The end node hangs on whichever node was added last: node 1 with one joint, node 2 with two.
    // Its palette number is its own index, 2 or 3, because the size is read before it is added.
    end.parent = static_cast<int16_t>(m.nodes.size() - 1);
    end.flags = 0x2000;
    end.palette = static_cast<int16_t>(m.nodes.size());
    end.translation = {2.0f, 0.0f, 0.0f};
    m.nodes.push_back(end);
    dkLinkNodes(m.nodes);
    return m;
}

// ---- motions ----

DkChannel dkEverywhereChannel(uint32_t flags, uint32_t keyWord, std::vector<DkBytes> keys,
                              int32_t target) {
    DkChannel c;
    c.flags = flags;
    c.keyWord = keyWord;
    c.target = target;
    // The time window and the range are both made so wide that ordinary motion times fall well
    // inside them.
    c.timeStart = -100000.0f;
    c.timeEnd = 100000.0f;
    c.rangeStart = -100000.0f;
    c.rangeEnd = 100000.0f;
    c.keys = std::move(keys);
    return c;
}

DkBlock dkBuildMotion(const DkMotion& motion) {
    DkBlock b;
    // Flags, start, end, channel count, channels.
    b.alloc(20, 16);
    b.put32(0, motion.flags);
    b.putFloat(4, motion.start);
    b.putFloat(8, motion.end);
    b.put32(12, static_cast<uint32_t>(motion.channels.size()));
    // Without channels the block is only its 20-byte head, with a null channel pointer.
    if (motion.channels.empty()) {
        return b;
    }
    const size_t table = b.alloc(40 * motion.channels.size());
    b.pointer(16, table);
    for (size_t i = 0; i < motion.channels.size(); ++i) {
        const DkChannel& c = motion.channels[i];
        const size_t at = table + 40 * i;
        b.put32(at, c.flags);
        b.put32(at + 4, c.keyWord);
        b.put32(at + 8, static_cast<uint32_t>(c.target));
        b.putFloat(at + 12, c.timeStart);
        b.putFloat(at + 16, c.timeEnd);
        b.putFloat(at + 20, c.rangeStart);
        b.putFloat(at + 24, c.rangeEnd);
        b.put32(at + 28, c.rawKeyCount.value_or(static_cast<uint32_t>(c.keys.size())));
        DkBytes keys;
        // Keys are joined without gaps and no size of a single key is stored here, so the keys of
        // one channel must share a layout and come in the order they are to be read.
        for (const DkBytes& k : c.keys) {
            keys.insert(keys.end(), k.begin(), k.end());
        }
        keys.resize(alignUp(keys.size(), 4), 0);
        // The word at 32, between the key count and this pointer, is not written and stays zero.
        pointTo(b, at + 36, keys);
    }
    return b;
}

DkBytes dkKeyFloat(float time, float value) {
    return words({dkFloatBits(time), dkFloatBits(value)});
}
DkBytes dkKeyFloat2(float time, float u, float v) {
    return words({dkFloatBits(time), dkFloatBits(u), dkFloatBits(v)});
}
DkBytes dkKeyFloat3(float time, float x, float y, float z) {
    return words({dkFloatBits(time), dkFloatBits(x), dkFloatBits(y), dkFloatBits(z)});
}
// The time is still a float here; only the value is an integer, with negative values kept in two's
// complement.
DkBytes dkKeyInt(float time, int32_t value) {
    return words({dkFloatBits(time), static_cast<uint32_t>(value)});
}
DkBytes dkKeyInt3(float time, int32_t x, int32_t y, int32_t z) {
    return words({dkFloatBits(time), static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                  static_cast<uint32_t>(z)});
}
DkBytes dkKeyQuat(float time, float x, float y, float z, float w) {
    return words(
        {dkFloatBits(time), dkFloatBits(x), dkFloatBits(y), dkFloatBits(z), dkFloatBits(w)});
}
// Time and value share one word, so the time must be a whole number that fits 16 signed bits.
DkBytes dkKeyShort(int16_t time, int16_t value) {
    DkBytes out;
    dkPut16(out, 0, static_cast<uint16_t>(time));
    dkPut16(out, 2, static_cast<uint16_t>(value));
    return out;
}
DkBytes dkKeyShort3(int16_t time, int16_t x, int16_t y, int16_t z) {
    DkBytes out;
    dkPut16(out, 0, static_cast<uint16_t>(time));
    dkPut16(out, 2, static_cast<uint16_t>(x));
    dkPut16(out, 4, static_cast<uint16_t>(y));
    dkPut16(out, 6, static_cast<uint16_t>(z));
    return out;
}
DkBytes dkKeyBezier(float time, float value, float inDx, float inDy, float outDx, float outDy) {
    return words({dkFloatBits(time), dkFloatBits(value), dkFloatBits(inDx), dkFloatBits(inDy),
                  dkFloatBits(outDx), dkFloatBits(outDy)});
}
DkBytes dkKeyBezierInt(float time, int32_t value, float inDx, float inDy, float outDx,
                       float outDy) {
    return words({dkFloatBits(time), static_cast<uint32_t>(value), dkFloatBits(inDx),
                  dkFloatBits(inDy), dkFloatBits(outDx), dkFloatBits(outDy)});
}
DkBytes dkKeyHermite(float time, float value, float inSlope, float outSlope) {
    return words(
        {dkFloatBits(time), dkFloatBits(value), dkFloatBits(inSlope), dkFloatBits(outSlope)});
}
DkBytes dkKeyHermiteInt(float time, int32_t value, float inSlope, float outSlope) {
    return words({dkFloatBits(time), static_cast<uint32_t>(value), dkFloatBits(inSlope),
                  dkFloatBits(outSlope)});
}
// The short time and value fill the first word and the slopes stay full floats, so the key takes
// 12 bytes where dkKeyHermite takes 16.
DkBytes dkKeyHermiteShort(int16_t time, int16_t value, float inSlope, float outSlope) {
    DkBytes out = dkKeyShort(time, value);
    dkPut32(out, 4, dkFloatBits(inSlope));
    dkPut32(out, 8, dkFloatBits(outSlope));
    return out;
}

// ---- texture-list descriptions ----

DkBlock dkBuildTexListDesc(const std::vector<DkTexEntry>& entries) {
    DkBlock b;
    b.alloc(8);
    b.put32(0, static_cast<uint32_t>(entries.size()));
    // An empty list keeps its 8-byte head with count 0 and a null table pointer.
    if (entries.empty()) {
        return b;
    }
    // 20 bytes an entry: flags, name, two 16-bit codes, two words.
    const size_t table = b.alloc(20 * entries.size());
    b.pointer(4, table);
    for (size_t i = 0; i < entries.size(); ++i) {
        const DkTexEntry& e = entries[i];
        const size_t at = table + 20 * i;
        b.put32(at, e.flags);
        b.put16(at + 8, e.minCode);
        b.put16(at + 10, e.magCode);
        b.put32(at + 12, e.word1);
        b.put32(at + 16, e.word2);
        // An entry without a name keeps a null name pointer rather than pointing at an empty
        // string.
        if (!e.name.empty()) {
            DkBytes name = dkBytesOf(e.name);
            name.push_back(0);
            // Names need no alignment, so they are packed one after another behind the table; the
            // zero byte added above ends each one.
            b.pointer(at + 4, b.append(name, 1));
        }
    }
    return b;
}
