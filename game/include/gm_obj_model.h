// The model record an object may carry: a 3D model with its texture list,
// its node motions in four banks, its material motions, the two motion
// channels and their blend, and what its draw commands hand on.
#pragma once

#include <cstdint>

#include "library/morwell/source/library/ky_rstate.h"
#include "library/zu/zu_matrix.h"

struct GM_RES_SLOT;
struct KY_MOTION_INST;
struct ZUS_DRAW_CONTEXT;
struct ZUS_OBJECT;
struct ZUS_TEXLIST;

constexpr int GM_MODEL_BANKS = 4;
constexpr int GM_MOTION_NAME_MAX = 64;  // with the terminator

// Replaces the library's material set-up while the model draws; returns
// non-zero to draw the mesh.
using GM_OBJ_MATERIAL_PROC = int (*)(ZUS_DRAW_CONTEXT* context, uintptr_t word);
// Called on the draw thread before the model draws.
using GM_OBJ_PREDRAW_PROC = void (*)(uintptr_t word);
// Called after the node motion was applied, before the commands are recorded
// (the node hooks: the capture of node matrices runs here).
using GM_OBJ_AFTER_MOTION_PROC = void (*)(KY_MOTION_INST* motion, ZUS_OBJECT* object,
                                          uintptr_t arg);
// Called on the draw thread with the node matrix palette the draw computed
// (one matrix per node of the object), before the model draws with it.
using GM_OBJ_NODE_XFORM_PROC = void (*)(ZUS_MATRIX* palette, const ZUS_OBJECT* object,
                                        const void* data);

// A motion load that waits for its model to be ready.
struct GM_MOTION_LOAD {
    uint32_t pending;      // 1 while queued
    uint32_t twoChannels;  // node motions only
    GM_RES_SLOT* slot;
    char name[GM_MOTION_NAME_MAX];  // zero-terminated; empty: by member index
    int32_t member;
    void* archive;
};

struct GM_OBJ_MODEL {
    ZUS_OBJECT* zuObj;     // the device-ready model the loader built
    ZUS_TEXLIST* texList;  // created with the model
    void* texData;         // memory of the texture list
    KY_MOTION_INST* motion;
    void* srcData;  // model file image the model is built from, until ready
    uint32_t srcSize;
    GM_RES_SLOT* srcSlot;
    void* motionData[GM_MODEL_BANKS];  // node motions of banks 0-3 (file or archive)
    uint32_t motionSize[GM_MODEL_BANKS];
    GM_RES_SLOT* motionSlot[GM_MODEL_BANKS];
    void* matMotionData[GM_MODEL_BANKS];  // material motions of slots 0-3
    uint32_t matMotionSize[GM_MODEL_BANKS];
    GM_RES_SLOT* matMotionSlot[GM_MODEL_BANKS];
    uint32_t layerKey;   // of the model's draw commands
    uint32_t flags;      // GM_MODEL_*
    float blend;         // 1.0 shows the previous motion, 0.0 the current
    float one;           // the blend's second weight
    int32_t curMotion;   // channel 0 (bank << 16 | index)
    int32_t prevMotion;  // channel 1
    float curFrame;
    float prevFrame;
    float curSpeed;  // frames per frame at normal speed
    float prevSpeed;
    int32_t matMotion;
    float matFrame;
    float matSpeed;
    ZUS_MATRIX matA;   // after the object transform (GM_DISP_MATRIX_A)
    ZUS_MATRIX matB;   // in the model's own frame, before it (GM_DISP_MATRIX_B)
    float blendStep;   // taken from blend each frame while blending
    uint32_t drawOpt;  // subobject bits handed to the draw commands
    uint32_t drawFlagsA;
    uint32_t drawFlagsB;
    KY_RENDER_STATE drawState;  // used with GM_DISP_OWN_DRAW_STATE
    uint32_t lightMask;         // light slots on while this model draws
    float colour[4];            // colour multiply r, g, b and alpha
    float colour2[4];           // colour add r, g, b and weight
    // Rewrites node matrices while the model draws; its data lives in the
    // draw list recorded under nodeXformSerial and is handed on only there.
    GM_OBJ_NODE_XFORM_PROC nodeXform;
    const void* nodeXformData;
    uint32_t nodeXformSerial;
    GM_OBJ_MATERIAL_PROC materialProc;
    uintptr_t materialWord;
    GM_OBJ_AFTER_MOTION_PROC afterMotionProc;
    uintptr_t afterMotionArg;
    GM_OBJ_PREDRAW_PROC preDrawProc;
    uintptr_t preDrawWord;
    int32_t request;  // pending draw-thread request (creation or release); -1 none
    GM_MOTION_LOAD motionQueue[GM_MODEL_BANKS];
    GM_MOTION_LOAD matQueue[GM_MODEL_BANKS];
};

// Model flags (`GM_OBJ_MODEL::flags`).
enum : uint32_t {
    GM_MODEL_BLENDING = 0x1,             // blending from the previous motion
    GM_MODEL_BOTH_CHANNELS = 0x2,        // both channels applied whatever the blend
    GM_MODEL_MAT_ARCHIVE0 = 0x1000,      // << n: material-motion data n belongs to an archive
    GM_MODEL_SRC_ARCHIVE = 0x10000,      // srcData belongs to an archive
    GM_MODEL_MOTION_ARCHIVE0 = 0x20000,  // << n: node-motion data n belongs to an archive
    GM_MODEL_RELEASING = 0x8000000,
    GM_MODEL_MAT_QUEUED = 0x10000000,
    GM_MODEL_MOTION_QUEUED = 0x20000000,
    GM_MODEL_READY = 0x40000000,
    GM_MODEL_LOADING = 0x80000000,
};
