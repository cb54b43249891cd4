// Debug displays of model geometry, drawn instead of a mesh when the draw
// flags ask: every triangle strip in its own pair of colours, or lines along
// every vertex's normal, tangent and binormal.
#pragma once

struct ZUS_DRAW_CONTEXT;
struct ZUS_PRIM_LIST_ENTRY;
struct ZUS_VERTEX_LIST_ENTRY;

// Strip display (draw mode 0x3000): primitive lists with kind bit 0x10 only.
void zuDrawDebugStrips(const ZUS_VERTEX_LIST_ENTRY* vertexList, const ZUS_PRIM_LIST_ENTRY* primList,
                       ZUS_DRAW_CONTEXT* context, int unskinned);
// Vector display (draw flags 0x100 normals, 0x200 tangents and binormals).
void zuDrawDebugNormals(const ZUS_VERTEX_LIST_ENTRY* vertexList,
                        const ZUS_PRIM_LIST_ENTRY* primList, ZUS_DRAW_CONTEXT* context,
                        int unskinned);
