#include "library/morwell/source/library/ky_sound.h"

// Stands for bringing the sound layer up for now: no sound is played.
void kySoundInit(const KY_SOUND_RENDERER_CONFIG*) {}
// Stands for the sound kit's per-frame step for now.
void kySoundServer() {}
// Stands for the sound layer's teardown for now.
void kySoundExit() {}
