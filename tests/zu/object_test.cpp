// Model objects: the check before first use refuses bad parts one by one
// (run under ASan, so a part that was trusted shows as a bad access), and
// the copy rules lay out materials and subobjects with their references set
// again.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "library/zu/zu_node.h"
#include "library/zu/zu_object.h"
#include "library/zu/zu_texture.h"
#include "tests/zu/model_fixture.h"

namespace {

// A model file before preparation, for patching stored words: the object
// chunk's data starts at 48 and stored pointers count from the area at 32.
struct RawModel {
    // Writes the model out as a complete one-chunk file, so a patch starts from contents that
    // would otherwise load.
    explicit RawModel(const DkModel& model) : bytes(dkWriteChunkFile({modelChunk(model)})) {}
    uint32_t word(size_t at) const {
        // Words are stored low byte first. The top byte is widened to unsigned before its shift
        // because a set high bit would not fit a signed int.
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
    }
    // Overwrites four bytes in place, so the offsets of everything else in the file stay as they
    // were.
    void put(size_t at, uint32_t value) { dkPut32(bytes, at, value); }
    // Turns the stored pointer at a position into a file position. A stored 16 leads to 32 + 16 =
    // 48, where the object data begins.
    size_t follow(size_t at) const { return 32 + word(at); }
    static constexpr size_t kObject = 48;
    DkBytes bytes;
};

// Two quads' worth of a skinned model: three nodes, one vertex list with a
// skinning palette, one strip list, one mesh.
DkModel sound() {
    DkModel m = dkSkinnedModel(3, 1);
    // Node 1 is in range for three nodes, so the mesh is good until a case spoils it.
    m.subobjects[0].meshes[0].node = 1;
    return m;
}

}  // namespace

TEST(ZuObjectCheck, ASoundObjectPassesUnchanged) {
    PreparedFile file({modelChunk(sound())});
    ASSERT_NE(nullptr, file.object());
    // Preparation has already run the check. A result of 0 means that this second pass changed
    // nothing.
    EXPECT_EQ(0, zuCheckObject(file.object(), nullptr, 0));
    EXPECT_EQ(1, file.object()->vertexLists.get()[0].kind);
    // Three nodes at depth 3 form a single chain, 0 to 1 to 2, which the cycle cases below build
    // on.
    EXPECT_EQ(3, zuGetNodeTreeDepth(file.object()));
}

TEST(ZuObjectCheck, BadIndicesAndLinksAreRefusedPartByPart) {
    struct Case {
        const char* what;
        // Edits the model before it is written to a file, so the bad value arrives the way a
        // damaged file would bring it.
        std::function<void(DkModel&)> spoil;
        // Looks at the object after preparation, when the check has already replaced the bad part.
        std::function<void(const ZUS_OBJECT&)> expect;
    };
    const auto node = [](const ZUS_OBJECT& o, int i) -> const ZUS_NODE& {
        return o.nodes.get()[i];
    };
    const auto mesh = [](const ZUS_OBJECT& o) -> const ZUS_MESH& {
        return o.subobjects.get()[0].meshes.get()[0];
    };
    // The cases show how far each refusal reaches. A bad link or index becomes -1, a bad list or
    // record gets kind 0 so that its entry stays in place, and a bad count becomes 0.
    const Case cases[] = {
        {"node palette index beyond the palette", [](DkModel& m) { m.nodes[1].palette = 3; },
         [&](const ZUS_OBJECT& o) { EXPECT_EQ(-1, node(o, 1).paletteIndex); }},
        {"links out of range",
         [](DkModel& m) {
             // Both ends of the range are tried: 9 is past the three nodes, and -7 is a negative
             // number other than the -1 that stands for no link.
             m.nodes[1].sibling = 9;
             m.nodes[2].parent = -7;
         },
         [&](const ZUS_OBJECT& o) {
             EXPECT_EQ(-1, node(o, 1).sibling);
             EXPECT_EQ(-1, node(o, 2).parent);
         }},
        {"a child link closing a cycle", [](DkModel& m) { m.nodes[2].child = 0; },
         [&](const ZUS_OBJECT& o) {
             // The link that closes the ring, from node 2 back to node 0, is the one cut. The
             // chain itself stays whole, so the depth is still 3.
             EXPECT_EQ(-1, node(o, 2).child);
             EXPECT_EQ(3, zuGetNodeTreeDepth(&o));
         }},
        {"a parent cycle", [](DkModel& m) { m.nodes[0].parent = 2; },
         [&](const ZUS_OBJECT& o) {
             // The walk from node 2 follows parents up through 1 and 0. With node 0 still pointing
             // back at 2 it would not end, so returning at all is part of the test.
             ZUS_MATRIX out;
             zuCalcNodeMatrix(&out, &o, 2, nullptr);  // ends
             EXPECT_EQ(-1, node(o, 0).parent);
         }},
        {"a chain root without a parent", [](DkModel& m) { m.nodes[0].flags = ZU_NODE_CHAIN_TWO; },
         [&](const ZUS_OBJECT& o) { EXPECT_EQ(0u, node(o, 0).flags & ZU_NODE_CHAIN_ANY); }},
        {"a one-joint chain without its end",
         [](DkModel& m) { m.nodes[2].flags = ZU_NODE_CHAIN_ONE; },
         [&](const ZUS_OBJECT& o) { EXPECT_EQ(0u, node(o, 2).flags & ZU_NODE_CHAIN_ANY); }},
        {"mesh palette index (word 5)", [](DkModel& m) { m.subobjects[0].meshes[0].palette = 3; },
         [&](const ZUS_OBJECT& o) {
             // Only the palette index is lost; the mesh keeps its vertex list and can still be
             // drawn.
             EXPECT_EQ(-1, mesh(o).paletteIndex);
             EXPECT_EQ(0, mesh(o).vertexList);
         }},
        {"mesh node", [](DkModel& m) { m.subobjects[0].meshes[0].node = 3; },
         [&](const ZUS_OBJECT& o) { EXPECT_EQ(-1, mesh(o).node); }},
        {"mesh vertex list index", [](DkModel& m) { m.subobjects[0].meshes[0].vertexList = 1; },
         [&](const ZUS_OBJECT& o) {
             // The model has one vertex list, so index 1 names nothing. Without vertices the mesh
             // cannot be drawn, and its other references are cleared with it.
             EXPECT_EQ(-1, mesh(o).vertexList);
             EXPECT_EQ(-1, mesh(o).primList);
             EXPECT_EQ(-1, mesh(o).material);
         }},
        {"skinning palette entry beyond the nodes",
         [](DkModel& m) { m.vertexLists[0].palette[1] = 3; },
         [&](const ZUS_OBJECT& o) { EXPECT_EQ(0u, o.vertexLists.get()[0].kind); }},
        {"a strip of 2", [](DkModel& m) { m.primLists[0].strips[0] = 2; },
         [&](const ZUS_OBJECT& o) { EXPECT_EQ(0u, o.primLists.get()[0].kind); }},
        {"strips beyond the indices", [](DkModel& m) { m.primLists[0].strips[2] = 5; },
         [&](const ZUS_OBJECT& o) { EXPECT_EQ(0u, o.primLists.get()[0].kind); }},
        {"indices past the vertices", [](DkModel& m) { m.primLists[0].indices[3] = 12; },
         [&](const ZUS_OBJECT& o) {
             // The strip list is sound in itself, since whether 12 is too high depends on the
             // vertices it is drawn with. So the list keeps its kind and the mesh that pairs the
             // two is disabled.
             EXPECT_EQ(-1, mesh(o).vertexList);
             EXPECT_EQ(1u, o.primLists.get()[0].kind & 1);
         }},
        {"vertex data beyond the chunk", [](DkModel& m) { m.vertexLists[0].rawCount = 100000; },
         [&](const ZUS_OBJECT& o) { EXPECT_EQ(0u, o.vertexLists.get()[0].kind); }},
        {"a stride below the format's vertex", [](DkModel& m) { m.vertexLists[0].stride = 40; },
         [&](const ZUS_OBJECT& o) { EXPECT_EQ(0u, o.vertexLists.get()[0].kind); }},
        {"a node count beyond the node array", [](DkModel& m) { m.rawNodeCount = 5000; },
         [&](const ZUS_OBJECT& o) { EXPECT_EQ(0, o.nodeCount); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh model for each case, so that one case's damage does not carry over to the next.
        DkModel model = sound();
        c.spoil(model);
        PreparedFile file({modelChunk(model)});
        ASSERT_NE(nullptr, file.object());
        c.expect(*file.object());
        // Checked once: nothing is left to mend.
        EXPECT_EQ(0, zuCheckObject(file.object(), file.bytes(), file.size()));
        // The walks run on what is left.
        std::vector<ZUS_MATRIX> palette(file.object()->nodeCount + 1);
        // Far more levels than a three-node tree can need.
        std::vector<ZUS_MATRIX> storage(32);
        ZUS_MATRIX_STACK stack;
        zuInitMatrixStack(&stack, storage.data(), 32);
        // The palette has one matrix more than there are nodes, so data() points at real storage
        // even in the case where the node count became 0.
        zuCalcObjectMatrices(palette.data(), nullptr, file.object(), nullptr, &stack, 0);
    }
}

TEST(ZuObjectCheck, TablesAndRecordsOutsideTheChunk) {
    DkModel model = dkQuadModel();
    // A second material shows further down that dropping the first leaves its neighbour alone.
    model.materials.push_back(model.materials[0]);
    // The material table pointing past the file: the file is refused.
    RawModel beyond(model);
    // Word 20 of the object holds the material table's stored pointer. The value put there lies
    // far past the end of this small file, and the whole file fails to parse, where the later
    // cases lose just a part.
    beyond.put(RawModel::kObject + 20, 0x00FFFFF0);
    EXPECT_EQ(0, PreparedFile(beyond.bytes).parsed());

    // The material table pointing into the next chunk: no materials.
    RawModel other(model);
    other.bytes = dkWriteChunkFile({modelChunk(model), {"QZTL", dkBuildTexListDesc({{}})}});
    // The first chunk has an 8-byte header at 32 with its data size in the word at 36, so this is
    // where the second chunk's header starts.
    const size_t next = 32 + 8 + other.word(36);
    // The first data word of the second chunk is itself a stored pointer. It counts from the same
    // area at 32, so it can be copied over without conversion.
    other.put(RawModel::kObject + 20, other.word(next + 8));
    PreparedFile elsewhere(other.bytes);
    ASSERT_NE(nullptr, elsewhere.object());
    // The table is inside the file but not inside the object's own chunk, so only the materials
    // are lost.
    EXPECT_EQ(0, elsewhere.object()->materialCount);
    EXPECT_NE(nullptr, elsewhere.description());

    // A texture map count far beyond the record: that material is dropped.
    RawModel maps(model);
    // Two pointers are followed: the object's word 20 leads to the material table, and the second
    // word of its first entry, after the kind, leads to the record.
    const size_t record = maps.follow(maps.follow(RawModel::kObject + 20) + 4);
    // Word 20 of the record is its number of texture maps.
    maps.put(record + 20, 100000);
    PreparedFile dropped(maps.bytes);
    ASSERT_NE(nullptr, dropped.object());
    EXPECT_EQ(0u, dropped.object()->materials.get()[0].kind);
    EXPECT_EQ(ZU_MATERIAL_KIND_RECORD, dropped.object()->materials.get()[1].kind);

    // A negative subobject count becomes 0.
    RawModel negative(model);
    // As a signed number these bits are -1.
    negative.put(RawModel::kObject + 56, 0xFFFFFFFF);
    PreparedFile none(negative.bytes);
    ASSERT_NE(nullptr, none.object());
    EXPECT_EQ(0, none.object()->subobjectCount);
}

TEST(ZuObjectCopy, MaterialsShareColoursAndKeepTheirTargets) {
    DkModel model = dkQuadModel();
    model.colors.push_back(DkColor{});
    // Differs from the default colour, so material c can be recognised by its copy.
    model.colors[1].diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
    DkTexMap filtered;
    // The last of the four values is the maximum anisotropy, read back as 4 below.
    filtered.filter = std::array<uint16_t, 4>{2, 2, 1, 4};
    filtered.mip = std::pair<uint32_t, float>{3, -0.5f};
    filtered.textureEntry = DkBytes(96, 0x5A);
    DkMaterial a;
    // Only the first map has filter and mip records; the second has to come out with null
    // references.
    a.maps = {filtered, DkTexMap{}};
    DkMaterial b = a;
    // The long kind makes the record 32 bytes instead of 28, with room for userProfile.
    b.kind = ZU_MATERIAL_KIND_RECORD | ZU_MATERIAL_KIND_LONG;
    b.userProfile = 0x77;
    b.maps.clear();
    DkMaterial c = a;
    c.color = 1;
    // Kind 0 takes a table entry but has no record. Keeping the entry matters because meshes name
    // materials by index, and c must stay at 3.
    DkMaterial skipped;
    skipped.kind = 0;
    model.materials = {a, b, skipped, c};
    PreparedFile file({modelChunk(model)}, {}, 4096);
    const ZUS_OBJECT* o = file.object();
    ASSERT_NE(nullptr, o);

    // Table, records 28 + 32 + 28, two colours, one logic, three maps with
    // two filter and two mip records.
    const size_t expected = 4 * 8 + 28 + 32 + 28 + 2 * 76 + 28 + 4 * 64 + 4 * 8;
    // A null destination only measures. The sum is 32 for the table, 88 for the records, 152 for
    // the colours, 28 for the logic, 256 for four maps (two each from a and c) and 32 for their
    // sub-records, 588 in all.
    ASSERT_EQ(expected, zuCopyMaterialTable(nullptr, o->materials.get(), 4, 0));
    uint8_t* begin = file.spare();
    // A fill other than zero, so that a field the copy failed to write does not pass for a null
    // pointer or a zero kind.
    std::memset(begin, 0xEE, expected);
    ASSERT_EQ(expected, zuCopyMaterialTable(begin, o->materials.get(), 4, 0));
    const auto* copy = reinterpret_cast<const ZUS_MATERIAL_ENTRY*>(begin);
    const auto inside = [&](const void* p) {
        return p >= begin && static_cast<const uint8_t*>(p) < begin + expected;
    };
    EXPECT_EQ(ZU_MATERIAL_KIND_RECORD, copy[0].kind);
    EXPECT_EQ(ZU_MATERIAL_KIND_RECORD | ZU_MATERIAL_KIND_LONG, copy[1].kind);
    EXPECT_EQ(0u, copy[2].kind);
    EXPECT_EQ(nullptr, copy[2].material.get());
    const ZUS_MATERIAL* m0 = copy[0].material.get();
    const ZUS_MATERIAL* m1 = copy[1].material.get();
    const ZUS_MATERIAL* m3 = copy[3].material.get();
    EXPECT_TRUE(inside(m0) && inside(m1) && inside(m3));
    EXPECT_EQ(0x77u, m1->userProfile);
    // Materials a and b both name colour 0, so the copy holds that colour once and both records
    // point at it. Material c names colour 1 and gets another.
    EXPECT_EQ(m0->color.get(), m1->color.get());
    EXPECT_NE(m0->color.get(), m3->color.get());
    EXPECT_EQ(m0->logic.get(), m3->logic.get());
    EXPECT_FLOAT_EQ(0.25f, m3->color->diffuse[1]);
    // With no maps the reference is null rather than pointing at an empty run.
    EXPECT_EQ(nullptr, m1->maps.get());
    // Maps and their sub-records are copies; the texture entry is the same.
    const ZUS_TEXMAP* maps = m0->maps.get();
    const ZUS_TEXMAP* source = o->materials.get()[0].material->maps.get();
    EXPECT_TRUE(inside(maps) && inside(maps[0].filter.get()) && inside(maps[0].mip.get()));
    EXPECT_EQ(4, maps[0].filter->maxAnisotropy);
    EXPECT_FLOAT_EQ(-0.5f, maps[0].mip->mipBias);
    // The copy still points into the source's texture entry, so the source has to outlive it.
    EXPECT_EQ(source[0].texture.get(), maps[0].texture.get());
    EXPECT_NE(nullptr, maps[0].texture.get());
    EXPECT_EQ(nullptr, maps[1].filter.get());
}

TEST(ZuObjectCopy, SubobjectsCopyTheirMeshesAndExtraWords) {
    DkModel model = dkQuadModel();
    DkSubobject empty;
    // A subobject with no meshes but three extra words, to show that the two parts are copied
    // independently.
    empty.extra = {1, 2, 3};
    model.subobjects.push_back(empty);
    model.subobjects[0].meshes.push_back(DkMesh{0, -1, 0, 0, 0});
    PreparedFile file({modelChunk(model)});
    const ZUS_OBJECT* o = file.object();
    // Two subobjects of 20 bytes, two meshes of 40 and three extra words of 4: 40 + 80 + 12 = 132.
    const size_t expected = 2 * 20 + 2 * 40 + 3 * 4;
    ASSERT_EQ(expected, zuCopySubobjects(nullptr, o->subobjects.get(), 2));
    // 132 / 4 = 33 words. A vector of words rather than bytes gives the records their alignment.
    std::vector<uint32_t> buffer(expected / 4, 0);
    ASSERT_EQ(expected, zuCopySubobjects(buffer.data(), o->subobjects.get(), 2));
    const auto* copy = reinterpret_cast<const ZUS_SUBOBJECT*>(buffer.data());
    EXPECT_EQ(2, copy[0].meshCount);
    // The meshes begin straight after the two 20-byte subobject headers, at byte 40.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(buffer.data()) + 40,
              reinterpret_cast<const uint8_t*>(copy[0].meshes.get()));
    EXPECT_EQ(nullptr, copy[1].meshes.get());
    // The last of the three extra words, so the whole run came across.
    EXPECT_EQ(3u, copy[1].extra.get()[2]);
    EXPECT_EQ(-1, copy[0].meshes.get()[1].paletteIndex);
}
