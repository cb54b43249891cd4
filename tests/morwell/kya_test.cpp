// KYA preparation: the hand-written layout, preparing once, and refusing
// data that would make the runtime read or write outside the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_kya.h"
#include "tests/morwell/kya_fixture.h"

namespace {

// One node showing one 30-frame part whose position moves from (0, 0, 0) at
// frame 0 to (200, 100, 5) at frame 20, written byte by byte from the tables.
const std::vector<uint8_t> kGolden = {
    '#', 'K', 'Y', 'A', 0, 0, 0, 0,  // mark, tag, unread word
    1, 0, 0, 0, 1, 0, 0, 0,          // 1 node, 1 part
    32, 0, 0, 0, 36, 0, 0, 0,        // node table, part table
    0, 0, 0, 0, 0, 0, 0, 0,          // no optional tables
    40, 0, 0, 0,                     // @32 node table: the node record
    64, 0, 0, 0,                     // @36 part table: the part record
    // @40 node: unread, index 0, no child, no sibling, no extra, part @64
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0, 0,
    // @64 part: layout 1, index 0, length 30, unread
    1, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0,
    // rectangle -8, -4, 8, 4
    0, 0, 0, 0xC1, 0, 0, 0x80, 0xC0, 0, 0, 0, 0x41, 0, 0, 0x80, 0x40,
    // set A @120, no B, C, D, E, no next segment
    120, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // @120 set A: flags 0; channel 1 empty; channel 2: 2 keys, 30 frames, keys @156, values @172
    0, 0, 0, 0,                                      //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
    2, 0, 0, 0, 30, 0, 0, 0, 156, 0, 0, 0, 172, 0, 0, 0,
    // @156 keys: frame 0 linear, frame 20 linear
    0, 0, 0, 0, 1, 0, 0, 0, 20, 0, 0, 0, 1, 0, 0, 0,
    // @172 values: (0, 0, 0, w 1) and (200, 100, 5, w 1)
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F,  //
    0, 0, 0x48, 0x43, 0, 0, 0xC8, 0x42, 0, 0, 0xA0, 0x40, 0, 0, 0x80, 0x3F};

// The animation of kGolden in datakit's terms, so that the writer's output can be compared with
// the bytes laid out by hand.
DkKya goldenDescription() {
    DkKyaPart p;
    p.layout = 1;
    p.length = 30;
    p.left = -8, p.top = -4, p.right = 8, p.bottom = 4;
    // The empty first entry is the unused channel; positions belong in the second, which the
    // runtime reads as channel[1].
    p.transform = DkKyaTrack{0,
                             {{},
                              {30,
                               {dkKyaPosition(0, DK_KYA_LINEAR, 0, 0, 0),
                                dkKyaPosition(20, DK_KYA_LINEAR, 200, 100, 5)}}}};
    return kyaOfParts({p});
}

// A tree of three nodes with two chained segments, every set present, and the optional tables.
DkKya fullDescription() {
    DkKya kya;
    // Has the writer add the optional tables, which the tests reach through the header's
    // partExtra.
    kya.extraTables = true;
    DkKyaPart first = kyaStill(10, 20);
    // Shortens the part only; the position channel built by kyaStill keeps its 30 frames.
    first.length = 20;
    first.material = DkKyaTrack{1,
                                {{20, {dkKyaTexture(0, DK_KYA_HOLD, 0, 0, 0, 0, 1, 1)}},
                                 {20, {dkKyaColor(0, DK_KYA_HOLD, 0xFF8000FFu, 0, 1)}}}};
    // The three channels hold child, position and colour keys in that order; the 5 in the position
    // is read back later through channel[1].
    first.child = DkKyaTrack{0,
                             {{20, {dkKyaChild(0, DK_KYA_HOLD, 1, 1, 2, 2, 0)}},
                              {20, {dkKyaPosition(0, DK_KYA_HOLD, 5, 5)}},
                              {20, {dkKyaColor(0, DK_KYA_HOLD, 0xFFFFFFFFu, 0, 1)}}}};
    // Marks on the first and the last frame of a 20-frame segment.
    first.end = DkKyaTrack{0, {{20, {dkKyaMark(0), dkKyaMark(19)}}}};
    const float values[4] = {1, 2, 3, 4};
    first.pattern = DkKyaTrack{0, {{20, {dkKyaPattern(0, DK_KYA_HOLD, 4, 1, values)}}}};
    first.next = 1;
    kya.parts = {first, kyaStill(30, 40), kyaStill(50, 60)};
    // Each entry is part, child, sibling, with -1 for none. Node 0 shows part 0 and has node 1 as
    // child; node 1 shows part 2 and has node 2 as sibling; node 2 shows nothing. Part 1 is
    // reached only as the segment after part 0.
    kya.nodes = {{0, 1, -1}, {2, -1, 2}, {-1, -1, -1}};
    return kya;
}

TEST(KyaTest, GoldenLayoutPreparesAndReadsBack) {
    const DkBytes written = dkWriteKya(goldenDescription());
    // Once the writer matches the hand-made bytes, the other tests can build their data with it
    // and still rest on the documented layout.
    EXPECT_EQ(kGolden, written) << "the writer follows the hand-written layout";
    for (bool bounded : {false, true}) {
        SCOPED_TRACE(bounded ? "bounded" : "trusted");
        // A fresh copy for each variant, because preparing rewrites the block in place.
        ExactBlock block(kGolden);
        EXPECT_EQ(1, bounded ? kyKyaRelocateInBlock(block.data(), block.size())
                             : kyKyaRelocate(block.data()));
        // The first byte turns from '#' to '!' and is what tells prepared data from stored data.
        EXPECT_EQ('!', block.data()[0]);
        const KY_KYA_PART* part = kyKyaGetPart(block.data(), 0);
        // The stored offset 64 must now lead to the record at that place in the block; the same
        // holds for the keys at 156 below.
        ASSERT_EQ(reinterpret_cast<const KY_KYA_PART*>(block.data() + 64), part);
        EXPECT_EQ(part, kyKyaGetNode(block.data(), 0)->part.get());
        EXPECT_EQ(30u, part->length);
        EXPECT_EQ(-8.0f, part->left);
        const KY_KYA_CHANNEL& position = part->transform->channel[1];
        EXPECT_EQ(reinterpret_cast<const KY_KYA_KEY*>(block.data() + 156), position.keys.get());
        EXPECT_EQ(200.0f, static_cast<const KY_KYA_POSITION*>(position.values.get())[1].x);
        // A stored offset of 0 means absent and stays an empty reference after preparing.
        EXPECT_FALSE(part->material);
        // There is one part and one node, so index 1 is already past the end and gives null.
        EXPECT_EQ(nullptr, kyKyaGetPart(block.data(), 1));
        EXPECT_EQ(nullptr, kyKyaGetNode(block.data(), 1));
    }
}

TEST(KyaTest, PreparesOnceAndLeavesOtherDataAlone) {
    for (bool bounded : {false, true}) {
        SCOPED_TRACE(bounded ? "bounded" : "trusted");
        ExactBlock block(dkWriteKya(fullDescription()));
        auto prepare = [&] {
            return bounded ? kyKyaRelocateInBlock(block.data(), block.size())
                           : kyKyaRelocate(block.data());
        };
        ASSERT_EQ(1, prepare());
        const std::vector<uint8_t> once = block.bytes();
        // The second call must report that nothing was done and change no byte; converting again
        // would take finished references for stored offsets.
        EXPECT_EQ(0, prepare());
        EXPECT_EQ(once, block.bytes());
        // Every reference now names what the stored offsets named.
        const auto* header = kyKyaGetHeader(block.data());
        ASSERT_NE(nullptr, header);
        EXPECT_EQ(kyKyaGetPart(block.data(), 0), header->partExtra.get()[0].get());
        const KY_KYA_PART* first = kyKyaGetPart(block.data(), 0);
        EXPECT_EQ(kyKyaGetPart(block.data(), 1), first->next.get());
        EXPECT_EQ(kyKyaGetNode(block.data(), 1), kyKyaGetNode(block.data(), 0)->child.get());
        EXPECT_EQ(kyKyaGetNode(block.data(), 2), kyKyaGetNode(block.data(), 1)->sibling.get());
        EXPECT_EQ(5.0f,
                  static_cast<const KY_KYA_POSITION*>(first->child->channel[1].values.get())[0].x);
        EXPECT_EQ(19u, first->end->channel[0].keys.get()[1].frame);
    }
    // The tag differs from a KYA tag in its last letter only, and the text is longer than the
    // 32-byte header, so it is the tag and not the size that makes both variants return 0.
    ExactBlock other(dkBytesOf("#KYB and more bytes than a header holds......"));
    const std::vector<uint8_t> before = other.bytes();
    EXPECT_EQ(0, kyKyaRelocate(other.data()));
    EXPECT_EQ(0, kyKyaRelocateInBlock(other.data(), other.size()));
    EXPECT_EQ(before, other.bytes());
}

TEST(KyaTest, PartWithoutTracksKeepsItsRectangleAndLength) {
    // Only length and right are set; a part with none of its five track sets must still prepare,
    // with each of those references empty.
    DkKyaPart bare;
    bare.length = 12;
    bare.right = 3;
    ExactBlock block(dkWriteKya(kyaOfParts({bare})));
    ASSERT_EQ(1, kyKyaRelocateInBlock(block.data(), block.size()));
    const KY_KYA_PART* part = kyKyaGetPart(block.data(), 0);
    EXPECT_EQ(12u, part->length);
    EXPECT_EQ(3.0f, part->right);
    EXPECT_FALSE(part->transform || part->material || part->child || part->end || part->pattern);
}

// A record listed twice and a track set two parts share are converted once.
TEST(KyaTest, SharedRecordsArePreparedOnce) {
    // Filled by the writer with the offset of every record, so a test can patch single words
    // without working out positions.
    DkKyaLayout layout;
    ExactBlock block(dkWriteKya(kyaOfParts({kyaStill(1, 2), kyaStill(3, 4)}), &layout));
    // Offset 32 in a part record is its set A, after 16 bytes of leading words and 16 of
    // rectangle.
    put32(block, layout.part[1] + 32, layout.track[0][0]);  // part 1 uses part 0's set A
    // The table holds 4-byte offsets, so this is entry 1; node 1's own record is no longer listed.
    put32(block, layout.nodeTable + 4, layout.node[0]);     // node 0 listed twice
    put32(block, layout.node[0] + 20, layout.part[0]);
    ASSERT_EQ(1, kyKyaRelocateInBlock(block.data(), block.size()));
    const KY_KYA_PART* a = kyKyaGetPart(block.data(), 0);
    const KY_KYA_PART* b = kyKyaGetPart(block.data(), 1);
    EXPECT_EQ(a->transform.get(), b->transform.get());
    const auto* values = static_cast<const KY_KYA_POSITION*>(b->transform->channel[1].values.get());
    // Part 0's x, not the 3 that part 1 was built with. A set converted once per user would no
    // longer lead to these values.
    EXPECT_EQ(1.0f, values[0].x);
    EXPECT_EQ(kyKyaGetNode(block.data(), 0), kyKyaGetNode(block.data(), 1));
    EXPECT_EQ(a, kyKyaGetNode(block.data(), 1)->part.get());
}

TEST(KyaTest, RefusesWhatWouldBeReadOrWrittenOutsideItsPlace) {
    struct Case {
        const char* name;
        // Captureless lambdas fit a plain function pointer, so the block and the layout come in as
        // arguments.
        void (*corrupt)(ExactBlock& b, const DkKyaLayout& l);
    };
    // Patches use the offsets of the hand-written layout. In the header, 12 is the part count and
    // 16 the node table. In a track set, 20 is the second channel's key count, 28 its keys and 32
    // its values. In a node, 4 is the index, 8 the child, 12 the sibling and 20 the part. In a
    // part, 4 is the index, 8 the length and 52 the next segment.
    const Case cases[] = {
        {"node table outside", [](ExactBlock& b, const DkKyaLayout&) { put32(b, 16, 100000); }},
        {"part count beyond the table",
         [](ExactBlock& b, const DkKyaLayout&) { put32(b, 12, 1u << 28); }},
        {"track set not aligned",
         [](ExactBlock& b, const DkKyaLayout& l) { put32(b, l.part[0] + 32, l.track[0][0] + 2); }},
        {"key array past the end",
         [](ExactBlock& b, const DkKyaLayout& l) { put32(b, l.track[0][0] + 20, 5000); }},
        {"value array past the end",
         [](ExactBlock& b, const DkKyaLayout& l) {
             // A position value takes 16 bytes, so an array starting 8 bytes before the end runs 8
             // bytes past it.
             put32(b, l.track[0][0] + 32, static_cast<uint32_t>(b.size()) - 8);
         }},
        {"node index beyond the count",
         [](ExactBlock& b, const DkKyaLayout& l) { put32(b, l.node[1] + 4, 3); }},
        {"part index beyond the count",
         [](ExactBlock& b, const DkKyaLayout& l) { put32(b, l.part[2] + 4, 7); }},
        {"chained segment not listed",
         [](ExactBlock& b, const DkKyaLayout& l) {
             // Clears entry 2 of the part table and node 2's use of that part, leaving the chain
             // from part 1 as the only way to it. The record itself still lies inside the block;
             // its absence from the table is what must be refused.
             put32(b, l.partTable + 8, 0);
             put32(b, l.node[2] + 20, 0);
             put32(b, l.part[1] + 52, l.part[2]);
         }},
        {"child node not listed",
         [](ExactBlock& b, const DkKyaLayout& l) {
             // Node 2 drops out of the table while node 0 names it as child, so the reference
             // leads to a whole but unlisted record.
             put32(b, l.nodeTable + 8, 0);
             put32(b, l.node[0] + 8, l.node[2]);
         }},
        {"shown part not listed",
         [](ExactBlock& b, const DkKyaLayout& l) {
             put32(b, l.partTable + 8, 0);
             put32(b, l.node[0] + 20, l.part[2]);
         }},
        {"segment chain loops through a zero-length segment",
         [](ExactBlock& b, const DkKyaLayout& l) {
             // Parts 0 and 1 follow each other in a circle, and part 1 lasts no frames.
             put32(b, l.part[1] + 8, 0);
             put32(b, l.part[1] + 52, l.part[0]);
             put32(b, l.part[0] + 52, l.part[1]);
         }},
        {"node tree loops",
         [](ExactBlock& b, const DkKyaLayout& l) { put32(b, l.node[1] + 12, l.node[0]); }},
        {"value array over a part record's references",
         [](ExactBlock& b, const DkKyaLayout& l) {
             // Three values of 16 bytes cover 48 bytes of part 1's record and so reach its
             // references, which start at 32. A single value would end before them.
             put32(b, l.track[0][0] + 20, 3);
             put32(b, l.track[0][0] + 32, l.part[1]);
         }},
        {"value array over a track set's references",
         [](ExactBlock& b, const DkKyaLayout& l) {
             // One 16-byte value here covers bytes 16 to 31 of part 1's set A: the first channel's
             // value reference and the second channel's key reference.
             put32(b, l.track[0][0] + 32, l.track[1][0] + 16);
         }},
    };
    DkKyaLayout layout;
    DkKya kya = kyaOfParts({kyaStill(1, 2), kyaStill(3, 4), kyaStill(5, 6)});
    // Gives the tree the link from node 0 to node 1 that the loop case closes by making node 0 the
    // sibling of node 1.
    kya.nodes[0].child = 1;
    const DkBytes bytes = dkWriteKya(kya, &layout);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExactBlock block(bytes);
        c.corrupt(block, layout);
        // Taken after the corruption, so the comparison below shows what the call itself wrote.
        // Any refusal has to come before the first conversion, or the block would be left half
        // prepared.
        const std::vector<uint8_t> before = block.bytes();
        testing::internal::CaptureStderr();
        EXPECT_EQ(-1, kyKyaRelocateInBlock(block.data(), block.size()));
        const std::string log = testing::internal::GetCapturedStderr();
        // Counts line ends: each refusal logs exactly one line.
        EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
        EXPECT_EQ(before, block.bytes()) << "nothing is written";
        EXPECT_EQ(nullptr, kyKyaGetHeader(block.data()));
    }
    ExactBlock small(bytes);
    // One byte less than the header. The data is intact, so the given size alone must cause the
    // refusal.
    EXPECT_EQ(-1, kyKyaRelocateInBlock(small.data(), 31));
}

// Data that arrives marked prepared is checked as it stands.
TEST(KyaTest, DataMarkedPreparedIsCheckedNotTrusted) {
    ExactBlock sound(dkWriteKya(fullDescription()));
    ASSERT_EQ(1, kyKyaRelocateInBlock(sound.data(), sound.size()));
    // Here the mark is true: the references already lead inside the block, so the check passes, 0
    // is returned and the mark stays.
    EXPECT_EQ(0, kyKyaRelocateInBlock(sound.data(), sound.size()));
    EXPECT_EQ('!', sound.data()[0]);

    ExactBlock stored(dkWriteKya(fullDescription()));
    stored.data()[0] = '!';  // stored offsets read as prepared references
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, kyKyaRelocateInBlock(stored.data(), stored.size()));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("refused"));
    // The refusal takes the mark back to '#', so kyKyaGetHeader gives null and nobody follows the
    // unconverted offsets.
    EXPECT_EQ('#', stored.data()[0]);
    EXPECT_EQ(nullptr, kyKyaGetHeader(stored.data()));

    // The same member inside an archive from a file: the archive has it checked too.
    kyArcRegisterType("KYA", kyKyaRelocate, kyKyaRelocateInBlock);
    DkBytes member = dkWriteKya(fullDescription());
    // Only the mark is changed, so the member claims to be prepared while it still holds stored
    // offsets.
    member[0] = '!';
    ExactBlock archive(dkWriteKyb({{"anim.kya", member}}));
    testing::internal::CaptureStderr();
    // The archive itself is accepted with 1 even though its member is refused. The capture around
    // the call keeps the log out of the test output; its text is not examined.
    EXPECT_EQ(1, kyArcSetupInBlock(archive.data(), archive.size()));
    testing::internal::GetCapturedStderr();
    const char* anim = static_cast<const char*>(kyArcGetByIndex(archive.data(), 0, nullptr));
    // The member can still be fetched by index, so a caller learns of the refusal from the null
    // header and not from a missing entry.
    ASSERT_NE(nullptr, anim);
    EXPECT_EQ(nullptr, kyKyaGetHeader(anim));
}

}  // namespace
