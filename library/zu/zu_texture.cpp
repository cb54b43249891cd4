#include "library/zu/zu_texture.h"

// Stands for setting the default sampler state for now: keeps nothing.
void zuInitDefaultSamplerState() {}

// Stands for clearing the shadow texture slots for now: holds none.
void zuResetShadowTextures() {}

// Stands for clearing the user texture slots for now: holds none.
void zuResetUserTextures() {}
