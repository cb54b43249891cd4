// Screen distortion effects: expanding double rings and rippling grids that
// bend the picture already on screen. Each is a mesh of pre-transformed
// vertices whose texture coordinates are the screen positions of slightly
// displaced points, drawn over the screen texture. Eight slots; the meshes
// are built on the game thread, the draw thread draws the recorded copies
// with this module's own shader pair.
#pragma once

#include <cstdint>

#include "library/zu/zu_matrix.h"

constexpr int KY_EFFOBJ_SLOTS = 8;
// Angles of a ring: 32 steps of 2047 units and the first again.
constexpr int KY_EFFOBJ_RING_ANGLES = 33;
constexpr int KY_EFFOBJ_RING_VERTICES = 2 * KY_EFFOBJ_RING_ANGLES;
// A 12 x 12 lattice as one strip of 11 rows joined by repeated vertices.
constexpr int KY_EFFOBJ_GRID_POINTS = 12;
constexpr int KY_EFFOBJ_GRID_VERTICES = 11 * 2 * KY_EFFOBJ_GRID_POINTS + 2 * 10;

enum : uint16_t {
    KY_EFFOBJ_RINGS = 0,
    KY_EFFOBJ_GROWING_RINGS = 1,
    KY_EFFOBJ_GRID = 2,
    KY_EFFOBJ_FADING_GRID = 3,
    KY_EFFOBJ_CLEAR = 4,  // only clears the slot
};

enum : uint16_t {
    KY_EFFOBJ_OWN_POSITION = 0,
    KY_EFFOBJ_FOLLOW_FLOATS = 1,  // follows a float vector
    KY_EFFOBJ_FOLLOW_FX32 = 2,    // follows 20.12 x, y (y negated) with the source z
};

constexpr uint32_t KY_EFFOBJ_WAITING = 0x4;

// Filled by the caller.
struct KY_EFFOBJ_PARAM {
    uint16_t type;
    float duration;      // frames
    const void* source;  // position modes 1 and 2
    float sourceZ;
    ZUS_VECTOR4 start;
    float rotation[3];  // about X, Y and Z, degrees
    ZUS_VECTOR4 direction;
    float colors[4][3][4];  // colours C1..C4, keys K0..K2, r g b a (0..1)
    uint16_t positionMode;
    float startDelay;  // frames
    float speed;       // distance per update
    float ringStart;   // R0s
    float ringGrowth;  // g
    float ringEnd;     // R0e
    float size;        // grid cell; the reach is size x 11 x 0.5
    float wavePeriod;
    float waveAmplitude;
    float waveLength;
    float width[3];         // w1, w2, w3
    float displacement[2];  // d1, d2
    uint32_t alphaBlend;
    uint16_t depthWriteOff;
    uint16_t depthTest;
    uint16_t keepDepth;
};

// One slot.
struct KY_EFFOBJ {
    KY_EFFOBJ_PARAM param;
    ZUS_VECTOR4 position;  // own position mode
    float colors[4][4];    // current C1..C4
    float radius;          // R0
    float width[3];
    float displacement[2];
    float amplitude;  // type 3
    float time;       // frames
    float duration;
    uint32_t flags;
    uint16_t type;
    uint16_t tag;  // given at creation, not read
};

struct KY_EFFOBJ_SYSTEM {
    ZUS_MATRIX projection;
    ZUS_MATRIX camera;
    int32_t nextSlot;
    uint32_t drawKey;
    const float* sinTable;  // KY_EFFOBJ_RING_ANGLES entries
    const float* cosTable;
};

// A pre-transformed vertex with colour and one texture pair (28 bytes).
struct KY_EFFOBJ_VERTEX {
    float x, y, z, rhw;
    uint32_t color;  // A8R8G8B8
    float u, v;
};
static_assert(sizeof(KY_EFFOBJ_VERTEX) == 28, "XYZRHW | DIFFUSE | TEX1 vertices are 28 bytes");

// What kyDrawPushEffect copies into the list with the top matrix.
struct KY_DRAW_EFFECT {
    const ZUS_MATRIX* matrix;  // set by the push
    int32_t vertexCount;
    const KY_EFFOBJ_VERTEX* vertices;
    int32_t strip;      // 1 triangle strip, 0 triangle list
    int32_t blendMode;  // 1: the frame times the source colour; else source alpha over
    uint32_t alphaBlend;
    uint16_t depthWriteOff;
    uint16_t depthTest;
    uint16_t keepDepth;  // carried, not read by the draw
};

// Game thread.
void kyEffObjInit();
// Clears the slots and the system record; the angle tables stay.
void kyEffObjReset();
// Starts an effect in the next slot (the ninth replaces the first, whatever
// its state) and advances it once. Returns the slot.
KY_EFFOBJ* kyEffObjCreate(const KY_EFFOBJ_PARAM* param, uint16_t tag);
void kyEffObjAdvance(KY_EFFOBJ* slot);
void kyEffObjUpdateAll();
// Slots of the type (cleared slots count as type 0).
int kyEffObjCountType(uint16_t type);
void kyEffObjDrawAll(uint32_t drawKey, const ZUS_MATRIX* projection, const ZUS_MATRIX* camera);
// A white full-screen quad that multiplies the frame by the bound texture.
void kyEffObjDrawBackdrop(uint32_t drawKey, const ZUS_MATRIX* projection, const ZUS_MATRIX* camera);
KY_EFFOBJ_SYSTEM* kyEffObjGetSystem();
void kyEffObjSetMatrices(const ZUS_MATRIX* projection, const ZUS_MATRIX* camera);
KY_EFFOBJ* kyEffObjGet(int index);
// Screen positions through the stored camera and projection onto the
// canvas: x, y in pixels, z the depth when keepDepth is set, else 0. The
// vertex form does nothing for fewer than two vertices.
void kyEffObjProjectPoints(ZUS_VECTOR4* points, int count, int keepDepth);
void kyEffObjProjectVertices(KY_EFFOBJ_VERTEX* vertices, int count, int keepDepth);

// Draw thread: draws a recorded effect over the texture bound on stage 0.
void kyEffObjExecute(const KY_DRAW_EFFECT* effect);
// Releases the shader pair (teardown and tests).
void kyEffObjReleaseShaders();
