// CPK archive analyzer.
#include "library/cri_formats/cri_cpk.h"

#include <cstring>
#include <new>

#include "library/cri_formats/cri_cpk_tables.h"
#include "library/cri_formats/cri_fmt_report.h"

namespace {

// Checksum-pass table numbers as printed in the warnings.
constexpr int kTableToc = 0;
constexpr int kTableItoc = 1;
constexpr int kTableGtoc = 2;

// Work-area accounting: one table handle with up to this many columns.
constexpr uint32_t kMaxAccountedColumns = 64;
// Matches sizeof(BlockHead) and is a multiple of 16, so that a payload placed right behind its
// head keeps the 16-byte alignment of the head.
constexpr uint32_t kBlockHead = 16;

uint32_t round32(uint64_t v) { return static_cast<uint32_t>((v + 31) & ~uint64_t{31}); }
uint32_t align16(uint32_t v) { return (v + 15) & ~15u; }
// Assembled byte by byte, so neither the alignment of p nor the byte order of the host matters.
uint32_t le32(const uint8_t* p) {
    return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// ---- work area: a stack of blocks; freeing the newest ones gives the room back ----

struct BlockHead {
    uint32_t prev;  // previous newest block: header offset + 1, 0 none
    // Set by workFree. A freed block keeps its room until every newer block has been freed too.
    uint32_t freed;
    uint32_t size;
    uint32_t pad;
};
static_assert(sizeof(BlockHead) == kBlockHead);

// Places a 16-byte head at the aligned top and the payload behind it. In an empty area a request
// of 20 bytes puts the head at 0, the payload at 16 and the new top at 48, and last becomes 1, the
// head's offset plus one.
void* workAlloc(CriCpkWorkArea* w, uint32_t size) {
    const uint64_t head = align16(w->top);
    const uint64_t end = head + kBlockHead + align16(size);
    // The sum is formed in 64 bits, so it can exceed the area without wrapping. The separate limit
    // on size catches requests so large that align16 itself would wrap to a small number.
    if (!w->base || end > w->size || size > 0x7FFFFFF0u) {
        // Normally the number of bytes by which the block overruns the area, which reportMemory
        // prints. When the sum did not overrun, the whole request is recorded instead.
        w->shortfall = static_cast<uint32_t>(end > w->size ? end - w->size : size);
        w->failed = 1;
        return nullptr;
    }
    BlockHead* h = reinterpret_cast<BlockHead*>(w->base + head);
    *h = BlockHead{w->last, 0, size, 0};
    w->last = static_cast<uint32_t>(head) + 1;
    w->top = static_cast<uint32_t>(end);
    return w->base + head + kBlockHead;
}

// Blocks may be freed in any order, but room returns only from the top. With A at 0 and B at 48,
// freeing A merely marks it; freeing B then pops both, and top falls to 48 and on to 0.
void workFree(CriCpkWorkArea* w, void* p) {
    if (!p)
        return;
    BlockHead* h = reinterpret_cast<BlockHead*>(static_cast<uint8_t*>(p) - kBlockHead);
    h->freed = 1;
    while (w->last) {
        BlockHead* newest = reinterpret_cast<BlockHead*>(w->base + w->last - 1);
        if (!newest->freed)
            break;
        w->top = w->last - 1;
        w->last = newest->prev;
    }
}

// Blocks come from the registered heap when there is one, else the work area.
void* anAlloc(CriCpkAnalyzer* an, uint32_t size, const char* tag, uint32_t alignment) {
    if (an->userHeap.allocate) {
        // A failure of the user's heap sets the same flag as workAlloc does, so callers can tell
        // lack of memory from bad data whichever source is in use.
        void* p = an->userHeap.allocate(an->userHeap.user, size, tag, alignment, 0);
        if (!p)
            an->work.failed = 1;
        return p;
    }
    return workAlloc(&an->work, size);
}

void anFree(CriCpkAnalyzer* an, void* p) {
    if (!p)
        return;
    if (an->userHeap.allocate)
        an->userHeap.free(an->userHeap.user, p);
    else
        workFree(&an->work, p);
}

// These two adapters give the table reader the same memory as the analyzer. Their user pointer is
// the analyzer itself, as set in criCpkAnalyzer_Initialize.
void* tableAllocate(void* user, uint32_t size, const char* tag, uint32_t alignment, int32_t) {
    return anAlloc(static_cast<CriCpkAnalyzer*>(user), size, tag, alignment);
}
void tableFree(void* user, void* block) { anFree(static_cast<CriCpkAnalyzer*>(user), block); }

// The required argument is printed only when there is neither a heap nor a work area. With a work
// area the message uses the shortfall left by workAlloc, so this must be called before another
// allocation changes it.
void reportMemory(CriCpkAnalyzer* an, uint32_t required) {
    if (an->userHeap.allocate)
        criFmtReport(
            kCriFmtErrNoMemory,
            "E2009010913:CPK Analyzer::Need more memory. The heap user registrated is too small.");
    else if (an->work.base && an->work.size > 0)
        criFmtReport(kCriFmtErrNoMemory,
                     "E2008020104F:CPK Analyzer::Need %d byte more memory. Increase the work area "
                     "size for Bind CPK.",
                     static_cast<int>(an->work.shortfall));
    else
        criFmtReport(
            kCriFmtErrNoMemory,
            "E20090831000:CPK Analyzer::Memory can not allocated. Required memory size is %d byte.",
            static_cast<int>(required));
}

// ---- path comparison ----

int fold(unsigned char c) {
    // Only the ASCII letters are folded; other bytes keep their value. Taking the byte as unsigned
    // char orders values from 0x80 up after the ASCII ones.
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 'A';
    if (c == '\\')
        return '/';
    return c;
}

// Orders the folded path against the row's folded "DirName/FileName" (or
// FileName alone when DirName is null or empty); 0 when they match.
int comparePath(const char* path, const char* dir, const char* name) {
    // One leading separator is dropped here and one from dir below, so "/data/a.bin" and
    // "data/a.bin" name the same file.
    if (*path == '/' || *path == '\\')
        ++path;
    if (!name)
        name = "";
    if (dir && (*dir == '/' || *dir == '\\'))
        ++dir;
    // The row's path is compared piece by piece instead of being joined in a buffer, so its length
    // has no limit. Path "Data/A.bin" against dir "data" and name "a.bin" runs through all three
    // pieces and gives 0.
    const char* parts[3] = {dir && *dir ? dir : nullptr, dir && *dir ? "/" : nullptr, name};
    for (const char* part : parts) {
        if (!part)
            continue;
        for (; *part; ++part, ++path) {
            if (!*path)
                return -1;  // the path is shorter
            const int a = fold(static_cast<unsigned char>(*path));
            const int b = fold(static_cast<unsigned char>(*part));
            if (a != b)
                return a < b ? -1 : 1;
        }
    }
    // The row's text is used up here; characters left in the path make it the longer one, which
    // sorts after the row.
    return *path ? 1 : 0;
}

// ---- chunks ----

void unscrambleChunk(uint8_t* chunk, uint32_t size) {
    // A zero in byte 4 marks a scrambled chunk. The byte is not changed afterwards, so this must
    // run only once per read: a second pass would scramble the bytes again.
    if (size > kCriCpkChunkHeadSize && chunk[4] == 0)
        criCpkAnalyzer_Unscramble(chunk + kCriCpkChunkHeadSize, size - kCriCpkChunkHeadSize);
}

UtfRtv* openTable(CriCpkAnalyzer* an, const uint8_t* bytes, uint64_t size) {
    // The table reader takes a 32-bit size, so a larger one is cut to the maximum rather than to
    // its low bits.
    if (size > 0xFFFFFFFFu)
        size = 0xFFFFFFFFu;
    return criUtfRtv_Create(&an->tableAlloc, bytes, static_cast<uint32_t>(size));
}

UtfRtv* openNested(CriCpkAnalyzer* an, const UtfRtv* outer, const char* name) {
    int32_t length = 0;
    const uint8_t* data = criUtfRtv_GetDataByName(&length, outer, 0, name);
    // A missing or empty column gives null without setting work.failed. Callers use that to tell
    // an absent nested table from one that could not get memory.
    if (!data || length <= 0)
        return nullptr;
    return openTable(an, data, static_cast<uint32_t>(length));
}

// Bytes of the chunk that arrived (a read may end early at the end of the file).
uint32_t arrived(const CriCpkReader& reader, uint32_t asked) {
    // A reader without loadedSize is taken to have delivered everything asked for. Other answers
    // are brought into the range from 0 to asked, so later size arithmetic never reaches beyond
    // the buffer.
    const int64_t got = reader.loadedSize ? reader.loadedSize(reader.obj) : asked;
    if (got < 0)
        return 0;
    return got < asked ? static_cast<uint32_t>(got) : asked;
}

void readHeaderColumns(const UtfRtv* t, CriCpkHeader* h) {
    *h = CriCpkHeader{};
    h->contentOffset = criUtfRtv_GetUint64ByName(t, 0, "ContentOffset");
    h->tocOffset = criUtfRtv_GetUint64ByName(t, 0, "TocOffset");
    h->tocSize = criUtfRtv_GetUint64ByName(t, 0, "TocSize");
    h->etocOffset = criUtfRtv_GetUint64ByName(t, 0, "EtocOffset");
    h->etocSize = criUtfRtv_GetUint64ByName(t, 0, "EtocSize");
    h->itocOffset = criUtfRtv_GetUint64ByName(t, 0, "ItocOffset");
    h->itocSize = criUtfRtv_GetUint64ByName(t, 0, "ItocSize");
    h->gtocOffset = criUtfRtv_GetUint64ByName(t, 0, "GtocOffset");
    h->gtocSize = criUtfRtv_GetUint64ByName(t, 0, "GtocSize");
    h->version = criUtfRtv_GetUint16ByName(t, 0, "Version");
    h->revision = criUtfRtv_GetUint16ByName(t, 0, "Revision");
    h->align = criUtfRtv_GetUint16ByName(t, 0, "Align");
    h->sorted = criUtfRtv_GetUint16ByName(t, 0, "Sorted");
    h->eid = criUtfRtv_GetUint16ByName(t, 0, "EID");
    h->cpkMode = criUtfRtv_GetUint32ByName(t, 0, "CpkMode");
    h->tocCrc = criUtfRtv_GetUint32ByName(t, 0, "TocCrc");
    h->itocCrc = criUtfRtv_GetUint32ByName(t, 0, "ItocCrc");
    h->gtocCrc = criUtfRtv_GetUint32ByName(t, 0, "GtocCrc");
    h->codec = criUtfRtv_GetUint32ByName(t, 0, "Codec");
    h->dpkItoc = criUtfRtv_GetUint32ByName(t, 0, "DpkItoc");
    h->files = criUtfRtv_GetUint32ByName(t, 0, "Files");
    // The text is copied into the header because the caller destroys the table right after this.
    // The header was reset above and the copies stop one byte short, so the last byte stays as
    // terminator.
    const char* comment = criUtfRtv_GetStringByName(t, 0, "Comment");
    const char* tvers = criUtfRtv_GetStringByName(t, 0, "Tvers");
    if (comment)
        std::strncpy(h->comment, comment, sizeof(h->comment) - 1);
    if (tvers)
        std::strncpy(h->tvers, tvers, sizeof(h->tvers) - 1);
}

// Parses the header chunk in place (unscrambling it); 1 on success.
int32_t parseHeader(const CriUtfAllocator* alloc, uint8_t* bytes, uint32_t size,
                    CriCpkHeader* header) {
    if (size < kCriCpkChunkHeadSize || std::memcmp(bytes, "CPK ", 4) != 0)
        return 0;
    const uint32_t length = le32(bytes + 8);
    // The first test adds in 64 bits, so a huge stored length cannot wrap. Only a length that
    // passed it reaches the second test, whose 32-bit sum therefore cannot wrap either.
    if (static_cast<uint64_t>(length) + kCriCpkChunkHeadSize > kCriCpkHeaderBufferSize ||
        length + kCriCpkChunkHeadSize > size)
        return 0;
    // Works on the caller's bytes and leaves the mark in byte 4 as it was, so the same buffer must
    // not be parsed twice.
    if (bytes[4] == 0)
        criCpkAnalyzer_Unscramble(bytes + kCriCpkChunkHeadSize, length);
    UtfRtv* t = criUtfRtv_Create(alloc, bytes + kCriCpkChunkHeadSize, length);
    if (!t)
        return 0;
    readHeaderColumns(t, header);
    criUtfRtv_Destroy(t);
    return 1;
}

// The tables are destroyed before the buffers they were opened over. Every pointer is set to null
// and every row count to 0, so the function may run again on an analyzer already closed, as state
// FAILED does on each step.
void closeTables(CriCpkAnalyzer* an) {
    for (UtfRtv** t :
         {&an->toc, &an->itoc, &an->dataL, &an->dataH, &an->gdata, &an->fdata, &an->attrData}) {
        criUtfRtv_Destroy(*t);
        *t = nullptr;
    }
    for (uint8_t** b : {&an->chunk, &an->tocBuffer, &an->itocBuffer, &an->gtocBuffer}) {
        anFree(an, *b);
        *b = nullptr;
    }
    an->tocRows = an->itocRows = an->dataLRows = an->dataHRows = 0;
    an->gdataRows = an->fdataRows = an->attrRows = 0;
    an->groupCursor = 0;
}

// Everything read so far is dropped, but the readers stay attached. The analyzer remains in this
// state until criCpkAnalyzer_Mount or criCpkAnalyzer_Unmount is called.
void fail(CriCpkAnalyzer* an) {
    closeTables(an);
    an->state = CRI_CPK_STATE_FAILED;
}

// Takes the buffer for a table chunk of `size` bytes; null when it cannot be had.
uint8_t* takeChunk(CriCpkAnalyzer* an, uint64_t size, const char* tag) {
    // Cleared first, so that a set flag after the call speaks of this request and not of an
    // earlier one.
    an->work.failed = 0;
    an->chunkSize = static_cast<uint32_t>(size);
    // Sizes above the limit are refused before anything is allocated, so the 32-bit chunkSize is
    // never used for a read with its upper bits lost. The buffer is rounded up: 2049 bytes of
    // table take 2080.
    an->chunk =
        size > 0x7FFFFFF0u ? nullptr : static_cast<uint8_t*>(anAlloc(an, round32(size), tag, 32));
    return an->chunk;
}

// Starts reading a table chunk into a fresh buffer through `reader`.
bool startChunk(CriCpkAnalyzer* an, CriCpkReader& reader, uint64_t offset, uint64_t size) {
    if (!takeChunk(an, size, "CPKT")) {
        // An oversized request never reaches the allocator, so the flag is set here for both
        // cases. startTable reads it to report memory trouble but stay silent when the reader
        // could not start.
        an->work.failed = 1;
        // No shortfall has been worked out when the size was refused outright or the user's heap
        // failed; the full rounded size then stands in for it.
        if (!an->work.shortfall)
            an->work.shortfall = round32(size);
        return false;
    }
    // A read that ends early leaves zeros behind its last byte instead of old heap contents.
    std::memset(an->chunk, 0, round32(size));
    return reader.load(reader.obj, an->baseOffset + static_cast<int64_t>(offset), an->chunkSize,
                       an->chunk) == 1;
}

// 1 complete, 0 still loading, -1 failed.
int chunkReadState(const CriCpkReader& reader) {
    const int32_t s = reader.getStatus(reader.obj);
    if (s == 2)
        return 1;
    if (s == 1)
        return 0;
    // Any status besides 1 and 2 counts as a failure, the error state 3 included.
    return -1;
}

// Starts a table read through the chunk reader and moves to `next`; a buffer
// that cannot be had or a read that cannot start fails the mount.
void startTable(CriCpkAnalyzer* an, uint64_t offset, uint64_t size, int32_t next) {
    if (!startChunk(an, an->reader, offset, size)) {
        if (an->work.failed)
            reportMemory(an, round32(size));
        fail(an);
        return;
    }
    an->state = next;
}

// True once the chunk being read has arrived; a failed read fails the mount.
bool chunkArrived(CriCpkAnalyzer* an) {
    const int rs = chunkReadState(an->reader);
    if (rs < 0)
        fail(an);
    return rs > 0;
}

// The table load that follows `state` within the load group.
int32_t afterToc(const CriCpkAnalyzer* an) {
    // The ITOC is tested first because state 10 goes on to the GTOC by itself. Testing the GTOC
    // first would leave out the ITOC of an archive that has both.
    if (an->header.itocSize)
        return 9;
    if (an->header.gtocSize)
        return 7;
    return CRI_CPK_STATE_MOUNTED;
}

// The TOC states lie four below the ITOC states in both groups: base 9 gives 5 or 9 for the plain
// loads, base 15 gives 11 or 15 for the checksum pass. An archive with neither table cannot be
// mounted, even when it has a GTOC.
int32_t firstLoad(const CriCpkAnalyzer* an, int32_t base) {
    if (an->header.tocSize)
        return base - 4;
    if (an->header.itocSize)
        return base;
    return CRI_CPK_STATE_FAILED;
}

// Reached after success, mismatch or trouble alike. The outcome stays in crcResult and does not
// stop the mount; the tables are now read again through the normal reader.
void finishCrcPass(CriCpkAnalyzer* an) {
    criCpkAnalyzer_AttachCrcReader(an, nullptr);
    an->state = firstLoad(an, 9);
    if (an->state == CRI_CPK_STATE_FAILED)
        fail(an);
}

// Checksum pass: reads one table through the checksum reader.
void crcStart(CriCpkAnalyzer* an, int table, uint64_t offset, uint64_t size, int32_t next) {
    // A checksum that cannot be made is no reason to fail. The result becomes unverified, and
    // state 17 skips whatever checks remain and goes on to the real loads.
    if (!takeChunk(an, size, "CPKCRC")) {
        criFmtReport(kCriFmtErrNg,
                     "W2009051410:Memory cannot allocated for the TOC(%d)'s CRC check.", table);
        an->crcResult = CRI_CPK_CRC_UNVERIFIED;
        an->state = 17;
        return;
    }
    // The buffer is not zeroed as in startChunk, because crcCheck refuses a read that arrived
    // short.
    if (an->crcReader.load(an->crcReader.obj, an->baseOffset + static_cast<int64_t>(offset),
                           an->chunkSize, an->chunk) != 1) {
        criFmtReport(kCriFmtErrNg, "W2009051411:Cannot start the Primary CPK's TOC(%d) load.",
                     table);
        anFree(an, an->chunk);
        an->chunk = nullptr;
        an->crcResult = CRI_CPK_CRC_UNVERIFIED;
        an->state = 17;
        return;
    }
    an->state = next;
}

// Checks the table read by crcStart; false while it is still arriving.
bool crcCheck(CriCpkAnalyzer* an, int table, uint32_t stored) {
    const int rs = chunkReadState(an->crcReader);
    if (rs == 0)
        return false;
    // Besides failed and short reads this catches a table smaller than the chunk head, for which
    // the subtraction below would wrap to a huge size.
    if (rs < 0 || arrived(an->crcReader, an->chunkSize) < an->chunkSize ||
        an->chunkSize < kCriCpkChunkHeadSize) {
        criFmtReport(kCriFmtErrNg, "W2009051420:The TOC(%d) load failure. Cannot CRC chaeck.",
                     table);
        an->crcResult = CRI_CPK_CRC_UNVERIFIED;
    } else {
        // The stored checksum covers the plain bytes behind the chunk head, so unscrambling has to
        // come before the sum.
        unscrambleChunk(an->chunk, an->chunkSize);
        const uint32_t n = an->chunkSize - kCriCpkChunkHeadSize;
        const uint32_t sum = criCpkAnalyzer_Checksum(table, an->chunk + kCriCpkChunkHeadSize, n);
        // A stored 0 is tested on its own because the checksum can itself come out as 0; without
        // this, a header lacking a value could then match by chance.
        if ((stored == 0 && n > 0) || sum != stored) {
            criFmtReport(kCriFmtErrNg, "W2009051421:The TOC(%d)'s CRC check failure.", table);
            an->crcResult = CRI_CPK_CRC_MISMATCH;
        }
    }
    // The buffer is given back after every check, so the next table of the pass and the real loads
    // find the work area free again.
    anFree(an, an->chunk);
    an->chunk = nullptr;
    return true;
}

// Opens the table chunk just read; null on failure (reported).
UtfRtv* openChunk(CriCpkAnalyzer* an, CriCpkReader& reader, uint8_t** keep) {
    const uint32_t got = arrived(reader, an->chunkSize);
    uint8_t* chunk = an->chunk;
    // Ownership passes from an->chunk to the caller's slot before anything can fail, so
    // closeTables finds the buffer exactly once. It is kept rather than freed because the table is
    // opened over its bytes.
    an->chunk = nullptr;
    *keep = chunk;
    if (got < kCriCpkChunkHeadSize)
        return nullptr;
    // Only the bytes that arrived are unscrambled and offered to the table reader, so a truncated
    // archive is judged by its real length.
    unscrambleChunk(chunk, got);
    an->work.failed = 0;
    UtfRtv* t = openTable(an, chunk + kCriCpkChunkHeadSize, got - kCriCpkChunkHeadSize);
    // Only lack of memory is reported here. Bad contents give null in silence, and it is left to
    // the caller to fail the mount.
    if (!t && an->work.failed)
        reportMemory(an, an->work.shortfall);
    return t;
}

// One call makes one move of the mount. States come in pairs, one that starts a read and one that
// waits for it: 3 and 4 for the header, 5 and 6 for the TOC, 9 and 10 for the ITOC, 7 and 8 for
// the GTOC. The checksum pass uses 11 and 12, 15 and 16, then 13 and 14 for the same tables, and
// 17 leads from it back to the loads.
void step(CriCpkAnalyzer* an) {
    const CriCpkHeader& h = an->header;
    switch (an->state) {
        case 0: return;
        case 1:
        case 2: fail(an); return;
        case 3: {
            // The header's true length is known only after it is read, so a buffer of fixed size
            // is used; parseHeader refuses a header that would not fit in it.
            an->chunk = static_cast<uint8_t*>(anAlloc(an, kCriCpkHeaderBufferSize, "CPKC", 32));
            if (!an->chunk) {
                criFmtReport(kCriFmtErrNoMemory,
                             "E2007070502:CPK Analyzer::The work size is too poor. To inquire "
                             "about the minimum size, use "
                             "CriFsBinder_GetWorkSizeBindCpk function.");
                fail(an);
                return;
            }
            std::memset(an->chunk, 0, kCriCpkHeaderBufferSize);
            an->chunkSize = kCriCpkHeaderBufferSize;
            if (an->reader.load(an->reader.obj, an->baseOffset, kCriCpkHeaderBufferSize,
                                an->chunk) != 1) {
                fail(an);
                return;
            }
            an->state = 4;
            return;
        }
        case 4: {
            if (!chunkArrived(an))
                return;
            const uint32_t got = arrived(an->reader, kCriCpkHeaderBufferSize);
            const int32_t ok = parseHeader(&an->tableAlloc, an->chunk, got, &an->header);
            // The header was copied out of the table, so the buffer goes back before the table
            // loads begin and its room in the work area is reused.
            anFree(an, an->chunk);
            an->chunk = nullptr;
            if (!ok) {
                if (an->userHeap.allocate)
                    criFmtReport(kCriFmtErrNg,
                                 "E2009010903:CPK Analyzer::Cannot possibly analyze the CPK File. "
                                 "The heap user registrated "
                                 "is too small.");
                else
                    criFmtReport(kCriFmtErrNg,
                                 "E2007070503:CPK Analyzer::Cannot possibly analyze the CPK File. "
                                 "To inquire about the "
                                 "minimum size, use CriFsBinder_GetWorkSizeBindCpk function.");
                fail(an);
                return;
            }
            // Counts as mounted although no table is open. The look-ups check their tables as well
            // as the state, so they find nothing.
            if (an->headerOnly == 1) {
                an->state = CRI_CPK_STATE_MOUNTED;
                return;
            }
            int32_t base = 9;
            // With a checksum reader attached, the first table goes through the checksum states.
            // finishCrcPass detaches that reader and picks the first load again with base 9.
            if (an->hasCrcReader) {
                an->crcResult = CRI_CPK_CRC_NONE;
                base = 15;
            }
            an->state = firstLoad(an, base);
            if (an->state == CRI_CPK_STATE_FAILED) {
                criFmtReport(kCriFmtErrNg,
                             "E2007070503:CPK Analyzer::Cannot possibly analyze the CPK File. To "
                             "inquire about the minimum "
                             "size, use CriFsBinder_GetWorkSizeBindCpk function.");
                fail(an);
            }
            return;
        }
        case 5: startTable(an, h.tocOffset, h.tocSize, 6); return;
        case 6: {
            if (!chunkArrived(an))
                return;
            an->toc = openChunk(an, an->reader, &an->tocBuffer);
            if (!an->toc) {
                fail(an);
                return;
            }
            an->tocRows = criUtfRtv_GetNumRows(an->toc);
            an->state = afterToc(an);
            return;
        }
        case 7: startTable(an, h.gtocOffset, h.gtocSize, 8); return;
        case 8: {
            if (!chunkArrived(an))
                return;
            UtfRtv* outer = openChunk(an, an->reader, &an->gtocBuffer);
            if (!outer) {
                fail(an);
                return;
            }
            an->work.failed = 0;
            an->gdata = openNested(an, outer, "Gdata");
            an->fdata = openNested(an, outer, "Fdata");
            an->attrData = openNested(an, outer, "AttrData");
            // The outer table is no longer needed once its nested ones are open. The chunk buffer
            // stays in gtocBuffer until closeTables.
            criUtfRtv_Destroy(outer);
            // All three nested tables are required, unlike DataL and DataH in state 10. Memory is
            // mentioned only if an allocation failed, since a table may also be absent.
            if (!an->gdata || !an->fdata || !an->attrData) {
                if (an->work.failed)
                    reportMemory(an, an->work.shortfall);
                fail(an);
                return;
            }
            an->gdataRows = criUtfRtv_GetNumRows(an->gdata);
            an->fdataRows = criUtfRtv_GetNumRows(an->fdata);
            an->attrRows = criUtfRtv_GetNumRows(an->attrData);
            an->state = CRI_CPK_STATE_MOUNTED;
            return;
        }
        case 9: startTable(an, h.itocOffset, h.itocSize, 10); return;
        case 10: {
            if (!chunkArrived(an))
                return;
            UtfRtv* outer = openChunk(an, an->reader, &an->itocBuffer);
            if (!outer) {
                fail(an);
                return;
            }
            // With a non-zero eid the chunk is itself the table from ids to TOC rows. Otherwise it
            // wraps the two tables DataL and DataH, which hold the file sizes by id.
            if (h.eid) {
                an->itoc = outer;
                an->itocRows = criUtfRtv_GetNumRows(outer);
            } else {
                an->work.failed = 0;
                an->dataL = openNested(an, outer, "DataL");
                an->dataH = openNested(an, outer, "DataH");
                criUtfRtv_Destroy(outer);
                // Only a failed allocation ends the mount here; either nested table may be absent,
                // and criCpkAnalyzer_GetFileById then skips it.
                if (an->work.failed) {
                    reportMemory(an, an->work.shortfall);
                    fail(an);
                    return;
                }
                an->dataLRows = criUtfRtv_GetNumRows(an->dataL);
                an->dataHRows = criUtfRtv_GetNumRows(an->dataH);
            }
            if (h.gtocSize) {
                an->state = 7;
                step(an);  // the GTOC read starts at once
            } else {
                an->state = CRI_CPK_STATE_MOUNTED;
            }
            return;
        }
        case 11: crcStart(an, kTableToc, h.tocOffset, h.tocSize, 12); return;
        case 12:
            if (!crcCheck(an, kTableToc, h.tocCrc))
                return;
            // The first mismatch or unreadable table ends the pass, and the rest are not checked.
            // Otherwise the order is TOC, ITOC, GTOC, with absent ones passed over.
            if (an->crcResult != CRI_CPK_CRC_NONE)
                an->state = 17;
            else
                an->state = h.itocSize ? 15 : h.gtocSize ? 13 : 17;
            return;
        case 13: crcStart(an, kTableGtoc, h.gtocOffset, h.gtocSize, 14); return;
        case 14:
            if (!crcCheck(an, kTableGtoc, h.gtocCrc))
                return;
            an->state = 17;
            return;
        case 15: crcStart(an, kTableItoc, h.itocOffset, h.itocSize, 16); return;
        case 16:
            if (!crcCheck(an, kTableItoc, h.itocCrc))
                return;
            // The GTOC is the last table of the pass, so state 14 goes to 17 in any case, while
            // this one must still choose.
            an->state = (an->crcResult == CRI_CPK_CRC_NONE && h.gtocSize) ? 13 : 17;
            return;
        case 17: finishCrcPass(an); return;
        case CRI_CPK_STATE_MOUNTED: return;
        case CRI_CPK_STATE_FAILED: closeTables(an); return;
        default: fail(an); return;
    }
}

// ---- look-ups ----

bool mountedWith(const CriCpkAnalyzer* an, const UtfRtv* table) {
    return an && an->state == CRI_CPK_STATE_MOUNTED && table;
}

// The smaller of the header's file count and the rows really present. A header claiming 10 files
// over a table of 8 rows gives 8, so no row outside the table is read.
uint32_t tocLimit(const CriCpkAnalyzer* an) {
    return an->header.files < an->tocRows ? an->header.files : an->tocRows;
}

void fillFromToc(const CriCpkAnalyzer* an, uint32_t row, CriCpkFileInfo* info) {
    const UtfRtv* t = an->toc;
    info->dirName = criUtfRtv_GetStringByName(t, row, "DirName");
    info->fileName = criUtfRtv_GetStringByName(t, row, "FileName");
    info->fileSize = criUtfRtv_GetUint32ByName(t, row, "FileSize");
    const uint32_t extract = criUtfRtv_GetUint32ByName(t, row, "ExtractSize");
    // A stored extract size of 0 means the file unpacks to its stored size, so callers can rely on
    // extractSize for buffers.
    info->extractSize = extract ? extract : info->fileSize;
    const uint64_t fileOffset = criUtfRtv_GetUint64ByName(t, row, "FileOffset");
    // Older archives count file offsets from a fixed place, newer ones from the content offset in
    // their header, of which the low 32 bits are used.
    const uint64_t base = an->header.version < kCriCpkContentOffsetVersion
                              ? kCriCpkOldContentBase
                              : static_cast<uint32_t>(an->header.contentOffset);
    // Gives a position in the file that holds the archive: with content at 2048, a row offset of
    // 4096 and an archive starting at 10000, the result is 16144.
    info->offset = static_cast<int64_t>(fileOffset + base) + an->baseOffset;
    info->id = criUtfRtv_GetUint32ByName(t, row, "ID");
    info->userString = criUtfRtv_GetStringByName(t, row, "UserString");
    info->crc = info->fileSize ? criUtfRtv_GetUint32ByName(t, row, "CRC") : 0;
}

// Binary search of a table sorted by its 16-bit id column 0; -1 when absent,
// with the number of rows of smaller id in *below.
int32_t findId(const UtfRtv* t, uint32_t rows, uint32_t id, uint32_t* below) {
    // Ids are compared as 16-bit values, so the upper half of id is ignored: 65537 finds the row
    // of id 1.
    const uint16_t want = static_cast<uint16_t>(id);
    // Signed 64-bit bounds let high fall to -1, which also makes an empty table end at once with 0
    // rows below.
    int64_t low = 0, high = static_cast<int64_t>(rows) - 1;
    while (low <= high) {
        const int64_t probe = (low + high) / 2;
        const uint16_t have = criUtfRtv_GetUint16(t, static_cast<uint32_t>(probe), 0);
        if (have == want) {
            if (below)
                *below = static_cast<uint32_t>(probe);
            return static_cast<int32_t>(probe);
        }
        if (have > want)
            high = probe - 1;
        else
            low = probe + 1;
    }
    // When the search fails, low is the place where the id would be inserted. Among ids 2, 5 and
    // 9, looking for 6 ends with low at 2, the number of smaller ids.
    if (below)
        *below = static_cast<uint32_t>(low);
    return -1;
}

// Rounds by division, so align need not be a power of two; 0 and 1 leave v as it is. 3000 with
// align 2048 becomes 4096.
uint64_t alignUp(uint64_t v, uint32_t align) {
    return align > 1 ? (v + align - 1) / align * align : v;
}

// Adds up the padded sizes of the rows with smaller ids, because these tables hold no offsets. The
// id need not be in the table, which lets the caller ask both tables about the same id. The cost
// grows with the number of rows before it.
uint64_t sizesBelow(const UtfRtv* t, uint32_t rows, uint32_t id, uint32_t align) {
    if (!t)
        return 0;
    uint32_t below = 0;
    findId(t, rows, id, &below);
    uint64_t sum = 0;
    for (uint32_t r = 0; r < below; ++r)
        sum += alignUp(criUtfRtv_GetUint32(t, r, 1), align);
    return sum;
}

}  // namespace

void criCpkAnalyzer_Initialize(CriCpkAnalyzer* an, void* work, uint32_t workSize) {
    // Resets the analyzer without releasing anything it held, so one already in use must go
    // through criCpkAnalyzer_Finalize first.
    new (an) CriCpkAnalyzer{};
    uint8_t* base = static_cast<uint8_t*>(work);
    uint8_t* aligned =
        base ? reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(base) + 15) & ~uintptr_t{15})
             : nullptr;
    // Bytes given up at the front to reach a 16-byte boundary: an address ending in 4 loses 12. A
    // work area no larger than that loss ends up with size 0, and so does a null one.
    const uint32_t lost = static_cast<uint32_t>(aligned - base);
    an->work.base = aligned;
    an->work.size = base && workSize > lost ? workSize - lost : 0;
    // The allocator record keeps a pointer to this analyzer, so the analyzer must stay at its
    // address while it is in use.
    an->tableAlloc = CriUtfAllocator{tableAllocate, tableFree, an};
}

// Null goes back to the work area. Change it only while no table or buffer is held, because anFree
// picks the source by the heap registered at that moment, not by where the block came from.
void criCpkAnalyzer_SetUserHeap(CriCpkAnalyzer* an, const CriUtfAllocator* heap) {
    an->userHeap = heap ? *heap : CriUtfAllocator{};
}

// Copies the reader record and takes over its object, destroying the one it replaces. The checksum
// pass detaches the reader when it ends, so a later mount needs a new one to be checked.
void criCpkAnalyzer_AttachCrcReader(CriCpkAnalyzer* an, const CriCpkReader* reader) {
    if (an->hasCrcReader && an->crcReader.destroy)
        an->crcReader.destroy(an->crcReader.obj);
    an->hasCrcReader = reader ? 1 : 0;
    an->crcReader = reader ? *reader : CriCpkReader{};
}

void criCpkAnalyzer_Finalize(CriCpkAnalyzer* an) {
    // The readers stop first: a read in progress must not land in a freed buffer.
    if (an->hasReader && an->reader.destroy)
        an->reader.destroy(an->reader.obj);
    an->hasReader = 0;
    criCpkAnalyzer_AttachCrcReader(an, nullptr);
    criCpkAnalyzer_Unmount(an);
}

// A result of 1 means that the mount has begun. The caller goes on calling criCpkAnalyzer_Step
// until the state is mounted or failed.
int32_t criCpkAnalyzer_Mount(CriCpkAnalyzer* an, const CriCpkLocation* location) {
    if (!an || !location)
        return 0;
    // A finished or failed mount is dropped and replaced. One that is still loading is refused,
    // since its buffer may be the target of a running read.
    if (an->state == CRI_CPK_STATE_MOUNTED || an->state == CRI_CPK_STATE_FAILED) {
        criCpkAnalyzer_Unmount(an);
    } else if (an->state != CRI_CPK_STATE_IDLE) {
        criFmtReport(kCriFmtErrNg, "E2007030220:Previous mount process is still working.");
        return 0;
    }
    an->header = CriCpkHeader{};
    an->crcResult = CRI_CPK_CRC_NONE;
    an->baseOffset = location->baseOffset;
    an->length = location->length;
    // The chunk reader outlives a mount: once created it serves later mounts too, and createReader
    // is not asked again until criCpkAnalyzer_Finalize has destroyed it.
    if (!an->hasReader) {
        if (!location->createReader || location->createReader(location->user, &an->reader) != 1) {
            an->state = CRI_CPK_STATE_FAILED;
            return 0;
        }
        an->hasReader = 1;
    }
    an->state = CRI_CPK_STATE_HEADER;
    // The first step runs here, so the header read is already under way when the call returns.
    criCpkAnalyzer_Step(an);
    return 1;
}

int32_t criCpkAnalyzer_Step(CriCpkAnalyzer* an) {
    // A caller that finds another step in progress does not wait but gets the current state. This
    // keeps two threads from moving the same mount at once.
    if (an->busy.exchange(1))
        return an->state;
    step(an);
    // A chunk reader that went into its error state ends the mount.
    if (an->state > CRI_CPK_STATE_HEADER && an->state < CRI_CPK_STATE_MOUNTED && an->hasReader &&
        an->reader.getStatus(an->reader.obj) == 3)
        fail(an);
    an->busy.store(0);
    return an->state;
}

// Tables and buffers go, while the readers stay for the next mount.
void criCpkAnalyzer_Unmount(CriCpkAnalyzer* an) {
    if (!an)
        return;
    closeTables(an);
    an->state = CRI_CPK_STATE_IDLE;
}

// Answers from the header alone, so it can be 1 after a header-only mount, which has opened no
// table.
int32_t criCpkAnalyzer_HasToc(const CriCpkAnalyzer* an) {
    return an && an->state == CRI_CPK_STATE_MOUNTED && an->header.tocSize != 0;
}

int32_t criCpkAnalyzer_HasItoc(const CriCpkAnalyzer* an) {
    return an && an->state == CRI_CPK_STATE_MOUNTED && an->header.itocSize != 0;
}

// Like the other look-ups, it clears info before any test, so a failed call leaves an empty
// record. For the same reason info must not be null.
int32_t criCpkAnalyzer_GetFileByIndex(const CriCpkAnalyzer* an, uint32_t row,
                                      CriCpkFileInfo* info) {
    *info = CriCpkFileInfo{};
    if (!an || an->state != CRI_CPK_STATE_MOUNTED)
        return 0;
    if (!an->toc) {
        criFmtReport(kCriFmtErrNg, "E2007032001:TocInfo::rtv is null.");
        return 0;
    }
    if (row >= tocLimit(an)) {
        criFmtReport(kCriFmtErrNg,
                     "E2007032002:Specified num is more than the number of files(TocInfo::files).");
        return 0;
    }
    fillFromToc(an, row, info);
    return 1;
}

int32_t criCpkAnalyzer_GetFileByPath(const CriCpkAnalyzer* an, const char* path,
                                     CriCpkFileInfo* info) {
    *info = CriCpkFileInfo{};
    if (!mountedWith(an, an ? an->toc : nullptr) || !path)
        return 0;
    const UtfRtv* t = an->toc;
    // The column numbers are looked up once here, so that each comparison below reads its row by
    // number instead of searching for names.
    const int32_t dirCol = criUtfRtv_GetColumnNo(t, "DirName");
    const int32_t nameCol = criUtfRtv_GetColumnNo(t, "FileName");
    auto cmpRow = [&](uint32_t row) {
        return comparePath(path, criUtfRtv_GetString(t, row, dirCol),
                           criUtfRtv_GetString(t, row, nameCol));
    };
    const uint32_t rows = tocLimit(an);
    // The binary search works only if the rows are sorted by the folded order that comparePath
    // uses. Without the header's flag every row is tried, and the first match wins.
    if (an->header.sorted) {
        int64_t low = 0, high = static_cast<int64_t>(rows) - 1;
        while (low <= high) {
            const int64_t probe = (low + high) / 2;
            const int c = cmpRow(static_cast<uint32_t>(probe));
            if (c == 0) {
                fillFromToc(an, static_cast<uint32_t>(probe), info);
                return 1;
            }
            if (c < 0)
                high = probe - 1;  // the probed row sorts after the path
            else
                low = probe + 1;
        }
        return 0;
    }
    for (uint32_t row = 0; row < rows; ++row) {
        if (cmpRow(row) == 0) {
            fillFromToc(an, row, info);
            return 1;
        }
    }
    return 0;
}

int32_t criCpkAnalyzer_GetFileById(const CriCpkAnalyzer* an, uint32_t id, CriCpkFileInfo* info) {
    *info = CriCpkFileInfo{};
    if (!an || an->state != CRI_CPK_STATE_MOUNTED)
        return 0;
    const CriCpkHeader& h = an->header;
    // In this layout column 1 of the ITOC row holds the TOC row number, and
    // criCpkAnalyzer_GetFileByIndex checks it against the table. Other eid values than 1 are not
    // served.
    if (h.eid) {
        if (h.eid != 1 || !an->itoc || !an->toc)
            return 0;
        const int32_t r = findId(an->itoc, an->itocRows, id, nullptr);
        if (r < 0)
            return 0;
        return criCpkAnalyzer_GetFileByIndex(
            an, criUtfRtv_GetUint32(an->itoc, static_cast<uint32_t>(r), 1), info);
    }
    const UtfRtv* holder = nullptr;
    int32_t row = -1;
    // DataL is asked first, so an id found in both tables is answered from DataL.
    if (an->dataL && (row = findId(an->dataL, an->dataLRows, id, nullptr)) >= 0)
        holder = an->dataL;
    else if (an->dataH && (row = findId(an->dataH, an->dataHRows, id, nullptr)) >= 0)
        holder = an->dataH;
    if (!holder)
        return 0;
    const uint32_t r = static_cast<uint32_t>(row);
    // These tables carry no names, so dirName, fileName and userString stay as cleared.
    info->id = id;
    info->fileSize = criUtfRtv_GetUint32(holder, r, 1);
    info->extractSize = criUtfRtv_GetUint32(holder, r, 2);
    // The checksum column is optional: it is read only when the table has a fourth column, and an
    // empty file gets 0.
    info->crc = info->fileSize && criUtfRtv_GetNumColumns(holder) > 3
                    ? criUtfRtv_GetUint32(holder, r, 3)
                    : 0;
    const uint32_t align = h.align ? h.align : 1;
    // Files lie in id order across both tables, each padded to align. With content at 2048, align
    // 2048, id 0 of 100 bytes in DataL and id 1 of 70000 bytes in DataH, id 2 starts at 2048 +
    // 2048 + 71680 = 75776.
    const uint64_t offset = static_cast<uint32_t>(h.contentOffset) +
                            sizesBelow(an->dataL, an->dataLRows, id, align) +
                            sizesBelow(an->dataH, an->dataHRows, id, align);
    info->offset = static_cast<int64_t>(offset) + an->baseOffset;
    return 1;
}

// Finds the group by path, walks every file below it and returns how many match matchPath, or
// matchId when matchPath is null. The count may exceed maxOut, and out may be null, so a first
// call can serve to size the array. 0 also stands for an unknown group or attribute.
int32_t criCpkAnalyzer_GetGroupFiles(CriCpkAnalyzer* an, const char* groupPath,
                                     const char* attribute, const char* matchPath, uint32_t matchId,
                                     CriCpkGroupFile* out, int32_t maxOut) {
    if (!an || an->state != CRI_CPK_STATE_MOUNTED || !an->gdata || !an->fdata || !an->attrData ||
        !an->toc)
        return 0;
    const UtfRtv* g = an->gdata;
    const UtfRtv* f = an->fdata;

    // The attribute and its alignment (no name: any attribute).
    int32_t wantAttr = -1;
    uint32_t attrAlign = 1;
    if (attribute) {
        const int32_t nameCol = criUtfRtv_GetColumnNo(an->attrData, "Aname");
        uint32_t r = 0;
        for (; r < an->attrRows; ++r) {
            const char* s = criUtfRtv_GetString(an->attrData, r, nameCol);
            // The row number of the matching name is what the file rows store as their attribute,
            // so it is kept as wantAttr below.
            if (s && comparePath(attribute, nullptr, s) == 0)
                break;
        }
        if (r == an->attrRows)
            return 0;
        wantAttr = static_cast<int32_t>(r);
        attrAlign = criUtfRtv_GetUint16ByName(an->attrData, r, "Align");
        if (attrAlign == 0)
            attrAlign = 1;
    }

    // Resolve the group path from the root, one segment at a time.
    const int32_t gnameCol = criUtfRtv_GetColumnNo(g, "Gname");
    int32_t group = 0;
    const char* seg = groupPath ? groupPath : "";
    while (*seg == '/' || *seg == '\\')
        ++seg;
    while (*seg) {
        const char* end = seg;
        while (*end && *end != '/' && *end != '\\')
            ++end;
        const size_t len = static_cast<size_t>(end - seg);
        // Column 2 carries two meanings by its sign: negative is the negated row of the first
        // child group, otherwise it is the head of the group's file lists. -5 means that the
        // children start at row 5.
        const int32_t first =
            static_cast<int32_t>(criUtfRtv_GetUint32(g, static_cast<uint32_t>(group), 2));
        if (first >= 0)
            return 0;  // a group with files ends the path
        int32_t child = -first;
        int32_t found = -1;
        // The guard limits the walk to the number of rows, so sibling links that form a loop still
        // come to an end.
        for (uint32_t guard = 0;
             child > 0 && static_cast<uint32_t>(child) < an->gdataRows && guard < an->gdataRows;
             ++guard) {
            const char* name = criUtfRtv_GetString(g, static_cast<uint32_t>(child), gnameCol);
            // Lengths are compared first, because seg is not terminated at the segment's end;
            // otherwise "AB" could match a group named "ABC".
            if (name && std::strlen(name) == len) {
                bool same = true;
                for (size_t i = 0; i < len && same; ++i)
                    same = fold(static_cast<unsigned char>(name[i])) ==
                           fold(static_cast<unsigned char>(seg[i]));
                if (same) {
                    found = child;
                    break;
                }
            }
            child = static_cast<int32_t>(criUtfRtv_GetUint32(g, static_cast<uint32_t>(child), 1));
        }
        if (found < 0)
            return 0;
        group = found;
        // Steps over one separator, so a path may end with a slash. An empty path leaves group at
        // 0, the root.
        seg = *end ? end + 1 : end;
    }

    // Depth first over every group under it, each visit bounded by the row counts.
    int32_t count = 0;
    uint64_t running = 0;
    int32_t stack[64];
    int depth = 0;
    stack[depth++] = group;
    uint32_t visits = 0;
    // The visit count is limited to the number of groups, which ends the walk even if child links
    // lead back to an earlier group.
    while (depth > 0 && visits++ < an->gdataRows) {
        const int32_t gr = stack[--depth];
        const int32_t col2 =
            static_cast<int32_t>(criUtfRtv_GetUint32(g, static_cast<uint32_t>(gr), 2));
        if (col2 < 0) {
            // Children: push in reverse so that the first child is visited first.
            int32_t kids[64];
            int n = 0;
            int32_t child = -col2;
            for (uint32_t guard = 0; child > 0 && static_cast<uint32_t>(child) < an->gdataRows &&
                                     guard < an->gdataRows && n < 64;
                 ++guard) {
                kids[n++] = child;
                child =
                    static_cast<int32_t>(criUtfRtv_GetUint32(g, static_cast<uint32_t>(child), 1));
            }
            while (n > 0 && depth < 64)
                stack[depth++] = kids[--n];
            continue;
        }
        // File lists of this group: heads linked by column 1, files from -column 2.
        uint32_t head = static_cast<uint32_t>(col2);
        for (uint32_t hg = 0; head < an->fdataRows && hg < an->fdataRows; ++hg) {
            const int32_t firstFile = static_cast<int32_t>(criUtfRtv_GetUint32(f, head, 2));
            // Here a negative value is the link to the first file, and anything else means that
            // the list has no files.
            int32_t file = firstFile < 0 ? -firstFile : 0;
            for (uint32_t fg = 0; firstFile < 0 && file > 0 &&
                                  static_cast<uint32_t>(file) < an->fdataRows && fg < an->fdataRows;
                 ++fg) {
                const uint32_t attr = criUtfRtv_GetUint16(f, static_cast<uint32_t>(file), 0);
                int32_t tocRow =
                    static_cast<int32_t>(criUtfRtv_GetUint32(f, static_cast<uint32_t>(file), 2));
                if (tocRow < 0)
                    tocRow = -tocRow;
                if ((wantAttr < 0 || static_cast<int32_t>(attr) == wantAttr) &&
                    static_cast<uint32_t>(tocRow) < tocLimit(an)) {
                    CriCpkFileInfo info{};
                    fillFromToc(an, static_cast<uint32_t>(tocRow), &info);
                    // Alignment and size are added for every file of the wanted attribute,
                    // matching or not, so that a match gets its true place in the group. With
                    // align 16, a file of 100 bytes puts the next one at 112.
                    running = alignUp(running, attrAlign);
                    const bool match =
                        matchPath ? comparePath(matchPath, info.dirName, info.fileName) == 0
                                  : info.id == matchId;
                    if (match) {
                        // Matches beyond maxOut are still counted but no longer stored.
                        if (out && count < maxOut)
                            out[count] = CriCpkGroupFile{info, running};
                        ++count;
                    }
                    running += info.extractSize;
                }
                const int32_t next =
                    static_cast<int32_t>(criUtfRtv_GetUint32(f, static_cast<uint32_t>(file), 1));
                file = next > 0 ? next : 0;
            }
            const int32_t nextHead = static_cast<int32_t>(criUtfRtv_GetUint32(f, head, 1));
            if (nextHead <= 0)
                break;
            head = static_cast<uint32_t>(nextHead);
        }
    }
    an->groupCursor = static_cast<uint32_t>(group);
    return count;
}

// Needs no analyzer. It unscrambles bytes in place, so the caller must not pass the same buffer
// twice; the header it fills is the input for criCpkAnalyzer_CalcWorkSize.
int32_t criCpkAnalyzer_ReadHeader(const CriUtfAllocator* allocator, uint8_t* bytes, uint32_t size,
                                  CriCpkHeader* header) {
    *header = CriCpkHeader{};
    return parseHeader(allocator, bytes, size, header);
}

uint32_t criCpkAnalyzer_CalcWorkSize(const CriCpkHeader* h) {
    // One table handle: the handle and its column array, each with its block head.
    const uint64_t handle = align16(sizeof(UtfRtv) + 16) +
                            align16(sizeof(CriUtfColumn) * kMaxAccountedColumns + 16) +
                            2 * kBlockHead;
    // The header read and the checksum pass free their blocks before the table
    // loads start, so the loads alone set the size; the header buffer is added
    // on top as the fixed part, with slack for aligning the work area.
    uint64_t size = 32 + kCriCpkHeaderBufferSize + kBlockHead + handle;
    // Each table that is present adds its rounded buffer, the buffer's block head and one handle
    // for every table opened over it; absent ones cost nothing.
    if (h->tocSize)
        size += round32(h->tocSize) + kBlockHead + handle;
    if (h->itocSize)
        size += round32(h->itocSize) + kBlockHead + 3 * handle;  // outer, DataL, DataH
    if (h->gtocSize)
        size += round32(h->gtocSize) + kBlockHead + 4 * handle;  // outer and three nested
    // Held at the largest signed 32-bit value, so the result stays positive for callers that keep
    // sizes in an int.
    return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<uint32_t>(size);
}

// XORs each byte with the low byte of a running 16-bit key, so the same call scrambles and
// unscrambles. The key depends on the position, so bytes must point to the start of the scrambled
// part and cannot be handled in separate pieces.
void criCpkAnalyzer_Unscramble(uint8_t* bytes, uint32_t size) {
    uint16_t key = kCriCpkScrambleStart;
    for (uint32_t i = 0; i < size; ++i) {
        bytes[i] ^= static_cast<uint8_t>(key);
        key = static_cast<uint16_t>(key * kCriCpkScrambleStep);
    }
}

uint32_t criCpkAnalyzer_Checksum(int table, const uint8_t* bytes, uint32_t size) {
    // Each table kind has its own start value, so equal bytes give different sums as TOC and ITOC.
    // A number outside 0 to 2 uses the first entry.
    uint32_t v = kCriCpkChecksumStart[table < 0 || table > 2 ? 0 : table];
    for (uint32_t i = 0; i < size; ++i)
        v = v * kCriCpkChecksumFactor + bytes[i];
    // Keeps the complement below from becoming 0xFFFFFFFF: a running value of 0 gives 0xFFFFFFFE
    // instead.
    if (v == 0)
        v = 1;
    return ~v;
}
