// The standard shader's uniforms: the handles a program looks up when it is
// stored, the binders that choose and feed the program of a mesh or a 3D
// primitive, and the upload steps they share.
#pragma once

#include <cstdint>

#include "library/zu/zu_matrix.h"

struct ZUS_DRAW_CONTEXT;
struct ZUS_MATERIAL_ENTRY;
struct ZUS_MATERIAL_UNIFORM;
struct ZUS_SHADER_KEY;
struct ZUS_SHADER_PROGRAM;
struct ZUS_VERTEX_LIST_ENTRY;

constexpr int ZU_USER_UNIFORM_COUNT = 256;

// One vector of the user uniform table; an index outside 0-255 is ignored.
void zuSetUserUniform(int index, float x, float y, float z, float w);
const float* zuGetUserUniform(int index);
// The matrix applied after every mesh's world matrix (none: the identity).
void zuSetShaderBaseMatrix(const ZUS_MATRIX* matrix);
// The palette zuSetMeshBoneMatrices gathers bones from.
void zuSetSkinMatrixPalette(const ZUS_MATRIX* palette);

// The key of the program the context's mesh draws with, with that vertex
// list and draw flags (unskinned 1: the variant without skinning).
ZUS_SHADER_KEY* zuMakeMeshShaderKey(ZUS_SHADER_KEY* key, const ZUS_DRAW_CONTEXT* context,
                                    const ZUS_VERTEX_LIST_ENTRY* vertexList, uint32_t drawFlags,
                                    int unskinned);
// Selects, binds and feeds the program of the context's mesh.
void zuBindMeshShader(ZUS_DRAW_CONTEXT* context, int unskinned);
// The same for a 3D primitive.
void zuBindPrimShader(int lighting, int normals, int colours, int textured, int textureMode);

void zuUploadMatrices(const ZUS_SHADER_PROGRAM* program);
void zuUploadLights(const ZUS_SHADER_PROGRAM* program);
void zuUploadFog(const ZUS_SHADER_PROGRAM* program);
void zuUploadShadowColors(const ZUS_SHADER_PROGRAM* program, uint32_t drawFlags);
// A colour record to u_FrontMaterial on each side that has it.
void zuUploadMaterialRecord(const ZUS_SHADER_PROGRAM* program, const ZUS_MATERIAL_UNIFORM* record);
void zuUploadMaterialUniforms(const ZUS_SHADER_PROGRAM* program, const ZUS_MATERIAL_ENTRY* entry);
void zuUploadPrimMaterial(const ZUS_SHADER_PROGRAM* program);
