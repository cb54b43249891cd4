#include "library/zu/zu_texture.h"

// Stands for setting the default sampler state for now: keeps nothing.
void zuInitDefaultSamplerState() {}

// Stands for clearing the shadow texture slots for now: holds none.
void zuResetShadowTextures() {}

// Stands for clearing the user texture slots for now: holds none.
void zuResetUserTextures() {}

// Stands for creating an entry's texture for now: no texture is made.
int zuCreateTexture(ZUS_TEXINFO*, const void*, uint16_t, uint16_t, int32_t, uint32_t, uint32_t,
                    uint32_t) {
    return -1;
}

// Stands for releasing an entry's texture for now: the entry is marked empty.
int zuReleaseTexture(ZUS_TEXINFO* entry) {
    if (entry != nullptr) {
        entry->identifier = -1;
    }
    return 1;
}
