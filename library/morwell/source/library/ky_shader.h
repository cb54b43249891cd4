// Precompiled shader sets: the shader archive of the standard shader's
// programs, one vertex and one pixel member per shader key, and the
// draw-thread requests that create or release an explicit shader pair.
#pragma once

#include <cstdint>

struct ZUS_SHADER_KEY;
struct IDirect3DVertexShader9;
struct IDirect3DPixelShader9;

// Game thread: a request (type 7) that hands the archive to the draw thread
// and creates the pending programs from it. Returns the request's index.
int kyShaderReqLoadSet(void* archive);

// Draw thread; the archive is a relocated KYB archive.
void kyShaderSetArchive(void* archive);
void* kyShaderGetArchive();
// Creates every pending program from the archive's members; a key the
// archive lacks (or whose pair cannot be created) is stored without a
// program and reported once. Returns the library's pending count (0 when
// every requested program exists, or more when there is no device).
int kyShaderLoadPending(void* archive);
void kyShaderLoadPendingIfSet();

// The 26 base-32 digits of the key (word 3 most significant), zero-terminated
// in a 27-byte buffer; returns 26.
int kyShaderKeyToName(const ZUS_SHADER_KEY* key, char* out);

// Game thread: a request (type 9) creating a shader pair from byte code into
// the two places; the four words are carried but not used.
int kyShaderReqCreate(const void* vertexCode, const void* pixelCode,
                      IDirect3DVertexShader9** vertexOut, IDirect3DPixelShader9** pixelOut,
                      uintptr_t unused0, uintptr_t unused1, uintptr_t unused2, uintptr_t unused3);
// Game thread: a request (type 10) releasing the shaders given (either may be null).
int kyShaderReqRelease(IDirect3DVertexShader9* vertexShader, IDirect3DPixelShader9* pixelShader);
// Offered for tools: does nothing and returns -1.
int kyShaderCreateSizedAsync(const void* vertexCode, uint32_t vertexSize, const void* pixelCode,
                             uint32_t pixelSize, IDirect3DVertexShader9** vertexOut,
                             IDirect3DPixelShader9** pixelOut);
// Called by the game once it has handed the archive over; does nothing.
void kyShaderSetLoaded();
