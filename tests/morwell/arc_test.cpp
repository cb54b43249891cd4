// KYB archives: relocation, member preparation, look-ups and the bounded form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/morwell/source/library/ky_arc.h"
#include "tools/datakit/datakit.h"

namespace {

// Archive bytes in a 64-byte aligned block, as loaded files are.
struct Block {
    explicit Block(const DkBytes& bytes)
        : size(bytes.size()), storage((bytes.size() + 63) / 64 + 1) {
        std::memcpy(data(), bytes.data(), bytes.size());
    }
    char* data() { return reinterpret_cast<char*>(storage.data()); }
    size_t size;
    struct alignas(64) Granule {
        char bytes[64];
    };
    std::vector<Granule> storage;
};

DkBytes member(const std::string& text) { return dkBytesOf(text); }

DkBytes sampleArchive() {
    DkBytes inner = dkWriteKyb({{"in.dds", member("DDS inner")}, {"x.asg", member("#ASGdata")}});
    return dkWriteKyb({
        {"tex\\ring.dds", member("DDS ring")},
        {"nested.kyb", inner},
        {"Map.DDS", member("DDS map")},
        {"a\\b.c\\noext", member("plain")},
        {"water.dds", member("DDS water")},
    });
}

TEST(ArcTest, RelocatesOnceAndResolvesAddresses) {
    const DkBytes bytes = sampleArchive();
    Block block(bytes);
    EXPECT_EQ(1, kyArcRelocate(block.data()));
    EXPECT_EQ('!', block.data()[0]);
    KY_ARC_ENTRY* entry = nullptr;
    void* first = kyArcGetByIndex(block.data(), 0, &entry);
    ASSERT_NE(nullptr, entry);
    const uint32_t storedOffset = bytes[32] | bytes[33] << 8 | bytes[34] << 16 | bytes[35] << 24;
    EXPECT_EQ(block.data() + storedOffset, first);
    EXPECT_EQ(0, kyArcRelocate(block.data()));
    EXPECT_EQ(first, kyArcGetByIndex(block.data(), 0, nullptr));
}

TEST(ArcTest, SetupPreparesNestedArchivesAndLeavesOtherKinds) {
    for (bool bounded : {false, true}) {
        SCOPED_TRACE(bounded ? "bounded" : "trusted");
        Block block(sampleArchive());
        EXPECT_EQ(1,
                  bounded ? kyArcSetupInBlock(block.data(), block.size) : kyArcSetup(block.data()));
        char* nested = static_cast<char*>(kyArcGetByName(block.data(), "NESTED.KYB", nullptr));
        ASSERT_NE(nullptr, nested);
        EXPECT_EQ('!', nested[0]);
        EXPECT_STREQ("DDS inner", static_cast<char*>(kyArcGetByName(nested, "IN.DDS", nullptr)));
        // "ASG" is not registered here, so the nested member keeps its mark.
        EXPECT_EQ('#', static_cast<char*>(kyArcGetByIndex(nested, 1, nullptr))[0]);
        EXPECT_EQ('D', static_cast<char*>(kyArcGetByIndex(block.data(), 0, nullptr))[0]);
        EXPECT_EQ(0,
                  bounded ? kyArcSetupInBlock(block.data(), block.size) : kyArcSetup(block.data()));
    }
}

TEST(ArcTest, NameLookUpIgnoresTheDirectoryAndIsCaseSensitive) {
    Block block(sampleArchive());
    kyArcRelocate(block.data());
    struct Case {
        const char* name;
        const char* found;
    };
    const Case cases[] = {
        {"RING.DDS", "DDS ring"}, {"ring.dds", nullptr}, {"TEX\\RING.DDS", nullptr},
        {"MAP.DDS", "DDS map"},   {"NOEXT", "plain"},    {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KY_ARC_ENTRY* entry = reinterpret_cast<KY_ARC_ENTRY*>(1);
        const char* data = static_cast<const char*>(kyArcGetByName(block.data(), c.name, &entry));
        if (c.found == nullptr) {
            EXPECT_EQ(nullptr, data);
            EXPECT_EQ(nullptr, entry);
        } else {
            ASSERT_NE(nullptr, data);
            EXPECT_STREQ(c.found, data);
            EXPECT_EQ(strlen(c.found), entry->size);
        }
    }
}

TEST(ArcTest, NamesAreComparedWithinTheir32Bytes) {
    const std::string full(32, 'N');
    DkBytes bytes = dkWriteKyb({{"x", member("one")}, {"y", member("two")}});
    dkPutText(bytes, 32 + 16 * 2, full);  // name 0 fills all 32 bytes, no terminator
    Block block(bytes);
    kyArcRelocate(block.data());
    EXPECT_STREQ("one", static_cast<char*>(kyArcGetByName(block.data(), full.c_str(), nullptr)));
    EXPECT_EQ(nullptr, kyArcGetByName(block.data(), (full + "Y").c_str(), nullptr));
}

TEST(ArcTest, ExtensionWalkVisitsEveryMatchInOrder) {
    Block block(sampleArchive());
    kyArcRelocate(block.data());
    std::vector<std::string> seen;
    for (void* p = kyArcFindByExtension(block.data(), "dds", nullptr, nullptr); p != nullptr;
         p = kyArcFindByExtension(block.data(), "dds", p, nullptr)) {
        seen.push_back(static_cast<char*>(p));
    }
    EXPECT_TRUE(seen.empty());  // names are upper case after relocation
    for (void* p = kyArcFindByExtension(block.data(), "DDS", nullptr, nullptr); p != nullptr;
         p = kyArcFindByExtension(block.data(), "DDS", p, nullptr)) {
        seen.push_back(static_cast<char*>(p));
    }
    EXPECT_EQ((std::vector<std::string>{"DDS ring", "DDS map", "DDS water"}), seen);
    // A name without a '.' is its own extension; after a backslash it is empty.
    EXPECT_STREQ("plain",
                 static_cast<char*>(kyArcFindByExtension(block.data(), "", nullptr, nullptr)));
    const char unknown[] = "elsewhere";
    KY_ARC_ENTRY* entry = reinterpret_cast<KY_ARC_ENTRY*>(1);
    EXPECT_EQ(nullptr, kyArcFindByExtension(block.data(), "DDS", unknown, &entry));
    EXPECT_EQ(nullptr, entry);
}

TEST(ArcTest, LookUpsRefuseBadIndicesAndUnrelocatedArchives) {
    Block block(sampleArchive());
    KY_ARC_ENTRY* entry = reinterpret_cast<KY_ARC_ENTRY*>(1);
    EXPECT_EQ(nullptr, kyArcGetByIndex(block.data(), 0, &entry));
    EXPECT_EQ(nullptr, entry);
    EXPECT_EQ(nullptr, kyArcGetByName(block.data(), "MAP.DDS", nullptr));
    EXPECT_EQ(nullptr, kyArcFindByExtension(block.data(), "DDS", nullptr, nullptr));
    kyArcRelocate(block.data());
    for (int index : {5, 6, -1, 1 << 30}) {
        entry = reinterpret_cast<KY_ARC_ENTRY*>(1);
        EXPECT_EQ(nullptr, kyArcGetByIndex(block.data(), index, &entry)) << index;
        EXPECT_EQ(nullptr, entry);
    }
    EXPECT_NE(nullptr, kyArcGetByIndex(block.data(), 4, nullptr));
}

TEST(ArcTest, BoundedRelocationRefusesCorruptLayouts) {
    struct Case {
        const char* what;
        void (*corrupt)(DkBytes&);
    };
    // Three members of 64-byte aligned data: entries at 32, names at 80,
    // data from 192.
    const Case cases[] = {
        {"entry table past the end",
         [](DkBytes& b) { dkPut32(b, 20, static_cast<uint32_t>(b.size())); }},
        {"name table past the end",
         [](DkBytes& b) { dkPut32(b, 28, static_cast<uint32_t>(b.size()) - 8); }},
        {"huge count", [](DkBytes& b) { dkPut32(b, 16, 0x10000000); }},
        {"member past the end",
         [](DkBytes& b) { dkPut32(b, 32 + 16, static_cast<uint32_t>(b.size())); }},
        {"member size past the end", [](DkBytes& b) { dkPut32(b, 32 + 4, 0xFFFFFFF0u); }},
        {"member on the header", [](DkBytes& b) { dkPut32(b, 32, 4); }},
        {"member on the entries", [](DkBytes& b) { dkPut32(b, 32, 40); }},
        {"members overlap", [](DkBytes& b) { dkPut32(b, 32 + 16 + 4, 200); }},
        {"entry table on the header", [](DkBytes& b) { dkPut32(b, 20, 8); }},
        {"entry table misaligned", [](DkBytes& b) { dkPut32(b, 20, 34); }},
        {"block shorter than the header", [](DkBytes& b) { b.resize(20); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DkBytes bytes = dkWriteKyb(
            {{"a.bin", member("#KYBfake")}, {"b.bin", member("BBBB")}, {"c.bin", member("C")}});
        c.corrupt(bytes);
        Block block(bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(-1, kyArcSetupInBlock(block.data(), block.size));
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, message.find("archive refused")) << message;
        // Nothing written but the tag, lowered so that nothing takes it for an
        // archive again, and the proof of that in the two unread header words.
        EXPECT_EQ(0, std::memcmp(block.data(), "#kyb", 4));
        EXPECT_EQ(0, std::memcmp(block.data() + 4, bytes.data() + 4, 4));
        EXPECT_EQ(0, std::memcmp(block.data() + 16, bytes.data() + 16, bytes.size() - 16));
        EXPECT_EQ(nullptr, kyArcGetByIndex(block.data(), 0, nullptr));
        // Asked again, it is refused at once and silently.
        testing::internal::CaptureStderr();
        EXPECT_EQ(-1, kyArcSetupInBlock(block.data(), block.size));
        EXPECT_EQ(-1, kyArcRelocateInBlock(block.data(), block.size));
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
    }
}

TEST(ArcTest, RefusedNestedArchiveStaysUnpreparedInsideAGoodOne) {
    DkBytes inner = dkWriteKyb({{"in.bin", member("inner data")}});
    dkPut32(inner, 32 + 4, static_cast<uint32_t>(inner.size()));  // member runs past its archive
    Block block(dkWriteKyb({{"in.kyb", inner}, {"after.bin", member("after")}}));
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, kyArcSetupInBlock(block.data(), block.size));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("archive refused"));
    char* nested = static_cast<char*>(kyArcGetByName(block.data(), "IN.KYB", nullptr));
    ASSERT_NE(nullptr, nested);
    EXPECT_EQ('#', nested[0]);
    EXPECT_EQ(nullptr, kyArcGetByIndex(nested, 0, nullptr));
    EXPECT_STREQ("after", static_cast<char*>(kyArcGetByName(block.data(), "AFTER.BIN", nullptr)));
}

TEST(ArcTest, RefusalsAreOneLineNamingTheFileAndTheMember) {
    DkBytes cut = sampleArchive();
    cut.resize(cut.size() - 4);  // the last member runs past the end
    Block whole(cut);
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, kyArcSetupInBlock(whole.data(), whole.size, "DATA/CUT.KYB"));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(-1, kyArcRelocateInBlock(whole.data(), whole.size, "DATA/CUT.KYB"));
    }
    EXPECT_EQ("kyArc: DATA/CUT.KYB: archive refused (member outside the block)\n",
              testing::internal::GetCapturedStderr());

    // Inside a sound archive: the member of the file that holds the fault.
    DkBytes inner = dkWriteKyb({{"in.bin", member("inner data")}});
    dkPut32(inner, 32 + 4, static_cast<uint32_t>(inner.size()));
    DkBytes bundle = dkBytesOf("#TXB");
    bundle.resize(8, 0);
    bundle[4] = 0x7F;  // its table (a big-endian offset) far outside
    Block block(dkWriteKyb(
        {{"a.bin", member("a")}, {"b.kyb", dkWriteKyb({{"in.kyb", inner}})}, {"c.txb", bundle}}));
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, kyArcSetupInBlock(block.data(), block.size, "DATA/SET.KYB"));
    EXPECT_EQ(
        "kyArc: DATA/SET.KYB, member 1: archive refused (member outside the block)\n"
        "kyTxb: DATA/SET.KYB, member 2: bundle refused (texture table outside the bundle)\n",
        testing::internal::GetCapturedStderr());
    // Without a name the lines say what was refused.
    Block unnamed(cut);
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, kyArcRelocateInBlock(unnamed.data(), unnamed.size));
    EXPECT_EQ("kyArc: archive refused (member outside the block)\n",
              testing::internal::GetCapturedStderr());
}

// Relocated and refused are states of memory this process prepared: a file
// that arrives so marked is neither, whatever its tables hold. Each is
// refused in one line naming it, its mark lowered, and nothing reads it.
TEST(ArcTest, ArchivesMarkedRelocatedOrRefusedInTheFileAreRefusedNotTrusted) {
    struct Case {
        const char* mark;
        uint32_t entries;  // the entry table's offset; 0: as written
        const char* reason;
    };
    const Case cases[] = {
        {"!kyb", 0x7FFFFFF0, "marked refused in the file"},  // far entries
        {"!kyb", 0, "marked refused in the file"},
        {"!KYB", 0, "marked relocated in the file"},  // stored offsets read as relocated
        {"!KYB", 0x7FFFFFF0, "marked relocated in the file"},
        {"#kyb", 0, "marked refused in the file"},
        {"#KYA", 0, "not tagged KYB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mark << " entries " << c.entries);
        DkBytes bytes = dkWriteKyb({{"a.bin", member("data")}, {"b.bin", member("more")}});
        std::memcpy(bytes.data(), c.mark, 4);
        if (c.entries != 0)
            dkPut32(bytes, 20, c.entries);
        for (bool setup : {false, true}) {
            Block block(bytes);
            testing::internal::CaptureStderr();
            EXPECT_EQ(-1, setup ? kyArcSetupInBlock(block.data(), block.size, "G/FORGED.KYB")
                                : kyArcRelocateInBlock(block.data(), block.size, "G/FORGED.KYB"));
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(0u, said.rfind("kyArc: G/FORGED.KYB: archive refused (", 0)) << said;
            EXPECT_NE(std::string::npos, said.find(c.reason)) << said;
            EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
            EXPECT_EQ(0, std::memcmp(block.data(), "#kyb", 4));
            EXPECT_EQ(0, kyArcIsRelocated(block.data()));
            EXPECT_EQ(1, kyArcIsRefused(block.data(), block.size));
            EXPECT_EQ(nullptr, kyArcGetByIndex(block.data(), 0, nullptr));
            EXPECT_EQ(nullptr, kyArcGetByName(block.data(), "A.BIN", nullptr));
            EXPECT_EQ(nullptr, kyArcFindByExtension(block.data(), "BIN", nullptr, nullptr));
            testing::internal::CaptureStderr();
            EXPECT_EQ(-1, kyArcSetupInBlock(block.data(), block.size, "G/FORGED.KYB"));
            EXPECT_EQ("", testing::internal::GetCapturedStderr()) << "named once";
        }
    }

    // The bytes of an archive this process relocated, copied elsewhere (as a
    // file saved from memory would hold them), are not relocated there.
    Block relocated(dkWriteKyb({{"a.bin", member("data")}}));
    ASSERT_EQ(1, kyArcRelocateInBlock(relocated.data(), relocated.size));
    EXPECT_EQ(1, kyArcIsRelocated(relocated.data()));
    EXPECT_EQ(0, kyArcRelocateInBlock(relocated.data(), relocated.size));
    Block copy(DkBytes(relocated.data(), relocated.data() + relocated.size));
    EXPECT_EQ(0, kyArcIsRelocated(copy.data()));
    EXPECT_EQ(nullptr, kyArcGetByIndex(copy.data(), 0, nullptr));
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, kyArcRelocateInBlock(copy.data(), copy.size));
    EXPECT_NE(std::string::npos,
              testing::internal::GetCapturedStderr().find("marked relocated in the file"));

    // At the top: a stored '!' with a count no block holds.
    DkBytes top = dkWriteKyb({{"a.bin", member("data")}});
    top[0] = '!';
    dkPut32(top, 16, 0x10000000);
    Block topBlock(top);
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, kyArcSetupInBlock(topBlock.data(), topBlock.size));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("archive refused"));
    EXPECT_EQ('#', topBlock.data()[0]);
    EXPECT_EQ(nullptr, kyArcGetByIndex(topBlock.data(), 1000, nullptr));

    // Nested: a member stored as "!KYB" inside a sound archive.
    DkBytes inner = dkWriteKyb({{"in.bin", member("inner")}});
    inner[0] = '!';
    dkPut32(inner, 16, 0x1000000);
    Block block(dkWriteKyb({{"in.kyb", inner}, {"b.bin", member("b")}}));
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, kyArcSetupInBlock(block.data(), block.size));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("archive refused"));
    char* nested = static_cast<char*>(kyArcGetByName(block.data(), "IN.KYB", nullptr));
    ASSERT_NE(nullptr, nested);
    EXPECT_EQ('#', nested[0]);
    EXPECT_EQ(nullptr, kyArcGetByIndex(nested, 0, nullptr));
}

TEST(ArcTest, SharedNestedArchivesAreHandledOnceAndNestingIsBounded) {
    // 41 archives, each holding the next through three entries that share it.
    DkBytes level = dkWriteKyb({{"leaf.bin", member("leaf")}});
    for (int depth = 0; depth < 40; ++depth) {
        DkArcMember shared{"m.kyb"};
        shared.rawOffset = 192;  // where the first member's data starts
        shared.rawSize = static_cast<uint32_t>(level.size());
        level = dkWriteKyb({{"n.kyb", level}, shared, shared});
    }
    Block block(level);
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, kyArcSetupInBlock(block.data(), block.size));
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_NE(std::string::npos, errors.find("nested too deep"));
    EXPECT_EQ(errors.find("nested too deep"), errors.rfind("nested too deep"));  // once
    char* archive = block.data();
    for (int depth = 0; depth < 32; ++depth) {
        SCOPED_TRACE(depth);
        ASSERT_EQ('!', archive[0]);
        char* next = static_cast<char*>(kyArcGetByIndex(archive, 0, nullptr));
        ASSERT_NE(nullptr, next);
        EXPECT_EQ(next, kyArcGetByIndex(archive, 2, nullptr));
        archive = next;
    }
    EXPECT_EQ('#', archive[0]);  // the 33rd level is left as stored
    EXPECT_EQ(nullptr, kyArcGetByIndex(archive, 0, nullptr));
    EXPECT_EQ(0, kyArcSetupInBlock(block.data(), block.size));
}

TEST(ArcTest, BoundedMemberResolutionTakesTheSizeFromTheEntry) {
    // An archive only relocated, as a loader does before it resolves members one by one.
    DkBytes bad = dkWriteKyb({{"in.bin", member("inner data")}});
    dkPut32(bad, 32 + 4, static_cast<uint32_t>(bad.size()));  // member runs past its archive
    DkBytes marked = dkWriteKyb({{"in.bin", member("inner")}});
    marked[0] = '!';  // stored as relocated, with a count no block holds
    dkPut32(marked, 16, 0x1000000);
    Block block(dkWriteKyb({
        {"good.kyb", dkWriteKyb({{"in.bin", member("inner")}})},
        {"bad.kyb", bad},
        {"marked.kyb", marked},
        {"tex.txb", member("#TXBbundle")},
        {"two.bin", member("#K")},
    }));
    ASSERT_EQ(1, kyArcRelocateInBlock(block.data(), block.size));
    struct Case {
        const char* name;
        int result;
        char mark;
    };
    const Case cases[] = {
        {"GOOD.KYB", 1, '!'},    // relocated within its entry's size
        {"BAD.KYB", 0, '#'},     // refused by its entry's size, left as stored
        {"MARKED.KYB", 0, '#'},  // marked relocated in its file: refused
        {"TEX.TXB", 0, '#'},     // refused by its kind's sized handler
        {"TWO.BIN", 0, '#'},     // too small to hold a tag: its bytes are not read
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KY_ARC_ENTRY* entry = nullptr;
        char* data = static_cast<char*>(kyArcGetByName(block.data(), c.name, &entry));
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(c.result, kyArcResolveMemberInBlock(data, entry->size));
        EXPECT_EQ(c.mark, data[0]);
        EXPECT_EQ(0, kyArcResolveMemberInBlock(data, entry->size));  // once only
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, errors.find("archive refused"));
    char* good = static_cast<char*>(kyArcGetByName(block.data(), "GOOD.KYB", nullptr));
    EXPECT_STREQ("inner", static_cast<char*>(kyArcGetByName(good, "IN.BIN", nullptr)));
    char* refused = static_cast<char*>(kyArcGetByName(block.data(), "MARKED.KYB", nullptr));
    EXPECT_EQ(nullptr, kyArcGetByIndex(refused, 0, nullptr));

    // A two-byte member in a block of its own: nothing past it is read.
    std::unique_ptr<char[]> two(new char[2]{'#', 'K'});
    EXPECT_EQ(0, kyArcResolveMemberInBlock(two.get(), 2));
}

TEST(Rel32Test, SelfRelativeReferences) {
    struct Layout {
        Rel32<int> near;
        int pad[3];
        int target;
    } layout{};
    EXPECT_EQ(nullptr, layout.near.get());
    EXPECT_TRUE(layout.near.set(&layout.target));
    EXPECT_EQ(&layout.target, layout.near.get());
    EXPECT_EQ(16u, layout.near.raw());
    *layout.near = 5;
    EXPECT_EQ(5, layout.target);
    // The stored form counts from the block start.
    layout.near.setRaw(16);
    EXPECT_TRUE(layout.near.relocate(&layout));
    EXPECT_EQ(&layout.target, layout.near.get());
    // Out of 32-bit reach, or at the field itself, is refused and changes nothing.
    const int* far =
        reinterpret_cast<const int*>(reinterpret_cast<uintptr_t>(&layout) + (uintptr_t{1} << 33));
    EXPECT_FALSE(layout.near.set(far));
    EXPECT_FALSE(layout.near.set(reinterpret_cast<const int*>(&layout.near)));
    EXPECT_EQ(&layout.target, layout.near.get());
    EXPECT_TRUE(layout.near.set(nullptr));
    EXPECT_FALSE(layout.near);
}

// A one-member archive written out by hand from the format table.
const uint8_t kGoldenArchive[] =
    {
        '#',  'K',  'Y',  'B',  32,  0,   0,   0,  // magic, header size
        0,    0,    0,    0,    0,   0,   0,   0,  // two unread words
        1,    0,    0,    0,    32,  0,   0,   0,  // count 1, entries at 32
        128,  0,    0,    0,    48,  0,   0,   0,  // data area at 128, names at 48
        128,  0,    0,    0,    4,   0,   0,   0,  // entry: data at 128, size 4
        0xFF, 0xFF, 0xFF, 0xFF, 0,   0,   0,   0,  // word -1, two half-words 0
        'd',  'i',  'r',  '\\', 'a', '.', 'b', 'i', 'n', 0, 0, 0, 0, 0, 0, 0,
        0,    0,    0,    0,    0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0,  // name, 32 bytes
        0,    0,    0,    0,    0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0,
        0,    0,    0,    0,    0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0,
        0,    0,    0,    0,    0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0,  // padding to 128
        '#',  'Q',  'Q',  'Q',                                                 // member data
};

TEST(ArcTest, GoldenArchiveMatchesTheWriterAndReads) {
    const DkBytes golden(std::begin(kGoldenArchive), std::end(kGoldenArchive));
    EXPECT_EQ(golden, dkWriteKyb({{"dir\\a.bin", member("#QQQ")}}));
    Block block(golden);
    EXPECT_EQ(1, kyArcSetupInBlock(block.data(), block.size));
    KY_ARC_ENTRY* entry = nullptr;
    char* data = static_cast<char*>(kyArcGetByName(block.data(), "A.BIN", &entry));
    ASSERT_EQ(block.data() + 128, data);
    EXPECT_EQ(-1, entry->word);
    EXPECT_EQ('#', data[0]);  // "QQQ" is no registered kind
    EXPECT_EQ(0, std::memcmp(block.data() + 48, "DIR\\A.BIN", 10));
}

TEST(ArcTest, AsgHandlerMarksOnce) {
    char asg[] = "#ASGpayload";
    char other[] = "#KYEpayload";
    EXPECT_EQ(1, kyAsgRelocate(asg));
    EXPECT_EQ('!', asg[0]);
    EXPECT_EQ(0, kyAsgRelocate(asg));
    EXPECT_EQ(0, kyAsgRelocate(other));
    EXPECT_EQ(0, kyAsgRelocate(nullptr));
    // The sized form reads only a member that holds its tag.
    char sized[] = "#ASG";
    EXPECT_EQ(-1, kyAsgRelocateInBlock(sized, 3));
    EXPECT_EQ('#', sized[0]);
    EXPECT_EQ(1, kyAsgRelocateInBlock(sized, 4));
    EXPECT_EQ('!', sized[0]);
}

int gCalls = 0;
int countingHandler(void*) {
    ++gCalls;
    return 1;
}
size_t gSizedSize = 0;
int countingSizedHandler(void*, size_t size) {
    gSizedSize = size;
    return 1;
}

// Runs last in this program: it fills the registry.
TEST(ArcTest, ZzRegistryHoldsSixteenKinds) {
    EXPECT_EQ(0, kyArcRegisterType("KYB", countingHandler));  // built in
    EXPECT_EQ(1, kyArcRegisterType("KYA", countingHandler));
    EXPECT_EQ(0, kyArcRegisterType("KYA", countingHandler));
    char tag[4] = "T00";
    for (int i = 0; i < 12; ++i) {
        tag[2] = static_cast<char>('A' + i);
        EXPECT_EQ(1,
                  kyArcRegisterType(tag, countingHandler, i == 0 ? countingSizedHandler : nullptr))
            << tag;
    }
    EXPECT_EQ(-1, kyArcRegisterType("ZZZ", countingHandler));
    EXPECT_EQ(-1, kyArcRegisterType("KYA", countingHandler));

    char kya[] = "#KYAanim";
    char done[] = "!KYAanim";
    char unknown[] = "#ZZZdata";
    EXPECT_EQ(1, kyArcResolveMember(kya));
    EXPECT_EQ('!', kya[0]);
    EXPECT_EQ(1, gCalls);
    EXPECT_EQ(0, kyArcResolveMember(kya));
    EXPECT_EQ(0, kyArcResolveMember(done));
    EXPECT_EQ(0, kyArcResolveMember(unknown));
    EXPECT_EQ(1, gCalls);

    // From a file: the sized handler with the member's size; a kind
    // registered without one is not prepared.
    char sized[] = "#T0Adata";
    char plain[] = "#T0Bdata";
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, kyArcResolveMemberInBlock(sized, 6));
    EXPECT_EQ(6u, gSizedSize);
    EXPECT_EQ(0, kyArcResolveMemberInBlock(plain, 8));
    EXPECT_EQ(0, kyArcResolveMemberInBlock(plain, 8));
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string noSized = "kind T0B cannot be prepared from a file";
    ASSERT_NE(std::string::npos, errors.find(noSized)) << errors;
    EXPECT_EQ(errors.find(noSized), errors.rfind(noSized));  // one line for the kind
    EXPECT_EQ('#', plain[0]);
    EXPECT_EQ(1, gCalls);
}

}  // namespace
