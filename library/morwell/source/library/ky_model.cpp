#include "library/morwell/source/library/ky_model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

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
    char id[4];
    uint64_t head;
    uint64_t data;
    uint64_t end;
};

bool isId(const char* id, const char* wanted) { return std::memcmp(id, wanted, 4) == 0; }

// The chunks of a file up to "QEND" or the count, each inside the file.
// Null when they are sound, else the reason.
const char* walkChunks(const uint8_t* file, size_t size, std::vector<ChunkSpan>* chunks,
                       uint64_t* areaEnd) {
    const auto* header = reinterpret_cast<const KY_CHUNK_FILE_HEADER*>(file);
    const uint64_t area = header->chunkArea;
    if (area < sizeof(KY_CHUNK_FILE_HEADER) || area > size || area % 4 != 0) {
        return "chunk area outside the file";
    }
    uint64_t at = area;
    for (uint32_t i = 0; i < header->chunkCount; ++i) {
        if (at + 8 > size) {
            return "chunk head outside the file";
        }
        const auto* chunk = reinterpret_cast<const KY_CHUNK*>(file + at);
        if (isId(chunk->id, "QEND")) {
            at += 8;
            break;
        }
        const uint64_t end = at + 8 + chunk->size;
        if (chunk->size < 4 || end > size) {
            return "chunk body outside the file";
        }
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
    *areaEnd = at;
    return nullptr;
}

// Checks the relocation table against the chunks: every word to relocate
// lies in a chunk's data, once, and its target in the chunk area; the table
// lies outside the area. Null when sound.
const char* checkRelocations(const uint8_t* file, size_t size, const std::vector<ChunkSpan>& chunks,
                             uint64_t areaEnd) {
    const auto* header = reinterpret_cast<const KY_CHUNK_FILE_HEADER*>(file);
    const uint64_t table = header->relocationTable;
    if (table % 4 != 0 || table + sizeof(KY_RELOCATION_TABLE) > size) {
        return "relocation table outside the file";
    }
    const uint32_t count = reinterpret_cast<const KY_RELOCATION_TABLE*>(file + table)->count;
    if (count == 0) {
        return nullptr;
    }
    const uint64_t tableEnd = table + sizeof(KY_RELOCATION_TABLE) + uint64_t{count} * 4;
    if (tableEnd > size) {
        return "relocation entries outside the file";
    }
    const uint64_t area = header->chunkArea;
    if (table < areaEnd && area < tableEnd) {
        return "relocation table inside the chunk area";
    }
    const auto* entries = reinterpret_cast<const uint32_t*>(file + table + 16);
    std::vector<uint64_t> words(entries, entries + count);
    for (uint64_t& w : words) {
        w = area + (w & ~uint64_t{3});
    }
    std::sort(words.begin(), words.end());
    if (std::adjacent_find(words.begin(), words.end()) != words.end()) {
        return "a word relocated twice";
    }
    size_t c = 0;
    for (const uint64_t w : words) {
        while (c < chunks.size() && chunks[c].end < w + 4) {
            ++c;
        }
        if (c == chunks.size() || w < chunks[c].data) {
            return "relocated word outside the chunk data";
        }
        uint32_t target;
        std::memcpy(&target, file + w, 4);
        if (target != 0 && area + target >= areaEnd) {
            return "relocated target outside the chunk area";
        }
    }
    return nullptr;
}

// Upper-cases the names of a texture-list description, each bounded by its chunk.
bool prepareDescription(KY_TEXLIST_DESC* desc, const uint8_t* chunkEnd) {
    const auto* end = reinterpret_cast<const uint8_t*>(chunkEnd);
    const auto inside = [end](const void* p, uint64_t bytes) {
        const auto* at = static_cast<const uint8_t*>(p);
        return p != nullptr && at <= end && bytes <= static_cast<uint64_t>(end - at);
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

void kyModelRelocate(void* chunkArea, void* relocationTable) {
    auto* table = static_cast<KY_RELOCATION_TABLE*>(relocationTable);
    const auto* entries = reinterpret_cast<const uint32_t*>(table + 1);
    auto* area = static_cast<uint8_t*>(chunkArea);
    for (uint32_t i = 0; i < table->count; ++i) {
        reinterpret_cast<Rel32<void>*>(area + (entries[i] & ~3u))->relocate(area);
    }
    table->count = 0;
}

int kyModelParse(ZUS_OBJECT** object, KY_TEXLIST_DESC** description, void* file, size_t size) {
    if (object != nullptr) {
        *object = nullptr;
    }
    if (description != nullptr) {
        *description = nullptr;
    }
    auto* bytes = static_cast<uint8_t*>(file);
    std::vector<ChunkSpan> chunks;
    uint64_t areaEnd = 0;
    const char* reason = nullptr;
    if (bytes == nullptr || size < sizeof(KY_CHUNK_FILE_HEADER) ||
        reinterpret_cast<uintptr_t>(bytes) % 4 != 0) {
        reason = "no header";
    } else {
        reason = walkChunks(bytes, size, &chunks, &areaEnd);
        if (reason == nullptr) {
            reason = checkRelocations(bytes, size, chunks, areaEnd);
        }
    }
    if (reason != nullptr) {
        std::fprintf(stderr, "kyModelParse: model file refused (%s)\n", reason);
        return 0;
    }
    const auto* header = reinterpret_cast<const KY_CHUNK_FILE_HEADER*>(bytes);
    kyModelRelocate(bytes + header->chunkArea, bytes + header->relocationTable);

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
            const bool sound = prepareDescription(d, bytes + c.end);
            if (!sound) {
                std::fprintf(stderr, "kyModelParse: texture list refused (outside its chunk)\n");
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

void* kyModelFindChunk(void* file, size_t size, const char* id, int n, size_t* dataSize) {
    auto* bytes = static_cast<uint8_t*>(file);
    std::vector<ChunkSpan> chunks;
    uint64_t areaEnd = 0;
    if (bytes == nullptr || size < sizeof(KY_CHUNK_FILE_HEADER) || id == nullptr ||
        walkChunks(bytes, size, &chunks, &areaEnd) != nullptr) {
        return nullptr;
    }
    for (const ChunkSpan& c : chunks) {
        if (isId(c.id, id) && n-- == 0) {
            if (dataSize != nullptr) {
                *dataSize = static_cast<size_t>(c.end - c.data);
            }
            return bytes + c.data;
        }
    }
    return nullptr;
}
