// KYA 2D animation data: a tree of nodes, each showing a part; a part is a
// chain of segments whose track sets animate position, scale, rotation,
// texture window, colour, a child transform and a pattern over frames.
//
// The data is used in place. Preparation (the "KYA" member handler) turns the
// stored offsets into references once, byte 0 '#' becoming '!'.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/crt/rel32.h"

struct KY_KYA_NODE;
struct KY_KYA_PART;

struct KY_KYA_HEADER {
    char magic[4];  // "#KYA"; '!' once prepared
    uint32_t unread;
    uint32_t nodeCount;
    uint32_t partCount;
    Rel32<Rel32<KY_KYA_NODE>> nodeTable;  // nodeCount node records
    Rel32<Rel32<KY_KYA_PART>> partTable;  // partCount first segments
    Rel32<Rel32<void>> nodeExtra;         // optional; prepared, not read
    Rel32<Rel32<void>> partExtra;         // optional; prepared, not read
};
static_assert(sizeof(KY_KYA_HEADER) == 32);
static_assert(offsetof(KY_KYA_HEADER, nodeCount) == 8);
static_assert(offsetof(KY_KYA_HEADER, nodeTable) == 16);
static_assert(offsetof(KY_KYA_HEADER, partExtra) == 28);

struct KY_KYA_NODE {
    uint32_t unread;
    uint32_t index;  // the record's own position in the node table
    Rel32<KY_KYA_NODE> child;
    Rel32<KY_KYA_NODE> sibling;
    Rel32<void> extra;  // prepared, not read
    Rel32<KY_KYA_PART> part;
};
static_assert(sizeof(KY_KYA_NODE) == 24);
static_assert(offsetof(KY_KYA_NODE, index) == 4);
static_assert(offsetof(KY_KYA_NODE, child) == 8);
static_assert(offsetof(KY_KYA_NODE, part) == 20);

struct KY_KYA_KEY {
    uint32_t frame;
    uint32_t kind;  // 0 hold, 1 linear, 2 spline
};
static_assert(sizeof(KY_KYA_KEY) == 8);

constexpr uint32_t KY_KYA_KEY_HOLD = 0;
constexpr uint32_t KY_KYA_KEY_LINEAR = 1;
constexpr uint32_t KY_KYA_KEY_SPLINE = 2;

struct KY_KYA_CHANNEL {
    uint32_t keyCount;
    uint32_t length;  // frames
    Rel32<KY_KYA_KEY> keys;
    Rel32<void> values;  // one value record per key
};
static_assert(sizeof(KY_KYA_CHANNEL) == 16);

// A track set: a flag word and N channels.
template <int N>
struct KY_KYA_TRACK_OF {
    uint32_t flags;
    KY_KYA_CHANNEL channel[N];
};
using KY_KYA_TRACK1 = KY_KYA_TRACK_OF<1>;  // sets D and E
using KY_KYA_TRACK2 = KY_KYA_TRACK_OF<2>;  // sets A and B
using KY_KYA_TRACK3 = KY_KYA_TRACK_OF<3>;  // set C
static_assert(sizeof(KY_KYA_TRACK1) == 20);
static_assert(sizeof(KY_KYA_TRACK2) == 36);
static_assert(sizeof(KY_KYA_TRACK3) == 52);
static_assert(offsetof(KY_KYA_TRACK3, channel[2].values) == 48);

// Track-set flags: bits 0-2 make channels 1-3 loop; in set C bits 3-5 switch
// channels 1-3 off (the part's own values take their place).
constexpr uint32_t KY_KYA_LOOP1 = 0x1;
constexpr uint32_t KY_KYA_LOOP2 = 0x2;
constexpr uint32_t KY_KYA_LOOP3 = 0x4;
constexpr uint32_t KY_KYA_CHILD_OWN_SCALE = 0x8;
constexpr uint32_t KY_KYA_CHILD_OWN_POSITION = 0x10;
constexpr uint32_t KY_KYA_CHILD_OWN_COLOR = 0x20;

// One segment of a part.
struct KY_KYA_PART {
    uint32_t layout;  // bits 0-1 screen anchor, bit 4 inset
    uint32_t index;   // the part's own position in the part table
    uint32_t length;  // frames
    uint32_t unread;
    float left, top, right, bottom;  // relative to the part's position
    Rel32<KY_KYA_TRACK2> transform;  // A: scale and rotation, position
    Rel32<KY_KYA_TRACK2> material;   // B: texture window, colour
    Rel32<KY_KYA_TRACK3> child;      // C: child scale and rotation, position, colour
    Rel32<KY_KYA_TRACK1> end;        // D: only its end bit counts
    Rel32<KY_KYA_TRACK1> pattern;    // E
    Rel32<KY_KYA_PART> next;         // next segment
};
static_assert(sizeof(KY_KYA_PART) == 56);
static_assert(offsetof(KY_KYA_PART, length) == 8);
static_assert(offsetof(KY_KYA_PART, left) == 16);
static_assert(offsetof(KY_KYA_PART, transform) == 32);
static_assert(offsetof(KY_KYA_PART, next) == 52);

// Value records, one per key. Ease weights w shape the fraction f into
// f*f*(1 - w) + f*w: 1 is linear in time, 0 quadratic.

// A.1
struct KY_KYA_SCALE_ROTATE {
    float scaleX, scaleY;
    float rotation;  // degrees
    float easeScale, easeRotation;
    uint32_t reserved[3];
};
static_assert(sizeof(KY_KYA_SCALE_ROTATE) == 32);

// A.2 and C.2
struct KY_KYA_POSITION {
    float x, y, z;
    float ease;
};
static_assert(sizeof(KY_KYA_POSITION) == 16);

// B.1
struct KY_KYA_TEXTURE {
    int32_t index;  // -1 none
    int32_t wrap;   // bit 1 clamps u, bit 0 clamps v
    uint32_t reserved;
    float ease;
    float u0, v0, u1, v1;  // left, top, right, bottom
};
static_assert(sizeof(KY_KYA_TEXTURE) == 32);

// B.2 and C.3. Colours are 0xRRGGBBAA; the add colour's low byte is its strength.
struct KY_KYA_COLOR {
    uint32_t multiply;
    uint32_t add;
    float easeMultiply, easeAdd;
    int32_t blend;  // 0 opaque, 2 colour blend, other values alpha blend
    uint32_t reserved[3];
};
static_assert(sizeof(KY_KYA_COLOR) == 32);

// C.1
struct KY_KYA_CHILD {
    float positionScaleX, positionScaleY;
    float sizeScaleX, sizeScaleY;
    float rotation;  // degrees
    float easePosition, easeSize, easeRotation;
};
static_assert(sizeof(KY_KYA_CHILD) == 32);

// E.1. Kind 1: four values; kind 2: three values and a word copied unchanged.
struct KY_KYA_PATTERN {
    int32_t id;
    int32_t kind;
    float ease;
    uint32_t reserved;
    float value[4];
};
static_assert(sizeof(KY_KYA_PATTERN) == 32);

// The "KYA" member handler: 1 when it prepared the data; 0 when bytes 1-3
// are not "KYA", byte 0 is already '!', or the data is refused (one message).
// Unbounded: trusts the data's offsets, so only for data built in memory or
// into the program; data loaded from a file goes through kyKyaRelocateInBlock.
int kyKyaRelocate(void* data);
// The same for data loaded from a file, bounded by its size. Refused (-1, one
// message, nothing written): an offset or a table, record, key or value array
// outside the block or not 4-aligned; a record index at or beyond its table's
// count; a node or part record reached by a link that its table does not list;
// records whose references overlap other records; a segment chain or a node
// tree that loops. Each record is prepared once, however often it is listed or
// shared. Data already marked '!' is checked as it stands: 0 when sound, else
// its mark goes back to '#' so that the runtime refuses it too.
int kyKyaRelocateInBlock(void* data, size_t size);

// Prepared data (mark and tag), or null.
const KY_KYA_HEADER* kyKyaGetHeader(const void* data);
// The first segment of part p, or null when p is out of range.
const KY_KYA_PART* kyKyaGetPart(const void* data, uint32_t p);
// Node record n, or null when n is out of range.
const KY_KYA_NODE* kyKyaGetNode(const void* data, uint32_t n);
