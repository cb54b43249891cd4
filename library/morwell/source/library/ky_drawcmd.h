// Model, primitive and effect draw commands and the depth-sorted pass.
//
// The game thread records model, primitive and effect draws with a copy of
// its top matrix (and of a motion instance's pose); the draw thread plays
// them through the handlers below. Transparent parts of models and blended
// primitives are not finished when played: a copy of what they need, with
// the current render state, goes to the depth-sorted list, which the
// application draws far to near with kyDrawFlushSorted.
//
// Every payload is a struct allocated by sizeof (the pose copy and the
// material room of a motion-instance draw follow theirs); the pointers in
// it point into the same payload, into the draw scratch or at the model,
// motion and texture data the command draws, which their owners release
// only through kyDrawFreeLater.
#pragma once

#include <cstdint>

#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/zu/zu_material.h"
#include "library/zu/zu_matrix.h"
#include "library/zu/zu_motion.h"

struct ZUS_OBJECT;
struct ZUS_TEXLIST;
struct KY_MOTION_INST;
struct KY_DRAW_EFFECT;

// The framework's current view matrix, set by the game and read on the draw
// thread when a model or deferred primitive is drawn.
extern ZUS_MATRIX kyViewMatrix;

// ---- payloads of the model commands ----
// The object and texture list are only read: the library's calls that take
// them writable do not write them.

// What every model command starts with.
struct KY_DRAW_OBJECT_HEAD {
    const ZUS_OBJECT* object;
    const ZUS_MATRIX* matrix;    // the payload's matrix copy, or null: the draw thread's top only
    const ZUS_TEXLIST* texList;  // or null
    int32_t subobjectMode;       // ORed into the subobject mask; 0 from every push
    uint32_t flagsA;
    uint32_t flagsB;
    ZU_MATERIAL_CALLBACK materialProc;  // or null
};

// Handlers -6 and -7.
struct KY_DRAW_OBJECT_PARAM : KY_DRAW_OBJECT_HEAD {
    float depthScale;  // scales the bounding radius in the sort key (1.0)
    alignas(16) ZUS_MATRIX matrixCopy;
};

// Handler -8: drawn as -6 under colour, alpha and texture-offset overrides.
struct KY_DRAW_TINTED_PARAM {
    KY_DRAW_OBJECT_PARAM object;  // depth scale: the negated z of the caller's scale
    float color[3];               // multiplies
    float alpha;
    float offsetU;
    float offsetV;
    uint32_t unread;  // passed by the caller, not read
};

// Handlers -9 and -10: posed by a node motion at a frame.
struct KY_DRAW_OBJECT_MOTION_PARAM : KY_DRAW_OBJECT_HEAD {
    const ZUS_MOTION* motion;
    float frame;
    alignas(16) ZUS_MATRIX matrixCopy;
};

// Handlers -11 and -12: posed by a copy of a motion instance's result pose.
// Behind the struct: the pose copy (one transform per node), then for -12
// the room for the material copy.
struct KY_DRAW_MOTION_PARAM : KY_DRAW_OBJECT_HEAD {
    const ZUS_MOTION* motion;  // channel 0's, for the hidden nodes; or null
    float frame;
    const ZUS_NODE_TRANSFORM* pose;    // the copy behind this struct
    const ZUS_MOTION* materialMotion;  // -12: the current material motion, or null
    float materialFrame;               // -12
    void* materialRoom;                // -12: where the draw thread builds the material copy
    alignas(16) ZUS_MATRIX matrixCopy;
};

// What a deferred model draw keeps: its command copy's data points at it,
// and the render state it was played under follows it.
struct KY_DRAW_DEFERRED_OBJECT {
    uint32_t a, b;  // the run words it was played with
    const KY_DRAW_OBJECT_HEAD* param;
    ZUS_OBJECT* drawn;  // the object, or the material copy drawn in its place
    ZUS_MATRIX* palette;
    uint32_t* nodeFlags;
    const KY_RENDER_STATE* state;  // the copy that follows
};

// Built-in handler values of the commands below.
constexpr int32_t KY_DRAW_HANDLER_OBJECT = -6;
constexpr int32_t KY_DRAW_HANDLER_OBJECT2 = -7;
constexpr int32_t KY_DRAW_HANDLER_OBJECT_TINTED = -8;
constexpr int32_t KY_DRAW_HANDLER_OBJECT_MOTION = -9;
constexpr int32_t KY_DRAW_HANDLER_OBJECT_MOTION2 = -10;
constexpr int32_t KY_DRAW_HANDLER_MOTION_MODEL = -11;
constexpr int32_t KY_DRAW_HANDLER_MOTION_MODEL_MATERIAL = -12;
constexpr int32_t KY_DRAW_HANDLER_PRIM2D = -13;
constexpr int32_t KY_DRAW_HANDLER_PRIM = -14;
constexpr int32_t KY_DRAW_HANDLER_EFFECT = -15;
// Handler values of deferred items in the sorted pass.
constexpr int32_t KY_DRAW_SORTED_OBJECT = -1;
constexpr int32_t KY_DRAW_SORTED_OBJECT2 = -2;
constexpr int32_t KY_DRAW_SORTED_PRIM2D = -3;
constexpr int32_t KY_DRAW_SORTED_PRIM = -4;

// ---- primitives ----

// A primitive record. The push copies it and points its matrix at a copy of
// the recording thread's top matrix.
struct KY_DRAW_PRIM {
    const ZUS_MATRIX* matrix;
    const void* vertices;
    // 3D: 0 position, 1 +normal, 2 +colour, 3 +normal+uv, 4 +colour+uv;
    // 2D: 1 coloured 12-byte, 2 textured 20-byte.
    int32_t vertexType;
    int32_t kind;  // 0 triangle list, 1 triangle strip
    int32_t vertexCount;
    const ZUS_TEXLIST* texList;  // or null
    int32_t texIndex;            // -1 none
    int32_t blend;               // blend on
    float depth;                 // the 2D depth, and the sort key's source
    int32_t sourceFactor;        // GL-style codes
    int32_t destFactor;
    int32_t blendEquation;
    uint16_t alphaTest;
    uint16_t depthWriteOff;
    uint16_t depthTest;
    uint16_t drawNow;      // drawn when played even when blended
    int32_t wrapU, wrapV;  // 1 clamp, other values wrap
};

// The payload of the primitive and deferred primitive commands: the record
// and the matrix it points at.
struct KY_DRAW_PRIM_PARAM {
    KY_DRAW_PRIM prim;
    alignas(16) ZUS_MATRIX matrixCopy;
};

// Presets: 0 alpha blend, 1 additive, 2 subtractive; others leave the record.
void kyDrawSetBlendPreset(int preset, KY_DRAW_PRIM* prim);
// Hand the record's alpha test (greater than 128), depth write, depth test
// (less or equal) and, when it blends, its blend to the 3D or 2D primitive state.
void kyDrawPrimApplyState(const KY_DRAW_PRIM* prim);
void kyDrawPrimApplyState2D(const KY_DRAW_PRIM* prim);
// The same with the alpha test's reference given.
void kyDrawPrimApplyStateWith(const KY_DRAW_PRIM* prim, bool is2D, uint32_t alphaReference);

// ---- recording (game thread, with the caller's layer key) ----

void kyDrawPushObject(uint32_t key, const ZUS_OBJECT* object, const ZUS_TEXLIST* texList,
                      uint32_t flagsA, uint32_t flagsB, ZU_MATERIAL_CALLBACK proc);
void kyDrawPushObject2(uint32_t key, const ZUS_OBJECT* object, const ZUS_TEXLIST* texList,
                       uint32_t flagsA, uint32_t flagsB, ZU_MATERIAL_CALLBACK proc);
// `unread` is carried by callers and not read.
void kyDrawPushObjectTinted(uint32_t key, const ZUS_OBJECT* object, const ZUS_TEXLIST* texList,
                            const ZUS_VECTOR4* scale, float r, float g, float b, float alpha,
                            float u, float v, uint32_t unread, uint32_t flagsA, uint32_t flagsB,
                            ZU_MATERIAL_CALLBACK proc);
void kyDrawPushObjectMotion(uint32_t key, const ZUS_MOTION* motion, float frame,
                            const ZUS_OBJECT* object, const ZUS_TEXLIST* texList, uint32_t flagsA,
                            uint32_t flagsB, ZU_MATERIAL_CALLBACK proc);
void kyDrawPushObjectMotion2(uint32_t key, const ZUS_MOTION* motion, float frame,
                             const ZUS_OBJECT* object, const ZUS_TEXLIST* texList, uint32_t flagsA,
                             uint32_t flagsB, ZU_MATERIAL_CALLBACK proc);
void kyDrawPushMotionModel(uint32_t key, const KY_MOTION_INST* inst, const ZUS_TEXLIST* texList,
                           uint32_t flagsA, uint32_t flagsB, ZU_MATERIAL_CALLBACK proc);
// Falls back to kyDrawPushMotionModel when the instance has no material copy.
void kyDrawPushMotionModelMaterial(uint32_t key, const KY_MOTION_INST* inst,
                                   const ZUS_TEXLIST* texList, uint32_t flagsA, uint32_t flagsB,
                                   ZU_MATERIAL_CALLBACK proc);
void kyDrawPushPrim2D(uint32_t key, const KY_DRAW_PRIM* prim);
void kyDrawPushPrim(uint32_t key, const KY_DRAW_PRIM* prim);
void kyDrawPushEffect(uint32_t key, const KY_DRAW_EFFECT* effect);

// ---- immediate forms (draw thread): the same payload in the draw scratch,
// drawn at once under the draw thread's top matrix ----

void kyDrawObjectNow(const ZUS_OBJECT* object, const ZUS_TEXLIST* texList, uint32_t flagsA,
                     uint32_t flagsB, ZU_MATERIAL_CALLBACK proc);
void kyDrawObjectNow2(const ZUS_OBJECT* object, const ZUS_TEXLIST* texList, uint32_t flagsA,
                      uint32_t flagsB, ZU_MATERIAL_CALLBACK proc);
void kyDrawObjectMotionNow(const ZUS_MOTION* motion, float frame, const ZUS_OBJECT* object,
                           const ZUS_TEXLIST* texList, uint32_t flagsA, uint32_t flagsB,
                           ZU_MATERIAL_CALLBACK proc);
void kyDrawObjectMotionNow2(const ZUS_MOTION* motion, float frame, const ZUS_OBJECT* object,
                            const ZUS_TEXLIST* texList, uint32_t flagsA, uint32_t flagsB,
                            ZU_MATERIAL_CALLBACK proc);
void kyDrawMotionModelNow(const KY_MOTION_INST* inst, const ZUS_TEXLIST* texList, uint32_t flagsA,
                          uint32_t flagsB, ZU_MATERIAL_CALLBACK proc);
void kyDrawMotionModelMaterialNow(const KY_MOTION_INST* inst, const ZUS_TEXLIST* texList,
                                  uint32_t flagsA, uint32_t flagsB, ZU_MATERIAL_CALLBACK proc);

// ---- the 2D canvas (draw thread) ----
// Positions go through x * scale + offset (scale 1 and offset 0: the
// 1280 x 720 canvas is the 2D primitive space); the other words are copied.
// 8-byte points, 12-byte coloured and 20-byte textured vertices.
void kyDrawScale2DXY(float* out, const float* in, int count);
void kyDrawScale2DXYC(void* out, const void* in, int count);
void kyDrawScale2DXYUVC(void* out, const void* in, int count);
// Into the 2D batch that zuBeginPrim2D opened, through a scaled copy in the
// draw scratch. vertexType 1 coloured, 2 textured; kind 0 list, 1 strip.
void kyDrawPrim2DNow(int vertexType, int kind, const void* vertices, int count, float depth);
// kind 0 line list, 1 line strip; 8-byte points.
void kyDrawLines2DNow(int kind, const float* points, int count, float depth);
// format 0: 8-byte points; 1: 12-byte coloured points, drawn at their
// positions like format 0. The 2D point primitive has one colour for every
// point (the library's point colour), so the points' own colours are not drawn.
void kyDrawPoints2DNow(int format, const void* points, int count, float depth);

// ---- the depth-sorted pass (draw thread) ----

constexpr int KY_DRAW_SORTED_MAX = 512;

// Adds a deferred command with its depth key; the 513th of a frame is
// dropped with a line. Handler values -1, -2 (models), -3 (2D primitives)
// and -4 (3D primitives) are the framework's; values of 0 or more go to the
// application's sorted-pass procedure.
void kyDrawAddSorted(KY_DRAW_CMD* command, int32_t depthKey);
// Draws the held items by descending key (of equal keys the later first)
// and empties the list; the render state is restored afterwards.
void kyDrawFlushSorted();
int kyDrawGetSortedCount();
// Empties the list (start of every drawn frame).
void kyDrawSortedReset();

// Built-in handlers 6 to 15.
void kyDrawCmdObject(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdObjectTinted(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdObjectMotion(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdMotionModel(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdPrim2D(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdPrim(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdEffect(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
// Sorted-pass handlers 1 to 4.
void kyDrawCmdObjectDeferred(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdPrim2DDeferred(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
void kyDrawCmdPrimDeferred(KY_DRAW_CMD* cmd, uint32_t a, uint32_t b);
