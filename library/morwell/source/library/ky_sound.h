// The sound manager over the sound kit.
#pragma once

#include <cstdint>

// The renderer configuration; the kit reports bad values under these names.
struct KY_SOUND_RENDERER_CONFIG {
    float srate;
    int32_t num_samples_output;
    int32_t max_voices;
    int32_t max_voice_channels;
};

// Null selects the default configuration.
void kySoundInit(const KY_SOUND_RENDERER_CONFIG* config);
// The per-frame step.
void kySoundServer();
void kySoundExit();
