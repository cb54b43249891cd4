// KYB archives: a 32-byte header, 16-byte entries, 32-byte names, then the
// member data, each member aligned from the archive start.
#include <cstdio>

#include "tools/datakit/datakit.h"

namespace {
// Packs members into a KYB archive in one forward pass: the tables' sizes follow from the member
// count, so the data start is known before any member is written. Entries are filled as the data
// is appended, and a unit of 0 turns alignment off.
size_t alignUp(size_t value, size_t unit) {
    return unit ? (value + unit - 1) / unit * unit : value;
}
}  // namespace

DkBytes dkWriteKyb(const std::vector<DkArcMember>& members, const DkArcOptions& options) {
    const size_t count = members.size();
    // Checked before anything is built, even when names are not written; one long name yields an
    // empty result. The limit leaves a zero byte in the 32-byte field.
    for (const DkArcMember& m : members) {
        if (m.name.size() > 31) {
            std::fprintf(stderr, "datakit: member name longer than 31 characters: %s\n",
                         m.name.c_str());
            return {};
        }
    }
    const size_t entryTable = 32;
    const size_t nameTable = entryTable + 16 * count;
    const size_t tablesEnd = options.names ? nameTable + 32 * count : nameTable;
    // Three named members end their tables at 176, so an alignment of 64 starts the data at 192.
    const size_t dataArea = alignUp(tablesEnd, options.align);

    DkBytes out(dataArea, 0);
    dkPutText(out, 0, "#KYB");
    dkPut32(out, 4, 32);
    dkPut32(out, 8, options.unread[0]);
    dkPut32(out, 12, options.unread[1]);
    // Raw values replace only the stored field; the real layout is unchanged.
    dkPut32(out, 16, options.rawCount.value_or(static_cast<uint32_t>(count)));
    dkPut32(out, 20,
            options.rawEntryOffset.value_or(count ? static_cast<uint32_t>(entryTable) : 0));
    dkPut32(out, 24, static_cast<uint32_t>(dataArea));
    dkPut32(out, 28,
            options.rawNameOffset.value_or(options.names && count ? static_cast<uint32_t>(nameTable)
                                                                  : 0));

    size_t offset = dataArea;
    for (size_t i = 0; i < count; ++i) {
        const DkArcMember& m = members[i];
        offset = alignUp(offset, options.align);
        const size_t entry = entryTable + 16 * i;
        dkPut32(out, entry,
                m.rawOffset.value_or(m.data.empty() ? 0 : static_cast<uint32_t>(offset)));
        dkPut32(out, entry + 4, m.rawSize.value_or(static_cast<uint32_t>(m.data.size())));
        dkPut32(out, entry + 8, static_cast<uint32_t>(m.word));
        dkPut16(out, entry + 12, m.half0);
        dkPut16(out, entry + 14, m.half1);
        if (options.names) {
            dkPutText(out, nameTable + 32 * i, m.name);
        }
        // Padding is added only before real data, so empty members add no bytes.
        if (!m.data.empty()) {
            out.resize(offset, 0);
            out.insert(out.end(), m.data.begin(), m.data.end());
            offset += m.data.size();
        }
    }
    return out;
}
