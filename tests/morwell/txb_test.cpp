// TXB bundles and GBIX headers: preparation, code mapping, look-ups, and
// the bundles refused for data outside them (under ASan, in blocks of their
// exact size).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_txb.h"
#include "tests/morwell/exact_block.h"
#include "tools/datakit/dk_texture.h"

namespace {

// Three entries for the different paths: a has codes one past the accepted range and both words
// flagged, b has the no-codes flag and a word1 without its flag, and c has codes further out and
// no words set. The mixed-case names show the upper-casing.
std::vector<DkTexEntry> entries() {
    DkTexEntry a;
    a.flags = KY_TXB_WORD1 | KY_TXB_WORD2;
    a.name = "tex_a.gbx";
    a.minCode = 15;
    a.magCode = 3;
    a.word1 = 5;
    a.word2 = 6;
    DkTexEntry b;
    b.flags = KY_TXB_NO_CODES;
    b.name = "Sub\\b.dds";
    b.minCode = 7;
    b.magCode = 2;
    b.word1 = 9;
    DkTexEntry c;
    c.name = "c";
    c.minCode = 16;
    c.magCode = 4;
    return {a, b, c};
}

}  // namespace

TEST(KyTxb, PreparationSwapsMapsAndUpperCasesOnce) {
    ExactBlock bundle(dkWriteTxb(entries()));
    EXPECT_EQ(1, kyTxbRelocate(bundle.data()));
    EXPECT_EQ('!', bundle.data()[0]);
    const DkBytes prepared = bundle.bytes();
    // Preparation swaps bytes in place, so a second pass would undo it. The changed first byte
    // marks the bundle as done, and the call returns 0 without touching it.
    EXPECT_EQ(0, kyTxbRelocate(bundle.data()));
    EXPECT_EQ(prepared, bundle.bytes());

    ASSERT_EQ(3u, kyTxbGetCount(bundle.data()));
    EXPECT_STREQ("TEX_A.GBX", kyTxbGetName(bundle.data(), 0));
    EXPECT_STREQ("SUB\\B.DDS", kyTxbGetName(bundle.data(), 1));
    EXPECT_STREQ("TEX_A.GBX", kyTxbGetName(bundle.data(), 3));  // out of range: entry 0
    // 15 and 3 map to 0; so do codes beyond the tables (16, 4).
    const uint16_t minCodes[3] = {0, 7, 0}, magCodes[3] = {0, 2, 0};
    for (uint32_t i = 0; i < 3; ++i) {
        // The filter code is the entry's minCode and the address code its magCode, both after
        // mapping.
        EXPECT_EQ(minCodes[i], kyTxbGetFilterCode(bundle.data(), i));
        EXPECT_EQ(magCodes[i], kyTxbGetAddressCode(bundle.data(), i));
    }
    EXPECT_EQ(0, kyTxbGetFilterCode(bundle.data(), 3));
    EXPECT_EQ(0u, kyTxbGetCount(nullptr));
    EXPECT_EQ(0, kyTxbGetFilterCode(nullptr, 0));

    const KY_TXB_ENTRY* e = kyTxbGetTable(bundle.data())->entries.get();
    // Left unset on purpose: the zeros expected for entry 1 must be written by the pick itself,
    // although the entry stores codes 7 and 2 and a word1 of 9.
    KY_TXB_ENTRY picked;
    kyTexturePickParams(&picked, &e[0]);
    EXPECT_EQ(5u, picked.word1);
    EXPECT_EQ(6u, picked.word2);
    kyTexturePickParams(&picked, &e[1]);  // no codes, no words
    EXPECT_EQ(0, picked.minCode);
    EXPECT_EQ(0, picked.magCode);
    EXPECT_EQ(0u, picked.word1);

    for (uint16_t code = 0; code < 20; ++code) {
        // Codes 0 to 14 and 0 to 2 map to themselves and anything higher to 0.
        EXPECT_EQ(code <= 14 ? code : 0, kyTxbMapMinCode(code));
        EXPECT_EQ(code <= 2 ? code : 0, kyTxbMapMagCode(code));
    }
    uint32_t word = 0x11223344;
    kySwap32InPlace(&word);
    EXPECT_EQ(0x44332211u, word);
}

// Each case spoils one field of an otherwise sound bundle, so a refusal can be traced to one
// check. The bytes must stay as stored, which means the checks come before any swap.
TEST(KyTxb, BundlesWithDataOutsideAreRefusedUnchanged) {
    struct Case {
        const char* what;
        DkTxbOptions options;
    };
    std::vector<Case> cases(6);
    cases[0] = {"table beyond the bundle", {}};
    cases[0].options.rawTableOffset = 0x1000;
    cases[1] = {"entries beyond the bundle", {}};
    cases[1].options.rawCount = 1000;
    cases[2] = {"entries offset beyond", {}};
    // So near the top of 32 bits that adding an entry size to it in 32 bits could wrap round to a
    // small offset.
    cases[2].options.rawEntriesOffset = 0xFFFFFF00;
    cases[3] = {"a name beyond", {}};
    cases[3].options.rawNameOffset = 0x7FFF;
    cases[4] = {"the last name without its terminator", {}};
    cases[4].options.terminateLastName = false;
    cases[5] = {"a table over the header", {}};
    cases[5].options.rawTableOffset = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExactBlock bundle(dkWriteTxb(entries(), c.options));
        const DkBytes stored = bundle.bytes();
        EXPECT_EQ(-1, kyTxbRelocateInBlock(bundle.data(), bundle.size()));
        EXPECT_EQ(stored, bundle.bytes());
        // A refused bundle is not marked as prepared, so it counts as empty.
        EXPECT_EQ(0u, kyTxbGetCount(bundle.data()));
    }
    // Sound, the bounded form prepares it as the trusted one does.
    ExactBlock sound(dkWriteTxb(entries()));
    ExactBlock trusted(dkWriteTxb(entries()));
    EXPECT_EQ(1, kyTxbRelocateInBlock(sound.data(), sound.size()));
    kyTxbRelocate(trusted.data());
    EXPECT_EQ(trusted.bytes(), sound.bytes());
    EXPECT_EQ(0, kyTxbRelocateInBlock(sound.data(), sound.size()));
}

TEST(KyTxb, ABundleMarkedPreparedIsCheckedAsItStands) {
    // Prepared in one block and copied with the rest of its bytes into a
    // shorter one: its references now reach past the end.
    ExactBlock prepared(dkWriteTxb(entries()));
    ASSERT_EQ(1, kyTxbRelocateInBlock(prepared.data(), prepared.size()));
    EXPECT_EQ(0, kyTxbRelocateInBlock(prepared.data(), prepared.size()));  // sound as it stands
    EXPECT_EQ(3u, kyTxbGetCount(prepared.data()));
    DkBytes cut = prepared.bytes();
    // The first byte still says prepared, but 16 bytes cannot hold the entries and names. Trusting
    // the mark alone would return 0 here.
    cut.resize(16);
    ExactBlock stored(cut);
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, kyTxbRelocateInBlock(stored.data(), stored.size()));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("bundle refused"));
    // The refusal puts the unprepared mark back, so later look-ups find no table instead of
    // following references past the end.
    EXPECT_EQ('#', stored.data()[0]);
    EXPECT_EQ(nullptr, kyTxbGetTable(stored.data()));
}

TEST(KyTxb, ArchiveSetUpPreparesBundlesBoundedByTheirMembers) {
    DkTxbOptions bad;
    bad.rawCount = 500;
    ExactBlock archive(
        dkWriteKyb({{"good.txb", dkWriteTxb(entries())}, {"bad.txb", dkWriteTxb(entries(), bad)}}));
    // Set-up succeeds although one member is refused. That member can still be found by name, but
    // it keeps its unprepared mark and counts as empty.
    ASSERT_EQ(1, kyArcSetupInBlock(archive.data(), archive.size()));
    void* good = kyArcGetByName(archive.data(), "GOOD.TXB", nullptr);
    void* spoiled = kyArcGetByName(archive.data(), "BAD.TXB", nullptr);
    ASSERT_NE(nullptr, good);
    ASSERT_NE(nullptr, spoiled);
    EXPECT_EQ(3u, kyTxbGetCount(good));
    EXPECT_EQ('#', static_cast<char*>(spoiled)[0]);
    EXPECT_EQ(0u, kyTxbGetCount(spoiled));
}

// The last argument of dkWriteGbix selects where the texels start: 1 puts them at byte 64, 0 at
// byte 2048. The skip returns a pointer into the data and copies the header out.
TEST(KyTxb, GbixHeadersTellWhereTheTexelsBegin) {
    const DkBytes texels(16, 0xAB);
    uint8_t header[64];
    const DkBytes near = dkWriteGbix(0x7006, 2, 2, 0, texels, 1);
    EXPECT_EQ(near.data() + 64, kyGbixSkipHeader(header, near.data(), near.size()));
    EXPECT_EQ(0, std::memcmp(header, "GBIX", 4));
    EXPECT_EQ(2, header[28]);
    const DkBytes far = dkWriteGbix(0x7006, 2, 2, 0, texels, 0);
    EXPECT_EQ(far.data() + 2048, kyGbixSkipHeader(header, far.data(), far.size()));
    // Selector 0 needs 2048 bytes; a header needs 64.
    EXPECT_EQ(nullptr, kyGbixSkipHeader(header, far.data(), 2047));
    EXPECT_EQ(nullptr, kyGbixSkipHeader(header, near.data(), 63));
    // Without the tag: no header, the texels are the data.
    const DkBytes plain = dkWriteDds32(1, 1, DkBytes(4, 1));
    // Filled first so that the zeros below show the header being cleared when the data has no tag.
    std::memset(header, 0x55, sizeof header);
    EXPECT_EQ(plain.data(), kyGbixSkipHeader(header, plain.data(), plain.size()));
    EXPECT_EQ(0, header[0]);
    EXPECT_EQ(0, header[63]);
}
