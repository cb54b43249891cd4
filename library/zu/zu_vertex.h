// Vertex formats of model vertex lists and the debug vertex declarations.
#pragma once

// Creates the three debug vertex declarations on the library's device.
void zuCreateDebugVertexDeclarations();
// Releases them (before a device reset).
void zuReleaseDebugVertexDeclarations();
