// Immediate primitives: their recorded render state, vertex declarations and
// built-in 2D pixel shaders, and the dynamic vertex ring they are drawn from.
//
// Compare functions, blend factors and blend equations are GL-style codes
// (0x200-0x207, 0 / 1 / 0x300-0x308, 0x8006-0x800B), turned into Direct3D
// values when a state is applied. 2D and 3D colours are u32 0xRRGGBBAA.
#pragma once

#include <cstdint>

#include "library/zu/zu_matrix.h"
#include "platform/d3d9/d3d9.h"
struct ZUS_TEXINFO;
struct ZUS_TEXLIST;

// ---- recorded state ----

// Alpha test, depth and blend of 2D or of 3D primitives.
struct ZUS_PRIM_PASS_STATE {
    int32_t alphaTest;
    uint32_t alphaFunc;
    uint32_t alphaRef;
    int32_t depthTest;
    uint32_t depthFunc;
    int32_t depthWrite;
    int32_t blendSet;  // set by the blend setter, never cleared
    uint32_t blendSource, blendDest, blendEquation;
};

struct ZUS_PRIM_STATE {
    ZUS_TEXINFO* texture;   // an entry of a texture list, or none
    int32_t pixelMode2D;    // 0 texture x vertex colour, 1 texture only
    int32_t textureMode3D;  // 1 generated texture coordinates
    int32_t wrapU, wrapV;   // 1 clamp, any other value wrap
    ZUS_MATRIX matrix3D;
    float diffuse[4];
    float ambient[3];
    float specular;  // grey level
    ZUS_PRIM_PASS_STATE pass2D;
    ZUS_PRIM_PASS_STATE pass3D;
};

// The state the setters record and the appliers put on the device.
extern ZUS_PRIM_STATE zuPrimState;

// A null list, a negative index, a list without entries or an index past its
// count clears the texture.
void zuSetPrimTexture(const ZUS_TEXLIST* list, int index);
void zuSetPrimTextureMode(int pixelMode2D, int textureMode3D, int wrapU, int wrapV);
void zuSetPrim3DMatrix(const ZUS_MATRIX* matrix);
void zuSetPrimMaterial(const float* diffuse, const float* ambient, float specular);
void zuSetPrim2DAlphaTest(int on);
void zuSetPrim2DAlphaFunc(uint32_t function, uint32_t reference);
void zuSetPrim2DDepthTest(int on);
void zuSetPrim2DDepthFunc(uint32_t function);
void zuSetPrim2DDepthWrite(int on);
// The given blend replaces the default from now on.
void zuSetPrim2DBlendFunc(uint32_t source, uint32_t dest, uint32_t equation);
void zuSetPrim3DAlphaTest(int on);
void zuSetPrim3DAlphaFunc(uint32_t function, uint32_t reference);
void zuSetPrim3DDepthTest(int on);
void zuSetPrim3DDepthFunc(uint32_t function);
void zuSetPrim3DDepthWrite(int on);
void zuSetPrim3DBlendFunc(uint32_t source, uint32_t dest, uint32_t equation);

// ---- appliers ----
void zuApplyPrim2DState(int blend, int textured);
// type 0-4 (the 3D vertex types), cull 0 none, 1 clockwise, 2 counter-clockwise.
void zuApplyPrim3DState(int type, int blend, int cull, int textured, int lighting);

// ---- declarations and shaders ----

constexpr int ZU_PRIM_DECL_COUNT = 11;
enum ZU_PRIM2D_SHADER { ZU_PRIM2D_PS = 0, ZU_PRIM2D_TEXMUL_PS = 1, ZU_PRIM2D_TEXREP_PS = 2 };

struct ZUS_PRIM_DEVICE_OBJECTS {
    IDirect3DVertexDeclaration9* declarations[ZU_PRIM_DECL_COUNT];
    IDirect3DPixelShader9* pixelShaders[3];
    IDirect3DVertexShader9* vertexShaders[2];  // never filled: 2D primitives have none
};
extern ZUS_PRIM_DEVICE_OBJECTS zuPrimObjects;

// Creates the primitive vertex declarations and the 2D pixel shaders:
// 0, -1 (declaration failed), -2 (compile failed), -3 (shader creation failed).
int zuCreatePrimShaders();
// Releases everything zuCreatePrimShaders made.
void zuReleasePrimShaders();
// Declaration 0-10 through the library's current-declaration record.
void zuSetPrimVertexDeclaration(int index);

// ceil(|x|) with the sign of x.
float zuRoundAwayFromZero(float x);
// The projected depth of view-space z under the current projection; 1.0
// where z x P[2][3] is 0 (an orthographic projection).
float zuProjectDepth(float z);

// ---- the dynamic vertex ring ----
void zuSetDynamicVertexBuffer(IDirect3DVertexBuffer9* buffer, uint32_t size);
void zuResetDynamicVertexBuffer();
// Locks `size` bytes of the ring; returns the lock flags used (discard when
// it wrapped to 0, else no-overwrite). *data is null when the lock failed.
uint32_t zuLockDynamicVertexBuffer(void** data, uint32_t size);
void zuUnlockDynamicVertexBuffer();
// Where the last lock began.
uint32_t zuGetDynamicVertexOffset();
// The ring's buffer and capacity (none and 0 before it is set).
IDirect3DVertexBuffer9* zuGetDynamicVertexBuffer();
uint32_t zuGetDynamicVertexCapacity();

// Writes `count` ring vertices for the caller's vertices first .. first + count - 1.
typedef void (*ZU_RING_WRITE)(const void* user, uint8_t* out, int first, int count);
// Draws `count` vertices of `stride` bytes through the ring: only whole
// primitives, in pieces that fit the ring (strips and line strips repeat
// the vertices a piece continues from).
void zuDrawRingVertices(D3DPRIMITIVETYPE type, uint32_t stride, int count, ZU_RING_WRITE write,
                        const void* user);

// ---- primitives ----
// Kinds 0 triangle list, 1 triangle strip (triangles); 0 line list, 1 line strip (lines).

// 2D kind 1 coloured {x, y, colour}, 2 textured {x, y, colour, u, v}.
void zuBeginPrim2D(int kind, int blend);
void zuDrawPrim2D(int kind, const void* vertices, int count, float depth);
// 3D type 0 position, 1 + normal, 2 + colour, 3 + normal, u, v, 4 + colour, u, v.
void zuBeginPrim3D(int type, int blend, int lighting, int cull);
void zuDrawPrim3D(int kind, const void* vertices, int count);
// Ends a primitive batch: restores the device states its begin saved.
void zuEndPrim();

// Single-colour 3D lines. Colour as four floats R, G, B, A (null: all 0).
void zuBeginPrim3DColor(const float* color, int blend);
// Positions of three floats.
void zuDrawPrim3DLines(int kind, const float* positions, int count);
void zuEndPrim3DColor();
// Points of two floats, drawn in the 2D line and point colour (0).
void zuDrawPrim2DLines(int kind, const float* points, int count, float depth);
void zuDrawPrim2DPoints(const float* points, int count, float depth);
void zuDrawPrim3DPoints(const float* positions, int count);
