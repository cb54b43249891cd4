// @UTF table reader.
//
// Every read is bounded by the table's declared size, which open checks
// against the buffer length; offsets, the row width and the descriptors are
// checked at open, so a table that does not fit is refused rather than read
// outside its bytes.
#include "library/cri_formats/cri_utf.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "library/cri_formats/cri_fmt_report.h"
#include "library/cri_formats/cri_utf_tables.h"

namespace {

// Opens a big-endian table in the caller's buffer, hands out values by row and column, and
// searches rows, optionally through sorted row lists. Create allocates the handle and column
// array, then parseTable fills both, mostly with pointers into the buffer. A getter resolves the
// column, lets valueBytes choose between row bytes and the constant, and decodes what it finds
// there. The index slots live in the handle: CreateIndex fills one, FindRowByString searches it,
// DestroyIndex or Destroy releases it. Returned strings and blobs point into the buffer and last
// only as long as it does.
constexpr uint32_t kMagic = 0x40555446;  // "@UTF"
// Doubles as the smallest size a table may declare, which lets parseTable read the fixed header
// fields without checking each one.
constexpr uint32_t kHeaderEnd = 24;      // body offset of the first descriptor
constexpr uint32_t kBlockAlign = 16;

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// Each byte is widened to unsigned before its shift; a plain p[0] << 24 would be done in int and
// could run into the sign bit. Reading by bytes also lets values sit at unaligned addresses.
uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}
uint64_t be64(const uint8_t* p) { return static_cast<uint64_t>(be32(p)) << 32 | be32(p + 4); }
float beFloat32(const uint8_t* p) {
    const uint32_t bits = be32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

const uint8_t* tableEnd(const UtfRtv* rtv) { return rtv->body + rtv->tableSize; }

// Compares n with the bytes left instead of forming p + n, which could pass the end of the buffer
// or wrap for a large n. A zero-length range exactly at the table's end still fits.
bool fits(const UtfRtv* rtv, const uint8_t* p, uint64_t n) {
    return p >= rtv->body && p <= tableEnd(rtv) && n <= static_cast<uint64_t>(tableEnd(rtv) - p);
}

// A zero-terminated string at pool offset `offset`, or null when the offset or
// the terminator lies outside the table.
const char* poolString(const UtfRtv* rtv, uint32_t offset) {
    const uint8_t* start = rtv->stringPool;
    if (offset >= static_cast<uint64_t>(tableEnd(rtv) - start))
        return nullptr;
    const uint8_t* s = start + offset;
    // The terminator is looked for up to the table's end, so callers can run strcmp on the result
    // without leaving the table.
    if (!std::memchr(s, 0, static_cast<size_t>(tableEnd(rtv) - s)))
        return nullptr;
    return reinterpret_cast<const char*>(s);
}

// Decodes a value of `type` from its encoded bytes (already bounds-checked).
CriUtfValue decode(const UtfRtv* rtv, int32_t type, const uint8_t* p) {
    CriUtfValue value{};
    value.type = static_cast<uint8_t>(type);
    switch (type) {
        case CRI_UTF_UINT8: value.v.u32 = p[0]; break;
        // Narrow signed types are sign-extended here, unlike in narrowValue: the byte 0xFF gives
        // -1 through GetValue but 255 through GetUint32.
        case CRI_UTF_SINT8: value.v.s32 = static_cast<int8_t>(p[0]); break;
        case CRI_UTF_UINT16: value.v.u32 = be16(p); break;
        case CRI_UTF_SINT16: value.v.s32 = static_cast<int16_t>(be16(p)); break;
        case CRI_UTF_UINT32:
        case CRI_UTF_SINT32: value.v.u32 = be32(p); break;
        case CRI_UTF_UINT64:
        case CRI_UTF_SINT64: value.v.u64 = be64(p); break;
        case CRI_UTF_FLOAT32: value.v.f32 = beFloat32(p); break;
        case CRI_UTF_FLOAT64: {
            uint64_t bits = be64(p);
            std::memcpy(&value.v.f64, &bits, 8);
            break;
        }
        case CRI_UTF_STRING: {
            uint32_t off = be32(p);
            // Offset 0 stands for "no string", so a value cannot refer to the first string of the
            // pool. The table's own name has no such rule, as parseTable passes its offset
            // straight to poolString.
            value.v.str = off == 0 ? nullptr : poolString(rtv, off);
            break;
        }
        case CRI_UTF_VLDATA: {
            uint32_t off = be32(p);
            uint32_t size = be32(p + 4);
            const uint8_t* start = rtv->dataPool + off;
            // The offset is compared with the room after the data pool before fits looks at the
            // length; both the start and the whole blob must lie inside the table.
            if (static_cast<uint64_t>(off) <=
                    static_cast<uint64_t>(tableEnd(rtv) - rtv->dataPool) &&
                fits(rtv, start, size)) {
                value.v.data.ptr = start;
                value.v.data.size = size;
            }
            break;
        }
        default: break;
    }
    return value;
}

const CriUtfColumn* column(const UtfRtv* rtv, int32_t col) {
    if (!rtv || col < 0 || col >= rtv->numColumns)
        return nullptr;
    return &rtv->columns[col];
}

// Where a value of (row, column) is encoded: the row bytes for a per-row
// column inside the row count, else the constant, else nowhere.
const uint8_t* valueBytes(const UtfRtv* rtv, uint32_t row, const CriUtfColumn* c) {
    // Row bytes win when a column has both storage flags, and the constant then serves only rows
    // past the end. The multiplication is done in 64 bits, and the checks in parseTable keep the
    // resulting position inside the table.
    if (c->perRow && row < rtv->numRows)
        return rtv->firstRow + static_cast<uint64_t>(row) * rtv->rowWidth + c->rowOffset;
    if (c->hasConstant)
        return c->constantBytes;
    return nullptr;
}

// Reads `n` raw bytes at the value's position, as long as they lie inside the table.
const uint8_t* rawBytes(const UtfRtv* rtv, uint32_t row, int32_t col, uint32_t n) {
    const CriUtfColumn* c = column(rtv, col);
    if (!c)
        return nullptr;
    const uint8_t* p = valueBytes(rtv, row, c);
    // The check is needed because n comes from the getter, not from the column type. GetUint64 on
    // a Uint8 column reads seven bytes past that value, which near the end of the table would
    // leave it.
    if (!p || !fits(rtv, p, n))
        return nullptr;
    return p;
}

// Integer of a narrow column as its own width, zero-extended.
uint32_t narrowValue(const UtfRtv* rtv, uint32_t row, int32_t col, int maxWidth) {
    const CriUtfColumn* c = column(rtv, col);
    if (!c)
        return 0;
    const uint8_t* p = valueBytes(rtv, row, c);
    if (!p)
        return 0;
    switch (c->type) {
        case CRI_UTF_UINT8:
        case CRI_UTF_SINT8: return p[0];
        case CRI_UTF_UINT16:
        // Big-endian order puts the low byte second: a Uint16 stored as 12 34 (hex) reads as 0x34
        // through GetUint8 and 0x1234 through the wider getters.
        case CRI_UTF_SINT16: return maxWidth >= 2 ? be16(p) : p[1];
        case CRI_UTF_UINT32:
        case CRI_UTF_SINT32: {
            uint32_t v = be32(p);
            return maxWidth >= 4 ? v : maxWidth == 2 ? (v & 0xFFFF) : (v & 0xFF);
        }
        default: return 0;
    }
}

// Returns a 16-byte aligned block even if the allocator ignores the requested alignment. The extra
// 16 bytes pay for rounding up: a raw address of 0x1008 becomes 0x1010. The caller must keep *raw,
// because that is the pointer to free.
void* allocAligned(const CriUtfAllocator& a, int32_t kind, size_t size, const char* tag,
                   void** raw) {
    *raw = a.allocate(a.user, static_cast<uint32_t>(size + kBlockAlign), tag, kBlockAlign, kind);
    if (!*raw)
        return nullptr;
    uintptr_t p =
        (reinterpret_cast<uintptr_t>(*raw) + kBlockAlign - 1) & ~uintptr_t{kBlockAlign - 1};
    return reinterpret_cast<void*>(p);
}

// Parses the header and the descriptors into `rtv`; false when anything lies
// outside the declared table.
bool parseTable(UtfRtv* rtv, const uint8_t* data) {
    const uint32_t size = rtv->tableSize;
    if (size < kHeaderEnd)
        return false;
    const uint8_t* body = data + 8;
    rtv->body = body;
    const uint32_t rowsOffset = be16(body + 2);
    const uint32_t stringsOffset = be32(body + 4);
    const uint32_t dataOffset = be32(body + 8);
    const uint32_t nameOffset = be32(body + 12);
    rtv->numColumns = be16(body + 16);
    rtv->rowWidth = be16(body + 18);
    rtv->numRows = be32(body + 20);
    // These checks come before any pointer is formed from the offsets, and they also keep size -
    // rowsOffset below from wrapping.
    if (stringsOffset > size || dataOffset > size || rowsOffset > size)
        return false;
    // With size 100, rows at 40 and a row width of 20, three rows (60 bytes) fit and four (80) are
    // refused. The 64-bit product cannot wrap.
    if (static_cast<uint64_t>(rtv->numRows) * rtv->rowWidth > size - rowsOffset)
        return false;
    // Rows that take no room still cannot outnumber the table's bytes: a lying
    // count would otherwise make every scan run for billions of rows.
    if (rtv->numRows > size)
        return false;
    // The pools must be set before the descriptor loop, because poolString and decode use them for
    // column names and constants.
    rtv->stringPool = body + stringsOffset;
    rtv->dataPool = body + dataOffset;
    rtv->firstRow = body + rowsOffset;
    rtv->tableName = poolString(rtv, nameOffset);
    if (!rtv->tableName)
        return false;

    uint32_t pos = kHeaderEnd;
    uint32_t rowOffset = 0;
    // Descriptors vary in length: a flag byte, then a name offset if flagged, then a constant if
    // flagged. pos never exceeds size, so size - pos cannot wrap. The columns array must already
    // hold numColumns entries.
    for (uint32_t i = 0; i < rtv->numColumns; ++i) {
        CriUtfColumn& c = rtv->columns[i];
        if (pos >= size)
            return false;
        const uint8_t flags = body[pos++];
        c.type = flags & kCriUtfColTypeMask;
        // The table has 16 entries to match the four type bits, so an unknown type code cannot
        // index outside it.
        const uint32_t width = kCriUtfTypeWidths[c.type];
        c.name = nullptr;
        if (flags & kCriUtfColHasName) {
            if (size - pos < 4)
                return false;
            const uint32_t off = be32(body + pos);
            pos += 4;
            if (off != 0) {
                c.name = poolString(rtv, off);
                if (!c.name)
                    return false;
            }
        }
        c.constant = CriUtfValue{};
        c.constant.type = kCriUtfNoValue;
        if (flags & kCriUtfColHasConstant) {
            if (size - pos < width)
                return false;
            c.hasConstant = 1;
            c.constantBytes = body + pos;
            c.constant = decode(rtv, c.type, c.constantBytes);
            pos += width;
        }
        // Per-row columns are packed in descriptor order without padding: Uint8, String and Uint16
        // get offsets 0, 1 and 5, and need 7 bytes a row. Columns without this flag take no room
        // in the row.
        if (flags & kCriUtfColPerRow) {
            c.perRow = 1;
            c.rowOffset = static_cast<uint16_t>(rowOffset);
            rowOffset += width;
        }
    }
    // Rows may be wider than their columns need, but not narrower. The check also covers the
    // 16-bit cast of rowOffset above, since rowWidth itself has 16 bits. With no rows, valueBytes
    // never uses these offsets.
    if (rtv->numRows > 0 && rowOffset > rtv->rowWidth)
        return false;
    return true;
}

// Index order of two rows: strings ascending (null first), numbers larger first.
int compareRows(const UtfRtv* rtv, int32_t col, uint32_t a, uint32_t b) {
    const CriUtfValue va = criUtfRtv_GetValue(rtv, a, col);
    const CriUtfValue vb = criUtfRtv_GetValue(rtv, b, col);
    // Inverts the usual order: 5 against 3 gives -1, so 5 sorts first.
    auto desc = [](auto x, auto y) { return x > y ? -1 : x < y ? 1 : 0; };
    switch (rtv->columns[col].type) {
        case CRI_UTF_UINT8:
        case CRI_UTF_UINT16:
        case CRI_UTF_UINT32: return desc(va.v.u32, vb.v.u32);
        case CRI_UTF_SINT8:
        case CRI_UTF_SINT16:
        case CRI_UTF_SINT32: return desc(va.v.s32, vb.v.s32);
        case CRI_UTF_FLOAT32: return desc(va.v.f32, vb.v.f32);
        case CRI_UTF_FLOAT64: return desc(va.v.f64, vb.v.f64);
        case CRI_UTF_UINT64:
        case CRI_UTF_SINT64: {
            int c =
                desc(static_cast<int32_t>(va.v.u64 >> 32), static_cast<int32_t>(vb.v.u64 >> 32));
            return c ? c : desc(static_cast<uint32_t>(va.v.u64), static_cast<uint32_t>(vb.v.u64));
        }
        case CRI_UTF_STRING: {
            if (!va.v.str || !vb.v.str)
                return (va.v.str != nullptr) - (vb.v.str != nullptr);
            // The binary search in FindRowByString relies on this exact order, with null strings
            // first; change both together.
            return std::strcmp(va.v.str, vb.v.str);
        }
        // Types without an order compare equal, so the stable sort leaves their rows in table
        // order.
        default: return 0;
    }
}

}  // namespace

UtfRtv* criUtfRtv_Create(const CriUtfAllocator* allocator, const void* data, uint32_t dataSize) {
    return criUtfRtv_Create(allocator, 1, data, dataSize);
}

// Builds the handle before looking at the data, so a refused table is released through Destroy. A
// failed allocation returns null without a message, while bad data is reported first. The kind is
// kept for later index allocations.
UtfRtv* criUtfRtv_Create(const CriUtfAllocator* allocator, int32_t kind, const void* data,
                         uint32_t dataSize) {
    if (!allocator || !allocator->allocate || !allocator->free) {
        criFmtReport(kCriFmtErrInvalidParameter, "E06100303");
        return nullptr;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Null data is treated as an empty buffer and then fails the magic check below.
    if (!bytes)
        dataSize = 0;
    void* rawHandle = nullptr;
    void* p = allocAligned(*allocator, kind, sizeof(UtfRtv), "@UTF1", &rawHandle);
    if (!p)
        return nullptr;
    UtfRtv* rtv = new (p) UtfRtv{};
    rtv->allocator = *allocator;
    rtv->kind = kind;
    rtv->rawHandle = rawHandle;

    // Reads the same field as parseTable (body offset 16) ahead of validation, to size the column
    // array. With 25 bytes or fewer it counts as 0, and such a buffer is too short to pass
    // parseTable anyway.
    const uint32_t numColumns = dataSize > 25 ? be16(bytes + 24) : 0;
    void* rawColumns = nullptr;
    void* cp =
        allocAligned(*allocator, kind, sizeof(CriUtfColumn) * std::max<uint32_t>(numColumns, 1),
                     "@UTF2", &rawColumns);
    if (!cp) {
        allocator->free(allocator->user, rawHandle);
        return nullptr;
    }
    rtv->columns = static_cast<CriUtfColumn*>(cp);
    for (uint32_t i = 0; i < std::max<uint32_t>(numColumns, 1); ++i)
        new (&rtv->columns[i]) CriUtfColumn{};
    rtv->rawColumns = rawColumns;
    // A zeroed slot would name column 0, so free slots need an explicit -1.
    for (CriUtfIndexSlot& slot : rtv->index)
        slot.column = -1;

    if (dataSize < 4 || be32(bytes) != kMagic) {
        criFmtReport(kCriFmtErrNg, "E06100301:Invalid IFF header (mismatched four_cc).");
        criUtfRtv_Destroy(rtv);
        return nullptr;
    }
    // The sum is taken in 64 bits so that a declared size near 4 GiB cannot wrap to a small
    // number. Bytes after the table are allowed.
    if (dataSize < 8 || static_cast<uint64_t>(be32(bytes + 4)) + 8 > dataSize) {
        criFmtReport(kCriFmtErrNg, "E06100311:Size error.");
        criUtfRtv_Destroy(rtv);
        return nullptr;
    }
    rtv->tableSize = be32(bytes + 4);
    if (!parseTable(rtv, bytes)) {
        criFmtReport(kCriFmtErrNg, "E06100311:Size error.");
        criUtfRtv_Destroy(rtv);
        return nullptr;
    }
    return rtv;
}

void criUtfRtv_Destroy(UtfRtv* rtv) {
    if (!rtv)
        return;
    // The allocator is copied out because it lives in the handle, which is freed last; the index
    // and column pointers are read from the handle before that.
    const CriUtfAllocator a = rtv->allocator;
    for (CriUtfIndexSlot& slot : rtv->index)
        if (slot.rawRows)
            a.free(a.user, slot.rawRows);
    if (rtv->rawColumns)
        a.free(a.user, rtv->rawColumns);
    a.free(a.user, rtv->rawHandle);
}

uint32_t criUtfRtv_GetNumColumns(const UtfRtv* rtv) { return rtv ? rtv->numColumns : 0; }
uint32_t criUtfRtv_GetNumRows(const UtfRtv* rtv) { return rtv ? rtv->numRows : 0; }
uint32_t criUtfRtv_GetPacketSize(const UtfRtv* rtv) { return rtv ? rtv->tableSize + 8 : 0; }

// Scans in column order with a case-sensitive comparison, so the first of several equal names wins
// and unnamed columns are never found.
int32_t criUtfRtv_GetColumnNo(const UtfRtv* rtv, const char* name) {
    if (!rtv || !name)
        return -1;
    for (int32_t i = 0; i < rtv->numColumns; ++i)
        if (rtv->columns[i].name && std::strcmp(rtv->columns[i].name, name) == 0)
            return i;
    return -1;
}

uint8_t criUtfRtv_GetUint8(const UtfRtv* rtv, uint32_t row, int32_t col) {
    return static_cast<uint8_t>(narrowValue(rtv, row, col, 1));
}
uint16_t criUtfRtv_GetUint16(const UtfRtv* rtv, uint32_t row, int32_t col) {
    return static_cast<uint16_t>(narrowValue(rtv, row, col, 2));
}
uint32_t criUtfRtv_GetUint32(const UtfRtv* rtv, uint32_t row, int32_t col) {
    return narrowValue(rtv, row, col, 4);
}

uint64_t criUtfRtv_GetUint64(const UtfRtv* rtv, uint32_t row, int32_t col) {
    const uint8_t* p = rawBytes(rtv, row, col, 8);
    return p ? be64(p) : 0;
}

float criUtfRtv_GetFloat32(const UtfRtv* rtv, uint32_t row, int32_t col) {
    const uint8_t* p = rawBytes(rtv, row, col, 4);
    return p ? beFloat32(p) : 0.0f;
}

const char* criUtfRtv_GetString(const UtfRtv* rtv, uint32_t row, int32_t col) {
    const uint8_t* p = rawBytes(rtv, row, col, 4);
    if (!p)
        return nullptr;
    uint32_t off = be32(p);
    return off == 0 ? nullptr : poolString(rtv, off);
}

// Decodes row values on each call but returns a constant as decoded at open. The type field tells
// a missing value (kCriUtfNoValue) from a real zero, which the numeric getters cannot do.
CriUtfValue criUtfRtv_GetValue(const UtfRtv* rtv, uint32_t row, int32_t col) {
    CriUtfValue none{};
    none.type = kCriUtfNoValue;
    const CriUtfColumn* c = column(rtv, col);
    if (!c)
        return none;
    if (c->perRow && row < rtv->numRows)
        return decode(rtv, c->type, valueBytes(rtv, row, c));
    if (c->hasConstant)
        return c->constant;
    return none;
}

uint64_t criUtfRtv_GetUint64ByName(const UtfRtv* rtv, uint32_t row, const char* name) {
    int32_t col = criUtfRtv_GetColumnNo(rtv, name);
    return col < 0 ? 0 : criUtfRtv_GetUint64(rtv, row, col);
}
// An unknown name gives 0, the same as a stored 0; callers that must tell them apart can use
// GetColumnNo.
uint32_t criUtfRtv_GetUint32ByName(const UtfRtv* rtv, uint32_t row, const char* name) {
    int32_t col = criUtfRtv_GetColumnNo(rtv, name);
    return col < 0 ? 0 : criUtfRtv_GetUint32(rtv, row, col);
}
uint16_t criUtfRtv_GetUint16ByName(const UtfRtv* rtv, uint32_t row, const char* name) {
    int32_t col = criUtfRtv_GetColumnNo(rtv, name);
    return col < 0 ? 0 : criUtfRtv_GetUint16(rtv, row, col);
}
const char* criUtfRtv_GetStringByName(const UtfRtv* rtv, uint32_t row, const char* name) {
    int32_t col = criUtfRtv_GetColumnNo(rtv, name);
    return col < 0 ? nullptr : criUtfRtv_GetString(rtv, row, col);
}

// The length tells the failures apart: -1 for an unknown column, 0 for a column of another type or
// without a value. length may be null.
const uint8_t* criUtfRtv_GetDataByName(int32_t* length, const UtfRtv* rtv, uint32_t row,
                                       const char* name) {
    int32_t col = criUtfRtv_GetColumnNo(rtv, name);
    if (col < 0) {
        if (length)
            *length = -1;
        return nullptr;
    }
    CriUtfValue v = criUtfRtv_GetValue(rtv, row, col);
    if (v.type != CRI_UTF_VLDATA) {
        if (length)
            *length = 0;
        return nullptr;
    }
    if (length)
        *length = static_cast<int32_t>(v.v.data.size);
    return v.v.data.ptr;
}

// Takes only per-row string columns. A miss returns -1 through an index but the row count through
// the scan, so callers must compare the result as unsigned with the row count. With duplicates the
// scan returns the lowest row, while the index returns whichever match it probes first: three
// equal rows give row 1, not 0.
int32_t criUtfRtv_FindRowByString(const UtfRtv* rtv, int32_t col, const char* text) {
    const CriUtfColumn* c = column(rtv, col);
    if (!c || !c->perRow || c->type != CRI_UTF_STRING || !text)
        return -1;
    for (const CriUtfIndexSlot& slot : rtv->index) {
        if (slot.column != col || !slot.rows)
            continue;
        uint32_t lower = 0, upper = rtv->numRows;
        while (lower < upper) {
            // upper is at least 1 inside the loop, so the subtraction cannot wrap, and probe stays
            // below upper, so each step shrinks the range.
            const uint32_t probe = (upper + lower - 1) / 2;
            const uint32_t row = slot.rows[probe];
            const char* s = criUtfRtv_GetString(rtv, row, col);
            // Null strings sort first, so they count as smaller than any text.
            const int cmp = s ? std::strcmp(s, text) : -1;
            if (cmp == 0)
                return static_cast<int32_t>(row);
            if (cmp < 0)
                lower = probe + 1;
            else
                upper = probe;
        }
        return -1;
    }
    for (uint32_t row = 0; row < rtv->numRows; ++row) {
        const char* s = criUtfRtv_GetString(rtv, row, col);
        if (s && std::strcmp(s, text) == 0)
            return static_cast<int32_t>(row);
    }
    return static_cast<int32_t>(rtv->numRows);
}

// Scans row by row and accepts only Uint32 columns; even Sint32 gives -1. A value that is absent
// gives the row count.
int32_t criUtfRtv_FindRowByUint32(const UtfRtv* rtv, int32_t col, uint32_t value) {
    const CriUtfColumn* c = column(rtv, col);
    if (!c || !c->perRow || c->type != CRI_UTF_UINT32)
        return -1;
    for (uint32_t row = 0; row < rtv->numRows; ++row)
        if (criUtfRtv_GetUint32(rtv, row, col) == value)
            return static_cast<int32_t>(row);
    return static_cast<int32_t>(rtv->numRows);
}

int32_t criUtfRtv_CreateIndex(UtfRtv* rtv, uint32_t slot, int32_t col) {
    if (!rtv)
        return 0;
    const CriUtfAllocator& a = rtv->allocator;
    if (!a.allocate || !a.free) {
        criFmtReport(kCriFmtErrNg, "E08070301:No Heap");
        return 0;
    }
    if (slot >= kCriUtfNumIndexSlots) {
        criFmtReport(kCriFmtErrNg, "E08012801:Invalid table no");
        return 0;
    }
    CriUtfIndexSlot& s = rtv->index[slot];
    // A filled slot is never replaced; DestroyIndex must free it first.
    if (s.column != -1) {
        criFmtReport(kCriFmtErrNg, "E08012802:Not Empty Index Table");
        return 0;
    }
    if (s.rows) {
        criFmtReport(kCriFmtErrNg, "E08012803:Internal Error");
        return 0;
    }
    if (!column(rtv, col))
        return 0;
    // Four bytes per row plus four for rounding up: 10 rows take 44. An empty table still gets one
    // entry, so rows is non-null and the slot counts as filled.
    const uint64_t bytes = uint64_t{sizeof(uint32_t)} * std::max<uint32_t>(rtv->numRows, 1) + 4;
    void* raw = bytes <= 0xFFFFFFFFu
                    ? a.allocate(a.user, static_cast<uint32_t>(bytes), "UtfRtvIdxTbl", 4, rtv->kind)
                    : nullptr;
    if (!raw) {
        criFmtReport(kCriFmtErrNoMemory, "E06100300");
        return 0;
    }
    uint32_t* rows =
        reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(raw) + 3) & ~uintptr_t{3});
    for (uint32_t i = 0; i < rtv->numRows; ++i)
        rows[i] = i;
    std::stable_sort(rows, rows + rtv->numRows, [rtv, col](uint32_t x, uint32_t y) {
        return compareRows(rtv, col, x, y) < 0;
    });
    // The slot is written only once the sort is done, so every earlier failure leaves it free.
    s.column = col;
    s.rows = rows;
    s.rawRows = raw;
    return 1;
}

void criUtfRtv_DestroyIndex(UtfRtv* rtv, uint32_t slot) {
    if (!rtv)
        return;
    if (slot >= kCriUtfNumIndexSlots) {
        criFmtReport(kCriFmtErrNg, "E08012804:Invalid table no");
        return;
    }
    CriUtfIndexSlot& s = rtv->index[slot];
    if (!s.rows) {
        criFmtReport(kCriFmtErrNg, "E08012805:Internal Error");
        return;
    }
    rtv->allocator.free(rtv->allocator.user, s.rawRows);
    // Column -1 makes the slot usable again, and the null rawRows keeps Destroy from freeing the
    // block a second time.
    s = CriUtfIndexSlot{-1, nullptr, nullptr};
}
