#include "library/zu/zu_shader.h"

// Stands for the cache's storage size for now: a key and a program record of
// at most 128 bytes per program.
size_t zuCalcShaderCacheSize(int capacity) {
    return capacity > 0 ? static_cast<size_t>(capacity) * (16 + 128) : 0;
}
// Stands for the cache set-up for now: no programs are requested.
int zuInitShaderCache(const ZUS_SHADER_SETTINGS*, void*, int) { return 0; }
// Stands for releasing the compiled programs for now: there are none.
void zuReleaseShaderPrograms() {}
// Stands for dropping the pending requests for now: there are none.
int zuResetShaderRequests() { return 0; }

// Stands for requesting a model's shader programs for now: nothing is requested.
int zuRequestObjectShaders(ZUS_OBJECT*, uint32_t, uint32_t) { return 0; }
