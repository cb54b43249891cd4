// Device buffers and vertex declarations of model objects.
#pragma once

#include <cstdint>

struct ZUS_OBJECT;

// Builds the device-ready object into dest (or only measures without one);
// returns the bytes used.
int zuBuildObject(ZUS_OBJECT* dest, ZUS_OBJECT* source, uint32_t flags);
void zuReleaseObjectBuffers(ZUS_OBJECT* object);
