#include "library/morwell/source/library/ky_shader.h"

namespace {
void* shaderArchive = nullptr;
}

void kyShaderSetArchive(void* archive) { shaderArchive = archive; }

// Stands for creating the pending programs from the archive for now: none are pending.
int kyShaderLoadPending(void*) { return 0; }

void kyShaderLoadPendingIfSet() {
    if (shaderArchive != nullptr) {
        kyShaderLoadPending(shaderArchive);
    }
}
