// Motions: channels of keys that animate the nodes (or materials) of an
// object over frames. Read in place from the motion chunks of model files.
//
// A channel drives one value of one target through keys of one
// interpolation kind; it applies over a frame range and maps the frame into
// its own key range by a playback kind. Node channels are evaluated into a
// pose (one ZUS_NODE_TRANSFORM per node) or applied straight to a matrix.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/zu/zu_matrix.h"
#include "library/zu/zu_object.h"
#include "platform/crt/rel32.h"

// Motion flags.
constexpr uint32_t ZU_MOTION_NODE = 0x1;
constexpr uint32_t ZU_MOTION_MATERIAL = 0x10;
// Playback kinds (motion flags or channel key word & 0x1F0000).
constexpr uint32_t ZU_PLAY_MASK = 0x1F0000;
constexpr uint32_t ZU_PLAY_ONCE = 0x10000;
constexpr uint32_t ZU_PLAY_CLAMP = 0x20000;  // in motion flags also: clamp at a channel's end
constexpr uint32_t ZU_PLAY_REPEAT = 0x40000;
constexpr uint32_t ZU_PLAY_MIRROR = 0x80000;
constexpr uint32_t ZU_PLAY_RANGE_TEST = 0x40;  // key word: only test the range
// Interpolation kinds (key word & 0x0E77).
constexpr uint32_t ZU_KEY_KIND_MASK = 0x0E77;
constexpr uint32_t ZU_KEY_LINEAR = 2;
constexpr uint32_t ZU_KEY_CONSTANT = 4;
constexpr uint32_t ZU_KEY_BEZIER = 16;
constexpr uint32_t ZU_KEY_HERMITE = 32;
constexpr uint32_t ZU_KEY_EVENT = 64;
constexpr uint32_t ZU_KEY_QUAT_LERP = 512;
constexpr uint32_t ZU_KEY_QUAT_SLERP = 1024;
constexpr uint32_t ZU_KEY_QUAT_SPLINE = 2048;

// Node channel flags (the first matching group decides, in this order).
constexpr uint32_t ZU_CHANNEL_ROTATE_MASK = 0x7800;
constexpr uint32_t ZU_CHANNEL_ROTATE_X = 0x800;
constexpr uint32_t ZU_CHANNEL_ROTATE_Y = 0x1000;
constexpr uint32_t ZU_CHANNEL_ROTATE_Z = 0x2000;
constexpr uint32_t ZU_CHANNEL_ROTATE_XYZ = 0x3800;
constexpr uint32_t ZU_CHANNEL_QUATERNION = 0x4000;
constexpr uint32_t ZU_CHANNEL_TRANSLATE_MASK = 0x700;
constexpr uint32_t ZU_CHANNEL_TRANSLATE_X = 0x100;
constexpr uint32_t ZU_CHANNEL_TRANSLATE_Y = 0x200;
constexpr uint32_t ZU_CHANNEL_TRANSLATE_Z = 0x400;
constexpr uint32_t ZU_CHANNEL_SCALE_MASK = 0x38000;
constexpr uint32_t ZU_CHANNEL_SCALE_X = 0x8000;
constexpr uint32_t ZU_CHANNEL_SCALE_Y = 0x10000;
constexpr uint32_t ZU_CHANNEL_SCALE_Z = 0x20000;
constexpr uint32_t ZU_CHANNEL_USER_MASK = 0xC0000;
constexpr uint32_t ZU_CHANNEL_USER_INT = 0x40000;
constexpr uint32_t ZU_CHANNEL_USER_FLOAT = 0x80000;
constexpr uint32_t ZU_CHANNEL_VISIBILITY = 0x100000;
// Key value format of rotation channels (bits 2-4): 0x10 16-bit keys.
constexpr uint32_t ZU_CHANNEL_KEYS_MASK = 0x1C;
constexpr uint32_t ZU_CHANNEL_KEYS_16 = 0x10;

struct ZUS_MOTION_CHANNEL {
    uint32_t flags;    // what is driven; 0 = ignored
    uint32_t keyWord;  // interpolation kind, playback kind, range-test bit
    int32_t target;    // node or material; texture-map channels: low 16 bits, map index high
    float timeStart;   // first frame at which the channel applies
    float timeEnd;     // last frame at which it applies (inclusive)
    float rangeStart;  // key range for the playback mapping
    float rangeEnd;
    uint32_t keyCount;
    uint32_t unread32;
    Rel32<void> keys;
};
static_assert(sizeof(ZUS_MOTION_CHANNEL) == 40);
static_assert(offsetof(ZUS_MOTION_CHANNEL, keyWord) == 4);
static_assert(offsetof(ZUS_MOTION_CHANNEL, target) == 8);
static_assert(offsetof(ZUS_MOTION_CHANNEL, timeStart) == 12);
static_assert(offsetof(ZUS_MOTION_CHANNEL, rangeStart) == 20);
static_assert(offsetof(ZUS_MOTION_CHANNEL, keyCount) == 28);
static_assert(offsetof(ZUS_MOTION_CHANNEL, keys) == 36);

// Texture-map channels of material motions: the target as a signed 16-bit
// value and the map index from the high half of the same word.
inline int32_t zuGetChannelTexMapTarget(const ZUS_MOTION_CHANNEL* channel) {
    return static_cast<int16_t>(static_cast<uint32_t>(channel->target) & 0xFFFF);
}
inline int32_t zuGetChannelTexMapIndex(const ZUS_MOTION_CHANNEL* channel) {
    return static_cast<int16_t>(static_cast<uint32_t>(channel->target) >> 16);
}

struct ZUS_MOTION {
    uint32_t flags;  // ZU_MOTION_* and the playback kind of the whole motion
    float start;
    float end;
    int32_t channelCount;
    Rel32<ZUS_MOTION_CHANNEL> channels;  // sorted by target
};
static_assert(sizeof(ZUS_MOTION) == 20);
static_assert(offsetof(ZUS_MOTION, channelCount) == 12);
static_assert(offsetof(ZUS_MOTION, channels) == 16);

// The pose of one node.
struct ZUS_NODE_TRANSFORM {
    ZUS_VECTOR translation;
    uint32_t unused12;
    ZUS_QUATERNION rotation;
    ZUS_VECTOR scale;
    uint32_t unused44;
};
static_assert(sizeof(ZUS_NODE_TRANSFORM) == 48);
static_assert(offsetof(ZUS_NODE_TRANSFORM, rotation) == 16);
static_assert(offsetof(ZUS_NODE_TRANSFORM, scale) == 32);

// ---- key layouts (times are frames; a short frame is a signed 16-bit frame) ----
struct ZUS_KEY_FLOAT {
    float time, value;
};
struct ZUS_KEY_FLOAT2 {
    float time, u, v;
};
struct ZUS_KEY_FLOAT3 {
    float time, x, y, z;
};
struct ZUS_KEY_INT {  // 32-bit integers and angles
    float time;
    int32_t value;
};
struct ZUS_KEY_INT3 {
    float time;
    int32_t x, y, z;
};
struct ZUS_KEY_QUAT {
    float time, x, y, z, w;
};
struct ZUS_KEY_SHORT {
    int16_t time, value;
};
struct ZUS_KEY_SHORT3 {
    int16_t time, x, y, z;
};
struct ZUS_KEY_BEZIER {  // handles relative to the key
    float time, value, inDx, inDy, outDx, outDy;
};
struct ZUS_KEY_BEZIER_INT {
    float time;
    int32_t value;
    float inDx, inDy, outDx, outDy;
};
struct ZUS_KEY_HERMITE {  // slopes in value change per frame
    float time, value, inSlope, outSlope;
};
struct ZUS_KEY_HERMITE_INT {
    float time;
    int32_t value;
    float inSlope, outSlope;
};
struct ZUS_KEY_HERMITE_SHORT {
    int16_t time, value;
    float inSlope, outSlope;
};
static_assert(sizeof(ZUS_KEY_FLOAT) == 8 && sizeof(ZUS_KEY_FLOAT2) == 12);
static_assert(sizeof(ZUS_KEY_FLOAT3) == 16 && sizeof(ZUS_KEY_INT) == 8);
static_assert(sizeof(ZUS_KEY_INT3) == 16 && sizeof(ZUS_KEY_QUAT) == 20);
static_assert(sizeof(ZUS_KEY_SHORT) == 4 && sizeof(ZUS_KEY_SHORT3) == 8);
static_assert(sizeof(ZUS_KEY_BEZIER) == 24 && sizeof(ZUS_KEY_BEZIER_INT) == 24);
static_assert(sizeof(ZUS_KEY_HERMITE) == 16 && sizeof(ZUS_KEY_HERMITE_INT) == 16);
static_assert(sizeof(ZUS_KEY_HERMITE_SHORT) == 12);

// ---- frame mapping ----

// 1 when the playback word maps the frame into [start, end] (out written,
// except in range-test mode), 0 when the motion does not apply there.
int zuWrapMotionFrame(float* out, uint32_t playback, float start, float end, float frame);

// Whether a channel applies at a frame (already mapped by the motion):
// flags set, the frame within its time range and its own mapping good. With
// clampAtEnd, a frame on the channel's end frame maps by clamping when the
// motion has ZU_PLAY_CLAMP. The channel's frame goes to *local.
int zuMapChannelFrame(const ZUS_MOTION* motion, const ZUS_MOTION_CHANNEL* channel, float frame,
                      int clampAtEnd, float* local);

// Bytes a key of this channel has as its evaluator reads it (0 when no
// evaluator reads its keys); a motion's key arrays are bounded by it.
uint32_t zuGetMotionKeySize(const ZUS_MOTION* motion, const ZUS_MOTION_CHANNEL* channel);

// Checks a motion before its first use: the channel array and each
// channel's keys (count x zuGetMotionKeySize, 4-byte aligned) inside
// [block, block + size). A bad channel gets flags 0 (ignored); a channel
// array outside the block gives a count of 0. One message for the motion;
// returns the number of parts mended, or -1 when the header lies outside.
int zuCheckMotion(ZUS_MOTION* motion, const void* block, size_t size);

// ---- channel evaluators: 1 when a value was written ----
// Float keys: linear, constant, Bezier or Hermite.
int zuEvalFloatKeys(const ZUS_MOTION_CHANNEL* channel, float frame, float* out);
// Two or three float keys: linear or constant.
int zuEvalFloat2Keys(const ZUS_MOTION_CHANNEL* channel, float frame, float out[2]);
int zuEvalFloat3Keys(const ZUS_MOTION_CHANNEL* channel, float frame, float out[3]);
// Constant 32-bit integer keys compared with the frame as a short frame
// (texture indices, visibility).
int zuEvalIntConstKeys(const ZUS_MOTION_CHANNEL* channel, float frame, int32_t* out);
// Integer event keys: the key found applies while frame <= its time + 1; the
// value or 0 is written, and the result tells which.
int zuEvalEventKeys(const ZUS_MOTION_CHANNEL* channel, float frame, int32_t* out);

// ---- poses ----

// The rest pose of one node: rest translation and scale, the rest angles
// rotation (none with flag 0x2; only the x angle for chain members).
void zuInitNodeTransform(ZUS_NODE_TRANSFORM* out, const ZUS_NODE* node);
// The rest pose of every node; returns the node count.
int zuInitNodeTransforms(ZUS_NODE_TRANSFORM* pose, const ZUS_OBJECT* object);
// The pose of a node motion at a frame (nothing for another kind of motion).
void zuCalcNodeTransforms(ZUS_NODE_TRANSFORM* pose, const ZUS_OBJECT* object,
                          const ZUS_MOTION* motion, float frame);
// out = a + (b - a) t for translation and scale, the spherical blend for the
// rotation; out may be a.
void zuBlendNodeTransforms(ZUS_NODE_TRANSFORM* out, const ZUS_NODE_TRANSFORM* a,
                           const ZUS_NODE_TRANSFORM* b, int count, float t);
// Sets bit 0 in the word of every node (below nodeCount) that a visibility
// channel hides at the frame.
void zuCalcNodeHideFlags(uint32_t* words, int nodeCount, const ZUS_MOTION* motion, float frame);
// One node's local transform from its rest values and its channels, applied
// to m; the frame is already mapped. Channels are scanned from the cursor;
// returns the cursor for the next node. hide (or null) gets the visibility.
int zuApplyNodeMotion(ZUS_MATRIX* m, int* hide, const ZUS_MATRIX* base, const ZUS_NODE* node,
                      int index, const ZUS_MOTION* motion, int cursor, float frame);

// The rotation order of a node's flags as a quaternion of three angles.
void zuMakeNodeQuaternion(ZUS_QUATERNION* out, uint32_t nodeFlags, ANGLE16 x, ANGLE16 y, ANGLE16 z);
