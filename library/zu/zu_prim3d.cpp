#include "library/zu/zu_prim3d.h"

// Stands for the start of a single-colour 3D line batch for now: nothing is drawn.
void zuBeginPrim3DColor(const float*, int) {}
// Stands for drawing 3D lines for now: nothing is drawn.
void zuDrawPrim3DLines(int, const float*, int) {}
// Stands for the end of a single-colour 3D line batch for now.
void zuEndPrim3DColor() {}
