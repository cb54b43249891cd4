// @UTF table writer, from the container's layout: 32-byte header, column
// descriptors, packed rows, string pool (starting "<NULL>", so that offset 0
// is never a real string), data pool. Every number big-endian.
#include <cstring>
#include <map>

#include "tools/datakit/dk_sound.h"

// Builds a table in memory and turns it into one block of bytes. A caller adds columns, then rows
// of DkUtfValue cells, and hands the table to dkUtfWrite, which packs descriptors and rows into
// separate buffers while both feed the same string and data pools. The section offsets are known
// only once both buffers are complete, so the header is written last and the sections are joined
// behind it. Cells are not checked against their column: putValue reads whichever field the
// column's type calls for.
DkUtfValue DkUtfValue::u(uint64_t v) {
    DkUtfValue x;
    x.integer = v;
    return x;
}
// The cast keeps the two's complement bits, and a narrower column writes just the low bytes: -2 in
// a 16-bit column comes out as FF FE.
DkUtfValue DkUtfValue::s(int64_t v) { return u(static_cast<uint64_t>(v)); }
DkUtfValue DkUtfValue::f(double v) {
    DkUtfValue x;
    x.real = v;
    return x;
}
DkUtfValue DkUtfValue::str(std::string v) {
    DkUtfValue x;
    x.text = std::move(v);
    return x;
}
// Only string columns look at the flag: they write offset 0 for it, whereas an empty text gets a
// pool entry of its own.
DkUtfValue DkUtfValue::null() {
    DkUtfValue x;
    x.isNull = true;
    return x;
}
DkUtfValue DkUtfValue::blob(std::vector<uint8_t> v) {
    DkUtfValue x;
    x.data = std::move(v);
    return x;
}

// Existing rows grow by a default cell, so a cell's position in its row equals its column index,
// whatever the column's storage.
int DkUtfTable::addColumn(std::string columnName, DkUtfType type, DkUtfStorage storage) {
    DkUtfColumn c;
    c.name = std::move(columnName);
    c.type = type;
    c.storage = storage;
    columns.push_back(std::move(c));
    for (auto& r : rows)
        r.resize(columns.size());
    return static_cast<int>(columns.size()) - 1;
}

void DkUtfTable::addColumns(std::initializer_list<std::pair<const char*, DkUtfType>> namedTypes) {
    for (const auto& [columnName, type] : namedTypes)
        addColumn(columnName, type);
}

int DkUtfTable::addConstant(std::string columnName, DkUtfType type, DkUtfValue value) {
    int c = addColumn(std::move(columnName), type, DK_UTF_CONSTANT);
    columns[c].constant = std::move(value);
    return c;
}

size_t DkUtfTable::addRow() {
    rows.emplace_back(columns.size());
    return rows.size() - 1;
}

// Values follow the order of all columns, constant ones included. A short list is filled up with
// default cells and surplus values are dropped.
size_t DkUtfTable::addRow(std::vector<DkUtfValue> values) {
    values.resize(columns.size());
    rows.push_back(std::move(values));
    return rows.size() - 1;
}

// at() throws std::out_of_range for a missing row or column; a negative column becomes a huge
// index and throws as well.
void DkUtfTable::set(size_t row, int column, DkUtfValue value) {
    rows.at(row).at(static_cast<size_t>(column)) = std::move(value);
}

namespace {

// Bytes per cell, indexed by the column type. These must match what putValue emits, since rowWidth
// is summed from here while the rows come from there: a string is a 4-byte offset, a blob an
// offset plus a size.
const int kWidth[12] = {1, 1, 2, 2, 4, 4, 8, 8, 4, 8, 4, 8};

struct Out {
    std::vector<uint8_t> b;
    void u8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) {
        u8(v >> 8);
        u8(v);
    }
    void u32(uint32_t v) {
        u16(v >> 16);
        u16(v);
    }
    void u64(uint64_t v) {
        u32(static_cast<uint32_t>(v >> 32));
        u32(static_cast<uint32_t>(v));
    }
    void at32(size_t pos, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[pos + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    }
};

struct Pools {
    std::vector<uint8_t> strings;
    std::map<std::string, uint32_t> offsets;
    std::vector<uint8_t> data;

    // Equal strings share one entry. After "<NULL>" (7 bytes with its terminator) a table named
    // "ABC" lands at offset 7 and the next new string at 11.
    uint32_t string(const std::string& s) {
        auto it = offsets.find(s);
        if (it != offsets.end())
            return it->second;
        uint32_t off = static_cast<uint32_t>(strings.size());
        strings.insert(strings.end(), s.begin(), s.end());
        strings.push_back(0);
        offsets.emplace(s, off);
        return off;
    }
    // Each blob starts on a multiple of 8 within the pool: after one of 5 bytes the next starts at
    // 8. Equal blobs are stored again, not shared.
    uint32_t blob(const std::vector<uint8_t>& d) {
        while (data.size() % 8)
            data.push_back(0);
        uint32_t off = static_cast<uint32_t>(data.size());
        data.insert(data.end(), d.begin(), d.end());
        return off;
    }
};

void putValue(Out& o, Pools& p, DkUtfType type, const DkUtfValue& v) {
    switch (type) {
        case DK_UTF_UINT8:
        case DK_UTF_SINT8: o.u8(static_cast<uint32_t>(v.integer)); break;
        case DK_UTF_UINT16:
        case DK_UTF_SINT16: o.u16(static_cast<uint32_t>(v.integer)); break;
        case DK_UTF_UINT32:
        case DK_UTF_SINT32: o.u32(static_cast<uint32_t>(v.integer)); break;
        case DK_UTF_UINT64:
        case DK_UTF_SINT64: o.u64(v.integer); break;
        case DK_UTF_FLOAT32: {
            float f = static_cast<float>(v.real);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            o.u32(bits);
            break;
        }
        case DK_UTF_FLOAT64: {
            uint64_t bits;
            std::memcpy(&bits, &v.real, 8);
            o.u64(bits);
            break;
        }
        case DK_UTF_STRING: o.u32(v.isNull ? 0 : p.string(v.text)); break;
        case DK_UTF_VLDATA:
            // An empty blob leaves the pool alone, so it adds no alignment padding either.
            if (v.data.empty()) {
                o.u32(0);
                o.u32(0);
            } else {
                o.u32(p.blob(v.data));
                o.u32(static_cast<uint32_t>(v.data.size()));
            }
            break;
    }
}

}  // namespace

std::vector<uint8_t> dkUtfWrite(const DkUtfTable& t) {
    Pools pools;
    pools.string("<NULL>");
    const uint32_t nameOffset = pools.string(t.name);

    // Descriptors.
    Out desc;
    uint32_t rowWidth = 0;
    for (const DkUtfColumn& c : t.columns) {
        uint8_t flags = c.type;
        if (!c.name.empty())
            flags |= 0x10;
        if (c.storage == DK_UTF_CONSTANT || c.storage == DK_UTF_BOTH)
            flags |= 0x20;
        if (c.storage == DK_UTF_PER_ROW || c.storage == DK_UTF_BOTH) {
            flags |= 0x40;
            rowWidth += kWidth[c.type];
        }
        desc.u8(flags);
        if (!c.name.empty())
            desc.u32(pools.string(c.name));
        if (flags & 0x20)
            putValue(desc, pools, c.type, c.constant);
    }

    // Rows.
    Out rows;
    for (const auto& r : t.rows) {
        // Cells of constant columns are skipped here, as their value already stands in the
        // descriptor.
        for (size_t i = 0; i < t.columns.size(); ++i) {
            const DkUtfColumn& c = t.columns[i];
            if (c.storage != DK_UTF_PER_ROW && c.storage != DK_UTF_BOTH)
                continue;
            putValue(rows, pools, c.type, i < r.size() ? r[i] : DkUtfValue{});
        }
    }

    // Offsets count from byte 8, after the magic and size fields, so the 32-byte header
    // contributes 24.
    const uint32_t rowsOffset = 24 + static_cast<uint32_t>(desc.b.size());
    const uint32_t stringsOffset = rowsOffset + static_cast<uint32_t>(rows.b.size());
    uint32_t dataOffset = stringsOffset + static_cast<uint32_t>(pools.strings.size());
    uint32_t pad = 0;
    // The 8 turns the offset into a file position. For dataOffset 83 the position is 91, so pad
    // becomes 5 and the pool starts at byte 96.
    if (!pools.data.empty())
        while ((dataOffset + pad + 8) % 8)
            ++pad;  // data pool on an 8-byte boundary of the file
    dataOffset += pad;

    Out o;
    o.u32(0x40555446);
    o.u32(0);  // size, patched below
    o.u8(0);
    o.u8(1);
    o.u16(rowsOffset);
    o.u32(stringsOffset);
    o.u32(dataOffset);
    o.u32(nameOffset);
    o.u16(static_cast<uint32_t>(t.columns.size()));
    o.u16(rowWidth);
    o.u32(static_cast<uint32_t>(t.rows.size()));
    o.b.insert(o.b.end(), desc.b.begin(), desc.b.end());
    o.b.insert(o.b.end(), rows.b.begin(), rows.b.end());
    o.b.insert(o.b.end(), pools.strings.begin(), pools.strings.end());
    o.b.insert(o.b.end(), pad, 0);
    o.b.insert(o.b.end(), pools.data.begin(), pools.data.end());
    o.at32(4, static_cast<uint32_t>(o.b.size() - 8));
    return o.b;
}
