// Texture lists, sampler states, user and shadow texture slots, and the
// creation of textures from images in memory.
//
// Models, 2D screens and effects refer to textures by index into the
// current texture list. Draw thread only (creation and binding use the
// device).
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/zu/zu_matrix.h"
#include "platform/crt/rel32.h"
#include "platform/d3d9/d3d9.h"

struct ZUS_DRAW_CONTEXT;

// One texture: the header copy of its file, then the library's fields.
struct ZUS_TEXINFO {
    uint8_t header[64];       // the texture file's header copy (layout code, size, texture)
    int32_t identifier;       // -1 marks an empty entry
    uint32_t callerWords[2];  // kept for the caller
    uint16_t minCode;         // minification code given at creation
    uint16_t magCode;         // magnification code given at creation
    uint32_t minFilter;       // Direct3D sampler values derived from the codes
    uint32_t magFilter;
    uint32_t mipFilter;
    uint32_t maxAnisotropy;
};
static_assert(sizeof(ZUS_TEXINFO) == 96);
static_assert(offsetof(ZUS_TEXINFO, identifier) == 64);
static_assert(offsetof(ZUS_TEXINFO, minCode) == 76);
static_assert(offsetof(ZUS_TEXINFO, minFilter) == 80);

// Fields of the header copy the library reads and writes: the type word
// (u32; 0 an image file, else pixel format and layout, whose layout 0x72
// also forces clamped addressing), width and height (u16), the texture (a
// 32-bit handle of the Direct3D layer) and the mip count (u32, low 4 bits),
// which the texture files keep at byte 36.
constexpr size_t ZU_TEXHEADER_TYPE = 24;
constexpr size_t ZU_TEXHEADER_WIDTH = 28;
constexpr size_t ZU_TEXHEADER_HEIGHT = 30;
constexpr size_t ZU_TEXHEADER_TEXTURE = 32;
constexpr size_t ZU_TEXHEADER_MIPS = 36;

uint32_t zuGetTexInfoType(const ZUS_TEXINFO* entry);
uint32_t zuGetTexInfoWidth(const ZUS_TEXINFO* entry);
uint32_t zuGetTexInfoHeight(const ZUS_TEXINFO* entry);
uint32_t zuGetTexInfoMips(const ZUS_TEXINFO* entry);
// The entry's texture, or null.
IDirect3DTexture9* zuGetTexInfoTexture(const ZUS_TEXINFO* entry);

// A texture list laid out in its owner's buffer: the count, the entries'
// reference, and the entries right behind it.
struct ZUS_TEXLIST {
    int32_t count;
    Rel32<ZUS_TEXINFO> entries;
};
static_assert(sizeof(ZUS_TEXLIST) == 8);

// The thirteen sampler states in Direct3D order.
struct ZUS_SAMPLER_STATE {
    uint32_t addressU, addressV, addressW;
    uint32_t borderColor;
    uint32_t magFilter, minFilter, mipFilter;
    uint32_t mipBias;  // float bits
    uint32_t maxMipLevel;
    uint32_t maxAnisotropy;
    uint32_t srgb;
    uint32_t elementIndex;
    uint32_t dmapOffset;
};
static_assert(sizeof(ZUS_SAMPLER_STATE) == 13 * 4);

constexpr int ZU_USER_TEXTURES = 6;
constexpr int ZU_SHADOW_TEXTURES = 2;
constexpr int ZU_TEXTURE_STAGES = 16;

// ---- lists ----
// Bytes of a list of n entries: the list record and the entries behind it.
size_t zuCalcTexListSize(int n);
// Lays a list of n entries out at the buffer start, all zero, the first
// entry's identifier -1.
void zuInitTexList(ZUS_TEXLIST** list, int n, void* buffer);
// Makes the list current: 1, or -1 for none.
int zuSetTexList(ZUS_TEXLIST* list);
ZUS_TEXLIST* zuGetTexList();
// Entry index of the current list, or null when there is none such.
ZUS_TEXINFO* zuGetTexListEntry(int index);
// Binds entry index of the current list; no texture for an index outside
// the list or without a current list.
void zuSetTexListTexture(int stage, int index);
// Binds the entry (or no texture): 1, or -1 for a stage of 16 or more.
int zuSetTextureEntry(int stage, const ZUS_TEXINFO* entry);
void zuApplyTexFilters(int stage, const ZUS_TEXINFO* entry);
void zuSetTexAddress(int stage, uint32_t u, uint32_t v);
// While set, binding an entry keeps the stage's filters.
void zuLockTexFilters(int on);

// ---- creation ----
// The entry's texture from data of size bytes (an image file for type word
// 0, else the library's texels): 1, or -1 with the entry's texture, width
// and height unchanged.
int zuCreateTexture(ZUS_TEXINFO* entry, const void* data, uint16_t minCode, uint16_t magCode,
                    int32_t identifier, uint32_t callerWord1, uint32_t callerWord2, uint32_t size);
int zuCreateTextureFromMemory(const void* data, uint32_t size, DWORD usage, D3DPOOL pool,
                              IDirect3DTexture9** texture);
int zuCreateTextureDefault(const void* data, uint32_t size, IDirect3DTexture9** texture);
// Releases the entry's texture (once) and empties the entry; 1.
int zuReleaseTexture(ZUS_TEXINFO* entry);

// ---- sampler states ----
void zuInitSamplerState(ZUS_SAMPLER_STATE* state);
void zuInitShadowSamplerState(ZUS_SAMPLER_STATE* state);
// The library's default sampler state becomes the device defaults.
void zuInitDefaultSamplerState();
const ZUS_SAMPLER_STATE* zuGetDefaultSamplerState();
void zuApplySamplerState(int stage, const ZUS_SAMPLER_STATE* state);

// ---- user and shadow slots ----
// The six user slots: no texture, identity matrix, device-default sampler state.
void zuResetUserTextures();
// Copies the three into slot 0-5; another slot is left alone.
void zuSetUserTexture(int slot, IDirect3DBaseTexture9* texture, const ZUS_MATRIX* matrix,
                      const ZUS_SAMPLER_STATE* state);
// Both shadow slots: no texture, identity matrix, black, shadow sampler defaults.
void zuResetShadowTextures();
// The slot's matrix becomes the stage's texture matrix, its sampler state is
// applied and its texture set.
void zuApplyUserTexture(int stage, ZUS_DRAW_CONTEXT* context, int slot);
void zuApplyShadowTexture(int stage, ZUS_DRAW_CONTEXT* context, int slot);

// The colour of a shadow slot (three floats), or null for another slot.
const float* zuGetShadowTextureColor(int slot);
