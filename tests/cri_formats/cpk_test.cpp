// CPK archives: a hand-written archive, writer output, the mount state machine
// over a recording reader, checksums and every look-up.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "library/cri_formats/cri_cpk.h"
#include "library/cri_formats/cri_cpk_tables.h"
#include "tests/cri_formats/cri_test_util.h"
#include "tools/datakit/dk_sound.h"

namespace {

// Reads ranges of an archive in memory. Reads complete at the next status
// poll unless `manual` is set, when complete() finishes them.
struct MemReader {
    std::vector<uint8_t> bytes;
    struct Read {
        int64_t offset;
        uint32_t size;
    };
    // Log of the loads that started, in order. complete() serves the last entry, so one read can
    // be pending at a time.
    std::vector<Read> reads;
    bool manual = false;
    bool refuseStart = false;
    bool failRead = false;
    // 0 before the first load, 1 while a read is pending, 2 when it has finished, 3 when it
    // failed.
    int32_t status = 0;
    int64_t loaded = 0;
    void* buffer = nullptr;
    bool destroyed = false;

    void complete() {
        // Only a pending read can finish, so further polls leave a result of 2 or 3 as it is.
        if (status != 1)
            return;
        if (failRead) {
            status = 3;
            return;
        }
        const Read& r = reads.back();
        int64_t n = 0;
        // A read that runs past the end is cut short, not failed: 2048 bytes asked at offset 2048
        // of a 2308-byte archive load 260. One that starts at or beyond the end loads 0 bytes and
        // still ends with status 2.
        if (r.offset < static_cast<int64_t>(bytes.size()))
            n = std::min<int64_t>(r.size, static_cast<int64_t>(bytes.size()) - r.offset);
        if (n > 0)
            std::memcpy(buffer, bytes.data() + r.offset, static_cast<size_t>(n));
        loaded = n;
        status = 2;
    }

    CriCpkReader iface() {
        CriCpkReader r;
        // The callbacks get the reader back through this pointer, so the MemReader must stay at
        // its address for as long as the analyzer may call them.
        r.obj = this;
        r.load = [](void* o, int64_t offset, uint32_t size, void* buf) -> int32_t {
            auto* self = static_cast<MemReader*>(o);
            // A refused start leaves no trace: nothing is logged and the status stays as it was.
            if (self->refuseStart)
                return 0;
            self->reads.push_back({offset, size});
            self->buffer = buf;
            self->status = 1;
            return 1;
        };
        r.getStatus = [](void* o) -> int32_t {
            auto* self = static_cast<MemReader*>(o);
            // Polling is what drives an automatic reader: the first poll after a load finishes it.
            // In manual mode a poll just reports, so a test can hold the analyzer in a waiting
            // state.
            if (!self->manual)
                self->complete();
            return self->status;
        };
        r.loadedSize = [](void* o) -> int64_t { return static_cast<MemReader*>(o)->loaded; };
        // Sets a flag and frees nothing, because the test owns the MemReader and still looks at it
        // afterwards.
        r.destroy = [](void* o) { static_cast<MemReader*>(o)->destroyed = true; };
        return r;
    }
};

// Creation callback for CriCpkLocation, whose user pointer must be a MemReader. Repeated mounts
// get interfaces to that same object, so its log keeps growing.
int32_t createMemReader(void* user, CriCpkReader* out) {
    *out = static_cast<MemReader*>(user)->iface();
    return 1;
}

// An analyzer with its work area and its reader.
struct Mounted {
    MemReader reader;
    std::vector<uint8_t> work;
    CriCpkAnalyzer an;

    // A workSize of 0 means the size the analyzer itself computes from the archive's header, or
    // 4096 when that header cannot be parsed. Tests of damaged headers or of small work areas pass
    // a size of their own.
    explicit Mounted(std::vector<uint8_t> archive, uint32_t workSize = 0) {
        reader.bytes = std::move(archive);
        if (workSize == 0) {
            TestAllocator alloc;
            CriCpkHeader h;
            // The header is parsed from the first 2048 bytes; the minimum keeps the range inside
            // an archive shorter than that.
            std::vector<uint8_t> head(
                reader.bytes.begin(),
                reader.bytes.begin() + std::min<size_t>(2048, reader.bytes.size()));
            workSize = criCpkAnalyzer_ReadHeader(&alloc.iface, head.data(),
                                                 static_cast<uint32_t>(head.size()), &h)
                           ? criCpkAnalyzer_CalcWorkSize(&h)
                           : 4096;
        }
        // Sized before the analyzer is given the pointer. Resizing the vector later could move the
        // storage under it.
        work.resize(workSize);
        criCpkAnalyzer_Initialize(&an, work.data(), workSize);
    }
    // Runs before the members are destroyed, so the work area and the reader still exist while the
    // analyzer lets go of them.
    ~Mounted() { criCpkAnalyzer_Finalize(&an); }

    // Starts a mount and steps it to an end state, which it returns; 0 means the mount call itself
    // was refused. The reader must not be manual, or the reads would stay pending.
    int32_t mount(int64_t base = 0) {
        CriCpkLocation loc{createMemReader, &reader, base,
                           static_cast<int64_t>(reader.bytes.size())};
        if (!criCpkAnalyzer_Mount(&an, &loc))
            return 0;
        // The limit of 100 steps turns a state machine that makes no progress into a failed
        // expectation instead of a hang.
        for (int i = 0;
             i < 100 && an.state != CRI_CPK_STATE_MOUNTED && an.state != CRI_CPK_STATE_FAILED; ++i)
            criCpkAnalyzer_Step(&an);
        return an.state;
    }

    std::string contents(const CriCpkFileInfo& f) const {
        // Offsets index the whole byte vector, so for an archive inside a larger file they must
        // already include its base. A range outside the vector gives a marker text that matches no
        // expected contents.
        if (f.offset < 0 || static_cast<size_t>(f.offset) + f.fileSize > reader.bytes.size())
            return "<outside>";
        return std::string(reader.bytes.begin() + f.offset,
                           reader.bytes.begin() + f.offset + f.fileSize);
    }
};

std::vector<uint8_t> bytesOf(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// ---- a hand-written version 7 archive: a header of four columns and a one-row TOC ----

const std::vector<uint8_t>
    kHeaderChunk =
        {
            'C',  'P',  'K',  ' ',  0xFF, 0,    0,    0,    0x7B, 0,    0,    0,
            0,    0,    0,    0,                             // table of 123 bytes
            0x40, 0x55, 0x54, 0x46, 0x00, 0x00, 0x00, 0x73,  // "@UTF", 115
            0x00, 0x01, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00, 0x00, 0x73,
            0x00, 0x00, 0x00, 0x07, 0x00, 0x04, 0x00, 0x16, 0x00, 0x00, 0x00, 0x01,
            0x56, 0x00, 0x00, 0x00, 0x11,  // "TocOffset" Uint64
            0x56, 0x00, 0x00, 0x00, 0x1B,  // "TocSize" Uint64
            0x54, 0x00, 0x00, 0x00, 0x23,  // "Files" Uint32
            0x52, 0x00, 0x00, 0x00, 0x29,  // "Version" Uint16
            0,    0,    0,    0,    0,    0,    0x08, 0x00, 0,    0,    0,    0,
            0,    0,    0,    0x9B, 0,    0,    0,    1,    0,    7,    '<',  'N',
            'U',  'L',  'L',  '>',  0,    'C',  'p',  'k',  'H',  'e',  'a',  'd',
            'e',  'r',  0,    'T',  'o',  'c',  'O',  'f',  'f',  's',  'e',  't',
            0,    'T',  'o',  'c',  'S',  'i',  'z',  'e',  0,    'F',  'i',  'l',
            'e',  's',  0,    'V',  'e',  'r',  's',  'i',  'o',  'n',  0,
};

const std::vector<uint8_t>
    kTocChunk =
        {
            'T',  'O',  'C',  ' ',  0xFF, 0,    0,    0,    0x8B, 0,    0,    0,    0,
            0,    0,    0,                                   // table of 139 bytes
            0x40, 0x55, 0x54, 0x46, 0x00, 0x00, 0x00, 0x83,  // "@UTF", 131
            0x00, 0x01, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x83, 0x00,
            0x00, 0x00, 0x07, 0x00, 0x04, 0x00, 0x14, 0x00, 0x00, 0x00, 0x01, 0x5A, 0x00,
            0x00, 0x00, 0x12,              // "DirName" String
            0x5A, 0x00, 0x00, 0x00, 0x1A,  // "FileName" String
            0x54, 0x00, 0x00, 0x00, 0x23,  // "FileSize" Uint32
            0x56, 0x00, 0x00, 0x00, 0x2C,  // "FileOffset" Uint64
            0,    0,    0,    0x37, 0,    0,    0,    0x3D, 0,    0,    0,    4,    0,
            0,    0,    0,    0,    0,    0x01, 0x00, '<',  'N',  'U',  'L',  'L',  '>',
            0,    'C',  'p',  'k',  'T',  'o',  'c',  'I',  'n',  'f',  'o',  0,    'D',
            'i',  'r',  'N',  'a',  'm',  'e',  0,    'F',  'i',  'l',  'e',  'N',  'a',
            'm',  'e',  0,    'F',  'i',  'l',  'e',  'S',  'i',  'z',  'e',  0,    'F',
            'i',  'l',  'e',  'O',  'f',  'f',  's',  'e',  't',  0,    'S',  'O',  'U',
            'N',  'D',  0,    'A',  '.',  'A',  'D',  'X',  0,
};

std::vector<uint8_t> handWrittenArchive() {
    std::vector<uint8_t> a = kHeaderChunk;
    // Padding puts the TOC chunk at 2048. It is 16 + 139 = 155 bytes long, so the second resize
    // adds 101 zeros before the contents at 2304, and the archive ends at 2308.
    a.resize(2048, 0);
    a.insert(a.end(), kTocChunk.begin(), kTocChunk.end());
    a.resize(2048 + 256, 0);  // FileOffset 0x100 from 2048 (version 7)
    for (char c : std::string("DATA"))
        a.push_back(static_cast<uint8_t>(c));
    return a;
}

TEST(CpkAnalyzer, MountsHandWrittenArchive) {
    Mounted m(handWrittenArchive());
    ASSERT_EQ(m.mount(), CRI_CPK_STATE_MOUNTED);
    EXPECT_TRUE(criCpkAnalyzer_HasToc(&m.an));
    EXPECT_FALSE(criCpkAnalyzer_HasItoc(&m.an));
    CriCpkFileInfo f;
    // The search ignores case and takes a backslash for a slash, yet the record returns the names
    // as the archive stores them.
    ASSERT_TRUE(criCpkAnalyzer_GetFileByPath(&m.an, "sound\\a.adx", &f));
    EXPECT_STREQ(f.dirName, "SOUND");
    EXPECT_STREQ(f.fileName, "A.ADX");
    EXPECT_EQ(f.offset, 2048 + 256);
    EXPECT_EQ(f.fileSize, 4u);
    EXPECT_EQ(f.extractSize, 4u);  // no ExtractSize column: the stored size
    EXPECT_EQ(m.contents(f), "DATA");
    // One character too many and a missing directory must both miss: the whole path has to match,
    // not a part of it.
    EXPECT_FALSE(criCpkAnalyzer_GetFileByPath(&m.an, "SOUND/A.ADXX", &f));
    EXPECT_FALSE(criCpkAnalyzer_GetFileByPath(&m.an, "A.ADX", &f));
    EXPECT_EQ(f.fileName, nullptr);  // a miss clears the record
    ErrorCapture errors;
    // With one file, index 1 is the first one out of range.
    EXPECT_FALSE(criCpkAnalyzer_GetFileByIndex(&m.an, 1, &f));
    EXPECT_TRUE(
        errors.has("E2007032002:Specified num is more than the number of files(TocInfo::files)."));
    EXPECT_TRUE(criCpkAnalyzer_GetFileByIndex(&m.an, 0, &f));
    EXPECT_FALSE(criCpkAnalyzer_GetFileById(&m.an, 0, &f));  // no ITOC
}

TEST(CpkFormat, WriterChunksFollowTheLayout) {
    DkCpkOptions o;
    o.version = 8;
    std::vector<uint8_t> a = dkCpkWrite({{"SOUND", "A.ADX", 3, bytesOf("DATA"), 0, ""}}, o);
    // Guards the indexing below, which reads up to byte 2051.
    ASSERT_GE(a.size(), 2048u + 16);
    EXPECT_EQ(std::string(a.begin(), a.begin() + 4), "CPK ");
    EXPECT_EQ(a[4], 0xFF);
    const uint32_t length = a[8] | a[9] << 8 | a[10] << 16 | a[11] << 24;  // little-endian
    // The length leaves out the 16 bytes in front of the table. With them the chunk must fit the
    // 2048 bytes that the mount reads first; a longer header is refused.
    EXPECT_LE(length + 16, 2048u);
    EXPECT_EQ(std::string(a.begin() + 16, a.begin() + 20), "@UTF");
    EXPECT_EQ(std::string(a.begin() + 2048, a.begin() + 2052), "TOC ");
    // The contents of the one file end the archive, with no padding after them.
    EXPECT_EQ(std::string(a.end() - 4, a.end()), "DATA");
}

TEST(CpkFormat, ChecksumAndScrambleFollowTheirDefinition) {
    const uint8_t bytes[] = {1, 2, 3, 0xFF};
    for (int table = 0; table < 3; ++table) {
        // The expected value is worked out here from the shared constants, then compared with the
        // reader's and the writer's own functions, so the two cannot drift apart together. The
        // stored form is the complement of the running value.
        uint32_t v = kCriCpkChecksumStart[table];
        for (uint8_t b : bytes)
            v = v * kCriCpkChecksumFactor + b;
        EXPECT_EQ(criCpkAnalyzer_Checksum(table, bytes, 4), ~v);
        EXPECT_EQ(dkCpkChecksum(table, bytes, 4), ~v);
    }
    // These bytes bring the TOC's running value to 0, which counts as 1.
    const uint8_t zero[] = {0, 168, 141, 47, 5};
    EXPECT_EQ(criCpkAnalyzer_Checksum(0, zero, 5), ~1u);
    EXPECT_EQ(dkCpkChecksum(0, zero, 5), ~1u);
    // Zeros as input bring out the key bytes themselves: byte i must be the low byte of the start
    // value multiplied i times by the step, cut to 16 bits each time.
    uint8_t s[3] = {0, 0, 0};
    criCpkAnalyzer_Unscramble(s, 3);
    const uint16_t k1 = static_cast<uint16_t>(kCriCpkScrambleStart * kCriCpkScrambleStep);
    const uint16_t k2 = static_cast<uint16_t>(k1 * kCriCpkScrambleStep);
    EXPECT_EQ(s[0], kCriCpkScrambleStart & 0xFF);
    EXPECT_EQ(s[1], k1 & 0xFF);
    EXPECT_EQ(s[2], k2 & 0xFF);
    // Scrambling must undo the unscrambling, which takes the three bytes back to 0. Their OR is 0
    // only if each of them is.
    dkCpkScramble(s, 3);
    EXPECT_EQ(s[0] | s[1] | s[2], 0);
}

// Files with ids out of path order, a large one, and one without a directory.
std::vector<DkCpkFile> sampleFiles() {
    // The values serve later tests: ROOT.BIN states an extracted size of 9 for 4 stored bytes,
    // Z.ADX is too long for a 16-bit size, and C.ADX is empty. The ids run 5, 10, 15, 20, 30, so
    // there are gaps to look up.
    return {
        {"SOUND", "B.ADX", 20, bytesOf("bee"), 0, "second"},
        {"SOUND", "A.ADX", 10, bytesOf("ayy!!"), 0, ""},
        {"", "ROOT.BIN", 5, bytesOf("root"), 9, ""},
        {"SOUND/DEEP", "Z.ADX", 30, std::vector<uint8_t>(70000, 0x5A), 0, ""},
        {"SOUND", "C.ADX", 15, {}, 0, ""},
    };
}

TEST(CpkAnalyzer, MountSteppedByRecordingReader) {
    DkCpkOptions o;
    o.version = 8;
    o.itoc = DK_CPK_ITOC_EID;
    o.groups = {{"G", "ATTR", 0, {0}}};
    Mounted m(dkCpkWrite(sampleFiles(), o));
    // Set before the mount starts, so that even the header read stays pending until the test
    // completes it.
    m.reader.manual = true;
    CriCpkLocation loc{createMemReader, &m.reader, 0, static_cast<int64_t>(m.reader.bytes.size())};
    ASSERT_TRUE(criCpkAnalyzer_Mount(&m.an, &loc));
    ErrorCapture errors;
    // The first mount still waits for its header, so a second one must be refused without
    // disturbing it; the rest of the test carries the first to its end.
    EXPECT_FALSE(criCpkAnalyzer_Mount(&m.an, &loc));  // still working
    EXPECT_TRUE(errors.has("E2007030220:Previous mount process is still working."));
    m.an.busy = 1;  // a step entered while another runs returns at once
    criCpkAnalyzer_Step(&m.an);
    // The header read is finished here, so the state could advance. That it stays at 4 shows the
    // busy mark alone held the step back.
    m.reader.complete();
    criCpkAnalyzer_Step(&m.an);
    EXPECT_EQ(m.an.state, 4);
    m.an.busy = 0;
    std::vector<int32_t> states{m.an.state};
    for (int i = 0;
         i < 40 && m.an.state != CRI_CPK_STATE_MOUNTED && m.an.state != CRI_CPK_STATE_FAILED; ++i) {
        // A step either changes the state or waits for a read. When the state is unchanged, the
        // reader must have a pending read, which is then completed for the next step; anything
        // else would be a stall.
        const int32_t before = m.an.state;
        criCpkAnalyzer_Step(&m.an);
        if (m.an.state == before) {
            EXPECT_EQ(m.reader.status, 1);  // waiting for the read
            m.reader.complete();
        } else {
            states.push_back(m.an.state);
        }
    }
    // The mount read the header (3 -> 4); TOC 5/6; ITOC 9/10, which starts the GTOC read (7 -> 8).
    EXPECT_EQ(states, (std::vector<int32_t>{4, 5, 6, 9, 10, 8, 18}));
    const CriCpkHeader& h = m.an.header;
    // One read for the header and one for each of the three tables, with no table read twice. The
    // header read has a fixed size, the others take their place from the parsed header.
    ASSERT_EQ(m.reader.reads.size(), 4u);
    EXPECT_EQ(m.reader.reads[0].offset, 0);
    EXPECT_EQ(m.reader.reads[0].size, 2048u);
    EXPECT_EQ(m.reader.reads[1].offset, static_cast<int64_t>(h.tocOffset));
    EXPECT_EQ(m.reader.reads[1].size, h.tocSize);
    EXPECT_EQ(m.reader.reads[2].offset, static_cast<int64_t>(h.itocOffset));
    EXPECT_EQ(m.reader.reads[3].offset, static_cast<int64_t>(h.gtocOffset));
    EXPECT_EQ(m.an.state, CRI_CPK_STATE_MOUNTED);
    // The one error is the refused second mount; the capture began after the first mount call, so
    // the stepping itself reported nothing.
    EXPECT_EQ(errors.all().size(), 1u) << errors.joined();
}

TEST(CpkAnalyzer, StateSequenceOfEveryTableMix) {
    struct Case {
        const char* what;
        bool toc;
        DkCpkItoc itoc;
        bool gtoc;
        bool crc;
        std::vector<int32_t> states;  // after the mount call, one per completed read
    } cases[] = {
        {"toc", true, DK_CPK_ITOC_NONE, false, false, {4, 5, 6, 18}},
        {"toc+gtoc", true, DK_CPK_ITOC_NONE, true, false, {4, 5, 6, 7, 8, 18}},
        {"itoc only", false, DK_CPK_ITOC_DATA, false, false, {4, 9, 10, 18}},
        {"crc toc", true, DK_CPK_ITOC_NONE, false, true, {4, 11, 12, 17, 5, 6, 18}},
        {"crc all",
         true,
         DK_CPK_ITOC_EID,
         true,
         true,
         {4, 11, 12, 15, 16, 13, 14, 17, 5, 6, 9, 10, 8, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DkCpkOptions o;
        o.toc = c.toc;
        o.itoc = c.itoc;
        if (c.gtoc)
            o.groups = {{"G", "A", 0, {0}}};
        Mounted m(dkCpkWrite(sampleFiles(), o));
        MemReader crc;
        // The checksum pass reads through its own reader with its own copy of the bytes, so its
        // loads do not mix with those of the mount.
        crc.bytes = m.reader.bytes;
        // With a checksum reader attached, states from 11 to 17 come between the header's 4 and
        // the TOC's 5: the checks are done before the mount reads its first table.
        if (c.crc) {
            CriCpkReader r = crc.iface();
            criCpkAnalyzer_AttachCrcReader(&m.an, &r);
        }
        // The archive size is given as 0 here, while the stepped test passes the real one; the
        // mount is expected to work with both.
        CriCpkLocation loc{createMemReader, &m.reader, 0, 0};
        ASSERT_TRUE(criCpkAnalyzer_Mount(&m.an, &loc));
        std::vector<int32_t> states{m.an.state};
        // Each step is logged, even one that changes nothing. The reader finishes at the first
        // poll, so a step that merely waited would show up as a repeated state and break the
        // comparison. The limit of 30 ends a mount that gets stuck.
        while (states.size() < 30 && m.an.state != CRI_CPK_STATE_MOUNTED &&
               m.an.state != CRI_CPK_STATE_FAILED)
            states.push_back(criCpkAnalyzer_Step(&m.an));
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(m.an.crcResult, CRI_CPK_CRC_NONE);
        // Without an attached reader the flag must stay false, so this line covers both kinds of
        // case.
        EXPECT_EQ(crc.destroyed, c.crc);  // the checksum reader is freed after its pass
    }
}

TEST(CpkAnalyzer, ChecksumPassWarnsAndNeverStopsTheMount) {
    struct Case {
        const char* what;
        bool storedZero;
        int corruptTable;  // -1 none, else 0 TOC / 1 ITOC
        bool refuseStart, failRead;
        int32_t result;
        const char* warning;
    } cases[] = {
        {"right", false, -1, false, false, CRI_CPK_CRC_NONE, nullptr},
        {"stored zero", true, -1, false, false, CRI_CPK_CRC_MISMATCH,
         "W2009051421:The TOC(0)'s CRC check failure."},
        {"toc changed", false, 0, false, false, CRI_CPK_CRC_MISMATCH,
         "W2009051421:The TOC(0)'s CRC check failure."},
        {"itoc changed", false, 1, false, false, CRI_CPK_CRC_MISMATCH,
         "W2009051421:The TOC(1)'s CRC check failure."},
        {"no start", false, -1, true, false, CRI_CPK_CRC_UNVERIFIED,
         "W2009051411:Cannot start the Primary CPK's TOC(0) load."},
        {"read fails", false, -1, false, true, CRI_CPK_CRC_UNVERIFIED,
         "W2009051420:The TOC(0) load failure. Cannot CRC chaeck."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DkCpkOptions o;
        o.version = 8;
        o.itoc = DK_CPK_ITOC_EID;
        // With checksums off the writer stores zeros, and the analyzer reports them as a mismatch,
        // not as a checksum that is absent.
        o.checksums = !c.storedZero;
        Mounted m(dkCpkWrite(sampleFiles(), o));
        MemReader crc;
        crc.bytes = m.reader.bytes;
        crc.refuseStart = c.refuseStart;
        crc.failRead = c.failRead;
        if (c.corruptTable >= 0) {
            // The header gives the table offsets; change the table's last byte.
            TestAllocator alloc;
            CriCpkHeader h;
            std::vector<uint8_t> head(crc.bytes.begin(), crc.bytes.begin() + 2048);
            ASSERT_TRUE(criCpkAnalyzer_ReadHeader(&alloc.iface, head.data(), 2048, &h));
            const uint64_t end =
                c.corruptTable == 0 ? h.tocOffset + h.tocSize : h.itocOffset + h.itocSize;
            // The end offset is exclusive, so the last byte is at end - 1, and flipping one bit is
            // sure to change it. Only the checksum reader's copy is altered: the mount reads
            // intact tables, and the expected warning can come from the check alone.
            crc.bytes[end - 1] ^= 0x01;
        }
        CriCpkReader r = crc.iface();
        criCpkAnalyzer_AttachCrcReader(&m.an, &r);
        ErrorCapture errors;
        // Whatever the check finds, the mount has to finish. The result is left in crcResult and a
        // warning, and callers who care must look there.
        EXPECT_EQ(m.mount(), CRI_CPK_STATE_MOUNTED);
        EXPECT_EQ(m.an.crcResult, c.result);
        if (c.warning) {
            EXPECT_TRUE(errors.has(c.warning)) << errors.joined();
        } else {
            EXPECT_TRUE(errors.all().empty()) << errors.joined();
        }
        CriCpkFileInfo f;
        // The look-up by id goes through the ITOC, which shows that the tables stay usable after a
        // failed or skipped check.
        EXPECT_TRUE(criCpkAnalyzer_GetFileById(&m.an, 20, &f));
    }
}

TEST(CpkAnalyzer, ChecksumOfScrambledTableIsOverPlainBytes) {
    DkCpkOptions o;
    o.scrambled = true;
    Mounted m(dkCpkWrite(sampleFiles(), o));
    MemReader crc;
    crc.bytes = m.reader.bytes;
    CriCpkReader r = crc.iface();
    criCpkAnalyzer_AttachCrcReader(&m.an, &r);
    EXPECT_EQ(m.mount(), CRI_CPK_STATE_MOUNTED);
    // If the writer summed the plain bytes and the analyzer the scrambled ones, or the other way
    // round, this would be a mismatch.
    EXPECT_EQ(m.an.crcResult, CRI_CPK_CRC_NONE);
}

TEST(CpkAnalyzer, LooksUpByPath) {
    struct Case {
        const char* path;
        const char* name;  // null: not found
    } cases[] = {
        {"SOUND/A.ADX", "A.ADX"},
        {"/sound/a.adx", "A.ADX"},
        {"sound\\b.adx", "B.ADX"},
        {"\\SOUND\\C.ADX", "C.ADX"},
        {"ROOT.BIN", "ROOT.BIN"},
        {"/root.bin", "ROOT.BIN"},
        {"sound/deep/z.adx", "Z.ADX"},
        {"SOUND/Z.ADX", nullptr},
        {"SOUND/A.AD", nullptr},
        {"SOUND/A.ADXX", nullptr},
        {"SOUND", nullptr},
        {"SOUNDA.ADX", nullptr},
        {"", nullptr},
        {"0", nullptr},
        {"~", nullptr},
        {"A.ADX", nullptr},
    };
    // Sorted and unsorted archives must give the same answers for the same 16 paths. Of the
    // misses, "0" sorts before the letters and "~" after them, so a sorted search is also led off
    // both ends.
    for (bool sorted : {true, false}) {
        // The two versions count FileOffset from different starting points, so the contents are
        // compared as well as the names.
        for (int version : {7, 8}) {
            DkCpkOptions o;
            o.sorted = sorted;
            o.version = static_cast<uint16_t>(version);
            Mounted m(dkCpkWrite(sampleFiles(), o));
            ASSERT_EQ(m.mount(), CRI_CPK_STATE_MOUNTED);
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.path) + (sorted ? " sorted" : " scan") + " v" +
                             std::to_string(version));
                CriCpkFileInfo f;
                const int32_t found = criCpkAnalyzer_GetFileByPath(&m.an, c.path, &f);
                // Comparing with a bool asks for exactly 1 on a hit and 0 on a miss; another
                // nonzero value would fail.
                EXPECT_EQ(found, c.name != nullptr);
                if (c.name && found) {
                    EXPECT_STREQ(f.fileName, c.name);
                    // Both offset rules place the contents where the writer put them.
                    for (const DkCpkFile& file : sampleFiles()) {
                        // The file name alone identifies the sample, because no two of them share
                        // one.
                        if (file.name == c.name) {
                            EXPECT_EQ(m.contents(f),
                                      std::string(file.data.begin(), file.data.end()));
                        }
                    }
                }
            }
        }
    }
}

TEST(CpkAnalyzer, SortedSearchFindsFirstMiddleAndLastRow) {
    // Sizes 1 to 7 rows: every row found, misses before the first and after the last end.
    for (int n = 1; n <= 7; ++n) {
        std::vector<DkCpkFile> files;
        // Names are every second letter, which leaves a gap before each row. With three rows they
        // are B, D and F, and the misses tried are A, C, E and finally Z.
        for (int i = 0; i < n; ++i)
            files.push_back({"",
                             std::string(1, static_cast<char>('B' + 2 * i)),
                             static_cast<uint32_t>(i),
                             {1},
                             0,
                             ""});
        Mounted m(dkCpkWrite(files, {}));
        ASSERT_EQ(m.mount(), CRI_CPK_STATE_MOUNTED);
        CriCpkFileInfo f;
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(criCpkAnalyzer_GetFileByPath(
                &m.an, std::string(1, static_cast<char>('B' + 2 * i)).c_str(), &f));
            EXPECT_FALSE(criCpkAnalyzer_GetFileByPath(
                &m.an, std::string(1, static_cast<char>('A' + 2 * i)).c_str(), &f));
        }
        EXPECT_FALSE(criCpkAnalyzer_GetFileByPath(&m.an, "Z", &f));
    }
}

TEST(CpkAnalyzer, TocRowFields) {
    DkCpkOptions o;
    o.version = 8;
    Mounted m(dkCpkWrite(sampleFiles(), o));
    ASSERT_EQ(m.mount(), CRI_CPK_STATE_MOUNTED);
    CriCpkFileInfo f;
    ASSERT_TRUE(criCpkAnalyzer_GetFileByPath(&m.an, "SOUND/B.ADX", &f));
    EXPECT_EQ(f.id, 20u);
    EXPECT_STREQ(f.userString, "second");
    EXPECT_NE(f.crc, 0u);
    // In version 8 the stored offset is relative to the header's content offset, so the position
    // is the sum of the two.
    EXPECT_EQ(f.offset, static_cast<int64_t>(
                            m.an.header.contentOffset +
                            criUtfRtv_GetUint64ByName(
                                m.an.toc, 2, "FileOffset")));  // rows by path: ROOT.BIN, A, B, ...
    ASSERT_TRUE(criCpkAnalyzer_GetFileByPath(&m.an, "ROOT.BIN", &f));
    // A file at the root has a null directory, not an empty string, so callers must test for it
    // before using the name.
    EXPECT_EQ(f.dirName, nullptr);
    // The record passes on the stated extracted size even though it differs from the 4 bytes
    // stored.
    EXPECT_EQ(f.extractSize, 9u);
    ASSERT_TRUE(criCpkAnalyzer_GetFileByPath(&m.an, "SOUND/C.ADX", &f));
    EXPECT_EQ(f.fileSize, 0u);
    EXPECT_EQ(f.crc, 0u);  // an empty file has no checksum, whatever is stored
}

TEST(CpkAnalyzer, LooksUpByIdInBothItocForms) {
    for (DkCpkItoc form : {DK_CPK_ITOC_EID, DK_CPK_ITOC_DATA}) {
        SCOPED_TRACE(form == DK_CPK_ITOC_EID ? "EID" : "DataL/DataH");
        DkCpkOptions o;
        o.version = 8;
        // The DataL/DataH form has to add up rounded sizes to find a file, so the writer's
        // alignment matters for the contents check below.
        o.align = 2048;
        o.itoc = form;
        Mounted m(dkCpkWrite(sampleFiles(), o));
        ASSERT_EQ(m.mount(), CRI_CPK_STATE_MOUNTED);
        EXPECT_TRUE(criCpkAnalyzer_HasItoc(&m.an));
        for (const DkCpkFile& file : sampleFiles()) {
            SCOPED_TRACE(file.name);
            CriCpkFileInfo f;
            ASSERT_TRUE(criCpkAnalyzer_GetFileById(&m.an, file.id, &f));
            EXPECT_EQ(f.fileSize, file.data.size());
            EXPECT_EQ(m.contents(f), std::string(file.data.begin(), file.data.end()));
            // Names are to be had only in the EID form. The other form gives sizes and positions,
            // so callers must expect a null file name there.
            if (form == DK_CPK_ITOC_EID) {
                EXPECT_STREQ(f.fileName, file.name.c_str());
            } else {
                EXPECT_EQ(f.fileName, nullptr);
            }
        }
        CriCpkFileInfo f;
        // One id below the smallest, one in the gap between 10 and 15, one just past the largest,
        // and the highest 16-bit value.
        for (uint32_t missing : {0u, 11u, 31u, 65535u})
            EXPECT_FALSE(criCpkAnalyzer_GetFileById(&m.an, missing, &f));
    }
}

TEST(CpkAnalyzer, IdPositionsWithoutEidAddRoundedSizes) {
    // Files of ids 1, 2, 3 and sizes 5 and 70000: the third starts after both,
    // each rounded up to Align, whichever of DataL and DataH holds them.
    DkCpkOptions o;
    o.toc = false;
    o.itoc = DK_CPK_ITOC_DATA;
    o.align = 0x800;
    Mounted m(dkCpkWrite({{"", "a", 1, std::vector<uint8_t>(5, 1), 0, ""},
                          {"", "b", 2, std::vector<uint8_t>(70000, 2), 0, ""},
                          {"", "c", 3, bytesOf("third"), 0, ""}},
                         o));
    ASSERT_EQ(m.mount(), CRI_CPK_STATE_MOUNTED);
    // Ids 1 and 3 are short enough for DataL, while the 70000 bytes of id 2 need DataH. Finding id
    // 3 therefore means adding up sizes from both tables.
    EXPECT_EQ(m.an.dataLRows, 2u);
    EXPECT_EQ(m.an.dataHRows, 1u);
    CriCpkFileInfo f;
    ASSERT_TRUE(criCpkAnalyzer_GetFileById(&m.an, 3, &f));
    // 5 bytes round up to 0x800, and 70000 bytes to 35 blocks of 2048, which is 71680 or 0x11800.
    EXPECT_EQ(f.offset, static_cast<int64_t>(m.an.header.contentOffset + 0x800 + 0x11800));
    EXPECT_EQ(m.contents(f), "third");
    EXPECT_FALSE(criCpkAnalyzer_GetFileByPath(&m.an, "c", &f));  // no TOC
}

TEST(CpkAnalyzer, ArchiveInsideAnotherFile) {
    std::vector<uint8_t> host(1000, 0xEE);
    std::vector<uint8_t> archive = dkCpkWrite(sampleFiles(), {});
    host.insert(host.end(), archive.begin(), archive.end());
    // The host begins with filler, not with a header, so the constructor cannot compute a work
    // size and uses 4096 bytes.
    Mounted m(host);
    ASSERT_EQ(m.mount(1000), CRI_CPK_STATE_MOUNTED);
    CriCpkFileInfo f;
    ASSERT_TRUE(criCpkAnalyzer_GetFileByPath(&m.an, "SOUND/A.ADX", &f));
    // The reader holds the host's bytes, so this matches only if the returned offset includes the
    // base of 1000.
    EXPECT_EQ(m.contents(f), "ayy!!");
}

TEST(CpkAnalyzer, ScrambledArchive) {
    DkCpkOptions o;
    o.scrambled = true;
    o.itoc = DK_CPK_ITOC_EID;
    std::vector<uint8_t> a = dkCpkWrite(sampleFiles(), o);
    // An unscrambled chunk has 0xFF in this byte, as the writer test checks; here 0 goes with a
    // table that does not start with its plain magic.
    EXPECT_EQ(a[4], 0);
    EXPECT_NE(std::string(a.begin() + 16, a.begin() + 20), "@UTF");
    Mounted m(a);
    ASSERT_EQ(m.mount(), CRI_CPK_STATE_MOUNTED);
    CriCpkFileInfo f;
    // Reaching a file by id needs the header, the ITOC and the TOC, so each of them must have been
    // unscrambled correctly.
    ASSERT_TRUE(criCpkAnalyzer_GetFileById(&m.an, 30, &f));
    EXPECT_STREQ(f.dirName, "SOUND/DEEP");
}

TEST(CpkAnalyzer, RefusesBadHeaders) {
    std::vector<uint8_t> good = handWrittenArchive();
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    } cases[] = {
        {"tag", 3, '!'},
        {"too long for 2048", 9, 0x08},  // length 0x87B + 16 > 2048
        {"table magic", 16, 0},
        {"table size", 23, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> a = good;
        // One byte is damaged per case, starting from a fresh copy. In the last case the table
        // claims 128 bytes instead of 115, more than its chunk holds.
        a[c.offset] = c.value;
        // An explicit, ample work area rules out a failure for lack of memory, so what is seen
        // comes from the damaged header.
        Mounted m(a, 64 * 1024);
        ErrorCapture errors;
        EXPECT_EQ(m.mount(), CRI_CPK_STATE_FAILED);
        EXPECT_TRUE(errors.has(
            "E2007070503:CPK Analyzer::Cannot possibly analyze the CPK File. To inquire about the "
            "minimum size, use CriFsBinder_GetWorkSizeBindCpk function."))
            << errors.joined();
        CriCpkFileInfo f;
        // A failed analyzer can still be queried: look-ups miss and need no guard by the caller.
        EXPECT_FALSE(criCpkAnalyzer_GetFileByPath(&m.an, "SOUND/A.ADX", &f));
    }
    // Neither TOC nor ITOC: nothing to mount.
    DkCpkOptions o;
    o.toc = false;
    Mounted m(dkCpkWrite(sampleFiles(), o));
    ErrorCapture errors;
    EXPECT_EQ(m.mount(), CRI_CPK_STATE_FAILED);
    EXPECT_TRUE(errors.hasPrefix("E2007070503:"));
}

TEST(CpkAnalyzer, WorkAreaSizeAndMemoryErrors) {
    DkCpkOptions o;
    o.itoc = DK_CPK_ITOC_DATA;
    o.groups = {{"G", "A", 0, {0, 1}}};
    std::vector<uint8_t> a = dkCpkWrite(sampleFiles(), o);
    {
        Mounted exact(a);  // the size CalcWorkSize reports
        EXPECT_EQ(exact.mount(), CRI_CPK_STATE_MOUNTED);
    }
    {
        // Half of the 2048 bytes that the header read asks for, so the mount fails before it can
        // analyze a table.
        Mounted tiny(a, 1024);
        ErrorCapture errors;
        EXPECT_EQ(tiny.mount(), CRI_CPK_STATE_FAILED);
        EXPECT_TRUE(
            errors.has("E2007070502:CPK Analyzer::The work size is too poor. To inquire about the "
                       "minimum size, "
                       "use CriFsBinder_GetWorkSizeBindCpk function."));
    }
    // Every size below what mounts fails with one of the work-size messages; the
    // table phase reports how much is missing.
    bool sawShortfall = false;
    uint32_t size = 2048;
    // Has no upper limit of its own: it ends at the first size that mounts, and the exact case
    // above has shown that the computed size does.
    for (;; size += 128) {
        Mounted m(a, size);
        ErrorCapture errors;
        if (m.mount() == CRI_CPK_STATE_MOUNTED)
            break;
        // Matched by its prefix, because the rest of the message varies with the number of bytes
        // missing.
        sawShortfall |= errors.hasPrefix("E2008020104F:CPK Analyzer::Need ");
        EXPECT_TRUE(errors.hasPrefix("E2008020104F:") || errors.hasPrefix("E2007070502:") ||
                    errors.hasPrefix("E2007070503:"))
            << errors.joined();
    }
    EXPECT_TRUE(sawShortfall);
    {
        Mounted sized(a);
        // The smallest size found by trying may lie up to 127 bytes above the real need because of
        // the step, and must still not exceed the size that is reported to callers.
        EXPECT_LE(size, sized.work.size());
    }
    {
        Mounted withHeap(a, 0);
        TestAllocator heap;
        heap.failAfter = 6;
        // Starts the analyzer again without a work area, so its memory has to come from the user
        // heap, which is set to run out part way through the mount.
        criCpkAnalyzer_Initialize(&withHeap.an, nullptr, 0);
        criCpkAnalyzer_SetUserHeap(&withHeap.an, &heap.iface);
        ErrorCapture errors;
        EXPECT_EQ(withHeap.mount(), CRI_CPK_STATE_FAILED);
        EXPECT_TRUE(errors.has(
            "E2009010913:CPK Analyzer::Need more memory. The heap user registrated is too small."))
            << errors.joined();
        // Finalize must come before the check for live blocks. It also has to come before the heap
        // goes away: the heap was declared later than the Mounted, so it is destroyed first, and
        // the Mounted's destructor then finalizes a second time.
        criCpkAnalyzer_Finalize(&withHeap.an);
        EXPECT_TRUE(heap.live.empty());
    }
}

TEST(CpkAnalyzer, RemountAndUnmountReleaseEverything) {
    Mounted m(dkCpkWrite(sampleFiles(), {}));
    ASSERT_EQ(m.mount(), CRI_CPK_STATE_MOUNTED);
    // A mount keeps its tables in the work area, so a top of 0 after the unmount shows that their
    // space was given back.
    EXPECT_GT(m.an.work.top, 0u);
    ASSERT_EQ(m.mount(), CRI_CPK_STATE_MOUNTED);  // a finished mount is released first
    criCpkAnalyzer_Unmount(&m.an);
    EXPECT_EQ(m.an.work.top, 0u);
    EXPECT_EQ(m.an.state, CRI_CPK_STATE_IDLE);
    EXPECT_FALSE(criCpkAnalyzer_HasToc(&m.an));
    CriCpkFileInfo f;
    EXPECT_FALSE(criCpkAnalyzer_GetFileByIndex(&m.an, 0, &f));
}

TEST(CpkAnalyzer, ChunkReadErrorFailsTheMount) {
    Mounted m(dkCpkWrite(sampleFiles(), {}));
    m.reader.manual = true;
    CriCpkLocation loc{createMemReader, &m.reader, 0, 0};
    ASSERT_TRUE(criCpkAnalyzer_Mount(&m.an, &loc));
    // Completes the header read that the mount call started. The two steps then go from state 4 to
    // 5 and on to 6, where the TOC read is pending.
    m.reader.complete();
    criCpkAnalyzer_Step(&m.an);  // header parsed
    criCpkAnalyzer_Step(&m.an);  // TOC read started
    ASSERT_EQ(m.an.state, 6);
    // Fails the pending read by hand, since complete() would have finished it with success.
    m.reader.status = 3;
    EXPECT_EQ(criCpkAnalyzer_Step(&m.an), CRI_CPK_STATE_FAILED);
    // A failed mount gives its work memory back by itself; no unmount call is needed.
    EXPECT_EQ(m.an.work.top, 0u);
}

TEST(CpkAnalyzer, GroupWalk) {
    DkCpkOptions o;
    // Each group has a name, an attribute, the attribute's alignment and the indexes of its files:
    // VOICE holds A and B, MUSIC holds C and D.
    o.groups = {{"VOICE", "EN", 64, {0, 1}}, {"MUSIC", "JP", 0, {2, 3}}};
    std::vector<DkCpkFile> files = {
        {"", "A", 1, bytesOf("aaaaa"), 0, ""},
        {"", "B", 2, bytesOf("bb"), 0, ""},
        {"", "C", 3, bytesOf("c"), 0, ""},
        {"", "D", 4, bytesOf("dddd"), 0, ""},
    };
    Mounted m(dkCpkWrite(files, o));
    ASSERT_EQ(m.mount(), CRI_CPK_STATE_MOUNTED);
    CriCpkGroupFile out[4];
    // The return value is the number of records written to out, whose capacity is the last
    // argument. The group name is matched without regard to case.
    ASSERT_EQ(criCpkAnalyzer_GetGroupFiles(&m.an, "voice", "EN", "B", 0, out, 4), 1);
    EXPECT_STREQ(out[0].file.fileName, "B");
    EXPECT_EQ(out[0].groupOffset, 64u);  // after A (5 bytes), rounded to the attribute's 64
    // With a null path the file is chosen by its id, here 4 for D, and a null attribute accepts
    // any. D follows C, which is 1 byte long.
    ASSERT_EQ(criCpkAnalyzer_GetGroupFiles(&m.an, "/MUSIC", nullptr, nullptr, 4, out, 4), 1);
    EXPECT_EQ(out[0].groupOffset, 1u);  // alignment 0 counts as 1
    EXPECT_EQ(criCpkAnalyzer_GetGroupFiles(&m.an, "", nullptr, "C", 0, out, 4),
              1);  // from the root
    // A has the attribute EN, so asking for JP must miss although group and file exist. The next
    // two lines try a shortened group name and a path that goes deeper than the groups do.
    EXPECT_EQ(criCpkAnalyzer_GetGroupFiles(&m.an, "VOICE", "JP", "A", 0, out, 4), 0);
    EXPECT_EQ(criCpkAnalyzer_GetGroupFiles(&m.an, "VOIC", nullptr, "A", 0, out, 4), 0);
    EXPECT_EQ(criCpkAnalyzer_GetGroupFiles(&m.an, "VOICE/MORE", nullptr, "A", 0, out, 4), 0);
}

TEST(CpkAnalyzer, GroupWalkSurvivesCyclicLinks) {
    DkCpkOptions o;
    o.groups = {{"G", "A", 0, {0, 1}}};
    Mounted m(dkCpkWrite(sampleFiles(), o));
    ASSERT_EQ(m.mount(), CRI_CPK_STATE_MOUNTED);
    // Point the last file row and the group's sibling link back at themselves.
    auto patch = [](const UtfRtv* t, uint32_t row, int col, int32_t v) {
        uint8_t* p =
            const_cast<uint8_t*>(t->firstRow) + row * t->rowWidth + t->columns[col].rowOffset;
        p[0] = static_cast<uint8_t>(v >> 24);
        p[1] = static_cast<uint8_t>(v >> 16);
        p[2] = static_cast<uint8_t>(v >> 8);
        p[3] = static_cast<uint8_t>(v);
    };
    patch(m.an.fdata, 2, 1, 1);
    patch(m.an.gdata, 1, 1, 1);
    CriCpkGroupFile out[8];
    // The main point is that the call returns at all. The count may depend on how often the loop
    // is walked, so it is only held to the capacity of out.
    EXPECT_LE(criCpkAnalyzer_GetGroupFiles(&m.an, "G", nullptr, "SOUND/A.ADX", 0, out, 8), 8);
    // No group matches, so the search follows the sibling links until something other than a match
    // ends it, and must then report nothing found.
    EXPECT_EQ(criCpkAnalyzer_GetGroupFiles(&m.an, "X", nullptr, "SOUND/A.ADX", 0, out, 8), 0);
}

}  // namespace
