// @UTF container: hand-written bytes, writer output and the reader's rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "library/cri_formats/cri_utf.h"
#include "tests/cri_formats/cri_test_util.h"
#include "tools/datakit/dk_sound.h"

namespace {

// Table "T", two rows: "id" Uint8 per row, "s" String constant "hi",
// "n" String per row (row 1 null), "z" Uint16 with neither value.
const std::vector<uint8_t> kGolden = {
    0x40, 0x55, 0x54, 0x46, 0x00, 0x00, 0x00, 0x4F,        // "@UTF", size 79
    0x00, 0x01, 0x00, 0x30,                                // header bytes, rows at 48
    0x00, 0x00, 0x00, 0x3A, 0x00, 0x00, 0x00, 0x4F,        // strings at 58, data at 79
    0x00, 0x00, 0x00, 0x07,                                // name "T"
    0x00, 0x04, 0x00, 0x05, 0x00, 0x00, 0x00, 0x02,        // 4 columns, width 5, 2 rows
    0x50, 0x00, 0x00, 0x00, 0x09,                          // "id" Uint8 per row
    0x3A, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x0E,  // "s" String constant "hi"
    0x5A, 0x00, 0x00, 0x00, 0x11,                          // "n" String per row
    0x12, 0x00, 0x00, 0x00, 0x13,                          // "z" Uint16, no value
    0x01, 0x00, 0x00, 0x00, 0x0E,                          // row 0: 1, "hi"
    0xFF, 0x00, 0x00, 0x00, 0x00,                          // row 1: 255, null
    '<',  'N',  'U',  'L',  'L',  '>',  0,    'T',  0,    'i', 'd',
    0,    's',  0,    'h',  'i',  0,    'n',  0,    'z',  0,
};

// Opens a table for one test and closes it on scope exit. The allocator is a member so that it
// exists before the open and is still alive when the destructor body hands its blocks back. A
// refused table leaves rtv null, and the destructor passes that null on. The reader hands out
// pointers into the caller's bytes, so the vector must outlive this object.
struct Rtv {
    TestAllocator alloc;
    UtfRtv* rtv = nullptr;
    explicit Rtv(const std::vector<uint8_t>& bytes) {
        rtv = criUtfRtv_Create(&alloc.iface, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    ~Rtv() { criUtfRtv_Destroy(rtv); }
};

// Describes the same table as kGolden through the writer's interface. Column "z" is declared
// without storage, so it adds a descriptor but nothing to the row width: 1 byte for "id" plus 4
// for the "n" offset gives 5.
DkUtfTable goldenTable() {
    DkUtfTable t;
    t.name = "T";
    t.addColumn("id", DK_UTF_UINT8);
    t.addConstant("s", DK_UTF_STRING, DkUtfValue::str("hi"));
    t.addColumn("n", DK_UTF_STRING);
    t.addColumn("z", DK_UTF_UINT16, DK_UTF_NONE);
    // addRow returns the new row's number, so this call creates row 0 and the one for 255 creates
    // row 1.
    t.set(t.addRow(), 0, DkUtfValue::u(1));
    t.set(0, 2, DkUtfValue::str("hi"));
    t.set(t.addRow(), 0, DkUtfValue::u(255));
    // A null string is stored as offset 0, where the pool keeps the text "<NULL>".
    t.set(1, 2, DkUtfValue::null());
    return t;
}

// Comparing whole buffers also fixes the pool's order and its sharing: "hi" is used by the
// constant and by row 0, yet it is stored once, at pool offset 14.
TEST(UtfFormat, WriterMatchesHandWrittenBytes) { EXPECT_EQ(dkUtfWrite(goldenTable()), kGolden); }

TEST(UtfReader, ReadsHandWrittenTable) {
    Rtv t(kGolden);
    ASSERT_NE(t.rtv, nullptr);
    EXPECT_EQ(criUtfRtv_GetNumColumns(t.rtv), 4u);
    EXPECT_EQ(criUtfRtv_GetNumRows(t.rtv), 2u);
    // The packet size is the whole 87 bytes: the declared 79 plus the 8 bytes of magic and size
    // field that the declared size leaves out.
    EXPECT_EQ(criUtfRtv_GetPacketSize(t.rtv), kGolden.size());
    EXPECT_STREQ(t.rtv->tableName, "T");
    EXPECT_EQ(criUtfRtv_GetColumnNo(t.rtv, "n"), 2);
    // Column names are matched with case, and a miss is -1.
    EXPECT_EQ(criUtfRtv_GetColumnNo(t.rtv, "N"), -1);
    EXPECT_EQ(criUtfRtv_GetUint8(t.rtv, 1, 0), 255);
    // The constant answers every row, also beyond the row count.
    for (uint32_t row : {0u, 1u, 2u, 1000u})
        EXPECT_STREQ(criUtfRtv_GetString(t.rtv, row, 1), "hi");
    EXPECT_STREQ(criUtfRtv_GetString(t.rtv, 0, 2), "hi");
    EXPECT_EQ(criUtfRtv_GetString(t.rtv, 1, 2), nullptr);  // offset 0 is null, not "<NULL>"
    EXPECT_EQ(criUtfRtv_GetString(t.rtv, 2, 2), nullptr);  // per-row only: nothing past the rows
    // A column with no storage is told apart from a stored zero only by the value record's type;
    // the plain getter gives 0 for both.
    EXPECT_EQ(criUtfRtv_GetValue(t.rtv, 0, 3).type, kCriUtfNoValue);
    EXPECT_EQ(criUtfRtv_GetUint16(t.rtv, 0, 3), 0);
    EXPECT_EQ(criUtfRtv_GetUint32(t.rtv, 0, 9), 0u);  // no such column
}

// One table over every type, per row and constant, with a nested table.
struct AllTypes {
    // Must stay declared before bytes: members are initialized in declaration order, and the
    // initializer of bytes copies this table into the "vl" cell.
    std::vector<uint8_t> inner = [] {
        DkUtfTable t;
        t.name = "Inner";
        t.addColumn("v", DK_UTF_UINT32);
        t.set(t.addRow(), 0, DkUtfValue::u(77));
        return dkUtfWrite(t);
    }();
    // The tests address these columns by position: 0 to 11 are stored per row, 12 and 13 are
    // constants, and 14 has both a row value and a constant. Inserting a column shifts the numbers
    // used below.
    std::vector<uint8_t> bytes = [this] {
        DkUtfTable t;
        t.name = "All";
        t.addColumn("u8", DK_UTF_UINT8);
        t.addColumn("s8", DK_UTF_SINT8);
        t.addColumn("u16", DK_UTF_UINT16);
        t.addColumn("s16", DK_UTF_SINT16);
        t.addColumn("u32", DK_UTF_UINT32);
        t.addColumn("s32", DK_UTF_SINT32);
        t.addColumn("u64", DK_UTF_UINT64);
        t.addColumn("s64", DK_UTF_SINT64);
        t.addColumn("f32", DK_UTF_FLOAT32);
        t.addColumn("f64", DK_UTF_FLOAT64);
        t.addColumn("str", DK_UTF_STRING);
        t.addColumn("vl", DK_UTF_VLDATA);
        t.addConstant("k16", DK_UTF_SINT16, DkUtfValue::s(-2));
        t.addConstant("kf", DK_UTF_FLOAT32, DkUtfValue::f(0.5));
        t.addColumn("both", DK_UTF_UINT32, DK_UTF_BOTH);
        // The column is added without its constant, so the value is put on the column just
        // appended. Row 0 later stores 4, which lets a test tell the two sources apart.
        t.columns.back().constant = DkUtfValue::u(9);
        size_t r = t.addRow();
        t.set(r, 0, DkUtfValue::u(0xAB));
        t.set(r, 1, DkUtfValue::s(-1));
        t.set(r, 2, DkUtfValue::u(0xBEEF));
        t.set(r, 3, DkUtfValue::s(-300));
        t.set(r, 4, DkUtfValue::u(0x12345678));
        t.set(r, 5, DkUtfValue::s(-5));
        t.set(r, 6, DkUtfValue::u(0x0102030405060708ull));
        t.set(r, 7, DkUtfValue::s(-7));
        t.set(r, 8, DkUtfValue::f(1.25));
        t.set(r, 9, DkUtfValue::f(-2.5));
        t.set(r, 10, DkUtfValue::str("text"));
        // Columns 12 and 13 get no cell in this row because their values live in the column
        // descriptors.
        t.set(r, 11, DkUtfValue::blob(inner));
        t.set(r, 14, DkUtfValue::u(4));
        return dkUtfWrite(t);
    }();
};

// Value records keep the sign of narrow types: Sint8 -1 reads as s32 -1 here, while the plain
// getters return 0xFF for the same cell.
TEST(UtfReader, ValueRecordsOfEveryType) {
    AllTypes data;
    Rtv t(data.bytes);
    ASSERT_NE(t.rtv, nullptr);
    EXPECT_EQ(criUtfRtv_GetValue(t.rtv, 0, 0).v.u32, 0xABu);
    EXPECT_EQ(criUtfRtv_GetValue(t.rtv, 0, 1).v.s32, -1);
    EXPECT_EQ(criUtfRtv_GetValue(t.rtv, 0, 2).v.u32, 0xBEEFu);
    EXPECT_EQ(criUtfRtv_GetValue(t.rtv, 0, 3).v.s32, -300);
    EXPECT_EQ(criUtfRtv_GetValue(t.rtv, 0, 4).v.u32, 0x12345678u);
    EXPECT_EQ(criUtfRtv_GetValue(t.rtv, 0, 5).v.s32, -5);
    EXPECT_EQ(criUtfRtv_GetValue(t.rtv, 0, 6).v.u64, 0x0102030405060708ull);
    EXPECT_EQ(criUtfRtv_GetValue(t.rtv, 0, 7).v.s64, -7);
    EXPECT_EQ(criUtfRtv_GetValue(t.rtv, 0, 8).v.f32, 1.25f);
    EXPECT_EQ(criUtfRtv_GetValue(t.rtv, 0, 9).v.f64, -2.5);
    EXPECT_STREQ(criUtfRtv_GetValue(t.rtv, 0, 10).v.str, "text");
    EXPECT_EQ(criUtfRtv_GetValue(t.rtv, 0, 12).v.s32, -2);
    // Row 5 does not exist in this one-row table; a constant needs no row.
    EXPECT_EQ(criUtfRtv_GetValue(t.rtv, 5, 13).v.f32, 0.5f);
    // A per-row column with a constant: the row inside the count, the constant beyond.
    EXPECT_EQ(criUtfRtv_GetUint32(t.rtv, 0, 14), 4u);
    EXPECT_EQ(criUtfRtv_GetUint32(t.rtv, 1, 14), 9u);

    // The nested table opens over the same buffer.
    int32_t length = 0;
    const uint8_t* vl = criUtfRtv_GetDataByName(&length, t.rtv, 0, "vl");
    ASSERT_EQ(length, static_cast<int32_t>(data.inner.size()));
    // The blob has to lie inside the outer buffer, which shows that the reader returns a pointer
    // into it and not a copy.
    ASSERT_GE(vl, data.bytes.data());
    ASSERT_LE(vl + length, data.bytes.data() + data.bytes.size());
    UtfRtv* inner = criUtfRtv_Create(&t.alloc.iface, vl, static_cast<uint32_t>(length));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(criUtfRtv_GetUint32(inner, 0, 0), 77u);
    // The nested reader took its blocks from the allocator inside t, so it is closed before t goes
    // out of scope.
    criUtfRtv_Destroy(inner);
    EXPECT_EQ(criUtfRtv_GetDataByName(&length, t.rtv, 0, "missing"), nullptr);
    // A missing column sets the length to -1, so a caller can tell it from an empty blob.
    EXPECT_EQ(length, -1);
}

// Checks how integer getters convert between widths. They take the stored bits without sign, then
// cut to the getter's width: Sint16 -300 is stored as 0xFED4, so Uint8 gives 0xD4 and Uint32 gives
// 0x0000FED4, not 0xFFFFFED4.
TEST(UtfReader, GettersTruncateAndNeverSignExtend) {
    AllTypes data;
    Rtv t(data.bytes);
    ASSERT_NE(t.rtv, nullptr);
    // One column of row 0 and the result expected from the 8, 16 and 32 bit getters.
    struct Case {
        int column;
        uint32_t u8, u16, u32;
    } cases[] = {
        {0, 0xAB, 0xAB, 0xAB},
        {1, 0xFF, 0xFF, 0xFF},  // Sint8 -1
        {2, 0xEF, 0xBEEF, 0xBEEF},
        {3, 0xD4, 0xFED4, 0xFED4},  // Sint16 -300
        {4, 0x78, 0x5678, 0x12345678},
        {5, 0xFB, 0xFFFB, 0xFFFFFFFB},
        {6, 0, 0, 0},  // 64-bit, float and string columns give 0
        {8, 0, 0, 0},
        {10, 0, 0, 0},
        {12, 0xFE, 0xFFFE, 0xFFFE},  // constant Sint16 -2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(criUtfRtv_GetUint8(t.rtv, 0, c.column), c.u8);
        EXPECT_EQ(criUtfRtv_GetUint16(t.rtv, 0, c.column), c.u16);
        EXPECT_EQ(criUtfRtv_GetUint32(t.rtv, 0, c.column), c.u32);
    }
    // The 64-bit and float getters read their width whatever the type: from the
    // Uint32 column they take it and the Sint32 column after it.
    EXPECT_EQ(criUtfRtv_GetUint64(t.rtv, 0, 4), 0x12345678FFFFFFFBull);
    EXPECT_EQ(criUtfRtv_GetUint64(t.rtv, 0, 6), 0x0102030405060708ull);
    EXPECT_EQ(criUtfRtv_GetFloat32(t.rtv, 0, 8), 1.25f);
    // Row 3 is past the single row, but column 13 is a constant and still answers.
    EXPECT_EQ(criUtfRtv_GetFloat32(t.rtv, 3, 13), 0.5f);
    EXPECT_EQ(criUtfRtv_GetUint64ByName(t.rtv, 0, "u64"), 0x0102030405060708ull);
    EXPECT_EQ(criUtfRtv_GetUint32ByName(t.rtv, 0, "u32"), 0x12345678u);
    EXPECT_EQ(criUtfRtv_GetUint16ByName(t.rtv, 0, "u16"), 0xBEEF);
    EXPECT_STREQ(criUtfRtv_GetStringByName(t.rtv, 0, "str"), "text");
    // An unknown name gives the same result as an empty value, 0 or null, so these getters alone
    // cannot report that a column is missing.
    EXPECT_EQ(criUtfRtv_GetUint32ByName(t.rtv, 0, "nope"), 0u);
    EXPECT_EQ(criUtfRtv_GetStringByName(t.rtv, 0, "nope"), nullptr);
}

// Names in a shuffled order with one null row.
std::vector<uint8_t> namesTable(const std::vector<const char*>& names) {
    DkUtfTable t;
    t.name = "Names";
    t.addColumn("name", DK_UTF_STRING);
    t.addColumn("num", DK_UTF_UINT32);
    t.addColumn("small", DK_UTF_UINT16);
    for (size_t i = 0; i < names.size(); ++i) {
        size_t r = t.addRow();
        t.set(r, 0, names[i] ? DkUtfValue::str(names[i]) : DkUtfValue::null());
        // The number is 100 plus the row, so a hit can be checked against its row: 104 is row 4.
        t.set(r, 1, DkUtfValue::u(100 + i));
        // For nine rows this gives 0, 2, 4, 1, 3, 0, 2, 4, 1: unsorted and with duplicates, which
        // the numeric index test needs.
        t.set(r, 2, DkUtfValue::u(i * 7 % 5));
    }
    return dkUtfWrite(t);
}

// Chosen to make ordering mistakes visible: capitals sort before small letters bytewise, "a" is a
// prefix of "ab", and row 3 is null. Sorted, the rows come out as 3, 8, 1, 5, 6, 2, 4, 0, 7.
const std::vector<const char*> kNames = {"mid", "Zeta", "alpha", nullptr, "beta",
                                         "a",   "ab",   "zz",    "B"};

// Runs the same lookups twice, first by scanning the rows and then through an index built at the
// end of the first pass. Hits must agree, but misses differ: the scan returns the row count, 9,
// and the indexed search returns -1. A caller therefore has to treat both as not found.
TEST(UtfReader, FindRowByStringWithAndWithoutIndex) {
    auto bytes = namesTable(kNames);
    Rtv t(bytes);
    ASSERT_NE(t.rtv, nullptr);
    const int32_t rows = static_cast<int32_t>(kNames.size());
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "indexed" : "scan");
        for (size_t i = 0; i < kNames.size(); ++i) {
            if (!kNames[i])
                continue;
            EXPECT_EQ(criUtfRtv_FindRowByString(t.rtv, 0, kNames[i]), static_cast<int32_t>(i))
                << kNames[i];
        }
        // The null row must not match "" or the pool's "<NULL>" text, "ALPHA" checks that case
        // counts, and "zzz" lies past the last name.
        for (const char* missing : {"", "<NULL>", "ALPHA", "zzz", "0"})
            EXPECT_EQ(criUtfRtv_FindRowByString(t.rtv, 0, missing), pass ? -1 : rows) << missing;
        if (pass == 0) {
            // The arguments are slot 2, then column 0. Using a slot other than 0 shows that the
            // search finds an index by its column, wherever it is held.
            ASSERT_EQ(criUtfRtv_CreateIndex(t.rtv, 2, 0), 1);
        }
    }
    // The index orders strings ascending bytewise.
    const uint32_t* order = t.rtv->index[2].rows;
    // Compares neighbours in index order. The names are all different, so the order must be
    // strict, and a null after a real string is an error.
    for (int i = 1; i < rows; ++i) {
        const char* a = criUtfRtv_GetString(t.rtv, order[i - 1], 0);
        const char* b = criUtfRtv_GetString(t.rtv, order[i], 0);
        if (a && b) {
            EXPECT_LT(std::strcmp(a, b), 0);
        }
        EXPECT_FALSE(a && !b) << "null sorts first";
    }
    EXPECT_EQ(criUtfRtv_FindRowByString(t.rtv, 1, "mid"), -1);  // not a String column
    EXPECT_EQ(criUtfRtv_FindRowByUint32(t.rtv, 1, 104), 4);
    // Column 1 has no index, so a miss here returns the row count as in the string scan; asking
    // for a column of the wrong type returns -1 instead.
    EXPECT_EQ(criUtfRtv_FindRowByUint32(t.rtv, 1, 5), rows);
    EXPECT_EQ(criUtfRtv_FindRowByUint32(t.rtv, 2, 1), -1);  // not a Uint32 column
}

// Covers the edges of the search on sorted names, including tables with no rows or a single one.
TEST(UtfReader, IndexSearchOfEveryPositionAndEmptyTable) {
    // Every row count from 0 to 9, every row found, misses before, between and after.
    for (size_t n = 0; n < 10; ++n) {
        std::vector<std::string> store;
        // Names are two letters apart, so a single letter fits in each gap: for three rows the
        // table holds b, d, f and the misses are a, c, e.
        for (size_t i = 0; i < n; ++i)
            store.push_back(std::string(1, static_cast<char>('b' + 2 * i)));
        // Pointers are taken only once store is complete, since growing the vector could move the
        // strings and leave earlier pointers dangling.
        std::vector<const char*> names;
        for (auto& s : store)
            names.push_back(s.c_str());
        auto bytes = namesTable(names);
        Rtv t(bytes);
        ASSERT_NE(t.rtv, nullptr);
        // With no rows this must still succeed, and the lookup of "~" below must then miss without
        // touching a row.
        ASSERT_EQ(criUtfRtv_CreateIndex(t.rtv, 0, 0), 1);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(criUtfRtv_FindRowByString(t.rtv, 0, names[i]), static_cast<int32_t>(i));
            std::string gap(1, static_cast<char>('a' + 2 * i));
            EXPECT_EQ(criUtfRtv_FindRowByString(t.rtv, 0, gap.c_str()), -1);
        }
        // "~" sorts after every name used here, so this is the miss past the end.
        EXPECT_EQ(criUtfRtv_FindRowByString(t.rtv, 0, "~"), -1);
    }
}

// Numeric indexes run in descending order, the opposite of string indexes. Equal neighbours are
// allowed because the "small" column repeats values, such as 4 in rows 2 and 7.
TEST(UtfReader, NumericIndexOrdersLargerFirst) {
    auto bytes = namesTable(kNames);
    Rtv t(bytes);
    ASSERT_EQ(criUtfRtv_CreateIndex(t.rtv, 1, 2), 1);
    const uint32_t* order = t.rtv->index[1].rows;
    for (size_t i = 1; i < kNames.size(); ++i)
        EXPECT_GE(criUtfRtv_GetUint16(t.rtv, order[i - 1], 2),
                  criUtfRtv_GetUint16(t.rtv, order[i], 2));
}

// Walks one table through the index slot errors in sequence; later steps depend on the slots that
// earlier ones filled or freed.
TEST(UtfReader, IndexSlotErrors) {
    auto bytes = namesTable(kNames);
    Rtv t(bytes);
    ErrorCapture errors;
    // Slots are numbered 0 to 3, so 4 is the first invalid one.
    EXPECT_EQ(criUtfRtv_CreateIndex(t.rtv, 4, 0), 0);
    EXPECT_TRUE(errors.has("E08012801:Invalid table no"));
    ASSERT_EQ(criUtfRtv_CreateIndex(t.rtv, 0, 0), 1);
    // A used slot is not replaced, even for another column; it has to be destroyed first.
    EXPECT_EQ(criUtfRtv_CreateIndex(t.rtv, 0, 1), 0);
    EXPECT_TRUE(errors.has("E08012802:Not Empty Index Table"));
    EXPECT_EQ(t.rtv->index[0].column, 0);  // the first index stays
    EXPECT_EQ(criUtfRtv_FindRowByString(t.rtv, 0, "zz"), 7);
    // Builds an inconsistent slot by hand: it has no index of its own but its array pointer is
    // set. Creation must refuse it and not overwrite the pointer.
    t.rtv->index[1].rows =
        reinterpret_cast<uint32_t*>(t.rtv->index[0].rows);  // a free slot holding an array
    EXPECT_EQ(criUtfRtv_CreateIndex(t.rtv, 1, 0), 0);
    EXPECT_TRUE(errors.has("E08012803:Internal Error"));
    // Undoes the borrowed pointer so that slot 0 is again the only holder of the array before
    // anything is freed.
    t.rtv->index[1].rows = nullptr;
    criUtfRtv_DestroyIndex(t.rtv, 5);
    EXPECT_TRUE(errors.has("E08012804:Invalid table no"));
    // Slot 3 is in range but was not filled, which is a different error from a bad slot number.
    criUtfRtv_DestroyIndex(t.rtv, 3);
    EXPECT_TRUE(errors.has("E08012805:Internal Error"));
    criUtfRtv_DestroyIndex(t.rtv, 0);
    // A column of -1 marks a free slot.
    EXPECT_EQ(t.rtv->index[0].column, -1);
    // The miss is the row count again and not -1, which shows that the search has gone back to
    // scanning.
    EXPECT_EQ(criUtfRtv_FindRowByString(t.rtv, 0, "nothing"), static_cast<int32_t>(kNames.size()));
    // Makes the next allocation fail, so the now free slot 0 reaches the out-of-memory path.
    t.alloc.failAfter = 0;
    EXPECT_EQ(criUtfRtv_CreateIndex(t.rtv, 0, 0), 0);
    EXPECT_TRUE(errors.has("E06100300"));
    EXPECT_EQ(errors.code("E06100300"), CRIERR_FAILED_TO_ALLOCATE_MEMORY);
}

// Opening takes two blocks, so failing after 0 and after 1 covers both. In the second case the
// first block is already held and must be given back, which the empty live list checks.
TEST(UtfReader, OpenAllocationFailuresLeaveNothing) {
    ErrorCapture errors;
    for (int failAfter : {0, 1}) {
        TestAllocator alloc;
        alloc.failAfter = failAfter;
        EXPECT_EQ(
            criUtfRtv_Create(&alloc.iface, kGolden.data(), static_cast<uint32_t>(kGolden.size())),
            nullptr);
        EXPECT_TRUE(alloc.live.empty());
    }
    EXPECT_TRUE(errors.all().empty());  // allocation failures at open are silent
    // A null allocator is a caller mistake and is reported, unlike running out of memory during
    // the open.
    EXPECT_EQ(criUtfRtv_Create(nullptr, kGolden.data(), static_cast<uint32_t>(kGolden.size())),
              nullptr);
    EXPECT_TRUE(errors.has("E06100303"));
    EXPECT_EQ(errors.code("E06100303"), CRIERR_INVALID_PARAMETER);
}

// Two blocks belong to the open table and one to its index. A multiset is compared so that a block
// allocated twice under the same tag would also fail.
TEST(UtfReader, TagsOfItsBlocks) {
    auto bytes = namesTable(kNames);
    Rtv t(bytes);
    criUtfRtv_CreateIndex(t.rtv, 0, 0);
    std::multiset<std::string> tags;
    for (auto& [p, tag] : t.alloc.live)
        tags.insert(tag);
    EXPECT_EQ(tags, (std::multiset<std::string>{"@UTF1", "@UTF2", "UtfRtvIdxTbl"}));
}

// Refused tables: a wrong magic, a short buffer, and tables whose header or
// descriptors point outside the declared size.
TEST(UtfReader, RefusesBadAndLyingTables) {
    // One change to kGolden and the error it must cause. The patch offset counts from the start of
    // the buffer, while offsets stored in the table count from byte 8. Patching byte 10 to 0x01
    // turns the rows offset 0x0030 into 0x0130, or 304, far past the declared 79.
    struct Case {
        const char* what;
        size_t offset;  // byte to patch (SIZE_MAX: none)
        uint8_t value;
        size_t length;  // buffer length given to open
        const char* message;
    } cases[] = {
        {"magic", 0, '#', kGolden.size(), "E06100301:Invalid IFF header (mismatched four_cc)."},
        {"tiny", SIZE_MAX, 0, 3, "E06100301:Invalid IFF header (mismatched four_cc)."},
        {"short buffer", SIZE_MAX, 0, kGolden.size() - 1, "E06100311:Size error."},
        {"row count", 31, 0x20, kGolden.size(), "E06100311:Size error."},
        {"row width", 27, 0x04, kGolden.size(), "E06100311:Size error."},
        {"string pool", 14, 0x7F, kGolden.size(), "E06100311:Size error."},
        {"data pool", 18, 0x50, kGolden.size(), "E06100311:Size error."},
        {"rows offset", 10, 0x01, kGolden.size(), "E06100311:Size error."},
        {"table name", 23, 0x40, kGolden.size(), "E06100311:Size error."},
        {"column name", 36, 0x70, kGolden.size(), "E06100311:Size error."},
        {"unterminated name", 86, 'x', kGolden.size(), "E06100311:Size error."},
        {"column count", 25, 0x40, kGolden.size(), "E06100311:Size error."},
        {"declared size", 7, 0x10, kGolden.size(), "E06100311:Size error."},
    };
    // Some cases break one field against another. A row width of 4 is too small for the 5 bytes
    // the columns need, and 32 rows of 5 bytes take 160 bytes, more than the table has. Replacing
    // the last byte, 86, removes the terminator of "z", so that name would run past the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case patches a fresh copy, so changes do not add up and kGolden stays intact for
        // the other tests.
        std::vector<uint8_t> bytes = kGolden;
        if (c.offset != SIZE_MAX)
            bytes[c.offset] = c.value;
        ErrorCapture errors;
        TestAllocator alloc;
        // The length is passed separately from the vector, which lets a case claim fewer bytes: 86
        // is one short of the 87 needed, and 3 cannot even hold the magic.
        EXPECT_EQ(criUtfRtv_Create(&alloc.iface, bytes.data(), static_cast<uint32_t>(c.length)),
                  nullptr);
        EXPECT_TRUE(errors.has(c.message)) << errors.joined();
        // A refusal must leave no block behind, however far the open had got.
        EXPECT_TRUE(alloc.live.empty());
    }
}

// A table of constants has rows of width 0, so rows times width is 0 for any row count and a size
// check on that product alone would accept it. The row count needs a limit of its own.
TEST(UtfReader, RefusesMoreZeroWidthRowsThanBytes) {
    DkUtfTable t;
    t.name = "K";
    t.addConstant("k", DK_UTF_UINT8, DkUtfValue::u(5));
    t.addRow();
    std::vector<uint8_t> bytes = dkUtfWrite(t);
    {
        // The unpatched table must open first, so that the refusal below can only come from the
        // row count. The inner scope closes it before its bytes are changed.
        Rtv ok(bytes);
        ASSERT_NE(ok.rtv, nullptr);
        EXPECT_EQ(ok.rtv->rowWidth, 0);
    }
    // Byte 29 is the second of the four row count bytes, so 1 becomes 0x00100001, which is
    // 1,048,577.
    bytes[29] = 0x10;  // 1M rows of no width in a table of a few dozen bytes
    ErrorCapture errors;
    Rtv t2(bytes);
    EXPECT_EQ(t2.rtv, nullptr);
    EXPECT_TRUE(errors.has("E06100311:Size error."));
}

// A bad string offset in a cell does not stop the table from opening, unlike a bad column name. It
// is caught when the cell is read, and both the getter and the value record then give null.
TEST(UtfReader, StringOutsideThePoolReadsNull) {
    std::vector<uint8_t> bytes = kGolden;
    bytes[60] = 0x7F;  // row 0 of "n": offset 127, past the table
    Rtv t(bytes);
    ASSERT_NE(t.rtv, nullptr);
    EXPECT_EQ(criUtfRtv_GetString(t.rtv, 0, 2), nullptr);
    EXPECT_EQ(criUtfRtv_GetValue(t.rtv, 0, 2).v.str, nullptr);
}

// Opens a table on a library heap with kind 7, which is not accepted. The call reports an error
// with an allocation failure code, yet it still returns a usable table with kind 0, so callers
// must not take that error to mean a null result.
TEST(UtfReader, OnKitHeap) {
    std::vector<uint8_t> memory(64 * 1024);
    CriHeap heap = criHeap_Create(memory.data(), static_cast<CriSint32>(memory.size()));
    ASSERT_NE(heap, nullptr);
    ErrorCapture errors;
    UtfRtv* rtv =
        criUtfRtv_CreateOnHeap(heap, 7, kGolden.data(), static_cast<uint32_t>(kGolden.size()));
    ASSERT_NE(rtv, nullptr);
    EXPECT_TRUE(errors.has("E08092650B"));
    EXPECT_EQ(errors.code("E08092650B"), CRIERR_FAILED_TO_ALLOCATE_MEMORY);
    EXPECT_EQ(rtv->kind, 0);
    // These are the same two blocks as with a custom allocator; destroying the table must bring
    // the heap back to zero before the heap itself is destroyed.
    EXPECT_EQ(criHeap_GetNumBlocks(heap), 2);
    criUtfRtv_Destroy(rtv);
    EXPECT_EQ(criHeap_GetNumBlocks(heap), 0);
    criHeap_Destroy(heap);
}

}  // namespace
