// KYE effect data: the node tree a particle effect is authored as, used in
// place from its archive member. Resolution turns the stored offsets into
// references once; the particle system reads the nodes directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/zu/zu_matrix.h"
#include "platform/crt/rel32.h"

// Node classes (high byte of the type word).
enum {
    KY_EFFECT_CLASS_EMITTER = 1,
    KY_EFFECT_CLASS_PARTICLE = 2,
    KY_EFFECT_CLASS_FORCE = 3,
};

// Flag bits of particle nodes (the last two apply to every class).
enum : uint32_t {
    KY_EFFECT_BLENDED = 0x1,
    KY_EFFECT_ALPHA_TEST = 0x2,
    KY_EFFECT_RANDOM_SPIN = 0x4,  // kind 1: half spin the other way; kinds 3, 4: random start
    KY_EFFECT_RANDOM_AXIS = 0x8,  // kinds 3, 4
    KY_EFFECT_TEXTURED = 0x1000,
    KY_EFFECT_FIXED_RECT = 0x2000,
    KY_EFFECT_SCROLL = 0x4000,
    KY_EFFECT_FRAMES = 0x8000,
    KY_EFFECT_FRAMES_LOOP = 0x10000,
    KY_EFFECT_RANDOM_MIRROR_U = 0x20000,
    KY_EFFECT_RANDOM_MIRROR_V = 0x40000,
    KY_EFFECT_RANDOM_FRAME = 0x80000,
    KY_EFFECT_MIRROR_U = 0x100000,
    KY_EFFECT_MIRROR_V = 0x200000,
    KY_EFFECT_DEPTH_TEST = 0x1000000,
    KY_EFFECT_DEPTH_WRITE_OFF = 0x2000000,
    KY_EFFECT_NOT_PLACED = 0x4000000,
    KY_EFFECT_NOT_TURNED = 0x8000000,
};

// Flag bits of emitter nodes of kinds 2 and 3.
enum : uint32_t {
    KY_EMITTER_EDGE = 0x1,    // kind 2: on the edge only; kind 3: on the ring line
    KY_EMITTER_SPACED = 0x2,  // kind 3 with KY_EMITTER_EDGE: evenly spaced
};

// Flag bits of force nodes.
enum : uint32_t {
    KY_FORCE_RELATIVE = 0x1,  // the centre is relative to the instance position
    KY_FORCE_TURNED = 0x2,    // the direction (or axis) turns with the instance
};

// Blend codes.
enum : uint32_t {
    KY_EFFECT_BLEND_ALPHA = 50,
    KY_EFFECT_BLEND_ADD = 162,
    KY_EFFECT_BLEND_SUBTRACT = 674,
};

// The emitter life and maximum that mean "endless" and "emit nothing".
constexpr float KY_EFFECT_ENDLESS = -1.0f;

struct KY_EFFECT_NODE {
    int16_t id;
    uint16_t type;  // class << 8 | kind
    uint32_t flags;
    uint8_t unread[12];
    Rel32<KY_EFFECT_NODE> child;
    Rel32<KY_EFFECT_NODE> sibling;
    Rel32<void> extra;  // resolved, never read
    // From the birth point; w becomes the position's w when re-placed. Force
    // nodes hold their direction, centre or amplitude here.
    ZUS_VECTOR4 offset;
    // Force nodes: strength (x), exponent (y), or the swirl axis (all four).
    ZUS_QUATERNION orientation;
};
static_assert(sizeof(KY_EFFECT_NODE) == 0x40);
static_assert(offsetof(KY_EFFECT_NODE, type) == 0x02);
static_assert(offsetof(KY_EFFECT_NODE, flags) == 0x04);
static_assert(offsetof(KY_EFFECT_NODE, child) == 0x14);
static_assert(offsetof(KY_EFFECT_NODE, sibling) == 0x18);
static_assert(offsetof(KY_EFFECT_NODE, extra) == 0x1C);
static_assert(offsetof(KY_EFFECT_NODE, offset) == 0x20);
static_assert(offsetof(KY_EFFECT_NODE, orientation) == 0x30);

inline int kyEffectNodeClass(const KY_EFFECT_NODE* node) { return node->type >> 8; }
inline int kyEffectNodeKind(const KY_EFFECT_NODE* node) { return node->type & 0xFF; }

struct KY_EFFECT_DATA {
    char marker;  // '!' once resolved
    char tag[3];  // "KYE"
    uint8_t unread[8];
    Rel32<KY_EFFECT_NODE> root;
    uint8_t block[32];  // copied into every instance, not interpreted
};
static_assert(sizeof(KY_EFFECT_DATA) == 0x30);
static_assert(offsetof(KY_EFFECT_DATA, root) == 0x0C);
static_assert(offsetof(KY_EFFECT_DATA, block) == 0x10);

// A frame-table entry; a table is an s32 count followed by its entries.
struct KY_EFFECT_FRAME {
    float duration;  // frames
    float uA, vA, uB, vB;
};
static_assert(sizeof(KY_EFFECT_FRAME) == 20);

// Emitter nodes (class 1), all kinds.
struct KY_EFFECT_EMITTER_NODE {
    KY_EFFECT_NODE head;
    float speedFactor;
    float life;  // frames; KY_EFFECT_ENDLESS
    float delay;
    float distanceMin;
    float distanceRange;
    float speedMin;
    float speedRange;
    float maximum;  // per emitted child; KY_EFFECT_ENDLESS emits nothing
    float rate;     // per frame
    float param[4];
};
static_assert(sizeof(KY_EFFECT_EMITTER_NODE) == 0x74);
static_assert(offsetof(KY_EFFECT_EMITTER_NODE, maximum) == 0x5C);
static_assert(offsetof(KY_EFFECT_EMITTER_NODE, rate) == 0x60);
static_assert(offsetof(KY_EFFECT_EMITTER_NODE, param) == 0x64);

// Particle kinds 0 (billboard) and 1 (rotating billboard).
struct KY_EFFECT_BILLBOARD_NODE {
    KY_EFFECT_NODE head;
    float depthBias;
    float speedFactor;
    float life;  // negative: never dies of age
    float delay;
    float scaleMin;
    float scaleRange;
    float halfWidth[2];  // start, end
    float halfHeight[2];
    float angleMin;  // kind 1, radians
    float angleRange;
    float angularSpeed;   // radians per second
    uint8_t color[2][4];  // start, end; R, G, B, A
    uint32_t blend;
    uint16_t unread;
    int16_t texture;
    float rect[4];    // uA, vA, uB, vB
    float scroll[2];  // U, V per second
    uint32_t unread2;
    int32_t frameCount;  // followed by the entries
};
static_assert(offsetof(KY_EFFECT_BILLBOARD_NODE, color) == 0x74);
static_assert(offsetof(KY_EFFECT_BILLBOARD_NODE, blend) == 0x7C);
static_assert(offsetof(KY_EFFECT_BILLBOARD_NODE, texture) == 0x82);
static_assert(offsetof(KY_EFFECT_BILLBOARD_NODE, rect) == 0x84);
static_assert(offsetof(KY_EFFECT_BILLBOARD_NODE, scroll) == 0x94);
static_assert(offsetof(KY_EFFECT_BILLBOARD_NODE, frameCount) == 0xA0);
static_assert(sizeof(KY_EFFECT_BILLBOARD_NODE) == 0xA4);

// Particle kind 2 (streak along the velocity).
struct KY_EFFECT_STREAK_NODE {
    KY_EFFECT_NODE head;
    float depthBias;
    float speedFactor;
    float life;
    float delay;
    float length[2];
    float halfWidth[2];      // at the particle's position
    float headHalfWidth[2];  // at the head
    uint8_t color[2][4];     // at the position: start, end
    uint8_t headColor[2][4];
    uint32_t blend;
    uint16_t unread;
    int16_t texture;
    float rect[4];
    float scroll[2];
    uint32_t unread2;
    int32_t frameCount;
};
static_assert(offsetof(KY_EFFECT_STREAK_NODE, color) == 0x68);
static_assert(offsetof(KY_EFFECT_STREAK_NODE, headColor) == 0x70);
static_assert(offsetof(KY_EFFECT_STREAK_NODE, blend) == 0x78);
static_assert(offsetof(KY_EFFECT_STREAK_NODE, texture) == 0x7E);
static_assert(offsetof(KY_EFFECT_STREAK_NODE, rect) == 0x80);
static_assert(offsetof(KY_EFFECT_STREAK_NODE, frameCount) == 0x9C);
static_assert(sizeof(KY_EFFECT_STREAK_NODE) == 0xA0);

// Particle kind 3 (oriented quad, spinning); the head's orientation is the start.
struct KY_EFFECT_QUAD_NODE {
    KY_EFFECT_NODE head;
    ZUS_VECTOR spinAxis;
    float spinSpeed;  // radians per second
    float depthBias;
    float speedFactor;
    float life;
    float delay;
    float scaleMin;
    float scaleRange;
    float halfWidth[2];
    float halfHeight[2];
    uint8_t color[2][4];
    uint32_t blend;
    uint16_t unread;
    int16_t texture;
    float rect[4];
    float scroll[2];
    uint32_t unread2;
    int32_t frameCount;
};
static_assert(offsetof(KY_EFFECT_QUAD_NODE, depthBias) == 0x50);
static_assert(offsetof(KY_EFFECT_QUAD_NODE, color) == 0x78);
static_assert(offsetof(KY_EFFECT_QUAD_NODE, blend) == 0x80);
static_assert(offsetof(KY_EFFECT_QUAD_NODE, texture) == 0x86);
static_assert(offsetof(KY_EFFECT_QUAD_NODE, rect) == 0x88);
static_assert(offsetof(KY_EFFECT_QUAD_NODE, frameCount) == 0xA4);
static_assert(sizeof(KY_EFFECT_QUAD_NODE) == 0xA8);

// Particle kind 4 (copies of the instance's model).
struct KY_EFFECT_MODEL_NODE {
    KY_EFFECT_NODE head;
    ZUS_VECTOR spinAxis;
    float spinSpeed;
    float scale[4];  // start x, y, z and a fourth word copied unchanged
    float scaleEnd[3];
    uint32_t unread;
    float depthBias;
    float speedFactor;
    float life;
    float delay;
    uint32_t unread2[3];
    uint8_t color[2][4];
    uint32_t blend;
    float offsetSpeed[2];  // texture offset U, V per second
};
static_assert(offsetof(KY_EFFECT_MODEL_NODE, scale) == 0x50);
static_assert(offsetof(KY_EFFECT_MODEL_NODE, scaleEnd) == 0x60);
static_assert(offsetof(KY_EFFECT_MODEL_NODE, depthBias) == 0x70);
static_assert(offsetof(KY_EFFECT_MODEL_NODE, color) == 0x8C);
static_assert(offsetof(KY_EFFECT_MODEL_NODE, blend) == 0x94);
static_assert(offsetof(KY_EFFECT_MODEL_NODE, offsetSpeed) == 0x98);
static_assert(sizeof(KY_EFFECT_MODEL_NODE) == 0xA0);

// The entries after a frame count.
inline const KY_EFFECT_FRAME* kyEffectFrames(const int32_t* frameCount) {
    return reinterpret_cast<const KY_EFFECT_FRAME*>(frameCount + 1);
}

// Unbounded: resolves the member in place, marks it '!' and returns 1; 0 for
// null data, data not tagged "KYE" and data already marked '!' (checked as
// it stands). The member's size is not known here, so offsets are trusted:
// only for data built in memory or into the program (the tree is still
// checked as below).
int kyEffectDataRelocate(void* data);
// The same for a member of `size` bytes read from a file. Every node, its
// kind's parameters and its frame table must lie in the member, clear of the
// header and of every other node, each node reached once, an animated node
// must have frames, and emission rates must stay below 2^24 (larger ones
// could no longer be counted down). Data marked '!' is checked as it stands
// (0 when sound). A refused member is left unresolved ('#') with its tag
// lowered to "kye", so that nothing takes it for effect data later;
// -1 and one message. 0 for null data, data not tagged "KYE" and data too
// small to hold its tag (whose bytes are then not read).
int kyEffectDataRelocateInBlock(void* data, size_t size);

// 1 when the data is resolved effect data (marker '!', tag "KYE").
int kyEffectDataIsResolved(const void* data);

// The first node with the id: the top-level node, then depth first (a node,
// its children, its later siblings). Null when none.
KY_EFFECT_NODE* kyEffectFindNode(void* data, int id);
KY_EFFECT_NODE* kyEffectFindNodeFrom(KY_EFFECT_NODE* node, int id);
