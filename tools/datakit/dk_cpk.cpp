// CPK archive writer: the header chunk at 0 (padded to 2048 bytes), then the
// TOC, ITOC and GTOC chunks, then the file contents from ContentOffset in id
// order, each start rounded up to Align. Every chunk is a 16-byte head
// (tag, plain flag, little-endian table length) and one @UTF table.
#include <algorithm>
#include <map>

#include "library/cri_formats/cri_cpk_tables.h"
#include "tools/datakit/dk_sound.h"

// Builds a CPK archive in memory. dkCpkWrite sorts the files, serialises the index tables, assigns
// content positions from the tables' sizes, then writes header, chunks and contents in ascending
// offset order. Offsets depend on table sizes and the TOC holds offsets, so it is built once for
// its size and again with real values. Checksums are taken from the plain tables; chunk scrambles
// only its own copy afterwards. dkCpkChecksum is a running multiply-and-add in 32 bits whose zero
// result is replaced by 1 before inversion, so it never returns 0xFFFFFFFF.
uint32_t dkCpkChecksum(int table, const uint8_t* bytes, size_t size) {
    uint32_t v = kCriCpkChecksumStart[table];
    for (size_t i = 0; i < size; ++i)
        v = v * kCriCpkChecksumFactor + bytes[i];
    return ~(v ? v : 1u);
}

// XORs with a key stream that depends only on the byte's position, so a second pass restores the
// data. The key restarts with each call, so every table is scrambled independently of the others.
void dkCpkScramble(uint8_t* bytes, size_t size) {
    uint16_t key = kCriCpkScrambleStart;
    for (size_t i = 0; i < size; ++i) {
        bytes[i] ^= static_cast<uint8_t>(key);
        key = static_cast<uint16_t>(key * kCriCpkScrambleStep);
    }
}

namespace {

// Division rather than masking lets a be any size, not just a power of two: 20 with 16 gives 32,
// and 32 stays 32. An alignment of 0 or 1 returns v and avoids dividing by zero.
uint64_t alignUp(uint64_t v, uint64_t a) { return a > 1 ? (v + a - 1) / a * a : v; }

// Folds ASCII letters only, whatever the locale; other bytes pass unchanged.
int fold(unsigned char c) {
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 'A';
    if (c == '\\')
        return '/';
    return c;
}

// Serves as a sort key only; the TOC stores the names as given. A file without a directory gets no
// leading slash.
std::string foldedPath(const DkCpkFile& f) {
    std::string p = f.dir.empty() ? f.name : f.dir + "/" + f.name;
    for (char& c : p)
        c = static_cast<char>(fold(static_cast<unsigned char>(c)));
    return p;
}

// The tag must have at least four characters, hence the padded "TOC ". The length at bytes 8-11
// leaves out the 16-byte head, and the head itself stays readable because scrambling starts behind
// it.
std::vector<uint8_t> chunk(const char* tag, const std::vector<uint8_t>& table, bool scrambled) {
    std::vector<uint8_t> c(16, 0);
    std::copy(tag, tag + 4, c.begin());
    c[4] = scrambled ? 0 : 0xFF;
    const uint32_t n = static_cast<uint32_t>(table.size());
    for (int i = 0; i < 4; ++i)
        c[8 + i] = static_cast<uint8_t>(n >> (8 * i));
    c.insert(c.end(), table.begin(), table.end());
    if (scrambled)
        dkCpkScramble(c.data() + 16, table.size());
    return c;
}

uint32_t tableChecksum(int which, const std::vector<uint8_t>& table) {
    return dkCpkChecksum(which, table.data(), table.size());
}

std::vector<uint8_t> itocDataTable(const char* name, const std::vector<const DkCpkFile*>& files,
                                   bool high) {
    DkUtfTable t;
    t.name = name;
    const DkUtfType sizeType = high ? DK_UTF_UINT32 : DK_UTF_UINT16;
    t.addColumns({{"ID", DK_UTF_UINT16},
                  {"FileSize", sizeType},
                  {"ExtractSize", sizeType},
                  {"CRC", DK_UTF_UINT32}});
    // An extractSize of 0 is replaced by the stored size here, whereas the TOC writes the 0 as it
    // is.
    for (const DkCpkFile* f : files) {
        const uint32_t size = static_cast<uint32_t>(f->data.size());
        t.addRow({DkUtfValue::u(f->id), DkUtfValue::u(size),
                  DkUtfValue::u(f->extractSize ? f->extractSize : size),
                  DkUtfValue::u(dkCpkChecksum(0, f->data.data(), f->data.size()))});
    }
    return dkUtfWrite(t);
}

}  // namespace

std::vector<uint8_t> dkCpkWrite(std::vector<DkCpkFile> files, const DkCpkOptions& o) {
    const uint32_t align = o.align ? o.align : 1;

    // TOC rows: by folded path when sorted, else as given.
    std::vector<DkCpkFile> tocOrder = files;
    if (o.sorted)
        std::stable_sort(
            tocOrder.begin(), tocOrder.end(),
            [](const DkCpkFile& a, const DkCpkFile& b) { return foldedPath(a) < foldedPath(b); });
    // Contents by id.
    std::vector<const DkCpkFile*> byId;
    // From here on tocOrder must not be resized or reordered: byId and the keys of pos are
    // pointers to its elements. Files with equal ids keep their TOC order, as the sort is stable.
    for (const DkCpkFile& f : tocOrder)
        byId.push_back(&f);
    std::stable_sort(byId.begin(), byId.end(),
                     [](const DkCpkFile* a, const DkCpkFile* b) { return a->id < b->id; });

    // Table chunks, laid out after the header chunk; offsets of contents are
    // known once the chunks are sized, so the TOC is built twice.
    auto buildToc = [&](uint64_t contentOffset, const std::map<const DkCpkFile*, uint64_t>& pos) {
        DkUtfTable t;
        t.name = "CpkTocInfo";
        t.addColumns({{"DirName", DK_UTF_STRING},
                      {"FileName", DK_UTF_STRING},
                      {"FileSize", DK_UTF_UINT32},
                      {"ExtractSize", DK_UTF_UINT32},
                      {"FileOffset", DK_UTF_UINT64},
                      {"ID", DK_UTF_UINT32},
                      {"UserString", DK_UTF_STRING},
                      {"CRC", DK_UTF_UINT32}});
        // FileOffset is relative to this base. From kCriCpkContentOffsetVersion on, the file with
        // the lowest id therefore gets 0; older versions count from a fixed base instead.
        const uint64_t base =
            o.version < kCriCpkContentOffsetVersion ? kCriCpkOldContentBase : contentOffset;
        for (const DkCpkFile& f : tocOrder)
            t.addRow({f.dir.empty() ? DkUtfValue::null() : DkUtfValue::str(f.dir),
                      DkUtfValue::str(f.name), DkUtfValue::u(f.data.size()),
                      DkUtfValue::u(f.extractSize),
                      DkUtfValue::u(pos.count(&f) ? pos.at(&f) - base : 0), DkUtfValue::u(f.id),
                      f.userString.empty() ? DkUtfValue::null() : DkUtfValue::str(f.userString),
                      DkUtfValue::u(dkCpkChecksum(0, f.data.data(), f.data.size()))});
        return dkUtfWrite(t);
    };

    std::vector<uint8_t> itoc;
    if (o.itoc == DK_CPK_ITOC_EID) {
        DkUtfTable t;
        t.name = "CpkExtendId";
        t.addColumns({{"ID", DK_UTF_UINT32}, {"TocIndex", DK_UTF_UINT32}});
        // The pointer difference is the file's TOC row, as the TOC is written in tocOrder's order.
        // With ids 5 and 2 in the TOC the rows here are (2, 1) and (5, 0).
        for (const DkCpkFile* f : byId)
            t.addRow(
                {DkUtfValue::u(f->id), DkUtfValue::u(static_cast<uint64_t>(f - tocOrder.data()))});
        itoc = dkUtfWrite(t);
    } else if (o.itoc == DK_CPK_ITOC_DATA) {
        std::vector<const DkCpkFile*> low, high;
        for (const DkCpkFile* f : byId) {
            // Both sizes must fit the 16-bit columns of the low table: 65535 bytes still goes
            // there, 65536 goes to the high one. Each list keeps the id order of byId.
            const uint32_t extract =
                f->extractSize ? f->extractSize : static_cast<uint32_t>(f->data.size());
            (f->data.size() < 0x10000 && extract < 0x10000 ? low : high).push_back(f);
        }
        DkUtfTable t;
        t.name = "CpkItocInfo";
        t.addColumns({{"FilesL", DK_UTF_UINT32},
                      {"FilesH", DK_UTF_UINT32},
                      {"DataL", DK_UTF_VLDATA},
                      {"DataH", DK_UTF_VLDATA}});
        t.addRow({DkUtfValue::u(low.size()), DkUtfValue::u(high.size()),
                  DkUtfValue::blob(itocDataTable("CpkItocL", low, false)),
                  DkUtfValue::blob(itocDataTable("CpkItocH", high, true))});
        itoc = dkUtfWrite(t);
    }

    std::vector<uint8_t> gtoc;
    if (!o.groups.empty()) {
        DkUtfTable attrs;
        attrs.name = "CpkGtocAttr";
        attrs.addColumns({{"Aname", DK_UTF_STRING}, {"Align", DK_UTF_UINT16}});
        std::map<std::string, uint32_t> attrNo;
        // Groups that share an attribute name share one row, and the first such group's alignment
        // is the one kept.
        for (const DkCpkGroup& g : o.groups) {
            if (attrNo.count(g.attribute))
                continue;
            attrNo[g.attribute] = static_cast<uint32_t>(
                attrs.addRow({DkUtfValue::str(g.attribute), DkUtfValue::u(g.attributeAlign)}));
        }
        DkUtfTable gd;
        gd.name = "CpkGtocGlink";
        gd.addColumns(
            {{"Gname", DK_UTF_STRING}, {"Next", DK_UTF_SINT32}, {"Child", DK_UTF_SINT32}});
        DkUtfTable fd;
        fd.name = "CpkGtocFlink";
        fd.addColumns({{"Attr", DK_UTF_UINT16},
                       {"Next", DK_UTF_SINT32},
                       {"Info", DK_UTF_SINT32},
                       {"Extra", DK_UTF_UINT32}});
        gd.addRow();  // the root: its children start at row 1
        gd.set(0, 0, DkUtfValue::null());
        // A negative link -n names row n of the same table, so -1 leads to the first group; a
        // group's own Child is not negative and names a row of the Flink table.
        gd.set(0, 2, DkUtfValue::s(-1));
        for (size_t i = 0; i < o.groups.size(); ++i) {
            const DkCpkGroup& g = o.groups[i];
            const uint32_t attr = attrNo[g.attribute];
            size_t row = gd.addRow();
            gd.set(row, 0, DkUtfValue::str(g.name));
            gd.set(row, 1,
                   DkUtfValue::s(i + 1 < o.groups.size() ? static_cast<int64_t>(row + 1) : 0));
            size_t head = fd.addRow();
            gd.set(row, 2, DkUtfValue::s(static_cast<int64_t>(head)));
            fd.set(head, 0, DkUtfValue::u(attr));
            // The head row links to its first file in the negative form, while file rows hold the
            // file number itself. A first group of two files uses head row 0 with Info -1 and file
            // rows 1 and 2, whose Next values are 2 and 0; the next group's head is row 3 with
            // Info -4. Next can use 0 as its end mark because no file row is ever row 0.
            fd.set(head, 2, DkUtfValue::s(g.files.empty() ? 0 : -static_cast<int64_t>(head + 1)));
            for (size_t k = 0; k < g.files.size(); ++k) {
                size_t r = fd.addRow();
                fd.set(r, 0, DkUtfValue::u(attr));
                fd.set(r, 1,
                       DkUtfValue::s(k + 1 < g.files.size() ? static_cast<int64_t>(r + 1) : 0));
                fd.set(r, 2, DkUtfValue::s(g.files[k]));
            }
        }
        DkUtfTable t;
        t.name = "CpkGtocInfo";
        t.addColumns(
            {{"Gdata", DK_UTF_VLDATA}, {"Fdata", DK_UTF_VLDATA}, {"AttrData", DK_UTF_VLDATA}});
        t.addRow({DkUtfValue::blob(dkUtfWrite(gd)), DkUtfValue::blob(dkUtfWrite(fd)),
                  DkUtfValue::blob(dkUtfWrite(attrs))});
        gtoc = dkUtfWrite(t);
    }

    // Positions: the TOC's size does not depend on the offsets it holds.
    std::map<const DkCpkFile*, uint64_t> pos;
    // pos is still empty, so this pass writes 0 for every FileOffset; only its size is used.
    std::vector<uint8_t> toc = o.toc ? buildToc(0, pos) : std::vector<uint8_t>{};
    uint64_t at = kCriCpkHeaderBufferSize;
    const uint64_t tocOffset = toc.empty() ? 0 : at;
    // A chunk takes its 16-byte head plus the table, rounded up to 16: a 100-byte table at 2048
    // ends at 2164, so the next chunk starts at 2176. Absent chunks keep offset 0 and take no
    // room.
    if (!toc.empty())
        at = alignUp(at + 16 + toc.size(), 16);
    const uint64_t itocOffset = itoc.empty() ? 0 : at;
    if (!itoc.empty())
        at = alignUp(at + 16 + itoc.size(), 16);
    const uint64_t gtocOffset = gtoc.empty() ? 0 : at;
    if (!gtoc.empty())
        at = alignUp(at + 16 + gtoc.size(), 16);
    const uint64_t contentOffset = alignUp(at, std::max<uint64_t>(align, 16));
    uint64_t p = contentOffset;
    // Each file's slot is its size rounded up to align: sizes 10 and 5 with align 16 start at +0
    // and +16, and p ends at +32. An empty file takes no room and shares its position with the
    // next one.
    for (const DkCpkFile* f : byId) {
        pos[f] = p;
        p += alignUp(f->data.size(), align);
    }
    // Must give a table of the same size as the first pass, since the offsets of everything behind
    // it are already fixed.
    if (o.toc)
        toc = buildToc(contentOffset, pos);

    DkUtfTable h;
    h.name = "CpkHeader";
    auto col64 = [&](const char* n, uint64_t v) {
        h.set(0, h.addColumn(n, DK_UTF_UINT64), DkUtfValue::u(v));
    };
    auto col32 = [&](const char* n, uint32_t v) {
        h.set(0, h.addColumn(n, DK_UTF_UINT32), DkUtfValue::u(v));
    };
    auto col16 = [&](const char* n, uint16_t v) {
        h.set(0, h.addColumn(n, DK_UTF_UINT16), DkUtfValue::u(v));
    };
    // The row has to exist before the col helpers run, as each adds a column and at once sets its
    // value in row 0.
    h.addRow();
    col64("ContentOffset", contentOffset);
    col64("ContentSize", p - contentOffset);
    col64("TocOffset", tocOffset);
    col64("TocSize", toc.empty() ? 0 : 16 + toc.size());
    // The first argument picks the start value by table: 0 for TOC, 1 for ITOC, 2 for GTOC. A 0 is
    // stored when the chunk is absent or o.checksums is off; the per-file CRC columns are filled
    // either way.
    col32("TocCrc", o.checksums && !toc.empty() ? tableChecksum(0, toc) : 0);
    col64("EtocOffset", 0);
    col64("EtocSize", 0);
    col64("ItocOffset", itocOffset);
    col64("ItocSize", itoc.empty() ? 0 : 16 + itoc.size());
    col32("ItocCrc", o.checksums && !itoc.empty() ? tableChecksum(1, itoc) : 0);
    col64("GtocOffset", gtocOffset);
    col64("GtocSize", gtoc.empty() ? 0 : 16 + gtoc.size());
    col32("GtocCrc", o.checksums && !gtoc.empty() ? tableChecksum(2, gtoc) : 0);
    col32("Files", static_cast<uint32_t>(files.size()));
    col16("Version", o.version);
    col16("Revision", o.revision);
    col16("Align", static_cast<uint16_t>(align));
    col16("Sorted", o.sorted ? 1 : 0);
    col16("EID", o.itoc == DK_CPK_ITOC_EID ? 1 : 0);
    // The mode is 0 only when the ITOC carries the file sizes and there is no TOC.
    col32("CpkMode", o.itoc == DK_CPK_ITOC_DATA && !o.toc ? 0 : 1);
    h.set(0, h.addColumn("Tvers", DK_UTF_STRING), DkUtfValue::str("datakit"));
    h.set(0, h.addColumn("Comment", DK_UTF_STRING), DkUtfValue::str(o.comment));
    col32("Codec", 0);
    col32("DpkItoc", 0);

    std::vector<uint8_t> out = chunk("CPK ", dkUtfWrite(h), o.scrambled);
    // The header chunk, including o.comment, has to fit in this buffer, because resize would cut
    // off a longer one.
    out.resize(kCriCpkHeaderBufferSize, 0);
    // Appends at the end after zero-filling up to the offset, so the calls must come in ascending
    // offset order.
    auto place = [&](uint64_t offset, const char* tag, const std::vector<uint8_t>& table) {
        if (table.empty())
            return;
        std::vector<uint8_t> c = chunk(tag, table, o.scrambled);
        if (out.size() < offset)
            out.resize(offset, 0);
        out.insert(out.end(), c.begin(), c.end());
    };
    place(tocOffset, "TOC ", toc);
    place(itocOffset, "ITOC", itoc);
    place(gtocOffset, "GTOC", gtoc);
    // Positions rise in byId order and begin behind the last chunk, so this resize only adds
    // padding and never cuts data.
    for (const DkCpkFile* f : byId) {
        out.resize(pos[f], 0);
        out.insert(out.end(), f->data.begin(), f->data.end());
    }
    return out;
}
