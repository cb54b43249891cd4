// Model files: chunk files holding a model object, its texture-list
// description and motions; their preparation in place and the loading of a
// model through draw-thread requests.
//
// Chunk file: +8 chunk count, +12 chunk area offset, +20 relocation table
// offset. Relocation table: +8 entry count (0 once applied), +16 one word
// per pointer field, its offset in the chunk area (low two bits ignored).
// Chunk: +0 identifier, +4 body size (the next chunk starts 8 + size bytes
// on), +8 the data's offset from the chunk area start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/morwell/source/library/ky_txb.h"

struct ZUS_OBJECT;
struct ZUS_TEXLIST;

struct KY_CHUNK_FILE_HEADER {
    uint32_t unread0;
    uint32_t unread4;
    uint32_t chunkCount;
    uint32_t chunkArea;
    uint32_t unread16;
    uint32_t relocationTable;
};
static_assert(sizeof(KY_CHUNK_FILE_HEADER) == 24);

struct KY_CHUNK {
    char id[4];
    uint32_t size;
    uint32_t dataOffset;
};
static_assert(sizeof(KY_CHUNK) == 12);

struct KY_RELOCATION_TABLE {
    uint32_t unread0;
    uint32_t unread4;
    uint32_t count;
    uint32_t unread12;
    // count entries follow
};
static_assert(sizeof(KY_RELOCATION_TABLE) == 16);

// The texture-list description of a model file: the TXB table layout.
typedef KY_TXB_TABLE KY_TEXLIST_DESC;

// Applies the relocation table to the chunk area and empties it. Unbounded:
// trusts the table, so only for files built in memory; kyModelParse applies
// it to a loaded file once every word has been checked against the file.
void kyModelRelocate(void* chunkArea, void* relocationTable);

// Prepares a model file of `size` bytes in place (relocated once) and finds
// its object and texture-list description (null when absent; a later chunk
// of a kind wins). A file whose header, chunks or relocations leave it is
// refused (0, one message, nothing changed); the object and every motion are
// checked against their chunks. 1 when prepared.
int kyModelParse(ZUS_OBJECT** object, KY_TEXLIST_DESC** description, void* file, size_t size);
// The data of the n-th chunk with this identifier of a prepared file, or
// null (also for a file not prepared); *dataSize (when given) gets the bytes
// from the data to the chunk end.
void* kyModelFindChunk(void* file, size_t size, const char* id, int n, size_t* dataSize);
// The n-th motion of a kind ("QZMO", "QZMA", "QZMC") of a prepared file, or
// null when there is none or its chunk cannot hold one.
struct ZUS_MOTION;
ZUS_MOTION* kyModelFindMotion(void* file, size_t size, const char* id, int n);

// Loads a model: the texture list (its memory to *listMemory, freed by the
// caller after the release), the draw work (its memory is *work), the build
// request and the texture requests. Returns the request index whose
// completion means the model and its textures are ready; -1 when the file
// is refused.
int kyModelLoad(ZUS_OBJECT** work, ZUS_TEXLIST** list, void** listMemory, void* file, size_t size,
                uint32_t optionsA, uint32_t optionsB, const char* prefix, void* archive);
// The same with the textures of a separately given description.
int kyModelLoadWithTexList(ZUS_OBJECT** work, const KY_TEXLIST_DESC* description,
                           ZUS_TEXLIST** list, void** listMemory, void* file, size_t size,
                           uint32_t optionsA, uint32_t optionsB, const char* prefix, void* archive);
// Allocates the draw work of an object and queues its build (type 3).
int kyModelReqBuild(ZUS_OBJECT** work, ZUS_OBJECT* object, uint32_t optionsA, uint32_t optionsB);
// Shader programs of a built object (type 5): one option pair, or a list.
int kyModelReqShaders(ZUS_OBJECT** work, uint32_t optionsA, uint32_t optionsB);
int kyModelReqShaderList(ZUS_OBJECT** work, uint32_t pairCount, const uint32_t* pairs);
// Releases the device buffers of a draw work (type 4).
int kyModelReqRelease(ZUS_OBJECT* work);
// The buffer release, then the texture-list release; returns the latter's
// index. The caller frees the draw work and the list memory once it is done.
int kyModelRelease(ZUS_OBJECT* work, ZUS_TEXLIST* list);
