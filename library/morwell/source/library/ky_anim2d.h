// 2D animation: runtime trees of KYA animations evaluated into parts, the
// compose stack that places and tints whole trees, and the sprite drawing of
// the evaluated parts (draw list, sort, flush, layout, frame boxes).
//
// Everything lives in fixed pools of one block taken at kyAnim2DInit, so no
// frame allocates. The game thread creates, advances, queues and flushes; the
// draw thread only runs the callbacks and commands a flush recorded.
#pragma once

#include <cstdint>

#include "library/morwell/source/library/ky_kya.h"

struct ZUS_TEXLIST;
struct KY_TCB;

constexpr int KY_ANIM2D_POOL_SIZE = 256;     // evaluated parts, nodes, draw list items
constexpr int KY_ANIM2D_COMPOSE_DEPTH = 32;  // compose and flag stack entries

// An evaluated part: what one sprite shows in the current frame.
struct KY_ANIM2D_PART {
    uint32_t layout;                 // from the segment: bits 0-1 anchor, bit 4 inset
    int32_t blend;                   // 0 opaque, 2 colour blend, other values alpha blend
    uint32_t colorMultiply;          // 0xRRGGBBAA
    uint32_t colorAdd;               // 0xRRGGBBAA; alpha is the strength of the add
    float x, y, z;                   // z: the depth the draw list sorts by
    float left, top, right, bottom;  // relative to the position
    float rotation;                  // degrees
    ZUS_TEXLIST* texList;
    int32_t texIndex;  // -1 none
    int32_t wrap;      // bit 1 clamps u, bit 0 clamps v
    float u0, v0, u1, v1;
    int32_t patternId;
    int32_t patternKind;  // 0 four values, 1 three values and a word, 3 none
    float patternScaleX, patternScaleY;
    float patternValue[4];
};

// Node kinds.
constexpr int32_t KY_ANIM2D_PART_NODE = 0;
constexpr int32_t KY_ANIM2D_TREE_NODE = 1;

// Node flags.
constexpr uint32_t KY_ANIM2D_DIRTY = 0x1;

// Cached key slots, one per evaluated channel.
enum {
    KY_ANIM2D_KEY_POSITION,        // A.2
    KY_ANIM2D_KEY_SCALE_ROTATE,    // A.1
    KY_ANIM2D_KEY_TEXTURE,         // B.1
    KY_ANIM2D_KEY_COLOR,           // B.2
    KY_ANIM2D_KEY_CHILD_POSITION,  // C.2
    KY_ANIM2D_KEY_CHILD_SCALE,     // C.1
    KY_ANIM2D_KEY_CHILD_COLOR,     // C.3
    KY_ANIM2D_KEY_PATTERN,         // E.1
    KY_ANIM2D_KEY_SLOTS,
};

// End bits of the end-state test: bit 0 the segment, then a channel each.
constexpr uint32_t KY_ANIM2D_END_SEGMENT = 0x1;
constexpr uint32_t KY_ANIM2D_END_POSITION = 0x2;
constexpr uint32_t KY_ANIM2D_END_SCALE_ROTATE = 0x4;
constexpr uint32_t KY_ANIM2D_END_TEXTURE = 0x8;
constexpr uint32_t KY_ANIM2D_END_COLOR = 0x10;
constexpr uint32_t KY_ANIM2D_END_CHILD_POSITION = 0x20;
constexpr uint32_t KY_ANIM2D_END_CHILD_SCALE = 0x40;
constexpr uint32_t KY_ANIM2D_END_CHILD_COLOR = 0x80;
constexpr uint32_t KY_ANIM2D_END_MARK = 0x100;
constexpr uint32_t KY_ANIM2D_END_PATTERN = 0x200;

// A runtime node of an animation tree.
struct KY_ANIM2D_NODE {
    union {
        const KY_KYA_PART* part;  // part node: the part's first segment
        const KY_KYA_NODE* node;  // tree node: its node record
    } source;
    uint32_t flags;    // KY_ANIM2D_DIRTY: the time changed since the last evaluation
    uint32_t endBits;  // the last end-state test (KY_ANIM2D_END_*)
    int32_t kind;      // KY_ANIM2D_PART_NODE or KY_ANIM2D_TREE_NODE
    float time;        // frames
    int32_t cachedKey[KY_ANIM2D_KEY_SLOTS];  // -1: none cached
    KY_ANIM2D_NODE* child;
    KY_ANIM2D_NODE* sibling;
    KY_ANIM2D_PART* part;  // null for a tree node whose record shows no part
};

// A compose entry: placement, scale, rotation and tint of what is evaluated under it.
struct KY_ANIM2D_COMPOSE {
    float x, y, z;  // offsets
    uint32_t colorMultiply;
    uint32_t colorAdd;
    float positionScaleX, positionScaleY;
    float sizeScaleX, sizeScaleY;
    float rotation;  // degrees
};

// A pool's bookkeeping; the high-water mark is a statistic only.
struct KY_ANIM2D_POOL {
    int32_t capacity;
    int32_t allocIndex;
    int32_t releaseIndex;
    int32_t used;
    int32_t highWater;
};

struct KY_ANIM2D_DRAW_ITEM {
    KY_ANIM2D_PART* part;
    float depth;  // the part's z when it was queued
};

// Callers reset only the count.
struct KY_ANIM2D_DRAW_LIST {
    KY_ANIM2D_DRAW_ITEM* base;
    int32_t capacity;
    int32_t count;
    int32_t highWater;
};

// ---- module state ----

// The texture list that evaluations hand to their parts (screens and the
// object system set it before they create or advance).
extern ZUS_TEXLIST* kyAnim2DTexList;
// Scales every advance step (1.0).
extern float kyAnim2DTimeScale;
// Priority of the callback a callback-mode flush records (4096 after kyAnim2DInit).
extern uint16_t kyAnim2DDrawPriority;
// 0 callback mode; other values record on kyAnim2DLayerKey.
extern int32_t kyAnim2DLayerMode;
extern uint32_t kyAnim2DLayerKey;

// ---- runtime (game thread) ----

// Takes and sets up the block once; a failed allocation leaves the module without one.
void kyAnim2DInit();
void kyAnim2DTerm();

// Null when the data is not prepared, the index is out of range or a pool is exhausted.
KY_ANIM2D_NODE* kyAnim2DCreatePart(const void* data, int32_t part, float time);
// A tree from node record n; with siblings also the record's next siblings.
// A child that cannot be made leaves its parent without children or siblings.
KY_ANIM2D_NODE* kyAnim2DCreateNode(const void* data, int32_t node, float time, int withSiblings);
// Frees the node, its siblings and all their descendants and parts.
void kyAnim2DFree(KY_ANIM2D_NODE* node);
// Sets the time (and the dirty bit) of the node, its next siblings and all their descendants.
void kyAnim2DSetTime(KY_ANIM2D_NODE* node, float time);
// Moves the time by step x the time scale (never below 0) and evaluates the tree.
void kyAnim2DAdvance(KY_ANIM2D_NODE* node, float step);
// Evaluates the node and its next siblings with their trees under the compose stack.
void kyAnim2DEvaluate(KY_ANIM2D_NODE* node);
// 1 when the node is null or has no part, or its time is past its first segment.
int kyAnim2DIsEnd(const KY_ANIM2D_NODE* node);
// 0 while the first segment's position channel loops or runs past the node's time.
int kyAnim2DIsTransformEnd(const KY_ANIM2D_NODE* node);

// The compose stack. The bottom entry is the identity and is never popped.
// Push copies the top entry and returns the new top; at the full depth it is
// skipped and returns the top as it is.
KY_ANIM2D_COMPOSE* kyAnim2DComposePush();
void kyAnim2DComposePop();
KY_ANIM2D_COMPOSE* kyAnim2DComposeTop();
int kyAnim2DComposeDepth();
// Applies a transform to the top entry (its position is not turned by the entry's rotation).
void kyAnim2DComposeApply(const KY_ANIM2D_COMPOSE* transform);
// Multiplies (byte x byte >> 8) or adds (saturating) a colour into the top entry.
void kyAnim2DComposeMulColor(uint32_t color);
void kyAnim2DComposeAddColor(uint32_t color);

// The pools. AllocPart evaluates part p at the time (null when 256 are in
// use). Releases of records outside the pool, or with none in use, are ignored;
// both take what they free out of the draw list.
KY_ANIM2D_PART* kyAnim2DAllocPart(const void* data, int32_t part, float time);
void kyAnim2DFreePart(KY_ANIM2D_PART* part);
KY_ANIM2D_NODE* kyAnim2DAllocNode();
// Unqueues the parts of the node, its siblings and descendants; returns the node alone.
void kyAnim2DFreeNode(KY_ANIM2D_NODE* node);

const KY_ANIM2D_POOL* kyAnim2DGetPartPool();
const KY_ANIM2D_POOL* kyAnim2DGetNodePool();
// The high-water marks of the compose and flag stacks.
int kyAnim2DGetComposeHighWater();
int kyAnim2DGetFlagHighWater();
// Sets every high-water mark back to what is in use now (a play's start).
void kyAnim2DResetHighWater();

// ---- sprites (game thread) ----

// The draw list (null fields before kyAnim2DInit).
KY_ANIM2D_DRAW_LIST* kyAnim2DGetDrawList();
// Appends the node's part, its first child's tree, then each next sibling
// with its tree; parts beyond the list's capacity are dropped. The new count.
int kyAnim2DQueueTree(KY_ANIM2D_NODE* node);
void kyAnim2DUnqueuePart(const KY_ANIM2D_PART* part);
void kyAnim2DUnqueueTree(const KY_ANIM2D_NODE* node);
// Far to near (greater depth first); equal depths keep their order.
void kyAnim2DSortDrawList();
// Records the list for drawing in list order; the items stay queued.
void kyAnim2DFlush();
void kyAnim2DClearDrawList();
// Records one tree by itself at once, in queue order; the count it reached.
int kyAnim2DDrawTree(KY_ANIM2D_NODE* node);
// Layer-key recording of evaluated parts.
void kyAnim2DPushSprites(KY_ANIM2D_PART* const* parts, int count);

// Sprite vertices: textured and untextured.
struct KY_ANIM2D_VERTEX {
    float x, y, z;
    uint32_t color;  // 0xRRGGBBAA
    float u, v;
};
static_assert(sizeof(KY_ANIM2D_VERTEX) == 24);
struct KY_ANIM2D_VERTEX_COLOR {
    float x, y, z;
    uint32_t color;
};
static_assert(sizeof(KY_ANIM2D_VERTEX_COLOR) == 16);

// The x of layouts authored for 960 units placed on the 1280-wide canvas of
// a 4:3 or a wide window. Types: 0 stretch, 1 centre, 3 right, 4 left inset,
// 5 right inset; 2 and others leave x on a wide window.
void kyAnim2DLayoutAdjust(int count, int type, KY_ANIM2D_VERTEX* vertices);
// By layout code (bits 0-1 anchor, bit 4 inset), four vertices.
void kyAnim2DLayoutAdjustVerts(KY_ANIM2D_VERTEX* vertices, uint32_t layout);
void kyAnim2DLayoutAdjustQuad(KY_ANIM2D_VERTEX_COLOR* vertices, uint32_t layout);

// The data word of kyAnim2DDrawSprites: the frame's copies of the parts.
struct KY_ANIM2D_FLUSH {
    uint32_t count;
    KY_ANIM2D_PART* parts;
};

// ---- draw thread ----

// The 2D camera: orthographic over x 0..1280, y 0..720 (top 0), z from -1 to -3.
void kyAnim2DSetCamera();
// The callback of a callback-mode flush (data word: a KY_ANIM2D_FLUSH).
void kyAnim2DDrawSprites(KY_TCB* task);

// ---- frame boxes ----

// The data word of kyAnim2DFrameBoxCallback.
struct KY_ANIM2D_FRAME_BOX {
    uint32_t unread;
    ZUS_TEXLIST* texList;
    int32_t texIndex;
    float x, y;  // centre
    float width, height;
};

// A panel with 32-unit borders around an inner size, from one corner texture:
// three strips recorded on the layer (game thread).
void kyAnim2DDrawFrameBox(uint32_t layerKey, ZUS_TEXLIST* texList, int32_t texIndex, float x,
                          float y, float width, float height, float depth);
// Draw thread: the same drawn at once under the primitive matrices that hold.
void kyAnim2DDrawFrameBoxNow(ZUS_TEXLIST* texList, int32_t texIndex, float x, float y, float width,
                             float height);
// Draw callback: the 2D camera, then the box of its data word (a KY_ANIM2D_FRAME_BOX).
void kyAnim2DFrameBoxCallback(KY_TCB* task);
