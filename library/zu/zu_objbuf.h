// Device buffers and vertex declarations of model objects: the device-ready
// copy of a loaded object with a vertex buffer and declaration for every
// drawable vertex list and an index buffer for every strip list, the
// reference-counted declaration cache, and the current declaration through
// which every declaration change of the library passes. Draw thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d9/d3d9.h"

struct ZUS_OBJECT;
struct ZUS_VERTEX_LIST_ENTRY;

// Build flags.
constexpr uint32_t ZU_BUILD_NO_SKINNED_BUFFERS = 0x1;     // no vertex buffers for skinned lists
constexpr uint32_t ZU_BUILD_NO_UNSKINNED_DATA = 0x2;      // unskinned vertices only in the buffer
constexpr uint32_t ZU_BUILD_SOFTWARE_SKINNING = 0x10000;  // skinned lists get an empty buffer

constexpr int ZU_DECLARATION_CACHE_SIZE = 512;
// Elements a declaration of a vertex format can have, the end marker included.
constexpr int ZU_VERTEX_ELEMENT_MAX = 16;

// Builds the device-ready object into dest (with no dest only measures);
// returns the bytes used. Into the source itself only the buffers and
// declarations are made (returns 0). The source is a checked object
// (zuCheckObject); its records are laid out one after another behind the
// header, the nodes on a 16-byte boundary.
size_t zuBuildObject(ZUS_OBJECT* dest, ZUS_OBJECT* source, uint32_t flags);
size_t zuCalcObjectSize(ZUS_OBJECT* source, uint32_t flags);
// Releases the buffers and declarations the object's lists own.
void zuReleaseObjectBuffers(ZUS_OBJECT* object);

// A declaration for a vertex format, with a reference for the caller;
// without the skinned flag the skin bits of the format are dropped first.
// Null when the device cannot make it or the cache is full.
IDirect3DVertexDeclaration9* zuGetVertexDeclaration(uint32_t format, int skinned);
IDirect3DVertexDeclaration9* zuGetVertexListDeclaration(const ZUS_VERTEX_LIST_ENTRY* entry,
                                                        int skinned);
// Releases one reference; the remaining count (0: removed from the cache).
int zuReleaseVertexDeclaration(IDirect3DVertexDeclaration9* declaration);
// The elements of a format (the skin elements only with the flag and a
// skinned format), the end marker included; returns their count.
int zuMakeVertexElements(D3DVERTEXELEMENT9* elements, uint32_t format, int skinned);
// Declarations in the cache.
int zuGetVertexDeclarationCount();

// Sets the declaration on the device unless it is already the current one.
void zuSetVertexDeclaration(IDirect3DVertexDeclaration9* declaration);
// Forgets the current declaration: code that changes the device's declaration
// directly (an FVF, its own declaration) calls it afterwards.
void zuResetVertexDeclarationCache();
// The declaration a mesh's vertex list is drawn with: its own, or a
// primitive declaration chosen from its normals, colours and coordinate
// sets (then no shaders are set).
void zuSetVertexListDeclaration(const ZUS_VERTEX_LIST_ENTRY* entry);
