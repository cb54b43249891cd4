// TXB texture bundles, GBIX headers and texture loading.
//
// A TXB bundle names the texture files of a 2D screen or an effect; the
// texture-list chunk of a model file uses the same 20-byte entries. Each
// texture is created on the draw thread by a request; the game thread polls
// the last request of a list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/crt/rel32.h"

struct ZUS_TEXINFO;
struct ZUS_TEXLIST;

// Entry flags.
constexpr uint32_t KY_TXB_NO_CODES = 0x200;  // both codes taken as 0
constexpr uint32_t KY_TXB_WORD1 = 0x400;     // optional word 1 present
constexpr uint32_t KY_TXB_WORD2 = 0x800;     // optional word 2 present

// One texture of a description (TXB bundle or model texture list).
struct KY_TXB_ENTRY {
    uint32_t flags;
    Rel32<char> name;  // zero-terminated, upper case once prepared; or none
    uint16_t minCode;
    uint16_t magCode;
    uint32_t word1;
    uint32_t word2;
};
static_assert(sizeof(KY_TXB_ENTRY) == 20);
static_assert(offsetof(KY_TXB_ENTRY, name) == 4);
static_assert(offsetof(KY_TXB_ENTRY, minCode) == 8);
static_assert(offsetof(KY_TXB_ENTRY, word1) == 12);

// The texture table: a count and the entries. Also the texture-list
// description of a model file.
struct KY_TXB_TABLE {
    uint32_t count;
    Rel32<KY_TXB_ENTRY> entries;
};
static_assert(sizeof(KY_TXB_TABLE) == 8);

// The bundle header: '#' ('!' once prepared), "TXB", the table.
struct KY_TXB_HEADER {
    char magic[4];
    Rel32<KY_TXB_TABLE> table;
};
static_assert(sizeof(KY_TXB_HEADER) == 8);

// The 64-byte header some texture data starts with.
struct KY_GBIX_HEADER {
    char tag[4];  // "GBIX"
    uint8_t unread4[48];
    uint32_t dataSelector;  // little-endian: non-zero texels at +64, zero at +2048
    uint8_t unread56[8];
};
static_assert(sizeof(KY_GBIX_HEADER) == 64);
static_assert(offsetof(KY_GBIX_HEADER, dataSelector) == 52);

constexpr size_t KY_TEXTURE_PATH_MAX = 260;

// The "TXB" member handler: prepares a bundle in place (big-endian words
// swapped, offsets made references, codes mapped, names upper-cased). 1 when
// prepared; 0 for null, a wrong tag or a bundle prepared before. Unbounded:
// trusts the bundle, so only for bundles built in memory or into the program.
int kyTxbRelocate(void* bundle);
// The same bounded by the bundle's size: a table, entry or name outside it
// refuses the bundle (-1, one message, nothing changed). A bundle marked
// prepared is checked as it stands (0 when sound; when refused its mark goes
// back to '#', so look-ups refuse it too).
int kyTxbRelocateInBlock(void* bundle, size_t size);
KY_TXB_TABLE* kyTxbGetTable(void* bundle);
uint32_t kyTxbGetCount(void* bundle);
// Entry n's codes; 0 for none or n out of range.
uint16_t kyTxbGetFilterCode(void* bundle, uint32_t n);
uint16_t kyTxbGetAddressCode(void* bundle, uint32_t n);
// Entry n's name; entry 0's when n is out of range; null when there is none.
const char* kyTxbGetName(void* bundle, uint32_t n);

// The TXB code tables: minification codes 0-14 keep their value and others
// become 0; magnification codes 0-2 keep theirs and others become 0.
uint16_t kyTxbMapMinCode(uint16_t code);
uint16_t kyTxbMapMagCode(uint16_t code);

void kySwap32InPlace(uint32_t* word);

// Where the texels of data begin: after a GBIX header at +64 or +2048 by its
// selector, else at the data. The 64 bytes go to header (zeroed without the
// tag). Null when the data is too small for what its header says.
const uint8_t* kyGbixSkipHeader(uint8_t header[64], const void* data, size_t size);

// Copies the codes and optional words as the source entry's flags select.
void kyTexturePickParams(KY_TXB_ENTRY* dest, const KY_TXB_ENTRY* source);

// Loads one texture: data (an archive member) or, when null, the file at
// prefix + name; queues its creation. The request index, or -1 when nothing
// was queued (the file is missing or the path does not fit).
int kyTextureLoad(ZUS_TEXINFO* record, const KY_TXB_ENTRY* entry, const char* prefix,
                  const void* data, uint32_t size);
// Every texture of a description into the list's records, from the archive
// (by name) or from files. The last request index; 0 when nothing was queued.
int kyTextureListLoad(ZUS_TEXLIST* list, const KY_TXB_TABLE* description, const char* prefix,
                      void* archive);
// The same, with -1 when nothing was queued.
int kyTextureListLoadQueued(ZUS_TEXLIST* list, const KY_TXB_TABLE* description, const char* prefix,
                            void* archive);
// Queues the release of every texture of the list.
int kyTextureListRelease(ZUS_TEXLIST* list);
struct IDirect3DTexture9;
int kyDrawReqReleaseTexture(IDirect3DTexture9* texture);
// Creates a texture from a whole image file; the four words are not used.
int kyTextureReqCreateFromFile(IDirect3DTexture9** out, const void* data, uint32_t size,
                               uint16_t unused0, uint16_t unused1, uint16_t unused2,
                               uint16_t unused3);
