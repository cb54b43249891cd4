// Object drawing: the mesh loop over a device-ready object, the draw context
// handed to the material set-up, and the matrices the standard shader reads.
#pragma once

#include <cstdint>

#include "library/zu/zu_matrix.h"
#include "library/zu/zu_object.h"

// The one context of the object drawer (draw thread only).
struct ZUS_DRAW_CONTEXT {
    int32_t material;        // of the current mesh
    int32_t prevMaterial;    // of the last drawn mesh; -1 at the start of a draw
    int32_t vertexList;      // of the current mesh
    int32_t prevVertexList;  // of the last drawn mesh; -1 at the start of a draw
    int32_t node;
    int32_t mesh;       // index within the subobject
    int32_t subobject;  // index within the object
    ZUS_MATERIAL_ENTRY* materialEntry;
    ZUS_VERTEX_LIST_ENTRY* vertexListEntry;
    ZUS_OBJECT* object;
    ZUS_MATRIX* palette;
    uint32_t* nodeFlags;  // or none
    uint32_t subobjectMask;
    uint32_t unused;
    uint32_t drawFlags;
    uint32_t drawFlags2;
    int32_t pass;    // 0 before the first pass of a mesh; counted by the material set-up
    int32_t repeat;  // set by the material set-up to ask for another pass
};

// Draw-flag bits the drawer reads; the others are read by the material set-up.
constexpr uint32_t ZU_DRAW_NOTHING = 0x1;
constexpr uint32_t ZU_DRAW_VECTORS = 0x300;  // the normal, tangent and binormal display
constexpr uint32_t ZU_DRAW_MODE_MASK = 0x7000;
constexpr uint32_t ZU_DRAW_MODE_STRIPS = 0x3000;  // the strip display

constexpr int ZU_BONE_MAX = 16;
constexpr int ZU_TEXTURE_MATRIX_COUNT = 16;

// The matrices the uniform upload reads.
struct ZUS_SHADER_MATRICES {
    ZUS_MATRIX world;
    ZUS_MATRIX base;  // applied after every mesh's world matrix
    ZUS_MATRIX modelView;
    ZUS_MATRIX normal;  // inverse transpose of the model-view's upper 3x3
    ZUS_MATRIX modelViewProjection;
    ZUS_MATRIX baseProjection;      // the base matrix, then the projection
    const ZUS_MATRIX* skinPalette;  // the palette bones are gathered from, or none
    ZUS_MATRIX bones[ZU_BONE_MAX];  // of the current skinned vertex list
    ZUS_MATRIX boneNormals[ZU_BONE_MAX];
    int32_t boneCount;
    float boneCountFloat;
    ZUS_MATRIX texture[ZU_TEXTURE_MATRIX_COUNT];  // one per texture stage
};
extern ZUS_SHADER_MATRICES zuShaderMatrices;
extern ZUS_DRAW_CONTEXT zuDrawContext;

// Draws every mesh of the subobjects the mask selects.
void zuDrawObject(ZUS_OBJECT* object, ZUS_MATRIX* palette, uint32_t* nodeFlags, uint32_t mask,
                  uint32_t drawFlags, uint32_t drawFlags2);
void zuCallDrawObject(ZUS_OBJECT* object, ZUS_MATRIX* palette, uint32_t* nodeFlags, uint32_t mask,
                      uint32_t drawFlags, uint32_t drawFlags2);
// One indexed triangle-strip draw per strip of the primitive list.
void zuDrawMeshStrips(const ZUS_VERTEX_LIST_ENTRY* vertexList, const ZUS_PRIM_LIST_ENTRY* primList);
void zuSetMeshDrawMatrices(const ZUS_DRAW_CONTEXT* context, int transpose);
// The same from an explicit world matrix (none: the identity).
void zuSetDrawMatrices(const ZUS_MATRIX* matrix, int transpose);
void zuSetMeshBoneMatrices(const ZUS_DRAW_CONTEXT* context, int transpose);
// The inverse transpose of m's upper 3x3 into out's (out's column and row 3
// untouched); a determinant of exactly 0 gives a zero 3x3.
ZUS_MATRIX* zuInvertTransposeMatrix3x3(ZUS_MATRIX* out, const ZUS_MATRIX* m);
void zuSetTextureMatrix(int stage, const ZUS_MATRIX* m);
