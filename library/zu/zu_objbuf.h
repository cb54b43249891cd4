// Device buffers and vertex declarations of model objects.
#pragma once

#include <cstdint>

struct ZUS_OBJECT;
struct IDirect3DVertexDeclaration9;

// Builds the device-ready object into dest (or only measures without one);
// returns the bytes used.
int zuBuildObject(ZUS_OBJECT* dest, ZUS_OBJECT* source, uint32_t flags);
void zuReleaseObjectBuffers(ZUS_OBJECT* object);

// Sets the declaration on the device unless it is already the current one.
void zuSetVertexDeclaration(IDirect3DVertexDeclaration9* declaration);
// Forgets the current declaration: code that changes the device's declaration
// directly (an FVF, its own declaration) calls it afterwards.
void zuResetVertexDeclarationCache();
