// Motion instances and the framework's two matrix stacks.
//
// A motion instance animates one model object: its node motions sit in up to
// four banks bound from motion files or archives, two channels (a motion and
// a frame each) are evaluated into poses and mixed into the result pose, and
// an optional material motion is evaluated into a writable copy of the
// object's materials. Motion ids are bank << 16 | index within the bank.
//
// The matrix stacks: one for the game thread and one for the draw thread;
// every call works on the calling thread's stack.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/zu/zu_matrix.h"
#include "library/zu/zu_motion.h"
#include "library/zu/zu_mstack.h"

struct ZUS_OBJECT;

constexpr int KY_MOTION_BANKS = 4;
constexpr uint32_t KY_MOTION_TWO_CHANNELS = 0x1;  // kyMotionCreate flag

struct KY_MOTION_BANK {
    const void* source;  // the motion file or archive bound, or null
    int32_t count;       // motions listed
    ZUS_MOTION** list;   // into the motion table; null while empty
};

struct KY_MOTION_CHANNEL {
    int32_t motionId;
    float frame;
    ZUS_NODE_TRANSFORM* pose;  // null for channel 1 without the second channel
};

// One heap block: this header, then the motion table, the material-motion
// table and the pose buffers.
struct KY_MOTION_INST {
    ZUS_OBJECT* object;
    int32_t nodeCount;
    KY_MOTION_BANK banks[KY_MOTION_BANKS];
    int32_t motionCapacity;  // a multiple of 4
    ZUS_MOTION** motions;
    ZUS_NODE_TRANSFORM* result;
    ZUS_NODE_TRANSFORM* blend;  // scratch of the mix; null without the second channel
    KY_MOTION_CHANNEL channels[2];
    ZUS_OBJECT* materialCopy;  // the work copy drawn in place of the object, or null
    int32_t materialCopySize;
    int32_t materialCapacity;  // a multiple of 4
    ZUS_MOTION** materialMotions;
    int32_t materialSlot;
    float materialFrame;
};

// ---- motion instances (game thread unless said otherwise) ----

// All banks empty, both channels at id 0 and frame 0, every pose the
// object's rest pose. Null (with a line) without an object or heap room.
KY_MOTION_INST* kyMotionCreate(ZUS_OBJECT* object, int motionCapacity, int materialCapacity,
                               uint32_t flags);
// Capacities 64 and 16.
KY_MOTION_INST* kyMotionCreateDefault(ZUS_OBJECT* object, uint32_t flags);
// Frees the work copy and the instance once no list drawn later can use them.
void kyMotionDestroy(KY_MOTION_INST* inst);

// Binds a bank (0-3) to the motions of a chunk file of `size` bytes, or of
// every member of a relocated archive, listed after all banks' current
// lists. Motions past the table's capacity are left out with one line.
// Returns the number listed.
int kyMotionAttachFile(KY_MOTION_INST* inst, int bank, void* file, size_t size);
int kyMotionAttachArchive(KY_MOTION_INST* inst, int bank, void* archive);
// The motion chunks of a file (prepared in place if it is not yet), in file
// order, at most `capacity`; returns the number listed.
int kyMotionCollectChunks(ZUS_MOTION** list, int capacity, void* file, size_t size);
int kyMotionCollectArchiveChunks(ZUS_MOTION** list, int capacity, void* archive);

// The motion of an id, or null when its bank is 4 or more, empty, or its
// index is past the bank's count.
ZUS_MOTION* kyMotionFind(const KY_MOTION_INST* inst, int32_t motionId);
// The channel's motion and its start frame; returns the motion (null for an
// id that selects nothing; the channel then keeps its pose).
ZUS_MOTION* kyMotionSetMotion(KY_MOTION_INST* inst, int channel, int32_t motionId);
void kyMotionSetFrame(KY_MOTION_INST* inst, int channel, float frame);
// mask bit 0: channel 0, bit 1: channel 1.
void kyMotionEvaluate(KY_MOTION_INST* inst, uint32_t mask);
// Mixes channel 0 toward channel 1 by mixWeight, then moves the result pose
// toward the mix by followWeight (<= 0: unchanged; >= 1: the mix itself).
void kyMotionBlend(KY_MOTION_INST* inst, float mixWeight, float followWeight);
void kyMotionUpdate(KY_MOTION_INST* inst, float mixWeight, float followWeight);
// Frames of an id's motion; 0 for an id that selects nothing.
float kyMotionGetStartFrame(const KY_MOTION_INST* inst, int32_t motionId);
float kyMotionGetEndFrame(const KY_MOTION_INST* inst, int32_t motionId);
void kyMotionGetFrameRange(const KY_MOTION_INST* inst, int32_t motionId, float* start, float* end);

// Material motions: a file's chunks from `slot` on, or member i of an
// archive from slot first + i on; the work copy is made for the slot (the
// largest member for an archive) and becomes current at frame 0.
int kyMotionAttachMaterialFile(KY_MOTION_INST* inst, int slot, void* file, size_t size);
int kyMotionAttachMaterialArchive(KY_MOTION_INST* inst, int firstSlot, void* archive);
// Current slot, frame 0, the work copy made again from the object's own
// materials (grown first when the slot's motion needs more room).
void kyMotionSelectMaterial(KY_MOTION_INST* inst, int slot);
void kyMotionSetMaterialFrame(KY_MOTION_INST* inst, float frame);
// The current material motion, or null.
ZUS_MOTION* kyMotionGetMaterial(const KY_MOTION_INST* inst);
// Draw thread only (elsewhere nothing happens): evaluates the current
// material motion at the material frame into the work copy.
void kyMotionApplyMaterial(KY_MOTION_INST* inst);
float kyMotionGetMaterialStartFrame(const KY_MOTION_INST* inst);
float kyMotionGetMaterialEndFrame(const KY_MOTION_INST* inst);
void kyMotionGetMaterialFrameRange(const KY_MOTION_INST* inst, float* start, float* end);

// ---- matrix stacks ----

constexpr int KY_MATRIX_STACK_DEPTH = 32;

// The program may hand its own two stacks (game thread's, draw thread's)
// before the draw thread starts; null keeps the framework's own.
void kyMatrixSetStacks(ZUS_MATRIX_STACK* gameStack, ZUS_MATRIX_STACK* drawStack);
// The calling thread's stack (the game thread's until the draw thread exists).
ZUS_MATRIX_STACK* kyMatrixGetStack();
// A copy of m (or of the top when null) one level up; nothing when full.
void kyMatrixPush(const ZUS_MATRIX* m);
// One level down; nothing at depth 0.
void kyMatrixPop();
ZUS_MATRIX* kyMatrixGetTop();
// Empties the stack; its top is the identity.
void kyMatrixReset();
// x, y, z through the top matrix with its translation; w copied from p.
void kyMatrixTransformPoint4(ZUS_VECTOR4* out, const ZUS_VECTOR4* p);
// (x, y, z) through the top matrix; w = 1.
void kyMatrixTransformXYZ(ZUS_VECTOR4* out, float x, float y, float z);
// The direction through the top matrix's upper 3 x 3; w copied.
void kyMatrixTransformVector(ZUS_VECTOR4* out, const ZUS_VECTOR4* direction);
