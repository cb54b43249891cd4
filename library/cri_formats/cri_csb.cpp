// CSB cue sheets: sub-table readers and the cue-sheet object.
#include "library/cri_formats/cri_csb.h"

#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "library/cri_formats/cri_fmt_report.h"

namespace {

// Loads a cue sheet binary, opens the tables nested in it and answers look-ups of cues, synths,
// sound elements and AISAC patterns. The bytes come from an asynchronous file read, from a copy of
// caller memory or from caller memory used in place; the first two set ownedCopy, the last sets
// just bytes. BuildTables opens the outer table and then the sub-tables found in it by name, and
// CloseTables undoes that. A file load advances when GetLoadStatus is polled, and the tables exist
// only after it has seen the read complete. Cue look-ups yield a synth name, which leads to a
// synth row and on to its child synths or sound element. Releasing stops the users first, then
// closes the tables, then gives up the bytes.
CriError gIgnored;

// Lets callers pass a null error pointer: the code behind it can then write through the result
// without testing. Every such caller shares the one ignored word, so its value means nothing.
CriError* errWord(CriError* err) { return err ? err : &gIgnored; }

// Allocates and value-initialises an object in one step; null means the heap had no room and no
// constructor ran. The object must be destroyed by hand and its block returned to the same heap.
template <class T>
T* newOnHeap(CriHeap heap, const char* tag) {
    void* p = criHeap_Alloc(heap, static_cast<CriSint32>(sizeof(T)), tag, 8);
    return p ? new (p) T() : nullptr;
}

// Takes the pointer by reference and clears it, so CloseTables can run on a half-built sheet or
// run twice without destroying a reader again.
template <class T>
void destroyTable(T*& table) {
    if (table)
        table->Destroy();
    table = nullptr;
}

// Copies entry `index` of a line-feed separated list into a name slot (127
// characters at most and the terminator); false when the list is shorter.
bool listEntry(const char* list, CriSint32 index, CriChar8* out) {
    // On failure the output slot is left as it was, so callers must go by the result.
    if (!list || index < 0)
        return false;
    const char* p = list;
    // Skips one line feed per entry. For "a\nb\n", index 1 stops at "b", while index 2 stops at
    // the terminator and is refused below.
    for (CriSint32 i = 0; i < index; ++i) {
        p = std::strchr(p, '\n');
        if (!p)
            return false;
        ++p;
    }
    // An entry may be empty: for "\nb", index 0 gives an empty name and still counts as found.
    const char* end = std::strchr(p, '\n');
    if (!end) {
        if (*p == 0)
            return false;  // nothing after the last line feed
        // The last entry need not end in a line feed: "a\nb" still gives "b" for index 1.
        end = p + std::strlen(p);
    }
    size_t n = static_cast<size_t>(end - p);
    if (n > kCriAuNameSize - 1)
        n = kCriAuNameSize - 1;
    std::memcpy(out, p, n);
    out[n] = 0;
    return true;
}

// Counts line feeds, not names: "a\nb\n" gives 2 and "a\nb" gives 1. A null list gives 0.
CriSint32 countLineFeeds(const char* list) {
    CriSint32 n = 0;
    for (const char* p = list; p && *p; ++p)
        n += *p == '\n';
    return n;
}

// Synth trees nest a few levels; deeper chains are malformed and refused
// before they exhaust the stack.
constexpr CriUint32 kMaxSynthDepth = 256;

// Turns a row outside the table into -1, so that callers of the indexed searches have a single
// "not found" value to test.
CriSint32 rowOrNone(CriSint32 row, CriUint32 rows) {
    return row >= 0 && static_cast<CriUint32>(row) < rows ? row : -1;
}

// Copies a streaming path (null counts as empty) into its slot; a longer one
// than the slot holds is refused and the slot keeps its old path.
bool storeStreamPath(CriChar8 (&slot)[kCriAuMaxStreamPath + 1], const CriChar8* path,
                     CriError* err) {
    *err = CRIERR_OK;
    if (!path)
        path = "";
    // The slot has one character more than this limit, so the copy below fits with its terminator.
    if (std::strlen(path) > kCriAuMaxStreamPath) {
        criFmtReport(kCriFmtErrNg, "E2007020600A:Specified path is too long.");
        *err = CRIERR_NG;
        return false;
    }
    std::strcpy(slot, path);
    return true;
}

// Whether `no` numbers one of the sheet's AISAC patterns; a number outside
// them is reported and sets *err.
bool hasPattern(CriSint32 no, CriUint32 numPatterns, CriError* err) {
    *err = CRIERR_OK;
    // The sign is tested before the cast, since a negative number would turn into a huge unsigned
    // one.
    if (no >= 0 && static_cast<CriUint32>(no) < numPatterns)
        return true;
    criFmtReport(kCriFmtErrNg, "E2006060506A:Can not find specified AISAC. (NO.:%d)", no);
    *err = CRIERR_NG;
    return false;
}

}  // namespace

// ---- sub-table readers ----

void CriAuTbl::Destroy() {
    // Close must come first, because Delete frees the object itself and no member may be touched
    // afterwards.
    Close();
    Delete();
}

void CriAuTbl::Delete() {
    // The heap handle is copied out before the destructor runs, as the member may not be read once
    // the object's lifetime has ended.
    CriHeap h = heap;
    this->~CriAuTbl();
    criHeap_Free(h, this);
}

CriBool CriAuTbl::Open(CriHeap tableHeap, const void* data, CriUint32 dataSize) {
    // Stored before the table is tried, so a reader whose Open fails still knows which heap Delete
    // must return it to.
    heap = tableHeap;
    rtv = criUtfRtv_CreateOnHeap(tableHeap, data, dataSize);
    if (!rtv) {
        criFmtReport(kCriFmtErrNg, "E2006082500");
        return CRI_FALSE;
    }
    numRows = criUtfRtv_GetNumRows(rtv);
    return CRI_TRUE;
}

void CriAuTbl::Close() {
    criUtfRtv_Destroy(rtv);
    rtv = nullptr;
    numRows = 0;
}

// Scans column 0 from the first row; with duplicate names the first one wins. Rows without a
// string are skipped.
CriSint32 CriAuTblCsb::FindTable(const CriChar8* name) const {
    for (CriUint32 row = 0; row < numRows; ++row) {
        const char* s = criUtfRtv_GetString(rtv, row, 0);
        if (s && std::strcmp(s, name) == 0)
            return static_cast<CriSint32>(row);
    }
    return -1;
}

const CriUint8* CriAuTblCsb::GetTableData(CriUint32 row, CriUint32* dataSize) const {
    // Column 2 holds the nested table as a data blob. If it has another type or no bytes, the
    // result is null and the caller's size is left unwritten.
    CriUtfValue v = criUtfRtv_GetValue(rtv, row, 2);
    if (v.type != CRI_UTF_VLDATA || !v.v.data.ptr)
        return nullptr;
    *dataSize = v.v.data.size;
    return v.v.data.ptr;
}

CriBool CriAuTblCue::GetRow(CriUint32 row, CriAuCueRecord* r) const {
    *r = CriAuCueRecord{};
    if (row >= numRows)
        return CRI_FALSE;
    // The last two columns are optional: a table with three columns yields a null user text and
    // flags of 0.
    const CriUint32 columns = criUtfRtv_GetNumColumns(rtv);
    r->name = criUtfRtv_GetString(rtv, row, 0);
    r->id = criUtfRtv_GetUint32(rtv, row, 1);
    r->synthName = criUtfRtv_GetString(rtv, row, 2);
    r->userText = columns >= 4 ? criUtfRtv_GetString(rtv, row, 3) : nullptr;
    r->flags = columns >= 5 ? criUtfRtv_GetUint8(rtv, row, 4) : 0;
    return CRI_TRUE;
}

// Maps a frequency to its place on a logarithmic scale from 24 to 24000, as 0 to 1. The formula
// equals ln(f / 24) / ln(1000), so 24 gives 0, 240 gives one third and 24000 gives 1.
CriFloat32 criAuSynth_FrequencyPosition(CriFloat32 hertz) {
    double f = hertz;
    // Written as a negated comparison so that a NaN is also replaced by the lower limit.
    if (!(f >= 24.0))
        f = 24.0;
    if (f > 24000.0)
        f = 24000.0;
    const double ln24 = std::log(24.0);
    const double p = (std::log(f) / ln24 - 1.0) / (std::log(24000.0) / ln24 - 1.0);
    // Results within 1/65536 of either end snap to exactly 0 or 1, so rounding in the logarithms
    // cannot leave an end point slightly off.
    if (p <= 1.0 / 65536.0)
        return 0.0f;
    if (p >= 65535.0 / 65536.0)
        return 1.0f;
    return static_cast<CriFloat32>(p);
}

// Decodes one synth row into the record. The column count decides the layout: more than 52 columns
// selects the long form, and more than 84 adds three further values. Fields that a shorter table
// lacks get fixed defaults, so users of the record need not know which layout it came from.
CriBool CriAuTblSyn::GetRow(CriUint32 row, CriAuSynthRecord* r) const {
    *r = CriAuSynthRecord{};
    if (row >= numRows)
        return CRI_FALSE;
    const UtfRtv* t = rtv;
    auto u8 = [&](int c) { return criUtfRtv_GetUint8(t, row, c); };
    auto u16 = [&](int c) { return criUtfRtv_GetUint16(t, row, c); };
    // Reinterprets the 16 stored bits as signed: 0xFF9C becomes -100.
    auto s16 = [&](int c) { return static_cast<CriSint16>(criUtfRtv_GetUint16(t, row, c)); };
    auto str = [&](int c) { return criUtfRtv_GetString(t, row, c); };
    // Fixed-point thousandths: a stored 500 becomes 0.5.
    auto milli = [](double v) { return static_cast<CriFloat32>(v / 1000.0); };
    // Scaled so that 255 is full level: a stored 51 becomes 0.2. The column is read as 16 bits, so
    // a result above 1 is possible.
    auto level = [&](int c) { return static_cast<CriFloat32>(u16(c) / 255.0); };
    const CriUint32 columns = criUtfRtv_GetNumColumns(t);

    r->name = str(0);
    r->kind = u8(1);
    r->childMode = u8(2);
    r->elements = str(3);
    r->aisacNames = str(4);
    r->volume = milli(s16(5));
    r->pitch = s16(6);
    r->delay = criUtfRtv_GetUint32(t, row, 7);
    for (int i = 0; i < 5; ++i)
        r->values9to13[i] = u16(9 + i);
    r->value14 = milli(u16(14));
    r->texts20to21[0] = str(20);
    r->texts20to21[1] = str(21);
    for (int i = 0; i < 8; ++i)
        r->levels22to29[i] = level(22 + i);
    r->text30 = str(30);
    for (int i = 0; i < 8; ++i)
        r->levels31to38[i] = level(31 + i);
    for (int i = 0; i < 8; ++i)
        r->texts39to46[i] = str(39 + i);
    r->text47 = str(47);
    r->values48to49[0] = u8(48);
    r->values48to49[1] = u8(49);
    r->value50 = u16(50);
    r->value51 = u8(51);

    r->frequencyTail[0] = 0.0f;
    r->frequencyTail[1] = 1.0f;
    // Long layout: these columns are read here, while the short layout fills the same fields with
    // constants further down.
    if (columns > 52) {
        for (int i = 0; i < 8; ++i)
            r->levels58to65[i] = level(58 + i);
        for (int i = 0; i < 8; ++i)
            r->levels66to73[i] = level(66 + i);
        r->value74 = u8(74);
        r->params75to76[0] = milli(u16(75));
        r->params75to76[1] = milli(u16(76));
        r->params75to76[2] = 0.0f;
        r->params75to76[3] = 1.0f;
        r->params77to78[0] = milli(u16(77));
        r->params77to78[1] = milli(u16(78));
        r->params77to78[2] = 2.0f;
        r->params77to78[3] = 5.0f;
        const CriFloat32 low = milli(u16(16));
        const CriFloat32 high = milli(u16(17));
        // A pair of zeros means that no range is given here, and the four values then come
        // ready-made from columns 80 to 83, in thousandths.
        if (low != 0.0f || high != 0.0f) {
            r->frequency[0] = criAuSynth_FrequencyPosition(low);
            r->frequency[1] = 1.0f;
            r->frequency[2] = criAuSynth_FrequencyPosition(high);
            r->frequency[3] = 1.0f;
        } else {
            for (int i = 0; i < 4; ++i)
                r->frequency[i] = milli(u16(80 + i));
        }
        r->value19 = u8(19);
        r->values52to53[0] = milli(s16(52));
        r->values52to53[1] = milli(s16(53));
        r->value54 = s16(54);
        for (int i = 0; i < 3; ++i)
            r->values55to57[i] = milli(s16(55 + i));
    } else {
        // Short layout: the levels missing from the table are set to 1.
        for (int i = 0; i < 8; ++i)
            r->levels58to65[i] = r->levels66to73[i] = 1.0f;
        r->params77to78[2] = 2.0f;
        r->params77to78[3] = 5.0f;
        // Here the two columns are used as whole numbers, not as thousandths as in the long
        // layout.
        const CriFloat32 low = u16(16);
        const CriFloat32 high = u16(17);
        // Equal limits, including two zeros, select the whole range from 0 to 1. Otherwise each
        // limit is converted: 24 and 240 give 0 and about 0.333.
        if (low == high) {
            r->frequency[0] = 0.0f;
            r->frequency[2] = 1.0f;
        } else {
            r->frequency[0] = criAuSynth_FrequencyPosition(low);
            r->frequency[2] = criAuSynth_FrequencyPosition(high);
        }
        r->frequency[1] = r->frequency[3] = 1.0f;
        r->value19 = 2;
    }
    // Testing for more than 84 columns only proves that column 84 is there; a table that has it is
    // read up to column 86.
    if (columns > 84) {
        for (int i = 0; i < 3; ++i)
            r->values84to86[i] = u8(84 + i);
    } else {
        r->values84to86[0] = 100;
        r->values84to86[1] = 0;
        r->values84to86[2] = 1;
    }
    return CRI_TRUE;
}

CriBool CriAuTblSdl::GetRow(CriUint32 row, CriAuElementRecord* r) const {
    *r = CriAuElementRecord{};
    if (row >= numRows)
        return CRI_FALSE;
    r->name = criUtfRtv_GetString(rtv, row, 0);
    // If column 1 is not a data blob, the data pointer and size keep the cleared values set above.
    CriUtfValue v = criUtfRtv_GetValue(rtv, row, 1);
    if (v.type == CRI_UTF_VLDATA) {
        r->data = v.v.data.ptr;
        r->dataSize = v.v.data.size;
    }
    r->value2 = criUtfRtv_GetUint8(rtv, row, 2);
    r->value3 = criUtfRtv_GetUint8(rtv, row, 3);
    r->value4 = criUtfRtv_GetUint8(rtv, row, 4);
    r->value5 = criUtfRtv_GetUint32(rtv, row, 5);
    // The seventh column is optional and counts as 0 when the table does not have it.
    r->value6 = criUtfRtv_GetNumColumns(rtv) >= 7 ? criUtfRtv_GetUint32(rtv, row, 6) : 0;
    return CRI_TRUE;
}

// ---- AISAC patterns ----

CriUint32 CriAuAisacPatternStandard::GetNumPoints() const { return data ? dataSize / 8 : 0; }

// A point is eight bytes, two big-endian floats: the control value, then the output value. An
// index past the last whole point yields 0 for both.
void CriAuAisacPatternStandard::GetPoint(CriUint32 index, CriFloat32* control,
                                         CriFloat32* value) const {
    *control = *value = 0.0f;
    if (index >= GetNumPoints())
        return;
    auto f32 = [](const CriUint8* p) {
        // Assembled byte by byte, so neither the alignment of the data nor the byte order of the
        // machine matters. The bytes 3F 80 00 00 give 0x3F800000, which is 1.0.
        const uint32_t bits = static_cast<uint32_t>(p[0]) << 24 |
                              static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
                              p[3];
        float f;
        // Copying the bits avoids reading an integer object through a float pointer, which the
        // language does not allow.
        std::memcpy(&f, &bits, 4);
        return f;
    };
    *control = f32(data + index * 8);
    *value = f32(data + index * 8 + 4);
}

void CriAuAisacPatternStandard::GetRange(CriFloat32* first, CriFloat32* last) const {
    // Takes the control values of the first and last points as stored, without sorting or
    // comparing them. A single point gives the same value twice; no points give 0 to 1.
    const CriUint32 n = GetNumPoints();
    if (n == 0) {
        *first = 0.0f;
        *last = 1.0f;
        return;
    }
    CriFloat32 value;
    GetPoint(0, first, &value);
    GetPoint(n - 1, last, &value);
}

// ---- cue sheet ----

CriAuCueSheet* criAuCueSheet_Create(CriHeap heap, CriError* err) {
    err = errWord(err);
    *err = CRIERR_OK;
    // Checked for every sheet, even one that will later be filled from memory, because file loads
    // need the callback to make their loader.
    if (!criAuFileLoader_HasCreationCallback()) {
        criFmtReport(kCriFmtErrNg,
                     "E20081010u00:CriAuFileLoader::CreationCallback function is not set.");
        *err = CRIERR_NG;
        return nullptr;
    }
    CriAuCueSheetLoc* sheet = newOnHeap<CriAuCueSheetLoc>(heap, "CueSheet");
    if (!sheet) {
        criFmtReport(kCriFmtErrNoMemory, "E2006060100");
        *err = CRIERR_FAILED_TO_ALLOCATE_MEMORY;
        return nullptr;
    }
    // The sheet remembers its heap, since its tables, copies, loaders and finally its own block
    // are taken from there and returned there.
    sheet->heap = heap;
    return sheet;
}

CriAuCueSheetLoc::~CriAuCueSheetLoc() = default;

// Frees the sheet whatever state it is in, including halfway through a load. The pointer must not
// be used afterwards.
void CriAuCueSheetLoc::Release(CriError* err) {
    err = errWord(err);
    *err = CRIERR_OK;
    // The loader goes first: a read in progress must stop before its buffer is freed.
    if (loader) {
        // The pointer is cleared as well, so ReleaseLoadedBinary below finds no loader to destroy
        // a second time.
        loader->Destroy();
        loader = nullptr;
    }
    if (ownedCopy)
        ReleaseLoadedBinary(err);
    else if (bytes)
        ReleaseSetBinary(err);
    // The handle is saved because the destructor ends the lifetime of the member that holds it.
    CriHeap h = heap;
    this->~CriAuCueSheetLoc();
    criHeap_Free(h, this);
}

// Starts an asynchronous read of the whole file and returns. The bytes are not usable until
// GetLoadStatus reports the loaded state. A copy from an earlier load is dropped first, but memory
// set by the caller must be released explicitly. Here err must not be null; the public entry
// points see to that.
void CriAuCueSheetLoc::StartLoad(CriFsBinderHn binder, const CriChar8* path, CriError* err) {
    *err = CRIERR_OK;
    if (loadState == CRIAU_CUESHEET_LOADSTATUS_LOADING) {
        criFmtReport(kCriFmtErrNg, "E2007030206A:Already started loading csb file.");
        *err = CRIERR_NG;
        return;
    }
    if (bytes && !ownedCopy) {
        criFmtReport(kCriFmtErrNg, "E2007030207A:CSB File is already set.");
        *err = CRIERR_NG;
        return;
    }
    if (ownedCopy)
        ReleaseLoadedBinary(err);
    // A loader can remain from a start that failed after creating it, if nobody polled the status
    // since. It is replaced here.
    if (loader)
        loader->Destroy();
    loader = criAuFileLoader_Create(heap);
    if (!loader) {
        criFmtReport(kCriFmtErrNg, "E2007030204A:Failed to create CriAuFileLoader");
        loadState = CRIAU_CUESHEET_LOADSTATUS_FAILED;
        *err = CRIERR_NG;
        return;
    }
    CriSint64 fileSize = -1;
    // Empty files are refused. The upper limit keeps the size, once rounded up to a multiple of 8,
    // within the signed 32-bit size the heap call takes.
    if (!path || !loader->GetFileSize(binder, path, &fileSize) || fileSize <= 0 ||
        fileSize > 0x7FFFFFF0) {
        loadState = CRIAU_CUESHEET_LOADSTATUS_FAILED;
        *err = CRIERR_NG;
        return;
    }
    // Rounds up to a multiple of 8: 13 + 7 = 20, and clearing the low three bits gives 16. The
    // exact file size is kept separately in size.
    const CriSint32 rounded = static_cast<CriSint32>((fileSize + 7) & ~CriSint64{7});
    ownedCopy = static_cast<CriUint8*>(criHeap_Alloc(heap, rounded, "CueSheetBinary", 8));
    if (!ownedCopy) {
        criFmtReport(kCriFmtErrNoMemory, "E2007030208A");
        loadState = CRIAU_CUESHEET_LOADSTATUS_FAILED;
        *err = CRIERR_FAILED_TO_ALLOCATE_MEMORY;
        return;
    }
    size = static_cast<CriUint32>(fileSize);
    if (!loader->Load(binder, path, 0, fileSize, ownedCopy)) {
        criFmtReport(kCriFmtErrNg, "E2007030209A:Failed in CriAuFileLoader::Load()");
        // The loader goes before the buffer it was given to fill.
        loader->Destroy();
        loader = nullptr;
        // This call resets the error word to OK, so the failure has to be written after it.
        ReleaseLoadedBinary(err);
        loadState = CRIAU_CUESHEET_LOADSTATUS_NONE;
        *err = CRIERR_NG;
        return;
    }
    loadState = CRIAU_CUESHEET_LOADSTATUS_LOADING;
}

void CriAuCueSheetLoc::LoadFile(CriFsBinderHn binder, const CriChar8* path, CriError* err) {
    StartLoad(binder, path, errWord(err));
}

void CriAuCueSheetLoc::LoadFileFs(CriFsManagerHn manager, const CriChar8* path, CriError* err) {
    err = errWord(err);
    if (!manager) {
        criFmtReport(kCriFmtErrInvalidParameter, "E2007072601:Required to set a CriFsManager.");
        *err = CRIERR_INVALID_PARAMETER;
        return;
    }
    // A null binder is passed on, so the manager serves here only as a required argument.
    StartLoad(nullptr, path, err);  // the manager reads from the data root
}

// Polling this is what finishes a load: the call that finds the read complete also builds the
// tables. Once the state is no longer loading, further calls just return it, with the error word
// set to OK even for a failed load.
CriSint32 CriAuCueSheetLoc::GetLoadStatus(CriError* err) {
    err = errWord(err);
    *err = CRIERR_OK;
    if (loadState == CRIAU_CUESHEET_LOADSTATUS_LOADING && loader) {
        switch (loader->GetStatus()) {
            case CRIAU_FILELOADER_STATUS_ERROR:
                criFmtReport(kCriFmtErrNg, "E2007030210A");
                *err = CRIERR_NG;
                // The copy is kept on a read error. The next load or a release frees it.
                loadState = CRIAU_CUESHEET_LOADSTATUS_FAILED;
                break;
            case CRIAU_FILELOADER_STATUS_LOADING: break;
            case CRIAU_FILELOADER_STATUS_COMPLETE:
                // The read is over, so the loader is no longer needed while the tables are built.
                loader->Destroy();
                loader = nullptr;
                // Set only now, so during the read bytes stays null and ownedCopy alone marks the
                // sheet as occupied.
                bytes = ownedCopy;
                if (BuildTables()) {
                    loadState = CRIAU_CUESHEET_LOADSTATUS_LOADED;
                } else {
                    criFmtReport(kCriFmtErrNg, "E2007030211A:Failed to create tables.");
                    // BuildTables has already closed whatever it had opened, so nothing still
                    // refers to the copy when it is freed.
                    FreeCopy();
                    *err = CRIERR_NG;
                    loadState = CRIAU_CUESHEET_LOADSTATUS_FAILED;
                }
                break;
            default:
                criFmtReport(kCriFmtErrNg,
                             "E2007030212A:CriAuFileLoader::GetStatus() returns unknown status.");
                *err = CRIERR_NG;
                loadState = CRIAU_CUESHEET_LOADSTATUS_FAILED;
                break;
        }
    }
    // Also clears away a loader left by a start that failed before its read began.
    if (loadState == CRIAU_CUESHEET_LOADSTATUS_FAILED && loader) {
        loader->Destroy();
        loader = nullptr;
    }
    return loadState;
}

void CriAuCueSheetLoc::LoadFromMemory(void* word, const void* data, CriUint32 dataSize,
                                      CriError* err) {
    // The word is stored before the load is tried and therefore stays even when the load fails.
    userWord = word;
    LoadFromMemory(data, dataSize, err);
}

// Copies the sheet, so the caller may free its data when this returns. It completes at once,
// without a loader, and replaces an earlier copy; that copy is dropped before the new data is
// checked, so a failure leaves the sheet empty.
void CriAuCueSheetLoc::LoadFromMemory(const void* data, CriUint32 dataSize, CriError* err) {
    err = errWord(err);
    *err = CRIERR_OK;
    if (loadState == CRIAU_CUESHEET_LOADSTATUS_LOADING) {
        criFmtReport(kCriFmtErrNg, "E2007030205A:Already started loading csb file.");
        *err = CRIERR_NG;
        return;
    }
    if (bytes && !ownedCopy) {
        criFmtReport(kCriFmtErrNg, "E2006122500A:CSB File is already set.");
        *err = CRIERR_NG;
        return;
    }
    if (ownedCopy)
        ReleaseLoadedBinary(err);
    // Opened just to learn the size the table states for itself. That many bytes are copied, so
    // anything after the table in the caller's buffer is left out.
    UtfRtv* probe = criUtfRtv_CreateOnHeap(heap, data, dataSize);
    if (!probe) {
        criFmtReport(kCriFmtErrNg, "E2007020500A:Failed to create UtfRtv.");
        *err = CRIERR_NG;
        return;
    }
    const CriUint32 packet = criUtfRtv_GetPacketSize(probe);
    criUtfRtv_Destroy(probe);
    // A stated size beyond the data given would make the copy read past the caller's buffer.
    if (packet == 0 || packet > dataSize) {
        criFmtReport(kCriFmtErrNg, "E2007020501A:Failed to get CSB size.");
        *err = CRIERR_NG;
        return;
    }
    ownedCopy = static_cast<CriUint8*>(
        criHeap_Alloc(heap, static_cast<CriSint32>((packet + 7) & ~7u), "CueSheetBinary", 8));
    if (!ownedCopy) {
        criFmtReport(kCriFmtErrNoMemory, "E2006060200A");
        *err = CRIERR_FAILED_TO_ALLOCATE_MEMORY;
        return;
    }
    std::memcpy(ownedCopy, data, packet);
    bytes = ownedCopy;
    size = packet;
    if (!BuildTables()) {
        criFmtReport(kCriFmtErrNg, "E2006122501A:Failed to create tables.");
        FreeCopy();
        *err = CRIERR_NG;
        return;
    }
    loadState = CRIAU_CUESHEET_LOADSTATUS_LOADED;
}

void CriAuCueSheetLoc::SetMemory(void* word, const void* data, CriUint32 dataSize, CriError* err) {
    userWord = word;
    SetMemory(data, dataSize, err);
}

// Uses the caller's bytes in place, so they must stay valid and unchanged until ReleaseSetBinary
// or Release.
void CriAuCueSheetLoc::SetMemory(const void* data, CriUint32 dataSize, CriError* err) {
    err = errWord(err);
    *err = CRIERR_OK;
    // This also refuses a sheet whose file is still being read, because the copy is allocated
    // before the read starts.
    if (ownedCopy) {
        criFmtReport(kCriFmtErrNg, "E2006122503A:CSB File is already loaded.");
        *err = CRIERR_NG;
        return;
    }
    if (bytes) {
        criFmtReport(kCriFmtErrNg, "E2006122504A:CSB File is already set.");
        *err = CRIERR_NG;
        return;
    }
    bytes = static_cast<const CriUint8*>(data);
    size = dataSize;
    if (!BuildTables()) {
        criFmtReport(kCriFmtErrNg, "E2006122505A:Failed to create tables.");
        bytes = nullptr;
        size = 0;
        *err = CRIERR_NG;
        return;
    }
    loadState = CRIAU_CUESHEET_LOADSTATUS_LOADED;
}

// Both pointers are cleared together because bytes may alias the copy. The tables must be closed
// beforehand, as they read from it.
void CriAuCueSheetLoc::FreeCopy() {
    criHeap_Free(heap, ownedCopy);
    ownedCopy = nullptr;
    bytes = nullptr;
    size = 0;
}

// Gives the registered callback the chance to stop whatever plays from this sheet. The count is
// then forced to zero, whether or not each user removed itself.
void CriAuCueSheetLoc::StopUsers() {
    if (stopCallback)
        stopCallback(stopUser, this);
    users = 0;
}

void CriAuCueSheetLoc::ReleaseLoadedBinary(CriError* err) {
    err = errWord(err);
    *err = CRIERR_OK;
    if (!ownedCopy) {
        criFmtReport(kCriFmtErrNg, "E2006122502A:CSB File is not loaded.");
        *err = CRIERR_NG;
        return;
    }
    // A read still filling the copy stops before the copy is freed.
    if (loader) {
        loader->Destroy();
        loader = nullptr;
    }
    // Only a warning: the release goes on, and the users are stopped by the next call.
    if (users > 0)
        criFmtReport(kCriFmtErrNg, "W08051201A:This cue sheet binary is still used.");
    // The order matters: users read the tables and the tables read the copy, so each goes before
    // what it depends on.
    StopUsers();
    CloseTables();
    FreeCopy();
    loadState = CRIAU_CUESHEET_LOADSTATUS_NONE;
}

// Lets go of memory the caller supplied without freeing it. With nothing set, it still runs the
// stop callback, resets the state and reports success.
void CriAuCueSheetLoc::ReleaseSetBinary(CriError* err) {
    err = errWord(err);
    *err = CRIERR_OK;
    if (ownedCopy) {
        criFmtReport(kCriFmtErrNg, "E2006122506A:CSB File is loaded.");
        *err = CRIERR_NG;
        return;
    }
    if (users > 0)
        criFmtReport(kCriFmtErrNg, "W08051202A:This cue sheet binary is still used.");
    StopUsers();
    CloseTables();
    bytes = nullptr;
    size = 0;
    loadState = CRIAU_CUESHEET_LOADSTATUS_NONE;
}

// Opens the outer table over bytes and then the sub-tables it names. On a failure it closes what
// was opened and returns false, leaving the bytes themselves to the caller.
CriBool CriAuCueSheetLoc::BuildTables() {
    if (top) {
        criFmtReport(kCriFmtErrNg, "E2006122507A:CSB tables is already created.");
        return CRI_FALSE;
    }
    top = newOnHeap<CriAuTblCsb>(heap, "AuTblCsb");
    if (!top || !top->Open(heap, bytes, size)) {
        criFmtReport(kCriFmtErrNg, "E2006060201A:Failed to create CriAuTblCsb.");
        CloseTables();
        return CRI_FALSE;
    }
    // Each sub-table opens over its VLData bytes; the three looked up by name get an index.
    auto openSub = [&](auto*& reader, const char* rowName, const char* tag, bool index,
                       const char* failure) {
        using T = std::remove_reference_t<decltype(*reader)>;
        const CriSint32 row = top->FindTable(rowName);
        // A sheet may lack a sub-table. Its reader then stays null, and this is why the look-ups
        // test the reader before using it.
        if (row < 0)
            return true;
        CriUint32 subSize = 0;
        const CriUint8* data = top->GetTableData(static_cast<CriUint32>(row), &subSize);
        // Stored in the member before it is opened, so CloseTables can find and free it if a later
        // step fails.
        reader = newOnHeap<T>(heap, tag);
        if (!reader || !data || !reader->Open(heap, data, subSize) ||
            (index && !criUtfRtv_CreateIndex(reader->rtv, 0, 0))) {
            criFmtReport(kCriFmtErrNg, "%s", failure);
            return false;
        }
        return true;
    };
    // The chain stops at the first failure, which is the one reported. Readers already opened are
    // then closed together.
    if (!openSub(cue, "CUE", "AuTblCue", true, "E2006060202A:Failed to create CriAuTblCue.") ||
        !openSub(syn, "SYNTH", "AuTblSyn", true, "E2006060203A:Failed to create CriAuTblSyn.") ||
        !openSub(sdl, "SOUND_ELEMENT", "AuTblSdl", true,
                 "E2006060204A:Failed to create CriAuTblSdl.") ||
        !openSub(voiceLimit, "VOICE_LIMIT_GROUP", "AuTblVoiceLimitGroup", false,
                 "E2006070301A:Failed to create CriAuTblVoiceLimitGroup.") ||
        !openSub(aisac, "ISAAC", "AuTblAisac", false,
                 "E2006060205A:Failed to create CriAuTblAisac.")) {
        CloseTables();
        return CRI_FALSE;
    }
    if (!aisac || aisac->numRows == 0)
        return CRI_TRUE;

    // One slot per AISAC row, so a pattern's number is its row in the table.
    patterns = static_cast<CriAuAisacPatternStandard**>(criHeap_Alloc(
        heap, static_cast<CriSint32>(sizeof(CriAuAisacPatternStandard*) * aisac->numRows),
        "CueSheetAisac", 8));
    if (!patterns) {
        criFmtReport(kCriFmtErrNoMemory, "E2006060206A");
        CloseTables();
        return CRI_FALSE;
    }
    std::memset(patterns, 0, sizeof(CriAuAisacPatternStandard*) * aisac->numRows);
    const UtfRtv* t = aisac->rtv;
    const CriUint32 columns = criUtfRtv_GetNumColumns(t);
    for (CriUint32 row = 0; row < aisac->numRows; ++row) {
        // A single row of another type makes the whole sheet fail, not just that pattern.
        if (criUtfRtv_GetUint8(t, row, 2) != 0) {
            criFmtReport(kCriFmtErrNg, "E2006122508A:Unsupported AISAC type is specified.");
            CloseTables();
            return CRI_FALSE;
        }
        CriAuAisacPatternStandard* p = newOnHeap<CriAuAisacPatternStandard>(heap, "AuAisacPattern");
        if (!p) {
            criFmtReport(kCriFmtErrNoMemory,
                         "E2006060206A:Failed to create CriAuAisacPatternStandard.");
            CloseTables();
            return CRI_FALSE;
        }
        // The pattern keeps the pointers the table returned, which is why CloseTables frees the
        // patterns before it closes the table.
        p->name = criUtfRtv_GetString(t, row, 0);
        p->controlName = criUtfRtv_GetString(t, row, 1);
        CriUtfValue v = criUtfRtv_GetValue(t, row, 3);
        if (v.type == CRI_UTF_VLDATA) {
            p->data = v.v.data.ptr;
            p->dataSize = v.v.data.size;
        }
        // Scales a byte to the range 0 to 1: 51 becomes 0.2. Tables without a fifth column start
        // at 0.
        p->defaultControl =
            columns > 4 ? static_cast<CriFloat32>(criUtfRtv_GetUint8(t, row, 4) / 255.0) : 0.0f;
        patterns[row] = p;
        // Raised only once the slot is filled, so slots below the count hold a pattern and a
        // failure midway frees exactly those built.
        numPatterns = row + 1;
    }
    return CRI_TRUE;
}

// Works on a complete, partial or empty set of tables, which the failure paths of BuildTables rely
// on.
void CriAuCueSheetLoc::CloseTables() {
    if (patterns) {
        bool used = false;
        // Patterns still in use are reported once for the sheet and freed all the same, so their
        // users must have been stopped before.
        for (CriUint32 i = 0; i < numPatterns; ++i)
            used |= patterns[i] && patterns[i]->useCount > 0;
        if (used)
            criFmtReport(kCriFmtErrNg,
                         "W2009032401A:The AISAC included in this cuesheet is still used.");
        for (CriUint32 i = 0; i < numPatterns; ++i)
            if (patterns[i])
                criHeap_Free(heap, patterns[i]);
        criHeap_Free(heap, patterns);
    }
    patterns = nullptr;
    numPatterns = 0;
    // The sub-tables lie inside the data of the outer table, so that one is closed last.
    destroyTable(aisac);
    destroyTable(voiceLimit);
    destroyTable(sdl);
    destroyTable(syn);
    destroyTable(cue);
    destroyTable(top);
}

void CriAuCueSheetLoc::SetStreamingFs(CriFsManagerHn manager, const CriChar8* path, CriError* err) {
    // The manager changes only if the path was accepted. The path slot is shared with
    // SetStreamingBinder, so the later of the two calls decides the path for both.
    if (storeStreamPath(streamPath, path, errWord(err)))
        streamManager = manager;
}

CriFsManagerHn CriAuCueSheetLoc::GetStreamingFs(const CriChar8** path, CriError* err) {
    *errWord(err) = CRIERR_OK;
    // Hands out the sheet's own slot, not a copy: a later change of the streaming path shows
    // through it, and it ends with the sheet.
    if (path)
        *path = streamPath;
    return streamManager;
}

void CriAuCueSheetLoc::SetStreamingBinder(CriFsBinderHn binder, const CriChar8* path,
                                          CriError* err) {
    // As with the manager, a path that is too long leaves both the old binder and the old path in
    // place.
    if (storeStreamPath(streamPath, path, errWord(err)))
        streamBinder = binder;
}

CriFsBinderHn CriAuCueSheetLoc::GetStreamingBinder(const CriChar8** path, CriError* err) {
    *errWord(err) = CRIERR_OK;
    if (path)
        *path = streamPath;
    return streamBinder;
}

// ---- cues ----

CriBool CriAuCueSheetLoc::CueByNo(CriSint32 no, CriAuCueRecord* r) const {
    if (!cue) {
        criFmtReport(kCriFmtErrNg, "E2006060502A:Can not find specified cue. (NO.:%d)", no);
        return CRI_FALSE;
    }
    // The sign is tested here, and GetRow rejects numbers at or past the end. When the table is
    // missing, the record is not written at all, so callers must check the result first.
    if (no < 0 || !cue->GetRow(static_cast<CriUint32>(no), r)) {
        criFmtReport(kCriFmtErrNg, "E2006060503A:Can not find specified cue. (NO.:%d)", no);
        return CRI_FALSE;
    }
    return CRI_TRUE;
}

CriBool CriAuCueSheetLoc::CueByName(const CriChar8* name, CriAuCueRecord* r) const {
    if (!cue) {
        criFmtReport(kCriFmtErrNg, "E2006060500A:Can not find specified cue. (Name:%s)",
                     name ? name : "");
        return CRI_FALSE;
    }
    // Unlike a bad cue number, an unknown name is not reported. It just returns false, as does a
    // null name.
    const CriSint32 row =
        name ? rowOrNone(criUtfRtv_FindRowByString(cue->rtv, 0, name), cue->numRows) : -1;
    return row >= 0 && cue->GetRow(static_cast<CriUint32>(row), r);
}

CriBool CriAuCueSheetLoc::CueById(CriSint32 id, CriAuCueRecord* r) const {
    if (!cue) {
        criFmtReport(kCriFmtErrNg, "E2006060504A:Can not find specified cue. (ID:%d)", id);
        return CRI_FALSE;
    }
    // The id is compared as unsigned, so -1 looks for 0xFFFFFFFF.
    const CriSint32 row =
        rowOrNone(criUtfRtv_FindRowByUint32(cue->rtv, 1, static_cast<CriUint32>(id)), cue->numRows);
    return row >= 0 && cue->GetRow(static_cast<CriUint32>(row), r);
}

CriSint32 CriAuCueSheetLoc::GetNumCues(CriError* err) {
    *errWord(err) = CRIERR_OK;
    return cue ? static_cast<CriSint32>(cue->numRows) : 0;
}

const CriChar8* CriAuCueSheetLoc::GetCueName(CriSint32 no, CriError* err) {
    CriAuCueRecord r;
    const CriBool found = CueByNo(no, &r);
    *errWord(err) = found ? CRIERR_OK : CRIERR_NG;
    return found ? r.name : nullptr;
}

CriSint32 CriAuCueSheetLoc::GetCueIdByNo(CriSint32 no, CriError* err) {
    CriAuCueRecord r;
    const CriBool found = CueByNo(no, &r);
    *errWord(err) = found ? CRIERR_OK : CRIERR_NG;
    // An id of 0xFFFFFFFF also comes out as -1, so the error word is what tells a failure apart.
    return found ? static_cast<CriSint32>(r.id) : -1;
}

CriSint32 CriAuCueSheetLoc::GetCueIdByName(const CriChar8* name, CriError* err) {
    CriAuCueRecord r;
    const CriBool found = CueByName(name, &r);
    *errWord(err) = found ? CRIERR_OK : CRIERR_NG;
    return found ? static_cast<CriSint32>(r.id) : -1;
}

void CriAuCueSheetLoc::SoundObjectQuery(CriError* err) {
    *errWord(err) = CRIERR_OK;  // the sound object answers this one itself
}

const CriChar8* CriAuCueSheetLoc::GetAisacName(CriSint32 no, CriError* err) {
    if (!hasPattern(no, numPatterns, errWord(err)))
        return nullptr;
    return patterns[no]->name;
}

const CriChar8* CriAuCueSheetLoc::GetAisacControlName(CriSint32 no, CriError* err) {
    if (!hasPattern(no, numPatterns, errWord(err)))
        return nullptr;
    return patterns[no]->controlName;
}

void CriAuCueSheetLoc::GetAisacRange(CriSint32 no, CriFloat32* first, CriFloat32* last,
                                     CriError* err) {
    *first = *last = 0.0f;
    // For a bad number the two outputs keep the zeros set above.
    if (hasPattern(no, numPatterns, errWord(err)))
        patterns[no]->GetRange(first, last);
}

// Matches the control name, not the pattern's own name, and returns the first hit. No error is
// reported when nothing matches.
CriAuAisacPatternStandard* CriAuCueSheetLoc::FindAisacPattern(const CriChar8* name) {
    for (CriUint32 i = 0; name && i < numPatterns; ++i)
        if (patterns[i]->controlName && std::strcmp(patterns[i]->controlName, name) == 0)
            return patterns[i];
    return nullptr;
}

const CriChar8* CriAuCueSheetLoc::GetCueUserTextByName(const CriChar8* name, CriError* err) {
    CriAuCueRecord r;
    const CriBool found = CueByName(name, &r);
    *errWord(err) = found ? CRIERR_OK : CRIERR_NG;
    return found ? r.userText : nullptr;
}

const CriChar8* CriAuCueSheetLoc::GetCueUserTextById(CriSint32 id, CriError* err) {
    CriAuCueRecord r;
    const CriBool found = CueById(id, &r);
    *errWord(err) = found ? CRIERR_OK : CRIERR_NG;
    return found ? r.userText : nullptr;
}

const CriChar8* CriAuCueSheetLoc::GetCueNameById(CriSint32 id, CriError* err) {
    CriAuCueRecord r;
    const CriBool found = CueById(id, &r);
    *errWord(err) = found ? CRIERR_OK : CRIERR_NG;
    return found ? r.name : nullptr;
}

// Appends to names already in the array and returns the new count, so one array can gather several
// cues. If the cue or its synth is missing, the count comes back unchanged.
CriSint32 CriAuCueSheetLoc::CollectCueAisacNames(CriSint32 no, CriChar8 (*names)[kCriAuNameSize],
                                                 CriSint32 capacity, CriSint32 count,
                                                 CriError* err) {
    CriAuCueRecord r;
    if (!CueByNo(no, &r) || !r.synthName) {
        *errWord(err) = CRIERR_NG;
        return count;
    }
    return CollectSynthAisacNames(r.synthName, names, capacity, count, err);
}

CriSint32 CriAuCueSheetLoc::GetCueFlagByName(const CriChar8* name, CriError* err) {
    CriAuCueRecord r;
    const CriBool found = CueByName(name, &r);
    *errWord(err) = found ? CRIERR_OK : CRIERR_NG;
    // Returns the lowest bit alone: flags of 3 give 1, flags of 2 give 0.
    return found ? r.flags & 1 : 0;
}

CriSint32 CriAuCueSheetLoc::GetCueFlagById(CriSint32 id, CriError* err) {
    CriAuCueRecord r;
    const CriBool found = CueById(id, &r);
    *errWord(err) = found ? CRIERR_OK : CRIERR_NG;
    return found ? r.flags & 1 : 0;
}

const CriChar8* CriAuCueSheetLoc::GetSynthNameOfCue(const CriChar8* cueName, CriError* err) {
    CriAuCueRecord r;
    const CriBool found = CueByName(cueName, &r) && r.synthName;
    *errWord(err) = found ? CRIERR_OK : CRIERR_NG;
    return found ? r.synthName : nullptr;
}

CriSint32 CriAuCueSheetLoc::GetSynthRowOfCue(const CriChar8* cueName, CriError* err) {
    err = errWord(err);
    // Goes from the cue name to its synth name and from there to the row. A failure in the first
    // step has already set the error word.
    const CriChar8* synth = GetSynthNameOfCue(cueName, err);
    if (!synth)
        return -1;
    return GetSynthRow(synth, err);
}

// Finds a synth by name through the index built on column 0. A missing table is reported, while an
// unknown or null name just sets the error and gives -1.
CriSint32 CriAuCueSheetLoc::GetSynthRow(const CriChar8* synthName, CriError* err) {
    err = errWord(err);
    *err = CRIERR_OK;
    if (!syn) {
        criFmtReport(kCriFmtErrNg, "E2006060509A:Can not find specified Synth. (Name:%s)",
                     synthName ? synthName : "");
        *err = CRIERR_NG;
        return -1;
    }
    const CriSint32 row =
        synthName ? rowOrNone(criUtfRtv_FindRowByString(syn->rtv, 0, synthName), syn->numRows) : -1;
    if (row < 0)
        *err = CRIERR_NG;
    return row;
}

CriBool CriAuCueSheetLoc::GetSynthRecord(CriSint32 row, CriAuSynthRecord* record) {
    *record = CriAuSynthRecord{};
    if (!syn) {
        criFmtReport(kCriFmtErrNg, "E2007121400A:Can not find specified Synth. (index:%d)", row);
        return CRI_FALSE;
    }
    return row >= 0 && syn->GetRow(static_cast<CriUint32>(row), record);
}

CriSint32 CriAuCueSheetLoc::IsContainerSynth(CriSint32 row, CriError* err) {
    err = errWord(err);
    *err = CRIERR_OK;
    CriAuSynthRecord r;
    if (GetSynthRecord(row, &r)) {
        // Kind 0 holds sound elements and kind 1 holds child synths; any other kind counts as an
        // error.
        if (r.kind == 0)
            return 0;
        if (r.kind == 1)
            return 1;
    }
    *err = CRIERR_NG;
    return -1;
}

CriSint32 CriAuCueSheetLoc::GetNumChildSynths(CriSint32 row, CriError* err) {
    err = errWord(err);
    *err = CRIERR_OK;
    CriAuSynthRecord r;
    if (!GetSynthRecord(row, &r)) {
        *err = CRIERR_NG;
        return 0;
    }
    // The kind is not checked, so for a synth of kind 0 this counts the entries of its element
    // list.
    return countLineFeeds(r.elements);
}

CriBool CriAuCueSheetLoc::GetChildSynthName(CriSint32 row, CriSint32 n, CriChar8* name,
                                            CriError* err) {
    err = errWord(err);
    *err = CRIERR_OK;
    // The name is emptied first, so it is a valid string on every failure. The caller must provide
    // room for kCriAuNameSize characters.
    name[0] = 0;
    CriAuSynthRecord r;
    if (!GetSynthRecord(row, &r)) {
        *err = CRIERR_NG;
        return CRI_FALSE;
    }
    // The bound is the count from GetNumChildSynths, so a last entry without a line feed is
    // refused here although listEntry could read it.
    if (n < 0 || n >= countLineFeeds(r.elements) || !listEntry(r.elements, n, name)) {
        criFmtReport(kCriFmtErrNg,
                     "E2007120300A:Specified synth:index(%d) has not child synth of index %d.", row,
                     n);
        *err = CRIERR_NG;
        return CRI_FALSE;
    }
    return CRI_TRUE;
}

CriFloat32 CriAuCueSheetLoc::GetSynthVolume(CriSint32 row, CriError* err) {
    err = errWord(err);
    *err = CRIERR_OK;
    CriAuSynthRecord r;
    if (!GetSynthRecord(row, &r)) {
        *err = CRIERR_NG;
        return 0.0f;
    }
    return r.volume;
}

CriSint32 CriAuCueSheetLoc::GetSynthPitch(CriSint32 row, CriError* err) {
    err = errWord(err);
    *err = CRIERR_OK;
    CriAuSynthRecord r;
    if (!GetSynthRecord(row, &r)) {
        *err = CRIERR_NG;
        return 0;
    }
    return r.pitch;
}

CriBool CriAuCueSheetLoc::GetElementByName(const CriChar8* name, CriAuElementRecord* record) {
    *record = CriAuElementRecord{};
    if (!sdl) {
        criFmtReport(kCriFmtErrNg, "E2006060507A:Can not find specified Sound Element. (Name:%s)",
                     name ? name : "");
        return CRI_FALSE;
    }
    const CriSint32 row =
        name ? rowOrNone(criUtfRtv_FindRowByString(sdl->rtv, 0, name), sdl->numRows) : -1;
    return row >= 0 && sdl->GetRow(static_cast<CriUint32>(row), record);
}

CriBool CriAuCueSheetLoc::GetSynthElement(CriSint32 row, CriUint8* value3, CriUint32* value5,
                                          CriUint32* value6, CriError* err) {
    err = errWord(err);
    *err = CRIERR_OK;
    CriAuSynthRecord r;
    CriChar8 name[kCriAuNameSize];
    // Only a synth of kind 0 names a sound element, and the first entry of its list is the one
    // used. On failure the three outputs are not written.
    if (!GetSynthRecord(row, &r) || r.kind != 0 || !listEntry(r.elements, 0, name)) {
        *err = CRIERR_NG;
        return CRI_FALSE;
    }
    CriAuElementRecord e;
    if (!GetElementByName(name, &e)) {
        // With no element table, GetElementByName has already reported the problem, so a second
        // message is avoided.
        if (sdl)
            criFmtReport(kCriFmtErrNg, "E07121000:Can't find Sound Element '%s'", name);
        *err = CRIERR_NG;
        return CRI_FALSE;
    }
    *value3 = e.value3;
    *value5 = e.value5;
    *value6 = e.value6;
    return CRI_TRUE;
}

// A cleared array of one element per synth row, for the walks over synths.
void* CriAuCueSheetLoc::WalkWork(CriUint32 elementSize) {
    // Computed in 64 bits so the product cannot wrap. An empty table still gets one element, which
    // avoids a request for zero bytes. The synth table must be open, and the caller frees the
    // block.
    const uint64_t bytes = uint64_t{elementSize} * (syn->numRows ? syn->numRows : 1);
    if (bytes > 0x7FFFFFF0u)
        return nullptr;
    void* p = criHeap_Alloc(heap, static_cast<CriSint32>(bytes), "CueSheetWalk", 4);
    if (p)
        std::memset(p, 0, static_cast<size_t>(bytes));
    return p;
}

// Voice count: one for a sound element; a container adds its children (mode 0)
// or takes the largest (modes 1 and 2). Counts are kept per row (memo: 0 not
// yet, -1 in progress, else count + 1), so shared children are counted once
// and a synth that contains itself fails instead of recursing for ever.
CriSint32 CriAuCueSheetLoc::SynthVoiceCount(CriSint32 row, CriSint32* memo, CriUint32 depth,
                                            CriBool* ok) {
    CriAuSynthRecord r;
    // The order of the tests matters: the record look-up proves that the row is in range before
    // memo is indexed with it.
    if (depth > kMaxSynthDepth || !GetSynthRecord(row, &r) || memo[row] == -1) {
        *ok = CRI_FALSE;
        return 0;
    }
    if (memo[row] > 0)
        return memo[row] - 1;
    CriSint32 total = 0;
    if (r.kind == 0) {
        total = 1;
    } else if (r.kind != 1 || r.childMode > 2) {
        *ok = CRI_FALSE;
        return 0;
    } else {
        // Marked before the children are visited. If one of them leads back to this row, the test
        // at the top sees -1 and the walk fails.
        memo[row] = -1;
        CriChar8 child[kCriAuNameSize];
        for (CriSint32 i = 0; listEntry(r.elements, i, child); ++i) {
            CriError e;
            const CriSint32 childRow = GetSynthRow(child, &e);
            // A child that cannot be found fails the whole count. The -1 marks left behind do no
            // harm, since the caller then discards the array.
            if (childRow < 0) {
                *ok = CRI_FALSE;
                return 0;
            }
            const CriSint32 n = SynthVoiceCount(childRow, memo, depth + 1, ok);
            if (!*ok)
                return 0;
            // With children of 1 and 3 voices, mode 0 gives 4 and the other two modes give 3.
            total = r.childMode == 0 ? total + n : (n > total ? n : total);
            // Two values at this cap add up to 0x7FFFFFFE, which still fits a signed 32-bit
            // integer. Without it, containers that list a shared child many times could overflow
            // the sum.
            if (total > 0x3FFFFFFF)
                total = 0x3FFFFFFF;
        }
    }
    memo[row] = total + 1;
    return total;
}

CriSint32 CriAuCueSheetLoc::GetVoiceCountByCueName(const CriChar8* name, CriError* err) {
    err = errWord(err);
    const CriSint32 row = GetSynthRowOfCue(name, err);
    // Without a row no array is allocated, so an unknown cue and a lack of memory take the same
    // failure path.
    CriSint32* memo = row >= 0 ? static_cast<CriSint32*>(WalkWork(sizeof(CriSint32))) : nullptr;
    if (!memo) {
        *err = CRIERR_NG;
        return 0;
    }
    CriBool ok = CRI_TRUE;
    const CriSint32 n = SynthVoiceCount(row, memo, 0, &ok);
    criHeap_Free(heap, memo);
    *err = ok ? CRIERR_OK : CRIERR_NG;
    return ok ? n : 0;
}

// Each synth is visited once: its names are added when new, then its children's.
CriSint32 CriAuCueSheetLoc::CollectAisac(CriSint32 row, CriChar8 (*names)[kCriAuNameSize],
                                         CriSint32 capacity, CriSint32 count, CriUint8* visited,
                                         CriUint32 depth) {
    CriAuSynthRecord r;
    // As in the voice count, the row is proven valid before it indexes the array. A loop among
    // synths ends quietly here instead of failing.
    if (depth > kMaxSynthDepth || !GetSynthRecord(row, &r) || visited[row])
        return count;
    visited[row] = 1;
    CriChar8 name[kCriAuNameSize];
    for (CriSint32 i = 0; listEntry(r.aisacNames, i, name); ++i) {
        bool known = false;
        // Compares against the whole array, including names the caller had gathered before, so a
        // name is not added twice.
        for (CriSint32 k = 0; k < count && !known; ++k)
            known = std::strcmp(names[k], name) == 0;
        // Once the array is full, further names are dropped without an error, so a count equal to
        // the capacity may mean the list is incomplete.
        if (!known && count < capacity)
            std::memcpy(names[count++], name, kCriAuNameSize);
    }
    if (r.kind != 1)
        return count;
    CriChar8 child[kCriAuNameSize];
    for (CriSint32 i = 0; listEntry(r.elements, i, child); ++i) {
        CriError e;
        const CriSint32 childRow = GetSynthRow(child, &e);
        // An unknown child is skipped, whereas the voice count fails on one.
        if (childRow >= 0)
            count = CollectAisac(childRow, names, capacity, count, visited, depth + 1);
    }
    return count;
}

CriSint32 CriAuCueSheetLoc::CollectSynthAisacNames(const CriChar8* synthName,
                                                   CriChar8 (*names)[kCriAuNameSize],
                                                   CriSint32 capacity, CriSint32 count,
                                                   CriError* err) {
    err = errWord(err);
    const CriSint32 row = GetSynthRow(synthName, err);
    // The row must be found before WalkWork is called, because that reads the synth table without
    // testing it.
    if (row < 0)
        return count;
    auto* visited = static_cast<CriUint8*>(WalkWork(1));
    if (!visited) {
        *err = CRIERR_NG;
        return count;
    }
    *err = CRIERR_OK;
    count = CollectAisac(row, names, capacity, count, visited, 0);
    criHeap_Free(heap, visited);
    return count;
}

// A null group name gives 65535, while a missing table or an unknown name gives 0. Names are
// compared row by row, as this table has no index.
CriUint32 CriAuCueSheetLoc::GetVoiceLimit(const CriChar8* groupName) {
    if (!groupName)
        return 65535;
    if (!voiceLimit) {
        criFmtReport(kCriFmtErrNg, "E2006073101A:No Voice Limit Group. (name:%s)", groupName);
        return 0;
    }
    for (CriUint32 row = 0; row < voiceLimit->numRows; ++row) {
        const char* s = criUtfRtv_GetString(voiceLimit->rtv, row, 0);
        if (s && std::strcmp(s, groupName) == 0)
            return criUtfRtv_GetUint32(voiceLimit->rtv, row, 1);
    }
    return 0;
}

// Holds one callback at a time, and a new one replaces the last. A null callback means that
// StopUsers just resets the count.
void CriAuCueSheetLoc::SetStopCallback(CriAuCueSheetStopCallback callback, void* user) {
    stopCallback = callback;
    stopUser = user;
}

void CriAuCueSheetLoc::AddUser() { ++users; }

CriSint32 CriAuCueSheetLoc::RemoveUser() {
    // The count does not go below zero, so a user that removes itself after StopUsers has reset
    // the count does no harm.
    if (users > 0)
        --users;
    return users;
}
