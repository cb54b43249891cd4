// Texture lists, sampler states, user and shadow texture slots.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/crt/rel32.h"

// The library's default sampler state becomes the device defaults.
void zuInitDefaultSamplerState();
// Both shadow slots: no texture, identity matrix, black, shadow sampler defaults.
void zuResetShadowTextures();
// The six user slots: no texture, identity matrix, device-default sampler state.
void zuResetUserTextures();

// Texture lists: entries holding a device texture and its filter settings.
struct ZUS_TEXINFO {
    uint8_t header[64];       // the texture file's header copy (layout code, size, texture)
    int32_t identifier;       // -1 marks an empty entry
    uint32_t callerWords[2];  // kept for the caller
    uint16_t minCode;         // minification code given at creation
    uint16_t magCode;         // magnification code given at creation
    uint32_t minFilter;
    uint32_t magFilter;
    uint32_t mipFilter;
    uint32_t maxAnisotropy;
};

static_assert(sizeof(ZUS_TEXINFO) == 96);
static_assert(offsetof(ZUS_TEXINFO, identifier) == 64);
static_assert(offsetof(ZUS_TEXINFO, minCode) == 76);
static_assert(offsetof(ZUS_TEXINFO, minFilter) == 80);

// A texture list laid out in its owner's buffer: the count, the entries'
// reference, and the entries right behind (zuCalcTexListSize).
struct ZUS_TEXLIST {
    int32_t count;
    Rel32<ZUS_TEXINFO> entries;
};
static_assert(sizeof(ZUS_TEXLIST) == 8);

// 1, or -1 when the texture could not be made.
int zuCreateTexture(ZUS_TEXINFO* entry, const void* data, uint16_t minCode, uint16_t magCode,
                    int32_t identifier, uint32_t callerWord1, uint32_t callerWord2, uint32_t size);
int zuReleaseTexture(ZUS_TEXINFO* entry);
