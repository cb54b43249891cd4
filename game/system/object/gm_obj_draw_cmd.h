// The payloads of the object system's draw commands: recorded on the game
// thread, read by the draw handlers on the draw thread.
#pragma once

#include <cstdint>

#include "game/include/gm_obj_model.h"
#include "game/system/object/gm_obj_draw.h"
#include "library/morwell/source/library/ky_draw.h"
#include "library/morwell/source/library/ky_rstate.h"
#include "library/zu/zu_matrix.h"

struct ZUS_MOTION;
struct ZUS_NODE_TRANSFORM;
struct ZUS_OBJECT;
struct ZUS_TEXLIST;

// Handler numbers of the object system's commands (the application's draw
// procedure's table); the sorted pass uses 8 + the deferred item's kind.
enum {
    GM_CMD_MODEL_STATIC = 0,
    GM_CMD_MODEL_STATIC_CALL = 1,
    GM_CMD_MODEL_POSE = 2,
    GM_CMD_MODEL_POSE_MATERIAL = 3,
    GM_CMD_VIEW_PROJECTION = 4,
    GM_CMD_CALL = 5,
    GM_CMD_MODEL_MOTION = 6,
    GM_CMD_MODEL_MOTION_CALL = 7,
    GM_CMD_DEFERRED = 8,
    GM_CMD_DEFERRED_CALL = 9,
    GM_CMD_COUNT = 10,
};

// A model command: the draw inputs of one model, copied at recording time.
// The pose copy and the room for the material work copy follow the record.
struct GM_OBJ_MODEL_CMD {
    ZUS_OBJECT* object;
    const ZUS_MATRIX* matrix;  // the copy below of the recording thread's top matrix
    ZUS_TEXLIST* texList;
    uint32_t flagsA;
    uint32_t flagsB;
    uint32_t drawOpt;                  // subobject bits
    GM_OBJ_NODE_XFORM_PROC nodeXform;  // null: the palette is drawn as computed
    const void* nodeXformData;
    float depthScale;
    const KY_RENDER_STATE* drawState;  // the copy below, or null
    uint32_t lightMask;
    float colour[4];  // multiply r, g, b and alpha
    float add[4];     // add r, g, b and weight
    GM_OBJ_MATERIAL_PROC materialProc;
    uintptr_t materialWord;
    GM_OBJ_PREDRAW_PROC preDrawProc;
    uintptr_t preDrawWord;
    const ZUS_MOTION* motion;  // the single motion, or channel 0's of a pose; or null
    float frame;
    const ZUS_NODE_TRANSFORM* pose;  // the pose copy, or null
    const ZUS_MOTION* matMotion;     // handler 3: the material motion, or null
    float matFrame;
    void* matCopy;  // room for the material work copy
    ZUS_MATRIX matrixCopy;
    KY_RENDER_STATE stateCopy;
};

// The view and projection command.
struct GM_OBJ_VIEW_CMD {
    int32_t mode;  // 1 orthographic
    alignas(16) ZUS_MATRIX projection;
    ZUS_MATRIX view;
};

// A call command: the routine, then the copy of its argument block.
struct GM_OBJ_CALL_CMD {
    GM_OBJ_CALL_PROC routine;
    alignas(16) unsigned char args[1];  // as long as allocated
};

// A transparent model kept for the sorted pass (in the draw scratch).
struct GM_OBJ_DEFERRED {
    KY_DRAW_CMD cmd;  // handler: the kind (0 direct, 1 through the forwarding entry)
    uint32_t flagsA;
    uint32_t flagsB;  // before the colour-add rule
    const GM_OBJ_MODEL_CMD* payload;
    ZUS_OBJECT* object;  // what is drawn (the material copy when there is one)
    ZUS_MATRIX* palette;
    uint32_t* nodeFlags;
    KY_RENDER_STATE state;
    uint32_t lightMask;
    float colour[4];
    float add[4];
    GM_OBJ_MATERIAL_PROC materialProc;
    uintptr_t materialWord;
    GM_OBJ_PREDRAW_PROC preDrawProc;
    uintptr_t preDrawWord;
};
