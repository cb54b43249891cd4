/*
 * Turns a TXB bundle from its stored big-endian form into one that is read in place, and turns its
 * entries into texture requests for the draw thread. The first byte of a bundle tells its form:
 * look-ups go through kyTxbGetTable, which answers only after preparation has set it to '!'.
 * Loading a list walks the entries, finds the bytes of each texture in the archive or a file,
 * skips a leading GBIX header and packs the rest into request words. No texture is created or
 * released here; the request functions hand back what kyDrawRequest returns, which callers poll.
 */
#include "library/morwell/source/library/ky_txb.h"

#include <cstdio>
#include <cstring>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_file.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/zu/zu_texture.h"

namespace {

uint16_t swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }

void upperCase(char* name) {
    for (char* c = name; *c != 0; ++c) {
        if (*c >= 'a' && *c <= 'z') {
            *c = static_cast<char>(*c - 'a' + 'A');
        }
    }
}

// The first byte is left out of the comparison, so stored and prepared bundles both pass. Four
// bytes must be readable at the address.
bool tagged(const void* bundle) {
    return bundle != nullptr && std::memcmp(static_cast<const char*>(bundle) + 1, "TXB", 3) == 0;
}

KY_TXB_HEADER* headerOf(void* bundle) { return static_cast<KY_TXB_HEADER*>(bundle); }

// A stored (big-endian) word of the bundle.
uint32_t stored32(const uint8_t* p) {
    // Built byte by byte, so the result does not depend on the host's byte order and p needs no
    // alignment.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The words of a bundle as the check reads them: stored, big-endian with
// references counted from the bundle start; or prepared, in place with
// self-relative references. A reference is given as an offset from the
// bundle start (0: none; one before the start: an offset no bundle holds).
struct BundleWords {
    const uint8_t* b;
    bool prepared;
    // Widened to 64 bits so that the sums and products of the check do not wrap as 32-bit ones
    // would.
    uint64_t count(uint64_t at) const {
        uint32_t v;
        std::memcpy(&v, b + at, 4);
        return prepared ? v : stored32(b + at);
    }
    uint64_t ref(uint64_t at) const {
        return prepared ? rel32Offset(b, b + at, true) : stored32(b + at);
    }
};

// Checks a bundle: the table, the entries and each name with its terminator
// inside the bundle, the table and entries clear of the header and of each
// other. Null when sound, else the reason.
const char* checkBundle(const uint8_t* b, size_t size, bool prepared) {
    // Comes first because the table reference is read from bytes 4 to 7.
    if (size < sizeof(KY_TXB_HEADER)) {
        return "smaller than its header";
    }
    const BundleWords w{b, prepared};
    const uint64_t table = w.ref(4);
    // A bundle without a table is accepted: prepare stops at the same point and kyTxbGetCount then
    // gives 0.
    if (table == 0) {
        return nullptr;
    }
    if (table % 4 != 0 || table < sizeof(KY_TXB_HEADER) || table + sizeof(KY_TXB_TABLE) > size) {
        return "texture table outside the bundle";
    }
    const uint64_t count = w.count(table);
    const uint64_t entries = w.ref(table + 4);
    if (entries == 0) {
        return nullptr;
    }
    // With entries at 16 and a count of 2, end is 16 + 2 * 20 = 56. Even the largest 32-bit count
    // stays far below the 64-bit limit, so a huge count cannot wrap to a small end.
    const uint64_t end = entries + count * sizeof(KY_TXB_ENTRY);
    // The last condition is the overlap test of two ranges: each begins before the other ends. An
    // entry array that ends exactly at the bundle's end is accepted.
    if (entries % 4 != 0 || end > size || entries < sizeof(KY_TXB_HEADER) ||
        (entries < table + sizeof(KY_TXB_TABLE) && table < end)) {
        return "texture entries outside the bundle";
    }
    // Names lie clear of the words that preparation swaps, so that their
    // terminators stay where they were checked.
    const auto clear = [&](uint64_t begin, uint64_t finish) {
        // Ranges exclude their end, so touching is allowed: a name starting at 56 is apart from
        // entries that occupy 16 to 55.
        const auto apart = [&](uint64_t from, uint64_t to) {
            return finish <= from || to <= begin;
        };
        return apart(0, sizeof(KY_TXB_HEADER)) && apart(table, table + sizeof(KY_TXB_TABLE)) &&
               apart(entries, end);
    };
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t name = w.ref(entries + i * sizeof(KY_TXB_ENTRY) + 4);
        if (name == 0) {
            continue;
        }
        // The offset is compared first, since size - name would wrap for a name past the end; the
        // search then stays within the remaining bytes.
        const void* terminator = name < size ? std::memchr(b + name, 0, size - name) : nullptr;
        if (terminator == nullptr) {
            return "texture name outside the bundle";
        }
        // The + 1 counts the terminator as part of the name. Names may overlap one another,
        // because upper-casing the same bytes twice changes nothing more.
        if (!clear(name, static_cast<const uint8_t*>(terminator) - b + 1)) {
            return "texture name over the table or the entries";
        }
    }
    return nullptr;
}

// Expects a bundle still in stored form; a second run would swap the words back. Each reference is
// swapped, then relocated, and only then followed, since relocate needs the offset in host order.
void prepare(void* bundle) {
    KY_TXB_HEADER* h = headerOf(bundle);
    h->magic[0] = '!';
    uint32_t word = h->table.raw();
    kySwap32InPlace(&word);
    h->table.setRaw(word);
    h->table.relocate(bundle);
    KY_TXB_TABLE* table = h->table.get();
    if (table == nullptr) {
        return;
    }
    // Has to be in host order before it bounds the loop below.
    kySwap32InPlace(&table->count);
    word = table->entries.raw();
    kySwap32InPlace(&word);
    table->entries.setRaw(word);
    table->entries.relocate(bundle);
    KY_TXB_ENTRY* entries = table->entries.get();
    for (uint32_t i = 0; entries != nullptr && i < table->count; ++i) {
        KY_TXB_ENTRY& e = entries[i];
        kySwap32InPlace(&e.flags);
        word = e.name.raw();
        kySwap32InPlace(&word);
        e.name.setRaw(word);
        e.name.relocate(bundle);
        // Swapping comes before mapping: a stored 00 02 reads as 512 on a little-endian host and
        // would map to 0, while swapped it is 2 and is kept.
        e.minCode = kyTxbMapMinCode(swap16(e.minCode));
        e.magCode = kyTxbMapMagCode(swap16(e.magCode));
        kySwap32InPlace(&e.word1);
        kySwap32InPlace(&e.word2);
        if (char* name = e.name.get()) {
            upperCase(name);
        }
    }
}

// The shared look-up behind the code and name getters. Null covers a missing or unprepared bundle,
// a table without entries and an index at or past the count.
const KY_TXB_ENTRY* entryOf(void* bundle, uint32_t n) {
    const KY_TXB_TABLE* table = kyTxbGetTable(bundle);
    const KY_TXB_ENTRY* entries = table != nullptr ? table->entries.get() : nullptr;
    if (entries == nullptr || n >= table->count) {
        return nullptr;
    }
    return &entries[n];
}

// Queues one creation. loaded is the heap block holding data, or null when the caller keeps the
// memory; a refusal frees it here, otherwise its address travels with the request. The texels are
// passed by address, not copied, so their memory has to outlast the request.
int queueCreate(ZUS_TEXINFO* record, const KY_TXB_ENTRY* entry, const uint8_t* data, uint32_t size,
                void* loaded) {
    uint8_t header[64];
    const uint8_t* texels = kyGbixSkipHeader(header, data, size);
    if (texels == nullptr) {
        std::fprintf(stderr, "kyTextureLoad: texture %s refused (shorter than its header says)\n",
                     entry->name ? entry->name.get() : "(unnamed)");
        kyHeapFree(loaded);
        return -1;
    }
    // Copied only after the data was accepted, so a refused texture leaves the record as it was.
    std::memcpy(record->header, header, sizeof header);
    KY_TXB_ENTRY params;
    kyTexturePickParams(&params, entry);
    uintptr_t words[KY_DRAW_REQ_WORDS] = {};
    words[0] = reinterpret_cast<uintptr_t>(record);
    words[1] = reinterpret_cast<uintptr_t>(texels);
    // The minification code fills the low half and the magnification code the high half: 2 and 1
    // give 0x00010002.
    words[2] = params.minCode | uint32_t{params.magCode} << 16;
    words[3] = params.word1;
    words[4] = params.word2;
    words[5] = loaded != nullptr ? 1 : 0;
    // The bytes left after the header: 5000 bytes with texels at 2048 leave 2952.
    words[6] = size - static_cast<uint32_t>(texels - data);
    words[7] = reinterpret_cast<uintptr_t>(loaded);
    return kyDrawRequest(KY_REQ_CREATE_TEXTURE, words);
}

}  // namespace

uint16_t kyTxbMapMinCode(uint16_t code) { return code <= 14 ? code : 0; }
uint16_t kyTxbMapMagCode(uint16_t code) { return code <= 2 ? code : 0; }

// Its own inverse: 0x11223344 becomes 0x44332211, and a second call restores it.
void kySwap32InPlace(uint32_t* word) {
    const uint32_t v = *word;
    *word = (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

int kyTxbRelocate(void* bundle) {
    // The tag test also covers null, so it must run before byte 0 is read.
    if (!tagged(bundle) || static_cast<char*>(bundle)[0] == '!') {
        return 0;
    }
    prepare(bundle);
    return 1;
}

int kyTxbRelocateInBlock(void* bundle, size_t size) {
    // The size is compared before the tag, which reads four bytes.
    if (bundle == nullptr || size < 4 || !tagged(bundle)) {
        return 0;
    }
    char* bytes = static_cast<char*>(bundle);
    // checkBundle tests alignment of offsets only; together with an aligned start this makes the
    // table and entries aligned in memory.
    if (reinterpret_cast<uintptr_t>(bundle) % 4 != 0) {
        kyArcReportRefused("kyTxb", "bundle", "not aligned");
        return -1;
    }
    // One that reads as prepared (also a file stored so) is checked as it stands.
    const bool prepared = bytes[0] == '!';
    // The whole check runs before prepare writes anything, so a refused stored bundle keeps its
    // bytes.
    if (const char* reason = checkBundle(static_cast<const uint8_t*>(bundle), size, prepared)) {
        kyArcReportRefused("kyTxb", "bundle", reason);
        if (prepared) {
            bytes[0] = '#';  // look-ups must not trust it
        }
        return -1;
    }
    if (prepared) {
        return 0;
    }
    prepare(bundle);
    return 1;
}

KY_TXB_TABLE* kyTxbGetTable(void* bundle) {
    if (!tagged(bundle) || static_cast<char*>(bundle)[0] != '!') {
        return nullptr;
    }
    return headerOf(bundle)->table.get();
}

uint32_t kyTxbGetCount(void* bundle) {
    const KY_TXB_TABLE* table = kyTxbGetTable(bundle);
    return table != nullptr ? table->count : 0;
}

// Gives the mapped minCode. A result of 0 can be a real code as well as a missing entry.
uint16_t kyTxbGetFilterCode(void* bundle, uint32_t n) {
    const KY_TXB_ENTRY* e = entryOf(bundle, n);
    return e != nullptr ? e->minCode : 0;
}

// Gives the mapped magCode, with the same double meaning of 0.
uint16_t kyTxbGetAddressCode(void* bundle, uint32_t n) {
    const KY_TXB_ENTRY* e = entryOf(bundle, n);
    return e != nullptr ? e->magCode : 0;
}

const char* kyTxbGetName(void* bundle, uint32_t n) {
    const KY_TXB_ENTRY* e = entryOf(bundle, n);
    // The fallback is for a missing entry only: an entry in range that has no name gives null, not
    // the name of entry 0.
    if (e == nullptr) {
        e = entryOf(bundle, 0);
    }
    return e != nullptr ? e->name.get() : nullptr;
}

const uint8_t* kyGbixSkipHeader(uint8_t header[64], const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Cleared before any return, so the caller has 64 defined bytes even when the result is null.
    std::memset(header, 0, 64);
    if (bytes == nullptr) {
        return nullptr;
    }
    // Data shorter than the tag counts as data without a header and is returned from its start.
    if (size < 4 || std::memcmp(bytes, "GBIX", 4) != 0) {
        return bytes;
    }
    if (size < 64) {
        return nullptr;
    }
    std::memcpy(header, bytes, 64);
    uint32_t selector;
    std::memcpy(&selector, bytes + 52, 4);
    // With a zero selector, 1000 bytes give null. Exactly 2048 bytes are accepted and leave no
    // texels, the result pointing just past the data.
    const size_t start = selector != 0 ? 64 : 2048;
    return size >= start ? bytes + start : nullptr;
}

// Flags of 0x600 give both codes 0, word1 copied and word2 0. The name of dest is not written, so
// it must not be read from a fresh copy.
void kyTexturePickParams(KY_TXB_ENTRY* dest, const KY_TXB_ENTRY* source) {
    dest->flags = source->flags;
    const bool codes = !(source->flags & KY_TXB_NO_CODES);
    dest->minCode = codes ? source->minCode : 0;
    dest->magCode = codes ? source->magCode : 0;
    dest->word1 = (source->flags & KY_TXB_WORD1) ? source->word1 : 0;
    dest->word2 = (source->flags & KY_TXB_WORD2) ? source->word2 : 0;
}

int kyTextureLoad(ZUS_TEXINFO* record, const KY_TXB_ENTRY* entry, const char* prefix,
                  const void* data, uint32_t size) {
    if (record == nullptr || entry == nullptr) {
        return -1;
    }
    // Bytes from the caller are used as they are: prefix plays no part, and the null block keeps
    // the request from taking ownership.
    if (data != nullptr) {
        return queueCreate(record, entry, static_cast<const uint8_t*>(data), size, nullptr);
    }
    const char* name = entry->name.get();
    char path[KY_TEXTURE_PATH_MAX];
    const int length = std::snprintf(path, sizeof path, "%s%s", prefix != nullptr ? prefix : "",
                                     name != nullptr ? name : "");
    // snprintf returns the length the full path needs, so a value of 260 or more means it was cut;
    // 259 characters is the longest path that fits.
    if (name == nullptr || length < 0 || static_cast<size_t>(length) >= sizeof path) {
        std::fprintf(stderr, "kyTextureLoad: texture path of %s does not fit; nothing loaded\n",
                     name != nullptr ? name : "(unnamed)");
        return -1;
    }
    void* buffer = nullptr;
    const uint32_t loaded = kyFileLoad(path, &buffer, 0);
    if (loaded == 0 || buffer == nullptr) {
        std::fprintf(stderr, "kyTextureLoad: %s cannot be loaded; texture skipped\n", path);
        kyHeapFree(buffer);
        return -1;
    }
    // The buffer is passed twice, as the data to read and as the block whose ownership moves to
    // queueCreate.
    return queueCreate(record, entry, static_cast<const uint8_t*>(buffer), loaded, buffer);
}

// Since 0 may also be the index of a real request, callers that must tell the two apart use
// kyTextureListLoadQueued.
int kyTextureListLoad(ZUS_TEXLIST* list, const KY_TXB_TABLE* description, const char* prefix,
                      void* archive) {
    const int last = kyTextureListLoadQueued(list, description, prefix, archive);
    return last >= 0 ? last : 0;
}

int kyTextureListLoadQueued(ZUS_TEXLIST* list, const KY_TXB_TABLE* description, const char* prefix,
                            void* archive) {
    ZUS_TEXINFO* records = list != nullptr ? list->entries.get() : nullptr;
    const KY_TXB_ENTRY* entries = description != nullptr ? description->entries.get() : nullptr;
    if (records == nullptr || entries == nullptr) {
        return -1;
    }
    // The smaller count wins, so a description of 10 textures with a list of 8 records loads the
    // first 8.
    const uint32_t count = description->count < static_cast<uint32_t>(list->count)
                               ? description->count
                               : static_cast<uint32_t>(list->count);
    int last = -1;
    for (uint32_t i = 0; i < count; ++i) {
        const KY_TXB_ENTRY* entry = &entries[i];
        int index;
        if (archive != nullptr) {
            KY_ARC_ENTRY* member = nullptr;
            const char* name = entry->name.get();
            void* data = name != nullptr ? kyArcGetByName(archive, name, &member) : nullptr;
            if (data == nullptr || member == nullptr) {
                std::fprintf(stderr, "kyTextureListLoad: %s is not in the archive; skipped\n",
                             name != nullptr ? name : "(unnamed)");
                // The record is left untouched and later entries keep their own positions, so
                // record i still belongs to entry i.
                continue;
            }
            index = kyTextureLoad(&records[i], entry, prefix, data, member->size);
        } else {
            index = kyTextureLoad(&records[i], entry, prefix, nullptr, 0);
        }
        // A failed texture does not disturb the result: indexes 5, 6 and -1 give 6, the last
        // request that was really queued.
        if (index >= 0) {
            last = index;
        }
    }
    return last;
}

// Only the list's address goes into the request, so its memory must stay until the request is
// done.
int kyTextureListRelease(ZUS_TEXLIST* list) {
    uintptr_t words[KY_DRAW_REQ_WORDS] = {};
    words[0] = reinterpret_cast<uintptr_t>(list);
    return kyDrawRequest(KY_REQ_RELEASE_TEXTURES, words);
}

int kyDrawReqReleaseTexture(IDirect3DTexture9* texture) {
    uintptr_t words[KY_DRAW_REQ_WORDS] = {};
    words[0] = reinterpret_cast<uintptr_t>(texture);
    return kyDrawRequest(KY_REQ_RELEASE_ONE, words);
}

// Both out and data are passed by address, so they must stay valid until the request has run.
int kyTextureReqCreateFromFile(IDirect3DTexture9** out, const void* data, uint32_t size, uint16_t,
                               uint16_t, uint16_t, uint16_t) {
    uintptr_t words[KY_DRAW_REQ_WORDS] = {};
    words[0] = reinterpret_cast<uintptr_t>(out);
    words[1] = reinterpret_cast<uintptr_t>(data);
    words[2] = size;
    return kyDrawRequest(KY_REQ_CREATE_TEXTURE_FROM_FILE, words);
}
