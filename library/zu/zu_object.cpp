/*
 * Checks a model object in place and mends what would lead a reader astray, then copies its
 * material table and subobjects into a new block. zuCheckObject first collects the byte ranges of
 * the object's records and refuses overlaps, then runs checkPass until a pass finds no fault; one
 * Checker carries the block bounds and the fault count through all of it. Within a pass, counts
 * are settled before tables, tables before their entries, and nodes and lists before the meshes
 * that index them. The two copy functions expect an object that has been checked, and run the same
 * code to measure (dest null) as to write.
 */
#include "library/zu/zu_object.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "library/zu/zu_check_name.h"
#include "library/zu/zu_object_layout.h"
#include "library/zu/zu_texture.h"
#include "library/zu/zu_vertex.h"

namespace {

// The range is half open, so with a count of 0 no index is valid, and -1 is invalid too. Callers
// that accept -1 as "none" test for it first.
bool validIndex(int index, int count) { return index >= 0 && index < count; }

// Records hold Rel32 fields, so they are copied as bytes and their
// references set again afterwards.
void copyBytes(void* dest, const void* source, size_t size) { std::memcpy(dest, source, size); }

// Sets a copied reference from the source field's absolute target.
template <class T>
void repoint(Rel32<T>& dest, const Rel32<T>& source) {
    // A Rel32 field depends on its own position, so the target is taken from the source field
    // where it still lies, not from the copied bits. A target the copy can't reach becomes "none"
    // rather than a reference to something else.
    if (!dest.set(source.get())) {
        std::fprintf(stderr, "zuCopyObject: a reference is out of reach of its copy; cleared\n");
        dest.set(nullptr);
    }
}

// ---- checking ----

struct Checker {
    // The block is [begin, begin + size). With bounded false the range test is off, but null and
    // misaligned pointers still fail.
    uintptr_t begin;
    size_t size;
    bool bounded;
    // Faults are counted per pass (zuCheckObject resets the number), while first keeps the
    // earliest fault of the whole check for the message.
    int faults = 0;
    const char* first = nullptr;

    // A record or array of `bytes` at p, 4-byte aligned and inside the block.
    bool span(const void* p, uint64_t bytes) const {
        // Nothing to read means nothing to test, so an empty table may have any pointer. Callers
        // use this for optional records by passing a count of 0 when the reference is none.
        if (bytes == 0) {
            return true;
        }
        const uintptr_t at = reinterpret_cast<uintptr_t>(p);
        if (p == nullptr || at % 4 != 0) {
            return false;
        }
        // Compared by subtraction so that no sum can wrap. In a block of 100 bytes, a record at
        // offset 90 with 20 bytes passes 90 <= 100, then fails 20 <= 10. The offset test must come
        // first, or size minus offset could go below zero and wrap.
        return !bounded || (at >= begin && at - begin <= size && bytes <= size - (at - begin));
    }
    template <class T>
    bool array(const Rel32<T>& field, int64_t count, uint64_t each) const {
        // The count is 64-bit and signed, so an unsigned 32-bit count keeps its value and a
        // negative one is refused before the cast would turn it into a huge size.
        return count >= 0 && span(field.get(), static_cast<uint64_t>(count) * each);
    }
    void fault(const char* what) {
        ++faults;
        if (first == nullptr) {
            first = what;
        }
    }
    // A link or index: -1, or inside [0, count); others become -1.
    template <class T>
    void index(T& value, int count, const char* what) {
        // A value that is already -1 is no fault, so an index mended in one pass counts as good in
        // the next.
        if (value != -1 && !validIndex(value, count)) {
            value = -1;
            fault(what);
        }
    }
};

// A negative count becomes 0, which later loops and vector sizes take as empty.
void checkCount(Checker& c, int32_t& count, const char* what) {
    if (count < 0) {
        count = 0;
        c.fault(what);
    }
}

// True when the record, its optional colour and logic records and its maps lie inside the block.
// The caller has tested the kind bit. The record's own span is tested first because the other
// tests read its fields.
bool materialSound(const Checker& c, const ZUS_MATERIAL_ENTRY& e) {
    const ZUS_MATERIAL* m = e.material.get();
    const uint32_t size = zuMaterialRecordSize(e);
    if (!c.span(m, size) || !c.array(m->color, m->color ? 1 : 0, sizeof(ZUS_MATERIAL_COLOR)) ||
        !c.array(m->logic, m->logic ? 1 : 0, sizeof(ZUS_MATERIAL_LOGIC)) ||
        !c.array(m->maps, m->mapCount, sizeof(ZUS_TEXMAP))) {
        return false;
    }
    const ZUS_TEXMAP* maps = m->maps.get();
    for (int i = 0; i < m->mapCount; ++i) {
        const ZUS_TEXMAP& t = maps[i];
        // An absent sub-record gives a count of 0 and passes; a present one must fit as a single
        // record.
        if (!c.array(t.filter, t.filter ? 1 : 0, sizeof(ZUS_TEXMAP_FILTER)) ||
            !c.array(t.mip, t.mip ? 1 : 0, sizeof(ZUS_TEXMAP_MIP)) ||
            !c.array(t.texture, t.texture ? 1 : 0, sizeof(ZUS_TEXINFO))) {
            return false;
        }
    }
    return true;
}

// Palette entries are compared with nodeCount, so the node count must be settled before this runs.
// An entry that is neither a drawable list nor a stream record passes, since nothing is read from
// it.
bool vertexListSound(const Checker& c, const ZUS_VERTEX_LIST_ENTRY& e, int nodeCount) {
    if (const ZUS_VERTEX_LIST* v = zuGetEntryVertexList(&e)) {
        // The stride may be larger than the format needs but not smaller, otherwise the last
        // vertex would be read past the end of the data.
        if (!c.span(v, sizeof *v) || v->stride < zuGetVertexSize(v->format) ||
            !c.array(v->data, v->count, v->stride) ||
            !c.array(v->palette, v->paletteCount, sizeof(int32_t))) {
            return false;
        }
        const int32_t* palette = v->palette.get();
        for (int i = 0; i < v->paletteCount; ++i) {
            // Unlike a mesh's indices, a palette entry of -1 is not accepted, and one bad entry
            // drops the whole vertex list.
            if (!validIndex(palette[i], nodeCount)) {
                return false;
            }
        }
        return true;
    }
    if (const ZUS_VERTEX_STREAMS* s = zuGetEntryVertexStreams(&e)) {
        if (!c.span(s, sizeof *s)) {
            return false;
        }
        for (const ZUS_VERTEX_STREAM& stream : s->stream) {
            // A stream without data is tested with a count of 0 and passes, whatever its stored
            // counts say.
            if (!c.array(stream.data, stream.data ? stream.count0 : 0, stream.count1)) {
                return false;
            }
        }
    }
    return true;
}

// A strip list: its arrays inside the block, every strip of 3 or more, the
// strips within the indices. maxIndex gets the largest index drawn.
bool primListSound(const Checker& c, const ZUS_PRIM_LIST* p, uint32_t* maxIndex) {
    if (!c.span(p, sizeof *p) || !c.array(p->stripLengths, p->stripCount, 2) ||
        !c.array(p->indices, p->indexCount, 2)) {
        return false;
    }
    const uint16_t* lengths = p->stripLengths.get();
    // Summed in 64 bits because many 16-bit lengths can exceed 32 bits. Strips of 4 and 5 need 9
    // indices: an indexCount of 8 is refused, while 10 passes and leaves the last index unused.
    uint64_t total = 0;
    for (uint32_t i = 0; i < p->stripCount; ++i) {
        if (lengths[i] < 3) {
            return false;
        }
        total += lengths[i];
    }
    if (total > p->indexCount) {
        return false;
    }
    // Just the indices that the strips cover count towards the maximum; spare ones behind them may
    // hold any value. The caller starts maxIndex at 0, so a list without strips leaves it there.
    const uint16_t* indices = p->indices.get();
    for (uint64_t i = 0; i < total; ++i) {
        *maxIndex = indices[i] > *maxIndex ? indices[i] : *maxIndex;
    }
    return true;
}

// The primitive records that are only copied: their arrays inside the block.
bool otherPrimSound(const Checker& c, const ZUS_PRIM_LIST_ENTRY& e) {
    // The kinds are tested in a fixed order, so an entry with bits of several kinds is checked as
    // the first that matches. An entry with none of them passes without its record being read.
    const void* r = e.record.get();
    if (e.kind & (ZU_PRIM_KIND_RUNS_A | ZU_PRIM_KIND_RUNS_B)) {
        const auto* p = static_cast<const ZUS_PRIM_RUNS*>(r);
        if (!c.span(p, sizeof *p) || !c.array(p->runs, p->runCount, 2)) {
            return false;
        }
        // The size of the data follows from the run lengths, so their array has to pass before
        // they are summed. Runs of 3 and 5 with unit 2 need 8 x 2 values, 32 bytes.
        uint64_t total = 0;
        for (uint32_t i = 0; i < p->runCount; ++i) {
            total += p->runs.get()[i];
        }
        return c.span(p->data.get(), total * p->unit * 2);
    }
    if (e.kind & (ZU_PRIM_KIND_ARRAY_A | ZU_PRIM_KIND_ARRAY_B)) {
        const auto* p = static_cast<const ZUS_PRIM_ARRAY*>(r);
        return c.span(p, sizeof *p) && c.span(p->data.get(), uint64_t{p->count} * p->unit * 2);
    }
    if (e.kind & ZU_PRIM_KIND_ARRAY2) {
        const auto* p = static_cast<const ZUS_PRIM_ARRAY2*>(r);
        return c.span(p, sizeof *p) && c.span(p->data.get(), uint64_t{p->count} * p->unit * 2) &&
               c.span(p->data2.get(), uint64_t{p->count2} * p->unit * 2);
    }
    return true;
}

// Links in range, no cycles (the walks recurse over them), chains with their shape.
void checkNodes(Checker& c, ZUS_NODE* nodes, int count) {
    // Ranges come first: the walks below use each link as an array index and stop just at -1.
    for (int i = 0; i < count; ++i) {
        ZUS_NODE& n = nodes[i];
        c.index(n.paletteIndex, count, "node palette index");
        c.index(n.parent, count, "node parent");
        c.index(n.child, count, "node child");
        c.index(n.sibling, count, "node sibling");
    }
    // The tree from node 0 through first children and next siblings: a link
    // to a node already reached is cut.
    std::vector<uint8_t> reached(count, 0);
    // The stack holds the addresses of links, not node numbers, so that a bad link can be cut
    // where it is stored. An explicit stack also keeps a long chain of nodes from using up the
    // call stack.
    std::vector<int16_t*> links;
    if (count > 0) {
        reached[0] = 1;
        links.push_back(&nodes[0].child);
        links.push_back(&nodes[0].sibling);
    }
    while (!links.empty()) {
        int16_t* link = links.back();
        links.pop_back();
        if (*link == -1) {
            continue;
        }
        // Any second way to a node is cut, even if it closes no cycle, which leaves a tree. If
        // node 0 has child 1 and node 1 has child 0, the walk marks 1, then finds 0 already marked
        // and sets node 1's child to -1.
        if (reached[*link]) {
            *link = -1;
            c.fault("node link closing a cycle");
            continue;
        }
        reached[*link] = 1;
        links.push_back(&nodes[*link].child);
        links.push_back(&nodes[*link].sibling);
    }
    // Parent chains end at a node without a parent.
    for (int i = 0; i < count; ++i) {
        // Without a cycle a chain has fewer than count steps, so more than count proves one. Two
        // nodes that are each other's parent reach 3 steps from node 0, whose parent is cut; node
        // 1 then ends after one step and keeps its parent.
        int steps = 0;
        for (int k = nodes[i].parent; k != -1 && steps <= count; k = nodes[k].parent) {
            ++steps;
        }
        if (steps > count) {
            nodes[i].parent = -1;
            c.fault("node parent chain closing a cycle");
        }
    }
    // Runs after the cuts above, since each of them can take away a parent or child that a chain
    // needs.
    for (int i = 0; i < count; ++i) {
        ZUS_NODE& n = nodes[i];
        if (!(n.flags & (ZU_NODE_CHAIN_ONE | ZU_NODE_CHAIN_TWO))) {
            continue;
        }
        // With both chain flags set the node counts as the start of a one-joint chain. A two-joint
        // chain also needs a grandchild, which is looked up after the child is known to exist.
        const bool two = !(n.flags & ZU_NODE_CHAIN_ONE);
        if (n.parent == -1 || n.child == -1 || (two && nodes[n.child].child == -1)) {
            n.flags &= ~(ZU_NODE_CHAIN_ONE | ZU_NODE_CHAIN_TWO);
            c.fault("joint chain without its nodes");
        }
    }
}

void skipMesh(Checker& c, ZUS_MESH& m, const char* what) {
    // All three are cleared together, so the mesh passes the next check as one that draws nothing,
    // and is not counted again.
    m.material = m.vertexList = m.primList = -1;
    c.fault(what);
}

// ---- overlapping records ----

// Where the object's records lie. The check mends the header, the tables,
// the nodes, the subobjects and the meshes in place, so none of those may
// share bytes with another record: a mend would change what was checked.
struct Regions {
    struct Span {
        uintptr_t begin, end;
    };
    // Borrowed from zuCheckObject for its bounds. The methods used here change no fault count.
    const Checker& c;
    // Ranges that a pass may write to, and ranges it just reads. Two read ranges may share bytes,
    // as materials with a common colour record do, so those are not compared with each other.
    std::vector<Span> written, read;

    template <class T>
    void add(const T* p, uint64_t bytes, bool writable) {
        if (bytes == 0 || !c.span(p, bytes)) {
            return;  // the check drops what lies outside
        }
        const uintptr_t at = reinterpret_cast<uintptr_t>(p);
        (writable ? written : read).push_back({at, at + static_cast<uintptr_t>(bytes)});
    }
    template <class T>
    void array(const Rel32<T>& field, int64_t count, uint64_t each, bool writable) {
        if (count > 0) {
            add(field.get(), static_cast<uint64_t>(count) * each, writable);
        }
    }

    // Works on the object before any mending, so counts may be negative or far too large. Each
    // table is therefore tested again before its entries are read: add drops a bad range without
    // telling the caller.
    void collect(const ZUS_OBJECT& o) {
        add(&o, sizeof o, true);
        array(o.materials, o.materialCount, sizeof(ZUS_MATERIAL_ENTRY), true);
        array(o.vertexLists, o.vertexListCount, sizeof(ZUS_VERTEX_LIST_ENTRY), true);
        array(o.primLists, o.primListCount, sizeof(ZUS_PRIM_LIST_ENTRY), true);
        array(o.nodes, o.nodeCount, sizeof(ZUS_NODE), true);
        array(o.subobjects, o.subobjectCount, sizeof(ZUS_SUBOBJECT), true);
        if (c.array(o.materials, o.materialCount, sizeof(ZUS_MATERIAL_ENTRY))) {
            for (int i = 0; i < o.materialCount; ++i) {
                material(o.materials.get()[i]);
            }
        }
        if (c.array(o.vertexLists, o.vertexListCount, sizeof(ZUS_VERTEX_LIST_ENTRY))) {
            for (int i = 0; i < o.vertexListCount; ++i) {
                vertexList(o.vertexLists.get()[i]);
            }
        }
        if (c.array(o.primLists, o.primListCount, sizeof(ZUS_PRIM_LIST_ENTRY))) {
            for (int i = 0; i < o.primListCount; ++i) {
                primList(o.primLists.get()[i]);
            }
        }
        if (c.array(o.subobjects, o.subobjectCount, sizeof(ZUS_SUBOBJECT))) {
            for (int i = 0; i < o.subobjectCount; ++i) {
                const ZUS_SUBOBJECT& sub = o.subobjects.get()[i];
                array(sub.meshes, sub.meshCount, sizeof(ZUS_MESH), true);
                array(sub.extra, sub.extraCount, 4, false);
            }
        }
    }
    void material(const ZUS_MATERIAL_ENTRY& e) {
        const ZUS_MATERIAL* m = (e.kind & ZU_MATERIAL_KIND_RECORD) ? e.material.get() : nullptr;
        const uint32_t size = zuMaterialRecordSize(e);
        if (m == nullptr || !c.span(m, size)) {
            return;
        }
        add(m, size, false);
        add(m->color.get(), sizeof(ZUS_MATERIAL_COLOR), false);
        add(m->logic.get(), sizeof(ZUS_MATERIAL_LOGIC), false);
        array(m->maps, m->mapCount, sizeof(ZUS_TEXMAP), false);
        // The count is tested here as well as the array, because the entries themselves are about
        // to be read for their sub-records.
        if (m->mapCount > 0 && c.array(m->maps, m->mapCount, sizeof(ZUS_TEXMAP))) {
            for (int k = 0; k < m->mapCount; ++k) {
                const ZUS_TEXMAP& t = m->maps.get()[k];
                add(t.filter.get(), sizeof(ZUS_TEXMAP_FILTER), false);
                add(t.mip.get(), sizeof(ZUS_TEXMAP_MIP), false);
                add(t.texture.get(), sizeof(ZUS_TEXINFO), false);
            }
        }
    }
    void vertexList(const ZUS_VERTEX_LIST_ENTRY& e) {
        if (const ZUS_VERTEX_LIST* v = zuGetEntryVertexList(&e)) {
            if (c.span(v, sizeof *v)) {
                add(v, sizeof *v, false);
                add(v->data.get(), uint64_t{v->stride} * v->count, false);
                array(v->palette, v->paletteCount, 4, false);
            }
        } else if (const ZUS_VERTEX_STREAMS* s = zuGetEntryVertexStreams(&e)) {
            if (c.span(s, sizeof *s)) {
                add(s, sizeof *s, false);
                for (const ZUS_VERTEX_STREAM& stream : s->stream) {
                    add(stream.data.get(), uint64_t{stream.count0} * stream.count1, false);
                }
            }
        }
    }
    void primList(const ZUS_PRIM_LIST_ENTRY& e) {
        const void* r = e.record.get();
        if (const ZUS_PRIM_LIST* p = zuGetEntryPrimList(&e)) {
            if (c.span(p, sizeof *p)) {
                add(p, sizeof *p, false);
                add(p->stripLengths.get(), uint64_t{p->stripCount} * 2, false);
                add(p->indices.get(), uint64_t{p->indexCount} * 2, false);
            }
        } else if (e.kind & (ZU_PRIM_KIND_RUNS_A | ZU_PRIM_KIND_RUNS_B)) {
            // For this kind and the two array kinds below, the value data is not added: the check
            // measures it but reads no value from it.
            const auto* p = static_cast<const ZUS_PRIM_RUNS*>(r);
            if (c.span(p, sizeof *p)) {
                add(p, sizeof *p, false);
                add(p->runs.get(), uint64_t{p->runCount} * 2, false);
            }
        } else if (e.kind & (ZU_PRIM_KIND_ARRAY_A | ZU_PRIM_KIND_ARRAY_B)) {
            add(static_cast<const ZUS_PRIM_ARRAY*>(r), sizeof(ZUS_PRIM_ARRAY), false);
        } else if (e.kind & ZU_PRIM_KIND_ARRAY2) {
            add(static_cast<const ZUS_PRIM_ARRAY2*>(r), sizeof(ZUS_PRIM_ARRAY2), false);
        }
    }

    // True when a mended record shares bytes with any other record.
    bool overlap() {
        // Once sorted by start, comparing neighbours is enough: if each range ends before the next
        // begins, no two of them overlap. Ranges that just touch, such as [0, 88) and [88, 96),
        // are accepted.
        const auto byBegin = [](const Span& a, const Span& b) { return a.begin < b.begin; };
        std::sort(written.begin(), written.end(), byBegin);
        for (size_t i = 1; i < written.size(); ++i) {
            if (written[i].begin < written[i - 1].end) {
                return true;
            }
        }
        for (const Span& r : read) {
            // The last mended record starting before r ends.
            auto after =
                std::upper_bound(written.begin(), written.end(), Span{r.end - 1, 0}, byBegin);
            // The mended ranges are sorted and disjoint by now, so of those starting before r
            // ends, the last one also reaches furthest. With mended ranges [0, 88) and [200, 240),
            // a record at [80, 100) finds the first, and 88 > 80 reports the overlap.
            if (after != written.begin() && std::prev(after)->end > r.begin) {
                return true;
            }
        }
        return false;
    }
};

// One pass over the object: what it mends it counts in c.
void checkPass(Checker& c, ZUS_OBJECT& o) {
    // The order matters: a count is made non-negative, then limited, then tested with its table,
    // and after that it may bound a loop.
    checkCount(c, o.materialCount, "material count");
    checkCount(c, o.vertexListCount, "vertex list count");
    checkCount(c, o.primListCount, "primitive list count");
    checkCount(c, o.nodeCount, "node count");
    checkCount(c, o.subobjectCount, "subobject count");
    // Links are int16_t, so the highest node they can name is 32767 and more than 32768 nodes
    // could not be linked.
    if (o.nodeCount > INT16_MAX + 1) {
        o.nodeCount = INT16_MAX + 1;
        c.fault("node count beyond 16-bit links");
    }
    // A table that does not fit is emptied as a whole. Its pointer stays as it was, but with a
    // count of 0 no loop or index test reaches it.
    const auto table = [&c](int32_t& count, const auto& field, uint64_t each, const char* what) {
        if (!c.array(field, count, each)) {
            count = 0;
            c.fault(what);
        }
    };
    table(o.materialCount, o.materials, sizeof(ZUS_MATERIAL_ENTRY), "material table");
    table(o.vertexListCount, o.vertexLists, sizeof(ZUS_VERTEX_LIST_ENTRY), "vertex list table");
    table(o.primListCount, o.primLists, sizeof(ZUS_PRIM_LIST_ENTRY), "primitive list table");
    table(o.nodeCount, o.nodes, sizeof(ZUS_NODE), "node array");
    table(o.subobjectCount, o.subobjects, sizeof(ZUS_SUBOBJECT), "subobject array");

    ZUS_MATERIAL_ENTRY* materials = o.materials.get();
    for (int i = 0; i < o.materialCount; ++i) {
        if ((materials[i].kind & ZU_MATERIAL_KIND_RECORD) && !materialSound(c, materials[i])) {
            // With kind 0 the entry yields no record, and later passes skip it. The table keeps
            // its length, so indices to the other entries stay right.
            materials[i].kind = 0;
            c.fault("material record");
        }
    }
    ZUS_VERTEX_LIST_ENTRY* lists = o.vertexLists.get();
    for (int i = 0; i < o.vertexListCount; ++i) {
        if (!vertexListSound(c, lists[i], o.nodeCount)) {
            lists[i].kind = 0;
            c.fault("vertex list");
        }
    }
    ZUS_PRIM_LIST_ENTRY* prims = o.primLists.get();
    // One maximum for each primitive list, gathered here so that many meshes can share a list
    // without its indices being read again.
    std::vector<uint32_t> maxIndex(o.primListCount, 0);
    for (int i = 0; i < o.primListCount; ++i) {
        const ZUS_PRIM_LIST* p = zuGetEntryPrimList(&prims[i]);
        const bool sound =
            p != nullptr ? primListSound(c, p, &maxIndex[i]) : otherPrimSound(c, prims[i]);
        if (!sound) {
            prims[i].kind = 0;
            c.fault("primitive list");
        }
    }
    checkNodes(c, o.nodes.get(), o.nodeCount);

    ZUS_SUBOBJECT* subobjects = o.subobjects.get();
    for (int s = 0; s < o.subobjectCount; ++s) {
        ZUS_SUBOBJECT& sub = subobjects[s];
        // A negative count fails this test too, so it ends as 0 without a separate count check.
        if (!c.array(sub.meshes, sub.meshCount, sizeof(ZUS_MESH))) {
            sub.meshCount = 0;
            c.fault("mesh array");
        }
        if (!c.array(sub.extra, sub.extraCount, 4)) {
            sub.extraCount = 0;
            c.fault("subobject extra words");
        }
        ZUS_MESH* meshes = sub.meshes.get();
        for (int m = 0; m < sub.meshCount; ++m) {
            ZUS_MESH& mesh = meshes[m];
            // A bad node or palette index just becomes -1 and the mesh stays. A bad index into one
            // of the three tables below drops the mesh.
            c.index(mesh.node, o.nodeCount, "mesh node");
            c.index(mesh.paletteIndex, o.nodeCount, "mesh palette index");
            if ((mesh.material != -1 && !validIndex(mesh.material, o.materialCount)) ||
                (mesh.vertexList != -1 && !validIndex(mesh.vertexList, o.vertexListCount)) ||
                (mesh.primList != -1 && !validIndex(mesh.primList, o.primListCount))) {
                skipMesh(c, mesh, "mesh table index");
                continue;
            }
            // Entries dropped above have kind 0 and give null here, so the pair is not compared
            // and the mesh keeps its index.
            const ZUS_VERTEX_LIST* v =
                mesh.vertexList >= 0 ? zuGetEntryVertexList(&lists[mesh.vertexList]) : nullptr;
            const ZUS_PRIM_LIST* p =
                mesh.primList >= 0 ? zuGetEntryPrimList(&prims[mesh.primList]) : nullptr;
            // A largest index of 99 needs at least 100 vertices. Lists without strips are left out
            // because their maximum of 0 would fail against an empty vertex list although nothing
            // is drawn.
            if (v != nullptr && p != nullptr && p->stripCount > 0 &&
                maxIndex[mesh.primList] >= v->count) {
                skipMesh(c, mesh, "mesh strips indexing past its vertices");
            }
        }
    }
}

}  // namespace

// Also returns -1 when records overlap or the mends do not settle. In the first two refusals the
// object is unchanged; in the last it may be partly mended. A null block turns the bounds off,
// whatever the size.
int zuCheckObject(ZUS_OBJECT* object, const void* block, size_t size) {
    char named[160];
    zuCheckPrefix(named, sizeof named);
    Checker c{reinterpret_cast<uintptr_t>(block), size, block != nullptr};
    if (!c.span(object, sizeof *object)) {
        std::fprintf(stderr, "zuCheckObject: %sobject refused (header outside its data)\n", named);
        return -1;
    }
    // Must come before the first pass, because mending changes the counts and kinds from which the
    // ranges are collected.
    Regions regions{c, {}, {}};
    regions.collect(*object);
    if (regions.overlap()) {
        std::fprintf(stderr, "zuCheckObject: %sobject refused (its records overlap)\n", named);
        return -1;
    }
    // A second pass finds nothing left to mend; more would mean mends that
    // undo one another.
    int total = 0;
    constexpr int kPasses = 8;
    for (int pass = 0; pass < kPasses; ++pass) {
        // Reset so that the number tells whether this pass alone found something. If the first
        // pass mends 3 parts and the second none, the result is 3.
        c.faults = 0;
        checkPass(c, *object);
        total += c.faults;
        if (c.faults == 0) {
            if (total > 0) {
                std::fprintf(stderr,
                             "zuCheckObject: %s%d bad part(s) of the object skipped (first: %s)\n",
                             named, total, c.first);
            }
            return total;
        }
    }
    std::fprintf(stderr, "zuCheckObject: %sobject refused (it does not settle; first: %s)\n", named,
                 c.first);
    return -1;
}

// Entries with the record bit must have a record, as its fields are read without a null test; a
// checked object meets this. Space is taken in the same order whether measuring or writing, so a
// new take must run in both cases or the measured size will not fit.
size_t zuCopyMaterialTable(void* dest, const ZUS_MATERIAL_ENTRY* source, int count, uint32_t) {
    if (source == nullptr || count <= 0) {
        return 0;
    }
    ZUS_OBJECT_LAYOUT cursor{static_cast<uint8_t*>(dest), 0};
    auto* table = cursor.take<ZUS_MATERIAL_ENTRY>(sizeof(ZUS_MATERIAL_ENTRY) * count);
    for (int i = 0; i < count; ++i) {
        const ZUS_MATERIAL_ENTRY& entry = source[i];
        if (!(entry.kind & ZU_MATERIAL_KIND_RECORD)) {
            // No record to copy: the entry stays empty rather than unwritten.
            if (table != nullptr) {
                table[i].kind = 0;
                table[i].material.set(nullptr);
            }
            continue;
        }
        const bool isLong = (entry.kind & ZU_MATERIAL_KIND_LONG) != 0;
        const ZUS_MATERIAL* src = entry.material.get();
        const uint32_t size = zuMaterialRecordSize(entry);
        auto* material = cursor.take<ZUS_MATERIAL>(size);
        // An earlier material with the same colour or logic record shares its copy.
        const ZUS_MATERIAL_COLOR* sharedColor = nullptr;
        const ZUS_MATERIAL_LOGIC* sharedLogic = nullptr;
        // An absent record counts as shared from the start: no space is taken and the copy's
        // reference ends as none.
        bool colorShared = src->color.get() == nullptr, logicShared = src->logic.get() == nullptr;
        for (int j = 0; j < i; ++j) {
            if (!(source[j].kind & ZU_MATERIAL_KIND_RECORD)) {
                continue;
            }
            const ZUS_MATERIAL* earlier = source[j].material.get();
            const ZUS_MATERIAL* earlierCopy = table != nullptr ? table[j].material.get() : nullptr;
            // Compared by absolute target. When measuring there is no earlier copy to point to,
            // but the flag is set all the same, so three materials with one colour record count
            // its 76 bytes once in both modes.
            if (!colorShared && earlier->color.get() == src->color.get()) {
                colorShared = true;
                sharedColor = earlierCopy != nullptr ? earlierCopy->color.get() : nullptr;
            }
            if (!logicShared && earlier->logic.get() == src->logic.get()) {
                logicShared = true;
                sharedLogic = earlierCopy != nullptr ? earlierCopy->logic.get() : nullptr;
            }
        }
        auto* color =
            colorShared ? nullptr : cursor.take<ZUS_MATERIAL_COLOR>(sizeof(ZUS_MATERIAL_COLOR));
        auto* logic =
            logicShared ? nullptr : cursor.take<ZUS_MATERIAL_LOGIC>(sizeof(ZUS_MATERIAL_LOGIC));
        const int mapCount = src->mapCount > 0 ? src->mapCount : 0;
        auto* maps = cursor.take<ZUS_TEXMAP>(sizeof(ZUS_TEXMAP) * mapCount);
        const ZUS_TEXMAP* srcMaps = src->maps.get();
        for (int k = 0; k < mapCount; ++k) {
            const ZUS_TEXMAP& map = srcMaps[k];
            auto* filter =
                map.filter ? cursor.take<ZUS_TEXMAP_FILTER>(sizeof *map.filter.get()) : nullptr;
            auto* mip = map.mip ? cursor.take<ZUS_TEXMAP_MIP>(sizeof *map.mip.get()) : nullptr;
            // Comes after the sub-records are taken, so that measuring counts them too.
            if (maps == nullptr) {
                continue;
            }
            // The whole map is copied first and its references are set afterwards; the other way
            // round the copied bits would overwrite them.
            copyBytes(&maps[k], &map, sizeof map);
            maps[k].filter.set(filter);
            maps[k].mip.set(mip);
            if (filter != nullptr) {
                copyBytes(filter, map.filter.get(), sizeof *filter);
            }
            if (mip != nullptr) {
                copyBytes(mip, map.mip.get(), sizeof *mip);
            }
            // The texture record is not copied. The new map refers to the one the source uses,
            // which must therefore outlive the copy.
            repoint(maps[k].texture, map.texture);
        }
        if (table == nullptr) {
            continue;
        }
        // Built from the two known bits, so any other bits of the source kind are not carried
        // over.
        table[i].kind =
            isLong ? (ZU_MATERIAL_KIND_RECORD | ZU_MATERIAL_KIND_LONG) : ZU_MATERIAL_KIND_RECORD;
        table[i].material.set(material);
        // Copies 28 or 32 bytes according to the kind, so a short record is not read past its end.
        // The three references it brings along are replaced below.
        copyBytes(material, src, size);
        if (color != nullptr) {
            copyBytes(color, src->color.get(), sizeof *color);
        }
        if (logic != nullptr) {
            copyBytes(logic, src->logic.get(), sizeof *logic);
        }
        material->color.set(color != nullptr ? color : sharedColor);
        material->logic.set(logic != nullptr ? logic : sharedLogic);
        material->maps.set(mapCount > 0 ? maps : nullptr);
    }
    return cursor.used;
}

size_t zuCopySubobjects(void* dest, const ZUS_SUBOBJECT* source, int count) {
    if (source == nullptr || count <= 0) {
        return 0;
    }
    ZUS_OBJECT_LAYOUT cursor{static_cast<uint8_t*>(dest), 0};
    auto* table = cursor.take<ZUS_SUBOBJECT>(sizeof(ZUS_SUBOBJECT) * count);
    if (table != nullptr) {
        // The copied rows still hold offsets that fit the source's position. The loop sets both
        // references of each row again.
        copyBytes(table, source, sizeof(ZUS_SUBOBJECT) * count);
    }
    for (int i = 0; i < count; ++i) {
        const ZUS_SUBOBJECT& src = source[i];
        // A subobject with 3 meshes and 2 extra words adds 120 and 8 bytes behind the table. Both
        // blocks are taken before the measuring case leaves the loop.
        const size_t meshBytes = sizeof(ZUS_MESH) * (src.meshCount > 0 ? src.meshCount : 0);
        const size_t extraBytes = 4 * static_cast<size_t>(src.extraCount > 0 ? src.extraCount : 0);
        auto* meshes = cursor.take<ZUS_MESH>(meshBytes);
        auto* extra = cursor.take<uint32_t>(extraBytes);
        if (table == nullptr) {
            continue;
        }
        // Empty arrays are skipped because their source pointer may be null, which memcpy does not
        // allow even for 0 bytes.
        if (meshBytes != 0) {
            copyBytes(meshes, src.meshes.get(), meshBytes);
        }
        if (extraBytes != 0) {
            copyBytes(extra, src.extra.get(), extraBytes);
        }
        // An empty array is set to none explicitly, since the copied offset would otherwise point
        // somewhere relative to the new row.
        table[i].meshes.set(meshBytes != 0 ? meshes : nullptr);
        table[i].extra.set(extraBytes != 0 ? extra : nullptr);
    }
    return cursor.used;
}
