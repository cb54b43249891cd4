// Precompiled shader sets: the shader archive of the standard shader's programs.
#pragma once

// Draw thread; the archive is a prepared KYB archive.
void kyShaderSetArchive(void* archive);
// The library's pending count (0 when every requested program exists).
int kyShaderLoadPending(void* archive);
void kyShaderLoadPendingIfSet();
