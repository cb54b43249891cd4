#include "library/zu/zu_vertex.h"

// Stands for the debug declarations for now: creates nothing.
void zuCreateDebugVertexDeclarations() {}

// Stands for releasing the debug declarations for now.
void zuReleaseDebugVertexDeclarations() {}
