// Model files: preparation of the chunk container (relocated once, bounded
// by the file), and loading through draw-thread requests into a
// device-ready object with its textures, on the null device.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/morwell/source/library/ky_model.h"
#include "library/zu/zu_motion.h"
#include "library/zu/zu_objbuf.h"
#include "library/zu/zu_object.h"
#include "library/zu/zu_texture.h"
#include "platform/d3d9/d3d9_handle.h"
#include "tests/morwell/exact_block.h"
#include "tests/morwell/model_load_fixture.h"
#include "tests/zu/device_null/device_null_fixture.h"
#include "tools/datakit/dk_texture.h"

namespace {

// Reads a little-endian 32-bit word with no range check, so at + 3 must lie inside b. The top byte
// is widened to uint32_t first, because shifting a byte of 0x80 or more by 24 would overflow a
// signed int.
uint32_t word(const DkBytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// Changes nothing but the radius, so that a test with two objects in one file can tell by that
// value which one the parser returned.
DkModel radiusModel(float radius) {
    DkModel m = dkQuadModel();
    m.radius = radius;
    return m;
}

// A 4 by 4 texture of four bytes per texel, 64 bytes before twiddling. The first byte of each
// texel is i * 16, at most 240, so the cast to uint8_t loses nothing.
DkBytes gbix() {
    DkBytes texels;
    for (int i = 0; i < 16; ++i) {
        texels.insert(texels.end(), {uint8_t(i * 16), 0x80, 0x40, 0xFF});
    }
    return dkWriteGbix(0x7006, 4, 4, 1, dkTwiddle(texels, 4, 4, 4));
}

}  // namespace

TEST(KyModelFile, RelocatedOnceAndChunksFound) {
    DkMotion motion;
    DkChannel c;
    c.flags = 0x100;
    c.keyWord = 0x20002;
    c.keys = {dkKeyFloat(0, 1), dkKeyFloat(10, 3)};
    motion.channels = {c};
    DkTexEntry texture;
    // Lower case on purpose: after the parse the same name reads LOWER.GBX, so the parser folds
    // names in place in the file's own memory.
    texture.name = "lower.gbx";
    ExactBlock file(dkWriteModelFile(dkQuadModel(), {texture}, {motion}));
    ZUS_OBJECT* object = nullptr;
    KY_TEXLIST_DESC* description = nullptr;
    ASSERT_EQ(1, kyModelParse(&object, &description, file.data(), file.size()));
    ASSERT_NE(nullptr, object);
    ASSERT_NE(nullptr, description);
    EXPECT_STREQ("LOWER.GBX", description->entries.get()[0].name.get());
    // Taken after the first parse, when offsets are already relocated and names folded. Relocating
    // again would change the relocated words, which the comparison after the second parse would
    // show.
    const DkBytes once = file.bytes();
    ASSERT_EQ(1, kyModelParse(&object, &description, file.data(), file.size()));
    EXPECT_EQ(once, file.bytes());  // a second pass changes nothing
    size_t size = 0;
    auto* m =
        static_cast<ZUS_MOTION*>(kyModelFindChunk(file.data(), file.size(), "QZMO", 0, &size));
    ASSERT_NE(nullptr, m);
    EXPECT_GE(size, 20u + 40u + 16u);
    float value = 0;
    // Frame 5 lies halfway between the keys at 0 and 10, whose values are 1 and 3, so linear
    // interpolation gives 1 + 2 * 0.5 = 2. Reaching the keys at all needs the relocated channel
    // pointer.
    ASSERT_EQ(1, zuEvalFloatKeys(m->channels.get(), 5, &value));
    EXPECT_FLOAT_EQ(2.0f, value);
    // The index counts chunks of the given id from 0. With one motion in the file, index 1 finds
    // nothing, and the size pointer may be null.
    EXPECT_EQ(nullptr, kyModelFindChunk(file.data(), file.size(), "QZMO", 1, nullptr));
}

TEST(KyModelFile, QendEndsTheWalkAndALaterObjectWins) {
    // The QEND comes from the list below instead of the writer. The raw count of 4 covers all
    // three listed chunks, so the count alone does not end the walk before the second object.
    DkChunkOptions options;
    options.end = false;
    options.rawChunkCount = 4;
    ExactBlock stopped(dkWriteChunkFile({{"QZOB", dkBuildModel(radiusModel(1))},
                                         {"QEND", DkBlock{}},
                                         {"QZOB", dkBuildModel(radiusModel(2))}},
                                        options));
    ZUS_OBJECT* object = nullptr;
    ASSERT_EQ(1, kyModelParse(&object, nullptr, stopped.data(), stopped.size()));
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(1.0f, object->radius);
    // Index 1 would be the object behind QEND. The chunk search stops at the same place as the
    // parser.
    EXPECT_EQ(nullptr, kyModelFindChunk(stopped.data(), stopped.size(), "QZOB", 1, nullptr));

    // The same two objects with no QEND between them: each one found replaces the one before, so
    // radius 2 is left.
    ExactBlock twice(dkWriteChunkFile(
        {{"QZOB", dkBuildModel(radiusModel(1))}, {"QZOB", dkBuildModel(radiusModel(2))}}));
    ASSERT_EQ(1, kyModelParse(&object, nullptr, twice.data(), twice.size()));
    EXPECT_EQ(2.0f, object->radius);
    // A file without a texture list: no description.
    KY_TEXLIST_DESC* description = reinterpret_cast<KY_TEXLIST_DESC*>(1);
    // The description starts as a non-null marker, so the null seen afterwards must have been
    // written by the parser.
    ASSERT_EQ(1, kyModelParse(&object, &description, twice.data(), twice.size()));
    EXPECT_EQ(nullptr, description);
}

TEST(KyModelFile, CorruptContainersAreRefusedUnchanged) {
    const DkBytes good = dkWriteModelFile(dkQuadModel(), {});
    // Header word 20 holds the relocation table's offset from the start of the file. Below, the
    // entry count sits at table + 8 and the entries start at table + 16, four bytes each.
    const size_t table = word(good, 20);
    struct Case {
        const char* what;
        std::function<void(DkBytes&)> spoil;
    };
    // The first chunk starts at byte 32 with an 8-byte head, its size at 36; its data offset is at
    // 40. Data offsets and relocation entries count from byte 32, so a value of 4 points at byte
    // 36, inside the head. The two low bits of an entry are not part of its address, which is why
    // an entry copied with bit 0 set still names the same word.
    const Case cases[] = {
        {"shorter than the header", [](DkBytes& b) { b.resize(20); }},
        {"chunk area beyond the file", [](DkBytes& b) { dkPut32(b, 12, 0x100000); }},
        {"chunk body beyond the file", [](DkBytes& b) { dkPut32(b, 36, 0x100000); }},
        {"data offset beyond its chunk", [](DkBytes& b) { dkPut32(b, 40, 0x10000); }},
        {"data offset in its chunk head", [](DkBytes& b) { dkPut32(b, 40, 4); }},
        {"a chunk size off the 4-byte grid", [](DkBytes& b) { dkPut32(b, 36, word(b, 36) - 2); }},
        {"relocation table beyond", [](DkBytes& b) { dkPut32(b, 20, 0x100000); }},
        {"relocation count beyond", [table](DkBytes& b) { dkPut32(b, table + 8, 0x10000); }},
        {"a relocated word in a chunk head", [table](DkBytes& b) { dkPut32(b, table + 16, 4); }},
        {"a relocated word beyond the file",
         [table](DkBytes& b) { dkPut32(b, table + 16, 0x100000); }},
        {"a word relocated twice",
         [table](DkBytes& b) { dkPut32(b, table + 20, word(b, table + 16) | 1); }},
        {"a relocated target beyond the file",
         [table](DkBytes& b) { dkPut32(b, 32 + (word(b, table + 16) & ~3u), 0x7FFFFF); }},
        {"a relocated word inside the relocation table",
         [table](DkBytes& b) { dkPut32(b, table + 16, static_cast<uint32_t>(table + 8 - 32)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DkBytes bytes = good;
        c.spoil(bytes);
        ExactBlock file(bytes);
        // A non-null marker again: a refusal must also clear the caller's pointer, not just return
        // 0.
        ZUS_OBJECT* object = reinterpret_cast<ZUS_OBJECT*>(1);
        EXPECT_EQ(0, kyModelParse(&object, nullptr, file.data(), file.size()));
        EXPECT_EQ(nullptr, object);
        // Compared with the spoiled input, not the good file. The checks must therefore finish
        // before the first word is relocated, or a late failure would leave the block half
        // changed.
        EXPECT_EQ(bytes, file.bytes());
    }
}

TEST(KyModelFile, TextureListsAndMotionsOutsideTheirChunks) {
    // The description's count far beyond its chunk: no description.
    DkModel model = dkQuadModel();
    DkTexEntry t;
    t.name = "a";
    DkBytes bytes = dkWriteModelFile(model, {t});
    // Skips the 32-byte header, the first chunk's 8-byte head and its body, whose size is at 36,
    // to reach the texture list's chunk.
    const size_t next = 32 + 8 + word(bytes, 36);
    // The data offset follows the chunk's head and counts from byte 32, so desc is the file
    // position of the description's first word, its count.
    const size_t desc = 32 + word(bytes, next + 8);
    dkPut32(bytes, desc, 100000);
    ExactBlock file(bytes);
    ZUS_OBJECT* object = nullptr;
    KY_TEXLIST_DESC* description = nullptr;
    // The parse still succeeds: a bad texture list costs the description but not the object.
    ASSERT_EQ(1, kyModelParse(&object, &description, file.data(), file.size()));
    EXPECT_NE(nullptr, object);
    EXPECT_EQ(nullptr, description);

    // A channel whose keys run past the motion's chunk is ignored.
    DkMotion motion;
    DkChannel c;
    c.flags = 0x100;
    c.keyWord = 0x20002;
    c.keys = {dkKeyFloat(0, 1), dkKeyFloat(10, 3)};
    // The stored count says 5000 while two keys are written, so the key range runs out of the
    // chunk.
    c.rawKeyCount = 5000;
    // Both channels start as copies of the bad one; the reset below gives the second its true key
    // count, leaving a good channel right after a bad one.
    motion.channels = {c, c};
    motion.channels[1].rawKeyCount.reset();
    ExactBlock moving(dkWriteModelFile(model, {}, {motion}));
    ASSERT_EQ(1, kyModelParse(&object, nullptr, moving.data(), moving.size()));
    auto* m = static_cast<ZUS_MOTION*>(
        kyModelFindChunk(moving.data(), moving.size(), "QZMO", 0, nullptr));
    ASSERT_NE(nullptr, m);
    // An ignored channel stays in the array with its flags cleared to 0, so the indices of later
    // channels do not shift.
    EXPECT_EQ(0u, m->channels.get()[0].flags);
    EXPECT_EQ(0x100u, m->channels.get()[1].flags);
}

namespace {

class KyModelLoad : public KyModelLoadFixture {
protected:
    // An 8 MiB heap and 4096 bytes for each draw buffer. The fixture adds the process id to the
    // root name, so test processes running side by side do not share a directory.
    KyModelLoad() : KyModelLoadFixture("modelload", 8 << 20, 0x1000) {}
};

}  // namespace

TEST_F(KyModelLoad, ModelAndTexturesFromAnArchiveAreReadyWhenTheRequestIsDone) {
    DkTexEntry a, b, missing;
    a.name = "tex_a.gbx";
    a.minCode = 5;
    b.name = "tex_b.gbx";
    missing.name = "none.gbx";
    // The list order is a, missing, b, so the absent texture sits between two present ones and
    // shows that a gap does not stop or shift the loads after it. The archive names are upper
    // case, matching the names once folded.
    ExactBlock archive(dkWriteKyb({{"QUAD.ZNO", dkWriteModelFile(dkQuadModel(), {a, missing, b})},
                                   {"TEX_A.GBX", gbix()},
                                   {"TEX_B.GBX", gbix()}}));
    ASSERT_EQ(1, kyArcSetupInBlock(archive.data(), archive.size()));
    KY_ARC_ENTRY* entry = nullptr;
    void* file = kyArcGetByName(archive.data(), "QUAD.ZNO", &entry);
    ASSERT_NE(nullptr, file);

    // Counted before the load, as the baseline that the release must return to.
    const int live = d3d9LiveObjectCount();
    ZUS_OBJECT* work = nullptr;
    ZUS_TEXLIST* list = nullptr;
    void* memory = nullptr;
    // The object and list pointers are set on return, but their device resources are created
    // later, when the draw thread's requests run. The returned index is what tells when that has
    // happened.
    const int index =
        kyModelLoad(&work, &list, &memory, file, entry->size, 0, 0, nullptr, archive.data());
    ASSERT_GE(index, 0);
    ASSERT_NE(nullptr, work);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(3, list->count);
    // The list lies at the start of the memory block, so freeing memory frees the list too;
    // freeing both would be a double free.
    EXPECT_EQ(memory, static_cast<void*>(list));
    EXPECT_EQ(0, kyDrawReqIsDone(index));
    frame();
    ASSERT_EQ(1, kyDrawReqIsDone(index));
    const ZUS_VERTEX_LIST* vertices = zuGetEntryVertexList(&work->vertexLists.get()[0]);
    EXPECT_NE(nullptr, d3d9HandleVertexBuffer(vertices->vertexBuffer));
    ZUS_TEXINFO* records = list->entries.get();
    EXPECT_NE(nullptr, zuGetTexInfoTexture(&records[0]));
    EXPECT_EQ(nullptr, zuGetTexInfoTexture(&records[1]));  // not in the archive: skipped
    EXPECT_NE(nullptr, zuGetTexInfoTexture(&records[2]));
    EXPECT_EQ(4u, zuGetTexInfoWidth(&records[2]));
    EXPECT_EQ(2u, records[0].mipFilter);  // code 5: linear mips

    // Releasing is a request as well. The heap blocks are freed after the frame that runs it,
    // since the request still works on the object and list until then.
    const int released = kyModelRelease(work, list);
    frame();
    EXPECT_EQ(1, kyDrawReqIsDone(released));
    EXPECT_EQ(live, d3d9LiveObjectCount());
    kyHeapFree(work);
    kyHeapFree(memory);
}

TEST_F(KyModelLoad, TexturesFromFilesAndModelsWithoutTextures) {
    ASSERT_TRUE(dkWriteFile("TEX/TEX_A.GBX", gbix()));
    DkTexEntry a;
    a.name = "tex_a.gbx";
    ExactBlock file(dkWriteModelFile(dkQuadModel(), {a}));
    ZUS_OBJECT* work = nullptr;
    ZUS_TEXLIST* list = nullptr;
    void* memory = nullptr;
    // Without an archive, the path prefix and the folded name form the file name, here
    // TEX/TEX_A.GBX, relative to the data root that the fixture made current.
    const int index =
        kyModelLoad(&work, &list, &memory, file.data(), file.size(), 0, 0, "TEX/", nullptr);
    ASSERT_GE(index, 0);
    frame();
    ASSERT_EQ(1, kyDrawReqIsDone(index));
    EXPECT_NE(nullptr, zuGetTexInfoTexture(&list->entries.get()[0]));
    kyModelRelease(work, list);
    frame();
    kyHeapFree(work);
    kyHeapFree(memory);

    // A path that does not fit its buffer is refused and queues nothing.
    ZUS_TEXINFO record{};
    KY_TXB_ENTRY entry{};
    char name[] = "TEX_A.GBX";
    entry.name.set(name);
    // The prefix alone is 256 characters, and the 9-character name brings the path to 265.
    const std::string prefix(256, 'p');
    EXPECT_EQ(-1, kyTextureLoad(&record, &entry, prefix.c_str(), nullptr, 0));
    EXPECT_EQ(-1, kyTextureLoad(&record, &entry, "NOWHERE/", nullptr, 0));
    // Covers both calls above: neither the overlong path nor the missing file left a request
    // behind.
    EXPECT_EQ(0, kyDrawReqBacklog());

    // No texture list in the file: no textures, the build's request returned.
    ExactBlock bare(dkWriteModelFile(dkQuadModel(), {}));
    const int build =
        kyModelLoad(&work, &list, &memory, bare.data(), bare.size(), 0, 0, "TEX/", nullptr);
    ASSERT_GE(build, 0);
    // The list exists even with no textures, so callers can read its count, release it and free
    // its memory in the same way as for a textured model.
    EXPECT_EQ(0, list->count);
    EXPECT_EQ(1, kyDrawReqBacklog());
    frame();
    EXPECT_EQ(1, kyDrawReqIsDone(build));
    kyModelRelease(work, list);
    frame();
    kyHeapFree(work);
    kyHeapFree(memory);

    // A refused file loads nothing, and says so in one line, which names the
    // file and the member being loaded.
    struct Refusal {
        size_t at;
        uint32_t (*value)(const DkBytes& b);
        const char* line;
    };
    // The first two break the container: a chunk area past the file, and a size off the 4-byte
    // grid. The third passes those checks and fails later, at the object: a chunk ends at 8 +
    // size, so data at size + 4 has 4 bytes left.
    const Refusal refusals[] = {
        {12, [](const DkBytes&) { return 0x100000u; }, "model file refused"},
        {36, [](const DkBytes& b) { return word(b, 36) + 1; }, "model file refused"},
        // The object's data starts 4 bytes before its chunk ends.
        {40, [](const DkBytes& b) { return word(b, 36) + 4; }, "object refused"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.line);
        DkBytes spoiled = bare.bytes();
        dkPut32(spoiled, r.at, r.value(spoiled));
        ExactBlock refused(spoiled);
        testing::internal::CaptureStderr();
        {
            // The inner scope limits how long the name object lives: it covers the load and is
            // gone before the log is read.
            KY_ARC_REPORT_NAME name("G_ZONE1/GMK/GMK_A_MDL.KYB", 2);
            EXPECT_EQ(-1, kyModelLoad(&work, &list, &memory, refused.data(), refused.size(), 0, 0,
                                      nullptr, nullptr));
        }
        const std::string log = testing::internal::GetCapturedStderr();
        // Counting line ends catches a refusal that is reported by more than one layer.
        EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
        EXPECT_NE(std::string::npos,
                  log.find(std::string(": G_ZONE1/GMK/GMK_A_MDL.KYB, member 2: ") + r.line))
            << log;
    }
}
