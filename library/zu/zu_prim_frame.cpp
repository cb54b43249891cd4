// The primitive setters the framework calls every frame (its render state's
// depth settings, the draw tasks' 3D matrix and alpha test). They only write
// the recorded state, which lives with the appliers, so that this file can
// be replaced on its own.
#include "library/zu/zu_prim.h"

void zuSetPrim2DDepthTest(int on) { zuPrimState.pass2D.depthTest = on; }
void zuSetPrim2DDepthFunc(uint32_t function) { zuPrimState.pass2D.depthFunc = function; }
void zuSetPrim2DDepthWrite(int on) { zuPrimState.pass2D.depthWrite = on; }
void zuSetPrim3DAlphaTest(int on) { zuPrimState.pass3D.alphaTest = on; }
void zuSetPrim3DDepthTest(int on) { zuPrimState.pass3D.depthTest = on; }
void zuSetPrim3DDepthFunc(uint32_t function) { zuPrimState.pass3D.depthFunc = function; }
void zuSetPrim3DDepthWrite(int on) { zuPrimState.pass3D.depthWrite = on; }
void zuSetPrim3DMatrix(const ZUS_MATRIX* matrix) { zuPrimState.matrix3D = *matrix; }
