#include "library/zu/zu_prim.h"

// The primitive state records are not built yet; until then these setters
// store nothing.

// Stands for the 2D depth test switch for now.
void zuSetPrim2DDepthTest(int) {}
// Stands for the 2D depth compare function for now.
void zuSetPrim2DDepthFunc(uint32_t) {}
// Stands for the 2D depth write switch for now.
void zuSetPrim2DDepthWrite(int) {}
// Stands for the 3D alpha test switch for now.
void zuSetPrim3DAlphaTest(int) {}
// Stands for the 3D depth test switch for now.
void zuSetPrim3DDepthTest(int) {}
// Stands for the 3D depth compare function for now.
void zuSetPrim3DDepthFunc(uint32_t) {}
// Stands for the 3D depth write switch for now.
void zuSetPrim3DDepthWrite(int) {}
// Stands for the 3D primitive matrix for now.
void zuSetPrim3DMatrix(const ZUS_MATRIX*) {}
// Stands for the primitive texture for now.
void zuSetPrimTexture(const ZUS_TEXLIST*, int) {}
// Stands for the primitive texture mode for now.
void zuSetPrimTextureMode(int, int, int, int) {}
// Stands for the 2D alpha test switch for now.
void zuSetPrim2DAlphaTest(int) {}
// Stands for the 2D alpha compare for now.
void zuSetPrim2DAlphaFunc(uint32_t, uint32_t) {}
// Stands for the 2D blend for now.
void zuSetPrim2DBlendFunc(uint32_t, uint32_t, uint32_t) {}
// Stands for the 3D alpha compare for now.
void zuSetPrim3DAlphaFunc(uint32_t, uint32_t) {}
// Stands for the 3D blend for now.
void zuSetPrim3DBlendFunc(uint32_t, uint32_t, uint32_t) {}
