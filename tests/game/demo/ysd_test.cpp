// The YSD accessors on small images written by datakit and then broken in
// one place each: the magic, the entry numbers, absent values, line arrays
// and texts that leave the file.
#include <gtest/gtest.h>

#include <cstring>

#include "game/demo/dm_ysd.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/dk_staff.h"

namespace {

DM_YSD_IMAGE imageOf(const DkBytes& bytes) { return DM_YSD_IMAGE{bytes.data(), bytes.size()}; }

const std::vector<DkYsdPage> kPages = {
    {100, 3, -1, {{1, "AB"}, {4, ""}}},
    {7, -1, 0, {{0, "x"}}},
};

TEST(Ysd, ReadsEveryFieldOfAWellFormedImage) {
    const DkBytes bytes = dkWriteYsd(kPages);
    const DM_YSD_IMAGE image = imageOf(bytes);
    EXPECT_EQ(dmYsdIsYsd(image), 1);
    EXPECT_EQ(dmYsdEntryCount(image), 2u);
    EXPECT_EQ(dmYsdEntryFirst(image, 0), 100u);
    EXPECT_EQ(dmYsdEntryHasSecond(image, 0), 1);
    EXPECT_EQ(dmYsdEntrySecond(image, 0), 3);
    EXPECT_EQ(dmYsdEntryHasThird(image, 0), 0);
    EXPECT_EQ(dmYsdEntryHasThird(image, 1), 1);
    // A second value of -1: absent, and read as 0.
    EXPECT_EQ(dmYsdEntryHasSecond(image, 1), 0);
    EXPECT_EQ(dmYsdEntrySecond(image, 1), 0);
    EXPECT_EQ(dmYsdEntryLineCount(image, 0), 2u);
    EXPECT_EQ(dmYsdLineValue(image, 0, 1), 4u);
    EXPECT_STREQ(dmYsdLineText(image, 0, 0), "AB");
    EXPECT_STREQ(dmYsdLineText(image, 1, 0), "x");
    EXPECT_EQ(dmYsdLineText(image, 1, 1), nullptr) << "no second line";
    EXPECT_EQ(dmYsdIsReady(), 1);
}

TEST(Ysd, BrokenImagesReadAsAbsentNeverBeyondTheFile) {
    struct Row {
        const char* what;
        void (*breakIt)(DkBytes& bytes);
        uint32_t entries;
        uint32_t linesOfEntry0;
        bool text00;  // the first line's text is readable
        bool data00;  // the first line's data is there at all
    };
    // Offsets: header 8, entries at 8 and 32, lines at 56 (entry 0: 56, 64;
    // entry 1: 72), texts from 80 ("AB" at 80, "" at 83, "x" at 84).
    const Row rows[] = {
        {"intact", [](DkBytes&) {}, 2, 2, true, true},
        {"bytes 1-3 not YSD", [](DkBytes& b) { b[2] = 'T'; }, 0, 0, false, false},
        {"byte 0 anything", [](DkBytes& b) { b[0] = 'Y'; }, 2, 2, true, true},
        {"a count beyond the file", [](DkBytes& b) { dkPut32(b, 4, 0x40000000); }, 3, 2, true,
         true},
        {"a line array past the end", [](DkBytes& b) { dkPut32(b, 8 + 20, 0xFFFFFFF0); }, 2, 0,
         false, false},
        {"a line count past the end", [](DkBytes& b) { dkPut32(b, 8 + 16, 0x20000000); }, 2, 0,
         false, false},
        {"a text offset past the end", [](DkBytes& b) { dkPut32(b, 56 + 4, 4096); }, 2, 2, false,
         false},
        {"a text without its terminator", [](DkBytes& b) { b.resize(82); }, 2, 2, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DkBytes bytes = dkWriteYsd(kPages);
        ASSERT_EQ(bytes.size(), 86u);
        row.breakIt(bytes);
        const DM_YSD_IMAGE image = imageOf(bytes);
        EXPECT_EQ(dmYsdEntryCount(image), row.entries);
        EXPECT_EQ(dmYsdEntryLineCount(image, 0), row.linesOfEntry0);
        EXPECT_EQ(dmYsdLineText(image, 0, 0) != nullptr, row.text00);
        EXPECT_EQ(dmYsdLineData(image, 0, 0) != nullptr, row.data00);
    }
}

TEST(Ysd, AnEntryNumberEqualToTheCountIsRefusedByEveryAccessor) {
    DkBytes bytes = dkWriteYsd(kPages);
    // Entry 2 would read the first line records as an entry: it must not.
    const DM_YSD_IMAGE image = imageOf(bytes);
    EXPECT_EQ(dmYsdEntryFirst(image, 2), 0u);
    EXPECT_EQ(dmYsdEntryHasSecond(image, 2), 0);
    EXPECT_EQ(dmYsdEntrySecond(image, 2), 0);
    EXPECT_EQ(dmYsdEntryHasThird(image, 2), 0);
    EXPECT_EQ(dmYsdEntryLineCount(image, 2), 0u);
    EXPECT_EQ(dmYsdLineValue(image, 2, 0), 0u);
    EXPECT_EQ(dmYsdLineData(image, 2, 0), nullptr);
    // Without the magic every entry is refused.
    bytes[1] = 'y';
    EXPECT_EQ(dmYsdEntryFirst(imageOf(bytes), 0), 0u);
    EXPECT_EQ(dmYsdIsYsd(DM_YSD_IMAGE{bytes.data(), 3}), 0) << "shorter than a header";
}

}  // namespace
