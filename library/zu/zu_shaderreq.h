// Shader program requests of model objects.
#pragma once

#include <cstdint>

struct ZUS_OBJECT;

// Requests the programs every mesh of the object needs: the requested count, or -1.
int zuRequestObjectShaders(ZUS_OBJECT* object, uint32_t flagsA, uint32_t flagsB);
