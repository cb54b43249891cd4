// Texture lists, sampler states, user and shadow texture slots.
#pragma once

// The library's default sampler state becomes the device defaults.
void zuInitDefaultSamplerState();
// Both shadow slots: no texture, identity matrix, black, shadow sampler defaults.
void zuResetShadowTextures();
// The six user slots: no texture, identity matrix, device-default sampler state.
void zuResetUserTextures();
