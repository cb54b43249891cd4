/*
 * Turns a chunked model file, in place, into a usable object, texture-list description and
 * motions, and queues the draw requests that build, shade and release the object. Parsing first
 * checks the whole chunk layout and relocation table, then patches the offsets and empties the
 * table, then looks into the chunks. Chunk lookup accepts a file only in that emptied state, so
 * parsing has to come before any lookup. Loading chains the steps: parse, allocate the texture
 * list, request the build, queue the textures. Objects and descriptions found point into the
 * file's own memory, which has to outlive them.
 */
#include "library/morwell/source/library/ky_model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "library/morwell/source/library/ky_arc.h"
#include "library/morwell/source/library/ky_drawreq.h"
#include "library/morwell/source/library/ky_heap.h"
#include "library/zu/zu_motion.h"
#include "library/zu/zu_objbuf.h"
#include "library/zu/zu_object.h"
#include "library/zu/zu_texture.h"

namespace {

// One chunk of a file: its identifier and where its head, data and end lie
// (offsets from the file start).
struct ChunkSpan {
    // Four characters without a terminator, so it is compared through isId and not as a C string.
    char id[4];
    uint64_t head;
    uint64_t data;
    // Also the head of the next chunk. May equal data, in which case the chunk carries no data
    // bytes.
    uint64_t end;
};

// Reads exactly four bytes on both sides, so wanted needs at least four readable characters.
bool isId(const char* id, const char* wanted) { return std::memcmp(id, wanted, 4) == 0; }

// The chunks of a file up to "QEND" or the count, each inside the file.
// Null when they are sound, else the reason.
const char* walkChunks(const uint8_t* file, size_t size, std::vector<ChunkSpan>* chunks) {
    // The caller has already made sure that the file is 4-aligned and large enough for this
    // header.
    const auto* header = reinterpret_cast<const KY_CHUNK_FILE_HEADER*>(file);
    const uint64_t area = header->chunkArea;
    if (area < sizeof(KY_CHUNK_FILE_HEADER) || area > size || area % 4 != 0) {
        return "chunk area outside the file";
    }
    // Offsets are kept in 64 bits so that adding a large chunk size cannot wrap round and pass the
    // bounds checks.
    uint64_t at = area;
    for (uint32_t i = 0; i < header->chunkCount; ++i) {
        if (at + 8 > size) {
            return "chunk head outside the file";
        }
        const auto* chunk = reinterpret_cast<const KY_CHUNK*>(file + at);
        if (isId(chunk->id, "QEND")) {
            break;
        }
        // Chunks lie back to back, so a size off the 4-byte grid would put
        // the next head where its words cannot be read aligned.
        if (chunk->size % 4 != 0) {
            return "chunk size not a multiple of 4";
        }
        // The size counts the bytes after the first eight: a head at 32 with size 56 ends at 96,
        // where the next head is expected.
        const uint64_t end = at + 8 + chunk->size;
        if (chunk->size < 4 || end > size) {
            return "chunk body outside the file";
        }
        // The data offset counts from the chunk area, not from the chunk: with the area at 32, an
        // offset of 16 means file offset 48. Data may start later than the end of the head, but
        // not inside it.
        const uint64_t data = area + chunk->dataOffset;
        if (data < at + sizeof(KY_CHUNK) || data > end || data % 4 != 0) {
            return "chunk data outside its chunk";
        }
        ChunkSpan span;
        std::memcpy(span.id, chunk->id, 4);
        span.head = at;
        span.data = data;
        span.end = end;
        chunks->push_back(span);
        at = end;
    }
    return nullptr;
}

// Checks the relocation table against the file: every word to relocate lies
// in the chunk area (which runs to the end of the file: chunks after "QEND"
// are relocated too, though never read), once, clear of the chunk heads
// walked and of the table itself, and its target lies in the file. Null when
// sound.
const char* checkRelocations(const uint8_t* file, size_t size,
                             const std::vector<ChunkSpan>& chunks) {
    const auto* header = reinterpret_cast<const KY_CHUNK_FILE_HEADER*>(file);
    const uint64_t table = header->relocationTable;
    if (table % 4 != 0 || table + sizeof(KY_RELOCATION_TABLE) > size) {
        return "relocation table outside the file";
    }
    const uint32_t count = reinterpret_cast<const KY_RELOCATION_TABLE*>(file + table)->count;
    // An emptied table is what kyModelRelocate leaves behind, so a file parsed before passes here
    // and its already patched words are not judged as raw offsets.
    if (count == 0) {
        return nullptr;
    }
    const uint64_t tableEnd = table + sizeof(KY_RELOCATION_TABLE) + uint64_t{count} * 4;
    if (tableEnd > size) {
        return "relocation entries outside the file";
    }
    const uint64_t area = header->chunkArea;
    const auto* entries = reinterpret_cast<const uint32_t*>(file + table + 16);
    std::vector<uint64_t> words(entries, entries + count);
    for (uint64_t& w : words) {
        // The low two bits of an entry are dropped, as kyModelRelocate does, and the rest counts
        // from the chunk area: with the area at 32, entry 0x12 names the word at 48.
        w = area + (w & ~uint64_t{3});
    }
    // Sorting brings equal words together for the duplicate test. It comes after the masking
    // because entries 0x10 and 0x12 name the same word, which would otherwise be patched twice.
    std::sort(words.begin(), words.end());
    if (std::adjacent_find(words.begin(), words.end()) != words.end()) {
        return "a word relocated twice";
    }
    for (const uint64_t w : words) {
        if (w + 4 > size) {
            return "relocated word outside the file";
        }
        // Overlap test of two ranges. A patched word inside the table would change the count or
        // the entries while kyModelRelocate is still reading them.
        if (w < tableEnd && table < w + 4) {
            return "relocated word inside the relocation table";
        }
        // The last chunk whose head starts before the word's end: the word
        // must not reach into its head (the chunks lie in head order).
        const auto after =
            std::upper_bound(chunks.begin(), chunks.end(), w + 3,
                             [](uint64_t at, const ChunkSpan& k) { return at < k.head; });
        // Covers everything from the head up to the data start, including a gap between them. The
        // heads have to keep their values because kyModelFindChunk walks them again after the
        // patching.
        if (after != chunks.begin() && w < std::prev(after)->data) {
            return "relocated word in a chunk head";
        }
        uint32_t target;
        // Still the stored offset from the chunk area, since nothing is patched yet. Zero is
        // exempt from the range test.
        std::memcpy(&target, file + w, 4);
        if (target != 0 && area + target >= size) {
            return "relocated target outside the file";
        }
    }
    return nullptr;
}

// Upper-cases the names of a texture-list description, everything bounded
// by its chunk [begin, end).
bool prepareDescription(KY_TEXLIST_DESC* desc, const uint8_t* begin, const uint8_t* end) {
    // Compares the byte count with the room left instead of adding it to the pointer, so a huge
    // count cannot overflow past the end.
    const auto inside = [begin, end](const void* p, uint64_t bytes) {
        const auto* at = static_cast<const uint8_t*>(p);
        return p != nullptr && at >= begin && at <= end && bytes <= static_cast<uint64_t>(end - at);
    };
    if (!inside(desc, sizeof *desc)) {
        return false;
    }
    KY_TXB_ENTRY* entries = desc->entries.get();
    if (desc->count != 0 && (!inside(entries, uint64_t{desc->count} * sizeof(KY_TXB_ENTRY)) ||
                             reinterpret_cast<uintptr_t>(entries) % 4 != 0)) {
        return false;
    }
    for (uint32_t i = 0; i < desc->count; ++i) {
        char* name = entries[i].name.get();
        if (name == nullptr) {
            continue;
        }
        // The name has to start before the chunk's end, and its terminator has to lie inside the
        // chunk too; the loop below relies on that terminator to stop.
        if (!inside(name, 1) ||
            std::memchr(name, 0, end - reinterpret_cast<uint8_t*>(name)) == nullptr) {
            return false;
        }
        for (char* c = name; *c != 0; ++c) {
            if (*c >= 'a' && *c <= 'z') {
                *c = static_cast<char>(*c - 'a' + 'A');
            }
        }
    }
    return true;
}

}  // namespace

// Makes no checks of its own: kyModelParse runs checkRelocations first, and another caller needs
// data that meets the same rules. Emptying the count at the end makes a second call do nothing and
// marks the file as prepared.
void kyModelRelocate(void* chunkArea, void* relocationTable) {
    auto* table = static_cast<KY_RELOCATION_TABLE*>(relocationTable);
    const auto* entries = reinterpret_cast<const uint32_t*>(table + 1);
    auto* area = static_cast<uint8_t*>(chunkArea);
    for (uint32_t i = 0; i < table->count; ++i) {
        reinterpret_cast<Rel32<void>*>(area + (entries[i] & ~3u))->relocate(area);
    }
    table->count = 0;
}

// Returns 0 when the layout or relocation table is refused, with nothing in the file changed.
// Otherwise returns 1, even if the file has no object or its object was refused, so callers have
// to test the outputs for null. Either output pointer may be null.
int kyModelParse(ZUS_OBJECT** object, KY_TEXLIST_DESC** description, void* file, size_t size) {
    if (object != nullptr) {
        *object = nullptr;
    }
    if (description != nullptr) {
        *description = nullptr;
    }
    auto* bytes = static_cast<uint8_t*>(file);
    std::vector<ChunkSpan> chunks;
    const char* reason = nullptr;
    if (bytes == nullptr || size < sizeof(KY_CHUNK_FILE_HEADER) ||
        reinterpret_cast<uintptr_t>(bytes) % 4 != 0) {
        reason = "no header";
    } else {
        reason = walkChunks(bytes, size, &chunks);
        if (reason == nullptr) {
            reason = checkRelocations(bytes, size, chunks);
        }
    }
    if (reason != nullptr) {
        kyArcReportRefused("kyModelParse", "model file", reason);
        return 0;
    }
    const auto* header = reinterpret_cast<const KY_CHUNK_FILE_HEADER*>(bytes);
    // Has to stand between the checks and the loop: the checks read raw offsets, while the chunk
    // contents are read through patched references. The spans stay valid because no head is
    // touched.
    kyModelRelocate(bytes + header->chunkArea, bytes + header->relocationTable);

    // With several object or description chunks the last one decides the output, and a refused
    // last one sets it back to null.
    for (const ChunkSpan& c : chunks) {
        uint8_t* data = bytes + c.data;
        const size_t length = static_cast<size_t>(c.end - c.data);
        if (isId(c.id, "QZOB")) {
            auto* o = reinterpret_cast<ZUS_OBJECT*>(data);
            const bool sound = zuCheckObject(o, data, length) >= 0;
            if (object != nullptr) {
                *object = sound ? o : nullptr;
            }
        } else if (isId(c.id, "QZTL")) {
            auto* d = reinterpret_cast<KY_TEXLIST_DESC*>(data);
            const bool sound = prepareDescription(d, data, bytes + c.end);
            if (!sound) {
                kyArcReportRefused("kyModelParse", "texture list", "outside its chunk");
            }
            if (description != nullptr) {
                *description = sound ? d : nullptr;
            }
        } else if (isId(c.id, "QZMO") || isId(c.id, "QZMA") || isId(c.id, "QZMC")) {
            zuCheckMotion(reinterpret_cast<ZUS_MOTION*>(data), data, length);
        }
    }
    return 1;
}

// Finds the chunk number n, counted from 0, among those with this identifier. The layout is walked
// afresh on each call, and a failure gives null without a message.
void* kyModelFindChunk(void* file, size_t size, const char* id, int n, size_t* dataSize) {
    auto* bytes = static_cast<uint8_t*>(file);
    std::vector<ChunkSpan> chunks;
    if (bytes == nullptr || size < sizeof(KY_CHUNK_FILE_HEADER) || id == nullptr ||
        reinterpret_cast<uintptr_t>(bytes) % 4 != 0 ||
        walkChunks(bytes, size, &chunks) != nullptr) {
        return nullptr;
    }
    // Only a prepared file: its relocation table applied and emptied.
    const auto* header = reinterpret_cast<const KY_CHUNK_FILE_HEADER*>(bytes);
    // A table that still has entries means the references in the data are raw offsets, so no chunk
    // is handed out before kyModelParse has run.
    const uint64_t table = header->relocationTable;
    if (table % 4 != 0 || table + sizeof(KY_RELOCATION_TABLE) > size ||
        reinterpret_cast<const KY_RELOCATION_TABLE*>(bytes + table)->count != 0) {
        return nullptr;
    }
    for (const ChunkSpan& c : chunks) {
        // n drops only on a matching identifier: with n = 1 the first match compares 1 and leaves
        // 0, and the second match is returned.
        if (isId(c.id, id) && n-- == 0) {
            if (dataSize != nullptr) {
                *dataSize = static_cast<size_t>(c.end - c.data);
            }
            return bytes + c.data;
        }
    }
    return nullptr;
}

namespace {

// The texture list of count entries in framework-heap memory.
bool makeTexList(int count, ZUS_TEXLIST** list, void** memory) {
    // A count of 0 takes the same path, so a model without textures still gets a list.
    void* block = kyHeapAlloc(zuCalcTexListSize(count), 0);
    if (block == nullptr) {
        std::fprintf(stderr, "kyModelLoad: no heap room for a texture list of %d\n", count);
        return false;
    }
    zuInitTexList(list, count, block);
    if (memory != nullptr) {
        *memory = block;
    }
    return true;
}

// Shared body of both load functions. Returns -1 on failure, otherwise the number of the last
// request queued, which the caller can wait for to know that the whole model is ready.
int loadModel(ZUS_OBJECT** work, const KY_TEXLIST_DESC* description, bool ownDescription,
              ZUS_TEXLIST** list, void** listMemory, void* file, size_t size, uint32_t optionsA,
              uint32_t optionsB, const char* prefix, void* archive) {
    ZUS_OBJECT* object = nullptr;
    KY_TEXLIST_DESC* fileDescription = nullptr;
    if (kyModelParse(&object, &fileDescription, file, size) == 0) {
        return -1;  // the refusal is reported
    }
    if (object == nullptr) {
        // An object chunk that the object check refused has been reported.
        if (kyModelFindChunk(file, size, "QZOB", 0, nullptr) == nullptr) {
            std::fprintf(stderr, "kyModelLoad: the file holds no model object\n");
        }
        return -1;
    }
    // A flag rather than a null test, so that a caller passing a null description gets a model
    // with no textures instead of the file's own list.
    if (ownDescription) {
        description = fileDescription;
    }
    // A model without a texture list has no textures.
    const int count = description != nullptr ? static_cast<int>(description->count) : 0;
    ZUS_TEXLIST* textures = nullptr;
    if (!makeTexList(count, &textures, listMemory)) {
        return -1;
    }
    // Stored before the build is requested, so the caller holds the list even if that request
    // fails.
    if (list != nullptr) {
        *list = textures;
    }
    const int build = kyModelReqBuild(work, object, optionsA, optionsB);
    // With neither a prefix nor an archive there is no source for textures: the list stays as
    // initialised and the build is the last request.
    if (build < 0 || (prefix == nullptr && archive == nullptr)) {
        return build;
    }
    // Requests run in order: once the last texture is done, so is the build.
    const int last = kyTextureListLoadQueued(textures, description, prefix, archive);
    // If the build is request 7 and the last texture 10, the result is 10; a negative texture
    // result falls back to 7.
    return last >= 0 ? last : build;
}

// Parameters fill the words from the front and the rest stay zero. There is no bounds check, so a
// call may pass at most KY_DRAW_REQ_WORDS of them.
int request(int type, std::initializer_list<uintptr_t> params) {
    uintptr_t words[KY_DRAW_REQ_WORDS] = {};
    size_t i = 0;
    for (uintptr_t p : params) {
        words[i++] = p;
    }
    return kyDrawRequest(type, words);
}

}  // namespace

int kyModelLoad(ZUS_OBJECT** work, ZUS_TEXLIST** list, void** listMemory, void* file, size_t size,
                uint32_t optionsA, uint32_t optionsB, const char* prefix, void* archive) {
    return loadModel(work, nullptr, true, list, listMemory, file, size, optionsA, optionsB, prefix,
                     archive);
}

// The file's own description is still checked and upper-cased by the parse, but the list is sized
// and filled from the caller's, whose names are passed on as they are.
int kyModelLoadWithTexList(ZUS_OBJECT** work, const KY_TEXLIST_DESC* description,
                           ZUS_TEXLIST** list, void** listMemory, void* file, size_t size,
                           uint32_t optionsA, uint32_t optionsB, const char* prefix,
                           void* archive) {
    return loadModel(work, description, false, list, listMemory, file, size, optionsA, optionsB,
                     prefix, archive);
}

int kyModelReqBuild(ZUS_OBJECT** work, ZUS_OBJECT* object, uint32_t optionsA, uint32_t optionsB) {
    if (work != nullptr) {
        *work = nullptr;
    }
    // A size of 0 skips the allocation and ends in the same failure as a full heap.
    const size_t size = zuCalcObjectSize(object, 0);
    auto* block = static_cast<ZUS_OBJECT*>(size != 0 ? kyHeapAlloc(size, 0) : nullptr);
    if (block == nullptr) {
        std::fprintf(stderr, "kyModelReqBuild: no heap room for a draw work of %zu bytes\n", size);
        return -1;
    }
    // The block's address is handed out before the build request is made, so the pointer being set
    // does not mean that the work is built.
    if (work != nullptr) {
        *work = block;
    }
    return request(KY_REQ_BUILD_OBJECT,
                   {reinterpret_cast<uintptr_t>(block), reinterpret_cast<uintptr_t>(object), 0, 0,
                    optionsA, optionsB});
}

// One option pair travels in the request words themselves, with the list word zero;
// kyModelReqShaderList does the reverse, passing a pair count and a list address with the inline
// options zero.
int kyModelReqShaders(ZUS_OBJECT** work, uint32_t optionsA, uint32_t optionsB) {
    return request(KY_REQ_OBJECT_SHADERS,
                   {reinterpret_cast<uintptr_t>(work), 1, optionsA, optionsB, 0});
}

// Only the addresses of work and pairs go into the request words; what they point to is not copied
// here.
int kyModelReqShaderList(ZUS_OBJECT** work, uint32_t pairCount, const uint32_t* pairs) {
    return request(KY_REQ_OBJECT_SHADERS, {reinterpret_cast<uintptr_t>(work), pairCount, 0, 0,
                                           reinterpret_cast<uintptr_t>(pairs)});
}

int kyModelReqRelease(ZUS_OBJECT* work) {
    return request(KY_REQ_RELEASE_OBJECT, {reinterpret_cast<uintptr_t>(work)});
}

// Requests the object's release before the texture list is released, so the list does not go ahead
// of the object that uses it. The result is that of the texture-list release.
int kyModelRelease(ZUS_OBJECT* work, ZUS_TEXLIST* list) {
    kyModelReqRelease(work);
    return kyTextureListRelease(list);
}

// Gives null for a chunk too short to hold a ZUS_MOTION, so the caller can read that structure.
// The identifier is not checked to be a motion one; the caller has to pass the right kind.
ZUS_MOTION* kyModelFindMotion(void* file, size_t size, const char* id, int n) {
    size_t dataSize = 0;
    void* data = kyModelFindChunk(file, size, id, n, &dataSize);
    return data != nullptr && dataSize >= sizeof(ZUS_MOTION) ? static_cast<ZUS_MOTION*>(data)
                                                             : nullptr;
}
