// KYB archives: relocation in place, member preparation through the kind
// registry, and look-ups by index, name and extension.
#include "library/morwell/source/library/ky_arc.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "library/morwell/source/library/ky_effect.h"
#include "library/morwell/source/library/ky_txb.h"
#include "library/zu/zu_check_name.h"

namespace {

KY_ARC_TYPE gArcTypes[KY_ARC_TYPE_MAX] = {
    {kyArcSetup, "KYB", kyArcSetupInBlock, false},
    {kyEffectDataRelocate, "KYE", kyEffectDataRelocateInBlock, false},
    {kyTxbRelocate, "TXB", kyTxbRelocateInBlock, false},
};
int gArcTypeCount = 3;

// Nested archives deeper than this are left unprepared (a guard against
// corrupt data that nests headers inside one another).
constexpr int kMaxNesting = 32;
thread_local int gNesting = 0;

// What the refusal lines of this thread name: the file being prepared and
// the member of it (-1: the file itself).
thread_local const char* gReportFile = nullptr;
thread_local int32_t gReportMember = -1;

constexpr char kRefusedTag[] = "kyb";

KY_ARC_HEADER* header(void* archive) { return static_cast<KY_ARC_HEADER*>(archive); }

// The relocated mark ('!') and the refused tag ("kyb") count only with a
// proof beside them, in the two header words the archive code never reads:
// a value drawn from a key this process made at start and the archive's
// address. A file cannot hold it, so an archive read from disk that claims
// either state is never taken for one this process prepared.
constexpr size_t kProofAt = offsetof(KY_ARC_HEADER, unread);
constexpr size_t kProofEnd = kProofAt + sizeof(uint64_t);

uint64_t mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

uint64_t processKey() {
    static const uint64_t key = [] {
        static const char anchor = 0;
        const char local = 0;
        uint64_t seed =
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        seed = mix(seed ^ reinterpret_cast<uintptr_t>(&anchor));
        seed = mix(seed ^ reinterpret_cast<uintptr_t>(&local));
        seed = mix(seed ^ static_cast<uint64_t>(
                              std::chrono::system_clock::now().time_since_epoch().count()));
        return seed;
    }();
    return key;
}

uint64_t proofOf(const void* archive) {
    return mix(processKey() ^ reinterpret_cast<uintptr_t>(archive));
}

void writeProof(void* archive) {
    const uint64_t proof = proofOf(archive);
    std::memcpy(static_cast<char*>(archive) + kProofAt, &proof, sizeof proof);
}

// The archive holds at least kProofEnd bytes.
bool hasProof(const void* archive) {
    uint64_t stored = 0;
    std::memcpy(&stored, static_cast<const char*>(archive) + kProofAt, sizeof stored);
    return stored == proofOf(archive);
}

bool tagged(const void* archive, const char* tag) {
    return std::memcmp(static_cast<const char*>(archive) + 1, tag, 3) == 0;
}

// Relocated by this process (look-ups trust only these).
bool isRelocated(const void* archive) {
    return archive != nullptr && static_cast<const char*>(archive)[0] == '!' &&
           tagged(archive, "KYB") && hasProof(archive);
}

// Refused by this process before (and reported then).
bool isRefused(const void* archive, size_t size) {
    return archive != nullptr && size >= kProofEnd && tagged(archive, kRefusedTag) &&
           hasProof(archive);
}

// Length of a stored name within its 32 bytes.
size_t nameLength(const KY_ARC_NAME& name) {
    const void* end = std::memchr(name.text, 0, sizeof name.text);
    return end ? static_cast<size_t>(static_cast<const char*>(end) - name.text) : sizeof name.text;
}

bool textEquals(const char* text, size_t length, const char* wanted) {
    return std::strlen(wanted) == length && std::memcmp(text, wanted, length) == 0;
}

KY_ARC_TYPE* findType(const char* tag) {
    for (int i = 0; i < gArcTypeCount; ++i) {
        if (std::memcmp(gArcTypes[i].tag, tag, 3) == 0) {
            return &gArcTypes[i];
        }
    }
    return nullptr;
}

void relocateTrusted(KY_ARC_HEADER* arc) {
    arc->magic[0] = '!';
    writeProof(arc);
    arc->entries.relocate(arc);
    arc->names.relocate(arc);
    if (KY_ARC_ENTRY* entries = arc->entries.get()) {
        for (uint32_t i = 0; i < arc->count; ++i) {
            entries[i].data.relocate(arc);
        }
    }
    if (KY_ARC_NAME* names = arc->names.get()) {
        for (uint32_t i = 0; i < arc->count; ++i) {
            for (char& c : names[i].text) {
                if (c >= 'a' && c <= 'z') {
                    c = static_cast<char>(c - 'a' + 'A');
                }
            }
        }
    }
}

struct Span {
    uint64_t begin;
    uint64_t end;
};

bool overlaps(const Span& a, const Span& b) { return a.begin < b.end && b.begin < a.end; }

// Checks an archive against its block: a stored one before anything is
// written, a relocated one before it is trusted. Returns null when it is
// sound, else the reason.
const char* checkBlock(const KY_ARC_HEADER* arc, size_t size, bool relocated) {
    if (size < sizeof(KY_ARC_HEADER)) {
        return "block smaller than the header";
    }
    if (reinterpret_cast<uintptr_t>(arc) % alignof(KY_ARC_HEADER) != 0) {
        return "archive not aligned";
    }
    const uint64_t count = arc->count;
    const Span head{0, sizeof(KY_ARC_HEADER)};
    const uint64_t entriesAt = rel32Offset(arc, &arc->entries, relocated);
    const uint64_t namesAt = rel32Offset(arc, &arc->names, relocated);
    const Span entries{entriesAt, entriesAt + count * sizeof(KY_ARC_ENTRY)};
    const Span names{namesAt, namesAt + count * sizeof(KY_ARC_NAME)};
    const bool hasEntries = entries.begin != 0;
    const bool hasNames = names.begin != 0;
    if (hasEntries) {
        if (entries.end > size) {
            return "entry table outside the block";
        }
        if (entries.begin % alignof(KY_ARC_ENTRY) != 0) {
            return "entry table not aligned";
        }
        if (count != 0 && overlaps(entries, head)) {
            return "entry table overlaps the header";
        }
    }
    if (hasNames) {
        if (names.end > size) {
            return "name table outside the block";
        }
        if (count != 0 && (overlaps(names, head) || (hasEntries && overlaps(names, entries)))) {
            return "name table overlaps the header or the entries";
        }
    }
    if (!hasEntries) {
        return nullptr;
    }
    // Members must lie in the block, clear of the header and the tables, and
    // clear of one another (entries sharing one start are one member), so that
    // preparing one member never rewrites another or a relocated field.
    const KY_ARC_ENTRY* table =
        reinterpret_cast<const KY_ARC_ENTRY*>(reinterpret_cast<const char*>(arc) + entries.begin);
    std::vector<Span> members;
    members.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t offset = rel32Offset(arc, &table[i].data, relocated);
        if (offset == 0) {
            continue;
        }
        const Span span{offset, offset + table[i].size};
        if (span.end > size) {
            return "member outside the block";
        }
        const Span touched{offset, std::max(span.end, offset + 1)};
        if (overlaps(touched, head) || overlaps(touched, entries) ||
            (hasNames && overlaps(touched, names))) {
            return "member overlaps the header or a table";
        }
        // Only members that can hold a tag are ever written (prepared).
        if (table[i].size >= 4) {
            members.push_back(span);
        }
    }
    std::sort(members.begin(), members.end(), [](const Span& a, const Span& b) {
        return a.begin < b.begin || (a.begin == b.begin && a.end > b.end);
    });
    uint64_t reach = 0;
    uint64_t lastBegin = UINT64_MAX;
    for (const Span& m : members) {
        if (m.begin != lastBegin && m.begin < reach) {
            return "members overlap";
        }
        if (m.begin != lastBegin) {
            lastBegin = m.begin;
            reach = m.end;
        }
    }
    return nullptr;
}

int resolve(void* data, size_t size, bool bounded) {
    // A bounded member must hold its tag before a byte of it is read.
    if (data == nullptr || (bounded && size < 4)) {
        return 0;
    }
    char* bytes = static_cast<char*>(data);
    if (bytes[0] == '!') {
        // From a file, a member that reads as prepared (a nested archive, an
        // animation) is checked as it stands by its kind's sized handler, not trusted.
        if (bounded) {
            KY_ARC_TYPE* type = findType(bytes + 1);
            if (type != nullptr && type->sizedHandler != nullptr) {
                type->sizedHandler(data, size);
            }
        }
        return 0;
    }
    if (gArcTypeCount == 0) {
        return 0;
    }
    KY_ARC_TYPE* type = findType(bytes + 1);
    if (type == nullptr) {
        return 0;
    }
    if (!bounded) {
        type->handler(data);
    } else if (type->sizedHandler == nullptr) {
        if (!type->reported) {
            type->reported = true;
            std::fprintf(stderr,
                         "kyArc: members of kind %.3s cannot be prepared from a file (no sized "
                         "handler); left as stored\n",
                         type->tag);
        }
        return 0;
    } else if (type->sizedHandler(data, size) < 0) {
        // Refused: it stays as stored, so look-ups on a nested archive find nothing.
        return 0;
    }
    bytes[0] = '!';
    return 1;
}

// The tables a look-up by text walks. Clears *entry first; false (nothing to
// search) when the archive is not relocated, the text is missing or a table is.
bool namedTables(void* archive, const char* text, KY_ARC_ENTRY** entry, KY_ARC_HEADER** arc,
                 KY_ARC_ENTRY** entries, const KY_ARC_NAME** names) {
    if (entry != nullptr) {
        *entry = nullptr;
    }
    if (!isRelocated(archive) || text == nullptr) {
        return false;
    }
    *arc = header(archive);
    *entries = (*arc)->entries.get();
    *names = (*arc)->names.get();
    return *entries != nullptr && *names != nullptr;
}

}  // namespace

int kyArcRelocate(void* archive) {
    if (archive == nullptr || static_cast<const char*>(archive)[0] == '!') {
        return 0;
    }
    relocateTrusted(header(archive));
    return 1;
}

int kyArcRelocateInBlock(void* archive, size_t size) {
    if (archive == nullptr || size == 0) {
        return -1;
    }
    if (isRefused(archive, size)) {
        return -1;  // reported when it was refused
    }
    if (size >= 4 && tagged(archive, kRefusedTag)) {
        // Refused in another process (or forged): its tables were never checked.
        return kyArcRefuse(archive, size, "marked refused in the file");
    }
    if (size < 4 || !tagged(archive, "KYB")) {
        return kyArcRefuse(archive, size, "not tagged KYB");
    }
    if (size < sizeof(KY_ARC_HEADER)) {
        return kyArcRefuse(archive, size, "block smaller than the header");
    }
    const bool relocated = static_cast<const char*>(archive)[0] == '!';
    if (relocated && !hasProof(archive)) {
        // Relocation leaves addresses only this process can read.
        return kyArcRefuse(archive, size, "marked relocated in the file");
    }
    if (const char* reason = checkBlock(header(archive), size, relocated)) {
        return kyArcRefuse(archive, size, reason);
    }
    if (relocated) {
        return 0;
    }
    relocateTrusted(header(archive));
    return 1;
}

int kyArcRelocateInBlock(void* archive, size_t size, const char* name) {
    KY_ARC_REPORT_NAME report(name);
    return kyArcRelocateInBlock(archive, size);
}

int kyArcSetup(void* archive) {
    if (kyArcRelocate(archive) == 0) {
        return 0;
    }
    KY_ARC_HEADER* arc = header(archive);
    if (KY_ARC_ENTRY* entries = arc->entries.get()) {
        for (uint32_t i = 0; i < arc->count; ++i) {
            resolve(entries[i].data.get(), entries[i].size, false);
        }
    }
    return 1;
}

int kyArcSetupInBlock(void* archive, size_t size) {
    if (gNesting >= kMaxNesting) {
        if (archive == nullptr || size == 0 || isRefused(archive, size)) {
            return -1;
        }
        return kyArcRefuse(archive, size, "nested too deep");
    }
    const int relocated = kyArcRelocateInBlock(archive, size);
    if (relocated < 0) {
        return relocated;
    }
    ++gNesting;
    KY_ARC_HEADER* arc = header(archive);
    if (KY_ARC_ENTRY* entries = arc->entries.get()) {
        // Entries may share one member; it is handled once, so that shared
        // nested archives are not checked again for every entry at every level.
        std::unordered_set<const void*> handled;
        for (uint32_t i = 0; i < arc->count; ++i) {
            // A member too small to hold a tag cannot be a preparable kind.
            char* data = static_cast<char*>(entries[i].data.get());
            if (data == nullptr || entries[i].size < 4 || !handled.insert(data).second) {
                continue;
            }
            // A second set-up prepares nothing, but checks nested archives again.
            if (relocated == 1 || data[0] == '!') {
                // Lines name the member of the outermost archive that holds the fault.
                KY_ARC_REPORT_NAME report(
                    gReportFile, gReportMember >= 0 ? gReportMember : static_cast<int32_t>(i));
                resolve(data, entries[i].size, true);
            }
        }
    }
    --gNesting;
    return relocated;
}

int kyArcSetupInBlock(void* archive, size_t size, const char* name) {
    KY_ARC_REPORT_NAME report(name);
    return kyArcSetupInBlock(archive, size);
}

int kyArcResolveMember(void* data) { return resolve(data, 0, false); }

int kyArcResolveMemberInBlock(void* data, size_t size) { return resolve(data, size, true); }

int kyArcResolveMemberInBlock(void* data, size_t size, const char* name) {
    KY_ARC_REPORT_NAME report(name);
    return resolve(data, size, true);
}

int kyArcIsRefused(const void* data, size_t size) { return isRefused(data, size) ? 1 : 0; }

int kyArcIsRelocated(const void* archive) { return isRelocated(archive) ? 1 : 0; }

int kyArcRefuse(void* archive, size_t size, const char* reason) {
    kyArcReportRefused("kyArc", "archive", reason);
    // It can no longer be taken for an archive: nothing checks it again
    // (a block too small for the proof is checked, and named, again).
    if (archive != nullptr && size >= 4) {
        char* bytes = static_cast<char*>(archive);
        bytes[0] = '#';
        std::memcpy(bytes + 1, kRefusedTag, 3);
        if (size >= kProofEnd) {
            writeProof(archive);
        }
    }
    return -1;
}

KY_ARC_REPORT_NAME::KY_ARC_REPORT_NAME(const char* file, int32_t member)
    : savedFile(gReportFile), savedMember(gReportMember), savedCheckName(nullptr), checkName{} {
    gReportFile = file;
    gReportMember = file != nullptr ? member : -1;
    if (file == nullptr) {
        savedCheckName = zuSetCheckName(nullptr);
    } else {
        if (gReportMember < 0) {
            std::snprintf(checkName, sizeof checkName, "%s", file);
        } else {
            std::snprintf(checkName, sizeof checkName, "%s, member %d", file, gReportMember);
        }
        savedCheckName = zuSetCheckName(checkName);
    }
}

KY_ARC_REPORT_NAME::~KY_ARC_REPORT_NAME() {
    gReportFile = savedFile;
    gReportMember = savedMember;
    zuSetCheckName(savedCheckName);
}

void kyArcReportRefused(const char* module, const char* what, const char* reason) {
    if (gReportFile == nullptr) {
        std::fprintf(stderr, "%s: %s refused (%s)\n", module, what, reason);
    } else if (gReportMember < 0) {
        std::fprintf(stderr, "%s: %s: %s refused (%s)\n", module, gReportFile, what, reason);
    } else {
        std::fprintf(stderr, "%s: %s, member %d: %s refused (%s)\n", module, gReportFile,
                     gReportMember, what, reason);
    }
}

int kyArcRegisterType(const char* tag, KY_ARC_HANDLER handler, KY_ARC_SIZED_HANDLER sizedHandler) {
    if (gArcTypeCount >= KY_ARC_TYPE_MAX) {
        return -1;
    }
    if (findType(tag) != nullptr) {
        return 0;
    }
    KY_ARC_TYPE& row = gArcTypes[gArcTypeCount++];
    row.handler = handler;
    std::memcpy(row.tag, tag, 3);
    row.tag[3] = 0;
    row.sizedHandler = sizedHandler;
    row.reported = false;
    return 1;
}

void* kyArcGetByIndex(void* archive, int index, KY_ARC_ENTRY** entry) {
    if (entry != nullptr) {
        *entry = nullptr;
    }
    if (!isRelocated(archive) || index < 0) {
        return nullptr;
    }
    KY_ARC_HEADER* arc = header(archive);
    KY_ARC_ENTRY* entries = arc->entries.get();
    if (entries == nullptr || static_cast<uint32_t>(index) >= arc->count) {
        return nullptr;
    }
    if (entry != nullptr) {
        *entry = &entries[index];
    }
    return entries[index].data.get();
}

void* kyArcGetByName(void* archive, const char* name, KY_ARC_ENTRY** entry) {
    KY_ARC_HEADER* arc = nullptr;
    KY_ARC_ENTRY* entries = nullptr;
    const KY_ARC_NAME* names = nullptr;
    if (!namedTables(archive, name, entry, &arc, &entries, &names)) {
        return nullptr;
    }
    for (uint32_t i = 0; i < arc->count; ++i) {
        const char* text = names[i].text;
        size_t length = nameLength(names[i]);
        // The part after the last backslash.
        for (size_t k = length; k > 0; --k) {
            if (text[k - 1] == '\\') {
                text += k;
                length -= k;
                break;
            }
        }
        if (textEquals(text, length, name)) {
            if (entry != nullptr) {
                *entry = &entries[i];
            }
            return entries[i].data.get();
        }
    }
    return nullptr;
}

void* kyArcFindByExtension(void* archive, const char* extension, const void* previous,
                           KY_ARC_ENTRY** entry) {
    KY_ARC_HEADER* arc = nullptr;
    KY_ARC_ENTRY* entries = nullptr;
    const KY_ARC_NAME* names = nullptr;
    if (!namedTables(archive, extension, entry, &arc, &entries, &names)) {
        return nullptr;
    }
    uint32_t first = 0;
    if (previous != nullptr) {
        while (first < arc->count && entries[first].data.get() != previous) {
            ++first;
        }
        if (first == arc->count) {
            return nullptr;
        }
        ++first;
    }
    for (uint32_t i = first; i < arc->count; ++i) {
        const char* text = names[i].text;
        const size_t length = nameLength(names[i]);
        // What follows the last '.'; empty after a backslash; the whole name
        // when it has neither.
        const char* ext = text;
        size_t extLength = length;
        for (size_t k = length; k > 0; --k) {
            if (text[k - 1] == '.') {
                ext = text + k;
                extLength = length - k;
                break;
            }
            if (text[k - 1] == '\\') {
                ext = text + k;
                extLength = 0;
                break;
            }
        }
        if (textEquals(ext, extLength, extension)) {
            if (entry != nullptr) {
                *entry = &entries[i];
            }
            return entries[i].data.get();
        }
    }
    return nullptr;
}

int kyAsgRelocate(void* data) {
    char* bytes = static_cast<char*>(data);
    if (bytes == nullptr || std::memcmp(bytes + 1, "ASG", 3) != 0 || bytes[0] == '!') {
        return 0;
    }
    bytes[0] = '!';
    return 1;
}

int kyAsgRelocateInBlock(void* data, size_t size) {
    return data != nullptr && size >= 4 ? kyAsgRelocate(data) : -1;
}
